// The options screen over the real layout: the seven switches show and store
// their settings (the sound switches at once, the music one starting and
// stopping the track at once, the rest on back), the radio groups store their
// remembered choices on back, and the back button returns to the game that
// pushed the screen or slides the main menu in from the left.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "CCMenuEX/CCMenuItemButton.h"
#include "CDAudioManager.h"
#include "GameMainLayer.h"
#include "GameSound.h"
#include "OptionLayer.h"
#include "ShellScreenFixture.h"
#include "SimpleAudioEngine.h"
#include "platform/AudioDevice.h"

namespace {

// The options screen, keeping its switches and buttons by layout name.
class RecordingOptionLayer : public OptionLayer {
 public:
  static platform::Ptr<RecordingOptionLayer> node() { return create<RecordingOptionLayer>(); }
  void onItemCreated(CCMenuItemToggle* item, const std::string& name) override {
    switches[name] = item;
    OptionLayer::onItemCreated(item, name);
  }
  void onButtonCreated(CCMenuItemButton* button, const std::string& name) override { buttons[name] = button; }
  std::map<std::string, CCMenuItemToggle*> switches;
  std::map<std::string, CCMenuItemButton*> buttons;
};

struct SwitchCase {
  const char* name;
  const char* key;
  bool storedAtOnce;
};

const SwitchCase kSwitches[] = {
    {"switch_BackMusic", "BackgroundKey", true},
    {"switch_Options", "PlaySoundKey", true},
    {"switch_ForcedJump", "CheckersForceJump", false},
    {"switch_BoardInfo", "GameInfoKey", false},
    {"switch_ValidPos", "ValidPosKey", false},
    {"switch_ClockTime", "ClockTimeKey", false},
    {"switch_OffestSetting", "GomokuOffsetSetting", false},
};

class OptionLayerTest : public shelltest::ShellScreenFixture {
 protected:
  void SetUp() override {
    platform::setAudioDeviceMode(platform::AudioDeviceMode::Loopback);
    resetSound();
    ShellScreenFixture::SetUp();
  }
  void TearDown() override {
    ShellScreenFixture::TearDown();
    resetSound();
  }
  static void resetSound() {
    SimpleAudioEngine::end();
    GameSound::resetSwitches();
  }

  // A running game scene (the stand-in screen) with the options pushed over
  // it, as the game screen opens them.
  RecordingOptionLayer* openFromGame() {
    defaults().setInteger(OptionLayer::kFromGame, "QuorvinSetting");
    platform::Ptr<RecordingOptionLayer> layer = RecordingOptionLayer::node();
    pushOverGame(layer.get());
    return layer.get();
  }
  void back(RecordingOptionLayer* options) {
    ASSERT_TRUE(options->buttons.count("HelpBack"));
    options->buttons["HelpBack"]->activate();
    stepFrames(2);
  }
};

TEST_F(OptionLayerTest, SwitchesShowTheirSettingsAndStoreThemAtOnceOrOnBack) {
  for (const SwitchCase& s : kSwitches) defaults().setBool(false, s.key);
  RecordingOptionLayer* options = openFromGame();
  ASSERT_NE(options, nullptr);
  for (const SwitchCase& s : kSwitches) {
    SCOPED_TRACE(s.name);
    ASSERT_TRUE(options->switches.count(s.name));
    CCMenuItemToggle* toggle = options->switches[s.name];
    EXPECT_EQ(toggle->selectedIndex(), 0u);
    const int before = clicks;
    toggle->activate();
    EXPECT_EQ(clicks - before, 1) << "one click announcement";
    EXPECT_EQ(toggle->selectedIndex(), 1u);
    EXPECT_EQ(defaults().boolForKey(s.key), s.storedAtOnce);
  }
  back(options);
  for (const SwitchCase& s : kSwitches) EXPECT_TRUE(defaults().boolForKey(s.key)) << s.key;

  // The next opening shows what was stored.
  options = openFromGame();
  ASSERT_NE(options, nullptr);
  for (const SwitchCase& s : kSwitches) EXPECT_EQ(options->switches[s.name]->selectedIndex(), 1u) << s.name;
}

TEST_F(OptionLayerTest, TheMusicSwitchStartsAndStopsTheTrackAtOnce) {
  defaults().setBool(false, "BackgroundKey");
  RecordingOptionLayer* options = openFromGame();
  ASSERT_NE(options, nullptr);
  CCMenuItemToggle* music = options->switches["switch_BackMusic"];
  ASSERT_NE(music, nullptr);
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    music->activate();
    EXPECT_EQ(defaults().boolForKey("BackgroundKey"), on);
    EXPECT_EQ(GameSound::musicOn(), on);
    EXPECT_EQ(CDAudioManager::sharedManager()->isBackgroundMusicPlaying(), on);
  }
}

TEST_F(OptionLayerTest, RadioGroupsStoreTheirRememberedChoicesOnBack) {
  // The screen kit remembers a group's choice under the executable name, its
  // variant (0) and the group name; the third item is choice 2.
  defaults().setInteger(2, "Quorvin0timing");
  defaults().setInteger(1, "Quorvin0overtime");
  defaults().removeObjectForKey("Quorvin0piece");
  defaults().removeObjectForKey("BasePieceKey");
  RecordingOptionLayer* options = openFromGame();
  ASSERT_NE(options, nullptr);
  back(options);
  EXPECT_EQ(defaults().objectForKey("LimitTimeKey"), platform::Value(2));
  EXPECT_EQ(defaults().objectForKey("AddToTimeKey"), platform::Value(1));
  EXPECT_EQ(defaults().objectForKey("BasePieceKey"), platform::Value(0)) << "written although it has no default";
}

TEST_F(OptionLayerTest, BackReturnsToTheSameGameOrSlidesTheMenuInFromTheLeft) {
  RecordingOptionLayer* options = openFromGame();
  ASSERT_NE(options, nullptr);
  CCScene* gameScene = game.get();
  // Two quick clicks leave the options only once.
  options->buttons["HelpBack"]->activate();
  options->buttons["HelpBack"]->activate();
  stepFrames(2);
  EXPECT_EQ(director->runningScene(), gameScene) << "the same game, not a new one";
  EXPECT_NE(find<ShellTestSettingLayer>(), nullptr);

  // Opened from the menu, which replaced itself with the options.
  defaults().setInteger(OptionLayer::kFromMainMenu, "QuorvinSetting");
  platform::Ptr<RecordingOptionLayer> fromMenu = RecordingOptionLayer::node();
  ASSERT_NE(fromMenu, nullptr);
  platform::Ptr<CCScene> scene = CCScene::node();
  scene->addChild(fromMenu.get());
  director->replaceScene(scene.get());
  stepFrames(2);
  back(fromMenu.get());
  EXPECT_EQ(transitionName(), "CCTransitionSlideInL");
  finishTransition();
  EXPECT_NE(find<GameMainLayer>(), nullptr);
}

}  // namespace
