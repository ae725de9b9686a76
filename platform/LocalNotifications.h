#pragma once
// Local notifications and the application badge. The desktop has nothing to
// show them with, so the schedule and the badge number are kept in a property
// list in the app's home folder (scheduleFile()), where tests and the curious
// can read them, and every change is listed in the log. The file is rewritten
// atomically at every change and read back at every query, so it survives a
// restart of the app as the phone's schedule does. Safe to use from any thread.
//
// File layout: {"applicationIconBadgeNumber": int,
//               "scheduledLocalNotifications": [ {"fireDate": date,
//                 "timeZone": string, "repeatInterval": string, "alertBody": string,
//                 "applicationIconBadgeNumber": int, "soundName": string,
//                 "userInfo": dict}, ... ]}

#include <string>
#include <vector>

#include "platform/Value.h"

namespace platform {

// The calendar unit a notification repeats with.
enum class CalendarUnit { None, Day, Week, Month, Year };
// "none", "day", "week", "month", "year".
const char* calendarUnitName(CalendarUnit unit);

struct LocalNotification {
  Value::Date fireDate;  // when it fires first
  std::string timeZone;  // the zone the fire date is read in; empty: floating
  CalendarUnit repeatInterval = CalendarUnit::None;
  std::string alertBody;
  int applicationIconBadgeNumber = 0;  // the badge it sets when it fires
  std::string soundName;               // empty: silent
  Value userInfo;                      // a dictionary, or null

  Value toValue() const;
  static LocalNotification fromValue(const Value& value);
  bool operator==(const LocalNotification&) const = default;
};

class LocalNotifications {
 public:
  // The platform's default notification sound.
  static constexpr const char* kDefaultSoundName = "default";

  // <home folder>/LocalNotifications.plist
  static std::string scheduleFile();
  // The name of the device's time zone (TZ, else /etc/timezone, else "UTC").
  static std::string defaultTimeZoneName();
  // Now, in the platform's date form.
  static Value::Date now();

  // Adds the notification to the schedule. False (and a log line) when the
  // schedule could not be written.
  static bool scheduleLocalNotification(const LocalNotification& notification);
  static std::vector<LocalNotification> scheduledLocalNotifications();
  // Removes the first scheduled notification equal to `notification`.
  static bool cancelLocalNotification(const LocalNotification& notification);
  // Removes every scheduled notification whose user info has `key` equal to
  // `value`; returns how many were removed.
  static int cancelLocalNotificationsWithUserInfo(const std::string& key, const Value& value);
  static void cancelAllLocalNotifications();

  static int applicationIconBadgeNumber();
  static void setApplicationIconBadgeNumber(int number);
};

}  // namespace platform
