/*
 * Forwards the property hooks to a sound source's OpenAL pitch and stops the source on stop; when
 * typedTarget gives null, setting does nothing and reading answers 0.
 */
#include "CDSoundSourcePitchBender.h"

#include "CDSoundSource.h"

OBJECT_DEFINE_CLASS(CDSoundSourcePitchBender, CDPropertyModifier)

void CDSoundSourcePitchBender::_setTargetProperty(float value) {
  if (auto* target = typedTarget<CDSoundSource>()) target->setPitch(value);
}

float CDSoundSourcePitchBender::_getTargetProperty() {
  auto* target = typedTarget<CDSoundSource>();
  return target ? target->pitch() : 0.0f;
}

void CDSoundSourcePitchBender::_stopTarget() {
  if (auto* target = typedTarget<CDSoundSource>()) target->stop();
}

const platform::ClassInfo& CDSoundSourcePitchBender::_allowableType() const { return CDSoundSource::staticClass(); }
