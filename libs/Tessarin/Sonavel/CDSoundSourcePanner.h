#pragma once
// Pans a sound source; stopping it stops the source.

#include "CDPropertyModifier.h"

class CDSoundSourcePanner : public CDPropertyModifier {
 public:
  OBJECT_DECLARE_CLASS(CDSoundSourcePanner)
  void _setTargetProperty(float value) override;
  float _getTargetProperty() override;
  void _stopTarget() override;
  const platform::ClassInfo& _allowableType() const override;
};
