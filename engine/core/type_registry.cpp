/*
 * Gives the component descriptions their lookups and turns load and call problems into messages
 * that name the place. TypeRegistry owns each TypeInfo in types_, while byName_ and byType_ hold
 * plain pointers to them, so entry fills all three together. Field readers report through
 * LoadContext, whose fail throws; preview and describe put the offending value into words.
 * References are read in two steps: readRef checks the form at once and queues a closure in
 * ctx.deferred, which finds the object when the queue is run.
 */
#include "engine/core/type_registry.h"

#include "engine/core/component.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

#include <algorithm>

namespace engine {

std::string LoadContext::where() const {
    std::string w = file.empty() ? std::string("(data)") : file;
    w += ":";
    if (!objectPath.empty()) w += " object '" + objectPath + "'";
    if (!component.empty()) w += ", component '" + component + "'";
    if (!field.empty()) w += ", field '" + field + "'";
    return w;
}

void LoadContext::fail(const std::string& msg) const {
    throw SceneLoadError(where() + ": " + msg);
}

namespace {
constexpr std::size_t kPreviewChars = 80;
constexpr int kPreviewDepth = 3;

// Invalid UTF-8 (or a character cut in two) is shown as U+FFFD instead of throwing.
std::string quotedCut(const std::string& text) {
    const bool cut = text.size() > kPreviewChars;
    return Json(cut ? text.substr(0, kPreviewChars) : text)
               .dump(-1, ' ', false, Json::error_handler_t::replace) +
           (cut ? "..." : "");
}

// Stops as soon as the text is long enough, so a large value costs no more than a small one.
void appendPreview(const Json& j, int depth, std::string& out) {
    // The limit is tested before each piece, not after, so the text can end up longer than 80
    // bytes: a string reached at 79 is still added, cut only to its own 80.
    if (out.size() >= kPreviewChars) return;
    if (!j.is_structured()) {
        out += j.is_string() ? quotedCut(j.get_ref<const std::string&>()) : j.dump();
        return;
    }
    const bool array = j.is_array();
    out += array ? '[' : '{';
    // The top value is depth 0, so the fourth level of nesting is elided: [[[[1]]]] shows as
    // [[[[...]]]], while an empty container there still shows as [].
    if (depth >= kPreviewDepth && !j.empty()) {
        out += "...";
    } else {
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (out.size() >= kPreviewChars) {
                out += ", ...";
                break;
            }
            if (!first) out += ", ";
            first = false;
            if (!array) out += quotedCut(it.key()) + ": ";
            appendPreview(*it, depth + 1, out);
        }
    }
    out += array ? ']' : '}';
}
} // namespace

std::string preview(const Json& j) {
    std::string out;
    appendPreview(j, 0, out);
    return out;
}

void FieldTraits<glm::quat>::read(const Json& j, glm::quat& q, LoadContext& ctx) {
    glm::vec3 e;
    VecTraits<3, glm::vec3>::read(j, e, ctx);
    q = Transform::fromEuler(e);
}

// A quaternion does not keep the angles it was made from, so the numbers written may differ from
// those read and still mean the same turn.
Json FieldTraits<glm::quat>::write(const glm::quat& q) {
    return VecTraits<3, glm::vec3>::write(Transform::toEuler(q));
}

std::string describe(const Value& v) {
    struct V {
        std::string operator()(std::monostate) const { return "(none)"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int64_t n) const { return std::to_string(n); }
        std::string operator()(double d) const { return Json(d).dump(); }
        std::string operator()(const std::string& s) const { return Json(s).dump(); }
        std::string operator()(const Ref<SceneObject>& o) const {
            return o ? "@" + o->path() : "(destroyed object)";
        }
    };
    return std::visit(V{}, v);
}

namespace detail {

std::string pathForDisplay(const SceneObject* o) {
    return o ? o->path() : std::string("(none)");
}

void readRef(const Json& j, LoadContext& ctx, std::function<void(SceneObject*)> assign) {
    // Null leaves without calling assign, so the field keeps the value it had.
    if (j.is_null()) return;
    std::string path, tmpl;
    if (j.is_string())
        path = j.get<std::string>();
    else if (j.is_object() && j.contains("template") && j["template"].is_string())
        tmpl = j["template"].get<std::string>();
    else if (j.is_object() && j.contains("ref") && j["ref"].is_string())
        path = j["ref"].get<std::string>();
    else
        ctx.fail("expected an object path, {\"template\": name} or null, got " + preview(j));
    if (!ctx.deferred) ctx.fail("references can't be resolved here");
    LoadContext where = ctx; // keep the place for a later message
    // The lookup waits, so a path may name an object not yet made when the field is read. Whatever
    // assign captures must stay valid until the queue has run. The copied context also supplies
    // the resolvers, and one that is unset counts as not found.
    ctx.deferred->push_back([where, path, tmpl, assign = std::move(assign)] {
        SceneObject* o = nullptr;
        if (!tmpl.empty()) {
            o = where.resolveTemplate ? where.resolveTemplate(tmpl) : nullptr;
            if (!o) where.fail("no object template named '" + tmpl + "'");
        } else {
            o = where.resolvePath ? where.resolvePath(path) : nullptr;
            if (!o) where.fail("no object at path '" + path + "'");
        }
        assign(o);
    });
}

Value startTaskResult(Component& c, Task&& t) {
    c.startTask(std::move(t));
    return {};
}

SceneObject* objectOf(const Value& v) {
    if (auto* r = std::get_if<Ref<SceneObject>>(&v)) return r->get();
    return nullptr;
}

void badArg(const std::string& label, std::size_t index, const std::string& want, const Value& got) {
    throw OperationError(label + ": argument " + std::to_string(index + 1) + " must be " + want + ", got " +
                         describe(got));
}

} // namespace detail

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

// Operations may share a name and differ in arity. A negative arity takes the first one added, so
// the order of operation() and base() calls decides which that is.
const OperationInfo* TypeInfo::operation(std::string_view n, int arity) const {
    for (auto& o : operations)
        if (o.name == n && (arity < 0 || static_cast<int>(o.arity) == arity)) return &o;
    return nullptr;
}

// A flat scan covers indirect bases too, because base() copies the base's own list of names.
bool TypeInfo::is(std::string_view typeName) const {
    if (name == typeName) return true;
    for (auto& b : bases)
        if (b == typeName) return true;
    return false;
}

TypeInfo& TypeRegistry::entry(const std::string& name, std::type_index type) {
    if (auto it = byName_.find(name); it != byName_.end()) {
        if (it->second->type != type)
            throw std::logic_error("component type name '" + name + "' registered twice");
        return *it->second;
    }
    // Held by unique_ptr so that its address survives growth of types_; the maps and any
    // TypeBuilder in use keep pointing at it.
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = type;
    TypeInfo* raw = info.get();
    types_.push_back(std::move(info));
    byName_[name] = raw;
    // A type registered under a second name gets a second entry, and from then on lookup by type
    // finds the newer one.
    byType_[type] = raw;
    return *raw;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

void TypeRegistry::setBundleTypes(std::vector<std::string> names) {
    bundleTypes_ = std::move(names);
}

bool TypeRegistry::isBundleType(std::string_view name) const {
    return std::find(bundleTypes_.begin(), bundleTypes_.end(), name) != bundleTypes_.end();
}

// Matches the exact dynamic type: an object of an unregistered subclass yields nullptr, not its
// base's entry.
const TypeInfo* TypeRegistry::typeOf(const Component& c) const {
    return find(std::type_index(typeid(c)));
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> out;
    for (auto& t : types_)
        out.push_back(t.get());
    return out;
}

} // namespace engine
