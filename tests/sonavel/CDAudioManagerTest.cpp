// The audio manager and the music channel: modes and the audio session, the
// background track on the loopback device, mute and enabled, interruptions
// and their recovery, the resign policy, and the singleton's life.
#include <AL/alc.h>

#include "CDAudioManager.h"
#include "CDLongAudioSourceFader.h"
#include "SoundTestSupport.h"
#include "platform/NotificationCenter.h"

using namespace soundtest;

namespace {

// Exercises the shared audio manager and its background-music channel on a loopback device,
// rendering the mix and checking its level, position and pitch. Tests reach the manager through
// sharedManager, which builds it on first use from the mode last given to configure and sets the
// session category from that mode and from whether other audio is playing. Tests drive the
// process-wide audio session directly, setting other audio, routes, refusals and interruptions on
// it, and watch the manager and its channel react. Channel 0 is the background-music source, and
// the completion callback, the file-change delegate and the resign notices are the hooks observed.
const char* kTrack = "GameBackground.mp3";

// Adds a shortcut to the process-wide audio session and a maker for a short 330 Hz mono 16-bit WAV
// tone in the test's temporary directory.
class CDAudioManagerTest : public SoundTest {
 protected:
  platform::AudioSession& session() { return platform::AudioSession::sharedInstance(); }
  // A short looping tone of our own, for tests that need to hear the end.
  std::string shortTrack(double seconds = 0.3) {
    // Every call rewrites the same short.wav, so loading shortTrack twice loads the same path both
    // times.
    std::string path = dir_.file("short.wav");
    writeSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, sine(330, seconds, 44100));
    return path;
  }
};

// Listens for the end of the background music.
class CompletionListener : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CompletionListener)
  void musicDone() { ++calls; }
  int calls = 0;
};
// Registers musicDone as a callback by name, which is how the manager reaches it from the string
// passed to setBackgroundMusicCompletionListener.
OBJECT_DEFINE_CLASS(CompletionListener, platform::Object, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::Callback, "musicDone", &CompletionListener::musicDone);
})

}  // namespace

TEST_F(CDAudioManagerTest, DefaultModePlaysMusicWhenNoOtherAudioPlays) {
  // The observer is added before the first sharedManager call because the initialised notice has
  // already gone out by the time that call returns; a count of one shows it went out once.
  int announced = 0;
  platform::NotificationCenter::defaultCenter().addObserver(this, kCDN_AudioManagerInitialised,
                                                            [&](const platform::Notification&) { ++announced; });
  CDAudioManager* manager = CDAudioManager::sharedManager();
  // Removed at once because the lambda holds a reference to the local counter.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(manager->mode(), kCDModeMusicIfNoOtherAudio);
  EXPECT_TRUE(manager->willPlayBackgroundMusic());
  EXPECT_EQ(session().category(), platform::kAudioSessionCategorySoloAmbient);
  EXPECT_EQ(CDAudioManager::sharedManagerState(), kCDManagerInitialised);
  EXPECT_TRUE(manager->soundEngine()->functioning());
  // Channel 0 is the background-music source itself, channel 1 is a long source without the music
  // flag, and index 2 is out of range and trips an assertion.
  EXPECT_EQ(manager->audioSourceForChannel(0), manager->backgroundMusic());
  EXPECT_TRUE(manager->backgroundMusic()->backgroundMusic());
  EXPECT_FALSE(manager->audioSourceForChannel(1)->backgroundMusic());
  EXPECT_THROW(manager->audioSourceForChannel(2), platform::AssertionFailure);
}

TEST_F(CDAudioManagerTest, ModesChooseCategoryAndMusicPermission) {
  struct Case {
    int mode;
    bool otherAudio;
    const char* category;
    bool music;
  } cases[] = {
      {kCDModeEffectsOnly, false, platform::kAudioSessionCategoryAmbient, false},
      {kCDModeEffectsAndMusic, true, platform::kAudioSessionCategorySoloAmbient, true},
      {kCDModeMusicIfNoOtherAudio, false, platform::kAudioSessionCategorySoloAmbient, true},
      {kCDModeMusicIfNoOtherAudio, true, platform::kAudioSessionCategoryAmbient, false},
      {kCDModePlayback, false, platform::kAudioSessionCategoryPlayback, true},
      {kCDModePlayAndRecord, false, platform::kAudioSessionCategoryPlayAndRecord, true},
      {42, true, platform::kAudioSessionCategoryAmbient, false},
  };
  CDAudioManager* manager = CDAudioManager::sharedManager();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Other audio is set before the mode because MusicIfNoOtherAudio reads it when chosen: with
    // none it takes solo ambient and allows music, with some it falls back to ambient and refuses.
    // A mode outside the named ones, such as 42, gets ambient and no music.
    session().setOtherAudioPlaying(c.otherAudio);
    manager->setMode(c.mode);
    EXPECT_EQ(session().category(), c.category);
    EXPECT_EQ(manager->willPlayBackgroundMusic(), c.music);
  }
  LogCapture log;
  // With the session refusing categories, audioSessionSetCategory returns false and logs the
  // category it tried.
  session().setRefuseCategory(true);
  EXPECT_FALSE(manager->audioSessionSetCategory(platform::kAudioSessionCategoryPlayback));
  EXPECT_TRUE(
      log.contains("Vesprel::CDAudioManager - Audio session set category AVAudioSessionCategoryPlayback failed"));
}

TEST_F(CDAudioManagerTest, ConfigureCountsOnlyForTheNextManager) {
  // configure only sets the mode for a manager not yet built; the later kCDModePlayback call has
  // no effect until end() drops the manager and the next sharedManager builds a fresh one.
  CDAudioManager::configure(kCDModeEffectsOnly);
  EXPECT_EQ(CDAudioManager::sharedManager()->mode(), kCDModeEffectsOnly);
  CDAudioManager::configure(kCDModePlayback);
  EXPECT_EQ(CDAudioManager::sharedManager()->mode(), kCDModeEffectsOnly);
  CDAudioManager::end();
  EXPECT_EQ(CDAudioManager::sharedManager()->mode(), kCDModePlayback);
}

TEST_F(CDAudioManagerTest, OneManagerAtATimeAndEndBuildsANewOne) {
  CDAudioManager* first = CDAudioManager::sharedManager();
  EXPECT_EQ(CDAudioManager::sharedManager(), first);
  try {
    // Reaching FAIL would mean a second manager was built; the expected path throws
    // AssertionFailure with the singleton message.
    auto second = platform::makeObject<CDAudioManager>();
    FAIL() << "a second manager was allocated";
  } catch (const platform::AssertionFailure& e) {
    EXPECT_NE(std::string(e.what()).find("Attempted to allocate a second instance of a singleton."), std::string::npos);
  }
  // After end() there is no existing manager, and sharedManager builds a new one rather than
  // returning null.
  CDAudioManager::end();
  EXPECT_EQ(CDAudioManager::existingManager(), nullptr);
  EXPECT_NE(CDAudioManager::sharedManager(), nullptr);
}

TEST_F(CDAudioManagerTest, TheGameTrackLoopsAtAQuarterVolumePausesAndRewinds) {
  CDAudioManager* manager = CDAudioManager::sharedManager();
  manager->playBackgroundMusic(kTrack, true);
  CDLongAudioSource* music = manager->backgroundMusic();
  ASSERT_NE(music->audioSourcePlayer(), nullptr);
  EXPECT_TRUE(manager->isBackgroundMusicPlaying());
  // Passing true for looping gives a loop count of -1, and the track is still heard after more
  // than one full pass below.
  EXPECT_EQ(music->numberOfLoops(), -1);
  // The full-volume RMS is the reference; RMS scales linearly with gain, so volume 0.25 should
  // give about a quarter of it, e.g. 0.1 against 0.4.
  double full = render(2.0).rms();
  EXPECT_GT(full, 0.01);
  music->setVolume(0.25f);
  EXPECT_FLOAT_EQ(music->audioSourcePlayer()->volume(), 0.25f);
  Mix quarter = render(2.0);
  EXPECT_NEAR(quarter.rms() / full, 0.25, 0.1);

  // The track is about 12.9 s long: 20 s later it is still playing, from the start again.
  render(16.0);
  EXPECT_TRUE(manager->isBackgroundMusicPlaying());
  EXPECT_GT(render(1.0).rms(), 0.001);
  // By now 2 + 2 + 16 + 1 = 21 s have been rendered, and 21 − 12.9 ≈ 8.1 s into the second pass,
  // so a position between 5 and 9 s shows the track wrapped and kept going.
  double position = music->audioSourcePlayer()->currentTime();
  EXPECT_GT(position, 5.0);
  EXPECT_LT(position, 9.0);

  manager->pauseBackgroundMusic();
  EXPECT_FALSE(manager->isBackgroundMusicPlaying());
  // A paused player must give silence below 1e-6 RMS, not merely a quieter signal.
  EXPECT_LT(render(0.5).rms(), 1e-6);
  manager->rewindBackgroundMusic();
  EXPECT_NEAR(music->audioSourcePlayer()->currentTime(), 0.0, 0.01);
  manager->resumeBackgroundMusic();
  EXPECT_TRUE(manager->isBackgroundMusicPlaying());
  render(1.0);
  // From a rewound position, one rendered second puts the player at about 1.0 s, within 0.15.
  EXPECT_NEAR(music->audioSourcePlayer()->currentTime(), 1.0, 0.15);
  manager->stopBackgroundMusic();
  EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

TEST_F(CDAudioManagerTest, PlayingTheLoadedTrackAgainRestartsIt) {
  CDAudioManager* manager = CDAudioManager::sharedManager();
  manager->playBackgroundMusic(kTrack, true);
  platform::AudioPlayer* player = manager->backgroundMusic()->audioSourcePlayer();
  render(3.0);
  EXPECT_GT(player->currentTime(), 2.5);
  // Asking for the file already loaded keeps its player and starts it again from the beginning
  // instead of continuing from past 2.5 s.
  manager->playBackgroundMusic(kTrack, true);
  EXPECT_EQ(manager->backgroundMusic()->audioSourcePlayer(), player) << "same file, same player";
  EXPECT_LT(player->currentTime(), 0.05);
  EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

TEST_F(CDAudioManagerTest, ATrackPlayedOnceEndsAndTellsTheListener) {
  CDAudioManager* manager = CDAudioManager::sharedManager();
  auto listener = platform::makeObject<CompletionListener>();
  manager->setBackgroundMusicCompletionListener(listener.get(), "musicDone");
  // The 0.3 s tone played once runs out well within the 0.6 s render.
  manager->playBackgroundMusic(shortTrack(0.3), false);
  render(0.6);
  EXPECT_FALSE(manager->isBackgroundMusicPlaying());
  // The callback is posted to the main queue, not called during rendering, so it arrives only when
  // that queue is drained.
  EXPECT_EQ(listener->calls, 0) << "told on the director's thread";
  platform::mainQueue().drain();
  EXPECT_EQ(listener->calls, 1);
  // Detaches the listener before its object is released at the end of the test.
  manager->setBackgroundMusicCompletionListener(nullptr, "");
}

TEST_F(CDAudioManagerTest, WithOtherAudioPlayingTheTrackLoadsButStaysSilent) {
  // Set before the manager is built, so its first mode choice already picks the ambient category
  // and refuses music.
  session().setOtherAudioPlaying(true);
  CDAudioManager* manager = CDAudioManager::sharedManager();
  EXPECT_FALSE(manager->willPlayBackgroundMusic());
  EXPECT_EQ(session().category(), platform::kAudioSessionCategoryAmbient);
  manager->playBackgroundMusic(kTrack, true);
  // The track is still loaded with its endless loop count, but neither play nor resume starts it
  // while music is refused.
  EXPECT_NE(manager->backgroundMusic()->audioSourcePlayer(), nullptr);
  EXPECT_EQ(manager->backgroundMusic()->numberOfLoops(), -1);
  EXPECT_FALSE(manager->isBackgroundMusicPlaying());
  manager->resumeBackgroundMusic();
  EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

TEST_F(CDAudioManagerTest, MuteKeepsMusicSilentWhateverIsLoaded) {
  CDAudioManager* manager = CDAudioManager::sharedManager();
  // Muting the manager mutes the engine as well, and no later play or resume starts the music.
  manager->setMute(true);
  EXPECT_TRUE(manager->soundEngine()->mute());
  manager->playBackgroundMusic(kTrack, true);
  EXPECT_FALSE(manager->isBackgroundMusicPlaying());
  manager->resumeBackgroundMusic();
  EXPECT_FALSE(manager->isBackgroundMusicPlaying());

  // A channel muted on its own keeps a newly loaded track at volume 0.
  CDLongAudioSource* music = manager->backgroundMusic();
  // The channel keeps the 0.4 while its player sits at 0; unmuting the manager puts the stored 0.4
  // on the player and sound returns.
  music->setVolume(0.4f);
  music->load(shortTrack());
  EXPECT_FLOAT_EQ(music->audioSourcePlayer()->volume(), 0.0f);
  music->play();
  // play() is accepted, yet the muted player renders silence until setMute(false).
  EXPECT_LT(render(0.2).rms(), 1e-6);
  manager->setMute(false);
  EXPECT_FLOAT_EQ(music->audioSourcePlayer()->volume(), 0.4f);
  EXPECT_GT(render(0.1).rms(), 0.01);
}

TEST_F(CDAudioManagerTest, TheEnabledSwitchReachesEngineAndChannels) {
  CDAudioManager* manager = CDAudioManager::sharedManager();
  manager->playBackgroundMusic(kTrack, true);
  render(1.0);
  // Disabling reaches both the engine flag and the music channel, which was playing for one second
  // before.
  manager->setEnabled(false);
  EXPECT_FALSE(manager->soundEngine()->enabled());
  CDLongAudioSource* music = manager->backgroundMusic();
  EXPECT_FALSE(music->isPlaying());
  EXPECT_NEAR(music->audioSourcePlayer()->currentTime(), 0.0, 0.01) << "paused and rewound";
  EXPECT_FALSE(music->play());
  EXPECT_FALSE(music->isPlaying());
  music->resume();  // plays whether or not the channel is enabled
  EXPECT_TRUE(music->isPlaying());
  manager->setEnabled(true);
  EXPECT_TRUE(manager->soundEngine()->enabled());
}

namespace {
// Counts file-change callbacks so a real load can be told apart from a reload of the same path.
struct FileChanges : CDLongAudioSourceDelegate {
  void cdAudioSourceFileDidChange(CDLongAudioSource*) override { ++changes; }
  int changes = 0;
};
}  // namespace

TEST_F(CDAudioManagerTest, ChannelStateBeforeAndAfterLoads) {
  // A channel made on its own starts unloaded and not playing.
  auto channel = platform::makeObject<CDLongAudioSource>();
  FileChanges delegate;
  channel->setDelegate(&delegate);
  EXPECT_FALSE(channel->isPlaying());
  EXPECT_EQ(channel->state(), kCDLongAudioUnloaded);
  CDAudioManager::sharedManager();  // a device for the player
  // A volume set before any load is carried to the player that load creates.
  channel->setVolume(0.3f);
  channel->load(shortTrack());
  EXPECT_FLOAT_EQ(channel->audioSourcePlayer()->volume(), 0.3f);
  platform::AudioPlayer* player = channel->audioSourcePlayer();
  // The second load names the same path, so the player is kept and only rewound, and the delegate
  // hears of a change once.
  channel->load(shortTrack());
  EXPECT_EQ(channel->audioSourcePlayer(), player);
  EXPECT_EQ(delegate.changes, 1) << "the same file again is only rewound";
  // The linear fader runs volume from 0.3 to 0.9: at 0.5 it sets 0.3 + 0.5 × 0.6 = 0.6, and at 1.0
  // it reaches 0.9 and, with stopTargetWhenComplete, pauses the channel.
  auto fader = CDPropertyModifier::create<CDLongAudioSourceFader>(channel.get(), kCDInterpolationLinear, 0.3f, 0.9f);
  fader->setStopTargetWhenComplete(true);
  channel->play();
  fader->modify(0.5f);
  EXPECT_FLOAT_EQ(player->volume(), 0.6f);
  fader->modify(1.0f);
  EXPECT_FLOAT_EQ(channel->volume(), 0.9f);
  EXPECT_FALSE(channel->isPlaying()) << "paused at the end of the fade";
  LogCapture log;
  // A failed load logs the error, leaves the state Loaded with no player, and play() then returns
  // false.
  channel->load("missing-track.mp3");
  EXPECT_TRUE(log.contains("Vesprel::CDLongAudioSource - Error initialising audio player: "));
  EXPECT_EQ(channel->state(), kCDLongAudioLoaded);
  EXPECT_EQ(channel->audioSourcePlayer(), nullptr);
  EXPECT_FALSE(channel->play());
  EXPECT_FALSE(channel->isPlaying());
}

// A channel kept after its manager has gone loses the device with the engine:
// it falls silent and refuses to play, and goes without harm afterwards.
TEST_F(CDAudioManagerTest, AChannelOutlivingTheDeviceFallsSilent) {
  auto channel = platform::makeObject<CDLongAudioSource>();
  CDAudioManager::sharedManager();
  // One second of tone outlasts the 0.1 s render, so the RMS check above 0.1 hears it.
  channel->load(shortTrack(1.0));
  ASSERT_TRUE(channel->play());
  EXPECT_GT(render(0.1).rms(), 0.1);
  // end() takes the engine and its device away: the channel stops and refuses play, but still
  // records a volume.
  CDAudioManager::end();
  EXPECT_FALSE(channel->isPlaying());
  EXPECT_FALSE(channel->play());
  channel->setVolume(0.5f);
  EXPECT_FLOAT_EQ(channel->volume(), 0.5f);
  // Releasing the channel after its device is gone and building a new manager must leave the new
  // device silent; the non-empty check makes sure silence was actually rendered rather than
  // nothing.
  channel.reset();
  CDAudioManager::sharedManager();
  Mix after = render(0.1);
  ASSERT_FALSE(after.samples.empty());
  EXPECT_LT(after.rms(), 1e-6);
}

TEST_F(CDAudioManagerTest, AnInterruptionTakesTheContextAndItsEndRestoresIt) {
  CDAudioManager* manager = CDAudioManager::sharedManager();
  // Kept to show that the end of the interruption puts back this same context.
  ALCcontext* context = manager->soundEngine()->openALContext();
  manager->playBackgroundMusic(kTrack, true);
  // Beginning an interruption marks the manager interrupted, clears the current OpenAL context,
  // deactivates the session and stops the music.
  session().beginInterruption();
  EXPECT_TRUE(manager->interrupted());
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
  EXPECT_FALSE(session().isActive());
  EXPECT_FALSE(manager->isBackgroundMusicPlaying());
  session().beginInterruption();  // a second start changes nothing
  // Ending it undoes each step and tells the player to play again, so sound is heard.
  session().endInterruption();
  EXPECT_FALSE(manager->interrupted());
  EXPECT_EQ(alcGetCurrentContext(), context);
  EXPECT_TRUE(session().isActive());
  EXPECT_TRUE(manager->isBackgroundMusicPlaying()) << "the player was told to play again";
  EXPECT_GT(render(0.5).rms(), 0.001);

  // A stray end must not ask the session to activate again, which the unchanged request count
  // shows.
  int requests = session().activationRequests();
  session().endInterruption();  // an end without a start does nothing
  EXPECT_EQ(session().activationRequests(), requests);
}

TEST_F(CDAudioManagerTest, ATrackChangedDuringAnInterruptionPlaysWhenItEnds) {
  CDAudioManager* manager = CDAudioManager::sharedManager();
  manager->playBackgroundMusic(kTrack, true);
  session().beginInterruption();
  LogCapture log;
  // Loading a new track while the context is cleared still yields a player and logs no error.
  manager->playBackgroundMusic(shortTrack(1.0), true);
  EXPECT_FALSE(log.contains("Vesprel::CDLongAudioSource - Error initialising audio player"));
  ASSERT_NE(manager->backgroundMusic()->audioSourcePlayer(), nullptr);
  EXPECT_LT(render(0.3).rms(), 1e-6) << "nothing sounds during the interruption";
  session().endInterruption();
  EXPECT_TRUE(manager->isBackgroundMusicPlaying());
  Mix mix = render(0.5);
  EXPECT_GT(mix.rms(), 0.1);
  // The 330 Hz pitch of shortTrack tells the new track apart from the game track.
  EXPECT_NEAR(mix.frequency(), 330, 10) << "the new track";
}

TEST_F(CDAudioManagerTest, AFailedPlayDuringAnInterruptionBringsTheContextBack) {
  CDAudioManager* manager = CDAudioManager::sharedManager();
  CDSoundEngine* engine = manager->soundEngine();
  std::vector<int16_t> pcm = pcm16(440, 0.2, 44100);
  // The size is in bytes, two per 16-bit mono sample.
  ASSERT_TRUE(engine->loadBufferFromData(0, pcm.data(), AL_FORMAT_MONO16, int(pcm.size() * 2), 44100));
  // Outside an interruption the notice changes nothing.
  platform::NotificationCenter::defaultCenter().postNotification(kCDN_BadAlContext, nullptr);
  EXPECT_EQ(alcGetCurrentContext(), engine->openALContext());

  session().beginInterruption();
  LogCapture log;
  // With the context cleared, playSound gets no source and returns kCDNoSourceResult; the manager
  // then logs the bad-context line, ends the interruption and restores the context.
  EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), kCDNoSourceResult);
  EXPECT_TRUE(
      log.contains("Vesprel::CDAudioManager - bad OpenAL context detected, attempting to resume audio session"));
  EXPECT_FALSE(manager->interrupted());
  EXPECT_EQ(alcGetCurrentContext(), engine->openALContext());
  // A second play now returns a value below kCDMutedResult rather than kCDNoSourceResult.
  EXPECT_LT(engine->playSound(0, 0, 1, 0, 1, false), kCDMutedResult);
}

TEST_F(CDAudioManagerTest, ARefusedReactivationIsRetriedEveryHalfSecond) {
  CDAudioManager* manager = CDAudioManager::sharedManager();
  std::vector<double> sleeps;
  // The sleeper records each wait instead of sleeping, so the retry schedule is checked without
  // delay.
  session().setSleeper([&](double s) { sleeps.push_back(s); });
  struct Case {
    int refusals;
    size_t sleeps;
    bool activeAfter;
  } cases[] = {{3, 3, true}, {50, 10, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusals);
    sleeps.clear();
    session().beginInterruption();
    session().refuseActivations(c.refusals);
    int before = session().activationRequests();
    LogCapture log;
    session().endInterruption();
    EXPECT_EQ(
        log.countContaining("Vesprel::CDAudioManager - Failure reactivating audio session, will try wait-try cycle"),
        1);
    EXPECT_EQ(log.countContaining("Vesprel::CDAudioManager - Audio session set active 1 failed with error"),
              std::min(c.refusals, 11));
    EXPECT_EQ(sleeps, std::vector<double>(c.sleeps, 0.5));
    EXPECT_EQ(session().activationRequests() - before, static_cast<int>(c.sleeps) + 1);
    EXPECT_EQ(session().isActive(), c.activeAfter);
    EXPECT_EQ(alcGetCurrentContext(), manager->soundEngine()->openALContext()) << "restored either way";
  }
}

TEST_F(CDAudioManagerTest, ResignPolicyPausesAndResumesThePlayingTrack) {
  CDAudioManager* manager = CDAudioManager::sharedManager();
  // Under kCDResignPause the resign notice pauses a playing track, marks it systemPaused and drops
  // the category to ambient; becoming active resumes it and brings solo ambient back.
  manager->setResignBehavior(kCDResignPause, true);
  manager->playBackgroundMusic(kTrack, true);
  auto& center = platform::NotificationCenter::defaultCenter();
  center.postNotification("UIApplicationWillResignActiveNotification");
  EXPECT_FALSE(manager->isBackgroundMusicPlaying());
  EXPECT_TRUE(manager->backgroundMusic()->systemPaused());
  EXPECT_EQ(session().category(), platform::kAudioSessionCategoryAmbient);
  center.postNotification("UIApplicationDidBecomeActiveNotification");
  EXPECT_TRUE(manager->isBackgroundMusicPlaying());
  EXPECT_FALSE(manager->backgroundMusic()->systemPaused());
  EXPECT_EQ(session().category(), platform::kAudioSessionCategorySoloAmbient);

  // A track that was not playing stays stopped.
  manager->pauseBackgroundMusic();
  center.postNotification("UIApplicationWillResignActiveNotification");
  center.postNotification("UIApplicationDidBecomeActiveNotification");
  EXPECT_FALSE(manager->isBackgroundMusicPlaying());

  manager->resumeBackgroundMusic();
  // Under kCDResignStop a playing track is stopped on resign and not restarted on becoming active.
  manager->setResignBehavior(kCDResignStop, true);
  center.postNotification("UIApplicationWillResignActiveNotification");
  center.postNotification("UIApplicationDidBecomeActiveNotification");
  EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

TEST_F(CDAudioManagerTest, DeviceMutedFollowsTheRoute) {
  CDAudioManager* manager = CDAudioManager::sharedManager();
  EXPECT_FALSE(manager->isDeviceMuted());
  // Both an empty route name and no route at all count as a muted device; the default route does
  // not.
  session().setAudioRoute(std::string());
  EXPECT_TRUE(manager->isDeviceMuted());
  session().setAudioRoute(std::nullopt);
  EXPECT_TRUE(manager->isDeviceMuted());
}
