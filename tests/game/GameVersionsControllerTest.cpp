// The update notice's bookkeeping over runs of the app, and the three-button
// alert wrapper that asks the user: which answer each button index gives, and
// that a wrapper gone before its alert is answered is not called.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameCommonView.h"
#include "GameVersionsController.h"
#include "platform/UIAlertView.h"
#include "platform/UserDefaults.h"
#include "support/TempDir.h"

namespace {

std::vector<std::string> gAnswers;

// The wrapper's delegate: records which callback it got.
class AnswerRecorder : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(AnswerRecorder)
  void ok() { gAnswers.push_back("update"); }
  void cancel() { gAnswers.push_back("cancel"); }
  void remind() { gAnswers.push_back("remind"); }
};

}  // namespace

OBJECT_DEFINE_CLASS(AnswerRecorder, platform::Object, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::Callback, "ok", &AnswerRecorder::ok);
  c.addMethod(platform::Purpose::Callback, "cancel", &AnswerRecorder::cancel);
  c.addMethod(platform::Purpose::Callback, "remind", &AnswerRecorder::remind);
})

namespace {

class GameVersionsControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::UIAlertView::removeAllAlerts(); }
  void TearDown() override {
    platform::UIAlertView::removeAllAlerts();
    gAnswers.clear();
  }
  // A new process's controller, reading what the user defaults hold now.
  static platform::Ptr<GameVersionsController> nextRun() {
    platform::Ptr<GameVersionsController> controller = platform::makeObject<GameVersionsController>();
    EXPECT_TRUE(controller->init());
    return controller;
  }

  testsupport::ScopedAppHome home_;
};

TEST_F(GameVersionsControllerTest, TheNoticeIsDueOncePerVersionUntilTheUserCancelsIt) {
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  platform::Ptr<GameVersionsController> run = nextRun();
  EXPECT_EQ(defaults.stringForKey("GAME_NEW_VERSION"), "1.0");  // the running version, seeded
  EXPECT_FALSE(run->isVersionsCmp()) << "nothing reported";

  struct Step {
    const char* reported;
    bool due;
    bool cancel;   // the user cancels the notice
    bool restart;  // the app starts again before the report
  };
  const Step steps[] = {
      {"1.0", false, false, false},                               // the running version
      {"", true, false, false},                                   // an empty version differs from every real one
      {"0.9", true, false, false},                                // older but different
      {"1.1", true, false, false},                                // due until cancelled
      {"1.1", true, false, true},                                 // still due in a later run
      {"1.1", true, true, false},                                 // cancelled now
      {"1.1", false, false, false}, {"1.1", false, false, true},  // and in later runs
      {"1.2", true, false, false},                                // a newer one is due again
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.reported);
    if (s.restart) run = nextRun();
    run->setNewVersions(s.reported);
    EXPECT_EQ(run->isVersionsCmp(), s.due);
    if (s.cancel) run->UpdateVersions();
  }
  EXPECT_EQ(defaults.stringForKey("GAME_NEW_VERSION"), "1.1");
  EXPECT_EQ(GameVersionsController::insert(), GameVersionsController::insert());
}

TEST_F(GameVersionsControllerTest, AlertButtonOneUpdatesTwoRemindsAnyOtherCancels) {
  platform::Ptr<AnswerRecorder> recorder = platform::makeObject<AnswerRecorder>();
  platform::Ptr<GameCommonView> wrapper = GameCommonView::node();
  wrapper->setDelegate(recorder.get(), "ok", "cancel", "remind");
  struct Case {
    int index;
    const char* answer;
  };
  for (const Case& c :
       {Case{1, "update"}, Case{2, "remind"}, Case{0, "cancel"}, Case{3, "cancel"}, Case{-1, "cancel"}}) {
    SCOPED_TRACE(c.index);
    gAnswers.clear();
    wrapper->initWithTitle("Title", std::nullopt, "Cancel", "Update", "Remind");
    platform::Ptr<platform::UIAlertView> alert(wrapper->alertView());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"Cancel", "Update", "Remind"}));
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    wrapper->showAlertView();
    EXPECT_EQ(wrapper->alertView(), nullptr) << "let go once shown";
    EXPECT_TRUE(alert->isVisible());
    alert->dismissWithClickedButtonIndex(c.index);
    EXPECT_EQ(gAnswers, std::vector<std::string>{c.answer});
    EXPECT_FALSE(alert->isVisible());
  }
}

TEST_F(GameVersionsControllerTest, AnUnshownAlertKeepsItsTitlesAndAGoneWrapperIsNotAnswered) {
  platform::Ptr<AnswerRecorder> recorder = platform::makeObject<AnswerRecorder>();
  platform::Ptr<GameCommonView> wrapper = GameCommonView::node();
  wrapper->setDelegate(recorder.get(), "ok", "cancel", "remind");
  wrapper->initWithTitle("First", "text", "C", "U", "R");
  wrapper->initWithTitle("Second", std::nullopt, "C2", "U2", "R2");
  ASSERT_NE(wrapper->alertView(), nullptr);
  EXPECT_EQ(wrapper->alertView()->title(), "First");
  EXPECT_EQ(wrapper->alertView()->message(), std::optional<std::string>("text"));
  wrapper->showAlertView();
  wrapper->initWithTitle("Second", std::nullopt, "C2", "U2", "R2");
  ASSERT_NE(wrapper->alertView(), nullptr);
  EXPECT_EQ(wrapper->alertView()->title(), "Second");

  platform::Ptr<platform::UIAlertView> shown = platform::UIAlertView::visibleAlerts().front();
  wrapper = nullptr;  // its owner went away while the alert is on the screen
  shown->dismissWithClickedButtonIndex(1);
  EXPECT_TRUE(gAnswers.empty());
  EXPECT_TRUE(platform::UIAlertView::visibleAlerts().empty());
}

}  // namespace
