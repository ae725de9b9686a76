/*
 * Keeps the notification schedule and the badge number in one property list. Every public call
 * takes a single process-wide mutex, reads the whole file with loadLocked, edits that in-memory
 * copy and writes it all back with storeLocked, so nothing is cached between calls.
 * LocalNotification maps to and from a dictionary entry through toValue and fromValue, with repeat
 * units stored as names from kUnitNames.
 */
#include "platform/LocalNotifications.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "platform/Log.h"
#include "platform/Paths.h"

namespace platform {
namespace {

// Seconds from 1970-01-01 to the platform's reference date, 2001-01-01 UTC.
constexpr double kReferenceDateOffset = 978307200.0;

// Index order matches CalendarUnit's values, so a unit's integer value indexes its name and a
// name's index casts back to the unit.
const char* const kUnitNames[] = {"none", "day", "week", "month", "year"};

std::mutex& scheduleMutex() {
  static std::mutex m;
  return m;
}

struct Schedule {
  int badge = 0;
  std::vector<LocalNotification> notifications;
};

// The caller holds scheduleMutex. A missing file gives an empty schedule with badge 0 and logs
// nothing. An unreadable or non-dictionary file is logged and also treated as empty, so the next
// store overwrites it. Entries that are not dictionaries are skipped.
Schedule loadLocked() {
  Schedule schedule;
  std::string path = LocalNotifications::scheduleFile();
  if (!fileExists(path)) return schedule;
  auto value = Value::fromFile(path);
  if (!value || !value->isDictionary()) {
    logLine("LocalNotifications: the schedule " + path + " is unreadable; starting an empty one");
    return schedule;
  }
  schedule.badge = (*value)["applicationIconBadgeNumber"].intValue();
  for (const Value& entry : (*value)["scheduledLocalNotifications"].asArray())
    if (entry.isDictionary()) schedule.notifications.push_back(LocalNotification::fromValue(entry));
  return schedule;
}

// Rebuilds the whole file from the schedule each time; a failed write is logged here, so callers
// only pass the result on.
bool storeLocked(const Schedule& schedule) {
  Value::Array list;
  for (const LocalNotification& n : schedule.notifications) list.push_back(n.toValue());
  Value file(Value::Dictionary{{"applicationIconBadgeNumber", schedule.badge},
                               {"scheduledLocalNotifications", std::move(list)}});
  if (!file.writeToFile(LocalNotifications::scheduleFile())) {
    logLine("LocalNotifications: cannot write the schedule " + LocalNotifications::scheduleFile());
    return false;
  }
  return true;
}

CalendarUnit unitNamed(const std::string& name) {
  // The match is exact and case-sensitive; an unknown or missing name falls back to None, so that
  // notification does not repeat.
  for (int i = 0; i < 5; ++i)
    if (name == kUnitNames[i]) return static_cast<CalendarUnit>(i);
  return CalendarUnit::None;
}

std::string describe(const LocalNotification& n) {
  std::string info;
  for (const auto& [key, value] : n.userInfo.asDictionary())
    info += (info.empty() ? "" : ", ") + key + " = " + value.stringValue();
  return format("fire date %.0f s after 2001, repeat %s, badge %d, body \"%s\", user info {%s}",
                n.fireDate.secondsSince2001, calendarUnitName(n.repeatInterval), n.applicationIconBadgeNumber,
                n.alertBody.c_str(), info.c_str());
}

}  // namespace

const char* calendarUnitName(CalendarUnit unit) {
  int index = static_cast<int>(unit);
  // Guards a cast from an out-of-range integer, e.g. 7, by returning "none" rather than reading
  // past the table.
  return index >= 0 && index < 5 ? kUnitNames[index] : "none";
}

Value LocalNotification::toValue() const {
  Value::Dictionary d;
  d["fireDate"] = fireDate;
  d["timeZone"] = timeZone;
  d["repeatInterval"] = calendarUnitName(repeatInterval);
  d["alertBody"] = alertBody;
  d["applicationIconBadgeNumber"] = applicationIconBadgeNumber;
  d["soundName"] = soundName;
  if (userInfo.isDictionary()) d["userInfo"] = userInfo;
  return Value(std::move(d));
}

LocalNotification LocalNotification::fromValue(const Value& value) {
  LocalNotification n;
  n.fireDate = value["fireDate"].asDate();
  n.timeZone = value["timeZone"].asString();
  n.repeatInterval = unitNamed(value["repeatInterval"].asString());
  n.alertBody = value["alertBody"].asString();
  n.applicationIconBadgeNumber = value["applicationIconBadgeNumber"].intValue();
  n.soundName = value["soundName"].asString();
  if (value["userInfo"].isDictionary()) n.userInfo = value["userInfo"];
  return n;
}

std::string LocalNotifications::scheduleFile() { return Paths::homeDirectory() + "/LocalNotifications.plist"; }

std::string LocalNotifications::defaultTimeZoneName() {
  // A leading colon is dropped, so TZ=":UTC" yields "UTC"; an empty TZ falls through to the file.
  if (const char* tz = std::getenv("TZ"); tz && *tz) return *tz == ':' ? tz + 1 : tz;
  std::ifstream in("/etc/timezone");
  std::string name;
  if (in && std::getline(in, name) && !name.empty()) return name;
  return "UTC";
}

Value::Date LocalNotifications::now() {
  using namespace std::chrono;
  double unix = duration<double>(system_clock::now().time_since_epoch()).count();
  // Shifts Unix time to the reference date, e.g. 978307260.0 becomes 60.0.
  return Value::Date{unix - kReferenceDateOffset};
}

bool LocalNotifications::scheduleLocalNotification(const LocalNotification& notification) {
  std::lock_guard<std::mutex> lock(scheduleMutex());
  // Loading, changing and storing under one lock keeps two concurrent calls from each writing a
  // schedule that lacks the other's addition.
  Schedule schedule = loadLocked();
  schedule.notifications.push_back(notification);
  if (!storeLocked(schedule)) return false;
  logLine("LocalNotifications: scheduled " + describe(notification));
  return true;
}

std::vector<LocalNotification> LocalNotifications::scheduledLocalNotifications() {
  std::lock_guard<std::mutex> lock(scheduleMutex());
  return loadLocked().notifications;
}

bool LocalNotifications::cancelLocalNotification(const LocalNotification& notification) {
  std::lock_guard<std::mutex> lock(scheduleMutex());
  Schedule schedule = loadLocked();
  for (auto it = schedule.notifications.begin(); it != schedule.notifications.end(); ++it) {
    // The defaulted operator== compares every field, user info included. Only the first equal
    // entry is removed; when none is equal, the file is left unwritten and false is returned.
    if (*it == notification) {
      schedule.notifications.erase(it);
      logLine("LocalNotifications: cancelled " + describe(notification));
      return storeLocked(schedule);
    }
  }
  return false;
}

int LocalNotifications::cancelLocalNotificationsWithUserInfo(const std::string& key, const Value& value) {
  std::lock_guard<std::mutex> lock(scheduleMutex());
  Schedule schedule = loadLocked();
  int removed = 0;
  std::erase_if(schedule.notifications, [&](const LocalNotification& n) {
    const Value* entry = n.userInfo.find(key);
    bool match = entry && *entry == value;
    removed += match ? 1 : 0;
    return match;
  });
  // With nothing removed, the file is not rewritten; a failed store does not change the returned
  // count.
  if (removed > 0) {
    storeLocked(schedule);
    logLine(format("LocalNotifications: cancelled %d notification(s) with user info %s = %s", removed, key.c_str(),
                   value.stringValue().c_str()));
  }
  return removed;
}

void LocalNotifications::cancelAllLocalNotifications() {
  std::lock_guard<std::mutex> lock(scheduleMutex());
  Schedule schedule = loadLocked();
  schedule.notifications.clear();
  // The store result is ignored, so the log line appears even when the file could not be written.
  storeLocked(schedule);
  logLine("LocalNotifications: cancelled every notification");
}

int LocalNotifications::applicationIconBadgeNumber() {
  std::lock_guard<std::mutex> lock(scheduleMutex());
  return loadLocked().badge;
}

void LocalNotifications::setApplicationIconBadgeNumber(int number) {
  std::lock_guard<std::mutex> lock(scheduleMutex());
  Schedule schedule = loadLocked();
  // Rewrites only on a change, but still writes when the file is absent, so setting the default 0
  // creates the file.
  if (schedule.badge == number && fileExists(scheduleFile())) return;
  schedule.badge = number;
  if (storeLocked(schedule)) logLine(format("LocalNotifications: application badge %d", number));
}

}  // namespace platform
