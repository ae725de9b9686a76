#pragma once
// A modal alert: a title, an optional message and a column of buttons, the
// cancel button (when there is one) at index 0 and the other buttons after it
// in the order given. Shown, it covers the whole host view (the view laid over
// the game's GL view), dims what is below and takes every touch until a
// button is lifted on; then its delegate hears the button's index and the
// alert leaves the screen. While it is shown the platform keeps it alive, so
// whoever made it may drop it at once. Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "platform/UIScrollView.h"
#include "platform/UIView.h"

namespace platform {

class UIAlertView;

// Told of the answer; every method is optional. Not retained by the alert: a
// delegate that goes away while one of its alerts is shown calls
// UIAlertView::forgetDelegate, so no answer reaches it.
class UIAlertViewDelegate {
 public:
  virtual ~UIAlertViewDelegate() = default;
  virtual void alertViewClickedButtonAtIndex(UIAlertView* alert, int index) {
    (void)alert;
    (void)index;
  }
  virtual void alertViewWillDismissWithButtonIndex(UIAlertView* alert, int index) {
    (void)alert;
    (void)index;
  }
};

class UIAlertView : public UIView {
 public:
  OBJECT_DECLARE_CLASS(UIAlertView)

  // No cancel title (or an empty one) gives no cancel button.
  static Ptr<UIAlertView> alertWithTitle(const std::string& title, const std::optional<std::string>& message,
                                         UIAlertViewDelegate* delegate,
                                         const std::optional<std::string>& cancelButtonTitle,
                                         const std::vector<std::string>& otherButtonTitles = {});

  const std::string& title() const { return title_; }
  const std::optional<std::string>& message() const { return message_; }
  // Every button, in index order.
  const std::vector<std::string>& buttonTitles() const { return buttons_; }
  // -1 without a cancel button.
  int cancelButtonIndex() const { return hasCancel_ ? 0 : -1; }
  UIAlertViewDelegate* delegate() const { return delegate_; }
  void setDelegate(UIAlertViewDelegate* delegate) { delegate_ = delegate; }

  // Puts the alert on the host view (logged either way) and keeps it alive
  // until it is dismissed. Showing a shown alert does nothing.
  void show();
  bool isVisible() const { return visible_; }
  // Tells the delegate (clicked, then will-dismiss) the index as given and
  // takes the alert off the screen; an alert not shown does nothing. Touches
  // only ever dismiss with the index of a button.
  void dismissWithClickedButtonIndex(int index);

  // The view alerts are shown on (not retained); null shows them nowhere,
  // though they still answer as if shown.
  static void setHostView(UIView* host);
  // The alerts on the screen, the last one shown at the end.
  static const std::vector<Ptr<UIAlertView>>& visibleAlerts();
  // Clears `delegate` from every shown alert.
  static void forgetDelegate(const UIAlertViewDelegate* delegate);
  // Takes every alert off the screen without answering (tests, shutdown).
  static void removeAllAlerts();

  // The button under a point in the alert's own coordinates, or -1.
  int buttonIndexAt(Point point) const;

  void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
  void touchesMoved(const TouchSet&, const TouchEvent&) override {}
  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
  void touchesCancelled(const TouchSet&, const TouchEvent&) override { pressed_ = -1; }

 protected:
  void draw(BitmapCanvas& canvas) const override;

 private:
  bool hasMessage() const { return message_ && !message_->empty(); }
  // Places the message in the box for the alert's frame.
  void layOutMessage();
  float titleHeight() const;
  Rect boxFrame() const;
  Rect buttonFrame(int index) const;
  int indexUnder(const TouchSet& touches) const;

  std::string title_;
  std::optional<std::string> message_;
  std::vector<std::string> buttons_;
  std::vector<std::string> titleLines_;  // the title as broken for the box
  float titleLineHeight_ = 0;
  Ptr<UIScrollView> messageScroll_;  // holds the message's lines; none without a message
  float messageLineHeight_ = 0;
  float messageHeight_ = 0;  // the part of the message shown at once
  bool hasCancel_ = false;
  bool visible_ = false;
  int pressed_ = -1;
  UIAlertViewDelegate* delegate_ = nullptr;  // not retained
};

}  // namespace platform
