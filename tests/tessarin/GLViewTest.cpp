// The GL view on a headless surface: the app's RGB565 view without depth at
// the retina scale, presenting, and touches handed to the dispatcher.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "CCConfiguration.h"
#include "CCDirector.h"
#include "Platforms/CCDirectorIOS.h"
#include "Platforms/CCGLView.h"
#include "Platforms/CCTouchDispatcher.h"
#include "platform/Log.h"
#include "platform/TaskQueue.h"
#include "platform/Touch.h"
#include "support/GLTestFixture.h"
#include "support/LogCapture.h"

namespace {

// A targeted delegate that records where each touch began and claims it by returning true, so the
// touch's end is delivered to it and counted.
class Claimer : public platform::Object, public CCTargetedTouchDelegate {
 public:
  bool ccTouchBegan(platform::Touch* touch, const platform::TouchEvent&) override {
    began.push_back(touch->locationInView());
    return true;
  }
  void ccTouchEnded(platform::Touch*, const platform::TouchEvent&) override { ++ended; }
  std::vector<platform::Point> began;
  int ended = 0;
};

}  // namespace

TEST(GLView, TheAppsRGB565ViewIsCompleteWithoutDepthAndSizedAtScaleTwo) {
  // Queued layout work runs only when the main queue is drained on its owner thread, which is this
  // one.
  platform::mainQueue().setOwnerThread(std::this_thread::get_id());
  testsupport::LogCapture log;
  auto view = CCGLView::viewWithFrame(CGRectMake(0, 0, 320, 480));
  ASSERT_TRUE(view);
  EXPECT_NE(CCConfiguration::existingConfiguration(), nullptr);  // made by the view
  EXPECT_TRUE(view->needsLayout());
  EXPECT_EQ(view->pixelFormat(), kEAGLColorFormatRGB565);
  EXPECT_EQ(view->depthFormat(), 0u);
  EXPECT_FALSE(view->multiSampling());

  view->setContentScaleFactor(2);
  // 320x480 points at scale 2 become a 640x960 surface.
  platform::mainQueue().drain();  // the layout runs at the next pass of the run loop
  EXPECT_FALSE(view->needsLayout());
  EXPECT_EQ(log.count("Tessarin: surface size: 640x960"), 1);
  EXPECT_EQ(view->surfaceSize(), CGSizeMake(640, 960));

  CCES2Renderer* renderer = view->renderer();
  // The GL queries below read state from the view's context, so it is made current first.
  view->context()->makeCurrent();
  glBindFramebuffer(GL_FRAMEBUFFER, renderer->defaultFrameBuffer());
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
  glBindRenderbuffer(GL_RENDERBUFFER, renderer->colorRenderBuffer());
  GLint format = 0, redBits = 0;
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_RED_SIZE, &redBits);
  EXPECT_EQ(format, GL_RGB565);
  EXPECT_EQ(redBits, 5);
  GLint depthType = -1;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                        &depthType);
  // No depth buffer was asked for, so nothing is attached there, and no multisample framebuffer
  // exists.
  EXPECT_EQ(depthType, GL_NONE);
  EXPECT_EQ(renderer->msaaFrameBuffer(), 0u);

  // Presenting with nothing to discard.
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  view->swapBuffers();
  // The swap must log no OpenGL error.
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("OpenGL error"), std::string::npos) << line;

  // View points are scaled by 2 into surface pixels: (160,120) becomes (320,240).
  EXPECT_EQ(view->convertPointFromViewToSurface(CGPointMake(160, 120)), CGPointMake(320, 240));
  EXPECT_EQ(CCGLView::convertPixelFormat("EAGLColorFormat565"), GLuint(GL_RGB565));
  EXPECT_EQ(CCGLView::convertPixelFormat(kEAGLColorFormatRGBA8), GLuint(GL_RGBA8_OES));
  // Any pixel format name not recognised falls back to RGBA8.
  EXPECT_EQ(CCGLView::convertPixelFormat("anything"), GLuint(GL_RGBA8_OES));
}

TEST(GLView, MultisamplingIsRefusedWithALogLine) {
  testsupport::LogCapture log;
  // Asks for 8 samples, which this GL cannot give, so the view is made without multisampling.
  auto view = CCGLView::viewWithFrame(CGRectMake(0, 0, 32, 32), kEAGLColorFormatRGBA8, 0, false, true, 8);
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->multiSampling());
  EXPECT_EQ(log.count("Tessarin: multisampling (8 samples) is not available on this GL; drawing without it"), 1);
  // Layout still runs on a view that was refused multisampling.
  view->layoutIfNeeded();
  platform::mainQueue().drain();
}

TEST(GLView, TouchesReachTheDispatcherOnceItIsTheDelegate) {
  auto view = CCGLView::viewWithFrame(CGRectMake(0, 0, 320, 480));
  ASSERT_TRUE(view);
  platform::mainQueue().drain();
  auto dispatcher = platform::makeObject<CCTouchDispatcher>();
  auto claimer = platform::makeObject<Claimer>();
  dispatcher->addTargetedDelegate(claimer.get(), 0, true);

  platform::TouchTracker tracker;
  tracker.setReceiver(view.get());
  // The view has no touch delegate yet, so this touch and its end reach no one.
  tracker.began(0, {10, 20}, 1.0);  // no delegate yet: dropped
  tracker.ended(0, {10, 20}, 1.1);
  EXPECT_TRUE(claimer->began.empty());

  view->setTouchDelegate(dispatcher.get());
  tracker.began(0, {30, 40}, 2.0);
  tracker.ended(0, {30, 40}, 2.1);
  ASSERT_EQ(claimer->began.size(), 1u);
  // The location arrives in view coordinates, unchanged.
  EXPECT_EQ(claimer->began[0], (platform::Point{30, 40}));
  EXPECT_EQ(claimer->ended, 1);
}

TEST(GLView, AttachedToTheDirectorItsLayoutReshapesTheProjectionAndTouchesReachTheDispatcher) {
  platform::mainQueue().setOwnerThread(std::this_thread::get_id());
  auto view = CCGLView::viewWithFrame(CGRectMake(0, 0, 320, 480));
  ASSERT_TRUE(view);
  // Counts projection reshapes reported to the director's delegate.
  struct Reshapes : CCDirectorDelegate {
    int count = 0;
    void directorDidReshapeProjection(CCDirector*) override { ++count; }
  } delegate;
  auto* director = static_cast<CCDirectorIOS*>(CCDirector::sharedDirector());
  director->setDelegate(&delegate);
  director->setView(view.get());
  testsupport::LogCapture log;
  ASSERT_TRUE(director->enableRetinaDisplay(true));
  // The retina switch queues a layout at scale 2. Draining runs it once, which reshapes the
  // projection once.
  platform::mainQueue().drain();
  EXPECT_EQ(log.count("Tessarin: surface size: 640x960"), 1);
  EXPECT_EQ(delegate.count, 1);
  EXPECT_EQ(director->winSizeInPixels(), CGSizeMake(640, 960));
  // Attaching the view to the director made the director's dispatcher the view's touch delegate.
  EXPECT_EQ(view->touchDelegate(), director->touchDispatcher());

  auto claimer = platform::makeObject<Claimer>();
  director->touchDispatcher()->addTargetedDelegate(claimer.get(), 0, true);
  platform::TouchTracker tracker;
  tracker.setReceiver(view.get());
  tracker.began(0, {5, 6}, 1.0);
  EXPECT_EQ(claimer->began.size(), 1u);
  director->touchDispatcher()->removeDelegate(claimer.get());
  // The delegate lives on this stack frame, so it is cleared before the director is purged.
  director->setDelegate(nullptr);
  CCDirector::purgeSharedDirector();
}

using GLViewOnSurfaceTest = testsupport::GLTestFixture;

TEST_F(GLViewOnSurfaceTest, AViewOnThePlatformsSurfaceDrawsIntoIt) {
  auto view = CCGLView::viewWithSurface(&surface(), CGRectMake(0, 0, 320, 480), kEAGLColorFormatRGBA8);
  ASSERT_TRUE(view);
  // The view draws through the platform surface as its context and into that surface's default
  // framebuffer.
  EXPECT_EQ(view->context(), &surface());
  EXPECT_EQ(view->renderer()->defaultFrameBuffer(), surface().defaultFramebuffer());
  testsupport::LogCapture log;
  view->setContentScaleFactor(2);
  platform::mainQueue().drain();
  EXPECT_EQ(log.count("Tessarin: surface size: 640x960"), 1);

  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  view->swapBuffers();
  expectPixel(100, 100, {0, 255, 0, 255});
  // Dropping the view leaves the surface at the size it last gave it.
  view.reset();  // the platform's surface outlives the view
  EXPECT_EQ(surface().pixelWidth(), 640);
}

// A view whose transform turns it presents each frame turned about its
// centre: a mark drawn in its top-left corner shows at the top-right after a
// quarter turn and at the bottom-right upside down. A transform that is not a
// quarter-turn rotation is refused.
TEST_F(GLViewOnSurfaceTest, AViewTurnedByItsTransformPresentsItsFramesTurned) {
  auto view = CCGLView::viewWithSurface(&surface(), CGRectMake(0, 0, 320, 480), kEAGLColorFormatRGBA8);
  ASSERT_TRUE(view);
  view->setContentScaleFactor(2);
  platform::mainQueue().drain();
  const int w = 640, h = 960;
  struct Case {
    float angle;
    int turns;
    int markX, markY;  // where the mark shows, in GL pixels (y up)
  };
  const float pi = std::numbers::pi_v<float>;
  // GL's y points up, so h - 10 is near the top. A half turn moves the top-left mark to the
  // bottom-right, and -pi/2 counts as three quarter turns.
  const Case cases[] = {{0, 0, 10, h - 10}, {pi, 2, w - 10, 10}, {pi / 2, 1, w - 10, h - 10}, {-pi / 2, 3, 10, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    view->setTransform(CGAffineTransformMakeRotation(c.angle));
    EXPECT_EQ(view->quarterTurns(), c.turns);
    // The whole frame is cleared green, then only the 40x40 top-left corner is cleared red.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, h - 40, 40, 40);  // the view's top-left corner
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    view->swapBuffers();
    expectPixel(c.markX, c.markY, {255, 0, 0, 255});
    // After any turn, the top-left pixel shows the green background instead of the mark.
    if (c.turns != 0) expectPixel(10, h - 10, {0, 255, 0, 255});
  }

  testsupport::LogCapture log;
  // The half turn is accepted. The scale, the 0.3 rotation and the NaN rotation are each refused,
  // so three lines are logged and the count stays at 2.
  view->setTransform(CGAffineTransformMakeRotation(pi));
  view->setTransform(CGAffineTransformMakeScale(2, 2));
  view->setTransform(CGAffineTransformMakeRotation(0.3f));
  view->setTransform(CGAffineTransformMakeRotation(std::nanf("")));
  EXPECT_EQ(view->quarterTurns(), 2);
  EXPECT_EQ(
      log.count("Tessarin: CCGLView: only a rotation by quarter turns can be shown, the transform is left as it was"),
      3);
}

TEST_F(GLViewOnSurfaceTest, AViewDroppedBeforeItsQueuedLayoutRunsLeavesTheSurfaceAlone) {
  auto view = CCGLView::viewWithSurface(&surface(), CGRectMake(0, 0, 320, 480), kEAGLColorFormatRGBA8);
  ASSERT_TRUE(view);
  platform::mainQueue().drain();
  const int widthBefore = surface().pixelWidth();
  testsupport::LogCapture log;
  view->setContentScaleFactor(2);  // queues a layout
  // The view is dropped while its layout is still queued. Draining afterwards must neither log a
  // size nor resize the surface.
  view.reset();
  platform::mainQueue().drain();
  EXPECT_EQ(log.count("Tessarin: surface size: 640x960"), 0);
  EXPECT_EQ(surface().pixelWidth(), widthBefore);
}
