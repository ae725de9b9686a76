#pragma once
// The engine's eleven ready-made particle effects. Each is a quad particle
// system in gravity mode whose initialiser fills the emitter with fixed
// values, places the emitter relative to the window (measured once, when the
// system is made) and draws "fire.png". `init` gives the preset's own count.

#include "CCParticleSystemQuad.h"

// The settings a preset gives its emitter; w and h in the position and the
// variance stand for the window size in points.
struct CCParticlePresetSettings {
  float duration;
  CGPoint gravity;
  float speed, speedVar;
  float radialAccel, radialAccelVar;
  bool setsTangentialAccel;
  float tangentialAccel, tangentialAccelVar;
  float angle, angleVar;
  // Position = (positionOfWidth * w + positionX, positionOfHeight * h + positionY).
  float positionOfWidth, positionX, positionOfHeight, positionY;
  bool setsPosVar;
  // posVar = (posVarOfWidth * w + posVarX, posVarY).
  float posVarOfWidth, posVarX, posVarY;
  float life, lifeVar;
  float startSize, startSizeVar;
  enum Rate { PerLife, PerDuration, Fixed } rate;
  float fixedRate;
  ccColor4F startColor, startColorVar, endColor, endColorVar;
  bool additive;
  // Additive blending chosen before the emitter is filled, never again.
  bool additiveFirst;
};

// Fills the emitter of a freshly made system with the settings.
void ccApplyParticlePreset(CCParticleSystemQuad* system, const CCParticlePresetSettings& settings);

// A preset: the count `init` uses and the settings.
template <const CCParticlePresetSettings& Settings, unsigned DefaultCount>
class CCParticlePreset : public CCParticleSystemQuad {
 public:
  bool init() override { return initWithTotalParticles(DefaultCount); }
  bool initWithTotalParticles(unsigned numberOfParticles) override {
    if (!CCParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
    ccApplyParticlePreset(this, Settings);
    return true;
  }
};

namespace ccparticlepresets {
extern const CCParticlePresetSettings fireworks, fire, sun, galaxy, flower, meteor, spiral, explosion, smoke, snow,
    rain;
}

#define CC_PARTICLE_PRESET(Cls, settings, count)                            \
  class Cls : public CCParticlePreset<ccparticlepresets::settings, count> { \
   public:                                                                  \
    OBJECT_DECLARE_CLASS(Cls)                                               \
  };

CC_PARTICLE_PRESET(CCParticleFireworks, fireworks, 1500)
CC_PARTICLE_PRESET(CCParticleFire, fire, 250)
CC_PARTICLE_PRESET(CCParticleSun, sun, 350)
CC_PARTICLE_PRESET(CCParticleGalaxy, galaxy, 200)
CC_PARTICLE_PRESET(CCParticleFlower, flower, 250)
CC_PARTICLE_PRESET(CCParticleMeteor, meteor, 150)
CC_PARTICLE_PRESET(CCParticleSpiral, spiral, 500)
CC_PARTICLE_PRESET(CCParticleExplosion, explosion, 700)
CC_PARTICLE_PRESET(CCParticleSmoke, smoke, 200)
CC_PARTICLE_PRESET(CCParticleSnow, snow, 700)
CC_PARTICLE_PRESET(CCParticleRain, rain, 1000)

#undef CC_PARTICLE_PRESET
