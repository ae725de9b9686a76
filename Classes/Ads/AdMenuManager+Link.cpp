// Link resolution: the server answers the address of a game of the
// more-games list by its link name.
#include "AdMenuManager.h"
#include "AdText.h"

void AdMenuManager::requestUrlData(const std::string& link) {
  platform::HttpRequest request;
  request.url =
      adtext::serverQuery(serverBaseAddress(), {{"id", getDeviceID()}, {"link", link}, {"code", getCheckcode()}});
  request.maxBytes = platform::HttpLimits::kReply;
  request.userInfo[adtext::kRequestID] = 0;
  request.completion = [this](const platform::HttpResult& result) {
    // An error page is not an address: an answer with an error status fails.
    if (result.succeeded) {
      moreGamesLinkUrlFinish(result);
    } else {
      moreGamesLinkUrlFail(result);
    }
  };
  send(std::move(request));
}

void AdMenuManager::moreGamesLinkUrlFinish(const platform::HttpResult& result) {
  if (buttonLinkDelegate_ && buttonLinkDelegate_->respondsTo(DownLoadLayerDelegate::Operation::LinkMoreGamesUrl)) {
    buttonLinkDelegate_->linkMoreGamesUrl(result.body);
  }
}

void AdMenuManager::moreGamesLinkUrlFail(const platform::HttpResult&) {
  if (buttonLinkDelegate_ && buttonLinkDelegate_->respondsTo(DownLoadLayerDelegate::Operation::LinkMoreGamesUrl)) {
    buttonLinkDelegate_->linkMoreGamesUrl(std::nullopt);
  }
}
