#include "CDPropertyModifier.h"

#include "CDConfig.h"
#include "CDSoundEngine.h"
#include "CDSoundSource.h"

OBJECT_DEFINE_CLASS(CDPropertyModifier, platform::Object)
OBJECT_DEFINE_CLASS(CDSoundSourceFader, CDPropertyModifier)
OBJECT_DEFINE_CLASS(CDSoundSourcePanner, CDPropertyModifier)
OBJECT_DEFINE_CLASS(CDSoundSourcePitchBender, CDPropertyModifier)
OBJECT_DEFINE_CLASS(CDSoundEngineFader, CDPropertyModifier)

bool CDPropertyModifier::init(platform::Object* target, int interpolationType, float startVal, float endVal) {
  const platform::ClassInfo& allowed = _allowableType();
  if (!target || target->classInfo() != &allowed) {
    CDLOG("Vesprel::CDPropertyModifier target is not of type %s", allowed.name().c_str());
  }
  target_ = target;
  startValue_ = startVal;
  endValue_ = endVal;
  interpolator_ = platform::makeObject<CDFloatInterpolator>(interpolationType, startVal, endVal);
  stopTargetWhenComplete_ = false;
  return true;
}

void CDPropertyModifier::modify(float t) {
  if (t < 1.0f) {
    _setTargetProperty(interpolator_ ? interpolator_->interpolate(t) : startValue_);
  } else {
    _setTargetProperty(endValue_);
    if (stopTargetWhenComplete_) _stopTarget();
  }
}

void CDPropertyModifier::setStartValue(float value) {
  startValue_ = value;
  if (interpolator_) interpolator_->setStart(value);
}

void CDPropertyModifier::setEndValue(float value) {
  endValue_ = value;
  if (interpolator_) interpolator_->setEnd(value);
}

int CDPropertyModifier::interpolationType() const {
  return interpolator_ ? interpolator_->interpolationType() : kCDInterpolationLinear;
}

void CDPropertyModifier::setInterpolationType(int type) {
  if (interpolator_) interpolator_->setInterpolationType(type);
}

void CDPropertyModifier::_setTargetProperty(float) {}
float CDPropertyModifier::_getTargetProperty() { return 0.0f; }
void CDPropertyModifier::_stopTarget() {}
const platform::ClassInfo& CDPropertyModifier::_allowableType() const { return platform::Object::staticClass(); }

// The source modifiers.
#define CD_SOURCE_MODIFIER(Cls, setter, getter)                             \
  void Cls::_setTargetProperty(float value) {                               \
    if (auto* source = typedTarget<CDSoundSource>()) source->setter(value); \
  }                                                                         \
  float Cls::_getTargetProperty() {                                         \
    auto* source = typedTarget<CDSoundSource>();                            \
    return source ? source->getter() : 0.0f;                                \
  }                                                                         \
  void Cls::_stopTarget() {                                                 \
    if (auto* source = typedTarget<CDSoundSource>()) source->stop();        \
  }                                                                         \
  const platform::ClassInfo& Cls::_allowableType() const { return CDSoundSource::staticClass(); }

CD_SOURCE_MODIFIER(CDSoundSourceFader, setGain, gain)
CD_SOURCE_MODIFIER(CDSoundSourcePanner, setPan, pan)
CD_SOURCE_MODIFIER(CDSoundSourcePitchBender, setPitch, pitch)

void CDSoundEngineFader::_setTargetProperty(float value) {
  if (auto* engine = typedTarget<CDSoundEngine>()) engine->setMasterGain(value);
}
float CDSoundEngineFader::_getTargetProperty() {
  auto* engine = typedTarget<CDSoundEngine>();
  return engine ? engine->masterGain() : 0.0f;
}
void CDSoundEngineFader::_stopTarget() {
  if (auto* engine = typedTarget<CDSoundEngine>()) engine->stopAllSounds();
}
const platform::ClassInfo& CDSoundEngineFader::_allowableType() const { return CDSoundEngine::staticClass(); }
