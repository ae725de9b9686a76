#pragma once
// The app's user defaults: one dictionary of property-list values, kept in
// memory and written as a whole to Paths::userDefaultsFile() by synchronize()
// (atomically: temporary file, then rename). synchronize() also runs when the
// process exits normally. Safe to use from any thread.
//
// Look-ups fall back, in order, to the app's own values, then the registered
// defaults, then the system's read-only values ("AppleLanguages": the
// main bundle's preferred localizations, the user's languages that the app
// package has texts for).

#include <mutex>
#include <string>

#include "platform/Value.h"

namespace platform {

class UserDefaults {
 public:
  static UserDefaults& standardUserDefaults();

  // The value, or null when no domain has the key.
  Value objectForKey(const std::string& key) const;
  // Stores a copy; a null value removes the key.
  void setObject(const Value& value, const std::string& key);
  void removeObjectForKey(const std::string& key);

  // Tolerant typed reads, as the platform's: numbers and numeric strings for
  // the numeric forms (0 / false when absent), strings and the text of numbers
  // for stringForKey; the container forms answer empty for another type.
  int64_t integerForKey(const std::string& key) const { return objectForKey(key).integerValue(); }
  bool boolForKey(const std::string& key) const { return objectForKey(key).boolValue(); }
  float floatForKey(const std::string& key) const { return objectForKey(key).floatValue(); }
  double doubleForKey(const std::string& key) const { return objectForKey(key).doubleValue(); }
  std::string stringForKey(const std::string& key) const { return objectForKey(key).stringValue(); }
  Value::Data dataForKey(const std::string& key) const { return objectForKey(key).asData(); }
  Value::Array arrayForKey(const std::string& key) const { return objectForKey(key).asArray(); }
  Value::Dictionary dictionaryForKey(const std::string& key) const { return objectForKey(key).asDictionary(); }

  void setInteger(int64_t value, const std::string& key) { setObject(Value(static_cast<long long>(value)), key); }
  void setBool(bool value, const std::string& key) { setObject(Value(value), key); }
  void setFloat(float value, const std::string& key) { setObject(Value(value), key); }
  void setDouble(double value, const std::string& key) { setObject(Value(value), key); }
  void setString(const std::string& value, const std::string& key) { setObject(Value(value), key); }
  void setData(const Value::Data& value, const std::string& key) { setObject(Value(value), key); }

  // Values answered for keys the app has not set; never written to disk.
  void registerDefaults(const Value::Dictionary& defaults);

  // Writes the app's values to disk when they changed since the last write.
  // False when the write failed (the previous file stays intact and the values
  // stay in memory, so a later call tries again), and when the file found at
  // start could not be read or set aside, which is never written over.
  bool synchronize();

  // The app's own values (what synchronize writes).
  Value::Dictionary dictionaryRepresentation() const;

  // Tests: drops everything in memory (registered defaults included) and reads
  // the file again, as a restart of the app would.
  void reloadFromDisk();

 private:
  UserDefaults();
  void loadLocked();

  mutable std::mutex mutex_;
  Value::Dictionary values_;
  Value::Dictionary registered_;
  bool dirty_ = false;
  // The file at start could not be read or set aside: it is kept as it is and
  // not written over until a later start reads it.
  bool keepFile_ = false;
};

}  // namespace platform
