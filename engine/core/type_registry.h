#pragma once
// The type registry: each component type describes, once, its configured fields and its public
// operations, through member pointers. That one description serves scene loading, template
// copies, operations bound by name (buttons, animation events) and the scenario player.
//
//   void registerHubTypes(TypeRegistry& r) {
//       r.type<maindata>("maindata")
//           .field("version", &maindata::version)
//           .operation("openMenu", &maindata::openMenu);
//   }
//
// Field kinds: bool, integers, floats, std::string, glm vectors, glm::quat (Euler degrees in files),
// enums (integers, or names through EnumNames<E>), std::vector / std::array of those, Ref<T>
// (scene objects, transforms, components; by path or template name), std::shared_ptr<Asset>
// (through the runtime's asset loaders). Nothing in a file can run code.

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/task.h"
#include "engine/core/value.h"

#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

using Json = nlohmann::json;

/// A scene, template or bundle file that can't be loaded; the message names file, object and field.
struct SceneLoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
/// An operation called with the wrong arguments, or unknown.
struct OperationError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Where a value is being read from, and how references and assets are resolved.
struct LoadContext {
    std::string file;       ///< file name for messages
    std::string objectPath; ///< object being read
    std::string component;  ///< component type being read
    std::string field;      ///< field being read
    std::string baseFolder; ///< folder that relative asset paths start from

    /// Finds an object by path for a reference (null if none).
    std::function<SceneObject*(const std::string& path)> resolvePath;
    /// Finds an object template by name (null if none).
    std::function<SceneObject*(const std::string& name)> resolveTemplate;
    /// Loads an asset of a type from its description; returns null and sets error on failure.
    std::function<std::shared_ptr<void>(std::type_index, const Json&, std::string& error)> loadAsset;
    /// References are resolved after the whole tree exists; steps are queued here.
    std::vector<std::function<void()>>* deferred = nullptr;
    /// Set for data from outside (content bundles): only the registry's bundle types may be built.
    bool contentOnly = false;

    /// Throws SceneLoadError with the place: "file: object 'A/B', component 'c', field 'f': msg".
    [[noreturn]] void fail(const std::string& msg) const;
    std::string where() const;
};

/// A short, bounded view of a value for messages: long texts and deep or large arrays and objects are
/// cut with "...", so a hostile value never makes a message huge or its printing recurse deeply.
std::string preview(const Json& j);

/// Maps objects of an original tree to their copies while instantiating.
struct RemapContext {
    std::unordered_map<const SceneObject*, SceneObject*> objects;
    SceneObject* map(const SceneObject* o) const {
        auto it = objects.find(o);
        return it == objects.end() ? nullptr : it->second;
    }
};

/// Names for an enum in files: specialise with `static std::vector<std::pair<std::string, E>> names()`.
template <class E> struct EnumNames;

// ---------------------------------------------------------------------------------------------
// FieldTraits<T>: read from a file, write for display, copy into an instantiated copy.

template <class T, class = void> struct FieldTraits;

namespace detail {
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type {};
template <class T> struct IsSharedPtr : std::false_type {};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};

/// What a reference to an object turns into for a field of type Ref<T>.
template <class T> T* pick(SceneObject* o) {
    if (!o) return nullptr;
    if constexpr (std::is_same_v<T, SceneObject>)
        return o;
    else if constexpr (std::is_same_v<T, Transform>)
        return &o->transform();
    else if constexpr (std::is_same_v<T, RectTransform>)
        return o->rectTransform();
    else
        return o->getComponent<T>();
}
inline SceneObject* ownerOf(const SceneObject* o) {
    return const_cast<SceneObject*>(o);
}
inline SceneObject* ownerOf(const Transform* t) {
    return &t->object();
}
inline SceneObject* ownerOf(const Component* c) {
    return &c->object();
}
std::string pathForDisplay(const SceneObject* o);
inline int componentIndexOf(const Component* c) {
    return c->object().componentIndex(*c);
}
inline Component* componentAt(SceneObject* o, int index) {
    if (index < 0 || index >= static_cast<int>(o->components().size())) return nullptr;
    return o->components()[static_cast<std::size_t>(index)].get();
}
void readRef(const Json& j, LoadContext& ctx, std::function<void(SceneObject*)> assign);
} // namespace detail

template <> struct FieldTraits<bool> {
    static void read(const Json& j, bool& v, LoadContext& ctx) {
        if (!j.is_boolean()) ctx.fail("expected true or false, got " + preview(j));
        v = j.get<bool>();
    }
    static Json write(const bool& v) { return v; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static void read(const Json& j, T& v, LoadContext& ctx) {
        if (!j.is_number()) ctx.fail("expected a number, got " + preview(j));
        if constexpr (std::is_integral_v<T>) {
            if (!j.is_number_integer()) ctx.fail("expected an integer, got " + preview(j));
        }
        v = j.get<T>();
    }
    static Json write(const T& v) { return v; }
};

template <> struct FieldTraits<std::string> {
    static void read(const Json& j, std::string& v, LoadContext& ctx) {
        if (!j.is_string()) ctx.fail("expected a text, got " + preview(j));
        v = j.get<std::string>();
    }
    static Json write(const std::string& v) { return v; }
};

template <class E> struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void read(const Json& j, E& v, LoadContext& ctx) {
        if (j.is_number_integer()) {
            v = static_cast<E>(j.get<int>());
            return;
        }
        if constexpr (requires { EnumNames<E>::names(); }) {
            if (j.is_string()) {
                for (auto& [n, e] : EnumNames<E>::names())
                    if (n == j.get<std::string>()) {
                        v = e;
                        return;
                    }
                ctx.fail("unknown name " + preview(j));
            }
        }
        ctx.fail("expected an enumeration value, got " + preview(j));
    }
    static Json write(const E& v) {
        if constexpr (requires { EnumNames<E>::names(); }) {
            for (auto& [n, e] : EnumNames<E>::names())
                if (e == v) return n;
        }
        return static_cast<int>(v);
    }
};

template <int N, class V> struct VecTraits {
    static void read(const Json& j, V& v, LoadContext& ctx) {
        if (!j.is_array() || j.size() != N)
            ctx.fail("expected an array of " + std::to_string(N) + " numbers");
        for (int i = 0; i < N; ++i) {
            if (!j[i].is_number()) ctx.fail("expected numbers, got " + preview(j));
            v[i] = j[i].template get<float>();
        }
    }
    static Json write(const V& v) {
        Json a = Json::array();
        for (int i = 0; i < N; ++i)
            a.push_back(v[i]);
        return a;
    }
};
template <> struct FieldTraits<glm::vec2> : VecTraits<2, glm::vec2> {};
template <> struct FieldTraits<glm::vec3> : VecTraits<3, glm::vec3> {};
template <> struct FieldTraits<glm::vec4> : VecTraits<4, glm::vec4> {};

/// Rotations are written as Euler angles in degrees.
template <> struct FieldTraits<glm::quat> {
    static void read(const Json& j, glm::quat& q, LoadContext& ctx);
    static Json write(const glm::quat& q);
};

template <class T> struct FieldTraits<std::vector<T>> {
    static void read(const Json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) ctx.fail("expected an array, got " + preview(j));
        v.clear();
        v.resize(j.size());
        std::string f = ctx.field;
        for (std::size_t i = 0; i < j.size(); ++i) {
            ctx.field = f + "[" + std::to_string(i) + "]";
            FieldTraits<T>::read(j[i], v[i], ctx);
        }
        ctx.field = f;
    }
    static Json write(const std::vector<T>& v) {
        Json a = Json::array();
        for (auto& e : v)
            a.push_back(FieldTraits<T>::write(e));
        return a;
    }
    static void copy(const std::vector<T>& src, std::vector<T>& dst, const RemapContext& m);
};

template <class T, std::size_t N> struct FieldTraits<std::array<T, N>> {
    static void read(const Json& j, std::array<T, N>& v, LoadContext& ctx) {
        if (!j.is_array() || j.size() != N) ctx.fail("expected an array of " + std::to_string(N));
        std::string f = ctx.field;
        for (std::size_t i = 0; i < N; ++i) {
            ctx.field = f + "[" + std::to_string(i) + "]";
            FieldTraits<T>::read(j[i], v[i], ctx);
        }
        ctx.field = f;
    }
    static Json write(const std::array<T, N>& v) {
        Json a = Json::array();
        for (auto& e : v)
            a.push_back(FieldTraits<T>::write(e));
        return a;
    }
    static void copy(const std::array<T, N>& src, std::array<T, N>& dst, const RemapContext& m);
};

template <class T> struct FieldTraits<Ref<T>> {
    static void read(const Json& j, Ref<T>& v, LoadContext& ctx) {
        v.reset();
        detail::readRef(j, ctx, [&v, ctx](SceneObject* o) {
            T* t = detail::pick<T>(o);
            if (!t) ctx.fail("the object '" + detail::pathForDisplay(o) + "' has no " + typeLabel());
            v = Ref<T>(t);
        });
    }
    static Json write(const Ref<T>& v) {
        if (!v) return nullptr;
        return detail::pathForDisplay(detail::ownerOf(v.get()));
    }
    /// References into the copied tree point at the copy; others stay as they are.
    static void copy(const Ref<T>& src, Ref<T>& dst, const RemapContext& m) {
        dst = src;
        if (!src) return;
        SceneObject* mapped = m.map(detail::ownerOf(src.get()));
        if (!mapped) return;
        if constexpr (std::is_base_of_v<Component, T>) {
            Component* c = detail::componentAt(mapped, detail::componentIndexOf(src.get()));
            dst = Ref<T>(dynamic_cast<T*>(c));
        } else {
            dst = Ref<T>(detail::pick<T>(mapped));
        }
    }
    static std::string typeLabel() {
        if constexpr (std::is_same_v<T, SceneObject>)
            return "object";
        else if constexpr (std::is_same_v<T, Transform>)
            return "transform";
        else if constexpr (std::is_same_v<T, RectTransform>)
            return "rect transform";
        else
            return std::string("component of type ") + typeid(T).name();
    }
};

/// Assets (textures, clips, controllers ...) come through the runtime's asset loaders.
template <class A> struct FieldTraits<std::shared_ptr<A>> {
    static void read(const Json& j, std::shared_ptr<A>& v, LoadContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!ctx.loadAsset) ctx.fail("assets can't be loaded here");
        std::string err;
        auto p = ctx.loadAsset(typeid(A), j, err);
        if (!p) ctx.fail(err.empty() ? "asset not found: " + preview(j) : err);
        v = std::static_pointer_cast<A>(p);
    }
    static Json write(const std::shared_ptr<A>& v) {
        if constexpr (requires { v->name; })
            return v ? Json(v->name) : Json(nullptr);
        else
            return v ? Json("(asset)") : Json(nullptr);
    }
};

namespace detail {
template <class T> void copyField(const T& src, T& dst, const RemapContext& m) {
    if constexpr (requires { FieldTraits<T>::copy(src, dst, m); })
        FieldTraits<T>::copy(src, dst, m);
    else
        dst = src;
}
} // namespace detail

template <class T>
void FieldTraits<std::vector<T>>::copy(const std::vector<T>& src, std::vector<T>& dst,
                                       const RemapContext& m) {
    dst.resize(src.size());
    for (std::size_t i = 0; i < src.size(); ++i)
        detail::copyField(src[i], dst[i], m);
}
template <class T, std::size_t N>
void FieldTraits<std::array<T, N>>::copy(const std::array<T, N>& src, std::array<T, N>& dst,
                                         const RemapContext& m) {
    for (std::size_t i = 0; i < N; ++i)
        detail::copyField(src[i], dst[i], m);
}

// ---------------------------------------------------------------------------------------------
// Type descriptions

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const Json&, LoadContext&)> read;
    std::function<Json(const Component&)> write;
    std::function<void(const Component&, Component&, const RemapContext&)> copy;
};

struct OperationInfo {
    std::string name;
    std::size_t arity = 0;
    std::function<Value(Component&, const std::vector<Value>&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::uint32_t hooks = 0;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    std::vector<std::string> bases; ///< names of registered base types, nearest first

    const FieldInfo* field(std::string_view n) const;
    /// The operation with that name taking `arity` arguments (any arity when arity < 0).
    const OperationInfo* operation(std::string_view n, int arity = -1) const;
    bool is(std::string_view typeName) const;
};

namespace detail {
/// Turns an operation argument into a parameter of type P; sets error when it can't.
template <class P> struct ArgCast;
Value startTaskResult(Component& c, Task&& t);
SceneObject* objectOf(const Value& v);
} // namespace detail

class TypeRegistry;

template <class T> class TypeBuilder {
  public:
    TypeBuilder(TypeRegistry& r, TypeInfo& info) : registry_(r), info_(info) {}

    template <class M> TypeBuilder& field(std::string name, M T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.read = [member](Component& c, const Json& j, LoadContext& ctx) {
            FieldTraits<M>::read(j, static_cast<T&>(c).*member, ctx);
        };
        f.write = [member](const Component& c) {
            return FieldTraits<M>::write(static_cast<const T&>(c).*member);
        };
        f.copy = [member](const Component& src, Component& dst, const RemapContext& m) {
            detail::copyField(static_cast<const T&>(src).*member, static_cast<T&>(dst).*member, m);
        };
        replaceOrAdd(info_.fields, std::move(f));
        return *this;
    }

    template <class R, class C, class... A> TypeBuilder& operation(std::string name, R (C::*fn)(A...)) {
        static_assert(std::is_base_of_v<C, T>);
        return addOperation<R, A...>(std::move(name), [fn](T& obj, A... a) -> R { return (obj.*fn)(a...); });
    }
    /// Read-only operations ("isPlaying") are called the same way.
    template <class R, class C, class... A> TypeBuilder& operation(std::string name, R (C::*fn)(A...) const) {
        static_assert(std::is_base_of_v<C, T>);
        return addOperation<R, A...>(std::move(name), [fn](T& obj, A... a) -> R { return (obj.*fn)(a...); });
    }

    /// Takes over the fields and operations of a registered base type.
    template <class B> TypeBuilder& base();

  private:
    template <class R, class... A, class F> TypeBuilder& addOperation(std::string name, F call) {
        OperationInfo op;
        op.name = std::move(name);
        op.arity = sizeof...(A);
        std::string label = info_.name + "." + op.name;
        op.call = [call, label](Component& c, const std::vector<Value>& args) -> Value {
            if (args.size() != sizeof...(A))
                throw OperationError(label + " takes " + std::to_string(sizeof...(A)) + " argument(s), got " +
                                     std::to_string(args.size()));
            return invoke<R, A...>(static_cast<T&>(c), call, args, label, std::index_sequence_for<A...>{});
        };
        info_.operations.push_back(std::move(op));
        return *this;
    }

    template <class R, class... A, class F, std::size_t... I>
    static Value invoke(T& obj, const F& call, const std::vector<Value>& args, const std::string& label,
                        std::index_sequence<I...>) {
        std::tuple<typename detail::ArgCast<std::decay_t<A>>::Stored...> stored{
            detail::ArgCast<std::decay_t<A>>::from(args[I], label, I)...};
        if constexpr (std::is_void_v<R>) {
            call(obj, detail::ArgCast<std::decay_t<A>>::get(std::get<I>(stored))...);
            return {};
        } else if constexpr (std::is_same_v<R, Task>) {
            return detail::startTaskResult(
                obj, call(obj, detail::ArgCast<std::decay_t<A>>::get(std::get<I>(stored))...));
        } else {
            R r = call(obj, detail::ArgCast<std::decay_t<A>>::get(std::get<I>(stored))...);
            if constexpr (std::is_same_v<std::decay_t<R>, bool>)
                return r;
            else if constexpr (std::is_integral_v<std::decay_t<R>>)
                return static_cast<std::int64_t>(r);
            else if constexpr (std::is_floating_point_v<std::decay_t<R>>)
                return static_cast<double>(r);
            else if constexpr (std::is_convertible_v<R, std::string>)
                return std::string(r);
            else
                return {};
        }
    }
    static void replaceOrAdd(std::vector<FieldInfo>& v, FieldInfo f) {
        for (auto& e : v)
            if (e.name == f.name) {
                e = std::move(f);
                return;
            }
        v.push_back(std::move(f));
    }
    TypeRegistry& registry_;
    TypeInfo& info_;
};

class TypeRegistry {
  public:
    /// Registers (or re-opens) a component type under a name used in files.
    template <class T> TypeBuilder<T> type(std::string name) {
        static_assert(std::is_base_of_v<Component, T>, "only components are registered");
        auto& info = entry(name, typeid(T));
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            info.create = [] { return std::unique_ptr<Component>(new T()); };
        info.hooks = hooksFor<T>();
        return TypeBuilder<T>(*this, info);
    }

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    /// The component types a content bundle may build: bundles are data from outside, so they carry
    /// content only, never the app's services and singletons. Nothing is allowed until this is set.
    void setBundleTypes(std::vector<std::string> names);
    bool isBundleType(std::string_view name) const;
    /// The registered type of a component object, looking through its dynamic type.
    const TypeInfo* typeOf(const Component& c) const;
    std::vector<const TypeInfo*> all() const;

  private:
    template <class T> static std::uint32_t hooksFor() { return Component::hooksOf<T>(); }
    TypeInfo& entry(const std::string& name, std::type_index type);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::vector<std::string> bundleTypes_;
};

template <class T> template <class B> TypeBuilder<T>& TypeBuilder<T>::base() {
    static_assert(std::is_base_of_v<B, T>);
    const TypeInfo* b = registry_.find(typeid(B));
    if (!b) throw std::logic_error("base type of " + info_.name + " must be registered first");
    for (auto& f : b->fields)
        replaceOrAdd(info_.fields, f);
    for (auto& o : b->operations)
        info_.operations.push_back(o);
    info_.bases.push_back(b->name);
    for (auto& n : b->bases)
        info_.bases.push_back(n);
    return *this;
}

// --- argument conversion ---
namespace detail {
[[noreturn]] void badArg(const std::string& label, std::size_t index, const std::string& want,
                         const Value& got);

template <class P> struct ArgCast {
    using Stored = P;
    static P from(const Value& v, const std::string& label, std::size_t i) {
        if constexpr (std::is_same_v<P, bool>) {
            if (auto* b = std::get_if<bool>(&v)) return *b;
            if (auto* n = std::get_if<std::int64_t>(&v)) return *n != 0;
            badArg(label, i, "true or false", v);
        } else if constexpr (std::is_integral_v<P> || std::is_enum_v<P>) {
            if (auto* n = std::get_if<std::int64_t>(&v)) return static_cast<P>(*n);
            if (auto* b = std::get_if<bool>(&v)) return static_cast<P>(*b);
            badArg(label, i, "an integer", v);
        } else if constexpr (std::is_floating_point_v<P>) {
            if (auto* d = std::get_if<double>(&v)) return static_cast<P>(*d);
            if (auto* n = std::get_if<std::int64_t>(&v)) return static_cast<P>(*n);
            badArg(label, i, "a number", v);
        } else if constexpr (std::is_same_v<P, std::string>) {
            if (auto* s = std::get_if<std::string>(&v)) return *s;
            badArg(label, i, "a text", v);
        } else {
            static_assert(sizeof(P) == 0, "unsupported operation parameter type");
        }
    }
    static P get(Stored& s) { return s; }
};

template <class O> struct ArgCast<O*> {
    using Stored = O*;
    static O* from(const Value& v, const std::string& label, std::size_t i) {
        if (std::holds_alternative<std::monostate>(v)) return nullptr;
        SceneObject* o = objectOf(v);
        if (!o) badArg(label, i, "an object", v);
        O* t = pick<O>(o);
        if (!t) badArg(label, i, "an object with the right component", v);
        return t;
    }
    static O* get(Stored& s) { return s; }
};

template <class O> struct ArgCast<Ref<O>> {
    using Stored = Ref<O>;
    static Ref<O> from(const Value& v, const std::string& label, std::size_t i) {
        return Ref<O>(ArgCast<O*>::from(v, label, i));
    }
    static Ref<O> get(Stored& s) { return s; }
};
} // namespace detail

} // namespace engine
