/*
 * Draws many particle systems that share one texture through a single atlas and one draw call.
 * Each child system owns a contiguous run of totalParticles quads starting at its atlasIndex. The
 * runs lie in the same order as children_, which is kept sorted by z order. Adding a child opens
 * room for its run, reordering moves the run, and removing deletes it and pads the atlas tail with
 * empty quads; updateAllAtlasIndexes then recomputes every start. Children are linked back through
 * setBatchNode, which is cleared when a system leaves or when the batch is destroyed.
 */
#include "CCParticleBatchNode.h"

#include <GLES2/gl2.h>

#include "CCGLProgram.h"
#include "CCGrid.h"
#include "CCParticleSystem.h"
#include "CCShaderCache.h"
#include "CCTexture2D.h"
#include "CCTextureAtlas.h"
#include "CCTextureCache.h"
#include "Support/CCArray.h"
#include "Support/kmGL.h"
#include "ccGLStateCache.h"
#include "ccMacros.h"

OBJECT_DEFINE_CLASS(CCParticleBatchNode, CCNode)

namespace {

// A null texture reads as 0, so a system and an atlas that both lack a texture count as matching.
GLuint nameOf(const CCTexture2D* texture) { return texture ? texture->name() : 0; }

// An unchecked cast; addChild admits only particle systems, so every child is one.
inline CCParticleSystem* systemAt(const CCArray* children, unsigned index) {
  return static_cast<CCParticleSystem*>(children->data->slots[index]);
}

}  // namespace

// Null when the atlas cannot be created for the texture.
platform::Ptr<CCParticleBatchNode> CCParticleBatchNode::batchNodeWithTexture(CCTexture2D* texture, unsigned capacity) {
  auto node = platform::makeObject<CCParticleBatchNode>();
  if (!node->initWithTexture(texture, capacity)) return nullptr;
  return node;
}

platform::Ptr<CCParticleBatchNode> CCParticleBatchNode::batchNodeWithFile(const std::string& file, unsigned capacity) {
  auto node = platform::makeObject<CCParticleBatchNode>();
  if (!node->initWithFile(file, capacity)) return nullptr;
  return node;
}

CCParticleBatchNode::CCParticleBatchNode() = default;

CCParticleBatchNode::~CCParticleBatchNode() {
  // Systems do not retain their batch: one that outlives it draws itself again.
  if (children_) {
    for (platform::Object* object : *children_) static_cast<CCParticleSystem*>(object)->setBatchNode(nullptr);
  }
}

// The atlas starts with room for capacity quads, and children_ is sized with the same number. The
// blend default assumes premultiplied alpha and is not adjusted to the texture here.
bool CCParticleBatchNode::initWithTexture(CCTexture2D* texture, unsigned capacity) {
  if (!CCNode::init()) return false;
  textureAtlas_ = CCTextureAtlas::textureAtlasWithTexture(texture, capacity);
  if (!textureAtlas_) return false;
  children_ = CCArray::arrayWithCapacity(capacity);
  blendFunc_ = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
  return true;
}

bool CCParticleBatchNode::initWithFile(const std::string& file, unsigned capacity) {
  platform::Ptr<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(file);
  return initWithTexture(texture.get(), capacity);
}

std::string CCParticleBatchNode::description() const {
  return platform::format("<%s = %p | Tag = %ld>", classInfo()->name().c_str(), static_cast<const void*>(this),
                          static_cast<long>(tag_));
}

// --- Drawing

void CCParticleBatchNode::visit() {
  // Children are not visited one by one: their quads already sit in the atlas, so drawing this
  // node draws them all. A hidden batch skips everything.
  if (!visible_) return;
  kmGLPushMatrix();
  const bool gridActive = grid_ && grid_->active();
  if (gridActive) {
    grid_->beforeDraw();
    // Under an active grid, the ancestors' transforms are applied after beforeDraw and before the
    // node's own transform.
    transformAncestors();
  }
  transform();
  draw();
  if (gridActive) grid_->afterDraw(this);
  kmGLPopMatrix();
}

void CCParticleBatchNode::draw() {
  // An empty atlas returns before touching any GL state.
  if (textureAtlas_->totalQuads() == 0) return;
  glStateEnableServerState(glServerState_);
  if (!shaderProgram_) CCAssert(false, platform::format("No shader program set for node: %s", description().c_str()));
  shaderProgram_->use();
  shaderProgram_->setUniformsForBuiltins();
  // One blend function serves every child, which is why addChild requires all children to match
  // it.
  glStateBlendFunc(blendFunc_.src, blendFunc_.dst);
  textureAtlas_->drawQuads();
}

// --- Children

void CCParticleBatchNode::addChild(CCNode* child, int z, int tag) {
  CCAssert(child != nullptr, "Argument must be non-nil");
  auto* system = dynamic_cast<CCParticleSystem*>(child);
  CCAssert(system != nullptr, "CCParticleBatchNode only supports CCQuadParticleSystems as children");
  CCAssert(nameOf(system->texture()) == nameOf(textureAtlas_->texture()),
           "CCParticleSystem is not using the same texture id");
  // The first child fixes the blend function, and each later child must use the same one.
  if (!children_ || children_->count() == 0) blendFunc_ = system->blendFunc();
  CCAssert(blendFunc_.src == system->blendFunc().src && blendFunc_.dst == system->blendFunc().dst,
           "Can't add a PaticleSystem that uses a differnt blending function");

  // pos is the child's slot among the z-sorted children, and its run starts right after the
  // previous child's run. Example: with A at atlas 0 holding 10 particles and B at 10 holding 20,
  // C inserted at pos 2 starts at 30.
  const unsigned pos = addChildHelper(system, z, tag);
  unsigned atlasIndex = 0;
  if (pos != 0) {
    const CCParticleSystem* previous = systemAt(children_.get(), pos - 1);
    atlasIndex = previous->atlasIndex() + previous->totalParticles();
  }
  // Resolves to this class's atlas insertChild, not CCNode's z-order one, which the name hides
  // here.
  insertChild(system, atlasIndex);
  system->setBatchNode(this);
}

// Does CCNode::addChild's work by hand so the child lands at once in its z-sorted slot; no arrival
// stamp or re-sort flag is used.
unsigned CCParticleBatchNode::addChildHelper(CCParticleSystem* child, int z, int tag) {
  CCAssert(child != nullptr, "Argument must be non-nil");
  CCAssert(child->parent() == nullptr, "child already added. It can't be added again");
  if (!children_) children_ = CCArray::arrayWithCapacity(4);
  // The new child goes after every existing child that has the same z.
  const unsigned pos = searchNewPositionInChildrenForZ(z);
  children_->insertObject(child, pos);
  child->setTag(tag);
  child->_setZOrder(z);
  child->setParent(this);
  if (isRunning_) {
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
  return pos;
}

// A linear scan for the first child with a strictly greater z. Example: z orders [0, 1, 1, 3] with
// z 1 give 3.
unsigned CCParticleBatchNode::searchNewPositionInChildrenForZ(int z) const {
  const unsigned count = children_->count();
  for (unsigned i = 0; i < count; ++i) {
    if (systemAt(children_.get(), i)->zOrder() > z) return i;
  }
  return count;
}

// Finds, in one pass, both the child's current slot and the slot it should hold after removal and
// reinsertion, and stops once both are known. Example: z orders [0, 2, 5], child at 0, new z 3: z
// 5 at slot 2 is the first greater, and since 0 < 2 the result drops to 1, giving [2, child, 5].
void CCParticleBatchNode::getCurrentIndex(unsigned* oldIndex, unsigned* newIndex, CCNode* child, int z) const {
  bool foundCurrent = false;
  bool foundNew = false;
  const unsigned count = children_->count();
  for (unsigned i = 0; i < count; ++i) {
    const CCNode* node = systemAt(children_.get(), i);
    if (!foundNew && node->zOrder() > z) {
      *newIndex = i;
      foundNew = true;
      if (foundCurrent) break;
    }
    if (node == child) {
      *oldIndex = i;
      foundCurrent = true;
      if (foundNew) break;
    }
  }
  // No greater z was found, so the child goes to the end.
  if (!foundNew) *newIndex = count;
  // The child itself leaves its place before the new one.
  if (*oldIndex < *newIndex) --*newIndex;
}

void CCParticleBatchNode::insertChild(CCParticleSystem* child, unsigned index) {
  // The start is set before the atlas moves, then recomputed together with all the others by
  // updateAllAtlasIndexes.
  child->setAtlasIndex(index);
  const unsigned amount = child->totalParticles();
  const unsigned total = textureAtlas_->totalQuads();
  // Grows the atlas to exactly the needed count; after the resize, capacity − amount equals total,
  // so the new tail quads are blanked. Example: total 30, capacity 40 and amount 20 give a
  // capacity of 50 and empty quads 30 to 49.
  if (total + amount > textureAtlas_->capacity()) {
    increaseAtlasCapacityTo(total + amount);
    textureAtlas_->fillWithEmptyQuadsFromIndex(textureAtlas_->capacity() - amount, amount);
  }
  // Every run from the index on moves up to free the room for this one.
  if (index < total) textureAtlas_->moveQuadsFromIndex(index, index + amount);
  // Counts the new run in the atlas total.
  textureAtlas_->increaseTotalQuadsWith(amount);
  updateAllAtlasIndexes();
}

void CCParticleBatchNode::increaseAtlasCapacityTo(unsigned quantity) {
  CCLOG("CCParticleBatchNode: resizing TextureAtlas capacity from [%lu] to [%lu].",
        static_cast<unsigned long>(textureAtlas_->capacity()), static_cast<unsigned long>(quantity));
  // A failed resize is logged and then asserts.
  if (!textureAtlas_->resizeCapacity(quantity)) {
    CCLOGWARN("-[CCParticleBatchNode increaseAtlasCapacityTo:]",
              "Tessarin: WARNING: Not enough memory to resize the atlas");
    CCAssert(false, "XXX: CCParticleBatchNode #increaseAtlasCapacity SHALL handle this assert");
  }
}

// A running sum of totalParticles in children order. Example: A with 10 particles and B with 20
// get starts 0 and 10.
void CCParticleBatchNode::updateAllAtlasIndexes() {
  unsigned index = 0;
  for (platform::Object* object : *children_) {
    auto* system = static_cast<CCParticleSystem*>(object);
    system->setAtlasIndex(index);
    index += system->totalParticles();
  }
}

void CCParticleBatchNode::reorderChild(CCNode* child, int z) {
  CCAssert(child != nullptr, "Child must be non-nil");
  CCAssert(children_ && children_->containsObject(child), "Child doesn't belong to batch");
  // The same z leaves nothing to move.
  if (z == child->zOrder()) return;
  auto* system = static_cast<CCParticleSystem*>(child);
  // A lone child has no neighbour to pass, so only its z order is stored.
  if (children_->count() > 1) {
    unsigned oldIndex = 0;
    unsigned newIndex = 0;
    getCurrentIndex(&oldIndex, &newIndex, child, z);
    if (oldIndex != newIndex) {
      // Holds the system while it is out of the array, which may have held the only reference.
      platform::Ptr<CCParticleSystem> keepAlive(system);
      children_->removeObjectAtIndex(oldIndex);
      children_->insertObject(system, newIndex);
      // Read before updateAllAtlasIndexes overwrites it; the run is then moved from that start to
      // the new one.
      const unsigned oldAtlasIndex = system->atlasIndex();
      updateAllAtlasIndexes();
      textureAtlas_->moveQuadsFromIndex(oldAtlasIndex, system->totalParticles(), system->atlasIndex());
      system->updateWithNoTime();
    }
  }
  // _setZOrder only stores the value; setZOrder would have the parent re-order the child, which
  // calls back into this method.
  child->_setZOrder(z);
}

void CCParticleBatchNode::removeChild(CCNode* child, bool cleanup) {
  if (child == nullptr) return;
  CCAssert(children_ && children_->containsObject(child),
           "CCParticleBatchNode doesn't contain the sprite. Can't remove it");
  // Keeps the system alive past CCNode::removeChild, which releases it from children_, so its
  // atlas start and particle count can still be read.
  platform::Ptr<CCParticleSystem> system(static_cast<CCParticleSystem*>(child));
  CCNode::removeChild(child, cleanup);
  textureAtlas_->removeQuadsAtIndex(system->atlasIndex(), system->totalParticles());
  // The run's quads are gone and the total has shrunk, so the freed slots at the tail are blanked.
  textureAtlas_->fillWithEmptyQuadsFromIndex(textureAtlas_->totalQuads(), system->totalParticles());
  // The system stops drawing through this batch.
  system->setBatchNode(nullptr);
  updateAllAtlasIndexes();
}

void CCParticleBatchNode::removeChildAtIndex(unsigned index, bool cleanup) {
  removeChild(static_cast<CCNode*>(children_->objectAtIndex(index)), cleanup);
}

// Each system forgets the batch before CCNode removes the children, and then every quad goes.
void CCParticleBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
  if (children_) {
    for (platform::Object* object : *children_) static_cast<CCParticleSystem*>(object)->setBatchNode(nullptr);
  }
  CCNode::removeAllChildrenWithCleanup(cleanup);
  textureAtlas_->removeAllQuads();
}

// Collapses all four corners to the origin in x and y so the quad covers no area; z, colours and
// texture coordinates are left as they are.
void CCParticleBatchNode::disableParticle(unsigned particleIndex) {
  ccV3F_C4B_T2F_Quad* quad = textureAtlas_->quadToUpdate(particleIndex);
  quad->br.vertices.x = quad->br.vertices.y = 0;
  quad->tr.vertices.x = quad->tr.vertices.y = 0;
  quad->tl.vertices.x = quad->tl.vertices.y = 0;
  quad->bl.vertices.x = quad->bl.vertices.y = 0;
}

// --- Texture and blending

CCTexture2D* CCParticleBatchNode::texture() const { return textureAtlas_->texture(); }

// Only the default premultiplied blend is switched to straight alpha for a texture without
// premultiplied alpha; a custom blend function stays.
void CCParticleBatchNode::setTexture(CCTexture2D* texture) {
  textureAtlas_->setTexture(texture);
  if (texture && !texture->hasPremultipliedAlpha() && blendFunc_.src == GL_ONE &&
      blendFunc_.dst == GL_ONE_MINUS_SRC_ALPHA) {
    blendFunc_ = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
  }
}

// Replaces only the pointer; the children's atlas starts and quads are not carried over.
void CCParticleBatchNode::setTextureAtlas(CCTextureAtlas* atlas) { textureAtlas_ = atlas; }

// With no texture, or with a straight-alpha texture, straight-alpha blending is set; a
// premultiplied texture keeps the current blend function.
void CCParticleBatchNode::updateBlendFunc() {
  if (!textureAtlas_->texture() || !textureAtlas_->texture()->hasPremultipliedAlpha()) {
    blendFunc_ = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
  }
}
