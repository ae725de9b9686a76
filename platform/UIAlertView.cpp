#include "platform/UIAlertView.h"

#include <algorithm>

#include "platform/BitmapCanvas.h"
#include "platform/Log.h"
#include "platform/Text.h"

namespace platform {

OBJECT_DEFINE_CLASS(UIAlertView, UIView)

namespace {

constexpr float kBoxWidth = 270;
constexpr float kTitleHeight = 44;
constexpr float kMessageHeight = 60;
constexpr float kButtonHeight = 44;

UIView* gHost = nullptr;

std::vector<Ptr<UIAlertView>>& shownAlerts() {
  static std::vector<Ptr<UIAlertView>> alerts;
  return alerts;
}

}  // namespace

Ptr<UIAlertView> UIAlertView::alertWithTitle(const std::string& title, const std::optional<std::string>& message,
                                             UIAlertViewDelegate* delegate,
                                             const std::optional<std::string>& cancelButtonTitle,
                                             const std::vector<std::string>& otherButtonTitles) {
  auto alert = makeObject<UIAlertView>();
  if (!alert->initWithFrame({})) return nullptr;
  alert->title_ = title;
  alert->message_ = message;
  alert->delegate_ = delegate;
  alert->hasCancel_ = cancelButtonTitle && !cancelButtonTitle->empty();
  if (alert->hasCancel_) alert->buttons_.push_back(*cancelButtonTitle);
  alert->buttons_.insert(alert->buttons_.end(), otherButtonTitles.begin(), otherButtonTitles.end());
  alert->setBackgroundColor(Color{0, 0, 0, 0.4f});
  return alert;
}

void UIAlertView::setHostView(UIView* host) { gHost = host; }

const std::vector<Ptr<UIAlertView>>& UIAlertView::visibleAlerts() { return shownAlerts(); }

void UIAlertView::forgetDelegate(const UIAlertViewDelegate* delegate) {
  for (const Ptr<UIAlertView>& alert : shownAlerts()) {
    if (alert->delegate_ == delegate) alert->delegate_ = nullptr;
  }
}

void UIAlertView::removeAllAlerts() {
  std::vector<Ptr<UIAlertView>> alerts;
  alerts.swap(shownAlerts());
  for (const Ptr<UIAlertView>& alert : alerts) {
    alert->visible_ = false;
    alert->pressed_ = -1;
    alert->removeFromSuperview();
  }
}

void UIAlertView::show() {
  if (visible_) return;
  visible_ = true;
  shownAlerts().push_back(Ptr<UIAlertView>(this));
  logLine(format("UIAlertView: \"%s\" \"%s\"", title_.c_str(), message_.value_or("").c_str()));
  if (gHost) {
    const Rect host = gHost->bounds();
    setFrame({0, 0, host.width, host.height});
    gHost->addSubview(this);
  }
}

void UIAlertView::dismissWithClickedButtonIndex(int index) {
  if (!visible_) return;
  Ptr<UIAlertView> keep(this);  // the list's reference goes below
  visible_ = false;
  pressed_ = -1;
  auto& alerts = shownAlerts();
  alerts.erase(std::remove(alerts.begin(), alerts.end(), keep), alerts.end());
  if (delegate_) delegate_->alertViewClickedButtonAtIndex(this, index);
  if (delegate_) delegate_->alertViewWillDismissWithButtonIndex(this, index);
  removeFromSuperview();
}

Rect UIAlertView::boxFrame() const {
  const float height = kTitleHeight + (hasMessage() ? kMessageHeight : 0) + kButtonHeight * float(buttons_.size());
  const Rect view = frame();
  return {(view.width - kBoxWidth) / 2, (view.height - height) / 2, kBoxWidth, height};
}

Rect UIAlertView::buttonFrame(int index) const {
  const Rect box = boxFrame();
  const float top = box.y + box.height - kButtonHeight * float(buttons_.size() - size_t(index));
  return {box.x, top, box.width, kButtonHeight};
}

int UIAlertView::buttonIndexAt(Point point) const {
  for (int i = 0; i < int(buttons_.size()); ++i) {
    if (buttonFrame(i).contains(point)) return i;
  }
  return -1;
}

int UIAlertView::indexUnder(const TouchSet& touches) const {
  if (touches.empty()) return -1;
  const Point p = touches.front()->locationInView();
  const Rect f = frame();
  return buttonIndexAt({p.x - f.x, p.y - f.y});
}

void UIAlertView::touchesBegan(const TouchSet& touches, const TouchEvent&) { pressed_ = indexUnder(touches); }

void UIAlertView::touchesEnded(const TouchSet& touches, const TouchEvent&) {
  const int index = indexUnder(touches);
  if (index >= 0 && index == pressed_) dismissWithClickedButtonIndex(index);
  pressed_ = -1;
}

void UIAlertView::draw(BitmapCanvas& canvas) const {
  const Rect box = boxFrame();
  const Color panel{0.95f, 0.95f, 0.95f, 1};
  const Color ink{0, 0, 0, 1};
  const Color link{0.0f, 0.48f, 1.0f, 1};
  canvas.fillRect(box, panel);
  canvas.drawText(title_, 17, {box.x + 8, box.y + 10, box.width - 16, kTitleHeight - 10}, ink, TextAlignment::Center,
                  LineBreakMode::TailTruncation);
  if (hasMessage()) {
    canvas.drawText(*message_, 13, {box.x + 8, box.y + kTitleHeight, box.width - 16, kMessageHeight}, ink,
                    TextAlignment::Center, LineBreakMode::WordWrap);
  }
  for (int i = 0; i < int(buttons_.size()); ++i) {
    const Rect b = buttonFrame(i);
    canvas.fillRect({b.x, b.y, b.width, 1}, Color{0.75f, 0.75f, 0.75f, 1});
    canvas.drawText(buttons_[size_t(i)], 17, {b.x, b.y + 12, b.width, b.height - 12}, link, TextAlignment::Center,
                    LineBreakMode::TailTruncation);
  }
}

}  // namespace platform
