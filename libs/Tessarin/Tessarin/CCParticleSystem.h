#pragma once
// CCParticleSystem: a particle emitter. It gives birth to particles at an
// emission rate, up to `totalParticles` alive at once, ages and moves every
// live particle once per scheduler tick in one of two modes (gravity or
// radius), interpolates colour, size and spin over each particle's life and
// hands every live particle with its draw position to a drawing hook. This
// class draws nothing; CCParticleSystemQuad implements the hooks.
//
// The live particles are always the first `particleCount` records; a dying
// particle is replaced by the last live one, so the per-frame step allocates
// nothing.
//
// Particle-designer files (property lists) configure a system through
// initWithFile / initWithDictionary. Such files are outside input: counts and
// numbers are checked, and a file that cannot make a sound system is refused
// with a log line. A file that is well formed but inconsistent (an unknown
// emitter type, an embedded image that does not inflate) is an assertion.

#include <string>

#include "CCNode.h"
#include "CCProtocols.h"
#include "Support/CGGeometry.h"
#include "ccTypes.h"

class CCParticleBatchNode;
namespace platform {
class Value;
}

// The state of one particle.
struct sCCParticle {
  CGPoint pos;       // relative to the emitter origin, in the system node's space
  CGPoint startPos;  // where the emitter was at birth (by position type)
  ccColor4F color;
  ccColor4F deltaColor;  // per second
  float size = 0;        // points, never below 0
  float deltaSize = 0;
  float rotation = 0;  // degrees
  float deltaRotation = 0;
  float timeToLive = 0;
  unsigned atlasIndex = 0;  // the particle's quad within its system's run in a batch atlas
  union {
    struct {
      CGPoint dir;  // points per second
      float radialAccel;
      float tangentialAccel;
    } A;  // gravity mode
    struct {
      float angle;             // radians
      float degreesPerSecond;  // radians per second, despite its name
      float radius;
      float deltaRadius;
    } B;  // radius mode
  } mode;
};

// Marker values of the float settings.
inline constexpr float kCCParticleDurationForever = -1;
inline constexpr float kCCParticleStartSizeEqualToEndSize = -1;
inline constexpr float kCCParticleEndSizeSameAsStart = -1;
inline constexpr float kCCParticleStartRadiusEqualToEndRadius = -1;
inline constexpr float kCCParticleEndRadiusSameAsStart = -1;

enum { kCCParticleModeGravity = 0, kCCParticleModeRadius = 1 };
enum { kCCParticlePositionWorld = 0, kCCParticlePositionParent = 1, kCCParticlePositionEmitter = 2 };

// A value from -1 to 1 drawn from the platform's process-wide generator.
float ccRandomMinus1To1();

class CCParticleSystem : public CCNode, public CCTextureProtocol {
 public:
  OBJECT_DECLARE_CLASS(CCParticleSystem)

  // The most particle slots a file may ask for: the 16-bit index range of
  // the quads. A system of that size costs about 4 MB and well under 0.1 s a
  // frame; a million slots (a 2 KB file) would cost 410 MB and seconds a
  // frame. More is refused.
  static constexpr unsigned kMaxParticlesFromFile = 16384;
  // Lives shorter than this are taken as 0 (the particle dies at its first
  // step without being drawn): no step is that short, and dividing the colour,
  // size and spin changes by such a life overflows to infinity.
  static constexpr float kMinParticleLife = 1e-6f;
  // The most base64 text of an embedded image that is decoded, and the most
  // bytes it may inflate to.
  static constexpr size_t kMaxEmbeddedImageText = size_t(8) << 20;
  static constexpr size_t kMaxEmbeddedImageBytes = size_t(32) << 20;

  // A system of class T with n slots; null when it cannot be made.
  template <class T = CCParticleSystem>
  static platform::Ptr<T> particleWithTotalParticles(unsigned n) {
    auto system = platform::makeObject<T>();
    if (!system->initWithTotalParticles(n)) return nullptr;
    return system;
  }
  // A system of class T loaded from a particle-designer file; null when the
  // file cannot make one.
  template <class T = CCParticleSystem>
  static platform::Ptr<T> particleWithFile(const std::string& file) {
    auto system = platform::makeObject<T>();
    if (!system->initWithFile(file)) return nullptr;
    return system;
  }

  CCParticleSystem();
  // 150 slots.
  bool init() override;
  // The designated initialiser (subclasses override it and call it first).
  virtual bool initWithTotalParticles(unsigned numberOfParticles);
  // Asserts "Particles: file not found" when there is no dictionary to read.
  bool initWithFile(const std::string& file);
  bool initWithDictionary(const platform::Value& dictionary);

  // --- Emission control.
  void stopSystem();
  // Starts emitting again; every live particle dies at the next step.
  void resetSystem();
  bool isFull() const { return particleCount_ == totalParticles_; }
  bool addParticle();
  void initParticle(sCCParticle* particle);
  void update(ccTime dt) override;
  void updateWithNoTime() { update(0); }

  // --- Hooks for subclasses (empty here).
  // Writes one particle's quad at the draw position.
  virtual void updateQuadWithParticle(sCCParticle* particle, CGPoint newPosition);
  // Runs after the particles of a standalone step were written.
  virtual void postStep();

  // --- Properties.
  bool isActive() const { return active_; }
  unsigned particleCount() const { return particleCount_; }
  unsigned particleIdx() const { return particleIdx_; }
  unsigned allocatedParticles() const { return allocatedParticles_; }
  const sCCParticle* particles() const { return particles_; }
  float duration() const { return duration_; }
  void setDuration(float duration) { duration_ = duration; }
  float elapsed() const { return elapsed_; }
  CGPoint sourcePosition() const { return sourcePosition_; }
  void setSourcePosition(CGPoint position) { sourcePosition_ = position; }
  CGPoint posVar() const { return posVar_; }
  void setPosVar(CGPoint posVar) { posVar_ = posVar; }
  float life() const { return life_; }
  void setLife(float life) { life_ = life; }
  float lifeVar() const { return lifeVar_; }
  void setLifeVar(float lifeVar) { lifeVar_ = lifeVar; }
  float angle() const { return angle_; }
  void setAngle(float angle) { angle_ = angle; }
  float angleVar() const { return angleVar_; }
  void setAngleVar(float angleVar) { angleVar_ = angleVar; }
  float emissionRate() const { return emissionRate_; }
  void setEmissionRate(float rate) { emissionRate_ = rate; }

  // Gravity mode only (asserted).
  CGPoint gravity() const;
  void setGravity(CGPoint gravity);
  float speed() const;
  void setSpeed(float speed);
  float speedVar() const;
  void setSpeedVar(float speedVar);
  float tangentialAccel() const;
  void setTangentialAccel(float accel);
  float tangentialAccelVar() const;
  void setTangentialAccelVar(float accelVar);
  float radialAccel() const;
  void setRadialAccel(float accel);
  float radialAccelVar() const;
  void setRadialAccelVar(float accelVar);
  // Radius mode only (asserted).
  float startRadius() const;
  void setStartRadius(float radius);
  float startRadiusVar() const;
  void setStartRadiusVar(float radiusVar);
  float endRadius() const;
  void setEndRadius(float radius);
  float endRadiusVar() const;
  void setEndRadiusVar(float radiusVar);
  float rotatePerSecond() const;
  void setRotatePerSecond(float degrees);
  float rotatePerSecondVar() const;
  void setRotatePerSecondVar(float degrees);

  float startSize() const { return startSize_; }
  void setStartSize(float size) { startSize_ = size; }
  float startSizeVar() const { return startSizeVar_; }
  void setStartSizeVar(float sizeVar) { startSizeVar_ = sizeVar; }
  float endSize() const { return endSize_; }
  void setEndSize(float size) { endSize_ = size; }
  float endSizeVar() const { return endSizeVar_; }
  void setEndSizeVar(float sizeVar) { endSizeVar_ = sizeVar; }
  ccColor4F startColor() const { return startColor_; }
  void setStartColor(ccColor4F color) { startColor_ = color; }
  ccColor4F startColorVar() const { return startColorVar_; }
  void setStartColorVar(ccColor4F color) { startColorVar_ = color; }
  ccColor4F endColor() const { return endColor_; }
  void setEndColor(ccColor4F color) { endColor_ = color; }
  ccColor4F endColorVar() const { return endColorVar_; }
  void setEndColorVar(ccColor4F color) { endColorVar_ = color; }
  float startSpin() const { return startSpin_; }
  void setStartSpin(float spin) { startSpin_ = spin; }
  float startSpinVar() const { return startSpinVar_; }
  void setStartSpinVar(float spinVar) { startSpinVar_ = spinVar; }
  float endSpin() const { return endSpin_; }
  void setEndSpin(float spin) { endSpin_ = spin; }
  float endSpinVar() const { return endSpinVar_; }
  void setEndSpinVar(float spinVar) { endSpinVar_ = spinVar; }

  unsigned totalParticles() const { return totalParticles_; }
  // Asserts the value fits the slots already allocated; the quad renderer grows.
  virtual void setTotalParticles(unsigned total);

  CCTexture2D* texture() const override { return texture_.get(); }
  void setTexture(CCTexture2D* texture) override;
  ccBlendFunc blendFunc() const override { return blendFunc_; }
  void setBlendFunc(ccBlendFunc blendFunc) override;
  bool doesOpacityModifyRGB() const { return opacityModifyRGB_; }
  void setOpacityModifyRGB(bool modify) { opacityModifyRGB_ = modify; }
  // Blend function (GL_SRC_ALPHA, GL_ONE).
  bool blendAdditive() const;
  void setBlendAdditive(bool additive);
  int positionType() const { return positionType_; }
  void setPositionType(int type) { positionType_ = type; }
  int emitterMode() const { return emitterMode_; }
  // A plain store: the mode record is not converted.
  void setEmitterMode(int mode) { emitterMode_ = mode; }
  bool autoRemoveOnFinish() const { return autoRemoveOnFinish_; }
  void setAutoRemoveOnFinish(bool autoRemove) { autoRemoveOnFinish_ = autoRemove; }
  CCParticleBatchNode* batchNode() const { return batchNode_; }
  virtual void setBatchNode(CCParticleBatchNode* batchNode);
  unsigned atlasIndex() const { return atlasIndex_; }
  void setAtlasIndex(unsigned index) { atlasIndex_ = index; }

  // --- CCNode: a transform change is noted for the batch.
  void setScale(float scale) override;
  void setRotation(float degrees) override;
  void setScaleX(float scale) override;
  void setScaleY(float scale) override;

 protected:
  ~CCParticleSystem() override;
  // Derives opacityModifyRGB and a non-premultiplied blend function from the
  // texture; asserts the system is not batched.
  void updateBlendFunc();
  // Every record of the first `count` gets its slot as atlas index.
  void numberParticlesInSlots(unsigned count);
  // Replaces the particle array (zero-filled, `count` records); false when
  // memory runs out (the old array then stays).
  bool reallocParticles(unsigned count);

  bool active_ = false;
  float duration_ = 0;
  float elapsed_ = 0;
  CGPoint sourcePosition_;
  CGPoint posVar_;
  float angle_ = 0, angleVar_ = 0;
  int emitterMode_ = kCCParticleModeGravity;
  struct {
    struct {
      CGPoint gravity;
      float speed = 0, speedVar = 0;
      float tangentialAccel = 0, tangentialAccelVar = 0;
      float radialAccel = 0, radialAccelVar = 0;
    } A;
    struct {
      float startRadius = 0, startRadiusVar = 0;
      float endRadius = 0, endRadiusVar = 0;
      float rotatePerSecond = 0, rotatePerSecondVar = 0;
    } B;
  } mode_;
  float startSize_ = 0, startSizeVar_ = 0, endSize_ = 0, endSizeVar_ = 0;
  float life_ = 0, lifeVar_ = 0;
  ccColor4F startColor_, startColorVar_, endColor_, endColorVar_;
  float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
  sCCParticle* particles_ = nullptr;  // owned, malloc'd
  unsigned totalParticles_ = 0;
  unsigned particleCount_ = 0;
  unsigned allocatedParticles_ = 0;
  float emissionRate_ = 0;
  float emitCounter_ = 0;
  platform::Ptr<CCTexture2D> texture_;
  ccBlendFunc blendFunc_;
  bool opacityModifyRGB_ = false;
  int positionType_ = kCCParticlePositionWorld;
  bool autoRemoveOnFinish_ = false;
  unsigned particleIdx_ = 0;
  CCParticleBatchNode* batchNode_ = nullptr;  // not retained
  unsigned atlasIndex_ = 0;
  bool transformSystemDirty_ = false;

 private:
  // The file's texture: the named image, else the embedded one.
  bool loadTextureFromDictionary(const platform::Value& dictionary);
};
