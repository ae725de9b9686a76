// Layers on a headless screen: colour and gradient layers drawn and read back,
// touch and accelerometer delivery tied to the running state, and the
// multiplex layer's switching.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CCLayer.h"
#include "LayerTestFixture.h"
#include "Platforms/CCTouchDispatcher.h"
#include "Support/CCArray.h"
#include "Support/CGPointExtension.h"
#include "platform/Assert.h"

using platform::Ptr;
using testsupport::Rgba;

namespace {

class LayerTest : public layertest::DirectorSceneTest {};

void expectColor(const ccColor4F& actual, float r, float g, float b, float a, const char* where) {
  SCOPED_TRACE(where);
  EXPECT_NEAR(actual.r, r, 1e-5f);
  EXPECT_NEAR(actual.g, g, 1e-5f);
  EXPECT_NEAR(actual.b, b, 1e-5f);
  EXPECT_NEAR(actual.a, a, 1e-5f);
}

// A layer that records the touch phases it receives as a standard delegate,
// and the accelerometer samples.
class RecordingLayer : public CCLayer {
 public:
  OBJECT_DECLARE_CLASS(RecordingLayer)
  static Ptr<RecordingLayer> node() { return create<RecordingLayer>(); }

  void ccTouchesBegan(const platform::TouchSet& t, const platform::TouchEvent&) override { record("began", t); }
  void ccTouchesEnded(const platform::TouchSet& t, const platform::TouchEvent&) override { record("ended", t); }
  void accelerometer(platform::Accelerometer*, const platform::Acceleration& a) override {
    calls.push_back("accel " + std::to_string(static_cast<int>(a.x * 10)));
  }

  std::vector<std::string> calls;

 private:
  void record(const std::string& phase, const platform::TouchSet& t) {
    calls.push_back(phase + " " + std::to_string(t.size()));
  }
};

OBJECT_DEFINE_CLASS(RecordingLayer, CCLayer)

}  // namespace

TEST_F(LayerTest, PlainLayerCoversTheWindowFromItsLowerLeftCorner) {
  Ptr<CCLayer> layer = CCLayer::node();
  EXPECT_EQ(layer->contentSize(), CGSizeMake(320, 480));
  EXPECT_EQ(layer->anchorPoint(), ccp(0.5f, 0.5f));
  EXPECT_TRUE(layer->ignoreAnchorPointForPosition());
  EXPECT_FALSE(layer->isTouchEnabled());
  EXPECT_FALSE(layer->isAccelerometerEnabled());
  // A targeted registration without its own ccTouchBegan is a programming error.
  EXPECT_THROW(layer->ccTouchBegan(nullptr, platform::TouchEvent{}), platform::AssertionFailure);
}

TEST_F(LayerTest, RedColourLayerReadsBackRed) {
  Ptr<CCLayerColor> background = CCLayerColor::layerWithColor(ccc4(255, 0, 0, 255));
  Ptr<CCLayerColor> square = CCLayerColor::layerWithColor(ccc4(0, 255, 0, 255), 10, 20);
  square->setPosition(ccp(100, 200));  // the lower-left corner
  scene->addChild(background.get());
  scene->addChild(square.get());
  run();

  const Rgba red{255, 0, 0, 255};
  const Rgba green{0, 255, 0, 255};
  expectPixel(0, 0, red);
  expectPixel(639, 959, red);
  expectPixel(320, 480, red);
  // 10 x 20 points at scale 2: pixels 200..219 by 400..439.
  expectPixel(200, 400, green);
  expectPixel(219, 439, green);
  expectPixel(220, 400, red);
  expectPixel(200, 440, red);

  // changeWidth keeps the height; the next frame draws the new size.
  square->changeWidth(30);
  EXPECT_EQ(square->contentSize(), CGSizeMake(30, 20));
  draw();
  expectPixel(259, 439, green);
  expectPixel(260, 439, red);
}

TEST_F(LayerTest, ColourLayerCornersAreNotPremultiplied) {
  Ptr<CCLayerColor> plain = CCLayerColor::node();
  EXPECT_EQ(plain->contentSize(), CGSizeMake(320, 480));
  EXPECT_EQ(plain->opacity(), 0);
  EXPECT_EQ(plain->color(), ccBLACK);

  Ptr<CCLayerColor> half = CCLayerColor::layerWithColor(ccc4(200, 100, 50, 128), 40, 30);
  for (int i = 0; i < 4; ++i)
    expectColor(half->squareColors()[i], 200 / 255.f, 100 / 255.f, 50 / 255.f, 128 / 255.f, "corner");
  EXPECT_EQ(half->blendFunc().src, static_cast<unsigned>(GL_ONE));
  EXPECT_EQ(half->blendFunc().dst, static_cast<unsigned>(GL_ONE_MINUS_SRC_ALPHA));
  const ccVertex2F* v = half->squareVertices();
  EXPECT_EQ(v[0].x, 0);
  EXPECT_EQ(v[1].x, 40);
  EXPECT_EQ(v[2].y, 30);
  EXPECT_EQ(v[3].x, 40);
  EXPECT_EQ(v[3].y, 30);
  half->changeHeight(12);
  EXPECT_EQ(half->contentSize(), CGSizeMake(40, 12));
}

TEST_F(LayerTest, GradientEndColours) {
  // Opaque red to transparent blue, top to bottom.
  Ptr<CCLayerGradient> g = CCLayerGradient::layerWithColor(ccc4(255, 0, 0, 255), ccc4(0, 0, 255, 0));
  EXPECT_EQ(g->opacity(), 255);
  EXPECT_EQ(g->vector(), ccp(0, -1));
  EXPECT_TRUE(g->compressedInterpolation());
  const ccColor4F* c = g->squareColors();
  expectColor(c[2], 1, 0, 0, 1, "top-left");
  expectColor(c[3], 1, 0, 0, 1, "top-right");
  expectColor(c[0], 0, 0, 1, 0, "bottom-left");
  expectColor(c[1], 0, 0, 1, 0, "bottom-right");

  // The layer's opacity scales both ends.
  g->setOpacity(128);
  expectColor(c[2], 1, 0, 0, 128 / 255.f, "top-left at half opacity");
  g->setOpacity(255);

  // Without compression the corners stop short of the pure colours.
  g->setCompressedInterpolation(false);
  const float k = (std::sqrt(2.f) + 1) / (2 * std::sqrt(2.f));  // 0.854
  expectColor(c[2], k, 0, 1 - k, k, "uncompressed top-left");

  // Along (1, 1): bottom-left is the start, top-right the end, the rest halfway.
  g->setCompressedInterpolation(true);
  g->setVector(ccp(1, 1));
  expectColor(c[0], 1, 0, 0, 1, "diagonal bottom-left");
  expectColor(c[3], 0, 0, 1, 0, "diagonal top-right");
  expectColor(c[1], 0.5f, 0, 0.5f, 0.5f, "diagonal bottom-right");
  expectColor(c[2], 0.5f, 0, 0.5f, 0.5f, "diagonal top-left");

  // No direction: the flat start colour at the layer's opacity.
  g->setVector(ccp(0, 0));
  for (int i = 0; i < 4; ++i) expectColor(c[i], 1, 0, 0, 1, "flat");
}

TEST_F(LayerTest, GradientDrawsFromStartAtTheTopToEndAtTheBottom) {
  Ptr<CCLayerGradient> g = CCLayerGradient::layerWithColor(ccc4(255, 0, 0, 255), ccc4(0, 0, 255, 255));
  scene->addChild(g.get());
  run();
  expectPixel(320, 959, Rgba{255, 0, 0, 255}, 2);
  expectPixel(320, 0, Rgba{0, 0, 255, 255}, 2);
  expectPixel(320, 480, Rgba{128, 0, 128, 255}, 2);
}

TEST_F(LayerTest, TouchEnabledLayerReceivesTouchesOnlyWhileRunning) {
  Ptr<RecordingLayer> layer = RecordingLayer::node();
  layer->setIsTouchEnabled(true);  // not running: only the flag
  scene->addChild(layer.get());
  CCTouchDispatcher* dispatcher = director->touchDispatcher();
  EXPECT_EQ(dispatcher->findHandler(layer.get()), nullptr);

  touches->tap(10, 10);
  EXPECT_TRUE(layer->calls.empty());

  run();
  CCTouchHandler* handler = dispatcher->findHandler(layer.get());
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->priority(), 0);
  EXPECT_EQ(dispatcher->standardHandlers().size(), 1u);
  touches->tap(10, 10);
  EXPECT_EQ(layer->calls, (std::vector<std::string>{"began 1", "ended 1"}));

  // Enabling again changes nothing; off while running removes at once.
  layer->setIsTouchEnabled(true);
  EXPECT_EQ(dispatcher->standardHandlers().size(), 1u);
  layer->setIsTouchEnabled(false);
  EXPECT_EQ(dispatcher->findHandler(layer.get()), nullptr);
  layer->calls.clear();
  touches->tap(10, 10);
  EXPECT_TRUE(layer->calls.empty());
  layer->setIsTouchEnabled(true);
  EXPECT_NE(dispatcher->findHandler(layer.get()), nullptr);

  // Leaving the scene ends delivery; toggling while out only moves the flag.
  layer->removeFromParentAndCleanup(true);
  EXPECT_EQ(dispatcher->findHandler(layer.get()), nullptr);
  layer->setIsTouchEnabled(false);
  layer->setIsTouchEnabled(true);
  EXPECT_EQ(dispatcher->findHandler(layer.get()), nullptr);
  layer->calls.clear();
  touches->tap(10, 10);
  EXPECT_TRUE(layer->calls.empty());
}

TEST_F(LayerTest, AccelerometerDeliversOnlyInjectedSamplesAfterTheTransition) {
  platform::Accelerometer* accelerometer = platform::Accelerometer::sharedAccelerometer();
  Ptr<RecordingLayer> layer = RecordingLayer::node();
  layer->setIsAccelerometerEnabled(true);
  scene->addChild(layer.get());

  // Entering alone does not start delivery; the finished transition does.
  scene->onEnter();
  EXPECT_EQ(accelerometer->delegate(), nullptr);
  scene->onEnterTransitionDidFinish();
  EXPECT_EQ(accelerometer->delegate(), layer.get());
  accelerometer->inject(platform::Acceleration{0.5, 0, -1, 1});
  EXPECT_EQ(layer->calls, std::vector<std::string>{"accel 5"});

  layer->setIsAccelerometerEnabled(false);
  EXPECT_EQ(accelerometer->delegate(), nullptr);
  layer->setIsAccelerometerEnabled(true);
  EXPECT_EQ(accelerometer->delegate(), layer.get());
  scene->onExit();
  EXPECT_EQ(accelerometer->delegate(), nullptr);
  accelerometer->inject(platform::Acceleration{0.5, 0, -1, 2});
  EXPECT_EQ(layer->calls.size(), 1u);
}

TEST_F(LayerTest, MultiplexShowsOneLayerAtATime) {
  Ptr<CCLayer> a = CCLayer::node(), b = CCLayer::node(), c = CCLayer::node();
  Ptr<CCLayerMultiplex> multiplex = CCLayerMultiplex::layerWithLayers({a.get(), b.get(), c.get()});
  ASSERT_NE(multiplex, nullptr);
  EXPECT_EQ(multiplex->layerCount(), 3u);
  EXPECT_EQ(a->parent(), multiplex.get());
  EXPECT_EQ(c->parent(), nullptr);

  multiplex->switchTo(2);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(c->parent(), multiplex.get());
  EXPECT_EQ(multiplex->children()->count(), 1u);
  multiplex->switchTo(0);
  EXPECT_EQ(a->parent(), multiplex.get());

  // The released layer's slot is empty; the multiplex no longer holds it.
  const uint32_t held = a->retainCount();
  multiplex->switchToAndReleaseMe(1);
  EXPECT_EQ(multiplex->layerAtIndex(0), nullptr);
  EXPECT_EQ(a->retainCount(), held - 2);  // neither child nor slot
  EXPECT_EQ(b->parent(), multiplex.get());
  EXPECT_THROW(multiplex->switchTo(3), platform::AssertionFailure);
}
