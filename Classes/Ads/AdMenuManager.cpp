#include "AdMenuManager.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <vector>

#include "AdText.h"
#include "DeviceIdentifierFallback.h"
#include "HardenedXmlDocument.h"
#include "StoreAppID.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Digest.h"
#include "platform/InterstitialAds.h"
#include "platform/Log.h"
#include "platform/LogExcerpt.h"
#include "platform/Ptr.h"
#include "platform/UserDefaults.h"
#include "platform/XmlAttributeScan.h"

OBJECT_DEFINE_CLASS(AdMenuManager, platform::Object)

using adtext::intValueOf;
using adtext::kRequestID;
using adtext::withoutBlanks;

namespace {

// The most attributes an element of a configuration reply may carry; the
// reply's own elements carry none.
constexpr size_t kMaxReplyAttributes = 64;

// Never destroyed: the manager and its queue live until the process ends, so
// no worker thread outlives the main queue it reports to during exit.
platform::Ptr<AdMenuManager>& sharedManager() {
  static auto* manager = new platform::Ptr<AdMenuManager>();
  return *manager;
}

// A setting of the Info.plist "Ad Server" dictionary; empty when absent.
std::string serverSetting(const std::string& key) {
  const platform::Value& server = platform::Bundle::mainBundle().objectForInfoDictionaryKey("Ad Server");
  const platform::Value* value = server.find(key);
  return value ? value->stringValue() : std::string();
}

// Whether a dotted version is numerically greater than another ("6.0.1" and
// "6.1" are greater than "6.0"; "6.0" is not).
bool versionGreaterThan(const std::string& version, const std::string& than) {
  const auto parts = [](const std::string& text) {
    std::vector<long> numbers;
    size_t start = 0;
    while (start <= text.size()) {
      const size_t dot = text.find('.', start);
      numbers.push_back(std::strtol(text.substr(start, dot - start).c_str(), nullptr, 10));
      if (dot == std::string::npos) break;
      start = dot + 1;
    }
    return numbers;
  };
  std::vector<long> a = parts(version);
  std::vector<long> b = parts(than);
  a.resize(std::max(a.size(), b.size()));
  b.resize(a.size());
  return a > b;
}

// The address a request asked for as the log shows it: without its query and
// fragment (the query carries the device's identifiers) and without the user
// information (a password).
std::string requestAddressInLog(const platform::HttpResult& result) {
  return result.request ? platform::addressInLog(result.request->url) : "(no address)";
}

std::string todayInUtc() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
  return text;
}

}  // namespace

AdMenuManager* AdMenuManager::insert() {
  platform::Ptr<AdMenuManager>& manager = sharedManager();
  if (manager) return manager.get();
  manager = platform::makeObject<AdMenuManager>();
  manager->init();
  // The documents folder would be marked to stay out of device backups
  // ("com.apple.MobileBackup"); the desktop makes no device backups, so there
  // is nothing to mark.
  return manager.get();
}

void AdMenuManager::purgeSharedManager() { sharedManager() = nullptr; }

void AdMenuManager::forgetDelegate(const DownLoadLayerDelegate* delegate) {
  AdMenuManager* manager = sharedManager().get();
  if (!manager) return;
  if (manager->downLoadDelegate_ == delegate) manager->downLoadDelegate_ = nullptr;
  if (manager->buttonLinkDelegate_ == delegate) manager->buttonLinkDelegate_ = nullptr;
}

DownLoadLayerDelegate::~DownLoadLayerDelegate() { AdMenuManager::forgetDelegate(this); }

AdMenuManager::AdMenuManager() = default;
AdMenuManager::~AdMenuManager() = default;

bool AdMenuManager::init() {
  netWorkQueue_ = std::make_unique<platform::HttpClient>(20);
  ADMobDic_ = {{"MODE", "3"}, {"0", serverSetting("BannerUnitID")}};
  houseADDic_.clear();
  moreGamesDic_.clear();
  houseAdsSetting_ = true;
  isPopCustomAd_ = true;
  isDownLoadStatus_ = false;
  AdMobCountID_ = 1;
  CustomAdsStatus_ = 0;
  traverseImage_ = 0;
  return true;
}

void AdMenuManager::loadMenuAdSetting() {
  if (isDownLoadStatus_) return;
  onDetectPopAds();
  switch (getCustomAds()) {
    case 0:
      onStartLoadInfo();
      break;
    case 1:
      if (downloadRestartHook_) {
        downloadRestartHook_(*this);
      } else {
        onDownloadAdResources();
      }
      break;
    default:
      break;
  }
}

std::string AdMenuManager::getDeviceID() const {
  return platform::UserDefaults::standardUserDefaults().stringForKey("DEVICE_ID");
}

std::string AdMenuManager::getCheckcode() const {
  return platform::md5Hex(serverSetting("CheckPrefix") + getDeviceID());
}

int AdMenuManager::getCustomAds() const {
  if (isDownLoadStatus_ || !houseAdsSetting_) return -1;
  return CustomAdsStatus_;
}

void AdMenuManager::stopAssignLoadDown(int32_t requestNumber) {
  netWorkQueue_->cancelMatching(kRequestID, platform::Value(requestNumber));
  // A cancelled request never reports, so the busy flag it set is cleared
  // here; the house-ad archive's number can equal the images' number.
  bool cancelledBusy = false;
  for (auto it = busyRequests_.begin(); it != busyRequests_.end();) {
    if (it->second == requestNumber) {
      it = busyRequests_.erase(it);
      cancelledBusy = true;
    } else {
      ++it;
    }
  }
  if (cancelledBusy) isDownLoadStatus_ = false;
}

void AdMenuManager::startBusyRequest(platform::HttpRequest request) {
  isDownLoadStatus_ = true;
  const auto number = request.userInfo.find(kRequestID);
  const int32_t requestNumber = number != request.userInfo.end() ? number->second.intValue() : 0;
  busyRequests_[send(std::move(request))] = requestNumber;
}

uint64_t AdMenuManager::send(platform::HttpRequest request) {
  // A server that answers a few bytes a second never trips the stall limit:
  // without a limit on the whole, such a request would hold the busy flag
  // (and a slot of the queue) for as long as the server likes.
  request.totalTimeout = timeLimit_(request.maxBytes);
  return netWorkQueue_->start(std::move(request));
}

void AdMenuManager::endBusyRequest(const platform::HttpResult& result) { busyRequests_.erase(result.id); }

std::string AdMenuManager::serverBaseAddress() { return withoutBlanks(serverSetting("BaseURL")); }

std::string AdMenuManager::configurationAddress() {
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  if (defaults.objectForKey("UIDEVICE_STRING").type() == platform::Value::Type::Null) {
    const bool hasVendorIdentifier = versionGreaterThan(platform::Device::systemVersion(), "6.0");
    defaults.setString(hasVendorIdentifier ? platform::Device::identifierForVendor() : deviceIdentifierFallback(),
                       "UIDEVICE_STRING");
  }
  const platform::Value::Array languages = defaults.arrayForKey("AppleLanguages");
  const int64_t requestCount = defaults.integerForKey("gameRequestCount") + 1;
  defaults.setInteger(requestCount, "gameRequestCount");
  const platform::ScreenSize screen = platform::Device::screenSize();
  const float scale = platform::Device::screenScale();
  const platform::Bundle& bundle = platform::Bundle::mainBundle();
  return adtext::serverQuery(serverBaseAddress(),
                             {
                                 {"id", getDeviceID()},
                                 {"uid", defaults.stringForKey("UIDEVICE_STRING")},
                                 {"device", defaults.stringForKey("KEY_DEVICE_MODAL")},
                                 {"ios", platform::Device::systemVersion()},
                                 {"interface", std::to_string(platform::deviceUserInterfaceIdiom() == 1 ? 1 : 0)},
                                 {"language", languages.empty() ? std::string() : languages.front().stringValue()},
                                 {"app", bundle.bundleIdentifier()},
                                 {"version", bundle.version()},
                                 {"code", getCheckcode()},
                                 {"time", todayInUtc()},
                                 {"action", std::to_string(requestCount)},
                                 {"net", "1"},
                                 {"screensize", platform::format("%dx%d", static_cast<int>(screen.width * scale),
                                                                 static_cast<int>(screen.height * scale))},
                                 {"googlesdk", "1"},
                             });
}

void AdMenuManager::onStartLoadInfo() {
  platform::HttpRequest request;
  request.url = configurationAddress();
  request.userInfo[kRequestID] = 0;
  request.maxBytes = platform::HttpLimits::kReply;
  // The manager outlives its queue's callbacks: the queue goes with it.
  request.completion = [this](const platform::HttpResult& result) {
    endBusyRequest(result);
    const bool answered = adtext::isErrorStatus(result.status);
    if (result.succeeded || answered) {
      settingInfoFinish(result);
    } else {
      settingInfoFail(result);
    }
  };
  startBusyRequest(std::move(request));
}

void AdMenuManager::settingInfoFinish(const platform::HttpResult& result) {
  isDownLoadStatus_ = false;
  if (result.succeeded) {
    if (result.body.empty()) return;
    applyReply(result.body);
  } else {
    platform::logLine(platform::format("AdMenuManager settingInfoFinish: %s: status %d, reply ignored",
                                       requestAddressInLog(result).c_str(), result.status));
  }
  startSdkFromReply();
  startDownLoadResources();
}

void AdMenuManager::applyReply(const std::string& body) {
  // The reply's elements carry no attributes the handler reads; thousands on
  // one element would hold libxml2, and so the main thread, for seconds.
  if (platform::xmlHasElementWithMoreAttributesThan(body, kMaxReplyAttributes)) {
    platform::logLine(
        platform::format("AdMenuManager settingInfoFinish: the reply has an element with more than %zu attributes",
                         kMaxReplyAttributes));
    return;
  }
  HardenedXmlDocument doc(body, "reply.xml");
  if (doc.outcome() != HardenedXmlDocument::Outcome::Parsed) {
    platform::logLine("AdMenuManager settingInfoFinish: the reply is not a usable XML document");
    return;
  }
  const auto name = [](xmlNode* node) { return std::string(reinterpret_cast<const char*>(node->name)); };
  const std::vector<xmlNode*> adsSections = doc.select("//ADS");
  for (xmlNode* ads : adsSections) {
    // "//MODE" finds the same elements from every ADS element, and each pass
    // overwrites what the one before set: taking them in the last pass only
    // gives the same settings without work that grows with the square of the
    // reply's size.
    if (ads == adsSections.back()) {
      for (xmlNode* mode : doc.select("//MODE")) ADMobDic_[name(mode)] = HardenedXmlDocument::textOf(mode);
    }
    for (xmlNode* rate : doc.select("REFRESHRATE/*", ads)) ADMobDic_[name(rate)] = HardenedXmlDocument::textOf(rate);
    for (xmlNode* unit : doc.select("ADMOB/*", ads)) {
      ADMobDic_[std::to_string(AdMobCountID_ - 1)] = HardenedXmlDocument::textOf(unit);
      if (AdMobCountID_ < INT32_MAX) ++AdMobCountID_;
    }
  }
  const std::pair<const char*, StringDictionary*> settings[] = {{"HOUSEADS/*", &houseADDic_},
                                                                {"MOREGAMES/*", &moreGamesDic_}};
  for (const auto& [query, dictionary] : settings) {
    for (xmlNode* section : doc.select("//SETTINGS")) {
      for (xmlNode* item : doc.select(query, section)) (*dictionary)[name(item)] = HardenedXmlDocument::textOf(item);
    }
  }
  for (xmlNode* rate : doc.select("//RATEID")) setStoreAppID(intValueOf(HardenedXmlDocument::textOf(rate)));
  for (xmlNode* link : doc.select("//LINK")) updateVersionsURL_ = HardenedXmlDocument::textOf(link);
  for (xmlNode* latest : doc.select("//LATESTVERSION")) {
    if (latestVersionHook_) latestVersionHook_(HardenedXmlDocument::textOf(latest));
  }
}

void AdMenuManager::startSdkFromReply() {
  const auto id = houseADDic_.find("CHARTBOOSTID");
  const auto signature = houseADDic_.find("CHARTBOOSTSIGNATURE");
  if (id != houseADDic_.end() && signature != houseADDic_.end()) {
    platform::InterstitialAds::shared().startWithAppId(id->second, signature->second);
  }
}

void AdMenuManager::settingInfoFail(const platform::HttpResult& result) {
  if (!isAlradyShowStartupAds_) {
    isAlradyShowStartupAds_ = true;
    const platform::Value& defaults = platform::Bundle::mainBundle().objectForInfoDictionaryKey("Default AD Settings");
    const platform::Value* chartboost = defaults.find("Chartboost");
    if (chartboost && chartboost->type() == platform::Value::Type::Dictionary) {
      showAdsSetting_ = "220";
      const platform::Value* id = chartboost->find("ID");
      const platform::Value* signature = chartboost->find("Signature");
      platform::InterstitialAds& ads = platform::InterstitialAds::shared();
      ads.startWithAppId(id ? id->stringValue() : "", signature ? signature->stringValue() : "");
      ads.showInterstitial("Home Screen");
    }
  }
  // One line that tells a wrong or missing address from a server that is down.
  if (serverBaseAddress().empty()) {
    if (!saidNoServer_) {
      platform::logLine(
          "AdMenuManager settingInfoFail: no configuration server is set (\"BaseURL\" of \"Ad Server\" in the "
          "Info.plist is empty)");
    }
    saidNoServer_ = true;
  } else {
    // libcurl's reason can name the host, which comes from the address too.
    platform::logLine(
        platform::format("AdMenuManager settingInfoFail: %s: %s", requestAddressInLog(result).c_str(),
                         result.error.empty() ? "no answer" : platform::shownInLog(result.error).c_str()));
  }
  isDownLoadStatus_ = false;
  CustomAdsStatus_ = 0;
}

int AdMenuManager::getHouseAdSetting(unsigned position) const {
  if (position == 0 || position > showAdsSetting_.size()) return 0;
  const char digit = showAdsSetting_[position - 1];
  return digit >= '0' && digit <= '9' ? digit - '0' : 0;
}

bool AdMenuManager::delegateAnswersDownloadInfo() const {
  return downLoadDelegate_ && downLoadDelegate_->respondsTo(DownLoadLayerDelegate::Operation::DownloadInfo);
}

void AdMenuManager::sendDownloadInfo(int32_t kind) {
  if (delegateAnswersDownloadInfo()) downLoadDelegate_->downloadInfo(kind);
}

void AdMenuManager::onDetectPopAds() {
  if (!isPopCustomAd_) return;
  int32_t kind = 0;
  if (getHouseAdSetting(1) == 2) {
    kind = 2;
  } else if (CustomAdsStatus_ == 2) {
    kind = 1;
  } else {
    return;
  }
  isPopCustomAd_ = false;
  sendDownloadInfo(kind);
}

void AdMenuManager::startDownLoadResources() {
  const auto enabled = houseADDic_.find("ENABLED");
  houseAdsSetting_ = enabled != houseADDic_.end() && intValueOf(enabled->second) != 0;
  const auto status = houseADDic_.find("STATUS");
  showAdsSetting_ = status != houseADDic_.end() ? status->second : "0";
  const int firstDigit = getHouseAdSetting(1);
  if (firstDigit == 0) {
    isPopCustomAd_ = false;
  } else if (firstDigit == 2 && delegateAnswersDownloadInfo()) {
    isPopCustomAd_ = false;
    sendDownloadInfo(2);
  }
  if (resourcesHook_) {
    resourcesHook_(*this);
    return;
  }
  if (houseADDic_.count("VERSION")) selectHouseAdResources();
  if (onCompareMoregameVersion()) onDownloadMoregamesFile();
}
