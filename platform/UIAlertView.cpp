#include "platform/UIAlertView.h"

#include <algorithm>

#include "platform/Log.h"

namespace platform {

OBJECT_DEFINE_CLASS(UIAlertView, Object)

namespace {

std::vector<Ptr<UIAlertView>>& visible() {
  static std::vector<Ptr<UIAlertView>> alerts;
  return alerts;
}

}  // namespace

Ptr<UIAlertView> UIAlertView::alertWithTitle(const std::string& title, const std::optional<std::string>& message,
                                             UIAlertViewDelegate* delegate,
                                             const std::optional<std::string>& cancelButtonTitle,
                                             const std::vector<std::string>& otherButtonTitles) {
  Ptr<UIAlertView> alert = Ptr<UIAlertView>::adopt(new UIAlertView());
  alert->title_ = title;
  alert->message_ = message;
  alert->delegate_ = delegate;
  alert->hasCancel_ = cancelButtonTitle.has_value();
  if (cancelButtonTitle) alert->buttons_.push_back(*cancelButtonTitle);
  alert->buttons_.insert(alert->buttons_.end(), otherButtonTitles.begin(), otherButtonTitles.end());
  return alert;
}

bool UIAlertView::isVisible() const {
  const auto& alerts = visible();
  return std::any_of(alerts.begin(), alerts.end(), [this](const Ptr<UIAlertView>& a) { return a.get() == this; });
}

void UIAlertView::show() {
  if (isVisible()) return;
  logLine("UIAlertView: " + title_);
  visible().push_back(Ptr<UIAlertView>(this));
}

void UIAlertView::dismissWithClickedButtonIndex(int buttonIndex) {
  if (!isVisible()) return;
  Ptr<UIAlertView> keep(this);  // the delegate may clear the list
  if (delegate_) delegate_->alertViewWillDismissWithButtonIndex(this, buttonIndex);
  auto& alerts = visible();
  alerts.erase(
      std::remove_if(alerts.begin(), alerts.end(), [this](const Ptr<UIAlertView>& a) { return a.get() == this; }),
      alerts.end());
}

const std::vector<Ptr<UIAlertView>>& UIAlertView::visibleAlerts() { return visible(); }

void UIAlertView::forgetDelegate(const UIAlertViewDelegate* delegate) {
  if (!delegate) return;
  for (const Ptr<UIAlertView>& alert : visible()) {
    if (alert->delegate_ == delegate) alert->delegate_ = nullptr;
  }
}

void UIAlertView::removeAllAlerts() {
  std::vector<Ptr<UIAlertView>> gone;
  gone.swap(visible());
}

}  // namespace platform
