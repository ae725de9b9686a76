/*
 * Forwards the property hooks to a sound source's gain and stops the source on stop; each hook
 * does nothing, or reads 0, when typedTarget gives null.
 */
#include "CDSoundSourceFader.h"

#include "CDSoundSource.h"

OBJECT_DEFINE_CLASS(CDSoundSourceFader, CDPropertyModifier)

void CDSoundSourceFader::_setTargetProperty(float value) {
  if (auto* target = typedTarget<CDSoundSource>()) target->setGain(value);
}

float CDSoundSourceFader::_getTargetProperty() {
  auto* target = typedTarget<CDSoundSource>();
  return target ? target->gain() : 0.0f;
}

void CDSoundSourceFader::_stopTarget() {
  if (auto* target = typedTarget<CDSoundSource>()) target->stop();
}

const platform::ClassInfo& CDSoundSourceFader::_allowableType() const { return CDSoundSource::staticClass(); }
