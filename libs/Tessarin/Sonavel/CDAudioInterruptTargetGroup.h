#pragma once
// Passes mute and enabled on to a list of targets, in list order.

#include <vector>

#include "CDAudioInterruptProtocol.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

class CDAudioInterruptTargetGroup : public platform::Object, public CDAudioInterruptProtocol {
 public:
  OBJECT_DECLARE_CLASS(CDAudioInterruptTargetGroup)

  CDAudioInterruptTargetGroup() { children_.reserve(32); }

  // The target takes the group's mute, then enabled, and is retained.
  // `target` must answer CDAudioInterruptProtocol; anything else is ignored.
  void addAudioInterruptTarget(platform::Object* target);
  // Removes that very object.
  void removeAudioInterruptTarget(platform::Object* target);

  bool mute() const override { return mute_; }
  void setMute(bool mute) override;
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override;

 private:
  bool mute_ = false;
  bool enabled_ = true;
  std::vector<platform::Ptr<platform::Object>> children_;
};
