#pragma once
// Image targets: the app's view of print recognition.
//
// An image target is a scene object with an ImageTarget component naming a target of the tracking
// dataset. When the tracking backend reports the target found or lost, the component raises
// targetFound / targetLost (no arguments, on the main thread, in the first step of the frame);
// components subscribe on creation. While found, the target's object follows the pose the backend
// reports, relative to the scene's ARCamera. Renaming the object does not change which print it is.
//
// Events follow the print, not the moment it changed: a target that registers or becomes active while
// its print is in view is found in its first frame; a target that is not active in the scene (under a
// closed AR view) hears nothing, and on becoming active again is told what changed meanwhile.
//
// The backend's camera pictures are the render layer's camera background (camera_background.h):
// installTracking plugs them in, with the lens the backend tracks through, so a camera carrying a
// CameraBackground shows the picture and poses content where the tracker sees the print.
//
// Backends: the real recognition (OpenCV, platform/ar_tracking/) and ScriptedTracking, a double
// that tests and vestro-sim drive by name ("found Siren_Wagon_Frenzy_Unlocked", optionally at a pose).

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/render/camera.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Runtime;
class TypeRegistry;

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
    /// The lens the poses are measured through, in the pixels of the camera pictures.
    virtual std::optional<CameraLens> lens() const { return std::nullopt; }
    /// Where the point `printPoint` of a found target's print (metres from its centre along its
    /// right and top edges) lies in the newest camera picture, in the lens's pixels (from the
    /// picture's top-left corner, rows down), following the print as it curves and wrinkles, which
    /// its pose, the print's best rigid placement, does not. Nothing when the backend does not know.
    virtual std::optional<glm::vec2> surfacePoint(const std::string& /*target*/, glm::vec2 /*printPoint*/) const {
        return std::nullopt;
    }
};

/// The lens of a camera with square pixels, the principal point in the middle and the given
/// horizontal field of view (degrees).
CameraLens lensFromFieldOfView(glm::vec2 imageSize, float horizontalFovDeg);

/// The double: found and lost happen when a test or script says so. It films through a phone-like
/// lens (640 x 480 pixels, 60 degrees across): the picture it was given, if any, with the prints it
/// knows painted in where they are found at a pose.
class ScriptedTracking : public TrackingBackend {
  public:
    ScriptedTracking();
    /// The print comes into view (next frame), at `pose` when given (else its object stays put).
    void found(const std::string& target, std::optional<TargetPose> pose = std::nullopt);
    void lost(const std::string& target);
    /// What the camera films behind the prints from now on (null: a plain wall).
    void setPicture(TexturePtr picture);
    /// How a target's print looks (rows bottom-up) and its size in metres (right edge, top edge).
    void showPrint(const std::string& target, TexturePtr picture, glm::vec2 sizeMetres);
    bool knowsPrint(const std::string& target) const;
    std::vector<TrackingChange> poll() override;
    std::optional<TargetPose> pose(const std::string& target) const override;
    bool cameraPicture(Texture2D& into) const override;
    std::optional<CameraLens> lens() const override { return lens_; }

  private:
    struct Print {
        TexturePtr picture;
        glm::vec2 size;
    };
    void paint();

    std::vector<TrackingChange> pending_;
    std::vector<std::pair<std::string, std::optional<TargetPose>>> poses_;
    std::vector<std::pair<std::string, Print>> prints_;
    TexturePtr picture_;
    TexturePtr filmed_; ///< what cameraPicture gives: the picture with the posed prints painted in
    CameraLens lens_;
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

/// Keeps its object standing on a found print's surface: on a shirt the print curves and wrinkles,
/// and content placed through the target's rigid pose drifts off the part of the print it belongs
/// to. Put on an object under an ImageTarget; while the target is found the object is placed in the
/// print's plane where the camera sees the print's point `printPoint`, or at that point of the
/// rigid print when the backend does not follow the surface. Only its position is set.
class SurfaceAnchor : public Component {
  public:
    glm::vec2 printPoint{0}; ///< metres from the print's centre along its right and top edges

    void onCreate() override;
    void onDestroy() override;
};

/// The AR camera: image targets are posed relative to it. One per scene.
class ARCamera : public Component {};

/// Delivers a backend's results to the image targets of the running scenes.
class TrackingSubsystem;

/// Installs tracking with a backend; returns the subsystem (to swap the backend later).
TrackingSubsystem& installTracking(Runtime& rt, std::unique_ptr<TrackingBackend> backend);
/// The installed ScriptedTracking of a runtime, or nullptr (when none or another backend is in use).
ScriptedTracking* scriptedTracking(Runtime& rt);
void registerTrackingTypes(TypeRegistry& r);

} // namespace engine
