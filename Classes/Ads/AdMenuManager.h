#pragma once
// The app's remote-configuration and cross-promotion client. It asks the
// configuration server for the ad and cross-promotion settings with one GET
// request, keeps what the XML reply says, starts the interstitial-ad SDK, and
// owns the request queue on which every download of the ads library runs.
// One shared instance, created on first use and kept for the process; all of
// its methods run on the main (director) thread, where the queue reports.
//
// The server's base address, the check prefix and the built-in banner unit
// come from the Info.plist dictionary "Ad Server" ("BaseURL", "CheckPrefix",
// "BannerUnitID"). With no base address every request fails at once, without
// traffic, and takes the failure path.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "DownLoadLayerDelegate.h"
#include "platform/ClassInfo.h"
#include "platform/HttpClient.h"
#include "platform/Object.h"
#include "platform/Value.h"

class AdMenuManager : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(AdMenuManager)
  using StringDictionary = std::map<std::string, std::string>;

  // The shared manager, made on first use.
  static AdMenuManager* insert();
  // Ends the shared manager, cancelling its requests (tests; a restart).
  static void purgeSharedManager();
  // Clears `delegate` from the shared manager's delegates, if it is there.
  static void forgetDelegate(const DownLoadLayerDelegate* delegate);

  AdMenuManager();
  ~AdMenuManager() override;
  bool init();

  // Repeats what is still missing: the configuration request after a failure,
  // the house-ad download after a failed download. Ignored while busy.
  void loadMenuAdSetting();
  // Sends the configuration request.
  void onStartLoadInfo();
  // The "DEVICE_ID" user default; empty when absent.
  std::string getDeviceID() const;
  // MD5 of the check prefix followed by the device id: 32 lowercase hex digits.
  std::string getCheckcode() const;
  // -1 while busy or while house ads are disabled, otherwise the resources
  // status (0 none yet, 1 failed, 2 ready).
  int getCustomAds() const;
  void closeCustomizeAds() { isPopCustomAd_ = false; }
  // Cancels the queued requests whose "RequestID" is `requestNumber`.
  void stopAssignLoadDown(int32_t requestNumber);

  // Not retained; a delegate that goes away clears itself.
  DownLoadLayerDelegate* downLoadDelegate() const { return downLoadDelegate_; }
  void setDownLoadDelegate(DownLoadLayerDelegate* delegate) { downLoadDelegate_ = delegate; }
  DownLoadLayerDelegate* buttonLinkDelegate() const { return buttonLinkDelegate_; }
  void setButtonLinkDelegate(DownLoadLayerDelegate* delegate) { buttonLinkDelegate_ = delegate; }

  // The configuration request's outcomes. A reply (any complete answer, an
  // error status included: its body is then ignored) updates the settings,
  // starts the SDK and the resources; a request that got no complete answer
  // runs the once-per-process fallback.
  void settingInfoFinish(const platform::HttpResult& result);
  void settingInfoFail(const platform::HttpResult& result);
  // Digit `position` (from 1) of the STATUS text; 0 when absent or not a digit.
  int getHouseAdSetting(unsigned position) const;
  // Reports a due start-of-app pop-up to the download delegate.
  void onDetectPopAds();
  // Reads ENABLED and STATUS, decides the pop-up, then selects the house-ad
  // resources and refreshes the more-games list (the resources hook).
  void startDownLoadResources();

  // Settings of the replies.
  const StringDictionary& ADMobDic() const { return ADMobDic_; }
  const StringDictionary& houseADDic() const { return houseADDic_; }
  const StringDictionary& moreGamesDic() const { return moreGamesDic_; }
  void setADMobDic(StringDictionary dic) { ADMobDic_ = std::move(dic); }
  void setHouseADDic(StringDictionary dic) { houseADDic_ = std::move(dic); }
  void setMoreGamesDic(StringDictionary dic) { moreGamesDic_ = std::move(dic); }
  int32_t AdMobCountID() const { return AdMobCountID_; }
  const std::string& updateVersionsURL() const { return updateVersionsURL_; }
  void setUpdateVersionsURL(std::string url) { updateVersionsURL_ = std::move(url); }
  const std::string& showAdsSetting() const { return showAdsSetting_; }

  // State flags.
  bool isDownLoadStatus() const { return isDownLoadStatus_; }
  void setDownLoadStatus(bool busy) { isDownLoadStatus_ = busy; }
  int32_t CustomAdsStatus() const { return CustomAdsStatus_; }
  void setCustomAdsStatus(int32_t status) { CustomAdsStatus_ = status; }
  bool houseAdsSetting() const { return houseAdsSetting_; }
  bool isPopCustomAd() const { return isPopCustomAd_; }
  bool isAlradyShowStartupAds() const { return isAlradyShowStartupAds_; }
  int32_t traverseImage() const { return traverseImage_; }
  void setTraverseImage(int32_t count) { traverseImage_ = count; }

  // The queue every request of the ads library runs on.
  platform::HttpClient& netWorkQueue() { return *netWorkQueue_; }
  // "Ad Server" "BaseURL" of the Info.plist, blanks removed.
  static std::string serverBaseAddress();
  // The configuration request's address.
  std::string configurationAddress();

  // House-ad resources: one folder per "VERSION" in the documents folder,
  // "AdVersion<N>", holding the downloaded archive "resources.zip", the
  // unpacked "resources" folder and the marker "ad_download_done" once the
  // folder is complete. The archive is unpacked into a temporary folder that
  // replaces "resources" only when every entry came out whole, so a failed
  // unpacking leaves no partial files there.
  //
  // Selects the version folder of houseADDic's "VERSION", hands it to the
  // screen kit and reuses it when complete, or downloads it when house ads
  // are enabled.
  void selectHouseAdResources();
  void onDownloadAdResources();
  void adsResourcesFinish(const platform::HttpResult& result);
  void adsResourcesFail(const platform::HttpResult& result);
  // Only type 1, the house-ad resources, exists.
  void unZipType(int32_t type);
  void unZipFail(int32_t type);
  void onDoneLoadType(int32_t type);
  const std::string& curAdFolderRoot() const { return curAdFolderRoot_; }
  // The house-ad pop-up and custom banner layouts of the current version
  // folder, for the window's orientation.
  std::string getCustomAdPath() const;
  std::string getCustomBannerPath() const;

  // The more-games list "LinkInfo.plist": the app package's copy per device
  // family ("iPad" or "iPhone"), the saved copy below the documents folder, and
  // its images directly in the documents folder.
  //
  // Installs the package's list when the saved one is missing or older, and
  // the package's images the saved list names.
  void onCopyAppFile();
  // Whether the server's list (moreGamesDic "VERSION") is newer than the saved.
  bool onCompareMoregameVersion() const;
  // Downloads the server's list; it replaces the saved one only when it is a
  // property-list dictionary.
  void onDownloadMoregamesFile();
  void downLoadPlistFinish(const platform::HttpResult& result);
  void downLoadPlistFail(const platform::HttpResult& result);
  // The most games the More Games screen shows, each with a button, a name
  // and a picture download: far more than a real list names, few enough that
  // the screen builds in a fraction of a second (each game costs about 1.5 ms
  // to build, and its page and spinner are drawn in every frame). A longer
  // list is saved whole and only its first games show.
  static constexpr size_t kMostShownGames = 50;
  // The games of a list's entries that the screen shows: every entry but the
  // app's own (the first whose identifier is the app's bundle identifier;
  // `own` is the entries' count when there is none), in list order, the
  // first kMostShownGames of them; `leftOut` counts the others.
  struct ShownGames {
    size_t own = 0;
    size_t count = 0;
    size_t leftOut = 0;
  };
  static ShownGames shownGames(const platform::Value::Array& entries);
  // Downloads the images of the saved list's shown games that are missing
  // (request number 5000), counting those already present.
  void onDownloadMoregamesResources();
  void downLoadImageFinish(const platform::HttpResult& result);
  void downLoadImageFail(const platform::HttpResult& result);
  // Whether fewer images were counted than the saved list has shown games.
  bool getMoreGamesStatus() const;
  static std::string moreGamesFamilyFolder();
  static std::string savedMoreGamesListPath();
  static std::string packageMoreGamesListPath();
  // `text` with every ".png" given the resolution suffix of a content scale
  // factor of 2 ("-ipadhd.png" on a tablet, "-hd.png" on a phone); unchanged
  // at any other factor.
  static std::string resolutionName(const std::string& text);

  // Asks the server for the address of the game whose link name is `link`;
  // the answer reaches buttonLinkDelegate, when it answers linkMoreGamesUrl.
  void requestUrlData(const std::string& link);
  void moreGamesLinkUrlFinish(const platform::HttpResult& result);
  void moreGamesLinkUrlFail(const platform::HttpResult& result);

  // Replacements (tests) for the house-ad resources and the more-games list
  // refresh (run by startDownLoadResources), the house-ad download restart
  // (run by loadMenuAdSetting on a failed download); and the receiver of the
  // latest version text (the update notice).
  void setResourcesHook(std::function<void(AdMenuManager&)> hook) { resourcesHook_ = std::move(hook); }
  void setDownloadRestartHook(std::function<void(AdMenuManager&)> hook) { downloadRestartHook_ = std::move(hook); }
  void setLatestVersionHook(std::function<void(const std::string&)> hook) { latestVersionHook_ = std::move(hook); }
  // The total time limit, in seconds, of a request with a byte cap of
  // `maxBytes` (HttpLimits::totalSeconds unless a test shortens it).
  void setTimeLimit(std::function<double(size_t maxBytes)> limit) { timeLimit_ = std::move(limit); }

 private:
  void applyReply(const std::string& body);
  void startSdkFromReply();
  bool delegateAnswersDownloadInfo() const;
  void sendDownloadInfo(int32_t kind);
  // Starts a request that sets the busy flag until it ends, or until it is
  // cancelled by its number.
  void startBusyRequest(platform::HttpRequest request);
  // Starts a request on the queue with its total time limit; its id.
  uint64_t send(platform::HttpRequest request);
  void endBusyRequest(const platform::HttpResult& result);
  std::string adResourcesPath() const;

  std::unique_ptr<platform::HttpClient> netWorkQueue_;
  StringDictionary ADMobDic_;
  StringDictionary houseADDic_;
  StringDictionary moreGamesDic_;
  bool houseAdsSetting_ = true;
  bool isPopCustomAd_ = true;
  bool isDownLoadStatus_ = false;
  int32_t AdMobCountID_ = 1;
  int32_t CustomAdsStatus_ = 0;
  int32_t traverseImage_ = 0;
  std::string showAdsSetting_;
  bool isAlradyShowStartupAds_ = false;
  // The log has said that no configuration server is set: every later
  // attempt fails the same way, so it is said once.
  bool saidNoServer_ = false;
  DownLoadLayerDelegate* downLoadDelegate_ = nullptr;    // not retained
  DownLoadLayerDelegate* buttonLinkDelegate_ = nullptr;  // not retained
  std::string updateVersionsURL_;
  std::string curAdFolderRoot_;
  // Unfinished requests that set the busy flag, by id, with their number.
  std::map<uint64_t, int32_t> busyRequests_;
  std::function<void(AdMenuManager&)> resourcesHook_;
  std::function<void(AdMenuManager&)> downloadRestartHook_;
  std::function<void(const std::string&)> latestVersionHook_;
  std::function<double(size_t)> timeLimit_ = platform::HttpLimits::totalSeconds;
};
