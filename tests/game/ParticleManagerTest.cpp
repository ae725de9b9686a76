// The particle-effect factory: which file each effect type loads, the
// winning effect's star texture and rate, the tablet's doubling, and names
// that exist only with a device suffix.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "CCParticleManager.h"
#include "CCTextureCache.h"
#include "platform/Device.h"
#include "support/DirectorTestFixture.h"
#include "support/ParticleFixtures.h"

using platform::Ptr;
using platform::Value;

namespace {

// Each test starts from a fresh package holding a white 4x4 "dot.png" and a yellow 8x8
// "image_star.png". Every effect built through effect() is kept so that TearDown can clean it up.
class ParticleManagerTest : public testsupport::DirectorTestFixture {
 protected:
  void SetUp() override {
    DirectorTestFixture::SetUp();
    // After a fatal failure in the director set-up, the package is never created. TearDown still
    // runs, with an empty list and an empty optional.
    if (HasFatalFailure()) return;
    package.emplace();
    package->writeImage("dot.png", 4, 4, {255, 255, 255, 255});
    package->writeImage("image_star.png", 8, 8, {255, 255, 0, 255});
  }
  void TearDown() override {
    // Effects are cleaned up before the device configuration is reset and the package is dropped.
    // This way a tablet idiom set by one test never reaches the next one.
    for (const Ptr<CCParticleManager>& effect : made) effect->cleanup();
    made.clear();
    platform::Device::resetConfiguration();
    package.reset();
    DirectorTestFixture::TearDown();
  }
  // A list whose particle count tells it apart from the others.
  void writeList(const std::string& name, int maxParticles, Value::Dictionary keys = {}) {
    // The base list from particleList names "dot.png". maxParticles and then each extra key
    // overwrite its entries, so a caller's key wins over the base value.
    Value::Dictionary list = testsupport::particleList("dot.png");
    list["maxParticles"] = maxParticles;
    for (const auto& [key, value] : keys) list[key] = value;
    package->writeList(name, Value(list));
  }
  Ptr<CCParticleManager> effect(int type) {
    Ptr<CCParticleManager> e = CCParticleManager::particleWithParticleType(type);
    // Only effects that were built are recorded, so a type that yields null leaves nothing for
    // TearDown.
    if (e) made.push_back(e);
    return e;
  }

  // The package is optional so that it is created after the director fixture is set up and
  // destroyed before that fixture is torn down.
  std::optional<testsupport::ParticlePackage> package;
  std::vector<Ptr<CCParticleManager>> made;
};

TEST_F(ParticleManagerTest, EachTypeLoadsItsList) {
  const char* lists[] = {"PiecesFocus.plist", "GameWin.plist",    "PiecesBg.plist",
                         "PiecesMove.plist",  "MoveFinish.plist", "CheckerPiecesMove.plist"};
  // Each list gets 10 + i particles, from PiecesFocus at 10 to CheckerPiecesMove at 15, so the
  // particle count shows which file an effect loaded.
  for (int i = 0; i < 6; ++i) writeList(lists[i], 10 + i);
  struct Case {
    int type;
    std::optional<std::string> name;
    unsigned particles;
  };
  // Types 1 to 5 map to the first five lists in order, while 0, 6 and -1 have no name and build
  // nothing. Type 4 reports 13 particles, not 15, so "PiecesMove.plist" is chosen over the
  // checkers list when both exist.
  const Case cases[] = {{0, std::nullopt, 0},      {1, "PiecesFocus.plist", 10}, {2, "GameWin.plist", 11},
                        {3, "PiecesBg.plist", 12}, {4, "PiecesMove.plist", 13},  {5, "MoveFinish.plist", 14},
                        {6, std::nullopt, 0},      {-1, std::nullopt, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(CCParticleManager::particlePlistNameWithType(c.type), c.name);
    Ptr<CCParticleManager> e = effect(c.type);
    // Stopping here keeps the next line from using a null effect when the name and the build
    // disagree.
    ASSERT_EQ(e != nullptr, c.name.has_value());
    if (e) {
      EXPECT_EQ(e->totalParticles(), c.particles);
    }
  }
}

TEST_F(ParticleManagerTest, MoveEffectFallsBackToTheCheckersList) {
  writeList("CheckerPiecesMove.plist", 22);
  // Only the checkers list exists, so type 4 falls back to it and loads its 22 particles.
  EXPECT_EQ(CCParticleManager::particlePlistNameWithType(4), std::optional<std::string>("CheckerPiecesMove.plist"));
  Ptr<CCParticleManager> e = effect(4);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->totalParticles(), 22u);
}

TEST_F(ParticleManagerTest, ListOnlyUnderADeviceSuffixIsNotFound) {
  // Only the "-hd" variant is written. The name lookup adds no suffix of its own, so type 1 has no
  // file.
  writeList("PiecesFocus-hd.plist", 10);
  EXPECT_EQ(CCParticleManager::particlePlistNameWithType(1), std::nullopt);
  EXPECT_FALSE(effect(1));
}

TEST_F(ParticleManagerTest, TabletDoublesSizesSpreadAndLifeButNotTheRate) {
  // The tablet factor 2 should turn these into start size 20, finish size 8, spread (6, 10) and a
  // lifespan of 3.
  const Value::Dictionary keys{{"startParticleSize", 10.0},
                               {"finishParticleSize", 4.0},
                               {"sourcePositionVariancex", 3.0},
                               {"sourcePositionVariancey", 5.0},
                               {"particleLifespan", 1.5}};
  writeList("GameWin.plist", 30, keys);
  Value::Dictionary keepsStartSize = keys;
  // The focus list writes -1.0 as its finish size. The test expects kCCParticleEndSizeSameAsStart
  // back unscaled on both idioms.
  keepsStartSize["finishParticleSize"] = -1.0;
  writeList("PiecesFocus.plist", 30, keepsStartSize);

  struct Case {
    platform::UserInterfaceIdiom idiom;
    float factor;
  };
  for (const Case& c : {Case{platform::UserInterfaceIdiom::Phone, 1}, Case{platform::UserInterfaceIdiom::Pad, 2}}) {
    SCOPED_TRACE(c.factor);
    platform::Device::configure(c.idiom);
    Ptr<CCParticleManager> win = effect(2);
    ASSERT_TRUE(win);
    EXPECT_EQ(win->startSize(), 10 * c.factor);
    EXPECT_EQ(win->endSize(), 4 * c.factor);
    EXPECT_EQ(win->posVar().x, 3 * c.factor);
    EXPECT_EQ(win->posVar().y, 5 * c.factor);
    EXPECT_EQ(win->life(), 1.5f * c.factor);
    // The winning effect's rate is fixed at 10000 on both idioms, whatever its list would give.
    EXPECT_EQ(win->emissionRate(), 10000);
    // The star texture must be the very object cached for "image_star.png", not the "dot.png"
    // named in the list.
    EXPECT_EQ(win->texture(), CCTextureCache::sharedTextureCache()->addImage("image_star.png").get());

    Ptr<CCParticleManager> focus = effect(1);
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->startSize(), 10 * c.factor);
    EXPECT_EQ(focus->endSize(), kCCParticleEndSizeSameAsStart) << "the marker keeps its meaning";
    // 30 particles over a 1.5 s lifespan give 20 per second on both idioms, so the tablet's
    // doubling does not change the rate.
    EXPECT_EQ(focus->emissionRate(), 30 / 1.5f);
  }
}

}  // namespace
