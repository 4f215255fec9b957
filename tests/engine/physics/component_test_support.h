#pragma once
// A runtime with physics installed, builders for objects with colliders, and a component that
// writes every physics callback it hears into a journal, so tests compare whole sequences.

#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shape_colliders.h"

namespace physics_test {

inline std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
}

/// Writes "Self: TriggerEnter Other(Tag)" and the like; stays only when asked.
class ContactRecorder : public engine::Component {
  public:
    bool stays = false;

    void onTriggerEnter(engine::Collider& other) override { note("TriggerEnter", other); }
    void onTriggerStay(engine::Collider& other) override {
        if (stays) note("TriggerStay", other);
    }
    void onTriggerExit(engine::Collider& other) override { note("TriggerExit", other); }
    void onCollisionEnter(const engine::Collision& c) override {
        note("CollisionEnter", *c.collider);
        lastCollision = c;
    }
    void onCollisionStay(const engine::Collision& c) override {
        if (stays) note("CollisionStay", *c.collider);
    }
    void onCollisionExit(const engine::Collision& c) override { note("CollisionExit", *c.collider); }
    void onPointerDown() override { journal().push_back(name() + ": PointerDown"); }
    void onPointerUp() override { journal().push_back(name() + ": PointerUp"); }

    engine::Collision lastCollision;

  private:
    void note(const char* what, engine::Collider& other) {
        journal().push_back(name() + ": " + what + " " + other.name() + "(" + other.tag() + ")");
    }
};

/// A runtime at 50 frames a second with physics installed and its types registered.
class PhysicsComponents : public ::testing::Test {
  protected:
    PhysicsComponents() {
        journal().clear();
        rt.clock().useFixedFrameTime(0.02f);
        engine::installPhysics(rt);
        engine::registerPhysicsTypes(rt.types());
        rt.types().type<ContactRecorder>("ContactRecorder").field("stays", &ContactRecorder::stays);
    }
    ~PhysicsComponents() override { journal().clear(); }

    engine::SceneObject& object(const std::string& name, glm::vec3 position,
                                const std::string& tag = "Untagged", engine::SceneObject* parent = nullptr) {
        auto& o = rt.scene().createObject(name, parent);
        o.setTag(tag);
        o.transform().setPosition(position);
        return o;
    }

    /// An object with a box collider (and a recorder).
    engine::BoxCollider& box(const std::string& name, glm::vec3 position, glm::vec3 size,
                             bool trigger = false, const std::string& tag = "Untagged",
                             engine::SceneObject* parent = nullptr) {
        auto& o = object(name, position, tag, parent);
        auto& c = o.addComponent<engine::BoxCollider>();
        c.setSize(size);
        c.setTrigger(trigger);
        o.addComponent<ContactRecorder>();
        return c;
    }

    /// A dynamic sphere of radius 0.5 with a recorder.
    engine::Rigidbody& ball(const std::string& name, glm::vec3 position, const std::string& tag = "Untagged",
                            bool gravity = true) {
        auto& o = object(name, position, tag);
        o.addComponent<engine::SphereCollider>();
        auto& body = o.addComponent<engine::Rigidbody>();
        body.setUseGravity(gravity);
        o.addComponent<ContactRecorder>();
        return body;
    }

    /// Runs frames and returns the journal lines written meanwhile, runs of equal lines folded
    /// into "line xN".
    std::vector<std::string> run(int frames) {
        std::size_t from = journal().size();
        rt.frames(frames);
        std::vector<std::pair<std::string, int>> runs;
        for (std::size_t i = from; i < journal().size(); ++i) {
            if (!runs.empty() && runs.back().first == journal()[i])
                ++runs.back().second;
            else
                runs.emplace_back(journal()[i], 1);
        }
        std::vector<std::string> out;
        for (auto& [line, count] : runs)
            out.push_back(count == 1 ? line : line + " x" + std::to_string(count));
        return out;
    }

    engine::Runtime rt;
};

/// Publishes a perspective camera at `eye` looking at `target` as the main camera; returns its
/// matrices for projecting points in the test.
inline engine::CameraMatrices publishCamera(engine::Runtime& rt, glm::vec3 eye, glm::vec3 target) {
    float aspect = float(rt.app().screenWidth) / float(rt.app().screenHeight);
    engine::CameraMatrices m{glm::lookAt(eye, target, glm::vec3(0, 1, 0)),
                             glm::perspective(glm::radians(60.0f), aspect, 0.3f, 1000.0f)};
    rt.setService(std::make_shared<engine::MainCamera>(
        engine::MainCamera{[m] { return std::optional<engine::CameraMatrices>(m); }}));
    return m;
}

/// Where a world point is drawn on the screen (pixels, origin bottom-left).
inline glm::vec2 screenPointOf(engine::Runtime& rt, const engine::CameraMatrices& m, glm::vec3 world) {
    glm::vec4 viewport(0, 0, float(rt.app().screenWidth), float(rt.app().screenHeight));
    return glm::vec2(glm::project(world, m.view, m.projection, viewport));
}

} // namespace physics_test
