#include "platform/KeyedObjectUnarchiver.h"

#include <map>
#include <mutex>

#include "platform/KeyedObjectArchiver.h"
#include "platform/Log.h"

namespace platform {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, KeyedObjectUnarchiver::Decoder> decoders;
};

Registry& registry() {
  static Registry shared;
  return shared;
}

KeyedObjectUnarchiver::Decoder decoderFor(const std::string& name) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto found = r.decoders.find(name);
  return found == r.decoders.end() ? nullptr : found->second;
}

bool isArrayClass(const std::string& name) { return name == "NSArray" || name == "NSMutableArray"; }

}  // namespace

void KeyedObjectUnarchiver::registerClass(const std::string& name, Decoder decoder) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.decoders[name] = decoder;
}

KeyedObjectUnarchiver::KeyedObjectUnarchiver(const Value::Array& objects)
    : objects_(objects), made_(objects.size()), inProgress_(objects.size(), 0) {}

Ptr<Object> KeyedObjectUnarchiver::unarchiveObjectWithData(const void* bytes, size_t length) {
  auto refuse = [](const char* why) {
    logLine(format("KeyedObjectUnarchiver: %s", why));
    return Ptr<Object>();
  };
  auto archive = Value::fromPlistData(bytes, length);
  if (!archive || !archive->isDictionary()) return refuse("not a keyed archive");
  if ((*archive)["$archiver"].asString() != KeyedObjectArchiver::kArchiverName)
    return refuse("not a keyed archive ($archiver)");
  const Value& objects = (*archive)["$objects"];
  if (!objects.isArray()) return refuse("the archive has no $objects");
  auto root = (*archive)["$top"]["root"].asUid();
  if (!root || *root == 0) return refuse("the archive has no root object");
  KeyedObjectUnarchiver coder(objects.asArray());
  Ptr<Object> object = coder.objectAt(*root);
  if (coder.failed_) return nullptr;
  return object;
}

Ptr<Object> KeyedObjectUnarchiver::fail(const std::string& why) {
  logLine("KeyedObjectUnarchiver: " + why);
  failed_ = true;
  return nullptr;
}

Ptr<Object> KeyedObjectUnarchiver::objectAt(uint64_t uid) {
  if (failed_) return nullptr;
  if (uid == 0) return nullptr;  // "$null"
  if (uid >= objects_.size()) return fail(format("object %llu is out of range", (unsigned long long)uid));
  if (made_[uid]) return made_[uid];
  if (inProgress_[uid]) return fail(format("object %llu contains itself", (unsigned long long)uid));
  if (depth_ >= kMaxDepth) return fail("objects are nested too deeply");
  const std::string name = classNameOf(objects_[uid]);
  Decoder decoder = decoderFor(name);
  if (decoder == nullptr) return fail("no class named \"" + name + "\" can be read");

  const size_t outer = current_;
  current_ = uid;
  inProgress_[uid] = 1;
  ++depth_;
  Ptr<Object> object = decoder(*this);
  --depth_;
  inProgress_[uid] = 0;
  current_ = outer;
  if (failed_) return nullptr;
  if (!object) return fail("a \"" + name + "\" could not be read");
  made_[uid] = object;
  return object;
}

std::string KeyedObjectUnarchiver::classNameOf(const Value& object) const {
  const Value* classRef = object.find("$class");
  if (!classRef) return {};
  auto uid = classRef->asUid();
  if (!uid || *uid >= objects_.size()) return {};
  return objects_[*uid]["$classname"].asString();
}

const Value* KeyedObjectUnarchiver::valueForKey(const std::string& key) const {
  return current_ < objects_.size() ? objects_[current_].find(key) : nullptr;
}

bool KeyedObjectUnarchiver::containsValueForKey(const std::string& key) const { return valueForKey(key) != nullptr; }

std::optional<std::vector<Ptr<Object>>> KeyedObjectUnarchiver::decodeArrayForKey(const std::string& key) {
  const Value* value = valueForKey(key);
  auto uid = value ? value->asUid() : std::nullopt;
  if (!uid || *uid == 0 || *uid >= objects_.size()) {
    fail("\"" + key + "\" holds no array");
    return std::nullopt;
  }
  const Value& array = objects_[*uid];
  const Value* members = array.find("NS.objects");
  if (!isArrayClass(classNameOf(array)) || !members || !members->isArray()) {
    fail("\"" + key + "\" holds no array");
    return std::nullopt;
  }
  std::vector<Ptr<Object>> out;
  out.reserve(members->size());
  for (const Value& member : members->asArray()) {
    auto memberUid = member.asUid();
    if (!memberUid || *memberUid == 0) {
      fail("an array member of \"" + key + "\" is nil");
      return std::nullopt;
    }
    Ptr<Object> object = objectAt(*memberUid);
    if (!object) return std::nullopt;
    out.push_back(std::move(object));
  }
  return out;
}

int64_t KeyedObjectUnarchiver::decodeIntegerForKey(const std::string& key) const {
  const Value* value = valueForKey(key);
  return value ? value->integerValue() : 0;
}

}  // namespace platform
