#pragma once
// BalsamiqClickRelay: the stored target of a layout button whose clicks go
// through the click monitor. The monitor only reaches menu actions, while a
// screen's "on%@Click:" handlers are registered as click handlers; the relay
// answers the menu action "onClick:" and runs the click block it was made with
// (CCBalsamiqLayer::clickBlock). The button's own action keeps the relay alive.

#include "CCMenuItem.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"

class BalsamiqClickRelay : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(BalsamiqClickRelay)

  static platform::Ptr<BalsamiqClickRelay> relayWithBlock(CCMenuItem::Block block);

  // Runs the block with the clicked item (registered as "onClick:" for menu
  // actions).
  void onClick(platform::Object* sender);

 protected:
  ~BalsamiqClickRelay() override = default;

 private:
  CCMenuItem::Block block_;
};
