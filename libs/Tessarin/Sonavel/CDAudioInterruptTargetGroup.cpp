/*
 * Passes mute and enabled from the group to each retained child that answers
 * CDAudioInterruptProtocol. A child added later is first brought into line with the group's
 * current values. Later changes reach the children only when the group's own value actually
 * changes.
 */
#include "CDAudioInterruptTargetGroup.h"

#include <algorithm>

OBJECT_DEFINE_CLASS(CDAudioInterruptTargetGroup, platform::Object)

void CDAudioInterruptTargetGroup::addAudioInterruptTarget(platform::Object* target) {
  auto* interruptible = dynamic_cast<CDAudioInterruptProtocol*>(target);
  if (!interruptible) return;
  interruptible->setMute(mute_);
  interruptible->setEnabled(enabled_);
  children_.emplace_back(target);
}

void CDAudioInterruptTargetGroup::removeAudioInterruptTarget(platform::Object* target) {
  auto it = std::find_if(children_.begin(), children_.end(), [target](const auto& p) { return p.get() == target; });
  if (it != children_.end()) children_.erase(it);
}

void CDAudioInterruptTargetGroup::setMute(bool mute) {
  if (mute == mute_) return;
  mute_ = mute;
  // The cast is not checked here, because addAudioInterruptTarget stores only objects that passed
  // the same cast.
  for (auto& child : children_) dynamic_cast<CDAudioInterruptProtocol*>(child.get())->setMute(mute);
}

void CDAudioInterruptTargetGroup::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  for (auto& child : children_) dynamic_cast<CDAudioInterruptProtocol*>(child.get())->setEnabled(enabled);
}
