#pragma once
// Reads back an archive written by KeyedObjectArchiver (or by the platform's
// own keyed archiver, for the classes registered here). Only classes that
// registered a name are ever made; an unknown class, a reference out of range,
// a cycle through objects still being read, a graph nested deeper than
// kMaxDepth or a value of the wrong kind fails the whole read with a log line.
// An object referred to twice is made once, but a string or an array that many
// objects name is copied for each: what the objects make is charged to a
// LoadBudget of kMaxDecodedBytes (and any budget the caller has open), and an
// archive that would make more fails too.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Coding.h"
#include "platform/LoadBudget.h"
#include "platform/Object.h"
#include "platform/Ptr.h"
#include "platform/Value.h"

namespace platform {

class KeyedObjectUnarchiver {
 public:
  static constexpr int kMaxDepth = 256;
  // What the objects of one archive may make in all, copies included.
  static constexpr uint64_t kMaxDecodedBytes = LoadBudget::kDefaultBytes;
  // Makes an object of a registered class from the keys the coder offers.
  using Decoder = Ptr<Object> (*)(KeyedObjectUnarchiver& coder);

  // Registers `name` (the class name an archive stores) with its decoder.
  static void registerClass(const std::string& name, Decoder decoder);
  // The decoder for a class T adopting Coding: a new T, then initWithCoder.
  template <class T>
  static Ptr<Object> decode(KeyedObjectUnarchiver& coder) {
    Ptr<T> object = makeObject<T>();
    if (!object->initWithCoder(coder)) return nullptr;
    return object;
  }

  // The root object, or null with a log line.
  static Ptr<Object> unarchiveObjectWithData(const void* bytes, size_t length);
  static Ptr<Object> unarchiveObjectWithData(const Value::Data& bytes) {
    return unarchiveObjectWithData(bytes.data(), bytes.size());
  }
  // The root dictionary (NSDictionary or NSMutableDictionary, string keys) of
  // an archive, or nullopt with a log line; a nil member fails the read.
  static std::optional<std::map<std::string, Ptr<Object>>> unarchiveDictionaryWithData(const void* bytes,
                                                                                       size_t length);

  // For initWithCoder: the values under keys of the object being read.
  bool containsValueForKey(const std::string& key) const;
  // The members of the array under the key; nullopt (logged) when the key is
  // missing, is not an array, or a member is nil or cannot be read.
  std::optional<std::vector<Ptr<Object>>> decodeArrayForKey(const std::string& key);
  int64_t decodeIntegerForKey(const std::string& key) const;
  // A number under the key; 0 when it is missing or not a number.
  double decodeDoubleForKey(const std::string& key) const;
  // The string under the key, stored inline or as a string object the key
  // refers to by UID; nullopt when it is neither.
  std::optional<std::string> decodeStringForKey(const std::string& key) const;

 private:
  explicit KeyedObjectUnarchiver(const Value::Array& objects);
  Ptr<Object> objectAt(uint64_t uid);
  Ptr<Object> fail(const std::string& why);
  const Value* valueForKey(const std::string& key) const;
  std::string classNameOf(const Value& object) const;
  uint64_t decodedBytes(const Value& object) const;
  static const Value::Array* archiveObjects(const std::optional<Value>& archive, uint64_t* root);
  std::optional<std::map<std::string, Ptr<Object>>> dictionaryAt(uint64_t uid);

  const Value::Array& objects_;
  std::vector<Ptr<Object>> made_;    // by UID
  std::vector<uint8_t> inProgress_;  // by UID
  size_t current_ = 0;               // UID of the object being read
  int depth_ = 0;
  bool failed_ = false;
};

}  // namespace platform
