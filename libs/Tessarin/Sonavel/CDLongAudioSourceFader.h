#pragma once
// Fades a music channel's volume; stopping it pauses the channel.

#include "CDPropertyModifier.h"

class CDLongAudioSourceFader : public CDPropertyModifier {
 public:
  OBJECT_DECLARE_CLASS(CDLongAudioSourceFader)
  void _setTargetProperty(float value) override;
  float _getTargetProperty() override;
  void _stopTarget() override;
  const platform::ClassInfo& _allowableType() const override;
};
