#pragma once
// Ptr<T>: an owning reference to an Object. Copying retains, destruction
// releases. Constructing from a raw pointer retains (the raw pointer was
// borrowed); Ptr<T>::adopt takes over a reference the caller already owns, as
// from `new`. Non-owning references stay plain T* and say so where declared.

#include <cstddef>
#include <type_traits>
#include <utility>

#include "platform/Object.h"

namespace platform {

template <class T>
class Ptr {
 public:
  Ptr() = default;
  Ptr(std::nullptr_t) {}
  Ptr(T* p) : p_(p) {
    if (p_) p_->retain();
  }
  Ptr(const Ptr& o) : Ptr(o.p_) {}
  Ptr(Ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ptr(const Ptr<U>& o) : Ptr(o.get()) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ptr(Ptr<U>&& o) noexcept : p_(o.detach()) {}
  ~Ptr() {
    if (p_) p_->release();
  }

  Ptr& operator=(Ptr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  // Takes ownership of a reference the caller holds (a fresh `new T`).
  static Ptr adopt(T* p) {
    Ptr r;
    r.p_ = p;
    return r;
  }
  // Gives up ownership without releasing; the caller now owns the reference.
  T* detach() { return std::exchange(p_, nullptr); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset() { Ptr().swap(*this); }
  void swap(Ptr& o) noexcept { std::swap(p_, o.p_); }

 private:
  T* p_ = nullptr;
};

template <class T, class U>
bool operator==(const Ptr<T>& a, const Ptr<U>& b) { return a.get() == b.get(); }
template <class T>
bool operator==(const Ptr<T>& a, std::nullptr_t) { return a.get() == nullptr; }
template <class T, class U>
bool operator==(const Ptr<T>& a, const U* b) { return a.get() == b; }

// Allocates an object and owns its first reference.
template <class T, class... Args>
Ptr<T> makeObject(Args&&... args) {
  return Ptr<T>::adopt(new T(std::forward<Args>(args)...));
}

// Checked down-cast; null when the object is not a T.
template <class T, class U>
Ptr<T> ptr_cast(const Ptr<U>& p) {
  return Ptr<T>(dynamic_cast<T*>(p.get()));
}

}  // namespace platform

template <class T>
struct std::hash<platform::Ptr<T>> {
  size_t operator()(const platform::Ptr<T>& p) const noexcept { return std::hash<T*>()(p.get()); }
};
