#pragma once
// Runtime permissions by their Android names ("android.permission.CAMERA"), as the app asks them.
//
// Two ways in, as on the phone: the engine's query and request (a request shows the system's dialog
// and does not report back), and the permission plug-in's held query and request, whose outcome
// arrives through exactly one of three callbacks: allowed, denied, or denied for good (never ask
// again). Callbacks run on the main thread, never inside the request call.
//
// Backends: PolicyPermissions, the desktop's (no dialogs: the answers come from a policy in the
// deployment settings, everything granted by default), and ScriptedPermissions, a double whose
// dialogs stay open until a test or script answers them.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Runtime;

inline constexpr const char* kCameraPermission = "android.permission.CAMERA";
inline constexpr const char* kWriteStoragePermission = "android.permission.WRITE_EXTERNAL_STORAGE";
inline constexpr const char* kRecordAudioPermission = "android.permission.RECORD_AUDIO";

enum class PermissionState {
    NotAsked,      ///< not held; a request shows the dialog
    Granted,
    Denied,        ///< refused; a request shows the dialog again
    DeniedForGood, ///< refused with "never ask again": requests answer at once, with no dialog
};

struct PermissionCallbacks {
    std::function<void(const std::string&)> granted;
    std::function<void(const std::string&)> denied;
    std::function<void(const std::string&)> deniedForGood;
};

class Permissions {
  public:
    virtual ~Permissions() = default;

    virtual PermissionState state(const std::string& name) const = 0;
    /// Whether the permission is held (the engine's query and the plug-in's are the same question).
    bool isGranted(const std::string& name) const { return state(name) == PermissionState::Granted; }
    /// The engine's request: shows the dialog unless the permission is held or refused for good.
    virtual void requestUserPermission(const std::string& name) = 0;
    /// The plug-in's request; exactly one callback runs later, on the main thread (see deliver()).
    virtual void requestPermission(const std::string& name, PermissionCallbacks callbacks) = 0;
    /// Runs the callbacks of the answers given since the last call. The runtime calls it each frame.
    void deliver();

  protected:
    struct Answer {
        std::string name;
        PermissionState state;
        PermissionCallbacks callbacks;
    };
    /// Queues the callbacks of an answer for the next deliver().
    void answered(std::string name, PermissionState state, PermissionCallbacks callbacks);

  private:
    std::vector<Answer> answers_;
};

/// The desktop: a permission is granted unless the policy refuses it; refusals are for good, as no
/// one is there to be asked again.
class PolicyPermissions : public Permissions {
  public:
    explicit PolicyPermissions(std::set<std::string> refused = {}) : refused_(std::move(refused)) {}
    PermissionState state(const std::string& name) const override;
    void requestUserPermission(const std::string& name) override;
    void requestPermission(const std::string& name, PermissionCallbacks callbacks) override;

  private:
    std::set<std::string> refused_;
    std::set<std::string> asked_;
};

/// The double: each request opens a dialog that stays until grant(), deny() or denyForGood()
/// answers it (all open dialogs of that permission at once, as the system shows one).
class ScriptedPermissions : public Permissions {
  public:
    PermissionState state(const std::string& name) const override;
    void requestUserPermission(const std::string& name) override;
    void requestPermission(const std::string& name, PermissionCallbacks callbacks) override;

    /// Sets a state without a dialog (what the device already knows).
    void set(const std::string& name, PermissionState state) { states_[name] = state; }
    /// Answers the permission's open dialogs; false when none is open.
    bool grant(const std::string& name) { return answer(name, PermissionState::Granted); }
    bool deny(const std::string& name) { return answer(name, PermissionState::Denied); }
    bool denyForGood(const std::string& name) { return answer(name, PermissionState::DeniedForGood); }
    /// Whether a dialog for the permission is open.
    bool isAsking(const std::string& name) const;
    /// Every dialog shown, in order, by permission name.
    const std::vector<std::string>& dialogsShown() const { return shown_; }

  private:
    bool answer(const std::string& name, PermissionState state);

    std::map<std::string, PermissionState> states_;
    std::multimap<std::string, PermissionCallbacks> open_;
    std::vector<std::string> shown_;
};

/// The runtime's permissions; the desktop policy with nothing refused until one is installed.
Permissions& permissions();
/// Installs the permissions the runtime answers with (replacing any), and delivers their answers
/// each frame. Returns them.
Permissions& installPermissions(Runtime& rt, std::unique_ptr<Permissions> permissions);

} // namespace engine
