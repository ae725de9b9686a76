// Locked sound sources, interpolators, property modifiers, target groups and
// path resolution.
#include <AL/al.h>

#include "CDAudioInterruptTargetGroup.h"
#include "CDFloatInterpolator.h"
#include "CDPropertyModifier.h"
#include "CDSoundEngine.h"
#include "CDSoundEngineFader.h"
#include "CDSoundSource.h"
#include "CDSoundSourceFader.h"
#include "CDSoundSourcePanner.h"
#include "CDSoundSourcePitchBender.h"
#include "CDUtilities.h"
#include "SoundTestSupport.h"

using namespace soundtest;
using platform::Ptr;

// Each case gives a curve type, start and end values, a point t, and the expected output.
TEST(CDFloatInterpolator, CurvesAtChosenPoints) {
  struct Case {
    int type;
    float start, end, t, expected;
  } cases[] = {
      {kCDInterpolationLinear, 0, 10, 0.25f, 2.5f},
      {kCDInterpolationLinear, 0, 10, 1.0f, 10},
      {kCDInterpolationLinear, 0, 10, 2.0f, 10},
      {kCDInterpolationSmoothStep, 0, 1, 0.5f, 0.5f},
      {kCDInterpolationSmoothStep, 0, 1, 0.25f, 0.15625f},
      {kCDInterpolationExponential, 0, 1, 0.0f, 0.0f},
      {kCDInterpolationExponential, 0, 1, 0.5f, 0.03025f},
      {kCDInterpolationExponential, 1, 0, 0.5f, 0.03125f},
      {3, 4, 9, 0.5f, 0.0f},
      {3, 4, 9, 1.0f, 9.0f},
  };
  // Linear at t = 0.25 from 0 to 10 gives 2.5, and t = 2 stays at 10, past the end. Smoothstep
  // uses 3t² - 2t³, so t = 0.25 gives 0.1875 - 0.03125 = 0.15625. Type 3 gives 0 before t = 1 and
  // the end value at 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.type << " " << c.start << "->" << c.end << " at " << c.t);
    CDFloatInterpolator interpolator(c.type, c.start, c.end);
    EXPECT_NEAR(interpolator.interpolate(c.t), c.expected, 1e-6);
  }
}

TEST(CDUtilities, PathsResolveAgainstThePackage) {
  // Resources are looked up under the source tree's Resources directory for this test.
  platform::Bundle::overrideResourcePath(std::string(QUORVIN_SOURCE_DIR) + "/Resources");
  // Absolute paths, empty strings and names not found in the package all come back unchanged.
  EXPECT_EQ(CDUtilities::fullPathFromRelativePath("/abs/x.wav"), "/abs/x.wav");
  EXPECT_EQ(CDUtilities::fullPathFromRelativePath(""), "");
  EXPECT_EQ(CDUtilities::fullPathFromRelativePath("not-in-package.wav"), "not-in-package.wav");
  // A name found in the package resolves to an absolute path that exists on disk.
  std::string found = CDUtilities::fullPathFromRelativePath("GameWin.wav");
  EXPECT_EQ(found.front(), '/');
  EXPECT_TRUE(std::filesystem::exists(found));
  // A path that climbs out with ".." is returned as given, not looked up.
  EXPECT_EQ(CDUtilities::fullPathFromRelativePath("../Resources/GameWin.wav"), "../Resources/GameWin.wav")
      << "nothing outside the package is looked up";
}

namespace {

class CDSoundSourceTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    engine_ = platform::makeObject<CDSoundEngine>();
    // The result of init is not asserted here. The load and the locked-source request after it
    // fail the setup if the engine is not working.
    engine_->init();
    std::vector<int16_t> pcm = pcm16(440, 2.0, 44100);
    ASSERT_TRUE(engine_->loadBufferFromData(0, pcm.data(), AL_FORMAT_MONO16, int(pcm.size() * 2), 44100));
    // source_ is a source locked to sound 0 in group 0. It is released in TearDown before the
    // engine.
    source_ = engine_->soundSourceForSound(0, 0);
    ASSERT_NE(source_, nullptr);
  }
  void TearDown() override {
    source_.reset();
    engine_.reset();
    SoundTest::TearDown();
  }
  Ptr<CDSoundEngine> engine_;
  Ptr<CDSoundSource> source_;
};

}  // namespace

TEST_F(CDSoundSourceTest, PropertiesAndTransport) {
  source_->setPitch(1.5f);
  source_->setPan(-0.5f);
  source_->setLooping(true);
  EXPECT_FLOAT_EQ(source_->pitch(), 1.5f);
  EXPECT_FLOAT_EQ(source_->pan(), -0.5f);
  EXPECT_TRUE(source_->looping());
  // The duration is taken from the two-second buffer loaded in SetUp.
  EXPECT_FLOAT_EQ(source_->durationInSeconds(), 2.0f);
  EXPECT_TRUE(source_->play());
  EXPECT_TRUE(source_->isPlaying());
  // The 0.1 s render after play has to have more RMS in channel 0 than a zero-length render.
  EXPECT_GT(render(0.1).rms(0), render(0.0).rms(0));
  EXPECT_TRUE(source_->pause());
  EXPECT_FALSE(source_->isPlaying());
  EXPECT_TRUE(source_->rewind());
  EXPECT_TRUE(source_->stop());
  EXPECT_EQ(source_->lastError(), AL_NO_ERROR);
}

TEST_F(CDSoundSourceTest, MutedSourceKeepsItsGainForLater) {
  source_->setMute(true);
  // A gain set while muted is stored and read back, but not heard until unmute.
  source_->setGain(0.5f);
  EXPECT_FLOAT_EQ(source_->gain(), 0.5f);
  source_->play();
  EXPECT_LT(render(0.1).rms(), 1e-6);
  source_->setMute(false);
  double half = render(0.1).rms();
  source_->setGain(1.0f);
  // The RMS at gain 0.5 divided by the RMS at 1.0 should be near 0.5.
  EXPECT_NEAR(half / render(0.1).rms(), 0.5, 0.05);
}

TEST_F(CDSoundSourceTest, DisabledSourceRefusesToPlay) {
  source_->setEnabled(false);
  // A disabled source refuses to play, and does so without leaving an OpenAL error behind.
  EXPECT_FALSE(source_->play());
  EXPECT_FALSE(source_->isPlaying());
  EXPECT_EQ(source_->lastError(), AL_NO_ERROR);
  source_->setEnabled(true);
  EXPECT_TRUE(source_->play());
}

TEST_F(CDSoundSourceTest, FaderDrivesTheGainAndStopsAtTheEnd) {
  // A linear fade from 1.0 to 0.2 that stops the source when the curve completes.
  auto fader = CDPropertyModifier::create<CDSoundSourceFader>(source_.get(), kCDInterpolationLinear, 1.0f, 0.2f);
  fader->setStopTargetWhenComplete(true);
  source_->play();
  // At t = 0.5 the gain is 1 + (0.2 - 1) × 0.5 = 0.6, and the source keeps playing.
  fader->modify(0.5f);
  EXPECT_NEAR(source_->gain(), 0.6f, 1e-6);
  EXPECT_TRUE(source_->isPlaying());
  // At t = 1 the gain reaches 0.2 and the source is stopped.
  fader->modify(1.0f);
  EXPECT_FLOAT_EQ(source_->gain(), 0.2f);
  EXPECT_FALSE(source_->isPlaying());

  auto bender = CDPropertyModifier::create<CDSoundSourcePitchBender>(source_.get(), kCDInterpolationLinear, 1, 2);
  // Halfway from pitch 1 to 2 gives 1.5.
  bender->modify(0.5f);
  EXPECT_FLOAT_EQ(source_->pitch(), 1.5f);
  auto engineFader = CDPropertyModifier::create<CDSoundEngineFader>(engine_.get(), kCDInterpolationLinear, 1, 0);
  // The end value is changed after creation. At t = 1 the master gain lands on 0.5, not on the
  // original end of 0.
  engineFader->setEndValue(0.5f);
  engineFader->modify(1.0f);
  EXPECT_FLOAT_EQ(engine_->masterGain(), 0.5f);

  // A target of another kind is left alone: no pan reaches the engine, and
  // the end of the curve stops nothing.
  LogCapture log;
  // A panner given the engine as its target logs that the target is not a CDSoundSource.
  auto wrong = CDPropertyModifier::create<CDSoundSourcePanner>(engine_.get(), kCDInterpolationLinear, 0, 1);
  EXPECT_TRUE(log.contains("Vesprel::CDPropertyModifier target is not of type CDSoundSource"));
  wrong->setStopTargetWhenComplete(true);
  ALuint other = engine_->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
  ASSERT_LT(other, kCDMutedResult);
  float pan = source_->pan();
  // Neither step changes the master gain or the locked source's pan. The looping source started
  // above keeps playing and is still heard.
  wrong->modify(0.5f);
  wrong->modify(1.0f);
  EXPECT_FLOAT_EQ(engine_->masterGain(), 0.5f);
  EXPECT_FLOAT_EQ(source_->pan(), pan);
  ALint state = 0;
  alGetSourcei(other, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PLAYING);
  EXPECT_GT(render(0.05).rms(), 0.01);
}

TEST_F(CDSoundSourceTest, TargetGroupPassesMuteAndEnabledOn) {
  auto group = platform::makeObject<CDAudioInterruptTargetGroup>();
  Ptr<CDSoundSource> other = engine_->soundSourceForSound(0, 0);
  group->addAudioInterruptTarget(source_.get());
  // Muting the group mutes the targets it already holds.
  group->setMute(true);
  EXPECT_TRUE(source_->mute());
  // A target added to a muted group is muted as it joins.
  group->addAudioInterruptTarget(other.get());
  EXPECT_TRUE(other->mute()) << "muted on adding";
  group->setEnabled(false);
  EXPECT_FALSE(source_->enabled());
  // A removed target keeps the mute it had. The group's unmute reaches only source_.
  group->removeAudioInterruptTarget(other.get());
  group->setMute(false);
  EXPECT_FALSE(source_->mute());
  EXPECT_TRUE(other->mute());
}

TEST_F(CDSoundSourceTest, ASourceOutlivingItsEngineIsHarmless) {
  engine_.reset();
  // Once the engine is gone, the source answers -1 for its duration and does not touch the freed
  // engine.
  source_->setSoundId(0);
  EXPECT_FLOAT_EQ(source_->durationInSeconds(), -1.0f);
}
