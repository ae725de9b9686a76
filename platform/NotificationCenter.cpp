/*
 * A process-wide registry of observer blocks keyed by notification name and optional sender.
 * Posting copies out the matching blocks under a recursive mutex and calls them after unlocking,
 * so a block may add or remove observers or post again. Each entry shares an alive flag with that
 * copy, and removal clears it. A block removed while a post is under way is therefore skipped if
 * it has not yet been reached.
 */
#include "platform/NotificationCenter.h"

#include <algorithm>

namespace platform {

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

void NotificationCenter::addObserver(const void* observer, const std::string& name, Block block,
                                     const Object* sender) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  entries_.push_back(
      {observer, name, sender, std::make_shared<Block>(std::move(block)), std::make_shared<bool>(true)});
}

void NotificationCenter::removeObserver(const void* observer) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::erase_if(entries_, [&](Entry& e) {
    if (e.observer != observer) return false;
    *e.alive = false;
    return true;
  });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::erase_if(entries_, [&](Entry& e) {
    if (e.observer != observer || e.name != name) return false;
    *e.alive = false;
    return true;
  });
}

void NotificationCenter::postNotification(const std::string& name, Object* object, Value userInfo) {
  Notification note{name, Ptr<Object>(object), std::move(userInfo)};
  // Snapshot the matching observers so that blocks may change the table.
  std::vector<std::pair<std::shared_ptr<Block>, std::shared_ptr<bool>>> targets;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (const Entry& e : entries_)
      if (e.name == name && (e.sender == nullptr || e.sender == object)) targets.emplace_back(e.block, e.alive);
  }
  for (auto& [block, alive] : targets)
    if (*alive) (*block)(note);
}

size_t NotificationCenter::observerCount(const std::string& name) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; }));
}

}  // namespace platform
