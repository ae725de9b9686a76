/*
 * Defines the settings tables of the eleven preset effects and the function that pours one table
 * into a freshly made quad system. Each table is an aggregate whose values follow the fields of
 * CCParticlePresetSettings in order, grouped as the column heading above them shows.
 * ccApplyParticlePreset puts the emitter in gravity mode, sets the emitter field by field,
 * measures the window once to place it, derives the emission rate from the system's particle
 * count, and loads the shared "fire.png" texture. The last flag of each table decides whether
 * additive blending is chosen first or last.
 */
#include "CCParticleExamples.h"

#include "CCDirector.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "Support/CGPointExtension.h"

OBJECT_DEFINE_CLASS(CCParticleFireworks, CCParticleSystemQuad)
OBJECT_DEFINE_CLASS(CCParticleFire, CCParticleSystemQuad)
OBJECT_DEFINE_CLASS(CCParticleSun, CCParticleSystemQuad)
OBJECT_DEFINE_CLASS(CCParticleGalaxy, CCParticleSystemQuad)
OBJECT_DEFINE_CLASS(CCParticleFlower, CCParticleSystemQuad)
OBJECT_DEFINE_CLASS(CCParticleMeteor, CCParticleSystemQuad)
OBJECT_DEFINE_CLASS(CCParticleSpiral, CCParticleSystemQuad)
OBJECT_DEFINE_CLASS(CCParticleExplosion, CCParticleSystemQuad)
OBJECT_DEFINE_CLASS(CCParticleSmoke, CCParticleSystemQuad)
OBJECT_DEFINE_CLASS(CCParticleSnow, CCParticleSystemQuad)
OBJECT_DEFINE_CLASS(CCParticleRain, CCParticleSystemQuad)

namespace ccparticlepresets {

using S = CCParticlePresetSettings;
// All-zero colour, used as the colour variance of presets whose colours do not vary.
constexpr ccColor4F kNone{0, 0, 0, 0};

// clang-format off
//                  duration gravity       speed       radial      tangential?     angle        position (w, x, h, y)  posVar? (w, x, y)   life         size         rate          fixed
const S fireworks{-1,  {0, -90},   180, 50,  0, 0,     false, 0, 0,    90, 20,  0.5f, 0, 0.5f, 0,  false, 0, 0, 0,     3.5f, 1,  8, 2,   S::PerLife, 0,
                  {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.1f}, {0.1f, 0.1f, 0.1f, 0.2f}, {0.1f, 0.1f, 0.1f, 0.2f}, false, false};
// Traced through the position fields: 0.5f, 0, 0, 60 put the emitter at (w / 2, 60), and the
// variance fields 0, 40, 20 give (40, 20); tangential acceleration is left as it was because its
// flag is false.
const S fire{-1,       {0, 0},     60, 20,   0, 0,     false, 0, 0,    90, 10,  0.5f, 0, 0, 60,    true, 0, 40, 20,    3, 0.25f,   54, 10,  S::PerLife, 0,
             {0.76f, 0.25f, 0.12f, 1}, kNone, {0, 0, 0, 1}, kNone, true, false};
// The last two flags are both true, so additive blending is set before the emitter is filled and
// never touched again.
const S sun{-1,        {0, 0},     20, 5,    0, 0,     false, 0, 0,    90, 360, 0.5f, 0, 0.5f, 0,  true, 0, 0, 0,      1, 0.5f,    30, 10,  S::PerLife, 0,
            {0.76f, 0.25f, 0.12f, 1}, kNone, {0, 0, 0, 1}, kNone, true, true};
// Negative radial and positive tangential acceleration, both with the tangential flag on, so
// tangential acceleration is set.
const S galaxy{-1,     {0, 0},     60, 10,   -80, 0,   true, 80, 0,    90, 360, 0.5f, 0, 0.5f, 0,  true, 0, 0, 0,      4, 1,       37, 10,  S::PerLife, 0,
               {0.12f, 0.25f, 0.76f, 1}, kNone, {0, 0, 0, 1}, kNone, true, false};
const S flower{-1,     {0, 0},     80, 10,   -60, 0,   true, 15, 0,    90, 360, 0.5f, 0, 0.5f, 0,  true, 0, 0, 0,      4, 1,       30, 10,  S::PerLife, 0,
               {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 1}, kNone, true, false};
const S meteor{-1,     {-200, 200}, 15, 5,   0, 0,     true, 0, 0,     90, 360, 0.5f, 0, 0.5f, 0,  true, 0, 0, 0,      2, 1,       60, 10,  S::PerLife, 0,
               {0.2f, 0.4f, 0.7f, 1}, {0, 0, 0.2f, 0.1f}, {0, 0, 0, 1}, kNone, true, false};
// With no life, size or angle variance, every particle behaves alike; at the default count of 500
// and life 12, PerLife gives 500 / 12, about 41.7 particles per second.
const S spiral{-1,     {0, 0},     150, 0,   -380, 0,  true, 45, 0,    90, 0,   0.5f, 0, 0.5f, 0,  true, 0, 0, 0,      12, 0,      20, 0,   S::PerLife, 0,
               {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0}, false, false};
// The only preset with a finite duration; PerDuration with 700 particles over 0.1 s gives 7000 per
// second, so the whole count is owed within the first tenth of a second.
const S explosion{0.1f, {0, 0},    70, 40,   0, 0,     true, 0, 0,     90, 360, 0.5f, 0, 0.5f, 0,  true, 0, 0, 0,      5, 2,       15, 10,  S::PerDuration, 0,
                  {0.7f, 0.1f, 0.2f, 1}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0}, false, false};
const S smoke{-1,      {0, 0},     25, 10,   0, 0,     false, 0, 0,    90, 5,   0.5f, 0, 0, 0,     true, 0, 20, 0,     4, 1,       60, 10,  S::PerLife, 0,
              {0.8f, 0.8f, 0.8f, 1}, {0.02f, 0.02f, 0.02f, 0}, {0, 0, 0, 1}, kNone, false, false};
// Position 0.5f, 0, 1, 10 places the emitter 10 points above the top centre, and a posVar of (w /
// 2, 0) spreads it over the full width; Fixed emits 10 per second.
const S snow{-1,       {0, -1},    5, 1,     0, 1,     true, 0, 1,     -90, 5,  0.5f, 0, 1, 10,    true, 0.5f, 0, 0,   45, 15,     10, 5,   S::Fixed, 10,
             {1, 1, 1, 1}, kNone, {1, 1, 1, 0}, kNone, false, false};
// Same placement as snow but at the top edge itself, emitting a fixed 20 per second.
const S rain{-1,       {10, -10},  130, 30,  0, 1,     true, 0, 1,     -90, 5,  0.5f, 0, 1, 0,     true, 0.5f, 0, 0,   4.5f, 0,    4, 2,    S::Fixed, 20,
             {0.7f, 0.8f, 1, 1}, kNone, {0.7f, 0.8f, 1, 0.5f}, kNone, false, false};
// clang-format on

}  // namespace ccparticlepresets

// Expected to run right after the base initWithTotalParticles, so totalParticles() is the count
// just allocated and life() is the value set a few lines below.
void ccApplyParticlePreset(CCParticleSystemQuad* system, const CCParticlePresetSettings& s) {
  // When additiveFirst holds, blending becomes additive here and the call at the end is skipped,
  // so the texture is set while blending is already additive.
  if (s.additiveFirst) system->setBlendAdditive(true);
  system->setDuration(s.duration);
  system->setEmitterMode(kCCParticleModeGravity);
  system->setGravity(s.gravity);
  system->setSpeed(s.speed);
  system->setSpeedVar(s.speedVar);
  system->setRadialAccel(s.radialAccel);
  system->setRadialAccelVar(s.radialAccelVar);
  // Presets with this flag false leave tangential acceleration untouched.
  if (s.setsTangentialAccel) {
    system->setTangentialAccel(s.tangentialAccel);
    system->setTangentialAccelVar(s.tangentialAccelVar);
  }
  system->setAngle(s.angle);
  system->setAngleVar(s.angleVar);

  // The window is measured only here, so a later change of window size does not move the emitter.
  const CGSize win = CCDirector::sharedDirector()->winSize();
  system->setPosition(ccp(s.positionOfWidth * win.width + s.positionX, s.positionOfHeight * win.height + s.positionY));
  // The vertical variance has no window term, unlike the horizontal one.
  if (s.setsPosVar) system->setPosVar(ccp(s.posVarOfWidth * win.width + s.posVarX, s.posVarY));

  system->setLife(s.life);
  system->setLifeVar(s.lifeVar);
  system->setStartSize(s.startSize);
  system->setStartSizeVar(s.startSizeVar);
  // initParticle treats this marker as no change of size, giving every particle a deltaSize of 0.
  system->setEndSize(kCCParticleEndSizeSameAsStart);

  // The rate makes the pool last one life or one duration; e.g. fire with 250 particles and life 3
  // gets 250 / 3, about 83.3 per second. A count of 0 gives a rate of 0, for which update does not
  // emit.
  const float count = static_cast<float>(system->totalParticles());
  switch (s.rate) {
    case CCParticlePresetSettings::PerLife:
      system->setEmissionRate(count / system->life());
      break;
    case CCParticlePresetSettings::PerDuration:
      system->setEmissionRate(count / system->duration());
      break;
    case CCParticlePresetSettings::Fixed:
      system->setEmissionRate(s.fixedRate);
      break;
  }

  system->setStartColor(s.startColor);
  system->setStartColorVar(s.startColorVar);
  system->setEndColor(s.endColor);
  system->setEndColorVar(s.endColorVar);

  // Every preset draws the same cached texture, whatever the settings.
  platform::Ptr<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage("fire.png");
  system->setTexture(texture.get());
  if (!s.additiveFirst) system->setBlendAdditive(s.additive);
}
