#pragma once
// Bends a sound source's pitch; stopping it stops the source.

#include "CDPropertyModifier.h"

class CDSoundSourcePitchBender : public CDPropertyModifier {
 public:
  OBJECT_DECLARE_CLASS(CDSoundSourcePitchBender)
  void _setTargetProperty(float value) override;
  float _getTargetProperty() override;
  void _stopTarget() override;
  const platform::ClassInfo& _allowableType() const override;
};
