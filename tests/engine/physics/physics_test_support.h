#pragma once
// Small builders and an event formatter shared by the physics tests.

#include <string>
#include <vector>

#include "engine/physics/physics_world.h"

namespace physics_test {

inline constexpr float kStep = 0.02f;

inline engine::ColliderInfo named(const std::string& name, const std::string& tag = "Untagged") {
    return {0, name, tag};
}

/// A static box whose top face is at y = 0.
inline engine::ColliderId addGround(engine::PhysicsWorld& world, const std::string& name = "Ground",
                                    const std::string& tag = "Untagged") {
    engine::ColliderDesc desc;
    desc.shape = engine::Shape::box({40.0f, 1.0f, 40.0f});
    desc.pose.position = {0.0f, -0.5f, 0.0f};
    desc.info = named(name, tag);
    return world.createCollider(desc);
}

struct BodyWithCollider {
    engine::BodyId body;
    engine::ColliderId collider;
};

/// A body at `position` carrying one collider of `shape`.
inline BodyWithCollider addBody(engine::PhysicsWorld& world, const engine::Shape& shape, glm::vec3 position,
                                const std::string& name, bool kinematic = false, bool useGravity = true,
                                bool trigger = false) {
    engine::BodyDesc body;
    body.pose.position = position;
    body.kinematic = kinematic;
    body.useGravity = useGravity;
    BodyWithCollider out;
    out.body = world.createBody(body);
    engine::ColliderDesc collider;
    collider.shape = shape;
    collider.body = out.body;
    collider.trigger = trigger;
    collider.info = named(name);
    out.collider = world.createCollider(collider);
    return out;
}

inline std::string phaseName(engine::ContactPhase phase) {
    switch (phase) {
    case engine::ContactPhase::Enter:
        return "Enter";
    case engine::ContactPhase::Stay:
        return "Stay";
    case engine::ContactPhase::Exit:
        return "Exit";
    }
    return "?";
}

/// "TriggerEnter Zone<Ball" : kind and phase, the collider told, '<', the other one.
inline std::string describe(const engine::ContactEvent& e) {
    return std::string(e.trigger ? "Trigger" : "Collision") + phaseName(e.phase) + " " + e.selfInfo.name +
           "<" + e.otherInfo.name;
}

/// All events of one step, described and joined with ", ".
inline std::string describeStep(const std::vector<engine::ContactEvent>& events) {
    std::string line;
    for (const auto& e : events)
        line += (line.empty() ? "" : ", ") + describe(e);
    return line;
}

/// Steps the world `steps` times and lists what each step reported ("-" for nothing), folding a run
/// of equal steps into "line xN" so that long stays stay readable.
inline std::vector<std::string> runAndRecord(engine::PhysicsWorld& world, int steps) {
    std::vector<std::pair<std::string, int>> runs;
    for (int i = 0; i < steps; ++i) {
        world.step(kStep);
        std::string line = describeStep(world.takeEvents());
        if (line.empty()) line = "-";
        if (!runs.empty() && runs.back().first == line) {
            ++runs.back().second;
        } else {
            runs.emplace_back(line, 1);
        }
    }
    std::vector<std::string> out;
    for (const auto& [line, count] : runs)
        out.push_back(count == 1 ? line : line + " x" + std::to_string(count));
    return out;
}

} // namespace physics_test
