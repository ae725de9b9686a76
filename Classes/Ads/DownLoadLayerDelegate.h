#pragma once
// How the configuration client tells a screen that a start-of-app pop-up may
// be shown, that a more-games image arrived and what a link request answered.
// Every operation is optional: a receiver names the ones it answers in
// respondsTo(), and the client sends only those. The client does not retain
// its delegates; a delegate that goes away clears itself from the client, so
// no call ever reaches a destroyed screen.

#include <cstdint>
#include <optional>
#include <string>

class DownLoadLayerDelegate {
 public:
  enum class Operation {
    DownloadInfo,
    UpdatResources,
    LinkMoreGamesUrl,
    OnNetworkLinkSuccess,
    DeleteCustomAd,
    CloseBannerAd,
    OnHiddenAd,
    OnVisibleAd,
  };

  DownLoadLayerDelegate() = default;
  DownLoadLayerDelegate(const DownLoadLayerDelegate&) = delete;
  DownLoadLayerDelegate& operator=(const DownLoadLayerDelegate&) = delete;
  virtual ~DownLoadLayerDelegate();

  virtual bool respondsTo(Operation) const { return false; }

  // A pop-up may be shown: 1 the house-ad resources are ready, 2 the
  // interstitial-ad SDK's.
  virtual void downloadInfo(int32_t /*kind*/) {}
  // One more-games image has arrived.
  virtual void updatResources() {}
  // The answer of a link request; none when it failed.
  virtual void linkMoreGamesUrl(const std::optional<std::string>& /*url*/) {}
  virtual void onNetworkLinkSuccess() {}
  virtual void deleteCustomAd() {}
  virtual void closeBannerAd() {}
  virtual void onHiddenAd() {}
  virtual void onVisibleAd() {}
};
