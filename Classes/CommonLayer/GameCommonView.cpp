/*
 * Turns platform alert callbacks into selector calls on a delegate. setDelegate stores three
 * selector names, and initWithTitle builds one alert that names this object as its alert delegate.
 * showAlertView hands that alert to the platform, and the dismissal callback picks a selector by
 * button index.
 */
#include "GameCommonView.h"

#include "platform/Log.h"

OBJECT_DEFINE_CLASS(GameCommonView, CCNode)

GameCommonView::~GameCommonView() { platform::UIAlertView::forgetDelegate(this); }

void GameCommonView::setDelegate(platform::Object* delegate, const std::string& okButton,
                                 const std::string& cancelButton, const std::string& remindButton) {
  delegate_ = delegate;
  okButton_ = okButton;
  cancelButton_ = cancelButton;
  remindButton_ = remindButton;
}

void GameCommonView::initWithTitle(const std::string& title, const std::optional<std::string>& message,
                                   const std::string& cancelButtonTitle, const std::string& updateButtonTitle,
                                   const std::string& remindButtonTitle) {
  // A waiting alert wins, so showAlertView must be called before another alert can be built.
  if (alertView_) return;
  alertView_ = platform::UIAlertView::alertWithTitle(title, message, this, cancelButtonTitle,
                                                     {updateButtonTitle, remindButtonTitle});
}

void GameCommonView::showAlertView() {
  if (!alertView_) return;
  // Clearing the member before show() lets the next initWithTitle build a fresh alert even while
  // this one is still on the screen.
  platform::Ptr<platform::UIAlertView> alert = std::move(alertView_);
  alertView_ = nullptr;
  alert->show();
}

void GameCommonView::alertViewWillDismissWithButtonIndex(platform::UIAlertView*, int buttonIndex) {
  // Example: index 2 picks remindButton_, while index 0 and an unexpected 5 both pick
  // cancelButton_.
  const std::string& selector = buttonIndex == kUpdateButtonIndex   ? okButton_
                                : buttonIndex == kRemindButtonIndex ? remindButton_
                                                                    : cancelButton_;
  // An empty selector name means that button has no callback.
  if (!delegate_ || selector.empty()) return;
  if (!delegate_->respondsToSelector(selector, platform::Purpose::Callback)) {
    platform::logLine("GameCommonView: the delegate does not answer " + selector);
    return;
  }
  delegate_->performSelector(selector, platform::Purpose::Callback);
}
