// Particle systems in a batch node: one run of quads per child in z order,
// growth of the atlas, reordering and removal moving whole runs, a run
// reserved in front of others, blend functions, dying particles, and the
// single draw call.
#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "CCParticleBatchNode.h"
#include "CCTextureAtlas.h"
#include "GLDrawCounter.h"
#include "ParticleTestSupport.h"
#include "Support/CCArray.h"
#include "platform/Assert.h"

using namespace particletest;

namespace {

// The corner positions of n quads from `first`, to compare runs by content.
std::vector<float> corners(CCTextureAtlas* atlas, unsigned first, unsigned n) {
  // Eight floats per quad, x then y of the bottom-left, bottom-right, top-left and top-right
  // corners, so a run of 100 quads gives 800 values; only positions are compared, not colours or
  // texture coordinates.
  std::vector<float> v;
  const ccV3F_C4B_T2F_Quad* quads = atlas->quads();
  // The caller keeps first + n within the quads the atlas holds; the loop reads the quad array
  // directly.
  for (unsigned i = first; i < first + n; ++i) {
    for (const ccV3F_C4B_T2F* c : {&quads[i].bl, &quads[i].br, &quads[i].tl, &quads[i].tr}) {
      v.push_back(c->vertices.x);
      v.push_back(c->vertices.y);
    }
  }
  return v;
}

// Every batch and every child system share the one white texture made in SetUp, so the batch can
// take each child.
class ParticleBatchTest : public ParticleGLTest {
 protected:
  void SetUp() override {
    ParticleGLTest::SetUp();
    // The base SetUp failed, so no texture is made.
    if (HasFatalFailure()) return;
    white = spritetest::solidTexture(4, 4, {255, 255, 255, 255});
  }
  void TearDown() override {
    // The batch goes first, then the texture it was made with, both before the base fixture tears
    // down.
    batch.reset();
    white.reset();
    ParticleGLTest::TearDown();
  }
  void makeBatch(unsigned capacity) {
    // The capacity is the atlas's starting size in quads; GrowsOnceToFitTwoRunsOfThreeHundred
    // depends on it being 500.
    batch = keep(CCParticleBatchNode::batchNodeWithTexture(white.get(), capacity));
    scene->addChild(batch.get());
  }
  // A full system of n particles spread around its origin, its quads written.
  Ptr<CCParticleSystemQuad> child(unsigned n) {
    Ptr<CCParticleSystemQuad> s = still(n, ccp(50, 50));
    // The same texture the batch was made with.
    s->setTexture(white.get());
    fill(s.get(), n);
    return s;
  }
  // The quads a standalone system drew.
  static std::vector<float> ownCorners(CCParticleSystemQuad* s) {
    // Read before the system is added, since a batched system has no atlas of its own.
    return corners(s->ownAtlas(), 0, s->totalParticles());
  }
  std::vector<float> run(CCParticleSystem* s) {
    // A child's run is totalParticles quads long from its atlasIndex, whether or not every
    // particle is alive.
    return corners(batch->textureAtlas(), s->atlasIndex(), s->totalParticles());
  }

  Ptr<CCTexture2D> white;
  Ptr<CCParticleBatchNode> batch;
};

TEST_F(ParticleBatchTest, GrowsOnceToFitTwoRunsOfThreeHundred) {
  makeBatch(500);
  Ptr<CCParticleSystemQuad> a = child(300), b = child(300);
  // Taken before batching: the runs must hold the same corners after they are copied into the
  // shared atlas.
  const std::vector<float> aQuads = ownCorners(a.get()), bQuads = ownCorners(b.get());
  batch->addChild(a.get());
  batch->addChild(b.get());
  EXPECT_EQ(countLogged("Tessarin: CCParticleBatchNode: resizing TextureAtlas capacity"), 1);
  // 300 + 300 exceeds the 500 quads, and the single resize goes exactly to 600.
  EXPECT_TRUE(logged("Tessarin: CCParticleBatchNode: resizing TextureAtlas capacity from [500] to [600]."));
  EXPECT_EQ(a->atlasIndex(), 0u);
  EXPECT_EQ(b->atlasIndex(), 300u);
  EXPECT_EQ(batch->textureAtlas()->totalQuads(), 600u);
  EXPECT_EQ(batch->textureAtlas()->capacity(), 600u);
  EXPECT_EQ(run(a.get()), aQuads);
  EXPECT_EQ(run(b.get()), bQuads);
  EXPECT_EQ(a->ownAtlas(), nullptr) << "a batched system keeps no quads of its own";
}

TEST_F(ParticleBatchTest, ZOrderArrangesTheRuns) {
  makeBatch(500);
  Ptr<CCParticleSystemQuad> a = child(10), b = child(20), c = child(30);
  const std::vector<float> aQuads = ownCorners(a.get()), bQuads = ownCorners(b.get()), cQuads = ownCorners(c.get());
  batch->addChild(a.get(), 0);
  batch->addChild(b.get(), 0);
  // Added last but at z -1, c is placed first; a and b share z 0 and keep the order they were
  // added in.
  batch->addChild(c.get(), -1);
  ASSERT_EQ(batch->children()->count(), 3u);
  EXPECT_EQ(batch->children()->objectAtIndex(0), c.get());
  EXPECT_EQ(batch->children()->objectAtIndex(1), a.get());
  EXPECT_EQ(batch->children()->objectAtIndex(2), b.get());
  // Runs follow the children: c takes 0 to 29, a starts after c's 30 quads, b after a's 10, at 40.
  EXPECT_EQ(c->atlasIndex(), 0u);
  EXPECT_EQ(a->atlasIndex(), 30u);
  EXPECT_EQ(b->atlasIndex(), 40u);
  EXPECT_EQ(run(a.get()), aQuads);
  EXPECT_EQ(run(b.get()), bQuads);
  EXPECT_EQ(run(c.get()), cQuads);
}

TEST_F(ParticleBatchTest, RunReservedInFrontLeavesTheNextChildIntact) {
  makeBatch(500);
  Ptr<CCParticleSystemQuad> a = child(100), b = child(100);
  const std::vector<float> aQuads = ownCorners(a.get()), bQuads = ownCorners(b.get());
  batch->addChild(a.get(), 0);
  // b's run is made at index 0, in front of a's, so a's 100 quads move to 100 unchanged.
  batch->addChild(b.get(), -1);
  EXPECT_EQ(b->atlasIndex(), 0u);
  EXPECT_EQ(a->atlasIndex(), 100u);
  EXPECT_EQ(run(a.get()), aQuads);
  EXPECT_EQ(run(b.get()), bQuads);
}

TEST_F(ParticleBatchTest, ReorderMovesTheRunInOneBlock) {
  makeBatch(500);
  Ptr<CCParticleSystemQuad> a = child(100), b = child(100);
  const std::vector<float> aQuads = ownCorners(a.get()), bQuads = ownCorners(b.get());
  batch->addChild(a.get(), 0);
  batch->addChild(b.get(), 0);
  // With z 1, a now sorts after b, so b's run moves to 0 and a's whole run to 100.
  batch->reorderChild(a.get(), 1);
  EXPECT_EQ(a->zOrder(), 1);
  EXPECT_EQ(a->atlasIndex(), 100u);
  EXPECT_EQ(b->atlasIndex(), 0u);
  EXPECT_EQ(corners(batch->textureAtlas(), 100, 100), aQuads);
  EXPECT_EQ(corners(batch->textureAtlas(), 0, 100), bQuads);
}

TEST_F(ParticleBatchTest, RemovingTheFirstChildShiftsTheSecond) {
  makeBatch(500);
  Ptr<CCParticleSystemQuad> a = child(100), b = child(100);
  const std::vector<float> bQuads = ownCorners(b.get());
  batch->addChild(a.get());
  batch->addChild(b.get());
  batch->removeChild(a.get(), true);
  EXPECT_EQ(b->atlasIndex(), 0u);
  EXPECT_EQ(batch->textureAtlas()->totalQuads(), 100u);
  EXPECT_EQ(run(b.get()), bQuads);
  // The 100 quads past b's run, 800 floats, were cleared when b moved down.
  EXPECT_EQ(corners(batch->textureAtlas(), 100, 100), std::vector<float>(800, 0.f));
  EXPECT_EQ(a->batchNode(), nullptr);
  EXPECT_NE(a->ownAtlas(), nullptr) << "a removed system draws itself again";
}

TEST_F(ParticleBatchTest, SecondBlendFunctionIsRefused) {
  makeBatch(500);
  Ptr<CCParticleSystemQuad> a = child(10), b = child(10);
  // Differs from a's blend function; the batch asserts rather than take it.
  b->setBlendFunc(ccBlendFunc{GL_SRC_ALPHA, GL_ONE});
  batch->addChild(a.get());
  try {
    batch->addChild(b.get());
    ADD_FAILURE() << "a second blend function was accepted";
  } catch (const platform::AssertionFailure& e) {
    EXPECT_NE(std::string(e.what()).find("Can't add a PaticleSystem that uses a differnt blending function"),
              std::string::npos);
  }
  // The refused child was not added.
  EXPECT_EQ(batch->children()->count(), 1u);
}

TEST_F(ParticleBatchTest, DyingParticlesHideTheirQuads) {
  makeBatch(500);
  Ptr<CCParticleSystemQuad> a = child(10), b = child(10);
  batch->addChild(a.get());
  batch->addChild(b.get());
  // Every particle of a dies at its next step; b's live on.
  a->resetSystem();
  a->update(0.1f);
  const std::vector<float> aRun = run(a.get());
  EXPECT_EQ(a->particleCount(), 0u);
  EXPECT_EQ(aRun, std::vector<float>(aRun.size(), 0.f));
  // b's 10 quads, 80 floats, still hold positions.
  EXPECT_NE(run(b.get()), std::vector<float>(80, 0.f));
}

TEST_F(ParticleBatchTest, BatchedSystemKeepsItsSize) {
  // Growing would write past the run, shrinking below the live particles
  // would write them into the next child's run (and misplace the runs).
  for (unsigned total : {50u, 4u}) {
    SCOPED_TRACE(total);
    makeBatch(500);
    Ptr<CCParticleSystemQuad> a = child(10), b = child(10);
    batch->addChild(a.get());
    batch->addChild(b.get());
    const std::vector<float> bRun = run(b.get());
    logCapture->clear();
    a->setTotalParticles(total);
    EXPECT_EQ(a->totalParticles(), 10u);
    EXPECT_TRUE(logged("Tessarin: CCParticleSystemQuad: a batched system cannot change from 10 to " +
                       std::to_string(total) + " particles"));
    // A new child makes the batch lay out its runs again.
    batch->addChild(child(10).get());
    a->update(0.1f);
    EXPECT_EQ(a->particleCount(), 10u);
    EXPECT_EQ(b->atlasIndex(), 10u);
    EXPECT_EQ(run(b.get()), bRun) << "the next child's quads are its own";
    // Takes the batch out of the scene so the next iteration's makeBatch adds its own.
    batch->removeFromParentAndCleanup(true);
  }
}

TEST_F(ParticleBatchTest, StandaloneSystemShrunkBelowItsLiveParticlesDropsTheRest) {
  Ptr<CCParticleSystemQuad> s = child(10);
  // Unbatched, the size may change: the live count drops from 10 to 4.
  s->setTotalParticles(4);
  EXPECT_EQ(s->totalParticles(), 4u);
  EXPECT_EQ(s->particleCount(), 4u);
  s->update(0.1f);
  // After a step the system stays at its new size of 4 and counts as full.
  EXPECT_EQ(s->particleIdx(), 4u);
  EXPECT_TRUE(s->isFull());
}

TEST_F(ParticleBatchTest, DrawCalls) {
  makeBatch(500);
  drawFrame(scene.get());
  drawFrame(scene.get());
  // The counter is cumulative; only calls made during the third frame are measured.
  uint64_t before = gldraw::callCount();
  drawFrame(scene.get());
  EXPECT_EQ(gldraw::callCount() - before, 0u) << "no children, no draw call";

  batch->addChild(child(10).get());
  batch->addChild(child(20).get());
  before = gldraw::callCount();
  drawFrame(scene.get());
  EXPECT_EQ(gldraw::callCount() - before, 1u);
  // One call for both children: 10 + 20 particles at six indices each, two triangles per quad, 180
  // elements.
  EXPECT_EQ(gldraw::lastElementCount(), 30 * 6);
}

}  // namespace
