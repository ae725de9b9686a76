#pragma once
// The interstitial-ad SDK as the desktop has it: it records what it is asked
// (a start with an app id and signature, an interstitial at a named location)
// and shows nothing; each call leaves a log line. Safe from any thread.

#include <mutex>
#include <string>
#include <vector>

namespace platform {

class InterstitialAds {
 public:
  struct Call {
    std::string operation;  // "start" or "showInterstitial"
    std::vector<std::string> arguments;
    bool operator==(const Call&) const = default;
  };

  static InterstitialAds& shared();

  void startWithAppId(const std::string& appId, const std::string& appSignature);
  void showInterstitial(const std::string& location);

  // What was asked so far, oldest first; tests clear it.
  std::vector<Call> calls() const;
  void clearCalls();

 private:
  InterstitialAds() = default;
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
};

}  // namespace platform
