#include "CCParticleSystemQuad.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CCDirector.h"
#include "CCGLProgram.h"
#include "CCParticleBatchNode.h"
#include "CCShaderCache.h"
#include "CCSpriteFrame.h"
#include "CCTexture2D.h"
#include "CCTextureAtlas.h"
#include "Support/CGPointExtension.h"
#include "ccGLStateCache.h"
#include "ccMacros.h"
#include "platform/Log.h"

OBJECT_DEFINE_CLASS(CCParticleSystemQuad, CCParticleSystem)

namespace {

// Single-precision pi / 180.
constexpr float kDegreesToRadians = 0.017453292f;

inline void setCorner(ccV3F_C4B_T2F& corner, float x, float y, ccColor4B color) {
  corner.vertices.x = x;
  corner.vertices.y = y;
  corner.colors = color;
}

}  // namespace

CCParticleSystemQuad::CCParticleSystemQuad() = default;

CCParticleSystemQuad::~CCParticleSystemQuad() = default;

bool CCParticleSystemQuad::initWithTotalParticles(unsigned numberOfParticles) {
  if (!CCParticleSystem::initWithTotalParticles(numberOfParticles)) return false;
  if (!allocMemory()) {
    // The scheduler holds a scheduled system: a failed one must not stay.
    unscheduleUpdate();
    return false;
  }
  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
  return true;
}

bool CCParticleSystemQuad::allocMemory() {
  CCAssert(!ownAtlas_, "Memory already alloced");
  CCAssert(!batchNode_, "Memory should not be alloced when not using batchNode");
  // The atlas zero-fills the quads, writes the index pattern and makes the
  // vertex-array object on the director's thread.
  ownAtlas_ = CCTextureAtlas::textureAtlasWithTexture(texture_.get(), totalParticles_);
  if (!ownAtlas_) {
    CCLOG("Particle system: not enough memory");
    return false;
  }
  return true;
}

void CCParticleSystemQuad::setTotalParticles(unsigned total) {
  if (batchNode_ && total != totalParticles_) {
    // The batch reserved exactly totalParticles quads for this system and
    // places the next system's run behind them: more slots would write into
    // that run or past the atlas, fewer would make the batch misplace the runs
    // and remove the wrong quads.
    CCLOG("CCParticleSystemQuad: a batched system cannot change from %u to %u particles", totalParticles_, total);
    return;
  }
  if (total <= allocatedParticles_) {
    totalParticles_ = total;
    // The live particles past the new total die now: at most totalParticles
    // are alive.
    particleCount_ = std::min(particleCount_, total);
    return;
  }
  platform::Ptr<CCTextureAtlas> atlas = CCTextureAtlas::textureAtlasWithTexture(texture_.get(), total);
  if (!atlas || !reallocParticles(total)) {
    platform::logLine("Particle system: out of memory");
    return;
  }
  ownAtlas_ = atlas;
  particleCount_ = 0;
  particleIdx_ = 0;
  allocatedParticles_ = totalParticles_ = total;
  if (texture_) initTexCoordsWithRect(CGRectMake(0, 0, texture_->contentSize().width, texture_->contentSize().height));
}

CCTextureAtlas* CCParticleSystemQuad::targetAtlas() const {
  return batchNode_ ? batchNode_->textureAtlas() : ownAtlas_.get();
}

unsigned CCParticleSystemQuad::firstQuad() const { return batchNode_ ? atlasIndex_ : 0; }

void CCParticleSystemQuad::initTexCoordsWithRect(CGRect rect) {
  CCTextureAtlas* atlas = targetAtlas();
  if (!texture_ || !atlas) return;
  const float scale = ccPointsToPixelsFactor;
  const float wide = static_cast<float>(texture_->pixelsWide());
  const float high = static_cast<float>(texture_->pixelsHigh());
  const float left = rect.origin.x * scale / wide;
  const float right = left + rect.size.width * scale / wide;
  const float top = rect.origin.y * scale / high;
  const float bottom = top + rect.size.height * scale / high;

  const unsigned first = firstQuad();
  const unsigned end = std::min(first + totalParticles_, atlas->capacity());
  ccV3F_C4B_T2F_Quad* quads = atlas->quads();
  for (unsigned i = first; i < end; ++i) {
    quads[i].bl.texCoords = tex2(left, bottom);
    quads[i].br.texCoords = tex2(right, bottom);
    quads[i].tl.texCoords = tex2(left, top);
    quads[i].tr.texCoords = tex2(right, top);
  }
}

void CCParticleSystemQuad::setTextureWithRect(CCTexture2D* texture, CGRect rect) {
  const GLuint current = texture_ ? texture_->name() : 0;
  if (!texture_ || !texture || texture->name() != current) CCParticleSystem::setTexture(texture);
  if (ownAtlas_) ownAtlas_->setTexture(texture_.get());
  initTexCoordsWithRect(rect);
}

void CCParticleSystemQuad::setTexture(CCTexture2D* texture) {
  if (!texture) {
    CCParticleSystem::setTexture(nullptr);
    if (ownAtlas_) ownAtlas_->setTexture(nullptr);
    return;
  }
  const CGSize size = texture->contentSize();
  setTextureWithRect(texture, CGRectMake(0, 0, size.width, size.height));
}

void CCParticleSystemQuad::setDisplayFrame(CCSpriteFrame* frame) {
  const CGPoint offset = frame->offsetInPixels();
  CCAssert(offset.x == 0 && offset.y == 0, "QuadParticle only supports SpriteFrames with no offsets");
  CCTexture2D* texture = frame->texture();
  if (!texture_ || !texture || texture->name() != texture_->name()) setTexture(texture);
}

void CCParticleSystemQuad::updateQuadWithParticle(sCCParticle* particle, CGPoint newPosition) {
  CCTextureAtlas* atlas = targetAtlas();
  if (!atlas) return;
  ccV3F_C4B_T2F_Quad* quad = atlas->quadToUpdate(batchNode_ ? atlasIndex_ + particle->atlasIndex : particleIdx_);

  // A step back in time (a negative time scale) carries each colour component
  // away from its end value, beyond 0 .. 1: it is clamped before it becomes a byte.
  const ccColor4F c{ccClampFloat(particle->color.r, 0, 1), ccClampFloat(particle->color.g, 0, 1),
                    ccClampFloat(particle->color.b, 0, 1), ccClampFloat(particle->color.a, 0, 1)};
  const ccColor4B color = opacityModifyRGB_
                              ? ccColor4B{static_cast<uint8_t>(c.r * c.a * 255), static_cast<uint8_t>(c.g * c.a * 255),
                                          static_cast<uint8_t>(c.b * c.a * 255), static_cast<uint8_t>(c.a * 255)}
                              : ccColor4B{static_cast<uint8_t>(c.r * 255), static_cast<uint8_t>(c.g * 255),
                                          static_cast<uint8_t>(c.b * 255), static_cast<uint8_t>(c.a * 255)};

  const float h = particle->size / 2;
  const float x = newPosition.x;
  const float y = newPosition.y;
  if (particle->rotation == 0) {
    setCorner(quad->bl, x - h, y - h, color);
    setCorner(quad->br, x + h, y - h, color);
    setCorner(quad->tl, x - h, y + h, color);
    setCorner(quad->tr, x + h, y + h, color);
    return;
  }
  // Positive spin turns the quad clockwise on screen.
  const float r = -particle->rotation * kDegreesToRadians;
  const float cr = cosf(r);
  const float sr = sinf(r);
  auto corner = [&](ccV3F_C4B_T2F& v, float px, float py) {
    setCorner(v, px * cr - py * sr + x, px * sr + py * cr + y, color);
  };
  corner(quad->bl, -h, -h);
  corner(quad->br, h, -h);
  corner(quad->tr, h, h);
  corner(quad->tl, -h, h);
}

// The atlas uploads the quads written this step with the draw.
void CCParticleSystemQuad::postStep() {}

void CCParticleSystemQuad::draw() {
  CCAssert(!batchNode_, "draw should not be called when added to a particleBatchNode");
  glStateEnableServerState(glServerState_);
  if (!shaderProgram_) CCAssert(false, platform::format("No shader program set for node: %s", description().c_str()));
  shaderProgram_->use();
  shaderProgram_->setUniformsForBuiltins();
  glStateBlendFunc(blendFunc_.src, blendFunc_.dst);
  CCAssert(particleIdx_ == particleCount_, "Abnormal error in particle quad");
  if (!ownAtlas_) return;
  ownAtlas_->drawNumberOfQuads(particleIdx_);
}

void CCParticleSystemQuad::setBatchNode(CCParticleBatchNode* batchNode) {
  if (batchNode_ == batchNode) return;
  CCParticleBatchNode* previous = batchNode_;
  CCParticleSystem::setBatchNode(batchNode);

  if (batchNode && !previous) {
    // Into a batch: this system's quads move into the run reserved for it.
    CCTextureAtlas* atlas = batchNode->textureAtlas();
    const unsigned count = std::min(totalParticles_, atlas->capacity() - std::min(atlasIndex_, atlas->capacity()));
    if (ownAtlas_) std::memcpy(atlas->quads() + atlasIndex_, ownAtlas_->quads(), sizeof(ccV3F_C4B_T2F_Quad) * count);
    ownAtlas_.reset();
  } else if (!batchNode && previous) {
    // Out of a batch: own quads and GL objects again.
    if (allocMemory()) setTexture(previous->texture());
  }
}
