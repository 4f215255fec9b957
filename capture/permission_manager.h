#pragma once
// PermissionManager: asks for the camera, storage and microphone permissions when its scene starts,
// then keeps asking for the camera and the storage permission, one after the other, until each is
// granted or refused for good.

#include "platform/engine.h"
#include "platform/permissions.h"

#include <functional>
#include <string>

class PermissionManager : public engine::Component {
  public:
    using Callback = std::function<void()>;

    static inline engine::Ref<PermissionManager> instance;

    std::string cameraPermission = engine::kCameraPermission;
    std::string writePermission = engine::kWriteStoragePermission;
    bool cameraRequested = false;
    bool writeRequested = false;

    /// Requests the first of camera and storage that is missing; calls `callback` once both are held.
    void CheckPermission(Callback callback = {});
    /// Both the camera and the storage permission are held.
    bool GetAllRequiredPermission() const;

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

  private:
    void RequestCameraPermission(Callback callback);
    void RequestWriteFilePermission(Callback callback);
    void request(const std::string& permission, bool& requested, Callback callback,
                 void (PermissionManager::*again)(Callback));
    static void PermissionCheckDone(const Callback& callback);
};
