/*
 * Wraps one data blob in a keyed archive and reads one back. Writing builds the archive dictionary
 * with the blob at UID 1 and serializes it as a binary plist. Reading parses any property list and
 * checks $archiver, $objects and the root UID, in that order. It accepts the root either as raw
 * data or as an object holding NS.data. Each refusal logs its reason through refuse.
 */
#include "platform/KeyedArchiver.h"

#include "platform/Log.h"
#include "platform/Paths.h"

namespace platform {
namespace {

constexpr const char* kArchiverName = "NSKeyedArchiver";
constexpr int kArchiveVersion = 100000;

std::optional<Value::Data> refuse(const char* why) {
  logLine(format("KeyedUnarchiver: %s", why));
  return std::nullopt;
}

// The class name of a "$class" reference, or empty.
std::string className(const Value& classRef, const Value::Array& objects) {
  auto uid = classRef.asUid();
  // A reference that is not a UID, or is out of range, yields an empty name.
  if (!uid || *uid >= objects.size()) return {};
  return objects[*uid]["$classname"].asString();
}

}  // namespace

Value::Data KeyedArchiver::archivedDataWithRootObject(const Value::Data& data) {
  Value::Dictionary archive;
  archive["$archiver"] = kArchiverName;
  archive["$version"] = kArchiveVersion;
  // UID 1 because slot 0 of $objects is the "$null" placeholder.
  archive["$top"] = Value::Dictionary{{"root", Value(Value::Uid{1})}};
  archive["$objects"] = Value::Array{Value("$null"), Value(data)};
  return Value(std::move(archive)).toBinary();
}

bool KeyedArchiver::archiveRootObject(const Value::Data& data, const std::string& path) {
  Value::Data bytes = archivedDataWithRootObject(data);
  // Empty bytes count as a failed serialization, and nothing is written.
  if (bytes.empty() || !writeFileAtomically(path, bytes.data(), bytes.size())) {
    logLine(format("KeyedArchiver: cannot write the archive %s", path.c_str()));
    return false;
  }
  return true;
}

std::optional<Value::Data> KeyedUnarchiver::unarchiveObjectWithData(const void* bytes, size_t length) {
  auto archive = Value::fromPlistData(bytes, length);
  if (!archive) return refuse("not a property list");
  if (!archive->isDictionary()) return refuse("the archive is not a dictionary");
  if ((*archive)["$archiver"].asString() != kArchiverName) return refuse("not a keyed archive ($archiver)");
  const Value& objects = (*archive)["$objects"];
  if (!objects.isArray()) return refuse("the archive has no $objects");
  auto root = (*archive)["$top"]["root"].asUid();
  if (!root) return refuse("the archive has no root object");
  // UID 0 is the "$null" placeholder: a nil root is not data either.
  if (*root == 0 || *root >= objects.size()) return refuse("the root object is out of range");
  const Value& object = objects[*root];
  if (object.isData()) return object.asData();
  // A mutable data object is archived as an object with its bytes under "NS.data".
  if (const Value* inner = object.find("NS.data"); inner && inner->isData()) {
    std::string cls = className(object["$class"], objects.asArray());
    // A missing or unresolvable class is accepted; any other class name is refused even though it
    // holds NS.data.
    if (cls.empty() || cls == "NSData" || cls == "NSMutableData") return inner->asData();
  }
  return refuse("the root object is not data");
}

std::optional<Value::Data> KeyedUnarchiver::unarchiveObjectWithFile(const std::string& path) {
  // Files over 64 MiB (64 << 20 bytes) are not read; a missing file returns nullopt without the
  // unarchiver's log line.
  auto bytes = readFileBytes(path, 64u << 20, /*quietIfMissing=*/true);
  if (!bytes) return std::nullopt;
  auto data = unarchiveObjectWithData(bytes->data(), bytes->size());
  if (!data) logLine(format("KeyedUnarchiver: cannot read the archive %s", path.c_str()));
  return data;
}

}  // namespace platform
