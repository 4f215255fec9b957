#pragma once
// A Host world on a 1080 × 1920 screen at 50 frames a second, with a scene given as JSON objects,
// for the character components.

#include "app/host/host.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/image/texture.h"

#include <stdexcept>
#include <string>

namespace characters_test {

struct CharacterWorld {
    vestro::Host host;
    engine::Runtime& rt;

    /// `objects`: the JSON of the scene's object list (without the brackets).
    explicit CharacterWorld(const std::string& objects);

    engine::SceneObject& obj(const std::string& path) const;
    /// The component of that type on the object; throws if it has none.
    template <class T> T& get(const std::string& path) const {
        if (auto* c = obj(path).getComponent<T>()) return *c;
        throw std::runtime_error("no such component on " + path);
    }

    /// A press and release of the primary pointer at a point in GUI pixels (origin top-left).
    void clickGui(float x, float y);
    void frames(int n) { rt.frames(n); }
};

/// A 1 × 1 texture, told apart by its name.
engine::TexturePtr texture(const std::string& name);

/// A controller with one layer "Base Layer" whose states are given, the first the default, and
/// triggers of the same names leading into them from any state; then bools, and triggers that
/// no transition tests (they stay set once fired).
std::string controllerJson(const std::string& layer, std::initializer_list<std::string> states,
                           std::initializer_list<std::string> bools = {},
                           std::initializer_list<std::string> triggers = {});

} // namespace characters_test
