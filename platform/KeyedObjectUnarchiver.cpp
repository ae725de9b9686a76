/*
 * Rebuilds objects from a keyed archive's $objects array. The static entry points parse the plist,
 * validate it in archiveObjects, open a LoadBudget and build a coder over the parsed array.
 * objectAt looks up the decoder registered for an object's class name and calls it with that
 * object made current. The decoder reads its keys through the decode methods, which call objectAt
 * again for members. Made objects are cached by UID and objects still being read are flagged. A
 * failure anywhere sets failed_, which stops every later objectAt and discards the result.
 */
#include "platform/KeyedObjectUnarchiver.h"

#include <map>
#include <mutex>

#include "platform/KeyedObjectArchiver.h"
#include "platform/Log.h"
#include "platform/LogExcerpt.h"

namespace platform {
namespace {

// Class names mapped to decoders, shared by every coder and guarded by the mutex.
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
  // The lock covers only the lookup; the decoder is called later without it.
  std::lock_guard lock(r.mutex);
  auto found = r.decoders.find(name);
  return found == r.decoders.end() ? nullptr : found->second;
}

bool isArrayClass(const std::string& name) { return name == "NSArray" || name == "NSMutableArray"; }

// What an object costs beyond what its decoder copies: the object itself and
// its place in the tables that hold it.
constexpr uint64_t kObjectBytes = 128;

// The budget of one archive's objects, named for the log line.
constexpr const char* kBudgetName = "a keyed archive";

}  // namespace

void KeyedObjectUnarchiver::registerClass(const std::string& name, Decoder decoder) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // A second registration of the same name replaces the first.
  r.decoders[name] = decoder;
}

// Both tables are indexed by UID. objects_ refers into the parsed archive, which must outlive the
// coder; the entry points keep it alive for the whole decode.
KeyedObjectUnarchiver::KeyedObjectUnarchiver(const Value::Array& objects)
    : objects_(objects), made_(objects.size()), inProgress_(objects.size(), 0) {}

const Value::Array* KeyedObjectUnarchiver::archiveObjects(const std::optional<Value>& archive, uint64_t* root) {
  auto refuse = [](const char* why) -> const Value::Array* {
    logLine(format("KeyedObjectUnarchiver: %s", why));
    return nullptr;
  };
  if (!archive || !archive->isDictionary()) return refuse("not a keyed archive");
  if ((*archive)["$archiver"].asString() != KeyedObjectArchiver::kArchiverName)
    return refuse("not a keyed archive ($archiver)");
  const Value& objects = (*archive)["$objects"];
  if (!objects.isArray()) return refuse("the archive has no $objects");
  auto rootUid = (*archive)["$top"]["root"].asUid();
  // An out-of-range root is not checked here; objectAt and dictionaryAt refuse it.
  if (!rootUid || *rootUid == 0) return refuse("the archive has no root object");
  *root = *rootUid;
  return &objects.asArray();
}

Ptr<Object> KeyedObjectUnarchiver::unarchiveObjectWithData(const void* bytes, size_t length) {
  const auto archive = Value::fromPlistData(bytes, length);
  uint64_t root = 0;
  const Value::Array* objects = archiveObjects(archive, &root);
  if (!objects) return nullptr;
  // The budget stays open for the whole decode, so each objectAt charge counts toward this
  // archive's limit.
  LoadBudget budget(kBudgetName, kMaxDecodedBytes);
  KeyedObjectUnarchiver coder(*objects);
  Ptr<Object> object = coder.objectAt(root);
  if (coder.failed_) return nullptr;
  return object;
}

std::optional<std::map<std::string, Ptr<Object>>> KeyedObjectUnarchiver::unarchiveDictionaryWithData(const void* bytes,
                                                                                                     size_t length) {
  const auto archive = Value::fromPlistData(bytes, length);
  uint64_t root = 0;
  const Value::Array* objects = archiveObjects(archive, &root);
  if (!objects) return std::nullopt;
  LoadBudget budget(kBudgetName, kMaxDecodedBytes);
  KeyedObjectUnarchiver coder(*objects);
  return coder.dictionaryAt(root);
}

std::optional<std::map<std::string, Ptr<Object>>> KeyedObjectUnarchiver::dictionaryAt(uint64_t uid) {
  if (uid >= objects_.size()) {
    fail("the root dictionary is out of range");
    return std::nullopt;
  }
  const Value& dictionary = objects_[uid];
  const std::string name = classNameOf(dictionary);
  const Value* keys = dictionary.find("NS.keys");
  const Value* members = dictionary.find("NS.objects");
  // Keys and members are parallel arrays and must be the same length; key i pairs with member i.
  if ((name != "NSDictionary" && name != "NSMutableDictionary") || !keys || !members || !keys->isArray() ||
      !members->isArray() || keys->size() != members->size()) {
    fail("the root is not a dictionary");
    return std::nullopt;
  }
  std::map<std::string, Ptr<Object>> out;
  for (size_t i = 0; i < keys->size(); ++i) {
    auto keyUid = (*keys)[i].asUid();
    // Keys must be UIDs of string objects; an inline string key is refused.
    if (!keyUid || *keyUid == 0 || *keyUid >= objects_.size() || !objects_[*keyUid].isString()) {
      fail("a dictionary key is not a string");
      return std::nullopt;
    }
    auto memberUid = (*members)[i].asUid();
    if (!memberUid || *memberUid == 0) {
      fail("a dictionary member is nil");
      return std::nullopt;
    }
    Ptr<Object> object = objectAt(*memberUid);
    // The member UID is non-zero here, so a null result means objectAt failed and has already
    // logged.
    if (!object) return std::nullopt;
    // A repeated key string keeps the last member.
    out[objects_[*keyUid].asString()] = std::move(object);
  }
  return out;
}

Ptr<Object> KeyedObjectUnarchiver::fail(const std::string& why) {
  logLine("KeyedObjectUnarchiver: " + why);
  failed_ = true;
  return nullptr;
}

Ptr<Object> KeyedObjectUnarchiver::objectAt(uint64_t uid) {
  // Once the read has failed, nothing more is decoded.
  if (failed_) return nullptr;
  // UID 0 is nil, not a failure; each caller decides whether nil is allowed.
  if (uid == 0) return nullptr;  // "$null"
  if (uid >= objects_.size()) return fail(format("object %llu is out of range", (unsigned long long)uid));
  // A second reference to a finished object returns the same instance, so shared members stay
  // shared.
  if (made_[uid]) return made_[uid];
  // The flag stays set while this object's decoder runs, so a member that refers back to it is a
  // cycle and fails the read.
  if (inProgress_[uid]) return fail(format("object %llu contains itself", (unsigned long long)uid));
  if (depth_ >= kMaxDepth) return fail("objects are nested too deeply");
  const std::string name = classNameOf(objects_[uid]);
  Decoder decoder = decoderFor(name);
  if (decoder == nullptr) return fail("no class named \"" + shownInLog(name) + "\" can be read");
  const std::string item = format("object %llu, a \"%s\",", (unsigned long long)uid, name.c_str());
  // Charged once per UID and before decoding, since made_ answers every later reference.
  if (!LoadBudget::charge(decodedBytes(objects_[uid]), item))
    return fail("the objects would make more than the archive may; it is not read");

  // current_ is saved and restored, so the decoder's key reads go to this object and the outer
  // decoder resumes on its own keys afterwards.
  const size_t outer = current_;
  current_ = uid;
  inProgress_[uid] = 1;
  ++depth_;
  Ptr<Object> object = decoder(*this);
  --depth_;
  inProgress_[uid] = 0;
  current_ = outer;
  // A decoder that ignored a failed member still has its object dropped.
  if (failed_) return nullptr;
  if (!object) return fail("a \"" + shownInLog(name) + "\" could not be read");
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

// What decoding `object` may make: the object, and a copy of each string and
// each array's members that its keys hold or name.
uint64_t KeyedObjectUnarchiver::decodedBytes(const Value& object) const {
  uint64_t bytes = kObjectBytes;
  if (!object.isDictionary()) return bytes;
  for (const auto& [key, value] : object.asDictionary()) {
    const auto uid = value.asUid();
    // A value that is a valid UID is measured by what it names; any other value is measured
    // itself. Example: keys naming a 5-byte string and a 3-member array charge 128 + 5 + 3 *
    // sizeof(Ptr<Object>).
    const Value& named = uid && *uid < objects_.size() ? objects_[*uid] : value;
    if (named.isString()) {
      bytes += named.asString().size();
    } else if (const Value* members = named.find("NS.objects"); members && members->isArray()) {
      bytes += members->size() * sizeof(Ptr<Object>);
    }
  }
  return bytes;
}

const Value* KeyedObjectUnarchiver::valueForKey(const std::string& key) const {
  // Outside any decode current_ is 0, the "$null" entry.
  return current_ < objects_.size() ? objects_[current_].find(key) : nullptr;
}

bool KeyedObjectUnarchiver::containsValueForKey(const std::string& key) const { return valueForKey(key) != nullptr; }

std::optional<std::vector<Ptr<Object>>> KeyedObjectUnarchiver::decodeArrayForKey(const std::string& key) {
  const Value* value = valueForKey(key);
  auto uid = value ? value->asUid() : std::nullopt;
  // The array must be referenced by a non-zero, in-range UID; an inline array is refused.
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
    // Unlike objectAt, a nil member fails here, so the returned vector never holds null.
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
  // A missing key reads as 0.
  return value ? value->integerValue() : 0;
}

double KeyedObjectUnarchiver::decodeDoubleForKey(const std::string& key) const {
  const Value* value = valueForKey(key);
  return value && value->isNumber() ? value->doubleValue() : 0.0;
}

std::optional<std::string> KeyedObjectUnarchiver::decodeStringForKey(const std::string& key) const {
  const Value* value = valueForKey(key);
  if (!value) return std::nullopt;
  if (value->isString()) return value->asString();
  auto uid = value->asUid();
  // A UID of 0 (nil), or one naming something other than a string, gives nullopt.
  if (!uid || *uid == 0 || *uid >= objects_.size() || !objects_[*uid].isString()) return std::nullopt;
  return objects_[*uid].asString();
}

}  // namespace platform
