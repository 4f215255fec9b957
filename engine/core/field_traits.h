/*
 * Converts configured fields between JSON and C++ values, choosing the FieldTraits specialisation
 * by the field's type at compile time. Containers call the traits of their element type, so nested
 * types such as a vector of references work without code of their own. While reading, ctx.field
 * carries the name of the place being read, for error messages. Copying goes through
 * detail::copyField, which uses a type's own copy where there is one and plain assignment
 * otherwise; references need their own, to be redirected into the copied tree.
 */
#pragma once
// FieldTraits<T>: how a configured field of type T is read from a file, written for display and
// copied into an instantiated copy. The kinds are listed in type_registry.h.

#include "engine/core/load_context.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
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
// The allocator is a parameter too, so vectors with a custom allocator also match.
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};

/// What a reference to an object turns into for a field of type Ref<T>.
template <class T> T* pick(SceneObject* o) {
    // A null object gives null, just as an object without the wanted component can, so callers
    // need only one check.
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
// These overloads let the Ref code find the object behind its target with one call, whatever the
// target's type. The other two dereference their argument, so callers test the reference for null
// first.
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
// The index is a position in the object's component list, as componentIndexOf returns it; one
// outside the list gives null. The object itself must not be null.
inline Component* componentAt(SceneObject* o, int index) {
    if (index < 0 || index >= static_cast<int>(o->components().size())) return nullptr;
    return o->components()[static_cast<std::size_t>(index)].get();
}
void readRef(const Json& j, LoadContext& ctx, std::function<void(SceneObject*)> assign);
} // namespace detail

template <> struct FieldTraits<bool> {
    static void read(const Json& j, bool& v, LoadContext& ctx) {
        // The readers rely on ctx.fail not returning, since the conversion follows it
        // unconditionally. Numbers such as 0 and 1 are refused for a bool.
        if (!j.is_boolean()) ctx.fail("expected true or false, got " + j.dump());
        v = j.get<bool>();
    }
    static Json write(const bool& v) { return v; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static void read(const Json& j, T& v, LoadContext& ctx) {
        if (!j.is_number()) ctx.fail("expected a number, got " + j.dump());
        if constexpr (std::is_integral_v<T>) {
            // A fraction is refused instead of being cut off, and even 3.0 fails because JSON
            // parsing stores it as a floating-point number. A float field, in contrast, accepts 3.
            if (!j.is_number_integer()) ctx.fail("expected an integer, got " + j.dump());
        }
        v = j.get<T>();
    }
    static Json write(const T& v) { return v; }
};

template <> struct FieldTraits<std::string> {
    static void read(const Json& j, std::string& v, LoadContext& ctx) {
        if (!j.is_string()) ctx.fail("expected a text, got " + j.dump());
        v = j.get<std::string>();
    }
    static Json write(const std::string& v) { return v; }
};

template <class E> struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void read(const Json& j, E& v, LoadContext& ctx) {
        // A number is taken as it is, without a check that the enumeration has such a value.
        if (j.is_number_integer()) {
            v = static_cast<E>(j.get<int>());
            return;
        }
        // Names are accepted only when EnumNames is specialised for E; without it, a text falls
        // through to the final failure.
        if constexpr (requires { EnumNames<E>::names(); }) {
            if (j.is_string()) {
                for (auto& [n, e] : EnumNames<E>::names())
                    if (n == j.get<std::string>()) {
                        v = e;
                        return;
                    }
                ctx.fail("unknown name " + j.dump());
            }
        }
        ctx.fail("expected an enumeration value, got " + j.dump());
    }
    static Json write(const E& v) {
        if constexpr (requires { EnumNames<E>::names(); }) {
            // The first matching name wins when two names share a value. A value without a name is
            // written as its number, which read accepts again.
            for (auto& [n, e] : EnumNames<E>::names())
                if (e == v) return n;
        }
        return static_cast<int>(v);
    }
};

// Shared by the vector types. The length must match exactly, so [1, 2] fails for a vec3 instead of
// leaving its third part unset.
template <int N, class V> struct VecTraits {
    static void read(const Json& j, V& v, LoadContext& ctx) {
        if (!j.is_array() || j.size() != N)
            ctx.fail("expected an array of " + std::to_string(N) + " numbers");
        for (int i = 0; i < N; ++i) {
            if (!j[i].is_number()) ctx.fail("expected numbers, got " + j.dump());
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
        if (!j.is_array()) ctx.fail("expected an array, got " + j.dump().substr(0, 80));
        v.clear();
        // Sized once, before any element is read: the Ref reader hands out a callback that refers
        // to v[i], and growing the vector later would move the elements. Clearing first keeps old
        // values from remaining in the new elements.
        v.resize(j.size());
        std::string f = ctx.field;
        for (std::size_t i = 0; i < j.size(); ++i) {
            // For a field "points", the third element is reported as "points[2]", and nested
            // arrays append further indexes. The name is rebuilt from the saved f each time, then
            // restored for whatever is read next.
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
        // The size is part of the type, so a shorter or longer list is an error, unlike for a
        // vector.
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
        // The callback holds a copy of ctx, so an error names this field even if ctx.field has
        // changed by the time it runs. It holds v by reference, so v must stay at its address
        // until then.
        detail::readRef(j, ctx, [&v, ctx](SceneObject* o) {
            T* t = detail::pick<T>(o);
            if (!t) ctx.fail("the object '" + detail::pathForDisplay(o) + "' has no " + typeLabel());
            v = Ref<T>(t);
        });
    }
    static Json write(const Ref<T>& v) {
        if (!v) return nullptr;
        // Only the owning object's path is written, so references to two components of one object
        // look the same.
        return detail::pathForDisplay(detail::ownerOf(v.get()));
    }
    /// References into the copied tree point at the copy; others stay as they are.
    static void copy(const Ref<T>& src, Ref<T>& dst, const RemapContext& m) {
        // Starts with the original target, which remains when map finds no counterpart in the
        // copied tree.
        dst = src;
        if (!src) return;
        SceneObject* mapped = m.map(detail::ownerOf(src.get()));
        if (!mapped) return;
        if constexpr (std::is_base_of_v<Component, T>) {
            // Matched by position, not by type, so a reference to the second of two equal
            // components reaches the second one in the copy. This needs the copy to keep the
            // component order; a component of another type at that position gives a null
            // reference.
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
        // The wanted type goes along as a type id because the loader returns an untyped pointer.
        // The cast below is unchecked, so the loader must return an object that really is an A.
        auto p = ctx.loadAsset(typeid(A), j, err);
        if (!p) ctx.fail(err.empty() ? "asset not found: " + j.dump() : err);
        v = std::static_pointer_cast<A>(p);
    }
    static Json write(const std::shared_ptr<A>& v) {
        // Asset types without a name member are shown as "(asset)".
        if constexpr (requires { v->name; })
            return v ? Json(v->name) : Json(nullptr);
        else
            return v ? Json("(asset)") : Json(nullptr);
    }
};

namespace detail {
template <class T> void copyField(const T& src, T& dst, const RemapContext& m) {
    // The test is made at compile time. Types without a copy function, such as numbers, texts and
    // shared assets, are assigned, so a copied asset field points at the same asset.
    if constexpr (requires { FieldTraits<T>::copy(src, dst, m); })
        FieldTraits<T>::copy(src, dst, m);
    else
        dst = src;
}
} // namespace detail

// Defined after copyField because the qualified call needs it declared first. Going through
// copyField for each element gets references inside the vector redirected too, which assigning the
// whole vector would not do.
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

} // namespace engine
