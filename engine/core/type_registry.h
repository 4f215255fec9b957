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

#include "engine/core/field_traits.h"
#include "engine/core/operation_args.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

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
    /// The registered type of a component object, looking through its dynamic type.
    const TypeInfo* typeOf(const Component& c) const;
    std::vector<const TypeInfo*> all() const;

  private:
    template <class T> static std::uint32_t hooksFor() { return Component::hooksOf<T>(); }
    TypeInfo& entry(const std::string& name, std::type_index type);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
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

} // namespace engine
