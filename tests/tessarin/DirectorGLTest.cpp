// The director drawing into a real headless GL surface: the retina content
// scale, the projection, conversions between view and GL points, and a node
// drawn with a built-in program at the right pixels.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCDirector.h"
#include "CCGLProgram.h"
#include "CCScene.h"
#include "CCShaderCache.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "Platforms/CCDirectorIOS.h"
#include "Platforms/CCGLView.h"
#include "Platforms/CCTouchDispatcher.h"
#include "Support/CGPointExtension.h"
#include "ccGLStateCache.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Touch.h"
#include "support/DirectorTestFixture.h"

using platform::Ptr;
using testsupport::Rgba;

namespace {

// A white square of its content size, drawn with the position-colour program.
class WhiteQuad : public CCNode {
 public:
  OBJECT_DECLARE_CLASS(WhiteQuad)

  static Ptr<WhiteQuad> quad(float side) {
    Ptr<WhiteQuad> node = create<WhiteQuad>();
    node->setContentSize(CGSizeMake(side, side));
    node->setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor));
    return node;
  }

  void draw() override {
    const CGSize s = contentSize();
    const GLfloat vertices[] = {0, 0, s.width, 0, 0, s.height, s.width, s.height};
    const GLfloat colors[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    shaderProgram()->use();
    shaderProgram()->setUniformsForBuiltins();
    glStateEnableVertexAttribs(kCCAttribFlagPosition | kCCAttribFlagColor);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, colors);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++ccDrawCallCount;
  }
};

OBJECT_DEFINE_CLASS(WhiteQuad, CCNode)

using DirectorGLTest = testsupport::DirectorTestFixture;

}  // namespace

TEST_F(DirectorGLTest, RetinaPhoneHasTwicePixelsAsPoints) {
  EXPECT_TRUE(retina);
  EXPECT_FLOAT_EQ(ccPointsToPixelsFactor, 2);
  EXPECT_FLOAT_EQ(director->contentScaleFactor(), 2);
  EXPECT_EQ(director->winSize(), CGSizeMake(320, 480));
  EXPECT_EQ(director->winSizeInPixels(), CGSizeMake(640, 960));
  EXPECT_TRUE(logged("Tessarin: surface size: 640x960"));
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 640);
  EXPECT_EQ(viewport[3], 960);
  EXPECT_NEAR(director->getZEye(), 415.0095f, 1e-3f);
  // Asked again, or asked for what is in force, it answers at once.
  EXPECT_TRUE(director->enableRetinaDisplay(true));
  EXPECT_EQ(view->touchDelegate(), static_cast<CCTouchDelegate*>(director->touchDispatcher()));
}

TEST_F(DirectorGLTest, ConvertsBetweenViewAndGLPoints) {
  const CGPoint gl = director->convertToGL(ccp(10, 100.7f));
  EXPECT_FLOAT_EQ(gl.x, 10);
  EXPECT_NEAR(gl.y, 379.3f, 1e-4f);
  EXPECT_EQ(director->convertToUI(ccp(10, 100.7f)), ccp(10, 379));

  // A touch reaches a node's space through its location in the view.
  platform::TouchTracker tracker;
  Ptr<platform::Touch> touch = tracker.began(0, platform::Point{110, 370}, 0);
  Ptr<CCNode> node = CCNode::node();
  node->setPosition(ccp(100, 100));
  node->setContentSize(CGSizeMake(20, 20));
  node->setAnchorPoint(ccp(0.5f, 0.5f));
  EXPECT_EQ(director->convertTouchToGL(touch.get()), ccp(110, 110));
  EXPECT_EQ(node->convertTouchToNodeSpace(touch.get()), ccp(20, 20));
  EXPECT_EQ(node->convertTouchToNodeSpaceAR(touch.get()), ccp(10, 10));
  EXPECT_EQ(node->convertToWindowSpace(ccp(20, 20)), ccp(110, 370));
}

TEST_F(DirectorGLTest, UnknownProjectionSetsOnlyTheViewport) {
  logCapture->clear();
  director->setProjection(5);
  EXPECT_EQ(director->projection(), 5);
  EXPECT_TRUE(logged("Tessarin: Director: unrecognized projection"));
  director->setProjection(CCProjectionKindOrtho2D);
}

TEST_F(DirectorGLTest, SceneIsTheWindowAnchoredAtItsCentre) {
  Ptr<CCScene> scene = CCScene::node();
  EXPECT_EQ(scene->contentSize(), CGSizeMake(320, 480));
  EXPECT_EQ(scene->anchorPoint(), ccp(0.5f, 0.5f));
  EXPECT_EQ(scene->anchorPointInPoints(), ccp(160, 240));
  EXPECT_TRUE(scene->ignoreAnchorPointForPosition());
  EXPECT_TRUE(CGAffineTransformIsIdentity(scene->nodeToParentTransform()));
}

TEST_F(DirectorGLTest, WhiteQuadLandsOnTheRightPixelsAtScaleTwo) {
  Ptr<CCScene> scene = CCScene::node();
  Ptr<WhiteQuad> quad = WhiteQuad::quad(10);
  quad->setPosition(ccp(100, 200));  // anchor (0, 0): the lower-left corner
  scene->addChild(quad.get());
  director->runWithScene(scene.get());
  EXPECT_EQ(director->totalFrames(), 1u);

  // 10 points at scale 2: pixels 200..219 by 400..419, the rest cleared black.
  const Rgba white{255, 255, 255, 255};
  const Rgba black{0, 0, 0, 255};
  for (auto [x, y] : {std::pair{200, 400}, {219, 400}, {200, 419}, {219, 419}, {210, 410}}) expectPixel(x, y, white);
  for (auto [x, y] : {std::pair{199, 400}, {220, 400}, {200, 399}, {200, 420}, {0, 0}, {639, 959}}) {
    expectPixel(x, y, black);
  }

  // The next frame from the display link draws the moved quad.
  director->startAnimation();
  quad->setPosition(ccp(0, 0));
  stepFrames(1);
  expectPixel(0, 0, white);
  expectPixel(19, 19, white);
  expectPixel(210, 410, black);
  EXPECT_EQ(director->totalFrames(), 2u);
}

TEST_F(DirectorGLTest, DepthTestFollowsTheViewsDepthBuffer) {
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST)) << "the app's view has no depth buffer";
  Ptr<CCGLView> deep = CCGLView::viewWithFrame(CGRectMake(0, 0, 32, 32), kEAGLColorFormatRGBA8, GL_DEPTH_COMPONENT16);
  ASSERT_NE(deep, nullptr);
  director->setView(deep.get());
  deep->context()->makeCurrent();
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  GLint func = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &func);
  EXPECT_EQ(func, GL_LEQUAL);
  director->setView(nullptr);
  EXPECT_EQ(director->winSize(), CGSizeZero);
}

TEST_F(DirectorGLTest, MemoryWarningKeepsTexturesInUseAndEndPurgesEveryCache) {
  auto image = platform::CGImage::imageWithRGBA(2, 2, std::vector<uint8_t>(16, 255),
                                                platform::CGImageAlphaInfo::PremultipliedLast);
  ASSERT_TRUE(image);
  CCTextureCache* cache = CCTextureCache::sharedTextureCache();
  const std::string held = "held.png", loose = "loose.png";
  Ptr<CCTexture2D> inUse = cache->addCGImage(image.get(), &held);
  ASSERT_TRUE(inUse);
  ASSERT_TRUE(cache->addCGImage(image.get(), &loose));

  // A memory warning frees only what nothing else holds.
  director->purgeCachedData();
  EXPECT_EQ(cache->textureForKey(held), inUse);
  EXPECT_FALSE(cache->textureForKey(loose));

  // Ending the director empties every cache, even of what is still held: the
  // cache's own reference goes.
  const uint32_t withCache = inUse->retainCount();
  director->end();
  EXPECT_EQ(inUse->retainCount(), withCache - 1);
}
