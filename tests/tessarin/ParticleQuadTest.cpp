// The quad renderer: one upload of the live quads and one indexed draw, the
// corners of a plain and a spinning particle, the colour bytes with and
// without premultiplied opacity, colours kept in range when time runs
// backwards, drawn pixels read back, growth, and the index range.
#include <GLES2/gl2.h>

#include <string>

#include "CCScheduler.h"
#include "CCTextureAtlas.h"
#include "GLDrawCounter.h"
#include "ParticleTestSupport.h"

using namespace particletest;

namespace {

class ParticleQuadTest : public ParticleGLTest {};

TEST_F(ParticleQuadTest, LiveQuadsUploadOnceAndDrawWithOneCall) {
  Ptr<CCParticleSystemQuad> s = still(100);
  s->setTexture(spritetest::solidTexture(4, 4, {255, 255, 255, 255}).get());
  fill(s.get(), 40);
  scene->addChild(s.get());
  drawFrame(scene.get());  // runs the scene; the atlas's first upload is whole
  drawFrame(scene.get());
  const uint64_t before = gldraw::callCount();
  drawFrame(scene.get());
  EXPECT_EQ(gldraw::callCount() - before, 1u);
  EXPECT_EQ(gldraw::lastElementCount(), 240);
  EXPECT_EQ(gldraw::lastBufferUpload(), long(40 * sizeof(ccV3F_C4B_T2F_Quad)));
  EXPECT_EQ(s->particleIdx(), 40u);
}

TEST_F(ParticleQuadTest, CornersOfAParticleOfSizeTenAtFiftySixty) {
  struct Case {
    float spin;
    CGPoint bl, br, tl, tr;
  };
  const Case cases[] = {
      {0, {45, 55}, {55, 55}, {45, 65}, {55, 65}},
      // Positive spin turns the square clockwise: bl goes up to the top left.
      {90, {45, 65}, {45, 55}, {55, 65}, {55, 55}},
  };
  Ptr<CCParticleSystemQuad> s = make(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spin);
    sCCParticle p{};
    p.size = 10;
    p.rotation = c.spin;
    s->updateQuadWithParticle(&p, ccp(50, 60));
    const ccV3F_C4B_T2F_Quad& q = s->ownAtlas()->quads()[0];
    const std::pair<const ccV3F_C4B_T2F&, CGPoint> corners[] = {{q.bl, c.bl}, {q.br, c.br}, {q.tl, c.tl}, {q.tr, c.tr}};
    for (const auto& [corner, expected] : corners) {
      EXPECT_NEAR(corner.vertices.x, expected.x, 1e-4);
      EXPECT_NEAR(corner.vertices.y, expected.y, 1e-4);
    }
  }
}

TEST_F(ParticleQuadTest, ColourBytesOfHalfTransparentWhite) {
  struct Case {
    bool opacityModifyRGB;
    ccColor4B expected;
  };
  Ptr<CCParticleSystemQuad> s = make(1);
  for (const Case& c : {Case{true, {127, 127, 127, 127}}, Case{false, {255, 255, 255, 127}}}) {
    s->setOpacityModifyRGB(c.opacityModifyRGB);
    sCCParticle p{};
    p.size = 2;
    p.color = ccc4f(1, 1, 1, 0.5f);
    s->updateQuadWithParticle(&p, ccp(0, 0));
    const ccV3F_C4B_T2F_Quad& q = s->ownAtlas()->quads()[0];
    for (const ccV3F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr}) EXPECT_TRUE(v->colors == c.expected);
  }
}

TEST_F(ParticleQuadTest, ColoursStayInRangeWhenTimeRunsBackwards) {
  // A negative time scale steps the system backwards: each colour component
  // runs away from its end value, past 1 (red, alpha) or below 0 (green).
  struct Case {
    bool opacityModifyRGB;
    ccColor4B expected;
  };
  for (const Case& c : {Case{false, {255, 0, 127, 255}}, Case{true, {255, 0, 127, 255}}}) {
    SCOPED_TRACE(c.opacityModifyRGB);
    Ptr<CCParticleSystemQuad> s = still(1);
    s->setTexture(spritetest::solidTexture(4, 4, {255, 255, 255, 255}).get());
    s->setOpacityModifyRGB(c.opacityModifyRGB);
    s->setLife(1);
    s->setStartSize(20);
    s->setEndSize(20);
    s->setStartColor(ccc4f(1, 0, 0.5f, 1));
    s->setEndColor(ccc4f(0, 1, 0.5f, 0.5f));
    s->setPosition(ccp(100, 150));
    fill(s.get(), 1);
    scene->addChild(s.get());
    drawFrame(scene.get());
    director->startAnimation();
    director->scheduler()->setTimeScale(-1);
    stepFrames(16, 1.0 / 8);  // two seconds back
    ASSERT_EQ(s->particleCount(), 1u);
    const ccV3F_C4B_T2F_Quad& q = s->ownAtlas()->quads()[0];
    for (const ccV3F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr}) EXPECT_TRUE(v->colors == c.expected);
    expectPixel(200, 300, {255, 0, 127, 255}, 1);
    director->scheduler()->setTimeScale(1);
    scene->removeChild(s.get(), true);
  }
}

TEST_F(ParticleQuadTest, DrawnParticlesReadBack) {
  // Red particles of 20 points at the node's origin, (100, 150) in points.
  Ptr<CCParticleSystemQuad> s = still(8);
  s->setTexture(spritetest::solidTexture(4, 4, {255, 255, 255, 255}).get());
  s->setStartSize(20);
  s->setEndSize(20);
  s->setStartColor(ccc4f(1, 0, 0, 1));
  s->setEndColor(ccc4f(1, 0, 0, 1));
  s->setPosition(ccp(100, 150));
  fill(s.get(), 8);
  scene->addChild(s.get());
  drawFrame(scene.get());
  drawFrame(scene.get());
  expectPixel(200, 300, {255, 0, 0, 255}, 1);
  expectPixel(200 + 18, 300 - 18, {255, 0, 0, 255}, 1);
  expectPixel(200 + 22, 300, {0, 0, 0, 255}, 1);
}

TEST_F(ParticleQuadTest, GrowingRestartsTheSystemAndKeepsTheTexture) {
  Ptr<CCParticleSystemQuad> s = still(10);
  Ptr<CCTexture2D> white = spritetest::solidTexture(4, 4, {255, 255, 255, 255});
  s->setTexture(white.get());
  fill(s.get(), 10);
  s->setTotalParticles(30);
  EXPECT_EQ(s->totalParticles(), 30u);
  EXPECT_EQ(s->allocatedParticles(), 30u);
  EXPECT_EQ(s->particleCount(), 0u);
  EXPECT_EQ(s->ownAtlas()->capacity(), 30u);
  EXPECT_EQ(s->ownAtlas()->quads()[29].tr.texCoords.u, 1.0f);
  fill(s.get(), 30);
  EXPECT_TRUE(s->isFull());
}

TEST_F(ParticleQuadTest, SlotsBeyondShortIndicesUseLongOnesWhereTheGLHasThem) {
  const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  const bool uintIndices = extensions.find("GL_OES_element_index_uint") != std::string::npos;
  Ptr<CCParticleSystemQuad> s = make(CCTextureAtlas::kMaxQuadsWithShortIndices + 1);
  if (uintIndices) {
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ownAtlas()->indexType(), GLenum(GL_UNSIGNED_INT));
  } else {
    EXPECT_FALSE(s);
    EXPECT_TRUE(logged("Tessarin: Particle system: not enough memory"));
  }
}

}  // namespace
