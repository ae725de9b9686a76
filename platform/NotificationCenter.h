#pragma once
// The default notification centre: observers register a block for a name
// (optionally only for one sender) and are called synchronously, in the order
// they registered, on the thread that posts. Observers are not retained; an
// observer removes itself before it is destroyed. Adding or removing observers
// from inside a block is safe: a removed observer is not called any more, an
// added one is called from the next post.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Ptr.h"
#include "platform/Value.h"

namespace platform {

struct Notification {
  std::string name;
  Ptr<Object> object;  // the sender, may be null
  Value userInfo;
};

class NotificationCenter {
 public:
  using Block = std::function<void(const Notification&)>;

  static NotificationCenter& defaultCenter();

  // `observer` is a non-owning token used for removal (any address).
  // `sender`, when set, limits the observer to notifications posted with that object.
  void addObserver(const void* observer, const std::string& name, Block block, const Object* sender = nullptr);
  void removeObserver(const void* observer);
  void removeObserver(const void* observer, const std::string& name);

  void postNotification(const std::string& name, Object* object = nullptr, Value userInfo = {});
  size_t observerCount(const std::string& name) const;

 private:
  struct Entry {
    const void* observer;
    std::string name;
    const Object* sender;
    std::shared_ptr<Block> block;
    std::shared_ptr<bool> alive;
  };
  mutable std::recursive_mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace platform
