#pragma once
// Component types for the scene-file and bundle targets: one field of every kind the registry reads,
// so that every reading path is reached (the app's own types need the whole app to build).

#include "engine/core/component.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"

#include <glm/gtc/quaternion.hpp>

#include <string>
#include <vector>

namespace fuzzing {

enum class Mode { Idle, Walk, Run };

struct Everything : engine::Component {
    bool flag = false;
    int count = 0;
    unsigned mask = 0;
    float speed = 0;
    double weight = 0;
    std::string title;
    glm::vec2 size{0};
    glm::vec3 offset{0};
    glm::vec4 colour{0};
    glm::quat turn{1, 0, 0, 0};
    Mode mode = Mode::Idle;
    std::vector<std::string> names;
    std::vector<float> steps;
    std::vector<engine::Ref<engine::SceneObject>> screens;
    engine::Ref<engine::Transform> target;
    engine::Ref<Everything> peer;

    void open(int) {}
};

inline void registerTypes(engine::TypeRegistry& r) {
    r.type<Everything>("Everything")
        .field("flag", &Everything::flag)
        .field("count", &Everything::count)
        .field("mask", &Everything::mask)
        .field("speed", &Everything::speed)
        .field("weight", &Everything::weight)
        .field("title", &Everything::title)
        .field("size", &Everything::size)
        .field("offset", &Everything::offset)
        .field("colour", &Everything::colour)
        .field("turn", &Everything::turn)
        .field("mode", &Everything::mode)
        .field("names", &Everything::names)
        .field("steps", &Everything::steps)
        .field("screens", &Everything::screens)
        .field("target", &Everything::target)
        .field("peer", &Everything::peer)
        .operation("open", &Everything::open);
}

} // namespace fuzzing
