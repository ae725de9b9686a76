#pragma once
// The platform's keyed archive, for a data object as the root: a binary
// property list
//   {"$archiver": "NSKeyedArchiver", "$version": 100000,
//    "$top": {"root": UID 1}, "$objects": ["$null", <the data>]}
// which the platform's own unarchiver (and Python's plistlib) reads back.

#include <cstddef>
#include <optional>
#include <string>

#include "platform/Value.h"

namespace platform {

class KeyedArchiver {
 public:
  // The archive's bytes.
  static Value::Data archivedDataWithRootObject(const Value::Data& data);
  // Writes the archive to `path` atomically; false (and a log line) on failure.
  static bool archiveRootObject(const Value::Data& data, const std::string& path);
};

class KeyedUnarchiver {
 public:
  // The root data object of an archive, or nullopt with a log line when the
  // bytes are not a property list, not a keyed archive, or the root is missing,
  // out of range or not data. Accepts UIDs in the {"CF$UID": n} form of XML
  // archives and a root data object stored as {"NS.data": <data>, "$class": ...}.
  static std::optional<Value::Data> unarchiveObjectWithData(const void* bytes, size_t length);
  static std::optional<Value::Data> unarchiveObjectWithData(const Value::Data& bytes) {
    return unarchiveObjectWithData(bytes.data(), bytes.size());
  }
  // Reads `path`; nullopt when it is missing (quietly) or not an archive of data.
  static std::optional<Value::Data> unarchiveObjectWithFile(const std::string& path);
};

}  // namespace platform
