// The house-ad resources: the version folder, the archive download with
// resume, the unpacking and the completion marker.
#include <unistd.h>

#include "AdMenuManager.h"
#include "AdText.h"
#include "ArchiveUnpacker.h"
#include "BalsamiqDataResolve.h"
#include "CCBalsamiqLayer.h"
#include "CCDirector.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace {

// A version folder holding this file is taken as complete: selectHouseAdResources then reuses it
// without a download, and onDoneLoadType writes it.
const char* const kDoneMarker = "ad_download_done";

// The result of unlink is discarded, so a file that is missing or cannot be removed is passed over
// without notice.
void removeFile(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace

// The unpacked folder; the archive "resources.zip" and the partial download "resources.download"
// sit beside it under the same version root.
std::string AdMenuManager::adResourcesPath() const { return curAdFolderRoot_ + "/resources"; }

// With no "VERSION" entry nothing changes, curAdFolderRoot_ included. While that root is still
// empty, onDownloadAdResources and unZipType return at once.
void AdMenuManager::selectHouseAdResources() {
  const auto version = houseADDic_.find("VERSION");
  if (version == houseADDic_.end()) return;
  const int32_t number = adtext::intValueOf(version->second);
  // A VERSION read as 7 gives "<documents>/AdVersion7", so each version keeps its own folder and
  // marker.
  curAdFolderRoot_ = platform::format("%s/AdVersion%d", platform::Paths::documentsDirectory().c_str(), number);
  BalsamiqDataResolve::setVersion(number);
  // The screen kit forgets the layouts of the previous folder, so none of an
  // incomplete folder is used.
  CCBalsamiqLayer::deleteAdDir(adResourcesPath());
  platform::createDirectories(curAdFolderRoot_);
  // The marker means the folder is whole: status 2 (ready) is set without traffic, and the pop-up
  // is reported only while isPopCustomAd_ is still set.
  if (platform::fileExists(curAdFolderRoot_ + "/" + kDoneMarker)) {
    CCBalsamiqLayer::setBalsamiqAdDir();
    CustomAdsStatus_ = 2;
    if (isPopCustomAd_) sendDownloadInfo(1);
  } else if (houseAdsSetting_) {
    onDownloadAdResources();
  }
}

void AdMenuManager::onDownloadAdResources() {
  if (curAdFolderRoot_.empty()) return;
  platform::HttpRequest request;
  const auto files = houseADDic_.find("FILES");
  request.url = files != houseADDic_.end() ? files->second : std::string();
  request.destinationPath = adResourcesPath() + ".zip";
  request.temporaryPath = adResourcesPath() + ".download";
  // The bytes received so far stay in the ".download" file, so a later attempt continues from them
  // instead of starting over.
  request.allowResume = true;
  request.maxBytes = platform::HttpLimits::kArchive;
  const auto version = houseADDic_.find("VERSION");
  // The version doubles as the request number that stopAssignLoadDown cancels by; with no VERSION
  // it is 0.
  request.userInfo[adtext::kRequestID] = version != houseADDic_.end() ? adtext::intValueOf(version->second) : 0;
  request.completion = [this](const platform::HttpResult& result) {
    // The busy entry is dropped before either handler clears isDownLoadStatus_, so a finished
    // request is never cancelled later by its number.
    endBusyRequest(result);
    // An answer with an error status keeps no body: the failure path.
    if (result.succeeded) {
      adsResourcesFinish(result);
    } else {
      adsResourcesFail(result);
    }
  };
  startBusyRequest(std::move(request));
}

void AdMenuManager::adsResourcesFinish(const platform::HttpResult&) {
  isDownLoadStatus_ = false;
  // The status stays as it was until unpacking decides between 1 (failed) and 2 (ready).
  unZipType(1);
}

void AdMenuManager::adsResourcesFail(const platform::HttpResult& result) {
  platform::logLine("AdMenuManager adsResourcesFail");
  if (adtext::isErrorStatus(result.status)) {
    platform::logLine(platform::format("responseStatusCode: %d", result.status));
  }
  isDownLoadStatus_ = false;
  // Status 1 makes loadMenuAdSetting start the download again on its next call.
  CustomAdsStatus_ = 1;
}

void AdMenuManager::unZipType(int32_t type) {
  // Any type other than 1, or an empty root, gives an empty path. It is handled as CannotOpen,
  // which logs and returns before any file or status is touched.
  const std::string archive = type == 1 && !curAdFolderRoot_.empty() ? adResourcesPath() + ".zip" : std::string();
  switch (archive.empty() ? ArchiveUnpacker::Outcome::CannotOpen
                          : ArchiveUnpacker::unpack(archive, adResourcesPath())) {
    case ArchiveUnpacker::Outcome::CannotOpen:
      platform::logLine("解压文件 UnzipOpenFile: 路径失败");
      if (archive.empty()) return;
      // The unreadable archive is removed, so the retry that status 1 allows downloads a fresh one
      // instead of resuming into it.
      removeFile(archive);
      unZipFail(type);
      break;
    case ArchiveUnpacker::Outcome::Failed:
      platform::logLine("AdMenuManager unZipClick()");
      removeFile(archive);
      break;
    case ArchiveUnpacker::Outcome::Unpacked:
      onDoneLoadType(type);
      break;
  }
}

void AdMenuManager::unZipFail(int32_t type) {
  if (type != 1) return;
  CustomAdsStatus_ = 1;
  isDownLoadStatus_ = false;
}

void AdMenuManager::onDoneLoadType(int32_t type) {
  if (type != 1) return;
  isDownLoadStatus_ = false;
  CustomAdsStatus_ = 2;
  CCBalsamiqLayer::setBalsamiqAdDir();
  if (isPopCustomAd_) sendDownloadInfo(1);
  // The marker is written last: without it the next reply downloads again.
  platform::writeFileAtomically(curAdFolderRoot_ + "/" + kDoneMarker, "", 0);
}

std::string AdMenuManager::getCustomAdPath() const {
  const CGSize window = CCDirector::sharedDirector()->winSize();
  // Portrait only when the width is strictly less than the height; a square window takes the
  // landscape layout.
  return window.width < window.height ? adResourcesPath() + "/houseads-0.bmml"
                                      : adResourcesPath() + "/Landscape/houseads-Landscape-0.bmml";
}

std::string AdMenuManager::getCustomBannerPath() const {
  const CGSize window = CCDirector::sharedDirector()->winSize();
  return window.width < window.height ? adResourcesPath() + "/banner.bmml"
                                      : adResourcesPath() + "/Landscape/banner-Landscape.bmml";
}
