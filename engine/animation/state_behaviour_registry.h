#pragma once
// State behaviours as the app writes them: a class per behaviour type, registered by the name
// controllers use in a state's "behaviours", with the fields a controller may configure.
//
//   struct startInteraction : engine::AnimatorStateBehaviour {
//       void onStateEnter(engine::AnimatorInstance&, const engine::StateInfo&, int) override {
//           ...animator().setBool("ready", true); object() is the animator's scene object...
//       }
//   };
//   engine::registerStateBehaviour<startInteraction>("startInteraction");        // current runtime
//   engine::registerStateBehaviour<jump>("jump", rt).field("height", &jump::height);
//
// Each Animator makes its own behaviour objects when it starts running a controller, so a
// behaviour may keep per-animator state in its members. Fields take plain values (numbers,
// texts, booleans, vectors, enums); references to objects are looked up by the behaviour.

#include "engine/animation/animator_controller.h"
#include "engine/animation/state_behaviour.h"
#include "engine/core/runtime.h"
#include "engine/core/type_registry.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Animator;
class SceneObject;

/// The base of the app's state behaviours: StateBehaviour with a way back to the Animator.
/// Warning: animator() and object() are set only on behaviours an Animator made (from the registry).
class AnimatorStateBehaviour : public StateBehaviour {
  public:
    /// The Animator component running this behaviour's controller.
    Animator& animator() const { return *animator_; }
    /// The animator's scene object.
    SceneObject& object() const;

  private:
    friend class Animator;
    Animator* animator_ = nullptr;
};

class StateBehaviourRegistry {
  public:
    using Factory = std::function<std::unique_ptr<AnimatorStateBehaviour>()>;
    using FieldReader = std::function<void(AnimatorStateBehaviour&, const Json&, LoadContext&)>;

    struct Field {
        std::string name;
        FieldReader read;
    };
    struct Entry {
        std::string name;
        Factory create;
        std::vector<Field> fields;

        const Field* field(std::string_view n) const;
    };

    /// Registers (or replaces) a behaviour type; prefer registerStateBehaviour<T>.
    Entry& add(std::string name, Factory create);
    /// The behaviour type with this name, or null.
    const Entry* find(std::string_view name) const;

    /// Makes the behaviour a state's BehaviourDef asks for, with its fields set. Null with `error` set
    /// (naming `where`, the type and the field) when the type is unknown or a field is unknown or wrong.
    std::unique_ptr<AnimatorStateBehaviour> create(const BehaviourDef& behaviourDef, const std::string& where,
                                                   std::string& error) const;
    /// Checks every BehaviourDef of a controller by making each once; the first problem, or "".
    std::string check(const AnimatorController& controller) const;

  private:
    std::vector<std::unique_ptr<Entry>> entries_;
};

/// The runtime's behaviour registry (made on first use, kept as a runtime service).
StateBehaviourRegistry& stateBehaviours(Runtime& rt = Runtime::current());

/// Adds configurable fields to a registered behaviour type.
template <class T> class StateBehaviourBuilder {
  public:
    explicit StateBehaviourBuilder(StateBehaviourRegistry::Entry& entry) : entry_(entry) {}

    /// A field a controller's {"type", "fields"} entry may set, read like a component field.
    template <class M> StateBehaviourBuilder& field(std::string name, M T::*member) {
        entry_.fields.push_back(
            {std::move(name), [member](AnimatorStateBehaviour& b, const Json& j, LoadContext& ctx) {
                 FieldTraits<M>::read(j, static_cast<T&>(b).*member, ctx);
             }});
        return *this;
    }

  private:
    StateBehaviourRegistry::Entry& entry_;
};

/// Registers behaviour type T under the name controllers use for it.
template <class T>
StateBehaviourBuilder<T> registerStateBehaviour(std::string name, Runtime& rt = Runtime::current()) {
    static_assert(std::is_base_of_v<AnimatorStateBehaviour, T>,
                  "behaviours derive from AnimatorStateBehaviour");
    auto& entry = stateBehaviours(rt).add(std::move(name), [] { return std::make_unique<T>(); });
    return StateBehaviourBuilder<T>(entry);
}

} // namespace engine
