/*
 * Adapts the property modifier to a CDLongAudioSource: the float it drives is the channel's volume
 * and stopping pauses it. Each hook does nothing, or reads 0, when the target is not a
 * CDLongAudioSource.
 */
#include "CDLongAudioSourceFader.h"

#include "CDLongAudioSource.h"

OBJECT_DEFINE_CLASS(CDLongAudioSourceFader, CDPropertyModifier)

void CDLongAudioSourceFader::_setTargetProperty(float value) {
  if (auto* channel = typedTarget<CDLongAudioSource>()) channel->setVolume(value);
}

float CDLongAudioSourceFader::_getTargetProperty() {
  auto* channel = typedTarget<CDLongAudioSource>();
  return channel ? channel->volume() : 0.0f;
}

void CDLongAudioSourceFader::_stopTarget() {
  if (auto* channel = typedTarget<CDLongAudioSource>()) channel->pause();
}

const platform::ClassInfo& CDLongAudioSourceFader::_allowableType() const { return CDLongAudioSource::staticClass(); }
