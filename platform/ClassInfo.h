#pragma once
// The run-time class registry: each class registers its name, superclass,
// factory and the named methods that may be reached by name, each for one
// Purpose. Look-ups search the class and then its superclasses. Nothing that
// was not registered can be found, whatever name is asked for.

#include <any>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Assert.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

namespace platform {

class ClassInfo {
 public:
  // Returns a new object holding one reference for the caller, or null.
  using Factory = Object* (*)();
  using Imp = std::function<std::any(Object* self, std::vector<std::any>& args)>;

  ClassInfo(std::string name, const ClassInfo* superclass, Factory factory);
  ClassInfo(const ClassInfo&) = delete;
  ClassInfo& operator=(const ClassInfo&) = delete;

  const std::string& name() const { return name_; }
  const ClassInfo* superclass() const { return superclass_; }
  bool isSubclassOf(const ClassInfo& other) const;
  // A new instance through the class factory (allocation plus `init`), or null
  // for an abstract class or a failed initialiser.
  Ptr<Object> createInstance() const;

  void addMethod(Purpose purpose, const std::string& selector, Imp imp);
  // Registers a member function; arguments are checked against its parameter
  // types when called.
  template <class C, class R, class... A>
  void addMethod(Purpose purpose, const std::string& selector, R (C::*fn)(A...));

  // The method registered for that purpose by this class or a superclass.
  const Imp* findMethod(Purpose purpose, const std::string& selector) const;
  bool instancesRespondToSelector(const std::string& selector, Purpose purpose) const {
    return findMethod(purpose, selector) != nullptr;
  }

  // A registered class by name, or null.
  static const ClassInfo* classNamed(const std::string& name);
  // A registered class by name that is `requiredBase` or derives from it, or
  // null: a name from outside can only reach classes made for that role.
  static const ClassInfo* classNamed(const std::string& name, const ClassInfo& requiredBase);

 private:
  std::string name_;
  const ClassInfo* superclass_;
  Factory factory_;
  std::map<std::pair<Purpose, std::string>, Imp> methods_;
};

namespace detail {

template <class C>
Object* createObject() {
  if constexpr (std::is_abstract_v<C> || !requires { new C(); }) {
    return nullptr;
  } else if constexpr (requires(C& c) {
                         { c.init() } -> std::convertible_to<bool>;
                       }) {
    C* object = new C();
    if (!object->init()) {
      object->release();
      return nullptr;
    }
    return object;
  } else {
    return new C();
  }
}

template <class T>
std::decay_t<T> argumentAs(std::any& value, const std::string& selector) {
  using V = std::decay_t<T>;
  if (auto* exact = std::any_cast<V>(&value)) return *exact;
  if constexpr (std::is_pointer_v<V> && std::is_base_of_v<Object, std::remove_pointer_t<V>>) {
    // Objects may be passed as any Object* and are down-cast when they fit.
    if (auto* object = std::any_cast<Object*>(&value)) {
      if (*object == nullptr) return nullptr;
      if (auto* cast = dynamic_cast<V>(*object)) return cast;
    }
  }
  assertionFailed(__FILE__, __LINE__, "argument of the wrong type for " + selector);
}

}  // namespace detail

template <class C, class R, class... A>
void ClassInfo::addMethod(Purpose purpose, const std::string& selector, R (C::*fn)(A...)) {
  addMethod(purpose, selector, [fn, selector](Object* self, std::vector<std::any>& args) -> std::any {
    C* target = dynamic_cast<C*>(self);
    PLATFORM_ASSERT(target != nullptr, "receiver does not implement " + selector);
    PLATFORM_ASSERT(args.size() == sizeof...(A), "wrong number of arguments for " + selector);
    return [&]<size_t... I>(std::index_sequence<I...>) -> std::any {
      if constexpr (std::is_void_v<R>) {
        (target->*fn)(detail::argumentAs<A>(args[I], selector)...);
        return {};
      } else {
        return std::any((target->*fn)(detail::argumentAs<A>(args[I], selector)...));
      }
    }(std::index_sequence_for<A...>{});
  });
}

}  // namespace platform

// In the public part of a class declaration.
#define OBJECT_DECLARE_CLASS(Cls)                     \
  static const ::platform::ClassInfo& staticClass(); \
  const ::platform::ClassInfo* classInfo() const override { return &Cls::staticClass(); }

// In the class's .cpp: registers the class when the program starts. `...` is
// an optional function `void(::platform::ClassInfo&)` that registers methods.
#define OBJECT_DEFINE_CLASS(Cls, Super, ...)                                                               \
  const ::platform::ClassInfo& Cls::staticClass() {                                                       \
    static ::platform::ClassInfo info(#Cls, &Super::staticClass(), &::platform::detail::createObject<Cls>); \
    static const bool methodsAdded = [] {                                                                  \
      std::function<void(::platform::ClassInfo&)> setup{__VA_ARGS__};                                     \
      if (setup) setup(info);                                                                              \
      return true;                                                                                         \
    }();                                                                                                   \
    (void)methodsAdded;                                                                                    \
    return info;                                                                                           \
  }                                                                                                        \
  [[maybe_unused]] static const ::platform::ClassInfo& Cls##_classRegistration = Cls::staticClass();
