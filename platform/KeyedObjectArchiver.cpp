/*
 * Flattens an object graph into the $objects array of a keyed archive. uidOf appends an object's
 * dictionary and makes it current. The object's encodeWithCoder then calls the encode methods,
 * which write into that dictionary and append strings, arrays and members as they go, and uidOf
 * finally adds the $class reference. uids_ and classUids_ keep each object and each class name to
 * one entry. A failure sets failed_, the walk carries on, and finish then returns empty data.
 */
#include "platform/KeyedObjectArchiver.h"

#include "platform/ClassInfo.h"
#include "platform/Coding.h"
#include "platform/Log.h"

namespace platform {

Value::Data KeyedObjectArchiver::archivedDataWithRootObject(const Object* root) {
  KeyedObjectArchiver archiver;
  return archiver.finish(archiver.uidOf(root));
}

Value::Data KeyedObjectArchiver::archivedDataWithRootDictionary(const std::map<std::string, Ptr<Object>>& entries) {
  KeyedObjectArchiver archiver;
  // A fresh archiver holds only "$null", so the root dictionary takes UID 1, ahead of its keys and
  // members.
  const uint64_t rootUid = archiver.objects_.size();
  archiver.objects_.emplace_back(Value::Dictionary{});
  Value::Array keys, objects;
  keys.reserve(entries.size());
  objects.reserve(entries.size());
  for (const auto& [key, object] : entries) {
    keys.emplace_back(Value::Uid{archiver.uidOfString(key)});
    objects.emplace_back(Value::Uid{archiver.uidOf(object.get())});
  }
  const uint64_t classUid =
      archiver.classUid("NSMutableDictionary", {"NSMutableDictionary", "NSDictionary", "NSObject"});
  // Looked up again after the loop, since the appends may have moved the array.
  Value::Dictionary& root = archiver.objects_[rootUid].dictionary();
  root["NS.keys"] = std::move(keys);
  root["NS.objects"] = std::move(objects);
  root["$class"] = Value(Value::Uid{classUid});
  return archiver.finish(rootUid);
}

Value::Data KeyedObjectArchiver::finish(uint64_t rootUid) {
  if (failed_) return {};
  Value::Dictionary archive;
  archive["$archiver"] = kArchiverName;
  archive["$version"] = kArchiveVersion;
  archive["$top"] = Value::Dictionary{{"root", Value(Value::Uid{rootUid})}};
  archive["$objects"] = std::move(objects_);
  return Value(std::move(archive)).toBinary();
}

void KeyedObjectArchiver::encodeArray(const std::vector<Ptr<Object>>& objects, const std::string& key) {
  Value::Array members;
  members.reserve(objects.size());
  // A null member is written as UID 0, the "$null" entry.
  for (const Ptr<Object>& member : objects) members.emplace_back(Value::Uid{uidOf(member.get())});
  Value::Dictionary array;
  array["NS.objects"] = std::move(members);
  array["$class"] = Value(Value::Uid{classUid("NSArray", {"NSArray", "NSObject"})});
  // The array's own UID is taken only after its members were appended, so it follows them.
  const uint64_t uid = objects_.size();
  objects_.emplace_back(std::move(array));
  current()[key] = Value(Value::Uid{uid});
}

void KeyedObjectArchiver::encodeInteger(int64_t value, const std::string& key) { current()[key] = Value(value); }

void KeyedObjectArchiver::encodeDouble(double value, const std::string& key) { current()[key] = Value(value); }

void KeyedObjectArchiver::encodeString(const std::string& value, const std::string& key) {
  const uint64_t uid = uidOfString(value);
  current()[key] = Value(Value::Uid{uid});
}

// Strings are not shared: each call appends a new string object, so the same text written twice
// takes two UIDs.
uint64_t KeyedObjectArchiver::uidOfString(const std::string& value) {
  const uint64_t uid = objects_.size();
  objects_.emplace_back(value);
  return uid;
}

uint64_t KeyedObjectArchiver::uidOf(const Object* object) {
  if (object == nullptr) return 0;  // "$null"
  if (auto known = uids_.find(object); known != uids_.end()) return known->second;
  const auto* coding = dynamic_cast<const Coding*>(object);
  if (coding == nullptr) {
    logLine(format("KeyedObjectArchiver: %s cannot be archived", object->description().c_str()));
    failed_ = true;
    return 0;
  }
  // The UID is taken before the members are written, so a member that refers
  // back to this object finds it.
  const uint64_t uid = objects_.size();
  uids_[object] = uid;
  objects_.emplace_back(Value::Dictionary{});
  // current_ is saved and restored, so members encoded inside encodeWithCoder write into their own
  // dictionaries and this one resumes after them.
  const size_t outer = current_;
  current_ = uid;
  coding->encodeWithCoder(*this);
  std::vector<std::string> classes;
  // The chain runs from the object's own class up to the root class, so front() is its class name.
  for (const ClassInfo* cls = object->classInfo(); cls != nullptr; cls = cls->superclass())
    classes.push_back(cls->name());
  current()["$class"] = Value(Value::Uid{classUid(classes.front(), classes)});
  current_ = outer;
  return uid;
}

uint64_t KeyedObjectArchiver::classUid(const std::string& name, const std::vector<std::string>& classes) {
  if (auto known = classUids_.find(name); known != classUids_.end()) return known->second;
  Value::Array names(classes.begin(), classes.end());
  const uint64_t uid = objects_.size();
  objects_.emplace_back(Value::Dictionary{{"$classname", Value(name)}, {"$classes", Value(std::move(names))}});
  classUids_[name] = uid;
  return uid;
}

}  // namespace platform
