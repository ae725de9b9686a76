/*
 * Keeps one process-wide map from class name to ClassInfo. Each ClassInfo constructor fills it,
 * classNamed reads it, and one mutex guards both. isSubclassOf and findMethod follow superclass_
 * links until null, so a class's own method is found before an inherited one.
 */
#include "platform/ClassInfo.h"

#include <mutex>
#include <unordered_map>

#include "platform/Log.h"

namespace platform {
namespace {
struct Registry {
  std::mutex mutex;
  std::unordered_map<std::string, const ClassInfo*> classes;
};
// A function-local static, so the registry exists before any ClassInfo built during static
// initialisation registers itself.
Registry& registry() {
  static Registry r;
  return r;
}
}  // namespace

ClassInfo::ClassInfo(std::string name, const ClassInfo* superclass, Factory factory)
    : name_(std::move(name)), superclass_(superclass), factory_(factory) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // emplace leaves an existing entry untouched, so a later class with the same name stays
  // unreachable by name.
  auto [it, inserted] = r.classes.emplace(name_, this);
  if (!inserted) logLine("ClassInfo: class " + name_ + " registered twice; keeping the first");
}

bool ClassInfo::isSubclassOf(const ClassInfo& other) const {
  for (const ClassInfo* c = this; c; c = c->superclass_)
    if (c == &other) return true;
  return false;
}

Ptr<Object> ClassInfo::createInstance() const {
  if (!factory_) return nullptr;
  return Ptr<Object>::adopt(factory_());
}

void ClassInfo::addMethod(Purpose purpose, const std::string& selector, Imp imp) {
  methods_[{purpose, selector}] = std::move(imp);
}

const ClassInfo::Imp* ClassInfo::findMethod(Purpose purpose, const std::string& selector) const {
  for (const ClassInfo* c = this; c; c = c->superclass_) {
    auto it = c->methods_.find({purpose, selector});
    if (it != c->methods_.end()) return &it->second;
  }
  return nullptr;
}

const ClassInfo* ClassInfo::classNamed(const std::string& name) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.classes.find(name);
  return it == r.classes.end() ? nullptr : it->second;
}

const ClassInfo* ClassInfo::classNamed(const std::string& name, const ClassInfo& requiredBase) {
  const ClassInfo* cls = classNamed(name);
  return cls && cls->isSubclassOf(requiredBase) ? cls : nullptr;
}

}  // namespace platform
