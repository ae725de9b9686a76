#pragma once
// Fades a sound source's gain; stopping it stops the source.

#include "CDPropertyModifier.h"

class CDSoundSourceFader : public CDPropertyModifier {
 public:
  OBJECT_DECLARE_CLASS(CDSoundSourceFader)
  void _setTargetProperty(float value) override;
  float _getTargetProperty() override;
  void _stopTarget() override;
  const platform::ClassInfo& _allowableType() const override;
};
