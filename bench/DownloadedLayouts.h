#pragma once
// The screen kit's folders as the game sets them, with a downloaded house-ad
// folder indexed beside them, for the benchmarks that build layouts from
// outside.

#include <filesystem>
#include <string>

#include "BalsamiqLayerGlobals.h"
#include "CCBalsamiqLayer.h"
#include "platform/Bundle.h"

namespace bench {

// Makes `root` + "/Resources" the app package, with empty layout folders, and
// indexes `adFolder` (created when missing) as the downloaded one.
inline void indexDownloadedLayouts(const std::string& root, const std::string& adFolder) {
  std::filesystem::create_directories(adFolder);
  std::filesystem::create_directories(root + "/Resources/UI-Common/0-Common");
  std::filesystem::create_directories(root + "/Resources/Ludo");
  platform::Bundle::overrideResourcePath(root + "/Resources");
  BalsamiqLayerGlobals::shared().reset();
  CCBalsamiqLayer::setBalsamiqCommonDir("UI-Common");
  CCBalsamiqLayer::setBalsamiqRootDir("Ludo");
  CCBalsamiqLayer::deleteAdDir(adFolder);
  CCBalsamiqLayer::setBalsamiqAdDir();
}

}  // namespace bench
