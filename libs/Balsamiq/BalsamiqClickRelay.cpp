/*
 * Builds relays holding a click block; registered under the menu action "onClick:", each click
 * passes its sender to that block.
 */
#include "BalsamiqClickRelay.h"

OBJECT_DEFINE_CLASS(BalsamiqClickRelay, platform::Object, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::MenuAction, "onClick:", &BalsamiqClickRelay::onClick);
})

platform::Ptr<BalsamiqClickRelay> BalsamiqClickRelay::relayWithBlock(CCMenuItem::Block block) {
  auto relay = platform::makeObject<BalsamiqClickRelay>();
  relay->block_ = std::move(block);
  return relay;
}

void BalsamiqClickRelay::onClick(platform::Object* sender) {
  // A relay made with an empty block ignores clicks.
  if (block_) block_(sender);
}
