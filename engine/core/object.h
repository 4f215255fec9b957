#pragma once
// Object: the base of everything a handle can point at (scene objects, components, transforms).
// Ref<T>: a handle that tests false once its target has been destroyed, so "if it still exists"
// is one `if`. Nothing should keep a raw pointer across frames; keep a Ref instead.

#include <memory>
#include <type_traits>

namespace engine {

class Object {
  public:
    Object() : token_(std::make_shared<char>(0)) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// The lifetime token handles watch. It expires when the object is destroyed.
    std::weak_ptr<void> token() const { return token_; }

  private:
    std::shared_ptr<char> token_;
};

template <class T> class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target) token_ = static_cast<const Object*>(target)->token();
    }
    Ref(T& target) : Ref(&target) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

    /// The target, or nullptr once it is destroyed.
    T* get() const { return token_.expired() ? nullptr : ptr_; }
    explicit operator bool() const { return !token_.expired() && ptr_ != nullptr; }
    /// Dereferencing a dead handle is a programming error; check it first.
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

    /// True when both handles were made from the same target.
    bool operator==(const Ref& other) const { return ptr_ == other.ptr_; }
    bool operator==(const T* other) const { return get() == other; }
    void reset() { *this = Ref(); }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<void> token_;
};

} // namespace engine
