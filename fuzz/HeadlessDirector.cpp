#include "HeadlessDirector.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/AutoreleasePool.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Memory.h"
#include "tools/HeadlessDirector.h"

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
  tools::HeadlessDirector headless = tools::startHeadlessDirector();
  gSurface = std::move(headless.surface);
  gView = headless.view;
}

void drainAutoreleasePool() {
  if (gPool) gPool->drain();
}

}  // namespace fuzzsupport
