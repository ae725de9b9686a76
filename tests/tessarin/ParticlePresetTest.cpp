// The eleven preset systems: counts, rates, emitter places and blending, the
// explosion's burst, and a preset made with another count.
#include <functional>

#include "CCDirector.h"
#include "CCParticleExamples.h"
#include "ParticleTestSupport.h"
#include "support/ParticleFixtures.h"

using namespace particletest;

namespace {

class ParticlePresetTest : public ParticleGLTest {
 protected:
  void SetUp() override {
    ParticleGLTest::SetUp();
    if (HasFatalFailure()) return;
    package.writeImage("fire.png", 8, 8, {255, 128, 0, 255});
  }
  // preset() is static so that preset<T> can be stored directly in each case's std::function. It
  // runs the type's default init and returns null when init fails, which lets ASSERT_TRUE(s) stop
  // that case before any member is read.
  template <class T>
  static Ptr<CCParticleSystemQuad> preset() {
    auto s = platform::makeObject<T>();
    if (!s->init()) return nullptr;
    return s;
  }
  // The package is filled in SetUp before any preset is made, so that fire.png exists while the
  // fixture lives.
  testsupport::ParticlePackage package;
};

TEST_F(ParticlePresetTest, EveryPresetsCountRatePlaceAndBlending) {
  const CGSize win = CCDirector::sharedDirector()->winSize();
  const float w = win.width, h = win.height;
  struct Case {
    const char* name;
    std::function<Ptr<CCParticleSystemQuad>()> make;
    unsigned particles;
    float rate;
    float duration;
    CGPoint position, posVar;
    bool additive;
  };
  // The emission rates follow from the particle count. Fireworks gives 1500 / 3.5 ≈ 428.57 per
  // second. The explosion's 7000 equals its 700 particles spread over its 0.1 s duration.
  const Case cases[] = {
      {"fireworks", preset<CCParticleFireworks>, 1500, 1500 / 3.5f, -1, {w / 2, h / 2}, {0, 0}, false},
      {"fire", preset<CCParticleFire>, 250, 250 / 3.0f, -1, {w / 2, 60}, {40, 20}, true},
      {"sun", preset<CCParticleSun>, 350, 350, -1, {w / 2, h / 2}, {0, 0}, true},
      {"galaxy", preset<CCParticleGalaxy>, 200, 50, -1, {w / 2, h / 2}, {0, 0}, true},
      {"flower", preset<CCParticleFlower>, 250, 62.5f, -1, {w / 2, h / 2}, {0, 0}, true},
      {"meteor", preset<CCParticleMeteor>, 150, 75, -1, {w / 2, h / 2}, {0, 0}, true},
      {"spiral", preset<CCParticleSpiral>, 500, 500 / 12.0f, -1, {w / 2, h / 2}, {0, 0}, false},
      {"explosion", preset<CCParticleExplosion>, 700, 7000, 0.1f, {w / 2, h / 2}, {0, 0}, false},
      {"smoke", preset<CCParticleSmoke>, 200, 50, -1, {w / 2, 0}, {20, 0}, false},
      {"snow", preset<CCParticleSnow>, 700, 10, -1, {w / 2, h + 10}, {w / 2, 0}, false},
      {"rain", preset<CCParticleRain>, 1000, 20, -1, {w / 2, h}, {w / 2, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ptr<CCParticleSystemQuad> s = keep(c.make());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->totalParticles(), c.particles);
    // The tolerance is relative, 1e-5 of the rate, because quotients such as 1500 / 3.5f are not
    // exact floats.
    EXPECT_NEAR(s->emissionRate(), c.rate, c.rate * 1e-5);
    EXPECT_FLOAT_EQ(s->duration(), c.duration);
    EXPECT_FLOAT_EQ(s->position().x, c.position.x);
    EXPECT_FLOAT_EQ(s->position().y, c.position.y);
    EXPECT_FLOAT_EQ(s->posVar().x, c.posVar.x);
    EXPECT_FLOAT_EQ(s->posVar().y, c.posVar.y);
    EXPECT_EQ(s->blendAdditive(), c.additive);
    EXPECT_EQ(s->emitterMode(), kCCParticleModeGravity);
    EXPECT_EQ(s->endSize(), kCCParticleEndSizeSameAsStart);
    EXPECT_NE(s->texture(), nullptr);
  }
}

// Seven 1/60 s steps come to about 0.117 s, which passes the 0.1 s duration. At 7000 per second,
// 0.1 s already gives all 700 births. Six more steps bring the total to about 0.217 s. That is
// still far below the shortest life of 3 s, so no particle has died yet.
TEST_F(ParticlePresetTest, ExplosionIsFullWithinItsTenthOfASecondAndThenStops) {
  Ptr<CCParticleSystemQuad> s = keep(preset<CCParticleExplosion>());
  for (int i = 0; i < 7; ++i) s->update(1.0f / 60);
  EXPECT_EQ(s->particleCount(), 700u);
  EXPECT_FALSE(s->isActive());
  for (int i = 0; i < 6; ++i) s->update(1.0f / 60);
  EXPECT_EQ(s->particleCount(), 700u) << "5 ± 2 s of life";
}

// Initialising with 300 instead of the default count gives a rate of 300 / 3.5 ≈ 85.71. This shows
// that the rate is derived from the count passed to init.
TEST_F(ParticlePresetTest, RateFollowsTheCountMadeWith) {
  auto s = keep(platform::makeObject<CCParticleFireworks>());
  ASSERT_TRUE(s->initWithTotalParticles(300));
  EXPECT_FLOAT_EQ(s->emissionRate(), 300 / 3.5f);
}

}  // namespace
