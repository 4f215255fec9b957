/*
 * Reads, writes, copies and calls listeners that name an operation on a target object. Loading
 * checks the shape of the JSON and fills in the target and arguments; whether the call works on
 * that target only shows when invoke() makes it. Arguments that refer to objects take their own
 * path: set through a callback on reading, wrapped in an object on writing and remapped on
 * copying.
 */
#include "engine/ui/operation_binding.h"

#include "engine/core/field_traits.h"
#include "engine/core/log.h"
#include "engine/core/scene_file.h"

namespace engine {

void OperationBinding::invoke(const std::string& owner, const std::optional<Value>& eventValue) const {
    SceneObject* t = target.get();
    if (!t) {
        Log::write(owner + ": the target of " + call + " no longer exists");
        return;
    }
    std::vector<Value> actual = args;
    // A dynamic binding ignores args; without an event value it passes one empty Value rather than
    // no argument.
    if (dynamic) actual = {eventValue.value_or(Value{})};
    // Failures stop here, so invokeAll() goes on to the next binding.
    try {
        callOperation(*t, call, actual);
    } catch (const std::exception& e) {
        Log::write(owner + ": " + call + " on '" + t->path() + "' failed: " + e.what());
    } catch (...) {
        Log::write(owner + ": " + call + " on '" + t->path() + "' failed");
    }
}

void invokeAll(const std::vector<OperationBinding>& bindings, const std::string& owner,
               const std::optional<Value>& eventValue) {
    for (const auto& b : bindings)
        b.invoke(owner, eventValue);
}

namespace {
Value literal(const Json& j, LoadContext& ctx) {
    if (j.is_null()) return {};
    if (j.is_boolean()) return j.get<bool>();
    // Tested before is_number(), which is also true for integers: 3 becomes an int64, 3.5 a
    // double.
    if (j.is_number_integer()) return j.get<std::int64_t>();
    if (j.is_number()) return j.get<double>();
    if (j.is_string()) return j.get<std::string>();
    ctx.fail("an argument must be a number, text, true/false, null or {\"ref\": path}, got " + preview(j));
}
} // namespace

void FieldTraits<OperationBinding>::read(const Json& j, OperationBinding& b, LoadContext& ctx) {
    if (!j.is_object())
        ctx.fail("expected {\"target\": path, \"call\": \"type.operation\", \"args\": [...]}");
    // Rejecting other keys makes a misspelt one fail the load instead of being silently ignored.
    for (auto& [k, v] : j.items())
        if (k != "target" && k != "call" && k != "args" && k != "dynamic")
            ctx.fail("unknown key '" + k + "'");
    if (!j.contains("call") || !j["call"].is_string() ||
        j["call"].get<std::string>().find('.') == std::string::npos)
        ctx.fail("\"call\" must be a text of the form \"type.operation\"");
    if (!j.contains("target") || j["target"].is_null()) ctx.fail("a listener needs a \"target\" object");
    b.call = j["call"].get<std::string>();
    b.dynamic = j.value("dynamic", false);
    b.target.reset();
    detail::readRef(j["target"], ctx, [&b](SceneObject* o) { b.target = Ref<SceneObject>(o); });
    b.args.clear();
    // Leaving out the arguments is valid and gives an empty list.
    if (!j.contains("args")) return;
    const Json& a = j["args"];
    if (!a.is_array()) ctx.fail("\"args\" must be an array");
    // Sized up front because each reference callback keeps a pointer to its element; growing the
    // vector step by step could move the elements.
    b.args.resize(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].is_object() && a[i].contains("ref")) {
            Value* slot = &b.args[i];
            detail::readRef(a[i], ctx, [slot](SceneObject* o) { *slot = Ref<SceneObject>(o); });
        } else {
            b.args[i] = literal(a[i], ctx);
        }
    }
}

Json FieldTraits<OperationBinding>::write(const OperationBinding& b) {
    Json j = {{"target", FieldTraits<Ref<SceneObject>>::write(b.target)}, {"call", b.call}};
    Json a = Json::array();
    for (const Value& v : b.args) {
        // Wrapped in an object so that reading can tell an object path from plain text.
        if (auto* r = std::get_if<Ref<SceneObject>>(&v))
            a.push_back({{"ref", detail::pathForDisplay(r->get())}});
        else if (auto* bv = std::get_if<bool>(&v))
            a.push_back(*bv);
        else if (auto* n = std::get_if<std::int64_t>(&v))
            a.push_back(*n);
        else if (auto* d = std::get_if<double>(&v))
            a.push_back(*d);
        else if (auto* s = std::get_if<std::string>(&v))
            a.push_back(*s);
        else
            a.push_back(nullptr);
    }
    j["args"] = a;
    // Left out when false, which is what read() assumes for a missing key.
    if (b.dynamic) j["dynamic"] = true;
    return j;
}

void FieldTraits<OperationBinding>::copy(const OperationBinding& src, OperationBinding& dst,
                                         const RemapContext& m) {
    // Copies everything first, then replaces the references, which would otherwise still be those
    // of the source.
    dst = src;
    FieldTraits<Ref<SceneObject>>::copy(src.target, dst.target, m);
    for (std::size_t i = 0; i < src.args.size(); ++i)
        if (auto* r = std::get_if<Ref<SceneObject>>(&src.args[i])) {
            Ref<SceneObject> mapped;
            FieldTraits<Ref<SceneObject>>::copy(*r, mapped, m);
            dst.args[i] = mapped;
        }
}

} // namespace engine
