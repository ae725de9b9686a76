// Any bytes as the downloaded more-games list: taken as the server's list is
// (read, given its version, saved), then read back as the app does at start
// and on the more-games screen. A list that was a dictionary is saved equal,
// its version aside. Never a crash, an abort or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "AdMenuManager.h"
#include "FuzzHome.h"
#include "SameValue.h"
#include "platform/HttpClient.h"
#include "platform/Paths.h"
#include "platform/Value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzhome::setUp();
  if (size > platform::HttpLimits::kList) return 0;  // the client refuses longer lists
  AdMenuManager* manager = AdMenuManager::insert();
  manager->setMoreGamesDic({{"VERSION", "3"}});
  const std::string saved = AdMenuManager::savedMoreGamesListPath();
  platform::createDirectories(platform::Paths::documentsDirectory() + "/" + AdMenuManager::moreGamesFamilyFolder());
  std::error_code ignored;
  std::filesystem::remove(saved, ignored);
  if (!platform::writeFileAtomically(saved + ".download", data, size)) std::abort();
  platform::HttpResult result;
  result.succeeded = true;
  result.status = 200;
  manager->downLoadPlistFinish(result);

  auto downloaded = platform::Value::fromPlistData(data, size);
  if (downloaded && downloaded->isDictionary()) {
    auto kept = platform::Value::fromFile(saved);
    downloaded->dictionary()["Version"] = "3";
    // Saved as XML: a list XML cannot hold (a date past its range) is not
    // saved at all, and a dictionary of one "CF$UID" key reads back as a UID.
    if (platform::fileExists(saved) && (!kept || !fuzzvalue::same(*kept, *downloaded, /*throughXml=*/true)))
      std::abort();
  }
  manager->onCopyAppFile();
  (void)manager->onCompareMoregameVersion();
  (void)manager->getMoreGamesStatus();
  AdMenuManager::purgeSharedManager();
  return 0;
}
