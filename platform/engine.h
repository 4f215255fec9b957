#pragma once
// The runtime as the app sees it: one include for components. Everything here works on the
// current runtime (Runtime::current()); see engine/core/runtime.h for the frame order.
//
//   class maindata : public engine::Component {
//       void onFrame() override {
//           if (engine::input().touchCount() == 1) ...
//           engine::Settings::setInt("muncul", 1);
//       }
//   };

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_file.h"
#include "engine/settings/settings.h"

namespace engine {

inline Runtime& runtime() {
    return Runtime::current();
}
inline Clock& time() {
    return Runtime::current().clock();
}
inline Input& input() {
    return Runtime::current().input();
}
inline Application& application() {
    return Runtime::current().app();
}
inline Random& random() {
    return Runtime::current().random();
}
inline int screenWidth() {
    return Runtime::current().app().screenWidth;
}
inline int screenHeight() {
    return Runtime::current().app().screenHeight;
}

/// An active object by name or path in the active or persistent scene, or nullptr.
inline SceneObject* find(std::string_view nameOrPath) {
    return Runtime::current().find(nameOrPath);
}
/// Also finds inactive objects.
inline SceneObject* findIncludingInactive(std::string_view nameOrPath) {
    return Runtime::current().find(nameOrPath, true);
}
inline SceneObject* findWithTag(std::string_view tag) {
    return Runtime::current().findWithTag(tag);
}
inline std::vector<SceneObject*> findAllWithTag(std::string_view tag) {
    return Runtime::current().scene().findAllWithTag(tag);
}

/// Copies a template (or any object) into the scene under parent (nullptr = top of the scene).
inline SceneObject& instantiate(const SceneObject& original, SceneObject* parent = nullptr) {
    return Runtime::current().instantiate(original, parent);
}
inline SceneObject& instantiate(const Transform& original, Transform* parent = nullptr) {
    return Runtime::current().instantiate(original.object(), parent ? &parent->object() : nullptr);
}
/// The object leaves at the end of the frame (or after delaySeconds of scaled time).
inline void destroy(SceneObject& o, float delaySeconds = 0) {
    Runtime::current().destroy(o, delaySeconds);
}
inline void destroy(Component& c) {
    Runtime::current().destroy(c);
}

} // namespace engine
