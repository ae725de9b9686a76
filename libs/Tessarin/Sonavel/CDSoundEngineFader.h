#pragma once
// Fades the engine's master gain; stopping it stops every sound.

#include "CDPropertyModifier.h"

class CDSoundEngineFader : public CDPropertyModifier {
 public:
  OBJECT_DECLARE_CLASS(CDSoundEngineFader)
  void _setTargetProperty(float value) override;
  float _getTargetProperty() override;
  void _stopTarget() override;
  const platform::ClassInfo& _allowableType() const override;
};
