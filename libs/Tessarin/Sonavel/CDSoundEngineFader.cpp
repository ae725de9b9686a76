/*
 * Forwards the property hooks to an engine's master gain, and stops all its sounds on stop; each
 * hook does nothing, or reads 0, when typedTarget gives null.
 */
#include "CDSoundEngineFader.h"

#include "CDSoundEngine.h"

OBJECT_DEFINE_CLASS(CDSoundEngineFader, CDPropertyModifier)

void CDSoundEngineFader::_setTargetProperty(float value) {
  if (auto* target = typedTarget<CDSoundEngine>()) target->setMasterGain(value);
}

float CDSoundEngineFader::_getTargetProperty() {
  auto* target = typedTarget<CDSoundEngine>();
  return target ? target->masterGain() : 0.0f;
}

void CDSoundEngineFader::_stopTarget() {
  if (auto* target = typedTarget<CDSoundEngine>()) target->stopAllSounds();
}

const platform::ClassInfo& CDSoundEngineFader::_allowableType() const { return CDSoundEngine::staticClass(); }
