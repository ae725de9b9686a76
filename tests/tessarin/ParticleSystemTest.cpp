// The emitter: births by rate and duration, particles that die at birth, end
// markers that keep size and radius, lives too short to step and changes
// beyond the float range (neither may make a rate infinite), an invisible
// system that fills without ageing, a reset that kills every live particle,
// the mode-specific properties guarded by mode, and time steps that are not
// finite numbers.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ParticleTestSupport.h"
#include "platform/Assert.h"
#include "support/LogCapture.h"

using namespace particletest;

namespace {

// Records what reaches the drawing hook.
class RecordingSystem : public CCParticleSystem {
 public:
  // RecordingSystem replaces quad writing with a log of each drawn particle's size and position.
  // Tests can then count draws and check positions without GL vertex data.
  OBJECT_DECLARE_CLASS(RecordingSystem)
  void updateQuadWithParticle(sCCParticle* particle, CGPoint position) override {
    // Each call appends one entry. Tests clear `drawn` when they need to count only the steps that
    // follow.
    drawn.push_back({particle->size, position});
  }
  struct Drawn {
    float size;
    CGPoint position;
  };
  std::vector<Drawn> drawn;
};

}  // namespace

OBJECT_DEFINE_CLASS(RecordingSystem, CCParticleSystem)

namespace {

// One frame at 60 Hz, about 0.0167 s.
constexpr float kStep = 1.0f / 60;

class ParticleSystemTest : public ParticleGLTest {};

// A plain init gives 150 slots and a rate of zero. Thirty steps with life 1 then produce no births
// and no draws, and elapsed stays at 0.
TEST_F(ParticleSystemTest, InitGivesOneHundredFiftySlotsThatStayEmptyAtRateZero) {
  Ptr<RecordingSystem> plain = keep(platform::makeObject<RecordingSystem>());
  ASSERT_TRUE(plain->init());
  EXPECT_EQ(plain->totalParticles(), 150u);
  EXPECT_EQ(plain->allocatedParticles(), 150u);
  EXPECT_EQ(plain->emissionRate(), 0);
  plain->setLife(1);
  for (int i = 0; i < 30; ++i) plain->update(kStep);
  EXPECT_EQ(plain->particleCount(), 0u);
  EXPECT_EQ(plain->elapsed(), 0) << "without a rate the emitter does not run its clock";
  EXPECT_TRUE(plain->drawn.empty());
}

// With rate 100, one 0.1 s step should give about 10 births. The check allows 9 because the
// product may round down. Duration 0 then ends emission after that first step.
TEST_F(ParticleSystemTest, DurationZeroStopsAfterTheFirstStepsBirths) {
  Ptr<RecordingSystem> s = keep(CCParticleSystem::particleWithTotalParticles<RecordingSystem>(100));
  s->setLife(10);
  s->setEmissionRate(100);
  s->setDuration(0);
  s->update(0.1f);
  const unsigned born = s->particleCount();
  EXPECT_GE(born, 9u);
  EXPECT_FALSE(s->isActive());
  s->update(0.1f);
  EXPECT_EQ(s->particleCount(), born) << "no births after the stop; the live ones live on";
}

// At 600 per second, each 1/60 s step starts about 10 particles. Each has no life, so it is
// removed in the same step before the drawing hook runs, and the count stays 0.
TEST_F(ParticleSystemTest, ParticleBornWithLifeZeroDiesBeforeTheDrawingHook) {
  Ptr<RecordingSystem> s = keep(CCParticleSystem::particleWithTotalParticles<RecordingSystem>(50));
  s->setLife(0);
  s->setEmissionRate(600);
  s->setDuration(kCCParticleDurationForever);
  for (int i = 0; i < 5; ++i) s->update(kStep);
  EXPECT_EQ(s->particleCount(), 0u);
  EXPECT_TRUE(s->drawn.empty());
}

// Both lives are too short for a step to age them. The per-second changes of colour, size and spin
// must come out as 0 rather than infinite. update(0) must still remove the particle.
TEST_F(ParticleSystemTest, LifeTooShortToStepDiesAtItsFirstStepEvenWithoutTime) {
  // 1 / 1e-40 overflows: the colour change per second would be infinite and
  // a step of no time would make the colour NaN.
  for (float life : {1e-40f, 1e-7f}) {
    SCOPED_TRACE(life);
    Ptr<RecordingSystem> s = keep(CCParticleSystem::particleWithTotalParticles<RecordingSystem>(5));
    s->setLife(life);
    s->setStartColor(ccc4f(0, 0, 0, 0));
    s->setEndColor(ccc4f(1, 1, 1, 1));
    s->setEndSize(30);
    ASSERT_TRUE(s->addParticle());
    const sCCParticle& p = s->particles()[0];
    for (float rate : {p.deltaColor.r, p.deltaColor.a, p.deltaSize, p.deltaRotation}) EXPECT_EQ(rate, 0);
    s->update(0);
    EXPECT_EQ(s->particleCount(), 0u);
    EXPECT_TRUE(s->drawn.empty());
  }
}

// 3e38 is close to the largest float, so the span from -huge to huge, 6e38, overflows. Every
// derived rate and every stepped value must still be finite in both emitter modes.
TEST_F(ParticleSystemTest, RatesStayFiniteForChangesBeyondTheFloatRange) {
  const float huge = 3e38f;
  for (int mode : {kCCParticleModeGravity, kCCParticleModeRadius}) {
    SCOPED_TRACE(mode);
    Ptr<RecordingSystem> s = keep(CCParticleSystem::particleWithTotalParticles<RecordingSystem>(5));
    s->setEmitterMode(mode);
    s->setLife(0.5f);
    s->setStartSpin(-huge);
    s->setEndSpin(huge);
    s->setStartSize(0);
    s->setEndSize(huge);
    if (mode == kCCParticleModeRadius) {
      s->setStartRadius(-huge);
      s->setEndRadius(huge);
      s->setRotatePerSecond(huge);
      s->setRotatePerSecondVar(huge);
    } else {
      s->setSpeed(huge);
      s->setSpeedVar(huge);
      s->setRadialAccel(huge);
      s->setRadialAccelVar(huge);
    }
    ASSERT_TRUE(s->addParticle());
    // The zero step writes the new particle, and the 1/60 s step moves it. With life 0.5 it is
    // still alive for the count check.
    s->update(0);
    s->update(kStep);
    ASSERT_EQ(s->particleCount(), 1u);
    const sCCParticle& p = s->particles()[0];
    for (float value : {p.deltaRotation, p.rotation, p.deltaSize, p.size}) EXPECT_TRUE(std::isfinite(value)) << value;
    if (mode == kCCParticleModeRadius) {
      for (float value : {p.mode.B.deltaRadius, p.mode.B.radius, p.mode.B.degreesPerSecond})
        EXPECT_TRUE(std::isfinite(value)) << value;
    } else {
      for (float value : {p.mode.A.dir.x, p.mode.A.dir.y, p.mode.A.radialAccel})
        EXPECT_TRUE(std::isfinite(value)) << value;
    }
  }
}

// The same-as-start markers must keep each particle's size, and in radius mode its radius, even
// with large end variances. After 30 steps (0.5 s of a 2 s life), both must match the values
// snapshotted after the fill. Spinning at 90° per second must keep the particle on its circle, so
// its distance from the origin must equal that radius.
TEST_F(ParticleSystemTest, EndMarkersKeepSizeAndRadius) {
  struct Case {
    int mode;
    const char* name;
  };
  for (const Case& c :
       {Case{kCCParticleModeGravity, "gravity, endSize -1"}, Case{kCCParticleModeRadius, "radius, endRadius -1"}}) {
    SCOPED_TRACE(c.name);
    Ptr<RecordingSystem> s = keep(CCParticleSystem::particleWithTotalParticles<RecordingSystem>(20));
    s->setEmitterMode(c.mode);
    s->setLife(2);
    s->setStartSize(12);
    s->setStartSizeVar(4);
    s->setEndSize(kCCParticleEndSizeSameAsStart);
    s->setEndSizeVar(30);
    if (c.mode == kCCParticleModeRadius) {
      s->setStartRadius(40);
      s->setStartRadiusVar(10);
      s->setEndRadius(kCCParticleEndRadiusSameAsStart);
      s->setEndRadiusVar(25);
      s->setRotatePerSecond(90);
    }
    fill(s.get(), 20);
    std::vector<float> sizes, radii;
    for (unsigned i = 0; i < 20; ++i) {
      sizes.push_back(s->particles()[i].size);
      // Radius values are recorded in both modes but compared only in radius mode.
      radii.push_back(s->particles()[i].mode.B.radius);
    }
    for (int i = 0; i < 30; ++i) s->update(kStep);
    ASSERT_EQ(s->particleCount(), 20u);
    for (unsigned i = 0; i < 20; ++i) {
      EXPECT_EQ(s->particles()[i].size, sizes[i]);
      if (c.mode == kCCParticleModeRadius) {
        EXPECT_EQ(s->particles()[i].mode.B.radius, radii[i]);
        EXPECT_NEAR(ccPointLength(s->particles()[i].pos), radii[i], 1e-3);
      }
    }
  }
}

// An invisible system still gives birth: three 0.1 s steps at 1000 per second fill all 10 slots.
// Each particle's timeToLive stays exactly 1 and nothing is drawn. Once visible, one 0.5 s step
// draws all 10 and ages them to 0.5.
TEST_F(ParticleSystemTest, InvisibleSystemFillsButDoesNotAge) {
  Ptr<RecordingSystem> s = keep(CCParticleSystem::particleWithTotalParticles<RecordingSystem>(10));
  s->setLife(1);
  s->setEmissionRate(1000);
  s->setDuration(kCCParticleDurationForever);
  s->setVisible(false);
  for (int i = 0; i < 3; ++i) s->update(0.1f);
  ASSERT_EQ(s->particleCount(), 10u);
  for (unsigned i = 0; i < 10; ++i) EXPECT_EQ(s->particles()[i].timeToLive, 1.0f);
  EXPECT_TRUE(s->drawn.empty());
  s->setVisible(true);
  s->update(0.5f);
  EXPECT_EQ(s->drawn.size(), 10u);
  EXPECT_EQ(s->particles()[0].timeToLive, 0.5f);
}

// Ten particles with 5 s of life are alive. After resetSystem, a zero-time step must remove them
// all and draw nothing, and the system must still be active.
TEST_F(ParticleSystemTest, ResetKillsEveryLiveParticleAtTheNextStepEvenWithoutTime) {
  Ptr<RecordingSystem> s = keep(CCParticleSystem::particleWithTotalParticles<RecordingSystem>(10));
  s->setLife(5);
  s->setEmissionRate(1000);
  s->setDuration(kCCParticleDurationForever);
  s->update(0.1f);
  ASSERT_EQ(s->particleCount(), 10u);
  s->resetSystem();
  // Clearing here means only the step after the reset is counted.
  s->drawn.clear();
  s->update(0);
  EXPECT_EQ(s->particleCount(), 0u);
  EXPECT_TRUE(s->drawn.empty());
  EXPECT_TRUE(s->isActive());
}

// Each getter or setter of one mode must throw platform::AssertionFailure naming the other mode.
// One system is reused, with its mode switched before each case. ADD_FAILURE is reached only when
// nothing throws.
TEST_F(ParticleSystemTest, ModePropertiesAssertInTheOtherMode) {
  struct Case {
    int mode;
    std::string message;
    void (*use)(CCParticleSystem*);
  };
  const Case cases[] = {
      {kCCParticleModeRadius, "Particle Mode should be Gravity", [](CCParticleSystem* s) { (void)s->speed(); }},
      {kCCParticleModeRadius, "Particle Mode should be Gravity", [](CCParticleSystem* s) { s->setGravity(ccp(0, 1)); }},
      {kCCParticleModeGravity, "Particle Mode should be Radius", [](CCParticleSystem* s) { (void)s->startRadius(); }},
      {kCCParticleModeGravity, "Particle Mode should be Radius", [](CCParticleSystem* s) { s->setRotatePerSecond(1); }},
  };
  Ptr<RecordingSystem> s = keep(CCParticleSystem::particleWithTotalParticles<RecordingSystem>(1));
  for (const Case& c : cases) {
    s->setEmitterMode(c.mode);
    try {
      c.use(s.get());
      ADD_FAILURE() << "no assertion: " << c.message;
    } catch (const platform::AssertionFailure& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// Life 0.05 with one 0.1 s step kills all five particles. Auto-removal must then detach the system
// from the scene. The Ptr held through keep still points to it.
TEST_F(ParticleSystemTest, AutoRemovalAtTheLastDeathLeavesTheParent) {
  Ptr<RecordingSystem> s = keep(CCParticleSystem::particleWithTotalParticles<RecordingSystem>(5));
  scene->addChild(s.get());
  s->setAutoRemoveOnFinish(true);
  s->setLife(0.05f);
  fill(s.get(), 5);
  s->update(0.1f);
  EXPECT_EQ(s->parent(), nullptr);
}

// Two identical emitters advance in lockstep. Three 0.25 s steps make 0.75 s, about 7 births at 10
// per second. The non-finite step must log, leave the count, elapsed time and particle bytes
// unchanged, and draw nothing. Eight more steps reach 2.75 s, still inside the 10 s duration, so
// births continue. The count and elapsed time must then equal the twin's, which never received the
// bad step.
TEST_F(ParticleSystemTest, AStepThatIsNotAFiniteNumberLeavesTheSystemAsItWas) {
  const float inf = std::numeric_limits<float>::infinity();
  // Ten births a second for ten seconds.
  auto emitter = [&] {
    Ptr<RecordingSystem> s = keep(CCParticleSystem::particleWithTotalParticles<RecordingSystem>(100));
    s->setLife(100);
    s->setEmissionRate(10);
    s->setDuration(10);
    return s;
  };
  for (float bad : {inf, -inf, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(bad);
    // The twin never sees the bad step.
    Ptr<RecordingSystem> s = emitter();
    Ptr<RecordingSystem> twin = emitter();
    for (int i = 0; i < 3; ++i) {
      s->update(0.25f);
      twin->update(0.25f);
    }
    const unsigned count = s->particleCount();
    const float elapsed = s->elapsed();
    const std::vector<sCCParticle> before(s->particles(), s->particles() + count);
    s->drawn.clear();
    testsupport::LogCapture logs;
    s->update(bad);
    EXPECT_TRUE(logs.contains("CCParticleSystem: time step")) << logs.text();
    EXPECT_TRUE(s->isActive());
    EXPECT_EQ(s->elapsed(), elapsed);
    EXPECT_EQ(s->particleCount(), count);
    EXPECT_EQ(std::memcmp(before.data(), s->particles(), count * sizeof(sCCParticle)), 0);
    EXPECT_TRUE(s->drawn.empty());
    // The finite steps after it emit as if it had never come.
    for (int i = 0; i < 8; ++i) {
      s->update(0.25f);
      twin->update(0.25f);
    }
    EXPECT_GT(s->particleCount(), count);
    EXPECT_EQ(s->particleCount(), twin->particleCount());
    EXPECT_EQ(s->elapsed(), twin->elapsed());
  }
}

}  // namespace
