#include "platform/UserDefaults.h"

#include <cstdlib>
#include <filesystem>

#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr const char* kAppleLanguages = "AppleLanguages";

// Larger than any defaults file the app writes; a larger file is left alone.
constexpr size_t kMaxFileBytes = 64u << 20;

}  // namespace

UserDefaults& UserDefaults::standardUserDefaults() {
  // Never destroyed, so that the exit handler and late callers can still use it.
  static UserDefaults* defaults = [] {
    auto* d = new UserDefaults();
    std::atexit([] { standardUserDefaults().synchronize(); });
    return d;
  }();
  return *defaults;
}

UserDefaults::UserDefaults() { loadLocked(); }

void UserDefaults::loadLocked() {
  values_.clear();
  registered_.clear();
  dirty_ = false;
  keepFile_ = false;
  std::string path = Paths::userDefaultsFile();
  fs::path file(path);
  removeInterruptedWrites(file.parent_path().string(), file.filename().string());
  if (!fileExists(path)) return;
  auto bytes = readFileBytes(path, kMaxFileBytes);
  if (!bytes) {
    // Permissions, an I/O error or the size: nothing says the file is damaged,
    // so it stays as it is, unwritten, for a later start to read.
    keepFile_ = true;
    logLine(format("UserDefaults: cannot read %s; starting empty and leaving the file as it is", path.c_str()));
    return;
  }
  auto loaded = Value::fromPlistData(bytes->data(), bytes->size());
  if (loaded && loaded->isDictionary()) {
    values_ = loaded->asDictionary();
    return;
  }
  // Keep the damaged file for inspection rather than overwrite it later.
  if (auto aside = moveFileAside(path)) {
    logLine(format("UserDefaults: %s is not a dictionary property list; moved to %s and starting empty", path.c_str(),
                   aside->c_str()));
    return;
  }
  keepFile_ = true;
  logLine(
      format("UserDefaults: %s is not a dictionary property list and could not be moved aside; starting empty "
             "and leaving the file as it is",
             path.c_str()));
}

Value UserDefaults::objectForKey(const std::string& key) const {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    if (auto it = registered_.find(key); it != registered_.end()) return it->second;
  }
  if (key == kAppleLanguages) {
    Value::Array languages;
    for (const std::string& code : Bundle::mainBundle().preferredLocalizations()) languages.emplace_back(code);
    return Value(std::move(languages));
  }
  return Value();
}

void UserDefaults::setObject(const Value& value, const std::string& key) {
  if (value.isNull()) {
    removeObjectForKey(key);
    return;
  }
  if (!value.isPropertyList()) {
    // Stored, it would make every later synchronize fail.
    logLine(format("UserDefaults: refused a value with a null inside for \"%s\"", key.c_str()));
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  values_[key] = value;
  dirty_ = true;
}

void UserDefaults::removeObjectForKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (values_.erase(key) > 0) dirty_ = true;
}

void UserDefaults::registerDefaults(const Value::Dictionary& defaults) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [key, value] : defaults) registered_[key] = value;
}

bool UserDefaults::synchronize() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!dirty_) return true;
  std::string path = Paths::userDefaultsFile();
  if (keepFile_) {
    logLine(format("UserDefaults: not writing over %s, which could not be read at start", path.c_str()));
    return false;
  }
  if (!Value(values_).writeToFile(path, Value::Format::XML)) {
    logLine(format("UserDefaults: cannot write %s", path.c_str()));
    return false;
  }
  dirty_ = false;
  return true;
}

Value::Dictionary UserDefaults::dictionaryRepresentation() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return values_;
}

void UserDefaults::reloadFromDisk() {
  std::lock_guard<std::mutex> lock(mutex_);
  loadLocked();
}

}  // namespace platform
