// The effects engine on OpenAL Soft's loopback device: what is played reaches
// the rendered mix, source choice and groups, the buffer table, gain and mute,
// and the engine that could not open OpenAL.
#include <AL/al.h>
#include <AL/alc.h>

#include <climits>
#include <set>
#include <string>

#include "CDSoundEngine.h"
#include "CDSoundSource.h"
#include "SoundTestSupport.h"
#include "platform/NotificationCenter.h"

using namespace soundtest;
using platform::Ptr;

namespace {

// Each test gets a freshly built and initialised engine. The two ASSERTs in SetUp end the test
// early if OpenAL could not be brought up on the loopback device.
class CDSoundEngineTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    engine_ = platform::makeObject<CDSoundEngine>();
    ASSERT_TRUE(engine_->init());
    ASSERT_TRUE(engine_->functioning());
  }
  void TearDown() override {
    // The engine is released before the base teardown runs, so its sources and context are gone
    // before whatever SoundTest shuts down.
    engine_.reset();
    SoundTest::TearDown();
  }
  // Loads a 16-bit sine into a slot.
  bool loadTone(int soundId, double hz = 440, double seconds = 0.5, int channels = 1, int rate = 44100) {
    // The byte length passed on is the sample count times two, because each int16 sample is two
    // bytes. For example, one second of mono at 44100 Hz gives 44100 samples and 88200 bytes.
    std::vector<int16_t> pcm = pcm16(hz, seconds, rate, channels);
    return engine_->loadBufferFromData(soundId, pcm.data(), channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                                       static_cast<ALsizei>(pcm.size() * 2), rate);
  }
  ALint sourceBuffer(ALuint source) {
    // Starts at 0 so that a query OpenAL refuses reads as "no buffer" rather than as garbage.
    ALint buffer = 0;
    alGetSourcei(source, AL_BUFFER, &buffer);
    return buffer;
  }
  ALint sourceState(ALuint source) {
    // Starts at 0, which matches none of the AL_PLAYING or AL_STOPPED values the tests compare
    // against.
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
  }

  Ptr<CDSoundEngine> engine_;
};

}  // namespace

// A fresh engine has 32 sources, a 64-slot buffer table and a single group. It is enabled, unmuted
// and has working gain, and its context is the one made current.
TEST_F(CDSoundEngineTest, StartsWithThirtyTwoSourcesSixtyFourSlotsAndOneGroup) {
  EXPECT_EQ(engine_->sourceTotal(), 32);
  EXPECT_EQ(engine_->bufferTotal(), 64);
  EXPECT_EQ(engine_->sourceGroupTotal(), 1u);
  EXPECT_TRUE(engine_->enabled());
  EXPECT_FALSE(engine_->mute());
  EXPECT_TRUE(engine_->getGainWorks());
  EXPECT_EQ(alcGetCurrentContext(), engine_->openALContext());
}

TEST_F(CDSoundEngineTest, APlayedEffectReachesTheMix) {
  ASSERT_TRUE(loadTone(0));
  // The first render is taken before any play, so a later loud mix can only come from the effect.
  EXPECT_LT(render(0.05).rms(), 1e-6) << "silence before anything plays";
  ALuint source = engine_->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
  ASSERT_NE(source, kCDNoSourceResult);
  ASSERT_NE(source, kCDMutedResult);
  Mix mix = render(0.1);
  EXPECT_GT(mix.rms(), 0.1);
  EXPECT_NEAR(mix.frequency(), 440, 15);
  // Together with the 0.1 s already rendered, this goes past the 0.5 s tone, so the source has run
  // out by the next render.
  render(0.5);  // past the end of the half-second tone
  EXPECT_LT(render(0.05).rms(), 1e-6);
  EXPECT_EQ(sourceState(source), AL_STOPPED);
}

TEST_F(CDSoundEngineTest, GainPanAndPitchChangeWhatIsHeard) {
  ASSERT_TRUE(loadTone(0, 440, 2.0));
  // Plays the two-second tone with the given settings and renders 0.2 s. It then stops everything,
  // so each case starts from silence and is measured on its own.
  auto heard = [&](float pitch, float pan, float gain) {
    ALuint source = engine_->playSound(0, 0, pitch, pan, gain, false);
    EXPECT_LT(source, kCDMutedResult);
    Mix mix = render(0.2);
    engine_->stopAllSounds();
    return mix;
  };
  Mix full = heard(1.0f, 0.0f, 1.0f);
  Mix half = heard(1.0f, 0.0f, 0.5f);
  // Halving the source gain halves the RMS amplitude, so the ratio of the two mixes should be near
  // 0.5.
  EXPECT_NEAR(half.rms() / full.rms(), 0.5, 0.05);
  EXPECT_NEAR(full.rms(0), full.rms(1), 1e-3) << "centred";

  Mix left = heard(1.0f, -1.0f, 1.0f);
  Mix right = heard(1.0f, 1.0f, 1.0f);
  // Full left pan must put more than three times the RMS into channel 0 as into channel 1. The
  // next line checks the mirror case for full right.
  EXPECT_GT(left.rms(0), 3 * left.rms(1));
  EXPECT_GT(right.rms(1), 3 * right.rms(0));

  Mix octave = heard(2.0f, 0.0f, 1.0f);
  // A pitch of 2 doubles the heard frequency, so 440 Hz becomes 880 Hz.
  EXPECT_NEAR(octave.frequency(), 880, 25);
  EXPECT_NEAR(full.frequency(), 440, 15);
}

TEST_F(CDSoundEngineTest, TheThirtyThirdPlayTakesTheFirstSourceBack) {
  ASSERT_TRUE(loadTone(0, 440, 2.0));
  ASSERT_TRUE(loadTone(1, 660, 2.0));
  std::vector<ALuint> played;
  // All 32 plays use tone 0 and must land on 32 distinct sources, since every source is still
  // playing its two-second tone.
  for (int i = 0; i < 32; ++i) played.push_back(engine_->playSound(0, 0, 1.0f, 0.0f, 1.0f, false));
  EXPECT_EQ(std::set<ALuint>(played.begin(), played.end()).size(), 32u);
  for (ALuint s : played) EXPECT_EQ(sourceState(s), AL_PLAYING);
  // With every source busy, the play of slot 1 takes back the source handed out first.
  ALuint thirtyThird = engine_->playSound(1, 0, 1.0f, 0.0f, 1.0f, false);
  EXPECT_EQ(thirtyThird, played[0]);
  EXPECT_EQ(sourceState(thirtyThird), AL_PLAYING);
  // played[1] still holds tone 0's buffer, so a different buffer on the reused source shows it was
  // rebound to slot 1's tone.
  EXPECT_NE(sourceBuffer(thirtyThird), sourceBuffer(played[1])) << "the first sound was cut for the new one";
}

TEST_F(CDSoundEngineTest, PlaysOfSlotsThatHoldNothingAnswerMuted) {
  // Slot 3 was never loaded, so the play answers kCDMutedResult rather than a source.
  EXPECT_EQ(engine_->playSound(3, 0, 1.0f, 0.0f, 1.0f, false), kCDMutedResult);  // empty
  // Loading null data with zero length fails, and the slot is marked kCDBufferFailed, not left
  // empty.
  EXPECT_FALSE(engine_->loadBufferFromData(4, nullptr, AL_FORMAT_MONO16, 0, 44100));
  EXPECT_EQ(engine_->bufferState(4), kCDBufferFailed);
  EXPECT_EQ(engine_->playSound(4, 0, 1.0f, 0.0f, 1.0f, false), kCDMutedResult);  // failed
  LogCapture log;
  // A file that cannot be read logs the null-data line. The slot then plays as muted, like the
  // empty and failed slots above.
  EXPECT_FALSE(engine_->loadBuffer(5, "no-such-effect.wav"));
  EXPECT_TRUE(log.contains("Vesprel::CDSoundEngine Buffer data is null!"));
  EXPECT_EQ(engine_->playSound(5, 0, 1.0f, 0.0f, 1.0f, false), kCDMutedResult);
}

TEST_F(CDSoundEngineTest, PlayPreconditionsAreAssertions) {
  ASSERT_TRUE(loadTone(0));
  // Each call breaks one precondition: sound id -1, then 64 (one past the 64-slot table), then
  // group 1 (only group 0 exists), then pitch 0, pan 1.5 outside -1..1, and a negative gain. Each
  // one must throw AssertionFailure.
  EXPECT_THROW(engine_->playSound(-1, 0, 1, 0, 1, false), platform::AssertionFailure);
  EXPECT_THROW(engine_->playSound(64, 0, 1, 0, 1, false), platform::AssertionFailure);
  EXPECT_THROW(engine_->playSound(0, 1, 1, 0, 1, false), platform::AssertionFailure);
  EXPECT_THROW(engine_->playSound(0, 0, 0, 0, 1, false), platform::AssertionFailure);
  EXPECT_THROW(engine_->playSound(0, 0, 1, 1.5f, 1, false), platform::AssertionFailure);
  EXPECT_THROW(engine_->playSound(0, 0, 1, 0, -0.1f, false), platform::AssertionFailure);
}

TEST_F(CDSoundEngineTest, TheBufferTableGrowsInStepsOfSixteen) {
  // Loading slot 64 in a 64-slot table grows it by one step of 16, to 80.
  ASSERT_TRUE(loadTone(64));
  EXPECT_EQ(engine_->bufferTotal(), 80);
  // Slot 100 needs three more steps, from 64 to 112, the first total above 100.
  ASSERT_TRUE(loadTone(100));
  EXPECT_EQ(engine_->bufferTotal(), 112);
  EXPECT_TRUE(engine_->validateBufferId(100));
  // Slot 99 is inside the table but was never loaded, so it does not validate.
  EXPECT_FALSE(engine_->validateBufferId(99));
  EXPECT_LT(engine_->playSound(100, 0, 1, 0, 1, false), kCDMutedResult);

  LogCapture log;
  // With 112 slots the valid ids are 0 to 111, so id 112 is out of bounds and is logged.
  EXPECT_FALSE(engine_->unloadBuffer(112));
  EXPECT_TRUE(log.contains("soundId is outside array bounds, maybe you need to increase CD_MAX_BUFFERS"));
  EXPECT_FALSE(engine_->loadBufferFromData(-1, nullptr, AL_FORMAT_MONO16, 0, 44100));
  EXPECT_TRUE(log.contains("Vesprel::CDSoundEngine - soundId is negative"));
}

TEST_F(CDSoundEngineTest, BufferFactsFollowTheLoadedData) {
  ASSERT_TRUE(loadTone(0, 440, 1.0, 1, 44100));
  EXPECT_FLOAT_EQ(engine_->bufferDurationInSeconds(0), 1.0f);
  // One second of mono 16-bit at 44100 Hz is 44100 samples times 2 bytes, which is 88200 bytes.
  EXPECT_EQ(engine_->bufferSizeInBytes(0), 88200);
  EXPECT_EQ(engine_->bufferFrequencyInHertz(0), 44100);
  ASSERT_TRUE(loadTone(1, 440, 0.5, 2, 22050));
  // Stereo at 22050 Hz for half a second still gives 0.5 s. The channel count and the rate both
  // enter the duration.
  EXPECT_FLOAT_EQ(engine_->bufferDurationInSeconds(1), 0.5f);
  // Slot 2 holds nothing, so its duration and size both come back as -1.
  EXPECT_FLOAT_EQ(engine_->bufferDurationInSeconds(2), -1.0f);
  EXPECT_EQ(engine_->bufferSizeInBytes(2), -1);
}

TEST_F(CDSoundEngineTest, ReloadingAPlayingSlotStopsAndDetachesItsSources) {
  ASSERT_TRUE(loadTone(0, 440, 2.0));
  // The play loops, so the source is certainly still playing when the slot is reloaded.
  ALuint source = engine_->playSound(0, 0, 1, 0, 1, true);
  ASSERT_EQ(sourceState(source), AL_PLAYING);
  LogCapture log;
  // Reloading a slot while a source uses it logs that source, stops it and clears its AL_BUFFER to
  // 0 before the new data goes in.
  ASSERT_TRUE(loadTone(0, 880, 2.0));
  EXPECT_TRUE(log.contains("Vesprel::CDSoundEngine - Found attached source 0 "));
  EXPECT_EQ(sourceState(source), AL_STOPPED);
  EXPECT_EQ(sourceBuffer(source), 0);
  // Unloading returns the slot to kCDBufferEmpty, so later plays of it answer muted.
  EXPECT_TRUE(engine_->unloadBuffer(0));
  EXPECT_EQ(engine_->bufferState(0), kCDBufferEmpty);
  EXPECT_EQ(engine_->playSound(0, 0, 1, 0, 1, false), kCDMutedResult);
}

TEST_F(CDSoundEngineTest, NonInterruptibleGroupPassesPlayingSourcesOver) {
  // Group 0 gets 2 sources and group 1 the remaining 30, which uses all 32.
  const int groups[] = {2, 30};
  ASSERT_TRUE(engine_->defineSourceGroups(groups, 2));
  engine_->setSourceGroupNonInterruptible(0, true);
  ASSERT_TRUE(loadTone(0, 440, 1.0));
  // Both plays loop, so neither source frees itself while the test runs.
  ALuint a = engine_->playSound(0, 0, 1, 0, 1, true);
  ALuint b = engine_->playSound(0, 0, 1, 0, 1, true);
  EXPECT_NE(a, b);
  // Group 0 is non-interruptible and both its sources are playing, so a third play gets
  // kCDNoSourceResult instead of cutting one off.
  EXPECT_EQ(engine_->playSound(0, 0, 1, 0, 1, true), kCDNoSourceResult);
  engine_->stopSound(b);
  // Once b is stopped, it is the free source in group 0 and is handed out again.
  EXPECT_EQ(engine_->playSound(0, 0, 1, 0, 1, false), b);
  // Group 1 holds the other 30 sources, none of group 0's.
  ALuint c = engine_->playSound(0, 1, 1, 0, 1, false);
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
}

TEST_F(CDSoundEngineTest, GroupDefinitionsAreCheckedAgainstTheSources) {
  LogCapture log;
  // The string entry is not a count. It is logged once but still counts as a group, so there are
  // three groups: 8 sources, none, and 24.
  std::vector<platform::Value> mixed{platform::Value(8), platform::Value("eight"), platform::Value(24)};
  ASSERT_TRUE(engine_->defineSourceGroups(mixed));
  EXPECT_EQ(log.countContaining("Vesprel::CDSoundEngine - warning, did not understand source definition."), 1);
  EXPECT_EQ(engine_->sourceGroupTotal(), 3u);

  // A group without sources has none to give.
  ASSERT_TRUE(loadTone(0));
  // Group 1, the one from the string, has no sources. Both a play and a locked-source request from
  // it come back empty.
  EXPECT_EQ(engine_->playSound(0, 1, 1, 0, 1, false), kCDNoSourceResult);
  EXPECT_EQ(engine_->soundSourceForSound(0, 1), nullptr);
  EXPECT_LT(engine_->playSound(0, 2, 1, 0, 1, false), kCDMutedResult);

  // More sources than there are, or a negative count: refused, the groups stay.
  const int tooMany[] = {16, 17};
  EXPECT_FALSE(engine_->defineSourceGroups(tooMany, 2));
  const int negative[] = {40, -10};
  EXPECT_FALSE(engine_->defineSourceGroups(negative, 2));
  EXPECT_EQ(engine_->sourceGroupTotal(), 3u);
}

TEST_F(CDSoundEngineTest, SwitchedOffGroupStopsAndAnswersMuted) {
  ASSERT_TRUE(loadTone(0, 440, 2.0));
  ALuint source = engine_->playSound(0, 0, 1, 0, 1, false);
  // Passing true here stops the group's playing source and makes its plays answer muted. Passing
  // false lets them play again.
  engine_->setSourceGroupEnabled(0, true);
  EXPECT_EQ(sourceState(source), AL_STOPPED);
  EXPECT_TRUE(engine_->sourceGroupEnabled(0));
  EXPECT_EQ(engine_->playSound(0, 0, 1, 0, 1, false), kCDMutedResult);
  engine_->setSourceGroupEnabled(0, false);
  EXPECT_FALSE(engine_->sourceGroupEnabled(0));
  EXPECT_LT(engine_->playSound(0, 0, 1, 0, 1, false), kCDMutedResult);

  LogCapture log;
  // Out-of-range group ids are logged by name of the method. The getter answers false and the
  // setters change nothing.
  EXPECT_FALSE(engine_->sourceGroupEnabled(7));
  engine_->setSourceGroupEnabled(-1, true);
  engine_->setSourceGroupNonInterruptible(9, true);
  EXPECT_TRUE(log.contains("sourceGroupEnabled invalid source group id 7"));
  EXPECT_TRUE(log.contains("Vesprel::CDSoundEngine setSourceGroupEnabled invalid source group id -1"));
  EXPECT_TRUE(log.contains("Vesprel::CDSoundEngine setSourceGroupNonInterruptible invalid source group id 9"));
}

TEST_F(CDSoundEngineTest, MuteSilencesAndRemembersTheMasterGain) {
  ASSERT_TRUE(loadTone(0, 440, 2.0));
  // The gain set before muting is kept and read back while muted.
  engine_->setMasterGain(0.8f);
  engine_->setMute(true);
  EXPECT_FLOAT_EQ(engine_->masterGain(), 0.8f);
  // A master gain set while muted is stored but not heard. The render after this play is silent,
  // and unmuting brings in 0.5.
  engine_->setMasterGain(0.5f);  // heard only after unmuting
  engine_->playSound(0, 0, 1, 0, 1, true);
  EXPECT_LT(render(0.1).rms(), 1e-6);
  engine_->setMute(false);
  EXPECT_FLOAT_EQ(engine_->masterGain(), 0.5f);
  double atHalf = render(0.1).rms();
  engine_->setMasterGain(1.0f);
  // The RMS at master gain 0.5 divided by the RMS at 1.0 should be near 0.5.
  EXPECT_NEAR(atHalf / render(0.1).rms(), 0.5, 0.05);
}

TEST_F(CDSoundEngineTest, DisabledEngineLoadsButDoesNotPlay) {
  ASSERT_TRUE(loadTone(0, 440, 2.0));
  ALuint source = engine_->playSound(0, 0, 1, 0, 1, true);
  // Disabling stops the looping source already playing. Loading still works, but plays answer
  // muted until the engine is enabled again.
  engine_->setEnabled(false);
  EXPECT_EQ(sourceState(source), AL_STOPPED);
  EXPECT_TRUE(loadTone(1));
  EXPECT_EQ(engine_->playSound(1, 0, 1, 0, 1, false), kCDMutedResult);
  engine_->setEnabled(true);
  EXPECT_LT(engine_->playSound(1, 0, 1, 0, 1, false), kCDMutedResult);
}

TEST_F(CDSoundEngineTest, LockedSourcesAreHeldOutOfTheGroup) {
  ASSERT_TRUE(loadTone(0, 440, 2.0));
  // The source handed out here is locked to sound 0. It starts with the sound id and gain 1.
  Ptr<CDSoundSource> held = engine_->soundSourceForSound(0, 0);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->soundId(), 0);
  EXPECT_FLOAT_EQ(held->gain(), 1.0f);
  std::set<ALuint> played;
  // 64 plays cycle over only 31 sources, because the locked one is kept out of group 0's rotation.
  for (int i = 0; i < 64; ++i) played.insert(engine_->playSound(0, 0, 1, 0, 1, false));
  EXPECT_EQ(played.size(), 31u);
  EXPECT_EQ(played.count(held->sourceId()), 0u);
  ALuint heldId = held->sourceId();
  // Releasing the last reference unlocks the source, so the next 32 plays reach it again.
  held.reset();  // unlocks
  played.clear();
  for (int i = 0; i < 32; ++i) played.insert(engine_->playSound(0, 0, 1, 0, 1, false));
  EXPECT_EQ(played.count(heldId), 1u);

  LogCapture log;
  // Sound id 500 is beyond the table, so no source is returned and the id is logged.
  EXPECT_EQ(engine_->soundSourceForSound(500, 0), nullptr);
  EXPECT_TRUE(log.contains("invalid sound id 500"));
}

TEST_F(CDSoundEngineTest, APlayWithoutAContextPostsTheBadContextNotice) {
  ASSERT_TRUE(loadTone(0));
  int posted = 0;
  // The observer counts how often kCDN_BadAlContext is posted. Its lambda captures the local
  // posted, which is why it is removed before the test returns.
  platform::NotificationCenter::defaultCenter().addObserver(this, kCDN_BadAlContext,
                                                            [&](const platform::Notification&) { ++posted; });
  // Clearing the current context makes the next play fail with kCDNoSourceResult and post the
  // notice once.
  alcMakeContextCurrent(nullptr);
  EXPECT_EQ(engine_->playSound(0, 0, 1, 0, 1, false), kCDNoSourceResult);
  EXPECT_EQ(posted, 1);
  // With the context current again, plays work and no further notice is posted.
  alcMakeContextCurrent(engine_->openALContext());
  EXPECT_LT(engine_->playSound(0, 0, 1, 0, 1, false), kCDMutedResult);
  EXPECT_EQ(posted, 1);
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(CDSoundEngineTest, SoundIdsBeyondTheLimitAreRefused) {
  // Every id here is at or beyond CD_BUFFERS_LIMIT. The second one is chosen so that adding one
  // CD_BUFFERS_INCREMENT to it would pass INT_MAX. Each must be refused with the limit message,
  // without growing the table.
  for (int soundId : {INT_MAX, INT_MAX - CD_BUFFERS_INCREMENT + 1, CD_BUFFERS_LIMIT, CD_BUFFERS_LIMIT + 1}) {
    SCOPED_TRACE(soundId);
    LogCapture log;
    EXPECT_FALSE(loadTone(soundId));
    EXPECT_TRUE(log.contains("Vesprel::CDSoundEngine - soundId " + std::to_string(soundId) +
                             " is beyond the limit of " + std::to_string(CD_BUFFERS_LIMIT) + " buffers"));
    EXPECT_EQ(engine_->bufferTotal(), CD_BUFFERS_START) << "the table did not grow";
    EXPECT_FALSE(engine_->validateBufferId(soundId));
  }
  // The largest allowed id, CD_BUFFERS_LIMIT - 1, grows the table to exactly CD_BUFFERS_LIMIT
  // slots.
  ASSERT_TRUE(loadTone(CD_BUFFERS_LIMIT - 1));
  EXPECT_EQ(engine_->bufferTotal(), CD_BUFFERS_LIMIT);
  EXPECT_LT(engine_->playSound(CD_BUFFERS_LIMIT - 1, 0, 1, 0, 1, false), kCDMutedResult);
}

// An engine whose device does not open, or opens but gives no context, is not
// functioning: it loads nothing and answers every play muted.
TEST_F(CDSoundEngineTest, WithoutADeviceOrAContextNothingPlaysAndNothingLoads) {
  // The fixture's engine is released first, so the check that no loopback device is open can only
  // be about the silent engine.
  engine_.reset();
  struct Case {
    platform::AudioDeviceMode mode;
    const char* line;
  } cases[] = {
      {platform::AudioDeviceMode::None, "Vesprel::CDSoundEngine - could not open the OpenAL device, sound is off"},
      {platform::AudioDeviceMode::DeviceWithoutContext,
       "Vesprel::CDSoundEngine - could not create an OpenAL context, sound is off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    platform::setAudioDeviceMode(c.mode);
    LogCapture log;
    auto silent = platform::makeObject<CDSoundEngine>();
    // init still returns true when the device or context is missing. The failure shows in the log
    // line and in functioning().
    ASSERT_TRUE(silent->init());
    EXPECT_TRUE(log.contains(c.line));
    EXPECT_FALSE(silent->functioning());
    EXPECT_FALSE(silent->enabled());
    EXPECT_EQ(silent->openALContext(), nullptr);
    EXPECT_EQ(silent->sourceTotal(), 0);
    EXPECT_EQ(silent->sourceGroupTotal(), 0u);
    EXPECT_FALSE(platform::loopbackDeviceOpen()) << "no device is left open";
    std::vector<int16_t> pcm = pcm16(440, 0.1, 44100);
    // 0.1 s of mono at 44100 Hz is 4410 samples, which is 8820 bytes.
    EXPECT_FALSE(silent->loadBufferFromData(0, pcm.data(), AL_FORMAT_MONO16, 8820, 44100));
    EXPECT_TRUE(
        log.contains("Vesprel::CDSoundEngine - Loading buffer failed because sound engine state != functioning"));
    EXPECT_EQ(silent->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kCDMutedResult);
    // Even arguments that a working engine would reject, such as group 5, answer muted here rather
    // than asserting.
    EXPECT_EQ(silent->playSound(3, 5, 1.0f, 0.0f, 1.0f, true), kCDMutedResult);
    EXPECT_EQ(silent->soundSourceForSound(0, 0), nullptr);
    // The mute and gain setters still record their values on a silent engine, so 0.3 reads back
    // after unmuting.
    silent->setMute(true);
    silent->setMasterGain(0.3f);
    silent->setMute(false);
    EXPECT_FLOAT_EQ(silent->masterGain(), 0.3f);
    // The stop calls run against an engine with no sources or groups. The test only needs them to
    // return.
    silent->stopAllSounds();
    silent->stopSound(5);
    silent->stopSourceGroup(0);
  }
}
