/*
 * Runs one particle emitter: a fixed array of particles filled at an emission rate, stepped on
 * each scheduled update and handed one by one to updateQuadWithParticle, which is empty here.
 * initWithTotalParticles allocates the array and schedules the update; initWithDictionary builds a
 * system from a particle-designer dictionary, refusing non-finite or out-of-range numbers and an
 * oversized embedded image, and unschedules again on refusal. update emits what is owed, moves
 * live particles in gravity or radius mode, and removes a dead one by copying the last live
 * particle into its slot; under a batch node, atlas indexes follow so each quad stays where it is.
 * updateBlendFunc keeps the blend function matched to the texture's alpha.
 */
#include "CCParticleSystem.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "CCParticleBatchNode.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "Support/CCFileUtils.h"
#include "Support/CGPointExtension.h"
#include "Support/ZipUtils.h"
#include "Support/base64.h"
#include "ccMacros.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Value.h"

OBJECT_DEFINE_CLASS(CCParticleSystem, CCNode)

namespace {

// Single-precision pi / 180.
constexpr float kDegreesToRadians = 0.017453292f;

// x ± v with a fresh random factor.
inline float vary(float x, float v) { return x + v * ccRandomMinus1To1(); }

// One colour component: value ± variance, clamped to 0..1.
inline float colorComponent(float value, float variance) { return ccClampFloat(vary(value, variance), 0, 1); }

// Each component is varied and clamped on its own; e.g. red 0.9 with variance 0.2 lands between
// 0.7 and 1.1 and is cut to 1 above the top.
ccColor4F variedColor(ccColor4F color, ccColor4F variance) {
  // Drawn in the order red, green, blue, alpha.
  ccColor4F result;
  result.r = colorComponent(color.r, variance.r);
  result.g = colorComponent(color.g, variance.g);
  result.b = colorComponent(color.b, variance.b);
  result.a = colorComponent(color.a, variance.a);
  return result;
}

// The three pairs chosen between by updateBlendFunc and setBlendAdditive: premultiplied alpha,
// straight alpha and additive.
constexpr ccBlendFunc kPremultipliedBlend{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
constexpr ccBlendFunc kStraightBlend{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
constexpr ccBlendFunc kAdditiveBlend{GL_SRC_ALPHA, GL_ONE};

// Compares only the two factors, so two blend values that agree in both count as equal.
inline bool sameBlend(ccBlendFunc a, ccBlendFunc b) { return a.src == b.src && a.dst == b.dst; }

// A change over a particle's life as a rate per second, kept finite: a
// change beyond the float range (spins and sizes from a file may be huge)
// would give infinity, and infinity times a step of no time NaN.
inline float finiteRate(float rate) {
  // NaN, as from an infinite change divided by an infinite life, becomes no change at all.
  if (std::isnan(rate)) return 0;
  // E.g. a change of 1e38 over a life of 0.001 s would be 1e41 per second, beyond float range, and
  // is held at the largest float instead.
  return std::clamp(rate, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
}
inline float perSecond(float change, float life) { return finiteRate(change / life); }

// Reads the numbers of a particle-designer dictionary, noting the first key
// whose value is not a finite number so that the file can be refused.
class DesignerReader {
 public:
  explicit DesignerReader(const platform::Value& dictionary) : dictionary_(dictionary) {}

  // A missing key reads as 0 and is not marked bad; only a present value that is non-finite or
  // beyond float range is.
  float number(const char* key) {
    const platform::Value* value = dictionary_.find(key);
    if (!value) return 0;
    const double d = value->doubleValue();
    // A finite double above the float range would turn into infinity in the cast below, so it is
    // refused like infinity itself.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
      // Only the first bad key is kept, so the log names the earliest failure.
      if (badKey_.empty()) badKey_ = key;
      return 0;
    }
    return static_cast<float>(d);
  }
  // The value first passes the finiteness and float-range checks of number, then the int range;
  // e.g. 3e9 is finite but above the int maximum and marks the key bad.
  int integer(const char* key) {
    const float f = number(key);
    if (f > float(std::numeric_limits<int>::max()) || f < float(std::numeric_limits<int>::min())) {
      if (badKey_.empty()) badKey_ = key;
      return 0;
    }
    // The result comes from the value's own integer conversion, not from the float read above, so
    // no float rounding reaches it.
    const platform::Value* value = dictionary_.find(key);
    return value ? static_cast<int>(value->integerValue()) : 0;
  }
  ccColor4F color(const char* red, const char* green, const char* blue, const char* alpha) {
    ccColor4F c;
    c.r = number(red);
    c.g = number(green);
    c.b = number(blue);
    c.a = number(alpha);
    return c;
  }
  // Empty while every value read was sound.
  const std::string& badKey() const { return badKey_; }

 private:
  // Held by reference: the reader must not outlive the dictionary it reads.
  const platform::Value& dictionary_;
  std::string badKey_;
};

// Unschedules the system's update when it goes out of scope before the load
// is marked done, by a refusal or an assertion.
struct UpdateUnscheduledUnlessLoaded {
  explicit UpdateUnscheduledUnlessLoaded(CCNode* system) : system(system) {}
  // Runs on every exit from initWithDictionary after the guard is made, including each early
  // return.
  ~UpdateUnscheduledUnlessLoaded() {
    if (!loaded) system->unscheduleUpdate();
  }
  UpdateUnscheduledUnlessLoaded(const UpdateUnscheduledUnlessLoaded&) = delete;
  UpdateUnscheduledUnlessLoaded& operator=(const UpdateUnscheduledUnlessLoaded&) = delete;
  CCNode* system;
  bool loaded = false;
};

}  // namespace

// Maps the random value linearly: e.g. 0 gives -1 and 1073741824 gives 0.
float ccRandomMinus1To1() { return static_cast<float>(platform::random()) / 1073741824.0f - 1.0f; }

CCParticleSystem::CCParticleSystem() = default;

CCParticleSystem::~CCParticleSystem() {
  // Only a system attached to a scheduler is unscheduled.
  if (scheduler_) unscheduleUpdate();
  std::free(particles_);
}

bool CCParticleSystem::init() { return initWithTotalParticles(150); }

bool CCParticleSystem::reallocParticles(unsigned count) {
  // At least one element is allocated, so a count of 0 still yields a usable block; calloc starts
  // every particle zeroed.
  auto* particles = static_cast<sCCParticle*>(std::calloc(std::max(count, 1u), sizeof(sCCParticle)));
  if (!particles) return false;
  // The old array is freed only after the new one exists, so a failed allocation leaves the
  // previous particles in place.
  std::free(particles_);
  particles_ = particles;
  return true;
}

bool CCParticleSystem::initWithTotalParticles(unsigned numberOfParticles) {
  if (!CCNode::init()) return false;
  totalParticles_ = numberOfParticles;
  if (!reallocParticles(numberOfParticles)) {
    platform::logLine("Particle system: not enough memory");
    return false;
  }
  allocatedParticles_ = numberOfParticles;
  // A system already in a batch gets its slots numbered afresh for the new array.
  if (batchNode_) numberParticlesInSlots(totalParticles_);
  active_ = true;
  blendFunc_ = kPremultipliedBlend;
  positionType_ = kCCParticlePositionWorld;
  emitterMode_ = kCCParticleModeGravity;
  autoRemoveOnFinish_ = false;
  transformSystemDirty_ = false;
  // The update is scheduled here, which is why initWithDictionary needs its guard for any later
  // refusal.
  scheduleUpdateWithPriority(1);
  return true;
}

void CCParticleSystem::numberParticlesInSlots(unsigned count) {
  // Each slot starts with the quad of the same number within the system's run; update adds
  // atlasIndex_ to reach the batch's atlas.
  for (unsigned i = 0; i < count; ++i) particles_[i].atlasIndex = i;
}

// --- Particle-designer files

bool CCParticleSystem::initWithFile(const std::string& file) {
  const std::string path = CCFileUtils::sharedFileUtils()->fullPathFromRelativePath(file);
  std::optional<platform::Value> dictionary = platform::Value::fromFile(path);
  // On a missing or non-dictionary file the assertion fires before the dereference below.
  CCAssert(dictionary && dictionary->isDictionary(), "Particles: file not found");
  return initWithDictionary(*dictionary);
}

bool CCParticleSystem::initWithDictionary(const platform::Value& dictionary) {
  DesignerReader read(dictionary);
  const int maxParticles = read.integer("maxParticles");
  // A bad count is refused before anything is allocated or scheduled.
  if (!read.badKey().empty() || maxParticles < 0 || unsigned(maxParticles) > kMaxParticlesFromFile) {
    CCLOG("CCParticleSystem: \"maxParticles\" must be 0 to %u, refusing the file", kMaxParticlesFromFile);
    return false;
  }
  if (!initWithTotalParticles(static_cast<unsigned>(maxParticles))) return false;
  // The scheduler holds a scheduled system (and the system its scheduler): a
  // file refused or asserted from here on must not leave it there.
  UpdateUnscheduledUnlessLoaded guard(this);

  angle_ = read.number("angle");
  angleVar_ = read.number("angleVariance");
  duration_ = read.number("duration");
  // The blend pair is stored raw; setTexture in loadTextureFromDictionary runs updateBlendFunc
  // only if the texture changes.
  blendFunc_.src = static_cast<unsigned>(read.integer("blendFuncSource"));
  blendFunc_.dst = static_cast<unsigned>(read.integer("blendFuncDestination"));
  startColor_ = read.color("startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha");
  startColorVar_ = read.color("startColorVarianceRed", "startColorVarianceGreen", "startColorVarianceBlue",
                              "startColorVarianceAlpha");
  endColor_ = read.color("finishColorRed", "finishColorGreen", "finishColorBlue", "finishColorAlpha");
  endColorVar_ = read.color("finishColorVarianceRed", "finishColorVarianceGreen", "finishColorVarianceBlue",
                            "finishColorVarianceAlpha");
  startSize_ = read.number("startParticleSize");
  startSizeVar_ = read.number("startParticleSizeVariance");
  endSize_ = read.number("finishParticleSize");
  endSizeVar_ = read.number("finishParticleSizeVariance");
  const float x = read.number("sourcePositionx");
  const float y = read.number("sourcePositiony");
  setPosition(ccp(x, y));
  posVar_.x = read.number("sourcePositionVariancex");
  posVar_.y = read.number("sourcePositionVariancey");
  startSpin_ = read.number("rotationStart");
  startSpinVar_ = read.number("rotationStartVariance");
  endSpin_ = read.number("rotationEnd");
  endSpinVar_ = read.number("rotationEndVariance");
  // Any emitterType other than gravity or radius reaches the assertion below.
  emitterMode_ = read.integer("emitterType");

  if (emitterMode_ == kCCParticleModeGravity) {
    mode_.A.gravity.x = read.number("gravityx");
    mode_.A.gravity.y = read.number("gravityy");
    mode_.A.speed = read.number("speed");
    mode_.A.speedVar = read.number("speedVariance");
    mode_.A.radialAccel = read.number("radialAcceleration");
    mode_.A.radialAccelVar = read.number("radialAccelVariance");
    mode_.A.tangentialAccel = read.number("tangentialAcceleration");
    mode_.A.tangentialAccelVar = read.number("tangentialAccelVariance");
  } else if (emitterMode_ == kCCParticleModeRadius) {
    mode_.B.startRadius = read.number("maxRadius");
    mode_.B.startRadiusVar = read.number("maxRadiusVariance");
    mode_.B.endRadius = read.number("minRadius");
    // The file has no key for this variance, so it is always 0.
    mode_.B.endRadiusVar = 0;
    mode_.B.rotatePerSecond = read.number("rotatePerSecond");
    mode_.B.rotatePerSecondVar = read.number("rotatePerSecondVariance");
  } else {
    CCAssert(false, "Invalid emitterType in config file");
  }

  life_ = read.number("particleLifespan");
  lifeVar_ = read.number("particleLifespanVariance");
  // Reading goes on past a bad value; all keys are judged here at once.
  if (!read.badKey().empty()) {
    CCLOG("CCParticleSystem: \"%s\" is not a finite number, refusing the file", read.badKey().c_str());
    return false;
  }
  // E.g. 300 particles with a lifespan of 2 s gives 150 per second, so the pool refills once per
  // life.
  emissionRate_ = static_cast<float>(totalParticles_) / life_;

  // A batched system keeps the batch's texture and blending, so nothing is loaded for it.
  if (!batchNode_) {
    opacityModifyRGB_ = false;
    if (!loadTextureFromDictionary(dictionary)) return false;
    CCAssert(texture_ != nullptr, "CCParticleSystem: error loading the texture");
  }
  // From here the guard leaves the update scheduled.
  guard.loaded = true;
  return true;
}

bool CCParticleSystem::loadTextureFromDictionary(const platform::Value& dictionary) {
  const std::string textureName = dictionary["textureFileName"].stringValue();
  // A texture file found through the cache wins; the embedded image is only the fallback.
  if (platform::Ptr<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(textureName)) {
    setTexture(texture.get());
    return true;
  }
  const platform::Value* data = dictionary.find("textureImageData");
  CCAssert(data != nullptr, "CCParticleSystem: Couldn't load texture");
  const std::string text = data->stringValue();
  // The size is checked before decoding, so an oversized string costs no decode.
  if (text.size() > kMaxEmbeddedImageText) {
    CCLOG("CCParticleSystem: textureImageData of %zu bytes is over the limit of %zu, refusing the file", text.size(),
          kMaxEmbeddedImageText);
    return false;
  }
  unsigned char* decoded = nullptr;
  const unsigned decodedLength =
      base64Decode(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned>(text.size()), &decoded);
  CCAssert(decoded != nullptr, "CCParticleSystem: error decoding textureImageData");

  // The inflated size is capped for this call only: an embedded image is
  // small, and a hostile stream must not claim the memory a texture may.
  const size_t previousLimit = ccSetInflateOutputLimit(std::min(kMaxEmbeddedImageBytes, ccInflateOutputLimit()));
  unsigned char* inflated = nullptr;
  const unsigned inflatedLength = ccInflateBuffer(decoded, decodedLength, &inflated);
  // The previous limit is restored right after the inflate, whatever its result.
  ccSetInflateOutputLimit(previousLimit);
  std::free(decoded);
  CCAssert(inflated != nullptr, "CCParticleSystem: error ungzipping textureImageData");

  // The texture name labels the image, with a literal used when the file gave none.
  std::shared_ptr<platform::CGImage> image = platform::CGImage::imageWithData(
      inflated, inflatedLength, textureName.empty() ? "textureImageData" : textureName);
  std::free(inflated);
  // An image that fails to decode leaves no texture and still returns true; the assertion on
  // texture_ in initWithDictionary then reports it.
  if (image) {
    platform::Ptr<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addCGImage(image.get(), &textureName);
    if (texture) setTexture(texture.get());
  }
  return true;
}

// --- Emission

void CCParticleSystem::stopSystem() {
  active_ = false;
  // Setting the clock to the duration marks the run as finished; particles already alive keep
  // moving until they die.
  elapsed_ = duration_;
  // Clearing the owed emission keeps a later reset from bursting out particles owed from before.
  emitCounter_ = 0;
}

void CCParticleSystem::resetSystem() {
  active_ = true;
  elapsed_ = 0;
  // Every live particle gets no life left, so the next update removes them all; particleIdx_ is
  // reset there before use.
  for (particleIdx_ = 0; particleIdx_ < particleCount_; ++particleIdx_) particles_[particleIdx_].timeToLive = 0;
}

bool CCParticleSystem::addParticle() {
  // When the pool is full the request is dropped and false returned.
  if (isFull()) return false;
  initParticle(&particles_[particleCount_]);
  ++particleCount_;
  return true;
}

void CCParticleSystem::initParticle(sCCParticle* particle) {
  // A negative draw from the variance is held at 0.
  particle->timeToLive = std::max(0.f, vary(life_, lifeVar_));
  // A life too short to step is none: the particle dies at its first step, and
  // its rates below stay 0 instead of overflowing.
  if (particle->timeToLive < kMinParticleLife) particle->timeToLive = 0;
  particle->pos.x = vary(sourcePosition_.x, posVar_.x);
  particle->pos.y = vary(sourcePosition_.y, posVar_.y);

  const ccColor4F start = variedColor(startColor_, startColorVar_);
  const ccColor4F end = variedColor(endColor_, endColorVar_);
  // Born dead: every change is 0 (the particle is never drawn).
  const float ttl = particle->timeToLive > 0 ? particle->timeToLive : std::numeric_limits<float>::infinity();
  particle->color = start;
  particle->deltaColor = ccColor4F{perSecond(end.r - start.r, ttl), perSecond(end.g - start.g, ttl),
                                   perSecond(end.b - start.b, ttl), perSecond(end.a - start.a, ttl)};

  particle->size = std::max(0.f, vary(startSize_, startSizeVar_));
  if (endSize_ == kCCParticleEndSizeSameAsStart) {
    particle->deltaSize = 0;
  } else {
    const float endSize = std::max(0.f, vary(endSize_, endSizeVar_));
    particle->deltaSize = perSecond(endSize - particle->size, ttl);
  }

  const float startSpin = vary(startSpin_, startSpinVar_);
  const float endSpin = vary(endSpin_, endSpinVar_);
  particle->rotation = startSpin;
  particle->deltaRotation = perSecond(endSpin - startSpin, ttl);

  // startPos records the emitter where the particle is born; update measures the emitter's later
  // movement from it.
  if (positionType_ == kCCParticlePositionWorld) {
    particle->startPos = convertToWorldSpace(CGPointZero);
  } else if (positionType_ == kCCParticlePositionParent) {
    particle->startPos = position_;
  }

  // The angle is set in degrees and converted once, for both modes.
  const float a = vary(angle_, angleVar_) * kDegreesToRadians;
  if (emitterMode_ == kCCParticleModeGravity) {
    // A value and its variance near the float range may sum to infinity.
    const float s = finiteRate(vary(mode_.A.speed, mode_.A.speedVar));
    particle->mode.A.dir = ccp(finiteRate(cosf(a) * s), finiteRate(sinf(a) * s));
    particle->mode.A.radialAccel = finiteRate(vary(mode_.A.radialAccel, mode_.A.radialAccelVar));
    particle->mode.A.tangentialAccel = finiteRate(vary(mode_.A.tangentialAccel, mode_.A.tangentialAccelVar));
  } else {
    const float startRadius = vary(mode_.B.startRadius, mode_.B.startRadiusVar);
    const float endRadius = vary(mode_.B.endRadius, mode_.B.endRadiusVar);
    particle->mode.B.radius = startRadius;
    particle->mode.B.deltaRadius =
        mode_.B.endRadius == kCCParticleEndRadiusSameAsStart ? 0 : perSecond(endRadius - startRadius, ttl);
    particle->mode.B.angle = a;
    // The rotation rate is converted to radians per second to match the angle it is added to.
    particle->mode.B.degreesPerSecond =
        finiteRate(vary(mode_.B.rotatePerSecond, mode_.B.rotatePerSecondVar) * kDegreesToRadians);
  }
}

void CCParticleSystem::update(ccTime dt) {
  // A step that is not a finite number would make the owed emission and the
  // clock infinite or NaN for good (never emitting again, or never stopping),
  // and every live particle's state with them: it changes nothing.
  if (!std::isfinite(dt)) {
    CCLOG("CCParticleSystem: time step %g ignored", static_cast<double>(dt));
    return;
  }
  if (active_ && emissionRate_ != 0) {
    // The interval in seconds between particles; e.g. 50 per second gives 0.02, and a step of 0.05
    // with nothing owed emits 2 particles and carries 0.01 to the next step.
    const float rate = 1.0f / emissionRate_;
    // Time is only banked while there is room, so a full system does not save up a burst for
    // later.
    if (particleCount_ < totalParticles_) emitCounter_ += dt;
    while (particleCount_ < totalParticles_ && emitCounter_ > rate) {
      addParticle();
      emitCounter_ -= rate;
    }
    elapsed_ += dt;
    // The clock advances only while active, and stopSystem then ends it.
    if (duration_ != kCCParticleDurationForever && duration_ < elapsed_) stopSystem();
  }

  particleIdx_ = 0;
  CGPoint currentPosition = CGPointZero;
  if (positionType_ == kCCParticlePositionWorld) {
    currentPosition = convertToWorldSpace(CGPointZero);
  } else if (positionType_ == kCCParticlePositionParent) {
    currentPosition = position_;
  }

  // An invisible system still emits above but neither ages nor moves its particles, so none die
  // while hidden.
  if (visible_) {
    while (particleIdx_ < particleCount_) {
      sCCParticle* p = &particles_[particleIdx_];
      p->timeToLive -= dt;
      if (p->timeToLive > 0) {
        if (emitterMode_ == kCCParticleModeGravity) {
          CGPoint radial = CGPointZero;
          // Normalizing the zero vector is skipped; a particle at the origin gets no radial or
          // tangential push.
          if (p->pos.x != 0 || p->pos.y != 0) radial = ccPointNormalize(p->pos);
          // The tangent is the radial direction turned a quarter turn counterclockwise.
          CGPoint tangential = ccp(-radial.y, radial.x);
          radial = ccpMult(radial, p->mode.A.radialAccel);
          tangential = ccpMult(tangential, p->mode.A.tangentialAccel);
          const CGPoint acceleration = ccpAdd(ccpAdd(radial, tangential), mode_.A.gravity);
          // Velocity is updated first and the new velocity moves the position.
          p->mode.A.dir = ccpAdd(p->mode.A.dir, ccpMult(acceleration, dt));
          p->pos = ccpAdd(p->pos, ccpMult(p->mode.A.dir, dt));
        } else {
          p->mode.B.angle += p->mode.B.degreesPerSecond * dt;
          p->mode.B.radius += p->mode.B.deltaRadius * dt;
          // In radius mode the position is rebuilt from angle and radius each step, not
          // accumulated.
          p->pos.x = -cosf(p->mode.B.angle) * p->mode.B.radius;
          p->pos.y = -sinf(p->mode.B.angle) * p->mode.B.radius;
        }
        p->color.r += p->deltaColor.r * dt;
        p->color.g += p->deltaColor.g * dt;
        p->color.b += p->deltaColor.b * dt;
        p->color.a += p->deltaColor.a * dt;
        // Size never goes below 0, whatever deltaSize does.
        p->size = std::max(0.f, p->size + p->deltaSize * dt);
        p->rotation += p->deltaRotation * dt;

        CGPoint drawPosition = p->pos;
        if (positionType_ != kCCParticlePositionEmitter) {
          // Undoes the emitter's movement since birth; e.g. born with the emitter at (100, 0) and
          // drawn with it at (130, 0), the particle is shifted by (-30, 0) and stays where it was
          // in that space.
          drawPosition = ccpSub(p->pos, ccpSub(currentPosition, p->startPos));
        }
        // A batch draws all its systems in its own space.
        if (batchNode_) drawPosition = ccpAdd(drawPosition, position_);
        updateQuadWithParticle(p, drawPosition);
        ++particleIdx_;
      } else {
        const unsigned k = p->atlasIndex;
        // The last particle fills the gap and particleIdx_ is not advanced, so the moved particle
        // is still stepped in this pass.
        if (particleIdx_ != particleCount_ - 1) *p = particles_[particleCount_ - 1];
        if (batchNode_) {
          // The batch's quads never move: the dead slot's quad is hidden and
          // the particle moved into it keeps writing that quad.
          batchNode_->disableParticle(atlasIndex_ + k);
          // The slot being freed at the end takes the hidden quad k, so the next particle added
          // there reuses it; e.g. killing slot 2 of 5 with indices 0 to 4 leaves slot 2 writing
          // quad 4 and slot 4 holding quad 2.
          particles_[particleCount_ - 1].atlasIndex = k;
        }
        --particleCount_;
        // An auto-removed system leaves its parent the moment its last particle dies.
        if (particleCount_ == 0 && autoRemoveOnFinish_) {
          unscheduleUpdate();
          // The parent may hold the last reference: keep this system alive
          // until the step is over.
          platform::Ptr<CCParticleSystem> keepAlive(this);
          if (parent_) parent_->removeChild(this, true);
          // Returns at once: the rest of the step must not touch a system that may already be
          // detached.
          return;
        }
      }
    }
    // The flag is cleared only on steps that ran while visible.
    transformSystemDirty_ = false;
  }
  // A batched system leaves drawing to its batch, so the per-step hook runs only on its own.
  if (!batchNode_) postStep();
}

void CCParticleSystem::updateQuadWithParticle(sCCParticle*, CGPoint) {}

void CCParticleSystem::postStep() {}

// --- Mode-specific properties

#define GRAVITY_PROPERTY(Type, getter, setter, field)                                    \
  Type CCParticleSystem::getter() const {                                                \
    CCAssert(emitterMode_ == kCCParticleModeGravity, "Particle Mode should be Gravity"); \
    return mode_.A.field;                                                                \
  }                                                                                      \
  void CCParticleSystem::setter(Type value) {                                            \
    CCAssert(emitterMode_ == kCCParticleModeGravity, "Particle Mode should be Gravity"); \
    mode_.A.field = value;                                                               \
  }
#define RADIUS_PROPERTY(getter, setter, field)                                         \
  float CCParticleSystem::getter() const {                                             \
    CCAssert(emitterMode_ == kCCParticleModeRadius, "Particle Mode should be Radius"); \
    return mode_.B.field;                                                              \
  }                                                                                    \
  void CCParticleSystem::setter(float value) {                                         \
    CCAssert(emitterMode_ == kCCParticleModeRadius, "Particle Mode should be Radius"); \
    mode_.B.field = value;                                                             \
  }

GRAVITY_PROPERTY(CGPoint, gravity, setGravity, gravity)
GRAVITY_PROPERTY(float, speed, setSpeed, speed)
GRAVITY_PROPERTY(float, speedVar, setSpeedVar, speedVar)
GRAVITY_PROPERTY(float, tangentialAccel, setTangentialAccel, tangentialAccel)
GRAVITY_PROPERTY(float, tangentialAccelVar, setTangentialAccelVar, tangentialAccelVar)
GRAVITY_PROPERTY(float, radialAccel, setRadialAccel, radialAccel)
GRAVITY_PROPERTY(float, radialAccelVar, setRadialAccelVar, radialAccelVar)
RADIUS_PROPERTY(startRadius, setStartRadius, startRadius)
RADIUS_PROPERTY(startRadiusVar, setStartRadiusVar, startRadiusVar)
RADIUS_PROPERTY(endRadius, setEndRadius, endRadius)
RADIUS_PROPERTY(endRadiusVar, setEndRadiusVar, endRadiusVar)
RADIUS_PROPERTY(rotatePerSecond, setRotatePerSecond, rotatePerSecond)
RADIUS_PROPERTY(rotatePerSecondVar, setRotatePerSecondVar, rotatePerSecondVar)

#undef GRAVITY_PROPERTY
#undef RADIUS_PROPERTY

// --- Other properties

void CCParticleSystem::setTotalParticles(unsigned total) {
  // The total can shrink or return up to the allocated array, never beyond it.
  CCAssert(total <= allocatedParticles_, "Particle: resizing particle array only supported for quads");
  totalParticles_ = total;
}

void CCParticleSystem::setTexture(CCTexture2D* texture) {
  // Setting the same texture again skips updateBlendFunc, so a blend changed in between is kept.
  if (texture_.get() == texture) return;
  texture_ = texture;
  updateBlendFunc();
}

void CCParticleSystem::setBlendFunc(ccBlendFunc blendFunc) {
  if (sameBlend(blendFunc_, blendFunc)) return;
  blendFunc_ = blendFunc;
  updateBlendFunc();
}

void CCParticleSystem::updateBlendFunc() {
  // A batched system takes its blending from the batch, so changing it here is asserted against.
  CCAssert(!batchNode_, "Can't change blending functions when the particle is being batched");
  opacityModifyRGB_ = false;
  // Only the premultiplied pair is adjusted: a premultiplied texture keeps it and has opacity
  // applied to its colours, any other texture falls back to straight alpha.
  if (texture_ && sameBlend(blendFunc_, kPremultipliedBlend)) {
    if (texture_->hasPremultipliedAlpha()) {
      opacityModifyRGB_ = true;
    } else {
      blendFunc_ = kStraightBlend;
    }
  }
}

bool CCParticleSystem::blendAdditive() const { return sameBlend(blendFunc_, kAdditiveBlend); }

void CCParticleSystem::setBlendAdditive(bool additive) {
  if (additive) {
    blendFunc_ = kAdditiveBlend;
  } else if (texture_ && !texture_->hasPremultipliedAlpha()) {
    blendFunc_ = kStraightBlend;
  } else {
    blendFunc_ = kPremultipliedBlend;
  }
}

void CCParticleSystem::setBatchNode(CCParticleBatchNode* batchNode) {
  if (batchNode_ == batchNode) return;
  batchNode_ = batchNode;
  // Joining a batch renumbers every slot to its own index within the system's run.
  if (batchNode) numberParticlesInSlots(totalParticles_);
}

void CCParticleSystem::setScale(float scale) {
  // The flag is raised before the node changes, and update clears it on its next visible step.
  transformSystemDirty_ = true;
  CCNode::setScale(scale);
}

void CCParticleSystem::setRotation(float degrees) {
  transformSystemDirty_ = true;
  CCNode::setRotation(degrees);
}

void CCParticleSystem::setScaleX(float scale) {
  transformSystemDirty_ = true;
  CCNode::setScaleX(scale);
}

void CCParticleSystem::setScaleY(float scale) {
  transformSystemDirty_ = true;
  CCNode::setScaleY(scale);
}
