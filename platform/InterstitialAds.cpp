/*
 * Records ad SDK calls in a mutex-guarded list and shows nothing. Each call logs first, then
 * appends under the lock. calls() hands out a copy, so readers never hold the lock while they look
 * at it.
 */
#include "platform/InterstitialAds.h"

#include "platform/Log.h"
#include "platform/LogExcerpt.h"

namespace platform {

InterstitialAds& InterstitialAds::shared() {
  // Never deleted, so the instance is not destroyed with the statics at exit.
  static InterstitialAds* ads = new InterstitialAds();  // lives as long as the process
  return *ads;
}

void InterstitialAds::startWithAppId(const std::string& appId, const std::string& appSignature) {
  // The signature is a credential: it is kept, never logged.
  logLine("InterstitialAds: started for app " + shownInLog(appId));
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back({"start", {appId, appSignature}});
}

void InterstitialAds::showInterstitial(const std::string& location) {
  logLine("InterstitialAds: interstitial at \"" + location + "\" (nothing is shown on this platform)");
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back({"showInterstitial", {location}});
}

std::vector<InterstitialAds::Call> InterstitialAds::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

void InterstitialAds::clearCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
}

}  // namespace platform
