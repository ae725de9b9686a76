/*
 * Forwards the property hooks to a sound source's pan (its x position) and stops the source on
 * stop; with a null typedTarget, nothing happens or 0 is read.
 */
#include "CDSoundSourcePanner.h"

#include "CDSoundSource.h"

OBJECT_DEFINE_CLASS(CDSoundSourcePanner, CDPropertyModifier)

void CDSoundSourcePanner::_setTargetProperty(float value) {
  if (auto* target = typedTarget<CDSoundSource>()) target->setPan(value);
}

float CDSoundSourcePanner::_getTargetProperty() {
  auto* target = typedTarget<CDSoundSource>();
  return target ? target->pan() : 0.0f;
}

void CDSoundSourcePanner::_stopTarget() {
  if (auto* target = typedTarget<CDSoundSource>()) target->stop();
}

const platform::ClassInfo& CDSoundSourcePanner::_allowableType() const { return CDSoundSource::staticClass(); }
