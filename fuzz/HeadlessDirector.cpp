#include "HeadlessDirector.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "CCDirector.h"
#include "Platforms/CCDirectorIOS.h"
#include "Platforms/CCGLView.h"
#include "platform/AutoreleasePool.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Memory.h"
#include "platform/TaskQueue.h"
#include "platform/headless/HeadlessSurface.h"

namespace fuzzsupport {

namespace {

std::unique_ptr<platform::GLSurface> gSurface;
platform::Ptr<CCGLView> gView;
platform::AutoreleasePool* gPool = nullptr;

}  // namespace

void startHeadlessDirector() {
  if (gSurface) return;
  platform::setLogSink([](const std::string&) {});
  // Files the inputs name (textures, tileset images, layout images) are
  // looked up in the app's own package.
  platform::Bundle::overrideResourcePath(std::string(QUORVIN_SOURCE_DIR) + "/Resources");
  platform::keepHeap();
  setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
  gPool = new platform::AutoreleasePool;  // lives as long as the process
  platform::SurfaceConfig config;
  config.widthPoints = 320;
  config.heightPoints = 480;
  config.scale = 2;
  config.color = platform::ColorFormat::RGBA8;
  config.depth = platform::DepthFormat::None;
  gSurface = platform::headless::createSurface(config);
  if (!gSurface) {
    std::fprintf(stderr, "no headless GL surface\n");
    std::exit(1);
  }
  platform::mainQueue().setOwnerThread(std::this_thread::get_id());
  auto* director = static_cast<CCDirectorIOS*>(CCDirector::sharedDirector());
  gView = CCGLView::viewWithSurface(gSurface.get(), CGRectMake(0, 0, 320, 480), kEAGLColorFormatRGBA8);
  director->setView(gView.get());
  director->setProjection(CCProjectionKindOrtho2D);
  director->enableRetinaDisplay(true);
  gView->layoutIfNeeded();
}

void drainAutoreleasePool() {
  if (gPool) gPool->drain();
}

}  // namespace fuzzsupport
