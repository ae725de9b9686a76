#pragma once
// A stand-in for the phone's alert view: a title, an optional message and
// buttons, the cancel button (when given) at index 0 and the other buttons
// after it in the order given. `show` puts the alert on the list of visible
// alerts, which keeps it alive until it is dismissed; dismissing it tells the
// delegate the button index first, then takes it off the list.
//
// The delegate is not retained. A delegate that goes away while one of its
// alerts is still visible calls forgetDelegate, so no answer reaches it.
// Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

namespace platform {

class UIAlertView;

class UIAlertViewDelegate {
 public:
  virtual ~UIAlertViewDelegate() = default;
  // The button chosen, before the alert goes away.
  virtual void alertViewWillDismissWithButtonIndex(UIAlertView* alertView, int buttonIndex) {
    (void)alertView;
    (void)buttonIndex;
  }
};

class UIAlertView : public Object {
 public:
  OBJECT_DECLARE_CLASS(UIAlertView)

  static Ptr<UIAlertView> alertWithTitle(const std::string& title, const std::optional<std::string>& message,
                                         UIAlertViewDelegate* delegate,
                                         const std::optional<std::string>& cancelButtonTitle,
                                         const std::vector<std::string>& otherButtonTitles);

  const std::string& title() const { return title_; }
  const std::optional<std::string>& message() const { return message_; }
  // Every button title by index.
  const std::vector<std::string>& buttonTitles() const { return buttons_; }
  // 0 with a cancel button, -1 without.
  int cancelButtonIndex() const { return hasCancel_ ? 0 : -1; }
  UIAlertViewDelegate* delegate() const { return delegate_; }
  bool isVisible() const;

  // Shows the alert (once; a second call does nothing) and logs its title.
  void show();
  // Answers the delegate with the index and takes the alert off the screen.
  // Nothing for an alert that is not visible; an index outside the buttons is
  // passed on as it is.
  void dismissWithClickedButtonIndex(int buttonIndex);

  // The alerts on the screen, oldest first.
  static const std::vector<Ptr<UIAlertView>>& visibleAlerts();
  // Clears `delegate` from every visible alert.
  static void forgetDelegate(const UIAlertViewDelegate* delegate);
  // Takes every alert off the screen without answering (tests, shutdown).
  static void removeAllAlerts();

 protected:
  ~UIAlertView() override = default;

 private:
  std::string title_;
  std::optional<std::string> message_;
  std::vector<std::string> buttons_;
  bool hasCancel_ = false;
  UIAlertViewDelegate* delegate_ = nullptr;  // not retained
};

}  // namespace platform
