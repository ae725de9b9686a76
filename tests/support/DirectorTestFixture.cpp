#include "support/DirectorTestFixture.h"

#include "CCAnimationCache.h"
#include "CCDirector.h"
#include "CCSpriteFrameCache.h"
#include "CCTextureCache.h"
#include "platform/TaskQueue.h"

namespace testsupport {

void DirectorTestFixture::SetUp() {
  GLTestFixture::SetUp();
  CCDirector::purgeSharedDirector();
  director = static_cast<CCDirectorIOS*>(CCDirector::sharedDirector());
  logCapture.emplace();
  const platform::SurfaceConfig config = surfaceConfig();
  view = CCGLView::viewWithSurface(&surface(), CGRectMake(0, 0, config.widthPoints, config.heightPoints),
                                   kEAGLColorFormatRGBA8);
  ASSERT_NE(view, nullptr);
  director->setView(view.get());
  director->setProjection(CCProjectionKindOrtho2D);
  retina = requestRetina && director->enableRetinaDisplay(true);
  view->layoutIfNeeded();
}

void DirectorTestFixture::TearDown() {
  // Work the test left queued (a view's pending layout after a scale change)
  // runs now, while its surface and the director live, instead of in the next
  // test against a surface that is gone.
  platform::mainQueue().drain();
  // The director first: ending it may still hand textures back to the cache.
  CCDirector::purgeSharedDirector();
  CCAnimationCache::purgeSharedAnimationCache();
  CCSpriteFrameCache::purgeSharedSpriteFrameCache();
  CCTextureCache::purgeSharedTextureCache();
  view.reset();
  logCapture.reset();
  GLTestFixture::TearDown();
}

}  // namespace testsupport
