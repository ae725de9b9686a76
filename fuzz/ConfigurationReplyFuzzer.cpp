// Any bytes as the configuration server's reply: read into the manager's
// settings as a complete answer is, with the SDK start that follows; the
// house-ad and more-games downloads it would start are left out (no traffic).
// Never a crash, an abort or a hang, and a reply within the reply cap only.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AdMenuManager.h"
#include "FuzzHome.h"
#include "platform/HttpClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzhome::setUp();
  if (size > platform::HttpLimits::kReply) return 0;  // the client refuses longer replies
  AdMenuManager* manager = AdMenuManager::insert();
  manager->setResourcesHook([](AdMenuManager&) {});
  manager->setLatestVersionHook([](const std::string&) {});
  platform::HttpResult result;
  result.succeeded = true;
  result.status = 200;
  result.body.assign(reinterpret_cast<const char*>(data), size);
  manager->settingInfoFinish(result);
  (void)manager->getCustomAds();
  (void)manager->getHouseAdSetting(1);
  AdMenuManager::purgeSharedManager();
  return 0;
}
