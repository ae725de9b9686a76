#pragma once
// CCSprite: a node that shows one rectangle of a texture as a textured,
// tinted quad. By itself it keeps its quad in local coordinates and draws it
// with one draw call; inside a CCSpriteBatchNode its quad lives in the batch's
// texture atlas in batch coordinates and the batch draws all its sprites at
// once (updateTransform writes the quad when the sprite is dirty).
//
// Colours follow the texture: with premultiplied alpha the vertex colour is
// premultiplied by the opacity and the sprite blends with (GL_ONE,
// GL_ONE_MINUS_SRC_ALPHA); otherwise the colour is written as set and the
// sprite blends with (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA).

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>

#include "CCNode.h"
#include "CCProtocols.h"
#include "ccTypes.h"

class CCSpriteBatchNode;
class CCSpriteFrame;
class CCTextureAtlas;
namespace platform {
class CGImage;
}

// The atlas index of a sprite that has none.
inline constexpr unsigned CCSpriteIndexNotInitialized = 0xFFFFFFFFu;

class CCSprite : public CCNode, public CCRGBAProtocol, public CCTextureProtocol {
 public:
  OBJECT_DECLARE_CLASS(CCSprite)

  // An untextured, empty sprite.
  static platform::Ptr<CCSprite> node();
  // Asserts on a null texture; the whole texture.
  static platform::Ptr<CCSprite> spriteWithTexture(CCTexture2D* texture);
  static platform::Ptr<CCSprite> spriteWithTexture(CCTexture2D* texture, CGRect rect);
  // Null when the image cannot be loaded.
  static platform::Ptr<CCSprite> spriteWithFile(const std::string& filename);
  static platform::Ptr<CCSprite> spriteWithFile(const std::string& filename, CGRect rect);
  static platform::Ptr<CCSprite> spriteWithSpriteFrame(CCSpriteFrame* frame);
  // Asserts when the frame cache has no such frame.
  static platform::Ptr<CCSprite> spriteWithSpriteFrameName(const std::string& name);
  static platform::Ptr<CCSprite> spriteWithCGImage(const platform::CGImage* image, const std::string& key);

  CCSprite();
  // An untextured, empty sprite.
  bool init() override;
  // The designated initialiser; the texture may be null.
  virtual bool initWithTexture(CCTexture2D* texture, CGRect rect, bool rotated);
  bool initWithTexture(CCTexture2D* texture, CGRect rect);
  bool initWithTexture(CCTexture2D* texture);
  bool initWithFile(const std::string& filename);
  bool initWithFile(const std::string& filename, CGRect rect);
  bool initWithSpriteFrame(CCSpriteFrame* frame);
  bool initWithSpriteFrameName(const std::string& name);
  bool initWithCGImage(const platform::CGImage* image, const std::string& key);
  // "<CCSprite = 0x... | Rect = (x,y,w,h) | tag = n | atlasIndex = i>".
  std::string description() const override;

  // --- Batch.
  CCSpriteBatchNode* batchNode() const { return batchNode_; }
  // Null: self-render, local corners; a batch node: batched (not retained).
  virtual void setBatchNode(CCSpriteBatchNode* batchNode);
  // Batched only: recomputes the quad when dirty and writes it to the atlas,
  // then its children.
  virtual void updateTransform();
  virtual bool dirty() const { return dirty_; }
  void setDirty(bool dirty) { dirty_ = dirty; }
  unsigned atlasIndex() const { return atlasIndex_; }
  void setAtlasIndex(unsigned index) { atlasIndex_ = index; }
  CCTextureAtlas* textureAtlas() const { return textureAtlas_; }
  void setTextureAtlas(CCTextureAtlas* atlas) { textureAtlas_ = atlas; }
  void setDirtyRecursively(bool dirty);
  void setReorderChildDirtyRecursively();

  // --- Geometry (points).
  // Shows `rect` of the texture, untrimmed and not rotated.
  void setTextureRect(CGRect rect);
  virtual void setTextureRect(CGRect rect, bool rotated, CGSize untrimmedSize);
  virtual void setVertexRect(CGRect rect) { rect_ = rect; }
  virtual void setTextureCoords(CGRect rect);
  CGRect textureRect() const { return rect_; }
  bool textureRectRotated() const { return rectRotated_; }
  CGPoint offsetPosition() const { return offsetPosition_; }
  ccV3F_C4B_T2F_Quad quad() const { return quad_; }
  void setFlipX(bool flip);
  bool flipX() const { return flipX_; }
  void setFlipY(bool flip);
  bool flipY() const { return flipY_; }

  // --- Colour (CCRGBAProtocol).
  void setColor(ccColor3B color) override;
  ccColor3B color() const override;
  uint8_t opacity() const override { return opacity_; }
  void setOpacity(uint8_t opacity) override;
  void setOpacityModifyRGB(bool modify) override;
  bool doesOpacityModifyRGB() const override { return opacityModifyRGB_; }
  // Writes (color, opacity) into the four corners (and the atlas when batched).
  virtual void updateColor();

  // --- Texture and blending (CCTextureProtocol).
  CCTexture2D* texture() const override { return texture_.get(); }
  void setTexture(CCTexture2D* texture) override;
  ccBlendFunc blendFunc() const override { return blendFunc_; }
  void setBlendFunc(ccBlendFunc blendFunc) override { blendFunc_ = blendFunc; }
  virtual void updateBlendFunc();

  // --- Frames.
  virtual void setDisplayFrame(CCSpriteFrame* frame);
  // A new frame describing what is shown (values in pixels).
  platform::Ptr<CCSpriteFrame> displayFrame();
  bool isFrameDisplayed(CCSpriteFrame* frame);
  // Shows entry `index` of the cached animation `animationName`.
  void setDisplayFrameWithAnimationName(const std::string& animationName, int index);

  // --- Drawing (self-render only).
  void draw() override;

  // --- Children and transforms (batched sprites mark themselves dirty).
  using CCNode::addChild;
  void addChild(CCNode* child, int z, int tag) override;
  void reorderChild(CCNode* child, int z) override;
  void removeChild(CCNode* child, bool cleanup) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;
  void sortAllChildren() override;
  void setPosition(CGPoint position) override;
  void setRotation(float degrees) override;
  void setRotationX(float degrees) override;
  void setRotationY(float degrees) override;
  void setSkewX(float degrees) override;
  void setSkewY(float degrees) override;
  void setScaleX(float scale) override;
  void setScaleY(float scale) override;
  void setScale(float scale) override;
  void setVertexZ(float z) override;
  void setAnchorPoint(CGPoint anchorPoint) override;
  void setIgnoreAnchorPointForPosition(bool ignore) override;
  void setVisible(bool visible) override;

 protected:
  ~CCSprite() override;
  // The corners in local space with z = 0, from offsetPosition_ and rect_.
  void setLocalCorners();
  // Marks a batched sprite (and its subtree, once) for the next batch draw.
  void markTransformDirty();
  // Batched: the corners through t (sprite to batch) into quad_ and the atlas slot.
  void writeBatchQuad(const CGAffineTransform& t);

  // Field order follows use: first what a batched sprite's move and quad
  // update touch, right after the node's cached transform and tree links.
  CCSpriteBatchNode* batchNode_ = nullptr;  // not retained
  bool dirty_ = false;
  bool recursiveDirty_ = false;
  bool hasChildren_ = false;
  bool shouldBeHidden_ = false;
  unsigned atlasIndex_ = CCSpriteIndexNotInitialized;
  CCTextureAtlas* textureAtlas_ = nullptr;  // not retained: the batch node's
  CGAffineTransform transformToBatch_;
  CGPoint offsetPosition_;
  CGRect rect_;
  ccV3F_C4B_T2F_Quad quad_;
  // Then what changes only with the sprite frame, the texture or the colour.
  ccBlendFunc blendFunc_{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  platform::Ptr<CCTexture2D> texture_;
  CGPoint unflippedOffsetPositionFromCenter_;
  bool rectRotated_ = false;
  uint8_t opacity_ = 255;
  ccColor3B color_ = ccWHITE;
  ccColor3B colorUnmodified_ = ccWHITE;
  bool opacityModifyRGB_ = true;
  bool flipX_ = false;
  bool flipY_ = false;
};

// A sprite moved by a physics body: always dirty, so a batch recomputes its
// quad at every draw.
class CCPhysicsSprite : public CCSprite {
 public:
  OBJECT_DECLARE_CLASS(CCPhysicsSprite)
  bool dirty() const override { return true; }
  bool ignoreBodyRotation() const { return ignoreBodyRotation_; }
  void setIgnoreBodyRotation(bool ignore) { ignoreBodyRotation_ = ignore; }

 private:
  bool ignoreBodyRotation_ = false;
};
