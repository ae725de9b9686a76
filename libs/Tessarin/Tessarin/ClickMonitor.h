#pragma once
// ClickMonitor: the process-wide relay that announces every click of a routed
// button before the button's own action runs. A routed button has the click
// monitor as its menu target and "onClick:" as its action, and keeps its real
// target and action itself; the monitor posts "OnClickEventNotification"
// (observers run synchronously, so the click sound starts first) and then asks
// the button to run its stored action.

#include "platform/ClassInfo.h"
#include "platform/Object.h"

// The notification posted for each routed click; no object, no user info.
extern const char* const kOnClickEventNotification;

// What a routed button answers: run the target and action it stores.
class CCClickRoutedItem {
 public:
  virtual ~CCClickRoutedItem() = default;
  virtual void performTempSelector() = 0;
};

class ClickMonitor : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(ClickMonitor)

  // The shared monitor, made on first use and kept for the process.
  static ClickMonitor* instance();

  // The action of routed buttons (registered as "onClick:" for menu actions).
  // The sender must be a CCClickRoutedItem; anything else fails an assertion
  // after the notification has been posted.
  void onClick(platform::Object* sender);
};
