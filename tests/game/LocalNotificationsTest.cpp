/*
 * Checks the local-notification store: each scheduled notification is written to a schedule file
 * that Value::fromFile can read back, entries keep their scheduling order and duplicates, and
 * cancelling by a userInfo key removes every match. The badge number is kept in the same file.
 * Each test points Paths at a fresh temporary directory first, so the schedule file starts absent
 * and no test sees another's entries.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/LocalNotifications.h"
#include "platform/Paths.h"
#include "support/TempDir.h"

namespace {

using platform::LocalNotification;
using platform::LocalNotifications;
using platform::Value;

class LocalNotificationsTest : public ::testing::Test {
 protected:
  testsupport::TempDir home;
  // Redirecting the root before any call keeps scheduleFile() inside the temporary directory; the
  // empty path in TearDown clears the override.
  void SetUp() override { platform::Paths::overrideRoot(home.path()); }
  void TearDown() override { platform::Paths::overrideRoot(""); }
};

TEST_F(LocalNotificationsTest, ScheduleIsKeptInAReadableFileAndCancelledByUserInfo) {
  LocalNotification a;
  a.fireDate = Value::Date{1000};
  a.timeZone = "Europe/Berlin";
  a.repeatInterval = platform::CalendarUnit::Day;
  a.alertBody = "hello";
  a.applicationIconBadgeNumber = 3;
  a.soundName = LocalNotifications::kDefaultSoundName;
  a.userInfo = Value::Dictionary{{"key", "A"}};
  LocalNotification b = a;
  b.userInfo = Value::Dictionary{{"key", "B"}, {"n", 2}};
  ASSERT_TRUE(LocalNotifications::scheduleLocalNotification(a));
  ASSERT_TRUE(LocalNotifications::scheduleLocalNotification(b));
  // Scheduling a a second time adds a third entry instead of replacing the first, so the list
  // holds a, b, a.
  ASSERT_TRUE(LocalNotifications::scheduleLocalNotification(a));

  auto file = Value::fromFile(LocalNotifications::scheduleFile());
  ASSERT_TRUE(file);
  const Value& list = (*file)["scheduledLocalNotifications"];
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["repeatInterval"].asString(), "day");
  EXPECT_EQ(list[1]["userInfo"]["key"].asString(), "B");
  EXPECT_EQ(LocalNotifications::scheduledLocalNotifications()[1], b);

  // Both copies of a carry key A and are removed together, hence 2; the second call finds none
  // left.
  EXPECT_EQ(LocalNotifications::cancelLocalNotificationsWithUserInfo("key", Value("A")), 2);
  EXPECT_EQ(LocalNotifications::cancelLocalNotificationsWithUserInfo("key", Value("A")), 0);
  ASSERT_EQ(LocalNotifications::scheduledLocalNotifications().size(), 1u);
  EXPECT_TRUE(LocalNotifications::cancelLocalNotification(b));
  EXPECT_TRUE(LocalNotifications::scheduledLocalNotifications().empty());

  LocalNotifications::setApplicationIconBadgeNumber(4);
  EXPECT_EQ(LocalNotifications::applicationIconBadgeNumber(), 4);
  EXPECT_EQ((*Value::fromFile(LocalNotifications::scheduleFile()))["applicationIconBadgeNumber"].intValue(), 4);
}

TEST_F(LocalNotificationsTest, ADamagedScheduleFileStartsAnEmptySchedule) {
  // An unreadable file gives an empty list and badge 0 rather than an error, and the next schedule
  // writes a usable file over it.
  std::ofstream(LocalNotifications::scheduleFile()) << "not a property list";
  EXPECT_TRUE(LocalNotifications::scheduledLocalNotifications().empty());
  EXPECT_EQ(LocalNotifications::applicationIconBadgeNumber(), 0);
  ASSERT_TRUE(LocalNotifications::scheduleLocalNotification(LocalNotification{}));
  EXPECT_EQ(LocalNotifications::scheduledLocalNotifications().size(), 1u);
}

}  // namespace
