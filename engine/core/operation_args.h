/*
 * Each C++ parameter type selects an ArgCast specialisation at compile time, and its from()
 * inspects which alternative a Value holds, then converts it or ends in badArg with the label,
 * argument index and wanted kind. The converted argument is kept as Stored, and get() later reads
 * it back as the parameter. Plain values, object pointers and Ref handles each have their own
 * form, the last built on the pointer form.
 */
#pragma once
// How the arguments of an operation called by name (a button, an animation event, the scenario
// player) turn into the parameters of the member function it names.

#include "engine/core/field_traits.h"
#include "engine/core/task.h"
#include "engine/core/value.h"

#include <string>
#include <type_traits>
#include <variant>

namespace engine {

namespace detail {
Value startTaskResult(Component& c, Task&& t);
SceneObject* objectOf(const Value& v);
} // namespace detail

namespace detail {
// Being noreturn lets the branches of from() end in this call without returning a value.
[[noreturn]] void badArg(const std::string& label, std::size_t index, const std::string& want,
                         const Value& got);

template <class P> struct ArgCast {
    using Stored = P;
    static P from(const Value& v, const std::string& label, std::size_t i) {
        // Tested before the integral branch, which would also match bool, so that a mismatch asks
        // for true or false. Any non-zero integer counts as true.
        if constexpr (std::is_same_v<P, bool>) {
            if (auto* b = std::get_if<bool>(&v)) return *b;
            if (auto* n = std::get_if<std::int64_t>(&v)) return *n != 0;
            badArg(label, i, "true or false", v);
        } else if constexpr (std::is_integral_v<P> || std::is_enum_v<P>) {
            // A double is refused even when it is whole: 2.0 ends in badArg, while true becomes 1.
            // Enums take the number as it is, with no check that it names an enumerator.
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
            // The condition depends on P, so it fails only when an unsupported type is actually
            // used.
            static_assert(sizeof(P) == 0, "unsupported operation parameter type");
        }
    }
    static P get(Stored& s) { return s; }
};

template <class O> struct ArgCast<O*> {
    using Stored = O*;
    static O* from(const Value& v, const std::string& label, std::size_t i) {
        // An empty value is a valid null argument, so it has to be caught before objectOf, whose
        // null result is reported as an error.
        if (std::holds_alternative<std::monostate>(v)) return nullptr;
        SceneObject* o = objectOf(v);
        if (!o) badArg(label, i, "an object", v);
        O* t = pick<O>(o);
        if (!t) badArg(label, i, "an object with the right component", v);
        return t;
    }
    static O* get(Stored& s) { return s; }
};

// Storing a Ref instead of a pointer means a target destroyed between from() and get() comes out
// as a handle that tests false.
template <class O> struct ArgCast<Ref<O>> {
    using Stored = Ref<O>;
    static Ref<O> from(const Value& v, const std::string& label, std::size_t i) {
        return Ref<O>(ArgCast<O*>::from(v, label, i));
    }
    static Ref<O> get(Stored& s) { return s; }
};
} // namespace detail

} // namespace engine
