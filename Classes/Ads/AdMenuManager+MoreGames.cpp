// The more-games list: installing the package's copy, refreshing it from the
// server, and downloading the images it names.
#include <algorithm>

#include "AdMenuManager.h"
#include "AdText.h"
#include "CCDirector.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace {

// Every image download carries this number, so one stopAssignLoadDown(5000) cancels all of them
// together.
const int32_t kImageRequestNumber = 5000;
// The identifier's place in a list entry.
constexpr size_t kIdentifier = 3;

// The list's "MoreGame" array; each entry is itself an array read by position: 1 the image name, 3
// the identifier, 4 the download address.
const platform::Value::Array& gamesOf(const platform::Value& list) { return list["MoreGame"].asArray(); }

// The list at `path`; a null value when it is missing or not a dictionary.
platform::Value readList(const std::string& path) {
  // The existence check comes first, so a missing list gives the null value rather than a read
  // attempt.
  if (!platform::fileExists(path)) return {};
  std::optional<platform::Value> list = platform::Value::fromFile(path);
  return list && list->isDictionary() ? *list : platform::Value();
}

// The image name of a list entry, resolution suffix included, or empty when it
// has no usable one (logged when missing or empty).
std::string imageNameOf(const platform::Value& entry) {
  const std::string& name = entry[1].asString();
  if (name.empty()) {
    platform::logLine("图片名字为空");
    return {};
  }
  // A name that isPlainFileName rejects gives empty, and callers skip that entry; an accepted name
  // gets the resolution suffix it is saved under.
  return adtext::isPlainFileName(name) ? AdMenuManager::resolutionName(name) : std::string();
}

// Reads at most maxBytes of the source and writes them to the target; false when either the read
// or the write fails.
bool copyFile(const std::string& source, const std::string& target, size_t maxBytes) {
  std::optional<std::vector<uint8_t>> bytes = platform::readFileBytes(source, maxBytes);
  return bytes && platform::writeFileAtomically(target, bytes->data(), bytes->size());
}

}  // namespace

std::string AdMenuManager::moreGamesFamilyFolder() {
  // Idiom 1 is taken as a tablet; every other idiom uses the "iPhone" folder.
  return platform::deviceUserInterfaceIdiom() == 1 ? "iPad" : "iPhone";
}

std::string AdMenuManager::savedMoreGamesListPath() {
  return platform::Paths::documentsDirectory() + "/" + moreGamesFamilyFolder() + "/LinkInfo.plist";
}

std::string AdMenuManager::packageMoreGamesListPath() {
  return platform::Bundle::mainBundle().resourcePath() + "/" + moreGamesFamilyFolder() + "/LinkInfo.plist";
}

std::string AdMenuManager::resolutionName(const std::string& text) {
  // Only a factor of exactly 2 changes anything; at any other factor the text comes back as given.
  if (ccPointsToPixelsFactor != 2.0f) return text;
  const std::string suffixed = platform::deviceUserInterfaceIdiom() == 1 ? "-ipadhd.png" : "-hd.png";
  std::string out;
  size_t start = 0;
  // Each ".png" is replaced in turn. For "a.png" on a phone, ".png" is found at 1, out becomes
  // "a-hd.png", start moves to 5, and the empty rest is appended. Text without ".png" comes back
  // whole.
  for (size_t found; (found = text.find(".png", start)) != std::string::npos; start = found + 4) {
    out += text.substr(start, found - start) + suffixed;
  }
  return out + text.substr(start);
}

void AdMenuManager::onCopyAppFile() {
  const std::string documents = platform::Paths::documentsDirectory();
  platform::createDirectories(documents + "/" + moreGamesFamilyFolder());
  const std::string saved = savedMoreGamesListPath();
  const std::string package = packageMoreGamesListPath();
  const platform::Value packageList = readList(package);
  bool installed = false;
  if (packageList.isDictionary()) {
    // Only a newer package list replaces the saved one, so the flags a player
    // cleared in it survive the next start.
    const bool savedExists = platform::fileExists(saved);
    if (!savedExists || packageList["Version"].intValue() > readList(saved)["Version"].intValue()) {
      // installed is true only when the copy succeeded; the image loop below then overwrites every
      // image the list names.
      installed = copyFile(package, saved, platform::HttpLimits::kList);
    }
  }
  const platform::Value list = readList(saved);
  const std::string copyDir = list["CopyDir"].stringValue();
  const std::string packageFolder = platform::Bundle::mainBundle().resourcePath() + "/" + copyDir;
  for (const platform::Value& entry : gamesOf(list)) {
    const std::string name = imageNameOf(entry);
    if (name.empty()) continue;
    const std::string target = documents + "/" + name;
    const std::string source = packageFolder + "/" + name;
    if (!platform::fileExists(source)) continue;
    // After a fresh install every image from the package replaces its saved copy; otherwise only
    // missing images are copied. Entries whose image is absent from the package are skipped.
    if (installed || !platform::fileExists(target)) copyFile(source, target, platform::HttpLimits::kImage);
  }
}

bool AdMenuManager::onCompareMoregameVersion() const {
  const auto version = moreGamesDic_.find("VERSION");
  if (version == moreGamesDic_.end()) {
    platform::logLine("更多游戏 无版本号信息");
    return false;
  }
  // True only when the saved list's Version is strictly lower than the server's, so equal versions
  // download nothing.
  return readList(savedMoreGamesListPath())["Version"].intValue() < adtext::intValueOf(version->second);
}

void AdMenuManager::onDownloadMoregamesFile() {
  platform::createDirectories(platform::Paths::documentsDirectory() + "/" + moreGamesFamilyFolder());
  platform::HttpRequest request;
  const auto links = moreGamesDic_.find("LINKS");
  request.url = links != moreGamesDic_.end() ? links->second : std::string();
  // The list lands beside the saved one and is checked before replacing it, so a broken download
  // leaves the saved list in use.
  request.destinationPath = savedMoreGamesListPath() + ".download";
  request.maxBytes = platform::HttpLimits::kList;
  request.userInfo[adtext::kRequestID] = 0;
  request.completion = [this](const platform::HttpResult& result) {
    // Both outcomes go to downLoadPlistFinish, which tells success from failure itself.
    endBusyRequest(result);
    downLoadPlistFinish(result);
  };
  startBusyRequest(std::move(request));
}

void AdMenuManager::downLoadPlistFinish(const platform::HttpResult& result) {
  isDownLoadStatus_ = false;
  if (!result.succeeded) {
    if (adtext::isErrorStatus(result.status)) {
      platform::logLine(platform::format("responseStatusCode: %d", result.status));
    }
    downLoadPlistFail(result);
    return;
  }
  const std::string download = savedMoreGamesListPath() + ".download";
  std::optional<platform::Value> list = platform::Value::fromFile(download);
  if (!list || !list->isDictionary()) {
    platform::logLine(
        "AdMenuManager downLoadPlistFinish: the list is not a property-list dictionary, kept the saved one");
    return;
  }
  const auto version = moreGamesDic_.find("VERSION");
  // The server's VERSION is stored in the saved list. The next onCompareMoregameVersion then finds
  // equal versions and skips the download, and onCopyAppFile compares the package's list against
  // this number.
  list->dictionary()["Version"] = version != moreGamesDic_.end() ? version->second : std::string();
  if (!list->writeToFile(savedMoreGamesListPath())) {
    platform::logLine("AdMenuManager downLoadPlistFinish: the list could not be saved");
  }
}

void AdMenuManager::downLoadPlistFail(const platform::HttpResult&) {
  isDownLoadStatus_ = false;
  platform::logLine("AdMenuManager downLoadPlistFail");
}

AdMenuManager::ShownGames AdMenuManager::shownGames(const platform::Value::Array& entries) {
  ShownGames shown;
  // own starts at the entries' count, which means no entry is the app's own until one matches.
  shown.own = entries.size();
  const std::string own = platform::Bundle::mainBundle().bundleIdentifier();
  for (size_t i = 0; i < entries.size(); ++i) {
    // Entries that are not arrays never match, and only the first match counts.
    if (entries[i].isArray() && entries[i][kIdentifier].asString() == own) {
      shown.own = i;
      break;
    }
  }
  // 60 entries with the app's own at index 2 give 59 games, a count of 50 and 9 left out. 10
  // entries without it give a count of 10 and none left out.
  const size_t games = entries.size() - (shown.own < entries.size() ? 1 : 0);
  shown.count = std::min(games, kMostShownGames);
  shown.leftOut = games - shown.count;
  return shown;
}

void AdMenuManager::onDownloadMoregamesResources() {
  const std::string documents = platform::Paths::documentsDirectory();
  const platform::Value list = readList(savedMoreGamesListPath());
  const platform::Value::Array& entries = gamesOf(list);
  const ShownGames shown = shownGames(entries);
  // k counts each shown game walked, including those skipped below for lacking a name or address,
  // so the loop covers the same games shownGames counted.
  for (size_t i = 0, k = 0; i < entries.size() && k < shown.count; ++i) {
    if (i == shown.own) continue;
    ++k;
    const platform::Value& entry = entries[i];
    const std::string name = imageNameOf(entry);
    if (name.empty()) continue;
    const std::string target = documents + "/" + name;
    if (platform::fileExists(target)) {
      // An image already saved counts as done without a request.
      ++traverseImage_;
      continue;
    }
    const std::string& address = entry[4].asString();
    if (address.empty()) continue;
    platform::HttpRequest request;
    // The address gets the same resolution suffix as the saved name, so the file fetched matches
    // the name it is stored under.
    request.url = resolutionName(address);
    request.destinationPath = target;
    request.maxBytes = platform::HttpLimits::kImage;
    request.userInfo[adtext::kRequestID] = kImageRequestNumber;
    request.completion = [this](const platform::HttpResult& result) {
      // An answer with an error status keeps no file: the failure path.
      if (result.succeeded) {
        downLoadImageFinish(result);
      } else {
        downLoadImageFail(result);
      }
    };
    send(std::move(request));
  }
}

void AdMenuManager::downLoadImageFinish(const platform::HttpResult&) {
  // Each finished download is counted and reported to the delegate, when it answers
  // updatResources.
  ++traverseImage_;
  if (downLoadDelegate_ && downLoadDelegate_->respondsTo(DownLoadLayerDelegate::Operation::UpdatResources)) {
    downLoadDelegate_->updatResources();
  }
}

void AdMenuManager::downLoadImageFail(const platform::HttpResult&) {
  // A failed download counts nothing, so getMoreGamesStatus keeps reporting images as missing.
  platform::logLine("AdMenuManager downLoadImageFail");
}

bool AdMenuManager::getMoreGamesStatus() const {
  // The shown-games count is computed again from the saved list. The result is true while the
  // counted images differ from that count.
  return traverseImage_ != static_cast<int32_t>(shownGames(gamesOf(readList(savedMoreGamesListPath()))).count);
}
