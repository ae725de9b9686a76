/*
 * Builds the headless director in a fixed order: an RGBA8 surface at the default size, the calling
 * thread made the main queue's owner, then the shared director given a 320 x 480-point view on
 * that surface with a 2D orthographic projection and retina scale, and one layout pass. Ownership
 * of the surface and view passes to the returned struct.
 */
#include "HeadlessDirector.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "CCDirector.h"
#include "platform/TaskQueue.h"
#include "platform/headless/HeadlessSurface.h"

namespace tools {

HeadlessDirector startHeadlessDirector() {
  // The phone's 320 x 480 points at twice the pixels (the defaults), in RGBA.
  platform::SurfaceConfig config;
  config.color = platform::ColorFormat::RGBA8;
  HeadlessDirector headless;
  headless.surface = platform::headless::createSurface(config);
  // Without a surface there is nothing to draw on, so the process ends with status 1 and callers
  // never get a null surface back.
  if (!headless.surface) {
    std::fprintf(stderr, "no headless GL surface\n");
    std::exit(1);
  }
  platform::mainQueue().setOwnerThread(std::this_thread::get_id());
  headless.director = static_cast<CCDirectorIOS*>(CCDirector::sharedDirector());
  headless.view = CCGLView::viewWithSurface(headless.surface.get(), CGRectMake(0, 0, 320, 480), kEAGLColorFormatRGBA8);
  headless.director->setView(headless.view.get());
  headless.director->setProjection(CCProjectionKindOrtho2D);
  headless.director->enableRetinaDisplay(true);
  headless.view->layoutIfNeeded();
  return headless;
}

}  // namespace tools
