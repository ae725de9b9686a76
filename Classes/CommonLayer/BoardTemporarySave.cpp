/*
 * Routes the background event to whichever delegate is registered, and manages one repeating
 * reminder through the platform's local-notification service. The reminder is tagged in its user
 * info with the executable name, and cancelling matches on that same key and value. Scheduling and
 * cancelling therefore pair up only while both build the tag the same way.
 */
#include "BoardTemporarySave.h"

#include "platform/Bundle.h"
#include "platform/LocalNotifications.h"
#include "platform/Ptr.h"

OBJECT_DEFINE_CLASS(BoardTemporarySave, platform::Object)

namespace {

constexpr const char* kReminderKey = "key";

// The app's string table entry, or the key itself when there is none.
std::string reminderText() { return platform::Bundle::mainBundle().localizedStringForKey("UnfinishedNotification"); }

}  // namespace

BoardTemporarySave* BoardTemporarySave::instance() {
  // detach() hands the reference over, so the Ptr going away does not free the object, and the
  // function-local static is initialised only once.
  static BoardTemporarySave* shared = platform::makeObject<BoardTemporarySave>().detach();
  return shared;
}

void BoardTemporarySave::homeEventSave() {
  // Without a delegate the event is dropped and nothing is saved.
  if (_boardTemporaryDelegate) _boardTemporaryDelegate->temporarySaveRequest();
}

void BoardTemporarySave::openLocalPush() {
  platform::LocalNotification reminder;
  reminder.fireDate = platform::Value::Date{platform::LocalNotifications::now().secondsSince2001 + kReminderDelay};
  reminder.timeZone = platform::LocalNotifications::defaultTimeZoneName();
  reminder.repeatInterval = platform::CalendarUnit::Week;
  reminder.alertBody = reminderText();
  reminder.applicationIconBadgeNumber = 1;
  reminder.soundName = platform::LocalNotifications::kDefaultSoundName;
  reminder.userInfo = platform::Value::Dictionary{{kReminderKey, platform::Bundle::mainBundle().executableName()}};
  platform::LocalNotifications::scheduleLocalNotification(reminder);
}

void BoardTemporarySave::closeLocalPush() {
  platform::LocalNotifications::cancelLocalNotificationsWithUserInfo(
      kReminderKey, platform::Value(platform::Bundle::mainBundle().executableName()));
}
