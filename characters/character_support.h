#pragma once
// Small helpers the character components share: state tests by full path, showing and restarting
// objects, triggers and sounds on references that may be empty, and a log line said only once.

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/image/texture.h"

#include <glm/gtc/quaternion.hpp>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace characters {

/// True while layer 0 of `anim` is in the state with this full path ("Base Layer.idle").
/// A missing animator is never in any state.
bool inState(const engine::Animator* anim, std::string_view fullPath);
inline bool inState(const engine::Ref<engine::Animator>& anim, std::string_view fullPath) {
    return inState(anim.get(), fullPath);
}
class LogOnce;
/// The same for component `c`, which says once through `log` that the animator's controller has no
/// such state in layer 0 (content made for other states: the test never holds).
bool inState(const engine::Component& c, LogOnce& log, const engine::Ref<engine::Animator>& anim,
             std::string_view fullPath);

/// Shows or hides the object if it still exists.
void show(const engine::Ref<engine::SceneObject>& o, bool on);
/// Hides, then shows the object again: its particles and animations start over.
void restart(const engine::Ref<engine::SceneObject>& o);
/// True if the object exists and is active in the scene.
bool activeInScene(const engine::Ref<engine::SceneObject>& o);
inline bool activeInScene(const engine::Ref<engine::Transform>& t) {
    return t && t->object().activeInScene();
}

/// Fires the trigger if the animator exists (the animator itself logs a name its controller lacks).
void trigger(const engine::Ref<engine::Animator>& anim, const std::string& name);
/// Plays the source if it exists.
void play(const engine::Ref<engine::AudioSource>& source);
void play(engine::AudioSource* source);

/// The main texture of the object's renderer (its own material copy); false when it has no renderer.
bool setMainTexture(engine::SceneObject* o, engine::TexturePtr texture);

/// The world rotation whose forward axis points along `dir` (identity for a zero direction).
glm::quat lookRotation(glm::vec3 dir);
/// Turns `t` towards `point` as seen from `from`, by slerping its rotation with factor `t01`.
void turnTowards(engine::Transform& t, glm::vec3 from, glm::vec3 point, float t01);
/// `current` moved towards `target` by at most `maxStep`.
glm::vec3 moveTowards(glm::vec3 current, glm::vec3 target, float maxStep);
/// The named virtual axis; 0 when it is NaN or infinite, which is said once through `log`.
float finiteAxis(const engine::Component& c, LogOnce& log, std::string_view axisName);

/// Log lines of one component that should be written once, whatever the number of frames that hit
/// them: a missing field, an empty list, a bad axis.
class LogOnce {
  public:
    /// Writes "<type> on '<path>': <what>" the first time `what` comes.
    void operator()(const engine::Component& c, const std::string& what);

  private:
    std::set<std::string> said_;
};

/// The element at index i if it exists (a reference that may be empty), else an empty reference.
template <class T> engine::Ref<T> at(const std::vector<engine::Ref<T>>& v, int i) {
    if (i < 0 || i >= static_cast<int>(v.size())) return {};
    return v[static_cast<std::size_t>(i)];
}

} // namespace characters
