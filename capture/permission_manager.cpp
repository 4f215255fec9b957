/*
 * Asks for permissions in two passes: onStart requests those not yet granted, then CheckPermission
 * looks at the camera and, once that is held, at the storage. The answers arrive later through
 * callbacks built in request(), where a denial leads back to the method that asked. The two
 * request flags carry the state between calls.
 */
#include "capture/permission_manager.h"

namespace {

const char* const kAskedAtStart[] = {engine::kCameraPermission, engine::kWriteStoragePermission,
                                     engine::kRecordAudioPermission};

const char* trueOrFalse(bool b) {
    return b ? "True" : "False";
}

} // namespace

void PermissionManager::onCreate() {
    instance = this;
    // The static reference outlives the runtime, so it is cleared at teardown.
    engine::runtime().onTeardown([] { instance = nullptr; });
}

void PermissionManager::onDestroy() {
    // If a newer manager has already taken over `instance`, destroying the older one must not
    // clear it.
    if (instance.get() == this) instance = nullptr;
}

void PermissionManager::onStart() {
    auto& permissions = engine::permissions();
    for (const char* name : kAskedAtStart)
        if (!permissions.isGranted(name)) permissions.requestUserPermission(name);
    CheckPermission();
}

void PermissionManager::CheckPermission(Callback callback) {
    auto& permissions = engine::permissions();
    bool camera = permissions.isGranted(cameraPermission);
    engine::Log::write(std::string("Camera Permission ") + trueOrFalse(camera));
    if (camera) {
        // Clearing the flag lets a later call ask again if the permission is withdrawn.
        cameraRequested = false;
        bool write = permissions.isGranted(writePermission);
        engine::Log::write(std::string("Write File Permission ") + trueOrFalse(write));
        if (write) {
            writeRequested = false;
            PermissionCheckDone(callback);
        } else if (!writeRequested) {
            RequestWriteFilePermission(callback);
        }
    }
    // The flag stays set until a check finds the camera granted, so repeated calls meanwhile open
    // no second request.
    if (!camera && !cameraRequested) RequestCameraPermission(callback);
}

bool PermissionManager::GetAllRequiredPermission() const {
    auto& permissions = engine::permissions();
    return permissions.isGranted(cameraPermission) && permissions.isGranted(writePermission);
}

void PermissionManager::RequestCameraPermission(Callback callback) {
    request(cameraPermission, cameraRequested, std::move(callback), &PermissionManager::RequestCameraPermission);
}

void PermissionManager::RequestWriteFilePermission(Callback callback) {
    request(writePermission, writeRequested, std::move(callback), &PermissionManager::RequestWriteFilePermission);
}

void PermissionManager::request(const std::string& permission, bool& requested, Callback callback,
                                void (PermissionManager::*again)(Callback)) {
    requested = true;
    // The answer can come after this component is gone, hence a reference tested in the callback
    // instead of a bare `this`.
    engine::Ref<PermissionManager> self(this);
    engine::PermissionCallbacks answers;
    answers.granted = [callback](const std::string&) { PermissionCheckDone(callback); };
    // A plain refusal shows the dialog anew; a refusal for good is final.
    answers.denied = [self, callback, again](const std::string&) {
        if (auto* manager = self.get()) (manager->*again)(callback);
    };
    engine::permissions().requestPermission(permission, std::move(answers));
}

void PermissionManager::PermissionCheckDone(const Callback& callback) {
    // CheckPermission's default callback is empty, and calling an empty std::function throws.
    if (callback) callback();
}
