#pragma once
// GameCommonView: a platform alert with a cancel button and two more buttons,
// update (index 1) and remind (index 2), whose answers reach a delegate as
// three configurable callbacks (platform::Purpose::Callback selectors without
// arguments). Index 1 sends the update callback, index 2 the remind callback,
// any other index, the cancel button's 0 included, the cancel callback.
//
// The wrapper holds its alert from creation until it is shown; the platform
// keeps it while it is on the screen and the answer comes back to the
// wrapper, so the wrapper's owner keeps it for as long as the alert may be
// answered. A wrapper that goes away first withdraws from its alerts, and
// their answers then reach nobody. The delegate is not retained.

#include <optional>
#include <string>

#include "CCNode.h"
#include "platform/UIAlertView.h"

class GameCommonView : public CCNode, public platform::UIAlertViewDelegate {
 public:
  OBJECT_DECLARE_CLASS(GameCommonView)

  static platform::Ptr<GameCommonView> node() { return create<GameCommonView>(); }

  void setDelegate(platform::Object* delegate, const std::string& okButton, const std::string& cancelButton,
                   const std::string& remindButton);
  // Creates the alert, unless one is still waiting to be shown: then the new
  // titles are ignored.
  void initWithTitle(const std::string& title, const std::optional<std::string>& message,
                     const std::string& cancelButtonTitle, const std::string& updateButtonTitle,
                     const std::string& remindButtonTitle);
  // Shows the waiting alert and lets go of it; nothing without one.
  void showAlertView();
  // The alert waiting to be shown, or null.
  platform::UIAlertView* alertView() const { return alertView_.get(); }

  void alertViewWillDismissWithButtonIndex(platform::UIAlertView* alertView, int buttonIndex) override;

  static constexpr int kUpdateButtonIndex = 1;
  static constexpr int kRemindButtonIndex = 2;

 protected:
  ~GameCommonView() override;

 private:
  platform::Ptr<platform::UIAlertView> alertView_;
  std::string okButton_;
  std::string cancelButton_;
  std::string remindButton_;
  platform::Object* delegate_ = nullptr;  // not retained
};
