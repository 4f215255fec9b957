#include "platform/ar_tracking.h"

#include "engine/core/runtime.h"
#include "engine/core/subsystem.h"

#include <algorithm>

namespace engine {

class TrackingSubsystem : public Subsystem {
  public:
    explicit TrackingSubsystem(std::unique_ptr<TrackingBackend> b) : backend(std::move(b)) {}

    void beginFrame(Runtime& rt) override {
        if (!backend) return;
        for (auto& change : backend->poll()) {
            // Copy the list: a handler may create or destroy targets.
            auto targets = targets_;
            for (auto& t : targets) {
                if (!t || t->isBeingDestroyed() || t->targetName != change.target) continue;
                bool found = change.kind == TrackingChange::Found;
                if (t->tracked_ == found) continue;
                t->tracked_ = found;
                rt.guarded(*t, found ? "targetFound" : "targetLost",
                           [&] { found ? t->targetFound.raise() : t->targetLost.raise(); });
            }
        }
        followPoses(rt);
    }

    void add(ImageTarget& t) { targets_.emplace_back(t); }
    void remove(ImageTarget& t) {
        std::erase_if(targets_, [&](const Ref<ImageTarget>& r) { return !r || r.get() == &t; });
    }

    std::unique_ptr<TrackingBackend> backend;

  private:
    void followPoses(Runtime& rt) {
        ARCamera* cam = nullptr;
        auto cams = rt.scene().findComponents<ARCamera>();
        if (!cams.empty()) cam = cams.front();
        for (auto& t : targets_) {
            if (!t || !t->tracked_) continue;
            auto p = backend->pose(t->targetName);
            if (!p) continue;
            Transform& tr = t->transform();
            if (cam) {
                tr.setPosition(cam->transform().transformPoint(p->position));
                tr.setRotation(cam->transform().rotation() * p->rotation);
            } else {
                tr.setPosition(p->position);
                tr.setRotation(p->rotation);
            }
        }
    }
    std::vector<Ref<ImageTarget>> targets_;
};

void ScriptedTracking::found(const std::string& target, std::optional<TargetPose> pose) {
    pending_.push_back({TrackingChange::Found, target});
    std::erase_if(poses_, [&](auto& e) { return e.first == target; });
    poses_.emplace_back(target, pose);
}

void ScriptedTracking::lost(const std::string& target) {
    pending_.push_back({TrackingChange::Lost, target});
    std::erase_if(poses_, [&](auto& e) { return e.first == target; });
}

std::vector<TrackingChange> ScriptedTracking::poll() {
    return std::exchange(pending_, {});
}

std::optional<TargetPose> ScriptedTracking::pose(const std::string& target) const {
    for (auto& [n, p] : poses_)
        if (n == target) return p;
    return std::nullopt;
}

void ImageTarget::onCreate() {
    if (targetName.empty()) targetName = name();
    if (auto* s = runtime().subsystem<TrackingSubsystem>()) s->add(*this);
}

void ImageTarget::onDestroy() {
    if (auto* s = runtime().subsystem<TrackingSubsystem>()) s->remove(*this);
}

TrackingSubsystem& installTracking(Runtime& rt, std::unique_ptr<TrackingBackend> backend) {
    if (auto* s = rt.subsystem<TrackingSubsystem>()) {
        s->backend = std::move(backend);
        return *s;
    }
    return static_cast<TrackingSubsystem&>(
        rt.addSubsystem(std::make_unique<TrackingSubsystem>(std::move(backend))));
}

bool cameraPicture(Runtime& rt, Texture2D& into) {
    auto* s = rt.subsystem<TrackingSubsystem>();
    return s && s->backend && s->backend->cameraPicture(into);
}

ScriptedTracking* scriptedTracking(Runtime& rt) {
    auto* s = rt.subsystem<TrackingSubsystem>();
    return s ? dynamic_cast<ScriptedTracking*>(s->backend.get()) : nullptr;
}

void registerTrackingTypes(TypeRegistry& r) {
    r.type<ImageTarget>("ImageTarget").field("targetName", &ImageTarget::targetName);
    r.type<ARCamera>("ARCamera");
}

} // namespace engine
