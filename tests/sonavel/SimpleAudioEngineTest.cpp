// The facade the game uses: effects by file name, music forwarding, switches,
// and the engine that has no device.
#include <functional>

#include "CDAudioManager.h"
#include "SimpleAudioEngine.h"
#include "SoundTestSupport.h"

using namespace soundtest;

namespace {

// Each test reaches the shared facade, SimpleAudioEngine::sharedEngine(), and the manager behind
// it.
class SimpleAudioEngineTest : public SoundTest {};

}  // namespace

TEST_F(SimpleAudioEngineTest, EffectsFromThePackagePlayOnSourcesInTurn) {
  SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
  // The first playEffect loads the file, which takes buffer 0. Both plays return source ids, and
  // the second gets a different source.
  uint32_t first = sae->playEffect("moveLudo1Sound.wav");
  uint32_t second = sae->playEffect("moveLudo1Sound.wav");
  EXPECT_LT(first, kCDMutedResult);
  EXPECT_LT(second, kCDMutedResult);
  EXPECT_NE(first, second) << "source ids, not buffer ids";
  // A lookup with false reports the file's buffer id, or -1 when the file has no buffer.
  EXPECT_EQ(sae->bufferManager()->bufferForFile("moveLudo1Sound.wav", false), 0);
  EXPECT_GT(render(0.05).rms(), 0.01);
  // Stopping both sources by the ids playEffect returned silences the mix.
  sae->stopEffect(first);
  sae->stopEffect(second);
  EXPECT_LT(render(0.05).rms(), 1e-6);
}

TEST_F(SimpleAudioEngineTest, AMissingFileIsTriedAgainOnEveryPlay) {
  SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
  LogCapture log;
  // No buffer is kept for a file that failed to load. Each play tries it again and logs the
  // null-data line again, so two plays give two lines.
  EXPECT_EQ(sae->playEffect("GameTie.wav"), kCDMutedResult);
  EXPECT_EQ(sae->playEffect("GameTie.wav"), kCDMutedResult);
  EXPECT_EQ(log.countContaining("Vesprel::CDSoundEngine Buffer data is null!"), 2);
  // An empty name logs "Could not find file!" rather than the null-data line.
  EXPECT_EQ(sae->playEffect(""), kCDMutedResult);
  EXPECT_TRUE(log.contains("Vesprel::CDSoundEngine Could not find file!"));
  // A failed preload is logged, and the file still has no buffer.
  sae->preloadEffect("GameTie.wav");
  EXPECT_TRUE(log.contains("Vesprel::SimpleAudioEngine sound failed to preload GameTie.wav"));
  EXPECT_EQ(sae->bufferManager()->bufferForFile("GameTie.wav", false), -1);
}

TEST_F(SimpleAudioEngineTest, DisabledFacadeLoadsButAnswersMuted) {
  SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
  // The facade's switch is forwarded to the effects engine.
  sae->setEnabled(false);
  EXPECT_FALSE(CDAudioManager::sharedManager()->soundEngine()->enabled());
  EXPECT_EQ(sae->playEffect("GameButton.wav"), kCDMutedResult);
  // With the engine disabled the play answers muted, yet the file is still loaded into buffer 0.
  EXPECT_EQ(sae->bufferManager()->bufferForFile("GameButton.wav", false), 0) << "the buffer was loaded";
  sae->setEnabled(true);
  EXPECT_LT(sae->playEffect("GameButton.wav"), kCDMutedResult);
}

TEST_F(SimpleAudioEngineTest, SwitchesAndVolumesForwardOnlyChanges) {
  SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
  CDAudioManager* manager = CDAudioManager::sharedManager();
  // The manager is muted directly, so the facade's own mute value is still false.
  manager->setMute(true);  // behind the facade's back
  // Setting the facade to the value it already holds forwards nothing, and the manager stays
  // muted.
  sae->setMute(false);     // the facade's own value: nothing is forwarded
  EXPECT_TRUE(manager->mute());
  // A true change followed by a false change does reach the manager and unmutes it.
  sae->setMute(true);
  sae->setMute(false);
  EXPECT_FALSE(manager->mute());

  // The effects volume becomes the effects engine's master gain.
  sae->setEffectsVolume(0.6f);
  EXPECT_FLOAT_EQ(sae->effectsVolume(), 0.6f);
  EXPECT_FLOAT_EQ(manager->soundEngine()->masterGain(), 0.6f);
  // The music volume is forwarded to the manager's background music player.
  sae->setBackgroundMusicVolume(0.25f);
  EXPECT_FLOAT_EQ(manager->backgroundMusic()->volume(), 0.25f);
  EXPECT_FLOAT_EQ(sae->backgroundMusicVolume(), 0.25f);
}

TEST_F(SimpleAudioEngineTest, MusicCallsGoToTheManager) {
  SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
  EXPECT_TRUE(sae->willPlayBackgroundMusic());
  // Called without a loop flag, the music loops without end, which shows as numberOfLoops() -1.
  sae->playBackgroundMusic("GameBackground.mp3");
  EXPECT_TRUE(sae->isBackgroundMusicPlaying());
  EXPECT_EQ(CDAudioManager::sharedManager()->backgroundMusic()->numberOfLoops(), -1);
  sae->pauseBackgroundMusic();
  EXPECT_FALSE(sae->isBackgroundMusicPlaying());
  sae->resumeBackgroundMusic();
  EXPECT_TRUE(sae->isBackgroundMusicPlaying());
  sae->stopBackgroundMusic();
  EXPECT_FALSE(sae->isBackgroundMusicPlaying());
}

TEST_F(SimpleAudioEngineTest, EndBuildsEverythingAnew) {
  SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
  // Building a second SimpleAudioEngine outside sharedEngine is an assertion failure.
  EXPECT_THROW(platform::makeObject<SimpleAudioEngine>(), platform::AssertionFailure);
  sae->preloadEffect("GameWin.wav");
  CDSoundEngine* engine = CDAudioManager::sharedManager()->soundEngine();
  EXPECT_TRUE(engine->validateBufferId(0));
  // end() tears down the manager. The next sharedEngine call builds everything anew, so earlier
  // buffers are gone and files are loaded again when asked for.
  SimpleAudioEngine::end();
  EXPECT_EQ(CDAudioManager::existingManager(), nullptr);
  sae = SimpleAudioEngine::sharedEngine();
  EXPECT_EQ(sae->bufferManager()->bufferForFile("GameWin.wav", false), -1) << "loaded again on demand";
  EXPECT_FALSE(CDAudioManager::sharedManager()->soundEngine()->validateBufferId(0));
}

TEST_F(SimpleAudioEngineTest, LockedSourceForAFile) {
  SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
  // A file that cannot be loaded gives no locked source.
  EXPECT_EQ(sae->soundSourceForFile("GameTie.wav"), nullptr);
  platform::Ptr<CDSoundSource> source = sae->soundSourceForFile("RollLudo.wav");
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->play());
  EXPECT_TRUE(source->isPlaying());
  EXPECT_GT(render(0.1).rms(), 0.01);
  // Unloading the file stops the locked source playing its buffer and drops the file's buffer.
  sae->unloadEffect("RollLudo.wav");
  EXPECT_FALSE(source->isPlaying()) << "unloading stops what plays the buffer";
  EXPECT_EQ(sae->bufferManager()->bufferForFile("RollLudo.wav", false), -1);
}

TEST_F(SimpleAudioEngineTest, WithoutADeviceEveryPlayAnswersMuted) {
  // The device mode is set before sharedEngine is called in this test, so the engine it builds
  // finds no device.
  platform::setAudioDeviceMode(platform::AudioDeviceMode::None);
  SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
  CDSoundEngine* engine = CDAudioManager::sharedManager()->soundEngine();
  EXPECT_FALSE(engine->functioning());
  for (const char* name : {"GameWin.wav", "GameButton.wav", "moveLudo1Sound.wav", "GameTie.wav", ""}) {
    EXPECT_EQ(sae->playEffect(name), kCDMutedResult) << name;
  }
  EXPECT_EQ(sae->soundSourceForFile("GameWin.wav"), nullptr);
  // Music has nothing to play through either, and says so without failing.
  LogCapture log;
  // Music on a missing device logs the player error and does not play, without failing.
  sae->playBackgroundMusic("GameBackground.mp3", true);
  EXPECT_FALSE(sae->isBackgroundMusicPlaying());
  EXPECT_TRUE(log.contains("Vesprel::CDLongAudioSource - Error initialising audio player: "));
  // The switches and the volume are kept for a device that never came.
  sae->setMute(true);
  sae->setEnabled(false);
  sae->setEffectsVolume(0.5f);
  EXPECT_TRUE(sae->mute());
  EXPECT_TRUE(engine->mute());
  EXPECT_FALSE(sae->enabled());
  EXPECT_FALSE(engine->enabled());
  EXPECT_FLOAT_EQ(sae->effectsVolume(), 0.5f);
  EXPECT_EQ(sae->playEffect("GameWin.wav"), kCDMutedResult);
  EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kCDMutedResult);
}

// Music plays on its own player: the effects volume and the effects engine's
// own mute leave it as it was; the facade's mute silences both.
TEST_F(SimpleAudioEngineTest, EffectsVolumeAndEngineMuteLeaveTheMusicAlone) {
  // A one-second 330 Hz tone written to a temporary WAV to serve as steady music.
  std::string track = dir_.file("steady.wav");
  ASSERT_TRUE(writeSound(track, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, sine(330, 1.0, 44100)));
  SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
  CDSoundEngine* engine = CDAudioManager::sharedManager()->soundEngine();
  sae->playBackgroundMusic(track, true);
  // The first 0.2 s lets the music start before the reference level is measured.
  render(0.2);
  double level = render(0.5).rms();
  ASSERT_GT(level, 0.1);
  struct Case {
    const char* change;
    // Each case makes one change, checks the music level against the reference, then undoes the
    // change and checks the level comes back.
    std::function<void(bool)> apply;  // true changes, false changes back
    double musicLevel;                // of the level before the change
  } cases[] = {
      {"effects volume 0", [&](bool on) { sae->setEffectsVolume(on ? 0.0f : 1.0f); }, 1.0},
      {"effects volume 0.1", [&](bool on) { sae->setEffectsVolume(on ? 0.1f : 1.0f); }, 1.0},
      {"the effects engine muted", [&](bool on) { engine->setMute(on); }, 1.0},
      {"the effects engine disabled", [&](bool on) { engine->setEnabled(!on); }, 1.0},
      {"the facade muted", [&](bool on) { sae->setMute(on); }, 0.0},
      {"music volume 0.25", [&](bool on) { sae->setBackgroundMusicVolume(on ? 0.25f : 1.0f); }, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    c.apply(true);
    render(0.05);  // OpenAL takes a change over a few milliseconds
    // A ratio near musicLevel, within 0.02, shows the change reached the music or left it alone as
    // expected.
    EXPECT_NEAR(render(0.5).rms() / level, c.musicLevel, 0.02);
    c.apply(false);
    render(0.05);
    EXPECT_NEAR(render(0.5).rms() / level, 1.0, 0.02);
  }
  // The effects still follow their own volume.
  sae->stopBackgroundMusic();
  render(0.05);
  // At effects volume 0 the play still gets a source but is silent. Raising the volume back to 1
  // makes the same effect audible.
  sae->setEffectsVolume(0.0f);
  EXPECT_LT(sae->playEffect("GameWin.wav"), kCDMutedResult);
  EXPECT_LT(render(0.1).rms(), 1e-6);
  sae->setEffectsVolume(1.0f);
  EXPECT_GT(render(0.1).rms(), 0.01);
}
