// The draw node: the vertices its primitives write, its buffer growth, and a
// dot drawn on a real surface that is opaque at its centre and clear at the
// corners of its square.
#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CCDrawNode.h"
#include "LayerTestFixture.h"
#include "Support/CGPointExtension.h"

using platform::Ptr;

namespace {

class DrawNodeTest : public layertest::DirectorSceneTest {
 protected:
  void SetUp() override {
    DirectorSceneTest::SetUp();
    drawNode = CCDrawNode::node();
    ASSERT_NE(drawNode, nullptr);
  }
  void TearDown() override {
    drawNode.reset();
    DirectorSceneTest::TearDown();
  }

  void expectVertex(unsigned index, CGPoint position, CGPoint texCoord) {
    SCOPED_TRACE(testing::Message() << "vertex " << index);
    const ccV2F_C4B_T2F& v = drawNode->buffer()[index];
    EXPECT_NEAR(v.vertices.x, position.x, 1e-5);
    EXPECT_NEAR(v.vertices.y, position.y, 1e-5);
    EXPECT_NEAR(v.texCoords.u, texCoord.x, 1e-5);
    EXPECT_NEAR(v.texCoords.v, texCoord.y, 1e-5);
  }

  Ptr<CCDrawNode> drawNode;
};

const ccColor4F kWhite{1, 1, 1, 1};

}  // namespace

TEST_F(DrawNodeTest, BufferStartsAt512AndAtLeastDoubles) {
  EXPECT_EQ(drawNode->bufferCapacity(), 512u);
  EXPECT_EQ(drawNode->blendFunc().src, static_cast<unsigned>(GL_ONE));
  drawNode->drawDot(ccp(0, 0), 1, kWhite);
  EXPECT_EQ(drawNode->bufferCount(), 6u);
  for (int i = 1; i < 86; ++i) drawNode->drawDot(ccp(i, 0), 1, kWhite);
  EXPECT_EQ(drawNode->bufferCount(), 516u);
  EXPECT_EQ(drawNode->bufferCapacity(), 1024u);
  // The earlier dots survived the reallocation.
  expectVertex(6 * 85, ccp(84, -1), ccp(-1, -1));
  // A request that cannot fit is refused and leaves the buffer as it was.
  EXPECT_FALSE(drawNode->ensureCapacity(0xFFFFFFF0u));
  EXPECT_EQ(drawNode->bufferCapacity(), 1024u);
  // clear keeps the memory.
  drawNode->clear();
  EXPECT_EQ(drawNode->bufferCount(), 0u);
  EXPECT_EQ(drawNode->bufferCapacity(), 1024u);
}

TEST_F(DrawNodeTest, DotAndSegmentVertices) {
  drawNode->drawDot(ccp(10, 20), 5, ccColor4F{1, 0.5f, 0, 1});
  const CGPoint a = ccp(5, 15), b = ccp(5, 25), c = ccp(15, 25), d = ccp(15, 15);
  const CGPoint ta = ccp(-1, -1), tb = ccp(-1, 1), tc = ccp(1, 1), td = ccp(1, -1);
  expectVertex(0, a, ta);
  expectVertex(1, b, tb);
  expectVertex(2, c, tc);
  expectVertex(3, a, ta);
  expectVertex(4, c, tc);
  expectVertex(5, d, td);
  EXPECT_EQ(drawNode->buffer()[0].colors, ccc4(255, 127, 0, 255));

  drawNode->clear();
  drawNode->drawSegment(ccp(0, 0), ccp(10, 0), 2, kWhite);
  ASSERT_EQ(drawNode->bufferCount(), 18u);
  const CGPoint S[8] = {ccp(12, -2), ccp(12, 2), ccp(10, -2), ccp(10, 2),
                        ccp(0, -2),  ccp(0, 2),  ccp(-2, -2), ccp(-2, 2)};
  const CGPoint n = ccp(0, 1), t = ccp(-1, 0);
  const CGPoint negN = ccpNeg(n), nMinusT = ccpSub(n, t), tMinusN = ccpSub(t, n), nPlusT = ccpAdd(n, t);
  const int order[18] = {0, 1, 2, 3, 1, 2, 3, 4, 2, 3, 4, 5, 6, 4, 5, 6, 7, 5};
  const CGPoint coords[18] = {ccpNeg(nPlusT), nMinusT, negN,    n,    nMinusT, negN,    n,      negN, negN, n,
                              negN,           n,       tMinusN, negN, n,       tMinusN, nPlusT, n};
  for (unsigned i = 0; i < 18; ++i) expectVertex(i, S[order[i]], coords[i]);
}

TEST_F(DrawNodeTest, PolygonFillFringeAndBorder) {
  const CGPoint square[4] = {ccp(0, 0), ccp(0, 10), ccp(10, 10), ccp(10, 0)};  // clockwise
  const ccColor4F red{1, 0, 0, 1}, invisible{0, 0, 1, 0};
  drawNode->drawPolyWithVerts(square, 4, red, 1, invisible);
  // 2 fill triangles and 2 per edge; the fill is inset by half a unit.
  ASSERT_EQ(drawNode->bufferCount(), 30u);
  expectVertex(0, ccp(0.5f, 0.5f), ccp(0, 0));
  expectVertex(1, ccp(0.5f, 9.5f), ccp(0, 0));
  expectVertex(2, ccp(9.5f, 9.5f), ccp(0, 0));
  // No border (its alpha is 0): the first edge, (0,0)-(0,10), gets the fill's
  // fringe fading outward along its normal (-1, 0).
  expectVertex(6, ccp(0.5f, 0.5f), ccp(0, 0));
  expectVertex(8, ccp(-0.5f, 10.5f), ccp(-1, 0));
  for (unsigned i = 0; i < 30; ++i) EXPECT_EQ(drawNode->buffer()[i].colors, ccc4(255, 0, 0, 255)) << i;

  // With a visible border of width 1 the fill is not inset and the edges
  // carry the border colour, a stroke from -normal to +normal.
  drawNode->clear();
  drawNode->drawPolyWithVerts(square, 4, red, 1, ccColor4F{0, 0, 1, 1});
  expectVertex(0, ccp(0, 0), ccp(0, 0));
  expectVertex(6, ccp(1, 1), ccp(1, 0));
  expectVertex(8, ccp(-1, 11), ccp(-1, 0));
  EXPECT_EQ(drawNode->buffer()[6].colors, ccc4(0, 0, 255, 255));

  // A larger polygon (a clockwise circle of 20 points) adds 9 x 20 - 6 vertices.
  drawNode->clear();
  CGPoint circle[20];
  for (int i = 0; i < 20; ++i) circle[i] = ccp(50 * std::cos(-i * 0.314159f), 50 * std::sin(-i * 0.314159f));
  drawNode->drawPolyWithVerts(circle, 20, red, 0, invisible);
  EXPECT_EQ(drawNode->bufferCount(), 174u);
  // Its fill is inset towards the centre.
  EXPECT_LT(drawNode->buffer()[0].vertices.x, 50);

  // Fewer than three points draw nothing.
  drawNode->clear();
  drawNode->drawPolyWithVerts(square, 2, red, 0, invisible);
  drawNode->drawPolyWithVerts(square, 0, red, 0, invisible);
  drawNode->drawPolyWithVerts(nullptr, 5, red, 0, invisible);
  EXPECT_EQ(drawNode->bufferCount(), 0u);
}

TEST_F(DrawNodeTest, DotIsOpaqueAtItsCentreAndClearAtItsCorners) {
  drawNode->drawDot(ccp(160, 240), 40, kWhite);
  scene->addChild(drawNode.get());
  run();
  draw();
  // The dot's square spans pixels 240..400 x 400..560 (scale 2).
  expectPixel(320, 480, {255, 255, 255, 255});
  const int corners[4][2] = {{242, 402}, {242, 558}, {398, 402}, {398, 558}};
  for (const auto& c : corners) expectPixel(c[0], c[1], {0, 0, 0, 255});  // the clear colour
  // Just inside the rim along an axis it is still drawn.
  EXPECT_GT(readPixel(320, 480 + 70)[3], 200);

  // clear: the next draw issues its call with no vertices.
  drawNode->clear();
  const uint32_t calls = ccDrawCallCount;
  drawNode->visit();
  EXPECT_EQ(ccDrawCallCount, calls + 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  draw();
  expectPixel(320, 480, {0, 0, 0, 255});
}

TEST_F(DrawNodeTest, ReleasedWithoutAContextItsBuffersGoToTheDirectorsThread) {
  drawNode->drawDot(ccp(10, 10), 2, kWhite);
  drawNode->visit();
  EGLDisplay display = eglGetCurrentDisplay();
  ASSERT_TRUE(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
  logCapture->clear();
  drawNode.reset();
  EXPECT_FALSE(logCapture->lines().empty());
  EXPECT_NE(logCapture->lines().front().find("No GL context set!"), std::string::npos);
  ASSERT_TRUE(surface().makeCurrent());
  stepFrames(1);  // the director's thread deletes them
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Colour components become bytes as the low 8 bits of component x 255
// truncated, for any finite number; one that is not finite becomes 0 with a
// log line.
TEST_F(DrawNodeTest, ColourComponentsBecomeBytesForEveryNumber) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float component;
    uint8_t byte;
    bool logged;
  };
  const Case cases[] = {
      {1.0f, 255, false}, {0.5f, 127, false}, {2.0f, 254, false}, {-0.5f, 129, false},      {1e30f, 0, false},
      {-1e30f, 0, false}, {inf, 0, true},     {-inf, 0, true},    {std::nanf(""), 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    logCapture->clear();
    const ccColor4B bytes = colorBytesFromFloats(ccColor4F{c.component, 0, 1, c.component});
    EXPECT_EQ(bytes, ccc4(c.byte, 0, 255, c.byte));
    EXPECT_EQ(logged("Tessarin: CCDrawNode: colour component " + platform::format("%g", double(c.component)) +
                     " is not a finite number; 0 used"),
              c.logged);
  }
  // A dot drawn in a colour that is not a number is drawn transparent.
  drawNode->drawDot(ccp(10, 20), 5, ccColor4F{std::nanf(""), 1, 1, std::nanf("")});
  EXPECT_EQ(drawNode->buffer()[0].colors, ccc4(0, 255, 255, 0));
}
