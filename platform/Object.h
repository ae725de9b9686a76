#pragma once
// The root of every engine and game object: an intrusive, thread-safe reference
// count with two-phase creation. A new object starts with a count of 1 owned by
// whoever created it (normally a Ptr made by makeObject or Ptr::adopt); it is
// destroyed exactly when the count reaches zero.

#include <any>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class ClassInfo;

// What a named method is registered for. A name built at run time from outside
// data (a control name in a layout file, a command verb from a peer) is looked
// up only among the methods registered for that one purpose, so it can never
// reach any other code.
enum class Purpose : int {
  Callback,        // call-back actions and timers named by selector
  ClickHandler,    // "on%@Click:" handlers of screens
  CommandHandler,  // "%@CommandExecute:" command verbs
  ControlCreator,  // "create%@:byCreateInfo:" control creators
  MenuAction,      // target/selector pairs of menu items and buttons
  Notification,    // notification observers named by selector
  PropertySetter,  // setters of float properties named by key (tween actions)
};

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  void retain() const { count_.fetch_add(1, std::memory_order_relaxed); }
  // Destroys the object when this was the last reference.
  void release() const;
  uint32_t retainCount() const { return count_.load(std::memory_order_relaxed); }
  // Hands one reference to the innermost autorelease pool of this thread, which
  // releases it when drained. Returns this.
  Object* autorelease();

  // The run-time class; every class declared with OBJECT_CLASS overrides it.
  virtual const ClassInfo* classInfo() const;
  static const ClassInfo& staticClass();

  bool isKindOfClass(const ClassInfo& cls) const;
  // Whether `other` stands for the same thing; identity unless a class that
  // has a value (a number, a string) compares that.
  virtual bool isEqual(const Object* other) const { return this == other; }
  // True when this object's class or a superclass registered the named method
  // for that purpose. A name that was never registered answers false.
  bool respondsToSelector(const std::string& selector, Purpose purpose) const;
  // Calls a method registered for that purpose; asserts when there is none.
  std::any performSelector(const std::string& selector, Purpose purpose, std::vector<std::any> args = {});

  // A short description for logs: "<ClassName = 0x...>".
  virtual std::string description() const;

 protected:
  virtual ~Object();

 private:
  mutable std::atomic<uint32_t> count_{1};
};

}  // namespace platform
