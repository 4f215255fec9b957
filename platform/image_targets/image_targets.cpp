/*
 * Places image targets and surface anchors in the scene from what a tracking backend reports, and
 * raises their found and lost events. Components add themselves to TrackingSubsystem when created
 * and leave when destroyed, so the subsystem has to be installed before them. Each frame it polls
 * the backend, updates the set of prints in view, tells the targets, then moves the tracked ones
 * and finally the anchors beneath them. The same backend feeds the camera background through a
 * small shared link. ScriptedTracking is a backend driven by calls instead of a camera, which
 * paints its own camera picture from the prints and poses it was given.
 */
#include "platform/ar_tracking.h"

#include "engine/core/runtime.h"
#include "engine/core/subsystem.h"
#include "engine/render/camera_background.h"
#include "platform/image_targets/print_view.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace engine {
namespace {

// The backend's pictures and lens as the render layer's camera background. The subsystem owns the
// backend; it cuts this link when it goes, so a late frame finds no picture rather than a dangling one.
class TrackingPictures : public CameraBackgroundSource {
  public:
    // Not owned. Null while there is no backend and after the subsystem has gone.
    const TrackingBackend* backend = nullptr;

    bool latestPicture(Texture2D& into) override {
        if (!backend || !backend->cameraPicture(into)) return false;
        // ScriptedTracking copies its picture without calling apply() on the copy, so it is done
        // here for whichever backend is installed.
        into.apply();
        return true;
    }
    std::optional<CameraLens> lens() const override { return backend ? backend->lens() : std::nullopt; }
};

} // namespace

// Owns the backend and keeps the lists of live targets and anchors. inView_ holds what the backend
// last said about each print, while a target's tracked_ holds what that target was last told;
// events come from the difference between the two.
class TrackingSubsystem : public Subsystem {
  public:
    TrackingSubsystem(Runtime& rt, std::unique_ptr<TrackingBackend> b)
        : pictures_(std::make_shared<TrackingPictures>()) {
        // Needs pictures_ to exist already, as setBackend() stores the new pointer in it.
        setBackend(std::move(b));
        setCameraBackgroundSource(rt, pictures_);
    }
    // The background source is shared with the render layer and may outlive this object, hence the
    // cleared pointer.
    ~TrackingSubsystem() override { pictures_->backend = nullptr; }

    void setBackend(std::unique_ptr<TrackingBackend> b) {
        backend_ = std::move(b);
        pictures_->backend = backend_.get();
        // The new backend starts with nothing in view. Targets keep their tracked_ flag, so the
        // next beginFrame() with a backend raises targetLost on those it hasn't reported as found.
        inView_.clear();
    }
    TrackingBackend* backend() const { return backend_.get(); }

    // The order matters: telling comes first, so a target found in this frame is also placed in
    // it, and poses come before surfaces, because anchors are computed from their target's new
    // transform. Found handlers therefore run before the target has moved to its pose.
    void beginFrame(Runtime& rt) override {
        if (!backend_) return;
        // Changes in the order they happened, so a print that comes and goes is heard doing both;
        // then every target whose state still differs from its print's (it registered or became
        // active since) is told the state.
        for (auto& change : backend_->poll()) {
            if (change.kind == TrackingChange::Found)
                inView_.insert(change.target);
            else
                inView_.erase(change.target);
            tell(rt, &change.target);
        }
        tell(rt, nullptr);
        // Looked up after the handlers have run, so no camera pointer is held across code that
        // might destroy the camera.
        ARCamera* cam = arCamera(rt);
        followPoses(cam);
        followSurfaces(cam);
    }

    void add(ImageTarget& t) { targets_.emplace_back(t); }
    // Also drops entries whose component no longer exists.
    void remove(ImageTarget& t) {
        std::erase_if(targets_, [&](const Ref<ImageTarget>& r) { return !r || r.get() == &t; });
    }
    void add(SurfaceAnchor& a) { anchors_.emplace_back(a); }
    void remove(SurfaceAnchor& a) {
        std::erase_if(anchors_, [&](const Ref<SurfaceAnchor>& r) { return !r || r.get() == &a; });
    }

  private:
    // Raises found/lost on the active targets (of one print name, or all) whose state is behind.
    void tell(Runtime& rt, const std::string* only) {
        auto targets = targets_; // a handler may create or destroy targets
        for (auto& t : targets) {
            // Checked for each entry of the copy, since an earlier handler in this loop may have
            // destroyed or disabled this target.
            if (!t || t->isBeingDestroyed() || !t->isActiveAndEnabled()) continue;
            if (only && t->targetName != *only) continue;
            const bool found = inView_.contains(t->targetName);
            // Makes a repeated Found or Lost harmless: a target already in that state hears
            // nothing.
            if (t->tracked_ == found) continue;
            // Set before raising, so a handler sees the new state and the event isn't raised again
            // in the next frame.
            t->tracked_ = found;
            rt.guarded(*t, found ? "targetFound" : "targetLost",
                       [&] { found ? t->targetFound.raise() : t->targetLost.raise(); });
        }
    }

    static ARCamera* arCamera(Runtime& rt) {
        auto cams = rt.scene().findComponents<ARCamera>();
        return cams.empty() ? nullptr : cams.front();
    }

    void followPoses(ARCamera* cam) {
        for (auto& t : targets_) {
            if (!t || !t->tracked_ || !t->isActiveAndEnabled()) continue;
            auto p = backend_->pose(t->targetName);
            // A print can be in view without a pose; its target then stays where it was.
            if (!p) continue;
            Transform& tr = t->transform();
            if (cam) {
                // Poses are in camera space, so the camera's transform carries them into the
                // scene. Without an ARCamera, camera space itself serves as the scene's, and
                // onPlane() follows the same rule.
                tr.setPosition(cam->transform().transformPoint(p->position));
                tr.setRotation(cam->transform().rotation() * p->rotation);
            } else {
                tr.setPosition(p->position);
                tr.setRotation(p->rotation);
            }
        }
    }

    // Each surface anchor under a found target goes where the camera sees its point of the print,
    // in the print's plane (so only where it is drawn changes, not how far away it looks).
    void followSurfaces(ARCamera* cam) {
        const std::optional<CameraLens> lens = backend_->lens();
        for (auto& a : anchors_) {
            if (!a || !a->isActiveAndEnabled()) continue;
            const ImageTarget* t = a->object().getComponentInParent<ImageTarget>();
            if (!t || !t->tracked_ || !t->isActiveAndEnabled()) continue;
            const Transform& print = t->transform();
            // The print lies in its target's x-z plane with y as the normal, so printPoint's y
            // becomes z. This flat position is the fallback when the lens, the surface point or
            // the plane hit is lacking.
            const glm::vec3 rigid = print.transformPoint({a->printPoint.x, 0, a->printPoint.y});
            const auto seen = lens && lens->valid() ? backend_->surfacePoint(t->targetName, a->printPoint)
                                                    : std::nullopt;
            const auto placed = seen ? onPlane(cam, *lens, *seen, rigid, print.up()) : std::nullopt;
            a->transform().setPosition(placed.value_or(rigid));
        }
    }

    // Where the camera's ray through `pixel` of its picture meets the plane through `point` with
    // `normal`, in the scene; nothing when the ray runs along the plane or meets it behind the camera.
    static std::optional<glm::vec3> onPlane(const ARCamera* cam, const CameraLens& lens, glm::vec2 pixel,
                                            glm::vec3 point, glm::vec3 normal) {
        // Camera-space ray with z = 1, not normalised; y is turned over because picture rows run
        // down. With focal 500 and principal (320, 240), pixel (420, 240) gives (0.2, 0, 1).
        glm::vec3 origin(0), ray((pixel.x - lens.principal.x) / lens.focal.x,
                                 (lens.principal.y - pixel.y) / lens.focal.y, 1);
        if (cam) {
            origin = cam->transform().position();
            ray = cam->transform().transformDirection(ray);
        }
        const float along = glm::dot(ray, normal);
        if (std::abs(along) < 1e-6f) return std::nullopt;
        // Measured in lengths of ray, so the same unnormalised ray must be used for the result.
        // Without a camera, that ray and a plane through (0, 0, 2) with normal (0, 0, -1) give -2
        // / -1 = 2 and the point (0.4, 0, 2).
        const float distance = glm::dot(point - origin, normal) / along;
        // Written this way round so that NaN is refused too.
        if (!(distance > 0)) return std::nullopt;
        return origin + distance * ray;
    }

    std::unique_ptr<TrackingBackend> backend_;
    std::shared_ptr<TrackingPictures> pictures_;
    std::set<std::string> inView_; ///< prints in view, by dataset name
    std::vector<Ref<ImageTarget>> targets_;
    std::vector<Ref<SurfaceAnchor>> anchors_;
};

// Pinhole lens with square pixels and a centred principal point. Half the width over the tangent
// of half the angle gives the focal length in pixels: 640 wide at 60 degrees is 320 / 0.577, about
// 554.
CameraLens lensFromFieldOfView(glm::vec2 imageSize, float horizontalFovDeg) {
    const float f = 0.5f * imageSize.x / std::tan(glm::radians(horizontalFovDeg) * 0.5f);
    return {imageSize, {f, f}, imageSize * 0.5f};
}

ScriptedTracking::ScriptedTracking() : lens_(lensFromFieldOfView({640, 480}, 60.0f)) {}

// The pose is answered by pose() at once, while the change waits for the next poll(). Calling it
// again for a print in view replaces the pose without a second targetFound. Without a pose the
// target counts as found but is neither moved nor painted.
void ScriptedTracking::found(const std::string& target, std::optional<TargetPose> pose) {
    pending_.push_back({TrackingChange::Found, target});
    std::erase_if(poses_, [&](auto& e) { return e.first == target; });
    poses_.emplace_back(target, pose);
    paint();
}

void ScriptedTracking::lost(const std::string& target) {
    pending_.push_back({TrackingChange::Lost, target});
    std::erase_if(poses_, [&](auto& e) { return e.first == target; });
    paint();
}

void ScriptedTracking::setPicture(TexturePtr picture) {
    picture_ = std::move(picture);
    paint();
}

// Replaces any earlier picture of that print; a null picture removes it.
void ScriptedTracking::showPrint(const std::string& target, TexturePtr picture, glm::vec2 sizeMetres) {
    std::erase_if(prints_, [&](auto& e) { return e.first == target; });
    if (picture) prints_.emplace_back(target, Print{std::move(picture), sizeMetres});
    paint();
}

bool ScriptedTracking::knowsPrint(const std::string& target) const {
    return std::any_of(prints_.begin(), prints_.end(), [&](auto& e) { return e.first == target; });
}

// Joins poses and prints by name, so a print is painted only when it has both. It runs after each
// change to them or to the wall picture, not once a frame.
void ScriptedTracking::paint() {
    std::vector<PrintInView> inView;
    for (auto& [name, pose] : poses_)
        for (auto& [printName, print] : prints_)
            if (pose && printName == name) inView.push_back({print.picture, print.size, *pose});
    if (inView.empty() && !picture_) {
        // With nothing to show there is no picture at all, so cameraPicture() returns false
        // instead of giving plain grey.
        filmed_.reset();
        return;
    }
    // The 1x1 size is only a start; paintPrintsInView() resizes the texture to the lens's picture.
    if (!filmed_) filmed_ = std::make_shared<Texture2D>(1, 1, PixelFormat::RGB24);
    paintPrintsInView(*filmed_, lens_, std::move(inView), picture_.get());
}

bool ScriptedTracking::cameraPicture(Texture2D& into) const {
    if (!filmed_) return false;
    into = *filmed_;
    return true;
}

std::vector<TrackingChange> ScriptedTracking::poll() {
    // Hands over the queue and leaves it empty, so each change is reported once.
    return std::exchange(pending_, {});
}

std::optional<TargetPose> ScriptedTracking::pose(const std::string& target) const {
    for (auto& [n, p] : poses_)
        if (n == target) return p;
    return std::nullopt;
}

void ImageTarget::onCreate() {
    // Taken once at creation; renaming the object later doesn't change which print it follows.
    if (targetName.empty()) targetName = name();
    // Without a subsystem at this moment the target isn't registered, and installing one later
    // doesn't pick it up.
    if (auto* s = runtime().subsystem<TrackingSubsystem>()) s->add(*this);
}

void ImageTarget::onDestroy() {
    if (auto* s = runtime().subsystem<TrackingSubsystem>()) s->remove(*this);
}

void SurfaceAnchor::onCreate() {
    if (auto* s = runtime().subsystem<TrackingSubsystem>()) s->add(*this);
}

void SurfaceAnchor::onDestroy() {
    if (auto* s = runtime().subsystem<TrackingSubsystem>()) s->remove(*this);
}

TrackingSubsystem& installTracking(Runtime& rt, std::unique_ptr<TrackingBackend> backend) {
    if (auto* s = rt.subsystem<TrackingSubsystem>()) {
        // Swapping the backend in place keeps the registered targets and anchors as well as the
        // camera background link.
        s->setBackend(std::move(backend));
        return *s;
    }
    return static_cast<TrackingSubsystem&>(
        rt.addSubsystem(std::make_unique<TrackingSubsystem>(rt, std::move(backend))));
}

ScriptedTracking* scriptedTracking(Runtime& rt) {
    auto* s = rt.subsystem<TrackingSubsystem>();
    // Null as well when the installed backend is of another kind.
    return s ? dynamic_cast<ScriptedTracking*>(s->backend()) : nullptr;
}

void registerTrackingTypes(TypeRegistry& r) {
    r.type<ImageTarget>("ImageTarget").field("targetName", &ImageTarget::targetName);
    r.type<ARCamera>("ARCamera");
    r.type<SurfaceAnchor>("SurfaceAnchor").field("printPoint", &SurfaceAnchor::printPoint);
}

} // namespace engine
