// The game's sound table over the sound engine on the loopback device: which
// file each effect number plays, the two user switches and their first-run
// defaults, and the background track.
#include <gtest/gtest.h>

#include <cmath>

#include "CDAudioManager.h"
#include "GameSound.h"
#include "SimpleAudioEngine.h"
#include "platform/AudioDevice.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

class GameSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setAudioDeviceMode(platform::AudioDeviceMode::Loopback);
    platform::Bundle::overrideResourcePath(std::string(QUORVIN_SOURCE_DIR) + "/Resources");
    resetSound();
  }
  void TearDown() override { resetSound(); }
  static void resetSound() {
    SimpleAudioEngine::end();
    GameSound::resetSwitches();
  }
  platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }
  // Whether the facade loaded the file (it does on the first play).
  static bool loaded(const std::string& file) {
    return CDAudioManager::existingManager() &&
           SimpleAudioEngine::sharedEngine()->bufferManager()->bufferForFile(file, false) != -1;
  }
  static double mixLevel(double seconds) {
    std::vector<float> mix = platform::renderAudioLoopback(static_cast<size_t>(seconds * platform::kLoopbackRate));
    double sum = 0;
    for (float v : mix) sum += double(v) * v;
    return mix.empty() ? 0.0 : std::sqrt(sum / mix.size());
  }

  testsupport::ScopedAppHome home_;
  GameSound& sound_ = *GameSound::instance();
};

}  // namespace

TEST_F(GameSoundTest, TheTableNamesEachEffect) {
  EXPECT_EQ(GameSound::fileForType(GameSound::kGameWin), "GameWin.wav");
  EXPECT_EQ(GameSound::fileForType(GameSound::kGameLose), "GameLose.wav");
  EXPECT_EQ(GameSound::fileForType(GameSound::kGameButton), "GameButton.wav");
  EXPECT_EQ(GameSound::fileForType(GameSound::kRollLudo), "RollLudo.wav");
  EXPECT_EQ(GameSound::fileForType(GameSound::kMoveLudo1), "moveLudo1Sound.wav");
  EXPECT_EQ(GameSound::fileForType(GameSound::kMoveLudo2), "moveLudo2Sound.wav");
  EXPECT_EQ(GameSound::fileForType(18), "moveTicTacToe.wav");
  EXPECT_EQ(GameSound::fileForType(19), "");
  EXPECT_EQ(GameSound::fileForType(-1), "");
  // Every effect the Ludo game plays ships in the app package.
  for (int type : {0, 2, 3, 4, 14, 15}) {
    EXPECT_FALSE(platform::Bundle::mainBundle().pathForResource(GameSound::fileForType(type)).empty()) << type;
  }
}

TEST_F(GameSoundTest, FirstRunWritesTheDefaultsAndLeavesLaterChoicesAlone) {
  EXPECT_FALSE(GameSound::effectsOn());
  EXPECT_FALSE(GameSound::musicOn());
  sound_.setPlaySound();
  sound_.setBackSound();
  EXPECT_EQ(defaults().objectForKey("PlaySoundKey"), platform::Value(1));
  EXPECT_EQ(defaults().objectForKey("BackgroundKey"), platform::Value(0));
  EXPECT_TRUE(GameSound::effectsOn());
  EXPECT_FALSE(GameSound::musicOn());
  EXPECT_FALSE(CDAudioManager::sharedManager()->isBackgroundMusicPlaying());

  defaults().setBool(false, "PlaySoundKey");  // the options screen turns effects off
  sound_.setPlaySound();
  EXPECT_EQ(defaults().integerForKey("PlaySoundKey"), 0);
  EXPECT_FALSE(GameSound::effectsOn());
  defaults().setInteger(2, "PlaySoundKey");
  sound_.setPlaySound();
  EXPECT_FALSE(GameSound::effectsOn()) << "on only when exactly 1";
}

TEST_F(GameSoundTest, AnEffectNumberPlaysItsFile) {
  sound_.setPlaySound();
  sound_.playSoundByType(GameSound::kMoveLudo1);
  EXPECT_TRUE(loaded("moveLudo1Sound.wav"));
  EXPECT_FALSE(loaded("moveLudo2Sound.wav"));
  EXPECT_GT(mixLevel(0.05), 0.01) << "the knock is heard";
  mixLevel(0.5);
  EXPECT_LT(mixLevel(0.05), 1e-6) << "and ends by itself";
}

TEST_F(GameSoundTest, NumbersOutsideTheTablePlayNothing) {
  sound_.setPlaySound();
  int missing = 0;
  {
    testsupport::LogCapture log;
    sound_.playSoundByType(19);
    sound_.playSoundByType(-1);
    missing = log.countContaining("Could not find file!");
  }
  EXPECT_LT(mixLevel(0.05), 1e-6);
  EXPECT_EQ(missing, 2);
}

TEST_F(GameSoundTest, WithEffectsOffTheEngineIsNotAsked) {
  defaults().setBool(false, "PlaySoundKey");
  sound_.setPlaySound();
  sound_.playSoundByType(GameSound::kMoveLudo1);
  sound_.playSound("GameWin.wav");
  EXPECT_EQ(CDAudioManager::existingManager(), nullptr);
  // Before the switches are loaded nothing sounds either, whatever the defaults say.
  GameSound::resetSwitches();
  defaults().setInteger(1, "PlaySoundKey");
  sound_.playSoundByType(GameSound::kGameWin);
  EXPECT_EQ(CDAudioManager::existingManager(), nullptr);
}

TEST_F(GameSoundTest, MusicSwitchStartsTheTrackAtAQuarterAndStopsIt) {
  defaults().setBool(true, "BackgroundKey");
  sound_.setBackSound();
  CDAudioManager* manager = CDAudioManager::sharedManager();
  EXPECT_TRUE(manager->isBackgroundMusicPlaying());
  EXPECT_EQ(manager->backgroundMusic()->audioSourceFilePath(), "GameBackground.mp3");
  EXPECT_EQ(manager->backgroundMusic()->numberOfLoops(), -1);
  EXPECT_FLOAT_EQ(manager->backgroundMusic()->volume(), 0.25f);
  EXPECT_GT(mixLevel(1.0), 0.001);

  defaults().setBool(false, "BackgroundKey");
  sound_.setBackSound();
  EXPECT_FALSE(manager->isBackgroundMusicPlaying());
  EXPECT_LT(mixLevel(0.2), 1e-6);
}
