#include "platform/UIAlertView.h"

#include <algorithm>

#include "platform/BitmapCanvas.h"
#include "platform/Log.h"
#include "platform/Text.h"

namespace platform {

OBJECT_DEFINE_CLASS(UIAlertView, UIView)

namespace {

constexpr float kBoxWidth = 270;
constexpr float kTextInset = 8;     // on each side of the title and the message
constexpr float kTitleTop = 10;     // above the title's first line
constexpr float kTitleHeight = 44;  // the title's band with one line
constexpr float kTitleFontSize = 17;
constexpr float kMessageFontSize = 13;
constexpr float kMessageBottom = 12;  // between the message and the buttons
constexpr float kButtonHeight = 44;
constexpr float kScreenMargin = 10;  // the box keeps this far from the host's edges
// Text is broken into lines once, measured at two pixels a point (the
// retina phone's scale), and each line is drawn whole on its own, so a device
// of another scale never breaks it again or drops a line.
constexpr float kLayoutScale = 2;

const Color kInk{0, 0, 0, 1};

UIView* gHost = nullptr;

std::vector<Ptr<UIAlertView>>& shownAlerts() {
  static std::vector<Ptr<UIAlertView>> alerts;
  return alerts;
}

// The lines `text` needs in the box in the system font of `size` points;
// `lineHeight` gets the distance between their baselines in points.
std::vector<std::string> linesInBox(const std::string& text, float size, float& lineHeight) {
  const Font* font = BitmapCanvas::systemFont(size * kLayoutScale);
  if (!font) {
    lineHeight = size;
    return {text};
  }
  lineHeight = font->lineHeight() / kLayoutScale;
  return font->linesOfText(text, (kBoxWidth - 2 * kTextInset) * kLayoutScale, LineBreakMode::WordWrap);
}

// Lines already broken, one under the other from `top`, each centred in the
// box's width starting at `left`.
void drawLines(BitmapCanvas& canvas, const std::vector<std::string>& lines, float size, float lineHeight, float left,
               float top) {
  for (size_t i = 0; i < lines.size(); ++i) {
    canvas.drawText(lines[i], size, {left, top + float(i) * lineHeight, kBoxWidth, lineHeight}, kInk,
                    TextAlignment::Center, LineBreakMode::Clip);
  }
}

// The message's lines, as tall as they are; it sits in a scroll view.
class MessageView : public UIView {
 public:
  std::vector<std::string> lines;
  float lineHeight = 0;

 protected:
  void draw(BitmapCanvas& canvas) const override { drawLines(canvas, lines, kMessageFontSize, lineHeight, 0, 0); }
};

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
  alert->titleLines_ = linesInBox(title, kTitleFontSize, alert->titleLineHeight_);
  if (alert->hasMessage()) {
    auto text = makeObject<MessageView>();
    text->lines = linesInBox(*message, kMessageFontSize, alert->messageLineHeight_);
    text->lineHeight = alert->messageLineHeight_;
    const float height = float(text->lines.size()) * text->lineHeight;
    text->setFrame({0, 0, kBoxWidth, height});
    alert->messageScroll_ = UIScrollView::scrollViewWithFrame({0, 0, kBoxWidth, height});
    if (!alert->messageScroll_) return nullptr;
    // The text goes under the scroll view's edge shadows.
    alert->messageScroll_->insertSubview(text.get(), 0);
    alert->messageScroll_->setContentHeight(height);
    alert->addSubview(alert->messageScroll_.get());
    alert->messageHeight_ = height;
  }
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
    layOutMessage();
    gHost->addSubview(this);
  }
}

void UIAlertView::layOutMessage() {
  if (!messageScroll_) return;
  // The message gets what the host's height leaves of it beside the title
  // and the buttons (at least a line), and scrolls when that is less.
  const float content = messageScroll_->contentHeight();
  const float others = titleHeight() + kMessageBottom + kButtonHeight * float(buttons_.size());
  const float room = frame().height - 2 * kScreenMargin - others;
  messageHeight_ = std::min(content, std::max(room, messageLineHeight_));
  const Rect box = boxFrame();
  messageScroll_->setFrame({box.x, box.y + titleHeight(), kBoxWidth, messageHeight_});
  messageScroll_->setContentOffset(0);
  // The text is the scroll view's first subview; the edge shadows above it
  // show only when there is more to scroll to.
  const std::vector<Ptr<UIView>>& subviews = messageScroll_->subviews();
  for (size_t i = 1; i < subviews.size(); ++i) subviews[i]->setHidden(messageHeight_ >= content);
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

float UIAlertView::titleHeight() const {
  return kTitleHeight + float(std::max<size_t>(titleLines_.size(), 1) - 1) * titleLineHeight_;
}

Rect UIAlertView::boxFrame() const {
  const float height =
      titleHeight() + (messageScroll_ ? messageHeight_ + kMessageBottom : 0) + kButtonHeight * float(buttons_.size());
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
  const Color link{0.0f, 0.48f, 1.0f, 1};
  canvas.fillRect(box, panel);
  // The message is drawn by its scroll view, above the box.
  drawLines(canvas, titleLines_, kTitleFontSize, titleLineHeight_, box.x, box.y + kTitleTop);
  for (int i = 0; i < int(buttons_.size()); ++i) {
    const Rect b = buttonFrame(i);
    canvas.fillRect({b.x, b.y, b.width, 1}, Color{0.75f, 0.75f, 0.75f, 1});
    canvas.drawText(buttons_[size_t(i)], 17, {b.x, b.y + 12, b.width, b.height - 12}, link, TextAlignment::Center,
                    LineBreakMode::TailTruncation);
  }
}

}  // namespace platform
