#pragma once
// CCSpriteBatchNode: draws every sprite below it (children, their children
// and so on) with one draw call from one texture atlas. It keeps those sprites
// in a flat list, `descendants`, in atlas order: position i holds the sprite
// whose quad is slot i. After an append or a z change the next visit re-sorts
// the tree and swaps quads until the atlas order is the drawing order: for each
// sprite, its negative-z children, itself, then its other children.
//
// The children are never visited; draw asks them to update their quads (only
// dirty ones recompute) and draws the atlas.

#include <string>
#include <unordered_map>

#include "CCNode.h"
#include "CCProtocols.h"

class CCArray;
class CCSprite;
class CCTextureAtlas;

class CCSpriteBatchNode : public CCNode, public CCTextureProtocol {
 public:
  OBJECT_DECLARE_CLASS(CCSpriteBatchNode)

  static constexpr unsigned kDefaultCapacity = 29;

  static platform::Ptr<CCSpriteBatchNode> batchNodeWithTexture(CCTexture2D* texture,
                                                               unsigned capacity = kDefaultCapacity);
  // A missing image gives a node whose atlas has no texture.
  static platform::Ptr<CCSpriteBatchNode> batchNodeWithFile(const std::string& file,
                                                            unsigned capacity = kDefaultCapacity);

  CCSpriteBatchNode();
  // An empty texture and capacity 0.
  bool init() override;
  bool initWithFile(const std::string& file, unsigned capacity);
  virtual bool initWithTexture(CCTexture2D* texture, unsigned capacity);
  // "<CCSpriteBatchNode = 0x... | Tag = n>".
  std::string description() const override;

  // --- Drawing.
  void visit() override;
  void draw() override;

  // --- Children (CCSprites of the atlas's texture only).
  using CCNode::addChild;
  void addChild(CCNode* child, int z, int tag) override;
  void reorderChild(CCNode* child, int z) override;
  void removeChild(CCNode* child, bool cleanup) override;
  void removeChildAtIndex(unsigned index, bool cleanup);
  void removeAllChildrenWithCleanup(bool cleanup) override;
  void sortAllChildren() override;

  // --- Atlas management (sprites and subclasses).
  // Places the sprite and its subtree at the end of the atlas. Asserts, before
  // anything changes, that the whole subtree is made of CCSprites.
  void appendChild(CCSprite* sprite);
  // Places the sprite at `index`, raising the indices after it; the subtree is
  // checked as for appendChild.
  void insertChild(CCSprite* sprite, unsigned index);
  // Removes the sprite's quad and its subtree's, lowering the indices after them.
  void removeSpriteFromAtlas(CCSprite* sprite);
  void reorderBatch(bool reorder) { isReorderChildDirty_ = reorder; }
  // Grows the atlas by about a third (logged).
  void increaseAtlasCapacity();
  void updateAtlasIndex(CCSprite* sprite, int* curIndex);
  void swap(int oldIndex, int newIndex);
  unsigned rebuildIndexInOrder(CCNode* node, unsigned index);
  unsigned highestAtlasIndexInChild(CCSprite* sprite);
  unsigned lowestAtlasIndexInChild(CCSprite* sprite);
  unsigned atlasIndexForChild(CCSprite* sprite, int z);

  // Tile maps: a quad at exactly `index`, without making the sprite a child.
  void addQuadFromSprite(CCSprite* sprite, unsigned index);
  // Tile maps: an existing quad's sprite becomes a child at atlas index z.
  CCSpriteBatchNode* addSpriteWithoutQuad(CCSprite* sprite, unsigned z, int tag);

  // --- Texture and blending.
  CCTexture2D* texture() const override;
  // Gives the atlas the texture and recomputes the blend function.
  void setTexture(CCTexture2D* texture) override;
  ccBlendFunc blendFunc() const override { return blendFunc_; }
  void setBlendFunc(ccBlendFunc blendFunc) override { blendFunc_ = blendFunc; }
  // Premultiplied texture: (GL_ONE, GL_ONE_MINUS_SRC_ALPHA); otherwise
  // (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA).
  void updateBlendFunc();
  CCTextureAtlas* textureAtlas() const { return textureAtlas_.get(); }
  void setTextureAtlas(CCTextureAtlas* atlas);
  CCArray* descendants() const { return descendants_.get(); }

 protected:
  // Descendants that outlive the node return to self-render.
  ~CCSpriteBatchNode() override;
  // `node` as a sprite, asserting that it and everything below it are CCSprites.
  static CCSprite* spriteSubtree(CCNode* node);

  platform::Ptr<CCTextureAtlas> textureAtlas_;
  ccBlendFunc blendFunc_;
  platform::Ptr<CCArray> descendants_;
  // Sprites that placed a quad with addQuadFromSprite without becoming
  // descendants, kept so that none outlives the node pointing into its atlas;
  // held until the node's quads are all removed or the node goes.
  std::unordered_map<CCSprite*, platform::Ptr<CCSprite>> quadSprites_;

 private:
  // Returns every quad sprite still on this node to self-render and drops them.
  void detachQuadSprites();
  // appendChild and insertChild on a subtree already checked.
  void appendSubtree(CCSprite* sprite);
  void insertSubtree(CCSprite* sprite, unsigned index);
};
