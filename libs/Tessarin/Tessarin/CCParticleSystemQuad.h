#pragma once
// CCParticleSystemQuad: draws each live particle as one textured, coloured,
// rotated square. A standalone system keeps one quad per slot in a texture
// atlas of its own (quads, fixed indices, vertex and index buffers, a
// vertex-array object), rewrites the quads of its live particles every step
// and draws them with one call; the atlas uploads only the quads written.
// Inside a CCParticleBatchNode the quads live in the batch's atlas instead,
// in the run the batch reserved for this system, and the batch draws them.
//
// Slots beyond 16-bit indices (more than 16384) use 32-bit indices where the
// GL offers them and are refused (logged) otherwise, as the atlas does. A
// batched system cannot change its size: its run in the batch atlas is fixed.

#include "CCParticleSystem.h"
#include "Support/CGGeometry.h"

class CCSpriteFrame;
class CCTextureAtlas;

class CCParticleSystemQuad : public CCParticleSystem {
 public:
  OBJECT_DECLARE_CLASS(CCParticleSystemQuad)

  CCParticleSystemQuad();
  bool initWithTotalParticles(unsigned numberOfParticles) override;

  // Grows the slots (the live particles die at the next step); a smaller
  // value only lowers the limit, and the live particles past it die. "Particle
  // system: out of memory" leaves the size unchanged. A batched system keeps
  // its size (logged): its run in the batch atlas is fixed.
  void setTotalParticles(unsigned total) override;

  // Maps the rectangle (points) of the texture onto every particle.
  void setTextureWithRect(CCTexture2D* texture, CGRect rect);
  // The whole texture onto every particle.
  void setTexture(CCTexture2D* texture) override;
  // Asserts the frame has no offset; only its texture is used.
  void setDisplayFrame(CCSpriteFrame* frame);
  void initTexCoordsWithRect(CGRect rect);

  void updateQuadWithParticle(sCCParticle* particle, CGPoint newPosition) override;
  void postStep() override;
  void draw() override;
  void setBatchNode(CCParticleBatchNode* batchNode) override;

  // The standalone system's own quads and GL objects; null while batched.
  CCTextureAtlas* ownAtlas() const { return ownAtlas_.get(); }

 protected:
  ~CCParticleSystemQuad() override;
  // Makes the own atlas for `totalParticles` slots; false (logged) when
  // memory runs out or the GL cannot address that many.
  bool allocMemory();

 private:
  // Where this system's quads live and the first of them.
  CCTextureAtlas* targetAtlas() const;
  unsigned firstQuad() const;

  platform::Ptr<CCTextureAtlas> ownAtlas_;
};
