#pragma once
// CCParticleBatchNode: draws several CCParticleSystemQuad children that share
// one texture and one blend function with a single draw call. Each child owns
// a contiguous run of quads in the batch's atlas, one per particle slot, in
// the order of the children (z ascending, then arrival), and writes its
// particles straight into that run during its own update. Inserting a run
// before others moves the later runs up, so no child's quads are overwritten.
//
// The children are never visited: their quads are already in the atlas.

#include <string>

#include "CCNode.h"
#include "CCProtocols.h"

class CCParticleSystem;
class CCTextureAtlas;

class CCParticleBatchNode : public CCNode, public CCTextureProtocol {
 public:
  OBJECT_DECLARE_CLASS(CCParticleBatchNode)

  static constexpr unsigned kCCParticleBatchDefaultCapacity = 500;

  static platform::Ptr<CCParticleBatchNode> batchNodeWithTexture(CCTexture2D* texture,
                                                                 unsigned capacity = kCCParticleBatchDefaultCapacity);
  static platform::Ptr<CCParticleBatchNode> batchNodeWithFile(const std::string& file,
                                                              unsigned capacity = kCCParticleBatchDefaultCapacity);

  CCParticleBatchNode();
  bool initWithTexture(CCTexture2D* texture, unsigned capacity);
  bool initWithFile(const std::string& file, unsigned capacity);
  // "<CCParticleBatchNode = 0x... | Tag = n>".
  std::string description() const override;

  void visit() override;
  void draw() override;

  // --- Children (particle systems of the atlas's texture and the batch's
  // blend function only).
  using CCNode::addChild;
  void addChild(CCNode* child, int z, int tag) override;
  void reorderChild(CCNode* child, int z) override;
  void removeChild(CCNode* child, bool cleanup) override;
  void removeChildAtIndex(unsigned index, bool cleanup);
  void removeAllChildrenWithCleanup(bool cleanup) override;

  // Hides the quad of a particle that died (its corners collapse to 0, 0).
  void disableParticle(unsigned particleIndex);

  // --- Texture and blending.
  CCTexture2D* texture() const override;
  void setTexture(CCTexture2D* texture) override;
  ccBlendFunc blendFunc() const override { return blendFunc_; }
  void setBlendFunc(ccBlendFunc blendFunc) override { blendFunc_ = blendFunc; }

  CCTextureAtlas* textureAtlas() const { return textureAtlas_.get(); }
  void setTextureAtlas(CCTextureAtlas* atlas);

 protected:
  ~CCParticleBatchNode() override;

 private:
  // Inserts the child in z order; returns its position in the children.
  unsigned addChildHelper(CCParticleSystem* child, int z, int tag);
  // Where a child of z order z goes: after every child with z order <= z.
  unsigned searchNewPositionInChildrenForZ(int z) const;
  void getCurrentIndex(unsigned* oldIndex, unsigned* newIndex, CCNode* child, int z) const;
  // Reserves the child's run at atlas index i, moving the later runs up.
  void insertChild(CCParticleSystem* child, unsigned index);
  void increaseAtlasCapacityTo(unsigned quantity);
  // Every child's run starts after the runs of the children before it.
  void updateAllAtlasIndexes();
  void updateBlendFunc();

  platform::Ptr<CCTextureAtlas> textureAtlas_;
  ccBlendFunc blendFunc_;
};
