#pragma once
// Image targets: the app's view of print recognition.
//
// An image target is a scene object with an ImageTarget component naming a target of the tracking
// dataset. When the tracking backend reports the target found or lost, the component raises
// targetFound / targetLost (no arguments, on the main thread, in the first step of the frame);
// components subscribe on creation. While found, the target's object follows the pose the backend
// reports, relative to the scene's ARCamera. Renaming the object does not change which print it is.
//
// Backends: the real recognition (OpenCV, platform/ar_tracking/) and ScriptedTracking, a double
// that tests and vestro-sim drive by name ("found Siren_Wagon_Frenzy_Unlocked").

#include "engine/core/component.h"
#include "engine/core/event.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Runtime;
class TypeRegistry;
class Texture2D;

/// A target's pose in camera space: +x right, +y up, +z forward from the camera; metres.
struct TargetPose {
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
};

struct TrackingChange {
    enum Kind { Found, Lost } kind;
    std::string target; ///< dataset target name
};

/// Where recognition results come from. Polled once per frame on the main thread.
class TrackingBackend {
  public:
    virtual ~TrackingBackend() = default;
    /// Found/lost changes since the last poll, in order.
    virtual std::vector<TrackingChange> poll() = 0;
    /// The current pose of a found target (nullopt: unknown; the object stays where it is).
    virtual std::optional<TargetPose> pose(const std::string& target) const = 0;
    /// The newest camera picture (RGB rows bottom-up) for the AR view's background; false if none.
    virtual bool cameraPicture(Texture2D&) const { return false; }
};

/// The double: found and lost happen when a test or script says so.
class ScriptedTracking : public TrackingBackend {
  public:
    void found(const std::string& target, std::optional<TargetPose> pose = std::nullopt);
    void lost(const std::string& target);
    std::vector<TrackingChange> poll() override;
    std::optional<TargetPose> pose(const std::string& target) const override;

  private:
    std::vector<TrackingChange> pending_;
    std::vector<std::pair<std::string, std::optional<TargetPose>>> poses_;
};

/// The image-target controller of one print.
class ImageTarget : public Component {
  public:
    /// Dataset target name; empty = the object's name when the component is created.
    std::string targetName;

    Event<> targetFound;
    Event<> targetLost;

    bool isTracked() const { return tracked_; }

    void onCreate() override;
    void onDestroy() override;

  private:
    friend class TrackingSubsystem;
    bool tracked_ = false;
};

/// The AR camera: image targets are posed relative to it. One per scene.
class ARCamera : public Component {};

/// Delivers a backend's results to the image targets of the running scenes.
class TrackingSubsystem;

/// Installs tracking with a backend; returns the subsystem (to swap the backend later).
TrackingSubsystem& installTracking(Runtime& rt, std::unique_ptr<TrackingBackend> backend);
/// The newest camera picture of the runtime's tracking backend, for drawing behind the content.
bool cameraPicture(Runtime& rt, Texture2D& into);
/// The installed ScriptedTracking of a runtime, or nullptr (when none or another backend is in use).
ScriptedTracking* scriptedTracking(Runtime& rt);
void registerTrackingTypes(TypeRegistry& r);

} // namespace engine
