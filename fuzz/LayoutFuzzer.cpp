// Any bytes as a downloaded layout (.bmml in the house-ad folder): built into
// a layer over the app's own layout folders as the more-games screens build
// it, and drawn. Refused or built with its faulty controls skipped, never a
// crash, an assertion, undefined behaviour, a hang or unbounded memory.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "BalsamiqLayerGlobals.h"
#include "CCBalsamiqLayer.h"
#include "CCDirector.h"
#include "HeadlessDirector.h"
#include "platform/Paths.h"

namespace {

const std::string& adFolder() {
  static const std::string folder = [] {
    std::string path = "/tmp/quorvin-fuzz-layout-" + std::to_string(getpid());
    std::filesystem::create_directories(path);
    CCBalsamiqLayer::setBalsamiqCommonDir("UI-Common");
    CCBalsamiqLayer::setBalsamiqRootDir("UI-Quorvin");
    return path;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::startHeadlessDirector();
  const std::string& folder = adFolder();
  if (!platform::writeFileAtomically(folder + "/fuzz.bmml", data, size)) return 0;
  CCBalsamiqLayer::deleteAdDir(folder);
  CCBalsamiqLayer::setBalsamiqAdDir();
  {
    auto screen = platform::makeObject<CCNode>();
    platform::Ptr<CCBalsamiqLayer> layer = CCBalsamiqLayer::layerWithBalsamiqFile("fuzz.bmml", screen.get(), nullptr);
    if (layer) {
      layer->visit();
      layer->onExit();
      layer->cleanup();
    }
  }
  fuzzsupport::drainAutoreleasePool();
  return 0;
}
