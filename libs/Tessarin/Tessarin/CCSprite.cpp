/*
 * Builds a sprite's textured, tinted quad and keeps it current, whether the sprite draws itself or
 * sits in a batch. Every factory and init overload ends in the three-argument initWithTexture,
 * which resets all state and then calls setTexture, setTextureRect and setBatchNode(nullptr) in
 * that order. setTextureRect derives rect_, the texture coordinates and offsetPosition_. It then
 * either writes local corners, which draw renders, or marks the sprite dirty so that
 * updateTransform later writes batch-space corners into the atlas slot at atlasIndex_. Colour
 * setters rewrite the four corner colours. Transform and child changes on a batched sprite only
 * set the dirty and reorder flags, which the batch node acts on at its next visit.
 */
#include "CCSprite.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "CCAnimation.h"
#include "CCAnimationCache.h"
#include "CCDirector.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "CCSpriteBatchNode.h"
#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "CCTexture2D.h"
#include "CCTextureAtlas.h"
#include "CCTextureCache.h"
#include "Support/CCArray.h"
#include "ccGLStateCache.h"
#include "ccMacros.h"

OBJECT_DEFINE_CLASS(CCSprite, CCNode)
OBJECT_DEFINE_CLASS(CCPhysicsSprite, CCSprite)

namespace {

// Gives 0 for a null texture, so two null textures compare equal and a null texture binds texture
// 0.
GLuint nameOf(const CCTexture2D* texture) { return texture ? texture->name() : 0; }

// The cast is unchecked: every caller walks the children of a batched sprite, and spriteSubtree
// refuses any subtree that holds a non-sprite before it enters a batch.
inline CCSprite* spriteAt(const ccArray* arr, unsigned index) { return static_cast<CCSprite*>(arr->slots[index]); }

template <class Init>
platform::Ptr<CCSprite> makeSprite(Init init) {
  auto sprite = platform::makeObject<CCSprite>();
  if (!init(sprite.get())) return nullptr;
  return sprite;
}

}  // namespace

// --- Creation

platform::Ptr<CCSprite> CCSprite::node() {
  return makeSprite([](CCSprite* s) { return s->init(); });
}

platform::Ptr<CCSprite> CCSprite::spriteWithTexture(CCTexture2D* texture) {
  // Asserts on a null texture, because the one-argument initWithTexture reads the texture's
  // content size.
  return makeSprite([&](CCSprite* s) { return s->initWithTexture(texture); });
}

platform::Ptr<CCSprite> CCSprite::spriteWithTexture(CCTexture2D* texture, CGRect rect) {
  return makeSprite([&](CCSprite* s) { return s->initWithTexture(texture, rect); });
}

platform::Ptr<CCSprite> CCSprite::spriteWithFile(const std::string& filename) {
  return makeSprite([&](CCSprite* s) { return s->initWithFile(filename); });
}

platform::Ptr<CCSprite> CCSprite::spriteWithFile(const std::string& filename, CGRect rect) {
  return makeSprite([&](CCSprite* s) { return s->initWithFile(filename, rect); });
}

platform::Ptr<CCSprite> CCSprite::spriteWithSpriteFrame(CCSpriteFrame* frame) {
  return makeSprite([&](CCSprite* s) { return s->initWithSpriteFrame(frame); });
}

platform::Ptr<CCSprite> CCSprite::spriteWithSpriteFrameName(const std::string& name) {
  // The lookup is checked here so that the assertion message names the missing frame.
  CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
  if (!frame) CCAssert(false, platform::format("Invalid spriteFrameName: %s", name.c_str()));
  return spriteWithSpriteFrame(frame);
}

platform::Ptr<CCSprite> CCSprite::spriteWithCGImage(const platform::CGImage* image, const std::string& key) {
  return makeSprite([&](CCSprite* s) { return s->initWithCGImage(image, key); });
}

CCSprite::CCSprite() = default;
CCSprite::~CCSprite() = default;

// A null texture with a zero rect gives an empty sprite with no texture; setTextureCoords then
// returns early and leaves its texture coordinates at zero.
bool CCSprite::init() { return initWithTexture(nullptr, CGRectZero); }

// The order matters. Fields are reset first, with batchNode_ cleared, so that setTexture takes the
// self-render path. setTexture may then replace the blend function and the opacityModifyRGB_ just
// set, through updateBlendFunc. setTextureRect needs texture_ in place to compute texture
// coordinates. setBatchNode(nullptr) runs last and writes the local corners. With a null texture,
// setTexture returns early because texture_ is already null, so the sprite keeps (GL_ONE,
// GL_ONE_MINUS_SRC_ALPHA) and premultiplies colours.
bool CCSprite::initWithTexture(CCTexture2D* texture, CGRect rect, bool rotated) {
  if (!CCNode::init()) return false;
  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
  dirty_ = recursiveDirty_ = false;
  opacityModifyRGB_ = true;
  opacity_ = 255;
  color_ = colorUnmodified_ = ccWHITE;
  blendFunc_ = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  flipX_ = flipY_ = false;
  anchorPoint_ = CGPointMake(0.5f, 0.5f);
  offsetPosition_ = CGPointZero;
  hasChildren_ = false;
  // Must be cleared before setTexture: on a re-init of a batched sprite, setTexture would
  // otherwise only assert and would keep the old texture.
  batchNode_ = nullptr;

  // Zeroes positions and texture coordinates. The colours are then set to opaque white, which
  // matches opacity_ 255 and ccWHITE.
  std::memset(static_cast<void*>(&quad_), 0, sizeof(quad_));
  const ccColor4B white{255, 255, 255, 255};
  quad_.bl.colors = quad_.br.colors = quad_.tl.colors = quad_.tr.colors = white;

  setTexture(texture);
  // Passing rect.size as the untrimmed size makes the content size equal to the rect, so the
  // centring term in offsetPosition_ is zero.
  setTextureRect(rect, rotated, rect.size);
  setBatchNode(nullptr);
  return true;
}

bool CCSprite::initWithTexture(CCTexture2D* texture, CGRect rect) { return initWithTexture(texture, rect, false); }

bool CCSprite::initWithTexture(CCTexture2D* texture) {
  CCAssert(texture != nullptr, "Invalid texture for sprite");
  CGRect rect = CGRectZero;
  // Shows the whole texture: a rect at the origin, the size of the texture's content.
  rect.size = texture->contentSize();
  return initWithTexture(texture, rect);
}

bool CCSprite::initWithFile(const std::string& filename) {
  CCAssert(!filename.empty(), "Invalid filename for sprite");
  platform::Ptr<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(filename);
  // addImage gives null when the image cannot be loaded; the init then fails and the factory
  // returns null.
  if (!texture) return false;
  CGRect rect = CGRectZero;
  rect.size = texture->contentSize();
  return initWithTexture(texture.get(), rect);
}

bool CCSprite::initWithFile(const std::string& filename, CGRect rect) {
  CCAssert(!filename.empty(), "Invalid filename for sprite");
  platform::Ptr<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(filename);
  if (!texture) return false;
  return initWithTexture(texture.get(), rect);
}

bool CCSprite::initWithSpriteFrame(CCSpriteFrame* frame) {
  CCAssert(frame != nullptr, "Invalid spriteFrame for sprite");
  // The plain init knows only the frame's texture and rect. setDisplayFrame then applies the
  // frame's offset, rotation and untrimmed size. The result of the init is returned even though
  // setDisplayFrame runs whatever that result is.
  const bool ok = initWithTexture(frame->texture(), frame->rect());
  setDisplayFrame(frame);
  return ok;
}

bool CCSprite::initWithSpriteFrameName(const std::string& name) {
  CCAssert(!name.empty(), "Invalid spriteFrameName for sprite");
  return initWithSpriteFrame(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name));
}

bool CCSprite::initWithCGImage(const platform::CGImage* image, const std::string& key) {
  CCAssert(image != nullptr, "Invalid CGImageRef for sprite");
  platform::Ptr<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addCGImage(image, &key);
  CGRect rect = CGRectZero;
  // If the cache gives no texture, the rect stays zero and the init still succeeds, with a sprite
  // that has no texture.
  if (texture) rect.size = texture->contentSize();
  return initWithTexture(texture.get(), rect);
}

std::string CCSprite::description() const {
  // The atlas index is printed as a signed 32-bit value, so CCSpriteIndexNotInitialized shows as
  // -1.
  return platform::format("<%s = %p | Rect = (%.2f,%.2f,%.2f,%.2f) | tag = %ld | atlasIndex = %ld>",
                          classInfo()->name().c_str(), static_cast<const void*>(this), rect_.origin.x, rect_.origin.y,
                          rect_.size.width, rect_.size.height, static_cast<long>(tag_),
                          static_cast<long>(static_cast<int32_t>(atlasIndex_)));
}

// --- Batch

void CCSprite::setBatchNode(CCSpriteBatchNode* batchNode) {
  // The batch pointer is not retained; the batch node's destructor and
  // removeAllChildrenWithCleanup set it back to null.
  batchNode_ = batchNode;
  // Returning to self-render: the quad may still hold batch-space corners, so it is rewritten in
  // local space, and the atlas slot is forgotten.
  if (!batchNode) {
    atlasIndex_ = CCSpriteIndexNotInitialized;
    textureAtlas_ = nullptr;
    dirty_ = recursiveDirty_ = false;
    setLocalCorners();
  } else {
    // Identity until the first updateTransform computes the real sprite-to-batch transform.
    transformToBatch_ = CGAffineTransformIdentity;
    textureAtlas_ = batchNode->textureAtlas();
  }
}

// Example: offset (2,3) and a 10x20 rect give bl (2,3), br (12,3), tl (2,23) and tr (12,23).
void CCSprite::setLocalCorners() {
  const float x1 = offsetPosition_.x, y1 = offsetPosition_.y;
  const float x2 = x1 + rect_.size.width, y2 = y1 + rect_.size.height;
  quad_.bl.vertices = vertex3(x1, y1, 0);
  quad_.br.vertices = vertex3(x2, y1, 0);
  quad_.tl.vertices = vertex3(x1, y2, 0);
  quad_.tr.vertices = vertex3(x2, y2, 0);
}

// Called by the batch's draw for each top-level child. It recurses into the children whether or
// not this sprite was dirty, so a dirty child under a clean parent is still written.
void CCSprite::updateTransform() {
  CCAssert(batchNode_ != nullptr,
           "updateTransform is only valid when CCSprite is being rendered using an CCSpriteBatchNode");
  // dirty() is virtual; CCPhysicsSprite always returns true, so its quad is recomputed at every
  // draw.
  if (dirty()) {
    CCSprite* spriteParent = nullptr;
    // Only a sprite or the batch itself can be the parent; with the batch as parent, parent space
    // is already batch space.
    if (parent_ && parent_ != batchNode_) {
      spriteParent = dynamic_cast<CCSprite*>(parent_);
      CCAssert(spriteParent != nullptr, "Logic error in CCSprite. Parent must be a CCSprite");
    }
    // A hidden sprite keeps its atlas slot but collapses all four corners to the origin, so it
    // draws nothing. shouldBeHidden_ carries the hiding down to its descendants.
    if (!visible_ || (spriteParent && spriteParent->shouldBeHidden_)) {
      quad_.br.vertices = quad_.tl.vertices = quad_.tr.vertices = quad_.bl.vertices = vertex3(0, 0, 0);
      shouldBeHidden_ = true;
      textureAtlas_->updateQuad(&quad_, atlasIndex_);
    } else {
      shouldBeHidden_ = false;
      // The parent's transformToBatch_ is current because the parent runs this method before it
      // recurses into its children.
      const CGAffineTransform t =
          spriteParent ? CGAffineTransformConcat(nodeToParentTransform(), spriteParent->transformToBatch_)
                       : nodeToParentTransform();
      transformToBatch_ = t;
      writeBatchQuad(t);
    }
    // Cleared only after the write, so the quad is not recomputed until a setter marks it dirty
    // again.
    dirty_ = recursiveDirty_ = false;
  }
  if (hasChildren_) {
    const ccArray* arr = children_->data;
    for (unsigned i = 0; i < arr->count; ++i) spriteAt(arr, i)->updateTransform();
  }
}

// Applies x' = a*x + c*y + tx and y' = b*x + d*y + ty to each corner. Example: a pure translation
// (100,50), a zero offset and a 10x20 rect give bl (100,50) and tr (110,70). Every corner takes z
// from vertexZ_.
void CCSprite::writeBatchQuad(const CGAffineTransform& t) {
  const float x1 = offsetPosition_.x, y1 = offsetPosition_.y;
  const float x2 = x1 + rect_.size.width, y2 = y1 + rect_.size.height;
  const float z = vertexZ_;
  const float tlx = t.a * x1 + t.c * y2 + t.tx, tly = t.b * x1 + t.d * y2 + t.ty;
  const float blx = t.a * x1 + t.c * y1 + t.tx, bly = t.b * x1 + t.d * y1 + t.ty;
  const float trx = t.a * x2 + t.c * y2 + t.tx, try_ = t.b * x2 + t.d * y2 + t.ty;
  const float brx = t.a * x2 + t.c * y1 + t.tx, bry = t.b * x2 + t.d * y1 + t.ty;
  quad_.tl.vertices = vertex3(tlx, tly, z);
  quad_.bl.vertices = vertex3(blx, bly, z);
  quad_.tr.vertices = vertex3(trx, try_, z);
  quad_.br.vertices = vertex3(brx, bry, z);
  // The atlas slot gets the same quad, written field by field from the values
  // in hand: copying quad_ whole right after storing its corners would read
  // back stores the processor has not yet committed, and stall.
  ccV3F_C4B_T2F_Quad* slot = textureAtlas_->quadToUpdate(atlasIndex_);
  // Colours and texture coordinates come from the sprite's own corners, which updateColor and
  // setTextureCoords keep current.
  auto corner = [z](const ccV3F_C4B_T2F& own, ccV3F_C4B_T2F& out, float x, float y) {
    out.vertices = vertex3(x, y, z);
    out.colors = own.colors;
    out.texCoords = own.texCoords;
  };
  corner(quad_.tl, slot->tl, tlx, tly);
  corner(quad_.bl, slot->bl, blx, bly);
  corner(quad_.tr, slot->tr, trx, try_);
  corner(quad_.br, slot->br, brx, bry);
}

// Walks the sprite children depth-first. It is reached only through markTransformDirty, so only
// for batched sprites.
void CCSprite::setDirtyRecursively(bool dirty) {
  dirty_ = recursiveDirty_ = dirty;
  if (hasChildren_) {
    const ccArray* arr = children_->data;
    for (unsigned i = 0; i < arr->count; ++i) spriteAt(arr, i)->setDirtyRecursively(true);
  }
}

// Each ancestor's own call walks on upward and sets that ancestor's flag, so the later calls in
// this loop return at once. The walk stops at the batch node or at the first ancestor that is not
// a sprite.
void CCSprite::setReorderChildDirtyRecursively() {
  if (isReorderChildDirty_) return;
  isReorderChildDirty_ = true;
  for (CCNode* node = parent_; node && node != batchNode_; node = node->parent()) {
    auto* sprite = dynamic_cast<CCSprite*>(node);
    if (!sprite) break;
    sprite->setReorderChildDirtyRecursively();
  }
}

void CCSprite::markTransformDirty() {
  // A self-rendered sprite needs nothing, because draw uses the node transform directly. A set
  // recursiveDirty_ means the subtree is already marked, so repeated setters before the next draw
  // cost O(1).
  if (!batchNode_ || recursiveDirty_) return;
  recursiveDirty_ = dirty_ = true;
  if (hasChildren_) setDirtyRecursively(true);
}

// --- Geometry

void CCSprite::setTextureRect(CGRect rect) { setTextureRect(rect, false, rect.size); }

// rectRotated_ must be set before setTextureCoords reads it. The trimmed rect is centred in the
// content size, plus the frame's offset mirrored by the flips. Example: content 100x80, rect 60x40
// and offset (5,-3) give offsetPosition_ (25,17); with flipX_ set it is (15,17).
void CCSprite::setTextureRect(CGRect rect, bool rotated, CGSize untrimmedSize) {
  rectRotated_ = rotated;
  setContentSize(untrimmedSize);
  setVertexRect(rect);
  setTextureCoords(rect);

  CGPoint relativeOffset = unflippedOffsetPositionFromCenter_;
  if (flipX_) relativeOffset.x = -relativeOffset.x;
  if (flipY_) relativeOffset.y = -relativeOffset.y;
  offsetPosition_.x = relativeOffset.x + (contentSize_.width - rect_.size.width) / 2;
  offsetPosition_.y = relativeOffset.y + (contentSize_.height - rect_.size.height) / 2;

  // A batched sprite gets batch-space corners at the next updateTransform; a self-rendered one
  // gets local corners now.
  if (batchNode_)
    dirty_ = true;
  else
    setLocalCorners();
}

// The rect is converted from points to pixels and divided by the texture's pixel size. Example:
// factor 1 and rect (32,0,16,16) in a 128x64 texture give left 0.25, right 0.375, top 0 and bottom
// 0.25. A batched sprite uses the atlas texture.
void CCSprite::setTextureCoords(CGRect rect) {
  const float k = ccPointsToPixelsFactor;
  const float x = rect.origin.x * k, y = rect.origin.y * k;
  const float w = rect.size.width * k, h = rect.size.height * k;
  const CCTexture2D* tex = batchNode_ ? textureAtlas_->texture() : texture_.get();
  if (!tex) return;
  const float W = static_cast<float>(tex->pixelsWide());
  const float H = static_cast<float>(tex->pixelsHigh());

  float left, right, top, bottom;
  // A rotated region is stored turned a quarter in the texture: the width spans the vertical axis
  // and the height the horizontal. So w and h trade places, each flip swaps the other pair of
  // edges, and the corners map turned by a quarter.
  if (rectRotated_) {
    left = x / W;
    right = (x + h) / W;
    top = y / H;
    bottom = (y + w) / H;
    if (flipX_) std::swap(top, bottom);
    if (flipY_) std::swap(left, right);
    quad_.bl.texCoords = tex2(left, top);
    quad_.br.texCoords = tex2(left, bottom);
    quad_.tl.texCoords = tex2(right, top);
    quad_.tr.texCoords = tex2(right, bottom);
  } else {
    left = x / W;
    right = (x + w) / W;
    top = y / H;
    bottom = (y + h) / H;
    if (flipX_) std::swap(left, right);
    if (flipY_) std::swap(top, bottom);
    quad_.bl.texCoords = tex2(left, bottom);
    quad_.br.texCoords = tex2(right, bottom);
    quad_.tl.texCoords = tex2(left, top);
    quad_.tr.texCoords = tex2(right, top);
  }
}

void CCSprite::setFlipX(bool flip) {
  // The early return skips a rebuild. Otherwise the rect, rotation and content size are reapplied
  // unchanged, and only the texture coordinates and offsetPosition_ change.
  if (flipX_ == flip) return;
  flipX_ = flip;
  setTextureRect(rect_, rectRotated_, contentSize_);
}

void CCSprite::setFlipY(bool flip) {
  if (flipY_ == flip) return;
  flipY_ = flip;
  setTextureRect(rect_, rectRotated_, contentSize_);
}

// --- Colour

void CCSprite::updateColor() {
  // opacity_ becomes the alpha of all four corners.
  const ccColor4B c{color_.r, color_.g, color_.b, opacity_};
  quad_.bl.colors = quad_.br.colors = quad_.tl.colors = quad_.tr.colors = c;
  // A batched sprite with an atlas slot updates that slot at once. Without a slot it is marked
  // dirty, and updateTransform copies the colours when it writes the quad.
  if (batchNode_) {
    if (atlasIndex_ != CCSpriteIndexNotInitialized)
      textureAtlas_->updateQuad(&quad_, atlasIndex_);
    else
      dirty_ = true;
  }
}

void CCSprite::setColor(ccColor3B color) {
  // colorUnmodified_ keeps the colour as given, so that color() and later opacity changes start
  // from it rather than from a premultiplied value.
  colorUnmodified_ = color_ = color;
  if (opacityModifyRGB_) {
    auto premultiply = [this](uint8_t channel) {
      // Example: channel 200 at opacity 128 gives 200*128/255 = 100.39, stored as 100.
      return static_cast<uint8_t>(static_cast<float>(channel * opacity_) / 255.0f);
    };
    color_ = ccColor3B{premultiply(color.r), premultiply(color.g), premultiply(color.b)};
  }
  updateColor();
}

ccColor3B CCSprite::color() const { return opacityModifyRGB_ ? colorUnmodified_ : color_; }

void CCSprite::setOpacity(uint8_t opacity) {
  opacity_ = opacity;
  // In premultiply mode setColor recomputes color_ from the kept colour for the new opacity.
  // updateColor then writes the new alpha in either mode.
  if (opacityModifyRGB_) setColor(colorUnmodified_);
  updateColor();
}

void CCSprite::setOpacityModifyRGB(bool modify) {
  // Reads the colour under the old mode, where color() gives the colour as set in either mode, so
  // that switching modes keeps that colour and only changes whether it is premultiplied.
  const ccColor3B current = color();
  opacityModifyRGB_ = modify;
  setColor(current);
}

// --- Texture and blending

void CCSprite::setTexture(CCTexture2D* texture) {
  // A batched sprite cannot change its texture: the call only asserts that the texture matches the
  // batch's, and texture_ is left as it was.
  if (batchNode_) {
    CCAssert(nameOf(texture) == nameOf(batchNode_->texture()),
             "CCSprite: Batched sprites should use the same texture as the batchnode");
    return;
  }
  // Setting the same texture again skips updateBlendFunc, so a custom blend function survives.
  if (texture_.get() == texture) return;
  texture_ = texture;
  updateBlendFunc();
}

void CCSprite::updateBlendFunc() {
  CCAssert(batchNode_ == nullptr,
           "CCSprite: updateBlendFunc doesn't work when the sprite is rendered using a CCSpriteBatchNode");
  // A null texture counts as not premultiplied. The choice also sets opacityModifyRGB_, which
  // re-runs setColor.
  if (!texture_ || !texture_->hasPremultipliedAlpha()) {
    blendFunc_ = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    setOpacityModifyRGB(false);
  } else {
    blendFunc_ = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    setOpacityModifyRGB(true);
  }
}

// --- Frames

void CCSprite::setDisplayFrame(CCSpriteFrame* frame) {
  // The offset must be stored before setTextureRect, because it feeds offsetPosition_.
  unflippedOffsetPositionFromCenter_ = frame->offset();
  CCTexture2D* newTexture = frame->texture();
  // Textures are compared by GL name, so an equal texture does not reach setTexture, which only
  // asserts for a batched sprite.
  if (nameOf(newTexture) != nameOf(texture_.get())) setTexture(newTexture);
  rectRotated_ = frame->rotated();
  setTextureRect(frame->rect(), rectRotated_, frame->originalSize());
}

platform::Ptr<CCSpriteFrame> CCSprite::displayFrame() {
  // Each call builds a new frame with rect, offset and size scaled into pixels.
  const float k = ccPointsToPixelsFactor;
  return CCSpriteFrame::frameWithTexture(
      texture_.get(), CGRectMake(rect_.origin.x * k, rect_.origin.y * k, rect_.size.width * k, rect_.size.height * k),
      rectRotated_, CGPointMake(unflippedOffsetPositionFromCenter_.x * k, unflippedOffsetPositionFromCenter_.y * k),
      CGSizeMake(contentSize_.width * k, contentSize_.height * k));
}

bool CCSprite::isFrameDisplayed(CCSpriteFrame* frame) {
  // Rotation and untrimmed size are not compared, so frames that differ only in those count as
  // displayed.
  return CGRectEqualToRect(frame->rect(), rect_) && nameOf(frame->texture()) == nameOf(texture()) &&
         CGPointEqualToPoint(frame->offset(), unflippedOffsetPositionFromCenter_);
}

void CCSprite::setDisplayFrameWithAnimationName(const std::string& animationName, int index) {
  CCAssert(!animationName.empty(), "CCSprite#setDisplayFrameWithAnimationName. animationName must not be nil");
  CCAnimation* animation = CCAnimationCache::sharedAnimationCache()->animationByName(animationName);
  CCAssert(animation != nullptr, "CCSprite#setDisplayFrameWithAnimationName: Frame not found");
  CCAssert(index >= 0, "CCSprite#setDisplayFrame. Invalid frame");
  // The index is cast to unsigned only after it has been asserted non-negative.
  auto* entry = static_cast<CCAnimationFrame*>(animation->frames()->objectAtIndex(static_cast<unsigned>(index)));
  CCAssert(entry != nullptr, "CCSprite#setDisplayFrame. Invalid frame");
  setDisplayFrame(entry->spriteFrame());
}

// --- Drawing

void CCSprite::draw() {
  // Self-render only: a batched sprite's quad holds batch-space corners and is drawn by the batch.
  CCAssert(batchNode_ == nullptr,
           "If CCSprite is being rendered by CCSpriteBatchNode, CCSprite#draw SHOULD NOT be called");
  glStateEnableServerState(glServerState_);
  if (!shaderProgram_) CCAssert(false, platform::format("No shader program set for node: %s", description().c_str()));
  shaderProgram_->use();
  shaderProgram_->setUniformsForBuiltins();

  glStateBlendFunc(blendFunc_.src, blendFunc_.dst);
  glStateBindTexture2D(nameOf(texture_.get()));
  glStateEnableVertexAttribs(kCCAttribFlagPosColorTex);

  // The attributes are read from client memory, interleaved in quad_ at one ccV3F_C4B_T2F per
  // vertex from tl, and the four corners are drawn as a triangle strip.
  constexpr GLsizei stride = sizeof(ccV3F_C4B_T2F);
  const auto* base = reinterpret_cast<const uint8_t*>(&quad_.tl);
  glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                        base + offsetof(ccV3F_C4B_T2F, vertices));
  glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                        base + offsetof(ccV3F_C4B_T2F, texCoords));
  // Colours are unsigned bytes normalised to 0..1 (GL_TRUE).
  glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        base + offsetof(ccV3F_C4B_T2F, colors));
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  CHECK_GL_ERROR_DEBUG("-[CCSprite draw]");
  ++ccDrawCallCount;
}

// --- Children

void CCSprite::addChild(CCNode* child, int z, int tag) {
  CCAssert(child != nullptr, "Argument must be non-nil");
  // A batched sprite can take only sprites on the batch texture. The child's subtree is appended
  // at the end of the atlas, and the reorder flags make the batch move it into place at its next
  // sort.
  if (batchNode_) {
    auto* childSprite = dynamic_cast<CCSprite*>(child);
    CCAssert(childSprite != nullptr, "CCSprite only supports CCSprites as children when using CCSpriteBatchNode");
    CCAssert(nameOf(childSprite->texture()) == nameOf(textureAtlas_->texture()),
             "CCSprite is not using the same texture id");
    batchNode_->appendChild(childSprite);
    if (!isReorderChildDirty_) setReorderChildDirtyRecursively();
  }
  CCNode::addChild(child, z, tag);
  // hasChildren_ lets updateTransform, setDirtyRecursively and markTransformDirty skip the walk
  // over children.
  hasChildren_ = true;
}

void CCSprite::reorderChild(CCNode* child, int z) {
  CCAssert(child != nullptr, "Child must be non-nil");
  CCAssert(children_ && children_->containsObject(child), "Child doesn't belong to Sprite");
  if (z == child->zOrder()) return;
  // The flag check stops the batch being told again before its next sort.
  if (batchNode_ && !isReorderChildDirty_) {
    setReorderChildDirtyRecursively();
    batchNode_->reorderBatch(true);
  }
  CCNode::reorderChild(child, z);
}

void CCSprite::removeChild(CCNode* child, bool cleanup) {
  // Only a child's quad may go: the batch removes the quad at the argument's index.
  if (batchNode_ && child && children_ && children_->containsObject(child))
    batchNode_->removeSpriteFromAtlas(static_cast<CCSprite*>(child));
  CCNode::removeChild(child, cleanup);
  // Recomputed rather than cleared, since other children may remain.
  hasChildren_ = children_ && children_->count() > 0;
}

void CCSprite::removeAllChildrenWithCleanup(bool cleanup) {
  // removeSpriteFromAtlas recurses, so each child's whole subtree leaves the atlas; it must run
  // while the children are still held.
  if (batchNode_ && children_) {
    const ccArray* arr = children_->data;
    for (unsigned i = 0; i < arr->count; ++i) batchNode_->removeSpriteFromAtlas(spriteAt(arr, i));
  }
  CCNode::removeAllChildrenWithCleanup(cleanup);
  hasChildren_ = false;
}

void CCSprite::sortAllChildren() {
  // Nothing to do unless a child was added or reordered since the last sort.
  if (!isReorderChildDirty_) return;
  if (children_) {
    CCNode::sortAllChildren();
    // A batched sprite sorts its whole subtree now, because the batch then renumbers the atlas
    // depth-first over every descendant.
    if (batchNode_) {
      const ccArray* arr = children_->data;
      for (unsigned i = 0; i < arr->count; ++i) spriteAt(arr, i)->sortAllChildren();
    }
  }
  isReorderChildDirty_ = false;
}

// --- Transform setters: a batched sprite recomputes its quad at the next draw.

void CCSprite::setPosition(CGPoint position) {
  // Each transform setter calls markTransformDirty after the base setter, so a batched sprite
  // recomputes its corners at the next batch draw.
  CCNode::setPosition(position);
  markTransformDirty();
}

void CCSprite::setRotation(float degrees) {
  CCNode::setRotation(degrees);
  markTransformDirty();
}

void CCSprite::setRotationX(float degrees) {
  CCNode::setRotationX(degrees);
  markTransformDirty();
}

void CCSprite::setRotationY(float degrees) {
  CCNode::setRotationY(degrees);
  markTransformDirty();
}

void CCSprite::setSkewX(float degrees) {
  CCNode::setSkewX(degrees);
  markTransformDirty();
}

void CCSprite::setSkewY(float degrees) {
  CCNode::setSkewY(degrees);
  markTransformDirty();
}

void CCSprite::setScaleX(float scale) {
  CCNode::setScaleX(scale);
  markTransformDirty();
}

void CCSprite::setScaleY(float scale) {
  CCNode::setScaleY(scale);
  markTransformDirty();
}

void CCSprite::setScale(float scale) {
  CCNode::setScale(scale);
  markTransformDirty();
}

void CCSprite::setVertexZ(float z) {
  CCNode::setVertexZ(z);
  markTransformDirty();
}

void CCSprite::setAnchorPoint(CGPoint anchorPoint) {
  CCNode::setAnchorPoint(anchorPoint);
  markTransformDirty();
}

void CCSprite::setIgnoreAnchorPointForPosition(bool ignore) {
  // Rejected only for batched sprites; a self-rendered sprite passes it on to the node.
  CCAssert(batchNode_ == nullptr, "ignoreAnchorPointForPosition is invalid in CCSprite");
  CCNode::setIgnoreAnchorPointForPosition(ignore);
}

void CCSprite::setVisible(bool visible) {
  // A batched sprite hides by collapsing its quad in updateTransform, so a change in visibility
  // must mark it dirty too.
  CCNode::setVisible(visible);
  markTransformDirty();
}
