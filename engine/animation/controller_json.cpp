/*
 * Builds an AnimatorController from its JSON description and throws at the first problem found.
 * Clips and parameters are read before layers, and within a layer the states come before the
 * default state and the transitions, because each step resolves names against what earlier steps
 * stored. Names thus become clip pointers and indices while loading. Each level extends the
 * location text of the level above, so an error names the controller, layer and state or
 * transition it came from.
 */
#include "engine/animation/animation_json.h"
#include "engine/animation/json_fields.h"
#include "engine/animation/name_hash.h"

#include <cmath>

namespace engine {
namespace {

// Rounds towards negative infinity and compares: 3.0 passes, while -2.5 becomes -3 and fails.
bool whole(float v) {
    return std::floor(v) == v;
}

// Opens the object twice: the first view labels errors by index, the second by name once that is
// known. Layers, states, conditions and transitions follow the same pattern. Defaults of all types
// share one float, so a bool's true is stored as 1.0.
ParameterDef readParameter(const nlohmann::json& value, const std::string& where, std::size_t index) {
    JsonFields first(value, where + ": parameter " + std::to_string(index));
    ParameterDef p;
    p.name = first.string("name");
    if (p.name.empty()) first.fail("empty \"name\"");
    JsonFields in(value, where + ": parameter '" + p.name + "'");
    in.onlyKeys({"name", "type", "default"});
    std::string type = in.string("type");
    if (type == "bool") {
        p.type = ParameterType::Bool;
        p.defaultValue = in.boolean("default", false) ? 1.0f : 0.0f;
    } else if (type == "float") {
        p.type = ParameterType::Float;
        p.defaultValue = in.number("default", 0);
    } else if (type == "int") {
        p.type = ParameterType::Int;
        p.defaultValue = in.number("default", 0);
        if (!whole(p.defaultValue)) in.fail("the default of an int must be a whole number");
    } else if (type == "trigger") {
        p.type = ParameterType::Trigger;
        if (in.has("default")) in.fail("a trigger has no default");
    } else {
        in.fail("unknown type \"" + type + "\" (bool, float, int or trigger)");
    }
    p.hash = hashOf(p.name);
    return p;
}

// Accepts a bare string as shorthand for a behaviour without fields. Whether the type is
// registered is not checked here; StateBehaviourRegistry::create() does that.
BehaviourDef readBehaviour(const nlohmann::json& value, const std::string& where, std::size_t index) {
    BehaviourDef behaviourDef;
    if (value.is_string()) {
        behaviourDef.type = value.get<std::string>();
    } else {
        JsonFields in(value, where + ": behaviour " + std::to_string(index));
        in.onlyKeys({"type", "fields"});
        behaviourDef.type = in.string("type");
        const auto& fields = in.raw("fields");
        // raw() gives null for an absent key, so a missing "fields" and an explicit null both
        // leave the fields at their initial value.
        if (!fields.is_null() && !fields.is_object())
            in.fail("\"fields\" must be an object, found " + jsonKind(fields));
        if (fields.is_object()) behaviourDef.fields = fields;
    }
    if (behaviourDef.type.empty())
        throw AnimationLoadError(where + ": behaviour " + std::to_string(index) + ": empty type");
    return behaviourDef;
}

// Holds the state of one load. The JSON value and the external clip map are borrowed and must
// outlive read(); controller_ is filled in place and then returned, so each reader serves a single
// read().
class ControllerReader {
  public:
    ControllerReader(const nlohmann::json& value, std::string_view source, const ClipMap* external)
        : value_(value), source_(source), external_(external) {}

    ControllerPtr read() {
        // Until the name is read, errors can only cite the source; where_ takes over from then on.
        JsonFields top(value_, source_ + ": controller");
        controller_->name = top.string("name");
        controller_->source = source_;
        where_ = source_ + ": controller '" + controller_->name + "'";
        JsonFields in(value_, where_);
        in.onlyKeys({"name", "parameters", "clips", "layers"});

        const auto& clips = in.array("clips");
        for (std::size_t i = 0; i < clips.size(); ++i) {
            auto clip = loadAnimationClip(clips[i], where_);
            // Only clips within this controller clash. One that shares its name with an external
            // clip is accepted and hides it, see findClip().
            if (inlineClips_.count(clip->name)) in.fail("two clips named '" + clip->name + "'");
            inlineClips_[clip->name] = clip;
        }
        const auto& params = in.array("parameters");
        for (std::size_t i = 0; i < params.size(); ++i) {
            auto p = readParameter(params[i], where_, i);
            for (const auto& other : controller_->parameters) {
                if (other.name == p.name) in.fail("two parameters named '" + p.name + "'");
                // Different names can produce the same 32-bit hash, and a lookup by hash could not
                // tell them apart, so the file is rejected.
                if (other.hash == p.hash)
                    in.fail("parameters '" + other.name + "' and '" + p.name + "' share a hash");
            }
            controller_->parameters.push_back(std::move(p));
        }
        const auto& layers = in.array("layers");
        if (layers.empty()) in.fail("no layers");
        // Runs last because states and transitions look up clips and parameters as they are read.
        for (std::size_t i = 0; i < layers.size(); ++i)
            readLayer(layers[i], i);
        return controller_;
    }

  private:
    // Inline clips win over external ones. Returns null when neither has the name, or when there
    // is no external map; the caller reports it.
    ClipPtr findClip(const std::string& name) const {
        if (auto it = inlineClips_.find(name); it != inlineClips_.end()) return it->second;
        if (external_)
            if (auto it = external_->find(name); it != external_->end()) return it->second;
        return nullptr;
    }

    // Returns the index into controller_->parameters and checks only that the parameter exists;
    // callers compare the type themselves. fail() throws, so a returned index is never negative.
    int parameterOfType(const JsonFields& in, const std::string& name) const {
        int index = controller_->findParameter(name);
        if (index < 0) in.fail("unknown parameter '" + name + "'");
        return index;
    }

    // Fills a local layer and appends it to the controller only once everything in it has been
    // read.
    void readLayer(const nlohmann::json& value, std::size_t index) {
        JsonFields first(value, where_ + ": layer " + std::to_string(index));
        LayerDef layer;
        layer.name = first.string("name");
        if (layer.name.empty()) first.fail("empty \"name\"");
        // Full state paths start with the layer name, so two layers with one name could yield
        // identical paths.
        for (const auto& other : controller_->layers)
            if (other.name == layer.name) first.fail("two layers named '" + layer.name + "'");
        std::string where = where_ + ": layer '" + layer.name + "'";
        JsonFields in(value, where);
        in.onlyKeys({"name", "weight", "default", "states", "transitions"});
        layer.weight = in.number("weight", 1);
        if (layer.weight < 0 || layer.weight > 1) in.fail("\"weight\" must lie in 0 … 1");

        const auto& states = in.array("states");
        if (states.empty()) in.fail("no states");
        // Each call sees the layer as filled so far, which lets readState() compare the new state
        // with the ones before it.
        for (std::size_t i = 0; i < states.size(); ++i)
            layer.states.push_back(readState(states[i], layer, where, i));

        // Without "default" the first state is used; front() is valid because an empty list has
        // already failed.
        std::string defaultName = in.string("default", layer.states.front().name);
        layer.defaultState = layer.findState(defaultName);
        if (layer.defaultState < 0) in.fail("default state '" + defaultName + "' does not exist");

        // All states exist by now, so a transition may lead to a state listed later than its
        // source.
        const auto& transitions = in.array("transitions");
        for (std::size_t i = 0; i < transitions.size(); ++i)
            layer.transitions.push_back(readTransition(transitions[i], layer, where, i));
        controller_->layers.push_back(std::move(layer));
    }

    // Reads one state and checks it against the states already in the layer; the caller appends
    // it.
    StateDef readState(const nlohmann::json& value, const LayerDef& layer, const std::string& layerWhere,
                       std::size_t index) {
        JsonFields first(value, layerWhere + ": state " + std::to_string(index));
        StateDef s;
        s.name = first.string("name");
        // "*" is reserved because readTransition() takes it as "from any state".
        if (s.name.empty() || s.name == "*") first.fail("a state needs a name other than \"\" and \"*\"");
        JsonFields in(value, layerWhere + ": state '" + s.name + "'");
        in.onlyKeys({"name", "clip", "speed", "speedParameter", "loop", "behaviours"});
        // Layer "base" and state "idle" give the path "base.idle"; the path and the short name are
        // hashed separately.
        s.fullPath = layer.name + "." + s.name;
        s.nameHash = hashOf(s.name);
        s.fullPathHash = hashOf(s.fullPath);
        for (const auto& other : layer.states) {
            if (other.name == s.name) in.fail("two states with this name in the layer");
            // Names are compared with names and paths with paths, since a state can be identified
            // by either hash.
            if (other.nameHash == s.nameHash || other.fullPathHash == s.fullPathHash)
                in.fail("shares a hash with state '" + other.name + "'");
        }
        // A state may have no clip, but a clip that is named must be found.
        if (in.has("clip")) {
            std::string clip = in.string("clip");
            s.clip = findClip(clip);
            if (!s.clip) in.fail("unknown clip '" + clip + "'");
        }
        s.speed = in.number("speed", 1);
        if (in.has("speedParameter")) {
            std::string name = in.string("speedParameter");
            s.speedParameter = parameterOfType(in, name);
            if (controller_->parameters[static_cast<std::size_t>(s.speedParameter)].type !=
                ParameterType::Float)
                in.fail("speed parameter '" + name + "' must be a float");
        }
        // An explicit "loop" overrides the clip's flag; a state without a clip defaults to false.
        s.loop = in.boolean("loop", s.clip && s.clip->loop);
        const auto& behaviours = in.array("behaviours");
        for (std::size_t i = 0; i < behaviours.size(); ++i)
            s.behaviours.push_back(readBehaviour(behaviours[i], in.where(), i));
        return s;
    }

    // The parameter's declared type decides which ops are legal and whether "value" is required or
    // forbidden, so the parameter is resolved before either is read.
    Condition readCondition(const nlohmann::json& value, const std::string& where, std::size_t index) const {
        JsonFields first(value, where + ": condition " + std::to_string(index));
        std::string name = first.string("parameter");
        JsonFields in(value, where + ": condition on '" + name + "'");
        in.onlyKeys({"parameter", "op", "value"});
        Condition c;
        c.parameter = parameterOfType(in, name);
        auto type = controller_->parameters[static_cast<std::size_t>(c.parameter)].type;
        std::string op;
        switch (type) {
        case ParameterType::Trigger:
            // Triggers and bools have a default op and may omit it; floats and ints use the
            // string() without a fallback, so a missing op fails.
            op = in.string("op", "set");
            if (op != "set") in.fail("a trigger condition has no op but \"set\", found \"" + op + "\"");
            c.op = ConditionOp::IsSet;
            break;
        case ParameterType::Bool:
            op = in.string("op", "true");
            if (op == "true")
                c.op = ConditionOp::IsTrue;
            else if (op == "false")
                c.op = ConditionOp::IsFalse;
            else
                in.fail("a bool condition's op is \"true\" or \"false\", found \"" + op + "\"");
            break;
        case ParameterType::Float:
            op = in.string("op");
            if (op == "greater")
                c.op = ConditionOp::Greater;
            else if (op == "less")
                c.op = ConditionOp::Less;
            else
                in.fail("a float condition's op is \"greater\" or \"less\", found \"" + op + "\"");
            c.threshold = in.number("value");
            break;
        case ParameterType::Int:
            op = in.string("op");
            // Ints add equality tests to the two ops that floats have.
            if (op == "greater")
                c.op = ConditionOp::Greater;
            else if (op == "less")
                c.op = ConditionOp::Less;
            else if (op == "equals")
                c.op = ConditionOp::Equals;
            else if (op == "notEquals")
                c.op = ConditionOp::NotEquals;
            else
                in.fail(
                    "an int condition's op is \"equals\", \"notEquals\", \"greater\" or \"less\", found \"" +
                    op + "\"");
            c.threshold = in.number("value");
            if (!whole(c.threshold)) in.fail("an int condition's value must be a whole number");
            break;
        }
        // onlyKeys() lets "value" through for every type, so without this check it would be
        // silently ignored here.
        if ((type == ParameterType::Trigger || type == ParameterType::Bool) && in.has("value"))
            in.fail("a " + std::string(parameterTypeName(type)) + " condition takes no \"value\"");
        return c;
    }

    // Resolves both state names to indices within the same layer, so transitions cannot cross
    // layers.
    TransitionDef readTransition(const nlohmann::json& value, const LayerDef& layer,
                                 const std::string& layerWhere, std::size_t index) const {
        JsonFields first(value, layerWhere + ": transition " + std::to_string(index));
        std::string from = first.string("from");
        std::string to = first.string("to");
        // Gives for example "transition 'idle' -> 'run'" or "transition from any state -> 'hit'".
        std::string where = layerWhere + ": transition " +
                            (from == "*" ? "from any state" : "'" + from + "'") + " -> '" + to + "'";
        JsonFields in(value, where);
        in.onlyKeys({"from", "to", "conditions", "exitTime", "hasExitTime", "duration", "offset", "toSelf"});
        TransitionDef t;
        // For "*" t.from keeps its initial value.
        if (from != "*") {
            t.from = layer.findState(from);
            if (t.from < 0) in.fail("unknown source state '" + from + "'");
        }
        // "*" fails as a destination, because no state can carry that name.
        t.to = layer.findState(to);
        if (t.to < 0) in.fail("unknown destination state '" + to + "'");
        const auto& conditions = in.array("conditions");
        for (std::size_t i = 0; i < conditions.size(); ++i)
            t.conditions.push_back(readCondition(conditions[i], where, i));
        // Giving "exitTime" switches the exit time on unless "hasExitTime" says otherwise. With
        // only "exitTime": 0.9 the result is true and 0.9; with only "hasExitTime": true it is
        // true and 1.
        t.hasExitTime = in.boolean("hasExitTime", in.has("exitTime"));
        t.exitTime = in.number("exitTime", 1);
        if (t.exitTime < 0) in.fail("negative \"exitTime\"");
        t.duration = in.number("duration", 0);
        if (t.duration < 0) in.fail("negative \"duration\"");
        t.offset = in.number("offset", 0);
        if (t.offset < 0) in.fail("negative \"offset\"");
        // The mere presence of "toSelf" is an error on a named source, even when it is false.
        if (in.has("toSelf") && t.from != TransitionDef::kAnyState)
            in.fail("\"toSelf\" applies to any-state transitions only");
        t.canTransitionToSelf = in.boolean("toSelf", true);
        if (t.conditions.empty() && !t.hasExitTime)
            in.fail("has neither conditions nor an exit time, so it would fire at once, forever");
        return t;
    }

    const nlohmann::json& value_;
    std::string source_;
    const ClipMap* external_;
    std::string where_;
    ClipMap inlineClips_;
    std::shared_ptr<AnimatorController> controller_ = std::make_shared<AnimatorController>();
};

} // namespace

// The map is needed only during the call and may be null; the controller then uses its inline
// clips alone.
ControllerPtr loadAnimatorController(const nlohmann::json& controller, std::string_view source,
                                     const ClipMap* clips) {
    return ControllerReader(controller, source, clips).read();
}

// The path doubles as the source, so messages start with it. The parsed JSON is a temporary that
// lives until the whole call has finished, which covers the reader's reference to it.
ControllerPtr loadAnimatorControllerFile(const std::string& path, const ClipMap* clips) {
    return loadAnimatorController(readAnimationJsonFile(path), path, clips);
}

} // namespace engine
