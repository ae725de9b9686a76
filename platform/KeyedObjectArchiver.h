#pragma once
// Writes a graph of objects that adopt Coding as the platform's keyed archive:
//   {"$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {"root": UID},
//    "$objects": ["$null", ...]}
// Each object is a dictionary of its keys plus "$class", a UID of
// {"$classname": name, "$classes": [name, superclasses...]}. An object met
// twice is written once and referred to by the same UID, so shared members
// come back shared (and a cycle ends at the first object met again). Arrays
// of objects are written as the platform's NSArray ({"NS.objects": [UIDs]}).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Ptr.h"
#include "platform/Value.h"

namespace platform {

class KeyedObjectArchiver {
 public:
  static constexpr const char* kArchiverName = "NSKeyedArchiver";
  static constexpr int kArchiveVersion = 100000;

  // The archive's bytes; empty, with a log line, when an object of the graph
  // does not adopt Coding.
  static Value::Data archivedDataWithRootObject(const Object* root);
  // The same with a dictionary as the root, written as the platform's
  // NSMutableDictionary ({"NS.keys": [UIDs of strings], "NS.objects": [UIDs]}).
  static Value::Data archivedDataWithRootDictionary(const std::map<std::string, Ptr<Object>>& entries);

  // For encodeWithCoder: values under keys of the object being written.
  void encodeArray(const std::vector<Ptr<Object>>& objects, const std::string& key);
  void encodeInteger(int64_t value, const std::string& key);
  void encodeDouble(double value, const std::string& key);
  // A string object of its own, referred to by UID, as the platform writes one.
  void encodeString(const std::string& value, const std::string& key);

 private:
  KeyedObjectArchiver() = default;
  uint64_t uidOf(const Object* object);
  uint64_t uidOfString(const std::string& value);
  Value::Data finish(uint64_t rootUid);
  uint64_t classUid(const std::string& name, const std::vector<std::string>& classes);
  // The object being written: its dictionary in objects_ (re-found on every
  // use, since writing a member appends to objects_).
  Value::Dictionary& current() { return objects_[current_].dictionary(); }

  Value::Array objects_{Value("$null")};
  std::map<const Object*, uint64_t> uids_;
  std::map<std::string, uint64_t> classUids_;
  size_t current_ = 0;
  bool failed_ = false;
};

}  // namespace platform
