/*
 * Drives the singleton turn controller and the suspender together against a temporary home folder.
 * A game is started on a recording screen, and the suspender saves it when the app goes to the
 * background. The tests check the board archive and the weekly reminder that saving schedules, and
 * that becoming active clears the badge and cancels only the reminder carrying this game's key.
 * TearDown unregisters both delegates and restores the path root because the singletons outlive
 * each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BoardTemporarySave.h"
#include "LudoRecordingScreen.h"
#include "ReadWritRecord.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/KeyedArchiver.h"
#include "platform/LocalNotifications.h"
#include "platform/Paths.h"
#include "support/TempDir.h"

namespace {

class BoardTemporarySaveTest : public ::testing::Test {
 protected:
  // Both are process-wide singletons, so the fixture holds references to them and each test's
  // delegate settings must be undone in TearDown.
  LudoPlayerController& controller = *LudoPlayerController::instance();
  BoardTemporarySave& suspender = *BoardTemporarySave::instance();
  LudoRecordingScreen screen;
  testsupport::TempDir home;

  // Points every path the game derives at this test's own folder, so the archive that
  // homeEventSave writes lands there.
  void SetUp() override { platform::Paths::overrideRoot(home.path()); }
  void TearDown() override {
    // Cleared first so that a later test's homeEventSave cannot reach a controller and screen
    // belonging to this one.
    suspender.set_boardTemporaryDelegate(nullptr);
    controller.setLayerDelegate(nullptr);
    platform::Paths::overrideRoot("");
  }

  // What the application delegate does on becoming active.
  void becomeActive() {
    platform::LocalNotifications::setApplicationIconBadgeNumber(0);
    // closeLocalPush removes the reminder keyed for this game; the first test shows that
    // notifications with another key, or with none, stay scheduled.
    suspender.closeLocalPush();
  }
};

TEST_F(BoardTemporarySaveTest, BackgroundAfterAThrowSuspendsTheGameAndSchedulesOneReminder) {
  ASSERT_TRUE(controller.gameStartWith(makeSeats({1, 1, 0, 0}, 0), &screen));
  suspender.set_boardTemporaryDelegate(&controller);

  suspender.homeEventSave();  // nothing played yet
  // With no step played there is nothing worth resuming, so neither a file is written nor a
  // reminder scheduled.
  EXPECT_FALSE(controller.isTemporaryFile());
  EXPECT_TRUE(platform::LocalNotifications::scheduledLocalNotifications().empty());

  controller.onUserDicePoint(3);  // a pass is a step too
  // Taken just before saving, so the reminder's fire date can be checked as one day (86400 s)
  // after it, give or take a minute.
  double before = platform::LocalNotifications::now().secondsSince2001;
  suspender.homeEventSave();
  ASSERT_TRUE(controller.isTemporaryFile());
  auto root =
      platform::KeyedUnarchiver::unarchiveObjectWithFile(ReadWritRecord::instance()->temporaryCurBoardFilePath());
  ASSERT_TRUE(root);
  EXPECT_EQ(root->size(), 432u);

  auto scheduled = platform::LocalNotifications::scheduledLocalNotifications();
  ASSERT_EQ(scheduled.size(), 1u);
  const platform::LocalNotification& reminder = scheduled[0];
  EXPECT_NEAR(reminder.fireDate.secondsSince2001, before + 86400.0, 60.0);
  EXPECT_EQ(reminder.repeatInterval, platform::CalendarUnit::Week);
  EXPECT_EQ(reminder.applicationIconBadgeNumber, 1);
  EXPECT_EQ(reminder.soundName, platform::LocalNotifications::kDefaultSoundName);
  // The package's own wording (its string tables ship with it).
  EXPECT_EQ(reminder.alertBody, platform::Bundle::mainBundle().localizedStringForKey("UnfinishedNotification", "", ""));
  EXPECT_NE(reminder.alertBody, "");
  EXPECT_FALSE(reminder.timeZone.empty());
  // This key is what closeLocalPush matches on when it cancels, as the notifications scheduled
  // below show.
  EXPECT_EQ(reminder.userInfo, platform::Value(platform::Value::Dictionary{{"key", "Quorvin"}}));

  // Another app's notification and one without a key survive becoming active.
  platform::LocalNotification other;
  other.userInfo = platform::Value::Dictionary{{"key", "SomethingElse"}};
  platform::LocalNotifications::scheduleLocalNotification(other);
  platform::LocalNotifications::scheduleLocalNotification(platform::LocalNotification{});
  platform::LocalNotifications::setApplicationIconBadgeNumber(1);  // the reminder fired

  becomeActive();
  EXPECT_EQ(platform::LocalNotifications::applicationIconBadgeNumber(), 0);
  auto left = platform::LocalNotifications::scheduledLocalNotifications();
  // The reminder is gone; the one with another key and the keyless one remain, in the order they
  // were scheduled.
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0], other);
}

TEST_F(BoardTemporarySaveTest, NothingIsSuspendedWithoutADelegateOrAfterTheGameIsOver) {
  ASSERT_TRUE(controller.gameStartWith(makeSeats({2, 2, 0, 0}, 0), &screen));
  // A computer throw before the delegate is set still plays a step, so the save below can be
  // skipped only because the delegate is missing.
  screen.rollForComputer([] { return 2; });
  suspender.homeEventSave();  // no game screen registered
  EXPECT_FALSE(controller.isTemporaryFile());

  suspender.set_boardTemporaryDelegate(&controller);
  // A fixed seed makes the game reach a winner the same way every run; the assert after the loop
  // catches the case where the 20000-throw cap is hit first.
  platform::seedArc4randomForTesting(3);
  for (int i = 0; i < 20000 && !screen.winner; ++i) screen.rollForComputer(platformDie);
  ASSERT_TRUE(screen.winner);
  suspender.homeEventSave();
  // A finished game has nothing to resume, so neither a file nor a reminder appears.
  EXPECT_FALSE(controller.isTemporaryFile());
  EXPECT_TRUE(platform::LocalNotifications::scheduledLocalNotifications().empty());
}

TEST_F(BoardTemporarySaveTest, ReminderTextComesFromTheStringTable) {
  // A throwaway package whose English string table supplies the reminder text; the overrides are
  // undone right after openLocalPush, because the text is read when the reminder is scheduled.
  testsupport::TempDir package;
  package.write("Info.plist", platform::Value(platform::Value::Dictionary{{"CFBundleExecutable", "Quorvin"}}).toXML());
  package.write("en.lproj/Localizable.strings",
                "/* reminder */\n\"UnfinishedNotification\" = \"Your game is waiting\";\n");
  platform::DeviceConfig english;
  english.preferredLanguages = std::vector<std::string>{"en"};
  platform::Device::configure(english);
  platform::Bundle::overrideResourcePath(package.path());
  // Schedules the reminder directly, with no game or delegate involved.
  suspender.openLocalPush();
  platform::Bundle::overrideResourcePath("");
  platform::Device::resetConfiguration();
  auto scheduled = platform::LocalNotifications::scheduledLocalNotifications();
  ASSERT_EQ(scheduled.size(), 1u);
  EXPECT_EQ(scheduled[0].alertBody, "Your game is waiting");
}

}  // namespace
