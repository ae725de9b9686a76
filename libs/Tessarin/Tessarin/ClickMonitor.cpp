/*
 * Relays routed clicks. The class registers onClick as its "onClick:" menu action, and each call
 * posts the click notification and then hands control back to the sending button's stored action.
 */
#include "ClickMonitor.h"

#include "ccMacros.h"
#include "platform/NotificationCenter.h"

const char* const kOnClickEventNotification = "OnClickEventNotification";

OBJECT_DEFINE_CLASS(ClickMonitor, platform::Object, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::MenuAction, "onClick:", &ClickMonitor::onClick);
})

ClickMonitor* ClickMonitor::instance() {
  // Created on the main thread on first use, as clicks only arrive there.
  static ClickMonitor* shared = new ClickMonitor();
  return shared;
}

void ClickMonitor::onClick(platform::Object* sender) {
  platform::NotificationCenter::defaultCenter().postNotification(kOnClickEventNotification);
  auto* routed = dynamic_cast<CCClickRoutedItem*>(sender);
  CCAssert(routed != nullptr, "ClickMonitor: the sender does not answer performTempSelector");
  // This runs only after every observer has returned from the synchronous post above.
  routed->performTempSelector();
}
