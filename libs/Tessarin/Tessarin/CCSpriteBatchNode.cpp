/*
 * Draws many sprites that share one texture with one atlas draw call. descendants_ lists every
 * sprite in the batch, in step with the atlas, so that entry i owns quad i and has atlasIndex i;
 * appendSubtree, insertSubtree, removeSpriteFromAtlas and swap keep the two arrays and the indices
 * matching. visit sorts, then draw has each top-level sprite write its quad through
 * updateTransform before the atlas draws them all. sortAllChildren renumbers depth-first, putting
 * each sprite after its negative-z children and before the others. Sprites placed with
 * addQuadFromSprite are kept out of descendants_ and are recorded in quadSprites_, so that
 * destruction and removeAllChildrenWithCleanup can detach them.
 */
#include "CCSpriteBatchNode.h"

#include <GLES2/gl2.h>

#include "CCGLProgram.h"
#include "CCGrid.h"
#include "CCShaderCache.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "CCTextureAtlas.h"
#include "CCTextureCache.h"
#include "Support/CCArray.h"
#include "Support/kmGL.h"
#include "ccGLStateCache.h"
#include "ccMacros.h"

OBJECT_DEFINE_CLASS(CCSpriteBatchNode, CCNode)

namespace {

// Gives 0 for a null texture, so null textures compare equal.
GLuint nameOf(const CCTexture2D* texture) { return texture ? texture->name() : 0; }

inline CCSprite* spriteAt(const ccArray* arr, unsigned index) { return static_cast<CCSprite*>(arr->slots[index]); }

// The first node of the sprite's subtree, the sprite excluded, that is not a
// CCSprite; null when there is none.
const CCNode* firstNodeThatIsNotASprite(const CCSprite* sprite) {
  CCArray* children = sprite->children();
  if (!children) return nullptr;
  for (platform::Object* object : *children) {
    auto* child = static_cast<CCNode*>(object);
    auto* childSprite = dynamic_cast<CCSprite*>(child);
    if (!childSprite) return child;
    if (const CCNode* found = firstNodeThatIsNotASprite(childSprite)) return found;
  }
  return nullptr;
}

}  // namespace

// A sprite brings its whole subtree into the batch, which walks it as
// sprites: anything else below it is refused before the batch changes.
CCSprite* CCSpriteBatchNode::spriteSubtree(CCNode* node) {
  CCAssert(node != nullptr, "Argument must be non-nil");
  auto* sprite = dynamic_cast<CCSprite*>(node);
  CCAssert(sprite != nullptr, "CCSpriteBatchNode only supports CCSprites as children");
  if (const CCNode* other = firstNodeThatIsNotASprite(sprite)) {
    CCAssert(false, platform::format("CCSpriteBatchNode only supports CCSprites as children: %s below %s is not one",
                                     other->description().c_str(), sprite->description().c_str()));
  }
  return sprite;
}

platform::Ptr<CCSpriteBatchNode> CCSpriteBatchNode::batchNodeWithTexture(CCTexture2D* texture, unsigned capacity) {
  auto node = platform::makeObject<CCSpriteBatchNode>();
  if (!node->initWithTexture(texture, capacity)) return nullptr;
  return node;
}

platform::Ptr<CCSpriteBatchNode> CCSpriteBatchNode::batchNodeWithFile(const std::string& file, unsigned capacity) {
  auto node = platform::makeObject<CCSpriteBatchNode>();
  if (!node->initWithFile(file, capacity)) return nullptr;
  return node;
}

CCSpriteBatchNode::CCSpriteBatchNode() = default;

CCSpriteBatchNode::~CCSpriteBatchNode() {
  // Sprites do not retain their batch: one that outlives it must not keep
  // pointers to it and its atlas, so every descendant returns to self-render.
  if (descendants_) {
    for (platform::Object* object : *descendants_) static_cast<CCSprite*>(object)->setBatchNode(nullptr);
  }
  detachQuadSprites();
}

// Detaches the sprites placed by addQuadFromSprite, which descendants_ does not list.
void CCSpriteBatchNode::detachQuadSprites() {
  // A sprite since placed on another node is that node's.
  for (auto& [sprite, kept] : quadSprites_) {
    if (sprite->batchNode() == this) sprite->setBatchNode(nullptr);
  }
  quadSprites_.clear();
}

// An empty texture object and capacity 0; the atlas grows when the first quad arrives.
bool CCSpriteBatchNode::init() { return initWithTexture(platform::makeObject<CCTexture2D>().get(), 0); }

bool CCSpriteBatchNode::initWithFile(const std::string& file, unsigned capacity) {
  platform::Ptr<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(file);
  // Any failure of this init comes from initWithTexture, which fails when the atlas cannot be
  // created.
  return initWithTexture(texture.get(), capacity);
}

bool CCSpriteBatchNode::initWithTexture(CCTexture2D* texture, unsigned capacity) {
  if (!CCNode::init()) return false;
  blendFunc_ = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  // The atlas must exist before updateBlendFunc, which reads the atlas texture.
  textureAtlas_ = CCTextureAtlas::textureAtlasWithTexture(texture, capacity);
  if (!textureAtlas_) return false;
  updateBlendFunc();
  children_ = CCArray::arrayWithCapacity(capacity);
  descendants_ = CCArray::arrayWithCapacity(capacity);
  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
  return true;
}

std::string CCSpriteBatchNode::description() const {
  return platform::format("<%s = %p | Tag = %ld>", classInfo()->name().c_str(), static_cast<const void*>(this),
                          static_cast<long>(tag_));
}

// --- Drawing

void CCSpriteBatchNode::visit() {
  // Replaces the node's visit: the children are not visited one by one, because draw renders them
  // all through the atlas.
  CCAssert(parent_ != nullptr, "CCSpriteBatchNode should NOT be root node");
  if (!visible_) return;
  kmGLPushMatrix();
  const bool gridActive = grid_ && grid_->active();
  if (gridActive) {
    grid_->beforeDraw();
    transformAncestors();
  }
  // Sorting comes first, so atlas indices match the z order before any quad is written.
  sortAllChildren();
  transform();
  draw();
  if (gridActive) grid_->afterDraw(this);
  kmGLPopMatrix();
  // Reset after each visit, as updateAtlasIndex does for every sprite it places.
  orderOfArrival_ = 0;
}

void CCSpriteBatchNode::draw() {
  // An empty atlas changes no GL state.
  if (textureAtlas_->totalQuads() == 0) return;
  glStateEnableServerState(glServerState_);
  if (!shaderProgram_) CCAssert(false, platform::format("No shader program set for node: %s", description().c_str()));
  shaderProgram_->use();
  shaderProgram_->setUniformsForBuiltins();

  const ccArray* arr = children_->data;
  // Only the top-level children are called; each recurses into its own, so every quad is current
  // before drawQuads.
  for (unsigned i = 0; i < arr->count; ++i) spriteAt(arr, i)->updateTransform();

  glStateBlendFunc(blendFunc_.src, blendFunc_.dst);
  textureAtlas_->drawQuads();
}

// --- Children

void CCSpriteBatchNode::addChild(CCNode* child, int z, int tag) {
  // The whole subtree is checked before anything changes. It is appended at the end of the atlas,
  // and the reorder flag set by appendSubtree moves it into z order at the next visit.
  CCSprite* sprite = spriteSubtree(child);
  CCAssert(nameOf(sprite->texture()) == nameOf(textureAtlas_->texture()), "CCSprite is not using the same texture id");
  CCNode::addChild(child, z, tag);
  appendSubtree(sprite);
}

void CCSpriteBatchNode::reorderChild(CCNode* child, int z) {
  CCAssert(child != nullptr, "Child must be non-nil");
  CCAssert(children_->containsObject(child), "Child doesn't belong to Sprite");
  if (z == child->zOrder()) return;
  CCNode::reorderChild(child, z);
}

void CCSpriteBatchNode::removeChild(CCNode* child, bool cleanup) {
  if (child == nullptr) return;
  CCAssert(children_->containsObject(child), "CCSpriteBatchNode doesn't contain the sprite. Can't remove it");
  // The quad leaves the atlas while the sprite is still a child, so it is still alive.
  removeSpriteFromAtlas(static_cast<CCSprite*>(child));
  CCNode::removeChild(child, cleanup);
}

void CCSpriteBatchNode::removeChildAtIndex(unsigned index, bool cleanup) {
  removeChild(static_cast<CCNode*>(children_->objectAtIndex(index)), cleanup);
}

void CCSpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
  // Every descendant returns to self-render first, so a sprite kept elsewhere holds no pointer
  // into this batch.
  for (platform::Object* object : *descendants_) static_cast<CCSprite*>(object)->setBatchNode(nullptr);
  CCNode::removeAllChildrenWithCleanup(cleanup);
  descendants_->removeAllObjects();
  textureAtlas_->removeAllQuads();
  detachQuadSprites();
}

void CCSpriteBatchNode::sortAllChildren() {
  if (!isReorderChildDirty_) return;
  CCNode::sortAllChildren();
  const ccArray* arr = children_->data;
  // Each subtree is sorted first, then one depth-first pass from index 0 moves each quad into its
  // new slot.
  if (arr->count > 0) {
    for (unsigned i = 0; i < arr->count; ++i) spriteAt(arr, i)->sortAllChildren();
    int index = 0;
    for (unsigned i = 0; i < arr->count; ++i) updateAtlasIndex(spriteAt(arr, i), &index);
  }
  isReorderChildDirty_ = false;
}

// Relies on children already sorted by z. Each sprite is placed just before its first child with z
// >= 0, or after all its children when every one is negative. Example: children with z -1, 0 and 2
// give the order child(-1), sprite, child(0), child(2).
void CCSpriteBatchNode::updateAtlasIndex(CCSprite* sprite, int* curIndex) {
  auto place = [this, curIndex](CCSprite* s) {
    const int oldIndex = static_cast<int>(s->atlasIndex());
    s->setAtlasIndex(static_cast<unsigned>(*curIndex));
    s->setOrderOfArrival(0);
    // swap moves the quad and the descendants_ entry from the old slot to the current one, and
    // renumbers the sprite displaced from there.
    if (oldIndex != *curIndex) swap(oldIndex, *curIndex);
    ++*curIndex;
  };
  CCArray* children = sprite->children();
  const unsigned count = children ? children->count() : 0;
  if (count == 0) {
    place(sprite);
    return;
  }
  bool needNewIndex = true;
  const ccArray* arr = children->data;
  // With no negative-z children the sprite goes first; needNewIndex then stops the loop placing it
  // again.
  if (spriteAt(arr, 0)->zOrder() >= 0) {
    place(sprite);
    needNewIndex = false;
  }
  for (unsigned i = 0; i < arr->count; ++i) {
    CCSprite* child = spriteAt(arr, i);
    if (needNewIndex && child->zOrder() >= 0) {
      place(sprite);
      needNewIndex = false;
    }
    updateAtlasIndex(child, curIndex);
  }
  if (needNewIndex) place(sprite);
}

// The moving sprite has already been given newIndex by place, so only the sprite it displaces is
// renumbered. The moving entry and quad are copied before their slots are overwritten.
void CCSpriteBatchNode::swap(int oldIndex, int newIndex) {
  platform::Object** slots = descendants_->data->slots;
  ccV3F_C4B_T2F_Quad* quads = textureAtlas_->quads();
  platform::Object* movingItem = slots[oldIndex];
  const ccV3F_C4B_T2F_Quad movingQuad = quads[oldIndex];
  static_cast<CCSprite*>(slots[newIndex])->setAtlasIndex(static_cast<unsigned>(oldIndex));
  slots[oldIndex] = slots[newIndex];
  quads[oldIndex] = quads[newIndex];
  slots[newIndex] = movingItem;
  quads[newIndex] = movingQuad;
}

// --- Atlas management

void CCSpriteBatchNode::increaseAtlasCapacity() {
  // Grows by about a third. Example: 29 gives 40; 0 gives 1, since (0+1)*4/3 truncates to 1.
  const unsigned quantity = (textureAtlas_->capacity() + 1) * 4 / 3;
  CCLOG("CCSpriteBatchNode: resizing TextureAtlas capacity from [%lu] to [%lu].",
        static_cast<unsigned long>(textureAtlas_->capacity()), static_cast<unsigned long>(quantity));
  if (!textureAtlas_->resizeCapacity(quantity)) {
    CCLOGWARN("-[CCSpriteBatchNode increaseAtlasCapacity]", "WARNING: Not enough memory to resize the atlas");
    CCAssert(false, "XXX: CCSpriteBatchNode#increaseAtlasCapacity SHALL handle this assert");
  }
}

// Reached from CCSprite::addChild when a batched sprite takes a child.
void CCSpriteBatchNode::appendChild(CCSprite* sprite) { appendSubtree(spriteSubtree(sprite)); }

// Pre-order: the sprite, then each child's subtree, each appended at the end. The quad copied in
// is still the sprite's current quad; setDirty makes the next draw write batch-space corners.
void CCSpriteBatchNode::appendSubtree(CCSprite* sprite) {
  isReorderChildDirty_ = true;
  sprite->setBatchNode(this);
  sprite->setDirty(true);
  // Capacity is grown before the insert, so insertQuad always has a free slot.
  if (textureAtlas_->totalQuads() == textureAtlas_->capacity()) increaseAtlasCapacity();
  ccArrayAddObject(descendants_->data, sprite);
  const unsigned index = descendants_->count() - 1;
  sprite->setAtlasIndex(index);
  const ccV3F_C4B_T2F_Quad quad = sprite->quad();
  textureAtlas_->insertQuad(&quad, index);
  if (CCArray* children = sprite->children()) {
    for (unsigned i = 0; i < children->data->count; ++i) appendSubtree(spriteAt(children->data, i));
  }
}

void CCSpriteBatchNode::insertChild(CCSprite* sprite, unsigned index) { insertSubtree(spriteSubtree(sprite), index); }

// Inserting at index shifts every later quad up by one, so the descendants after it are renumbered
// to keep entry i matching quad i.
void CCSpriteBatchNode::insertSubtree(CCSprite* sprite, unsigned index) {
  sprite->setBatchNode(this);
  sprite->setAtlasIndex(index);
  sprite->setDirty(true);
  if (textureAtlas_->totalQuads() == textureAtlas_->capacity()) increaseAtlasCapacity();
  const ccV3F_C4B_T2F_Quad quad = sprite->quad();
  textureAtlas_->insertQuad(&quad, index);
  ccArrayInsertObjectAtIndex(descendants_->data, sprite, index);
  const ccArray* arr = descendants_->data;
  for (unsigned i = index + 1; i < arr->count; ++i) spriteAt(arr, i)->setAtlasIndex(spriteAt(arr, i)->atlasIndex() + 1);
  if (CCArray* children = sprite->children()) {
    for (unsigned i = 0; i < children->data->count; ++i) {
      CCSprite* child = spriteAt(children->data, i);
      // The slot for each child is computed only after its parent has been placed, because
      // atlasIndexForChild reads the parent's index.
      insertSubtree(child, atlasIndexForChild(child, child->zOrder()));
    }
  }
}

void CCSpriteBatchNode::removeSpriteFromAtlas(CCSprite* sprite) {
  // The quad goes first: setBatchNode(nullptr) resets the sprite's atlasIndex, which is why the
  // entry is then found by searching descendants_.
  textureAtlas_->removeQuadAtIndex(sprite->atlasIndex());
  sprite->setBatchNode(nullptr);
  const unsigned position = descendants_->indexOfObject(sprite);
  if (position != CC_INVALID_INDEX) {
    // The sprite's parent still holds it, so erasing it here cannot destroy it.
    ccArrayEraseObjectAt(descendants_->data, position);
    const ccArray* arr = descendants_->data;
    // Later entries move down one slot, as the atlas quads did, so their indices drop by one.
    for (unsigned i = position; i < arr->count; ++i)
      spriteAt(arr, i)->setAtlasIndex(spriteAt(arr, i)->atlasIndex() - 1);
  }
  if (CCArray* children = sprite->children()) {
    for (unsigned i = 0; i < children->data->count; ++i) removeSpriteFromAtlas(spriteAt(children->data, i));
  }
}

// Numbers a subtree in the same order as updateAtlasIndex: negative-z children, the node, then the
// rest. The batch itself takes no index. It returns the next free index; example: leaf sprites A
// (z -1) and B (z 0) from 0 give A 0 and B 1, and return 2.
unsigned CCSpriteBatchNode::rebuildIndexInOrder(CCNode* node, unsigned index) {
  CCArray* children = node->children();
  if (children) {
    for (platform::Object* object : *children) {
      auto* child = static_cast<CCSprite*>(object);
      if (child->zOrder() < 0) index = rebuildIndexInOrder(child, index);
    }
  }
  if (node != this) {
    static_cast<CCSprite*>(node)->setAtlasIndex(index);
    ++index;
  }
  if (children) {
    for (platform::Object* object : *children) {
      auto* child = static_cast<CCSprite*>(object);
      if (child->zOrder() >= 0) index = rebuildIndexInOrder(child, index);
    }
  }
  return index;
}

unsigned CCSpriteBatchNode::highestAtlasIndexInChild(CCSprite* sprite) {
  CCArray* children = sprite->children();
  if (!children || children->count() == 0) return sprite->atlasIndex();
  // Follows the last child down to a leaf and returns that leaf's index.
  return highestAtlasIndexInChild(static_cast<CCSprite*>(children->lastObject()));
}

unsigned CCSpriteBatchNode::lowestAtlasIndexInChild(CCSprite* sprite) {
  CCArray* children = sprite->children();
  if (!children || children->count() == 0) return sprite->atlasIndex();
  // Follows the first child down to a leaf and returns that leaf's index.
  return lowestAtlasIndexInChild(static_cast<CCSprite*>(children->objectAtIndex(0)));
}

// The slot for a child of z, placed next to its siblings. A first child goes right at its parent's
// slot if z is negative, otherwise just after it. A child whose previous sibling is on the same
// side of zero goes after that sibling's subtree. Otherwise it goes just after the parent.
// Directly under the batch, it goes after the previous sibling's subtree, or at 0.
unsigned CCSpriteBatchNode::atlasIndexForChild(CCSprite* sprite, int z) {
  CCNode* parent = sprite->parent();
  CCArray* brothers = parent->children();
  const unsigned childIndex = brothers->indexOfObject(sprite);
  CCSprite* previous = childIndex > 0 ? static_cast<CCSprite*>(brothers->objectAtIndex(childIndex - 1)) : nullptr;
  if (parent == this) return childIndex == 0 ? 0 : highestAtlasIndexInChild(previous) + 1;
  auto* spriteParent = static_cast<CCSprite*>(parent);
  if (childIndex == 0) return z < 0 ? spriteParent->atlasIndex() : spriteParent->atlasIndex() + 1;
  if ((previous->zOrder() < 0 && z < 0) || (previous->zOrder() >= 0 && z >= 0))
    return highestAtlasIndexInChild(previous) + 1;
  return spriteParent->atlasIndex() + 1;
}

void CCSpriteBatchNode::addQuadFromSprite(CCSprite* sprite, unsigned index) {
  spriteSubtree(sprite);  // updateTransform walks its children as sprites
  // Grows until the index fits and a free slot exists.
  while (index >= textureAtlas_->capacity() || textureAtlas_->capacity() == textureAtlas_->totalQuads())
    increaseAtlasCapacity();
  sprite->setBatchNode(this);
  sprite->setAtlasIndex(index);
  // The sprite joins neither the children nor descendants_; this record lets detachQuadSprites
  // return it to self-render.
  quadSprites_.try_emplace(sprite, sprite);
  const ccV3F_C4B_T2F_Quad quad = sprite->quad();
  textureAtlas_->insertQuad(&quad, index);
  sprite->setDirty(true);
  // Writes the batch-space quad at once instead of waiting for a draw.
  sprite->updateTransform();
}

// z serves as the atlas index. The sprite is inserted before the first descendant whose index is
// at least z, which keeps descendants_ ordered by index. No quad is inserted.
CCSpriteBatchNode* CCSpriteBatchNode::addSpriteWithoutQuad(CCSprite* sprite, unsigned z, int tag) {
  spriteSubtree(sprite);
  sprite->setAtlasIndex(z);
  unsigned position = 0;
  for (platform::Object* object : *descendants_) {
    if (static_cast<CCSprite*>(object)->atlasIndex() >= z) break;
    ++position;
  }
  descendants_->insertObject(sprite, position);
  CCNode::addChild(sprite, static_cast<int>(z), tag);
  reorderBatch(false);
  return this;
}

// --- Texture and blending

CCTexture2D* CCSpriteBatchNode::texture() const { return textureAtlas_->texture(); }

void CCSpriteBatchNode::setTexture(CCTexture2D* texture) {
  textureAtlas_->setTexture(texture);
  // The blend function follows the new texture's premultiplied alpha.
  updateBlendFunc();
}

void CCSpriteBatchNode::updateBlendFunc() {
  // Both ways: a premultiplied texture that replaces a plain one must not keep
  // the plain factors, or alpha would be applied twice.
  const CCTexture2D* texture = textureAtlas_->texture();
  if (!texture || !texture->hasPremultipliedAlpha())
    blendFunc_ = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
  else
    blendFunc_ = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
}

void CCSpriteBatchNode::setTextureAtlas(CCTextureAtlas* atlas) { textureAtlas_ = atlas; }
