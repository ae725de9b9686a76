/*
 * Runs the atlas's life cycle: the quad and index arrays, the GL buffers and vertex-array object
 * made from them, the edits that move quads and widen the dirty span, and the draw that uploads
 * that span before one indexed draw. initWithTexture must succeed before any quad operation or
 * draw, because every one of them indexes quads_ and the buffers it creates. The index array is
 * fixed for a capacity and rebuilt only by resizeCapacity, which also re-specifies both buffers
 * under the same names, so the vertex-array object stays valid.
 */
#include "CCTextureAtlas.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "CCConfiguration.h"
#include "CCDirector.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "Support/CCDirectorThreadDispatch.h"
#include "ccGLStateCache.h"
#include "ccMacros.h"

OBJECT_DEFINE_CLASS(CCTextureAtlas, platform::Object)

namespace {

// Byte sizes of a quad and of one of its vertices, used as the vertex stride and for every buffer
// size and offset below.
constexpr size_t kQuadSize = sizeof(ccV3F_C4B_T2F_Quad);
constexpr size_t kVertexSize = sizeof(ccV3F_C4B_T2F);

// Asked of the current context itself: the atlas is made where it is drawn.
bool uintIndicesSupported() {
  // glGetString returns null without a current context or on error, so a null list counts as no
  // support.
  const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  return extensions && CCConfiguration::extensionListContains(extensions, "GL_OES_element_index_uint");
}

template <class Index>
void fillIndexPattern(Index* indices, unsigned capacity) {
  for (unsigned i = 0; i < capacity; ++i) {
    const Index base = static_cast<Index>(i * 4);
    Index* six = indices + i * 6;
    six[0] = base;
    six[1] = base + 1;
    six[2] = base + 2;
    six[3] = base + 3;
    six[4] = base + 2;
    six[5] = base + 1;
  }
}

}  // namespace

platform::Ptr<CCTextureAtlas> CCTextureAtlas::textureAtlasWithFile(const std::string& file, unsigned capacity) {
  auto atlas = platform::makeObject<CCTextureAtlas>();
  if (!atlas->initWithFile(file, capacity)) return nullptr;
  return atlas;
}

platform::Ptr<CCTextureAtlas> CCTextureAtlas::textureAtlasWithTexture(CCTexture2D* texture, unsigned capacity) {
  auto atlas = platform::makeObject<CCTextureAtlas>();
  if (!atlas->initWithTexture(texture, capacity)) return nullptr;
  return atlas;
}

CCTextureAtlas::CCTextureAtlas() = default;

CCTextureAtlas::~CCTextureAtlas() {
  std::free(quads_);
  std::free(indices_);
  if (buffersVBO_[0] || buffersVBO_[1]) glDeleteBuffers(2, buffersVBO_);
  if (VAOname_) {
    glStateDeleteVertexArrays(1, &VAOname_);
  }
}

// Worked cases: 0 or 16384 gives GL_UNSIGNED_SHORT; 16385 gives GL_UNSIGNED_INT when supported,
// else 0. The 0x3FFFFFFF limit keeps 4 × capacity at 0xFFFFFFFC or below.
GLenum CCTextureAtlas::indexTypeForCapacity(unsigned capacity, bool uintIndicesSupported) {
  if (capacity <= kMaxQuadsWithShortIndices) return GL_UNSIGNED_SHORT;
  // 4 vertices a quad must fit in 32-bit indices as well.
  if (uintIndicesSupported && capacity <= 0x3FFFFFFFu) return GL_UNSIGNED_INT;
  return 0;
}

bool CCTextureAtlas::initWithFile(const std::string& file, unsigned capacity) {
  platform::Ptr<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(file);
  if (!texture) {
    CCLOG("Could not open file: %s", file.c_str());
    return false;
  }
  return initWithTexture(texture.get(), capacity);
}

bool CCTextureAtlas::initWithTexture(CCTexture2D* texture, unsigned capacity) {
  CCAssert(quads_ == nullptr && indices_ == nullptr, "CCTextureAtlas re-initialization is not allowed");
  const GLenum indexType =
      indexTypeForCapacity(capacity, capacity > kMaxQuadsWithShortIndices && uintIndicesSupported());
  if (indexType == 0) {
    CCLOG("CCTextureAtlas: %u quads need 32-bit indices, which this GL does not offer (at most %u)", capacity,
          kMaxQuadsWithShortIndices);
    return false;
  }
  // indexType_ must be set before the allocation below, because indexSize() reads it.
  capacity_ = capacity;
  totalQuads_ = 0;
  indexType_ = indexType;
  setTexture(texture);

  // At least one slot, so a capacity of 0 still yields non-null blocks; calloc zero-fills, so
  // unused slots are empty quads.
  quads_ = static_cast<ccV3F_C4B_T2F_Quad*>(std::calloc(std::max(capacity_, 1u), kQuadSize));
  indices_ = std::calloc(std::max(capacity_, 1u), 6 * indexSize());
  if (!quads_ || !indices_) {
    CCLOG("CCTextureAtlas: not enough memory");
    std::free(quads_);
    std::free(indices_);
    quads_ = nullptr;
    indices_ = nullptr;
    capacity_ = 0;
    return false;
  }
  // Indices are filled before the GL objects are made, because createGLObjects copies indices_
  // into the static element buffer. The whole capacity is then marked, so the first draw uploads
  // every slot.
  setupIndices();
  setupVBOandVAO();
  markDirty(0, capacity_);
  return true;
}

std::string CCTextureAtlas::description() const {
  return platform::format("<%s = %p | totalQuads =  %lu>", classInfo()->name().c_str(), static_cast<const void*>(this),
                          static_cast<unsigned long>(totalQuads_));
}

void CCTextureAtlas::setTexture(CCTexture2D* texture) { texture_ = texture; }

// A caller may write any slot through the returned pointer, so all of them are marked changed.
ccV3F_C4B_T2F_Quad* CCTextureAtlas::quads() {
  markDirty(0, capacity_);
  return quads_;
}

void CCTextureAtlas::setupIndices() {
  // The element width follows indexType_, the same choice indexSize() and glDrawElements use.
  if (indexType_ == GL_UNSIGNED_INT)
    fillIndexPattern(static_cast<GLuint*>(indices_), capacity_);
  else
    fillIndexPattern(static_cast<GLushort*>(indices_), capacity_);
}

void CCTextureAtlas::setupVBOandVAO() {
  CCDirector* director = CCDirector::sharedDirector();
  // The objects are made on this thread when it is the director's or when vertex arrays can be
  // shared; otherwise creation is sent to the director thread.
  if (std::this_thread::get_id() == director->runningThread() ||
      CCConfiguration::sharedConfiguration()->supportsShareableVAO()) {
    createGLObjects();
  } else {
    // Vertex-array objects belong to one context: make them where they are drawn.
    CCThreadDispatch::performBlock(
        CCThreadDispatch::directorThread(), [this] { createGLObjects(); }, true);
  }
}

void CCTextureAtlas::createGLObjects() {
  // The vertex array is bound first so it records the attribute pointers and the element-buffer
  // binding set below.
  glStateGenVertexArrays(1, &VAOname_);
  glStateBindVertexArray(VAOname_);
  glGenBuffers(2, buffersVBO_);

  glBindBuffer(GL_ARRAY_BUFFER, buffersVBO_[0]);
  // Both buffers are sized for the full capacity rather than totalQuads, so the draw's
  // glBufferSubData can write any dirty slot.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadSize * capacity_), quads_, GL_DYNAMIC_DRAW);
  glEnableVertexAttribArray(kCCVertexAttrib_Position);
  glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, kVertexSize,
                        reinterpret_cast<const GLvoid*>(offsetof(ccV3F_C4B_T2F, vertices)));
  glEnableVertexAttribArray(kCCVertexAttrib_Color);
  glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexSize,
                        reinterpret_cast<const GLvoid*>(offsetof(ccV3F_C4B_T2F, colors)));
  glEnableVertexAttribArray(kCCVertexAttrib_TexCoords);
  glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, kVertexSize,
                        reinterpret_cast<const GLvoid*>(offsetof(ccV3F_C4B_T2F, texCoords)));

  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO_[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(6 * indexSize() * capacity_), indices_, GL_STATIC_DRAW);

  // Unbind the vertex array first, so that it keeps the index-buffer binding.
  glStateBindVertexArray(0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  CHECK_GL_ERROR_DEBUG("CCTextureAtlas setupVBOandVAO");
}

void CCTextureAtlas::mapBuffers() {
  // Vertex array 0 is bound first so the element-array rebinds below leave the atlas's vertex
  // array untouched. Both buffers are re-specified at the current capacity under the same names.
  glStateBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, buffersVBO_[0]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadSize * capacity_), quads_, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO_[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(6 * indexSize() * capacity_), indices_, GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  CHECK_GL_ERROR_DEBUG("CCTextureAtlas mapBuffers");
}

// --- Quad operations

void CCTextureAtlas::updateQuad(const ccV3F_C4B_T2F_Quad* quad, unsigned index) {
  CCAssert(index < capacity_, "updateQuadWithTexture: Invalid index");
  // Writing past the end grows the count: updating slot 5 with 3 quads used makes 6, and slots 3
  // and 4 count as used with whatever they held.
  totalQuads_ = std::max(index + 1, totalQuads_);
  quads_[index] = *quad;
  markDirty(index, index + 1);
}

void CCTextureAtlas::insertQuad(const ccV3F_C4B_T2F_Quad* quad, unsigned index) {
  CCAssert(index < capacity_, "insertQuadWithTexture: Invalid index");
  CCAssert(totalQuads_ + 1 <= capacity_, "invalid totalQuads");
  ++totalQuads_;
  // With 4 quads used and index 1, the count becomes 5 and the 3 quads at 1..3 move to 2..4. An
  // index at or past the old count moves nothing.
  if (totalQuads_ > index + 1) {
    const unsigned remaining = totalQuads_ - 1 - index;
    std::memmove(&quads_[index + 1], &quads_[index], kQuadSize * remaining);
  }
  quads_[index] = *quad;
  markDirty(index, std::max(totalQuads_, index + 1));
}

void CCTextureAtlas::insertQuads(const ccV3F_C4B_T2F_Quad* quads, unsigned index, unsigned amount) {
  CCAssert(index + amount <= capacity_, "insertQuadWithTexture: Invalid index + amount");
  CCAssert(totalQuads_ + amount <= capacity_, "invalid totalQuads");
  const unsigned oldTotal = totalQuads_;
  totalQuads_ += amount;
  // Only the used quads from index on are shifted up by amount; the new block is copied in
  // afterwards.
  if (oldTotal > index) std::memmove(&quads_[index + amount], &quads_[index], kQuadSize * (oldTotal - index));
  std::memcpy(&quads_[index], quads, kQuadSize * amount);
  markDirty(index, std::max(totalQuads_, index + amount));
}

void CCTextureAtlas::insertQuadFromIndex(unsigned oldIndex, unsigned newIndex) {
  CCAssert(newIndex < totalQuads_, "insertQuadFromIndex:atIndex: Invalid index");
  CCAssert(oldIndex < totalQuads_, "insertQuadFromIndex:atIndex: Invalid index");
  if (oldIndex == newIndex) return;
  // The quad is saved before the shift overwrites its slot. From 1 to 3, quads 2 and 3 move down
  // to 1 and 2, the saved quad lands in 3, and slots 1..3 are marked.
  const ccV3F_C4B_T2F_Quad saved = quads_[oldIndex];
  if (newIndex > oldIndex)
    std::memmove(&quads_[oldIndex], &quads_[oldIndex + 1], kQuadSize * (newIndex - oldIndex));
  else
    std::memmove(&quads_[newIndex + 1], &quads_[newIndex], kQuadSize * (oldIndex - newIndex));
  quads_[newIndex] = saved;
  markDirty(std::min(oldIndex, newIndex), std::max(oldIndex, newIndex) + 1);
}

void CCTextureAtlas::moveQuadsFromIndex(unsigned oldIndex, unsigned amount, unsigned newIndex) {
  CCAssert(newIndex + amount <= totalQuads_, "insertQuadFromIndex:atIndex: Invalid index");
  CCAssert(oldIndex < totalQuads_, "insertQuadFromIndex:atIndex: Invalid index");
  // The moved run must lie inside the used quads too, or the move reads past them.
  CCAssert(oldIndex + amount <= totalQuads_, "insertQuadFromIndex:atIndex: Invalid index");
  if (oldIndex == newIndex) return;
  // A rotation moves the run and shifts the quads between in place, without a
  // temporary block.
  if (newIndex > oldIndex) {
    // With oldIndex 1, amount 2 and newIndex 4, the range 1..5 rotates so the run lands in 4..5
    // and quads 3..5 move down to 1..3; slots 1..5 are marked.
    std::rotate(quads_ + oldIndex, quads_ + oldIndex + amount, quads_ + newIndex + amount);
    markDirty(oldIndex, newIndex + amount);
  } else {
    // Moving down, the range runs from newIndex to the end of the run, with the run's first quad
    // rotated to the front.
    std::rotate(quads_ + newIndex, quads_ + oldIndex, quads_ + oldIndex + amount);
    markDirty(newIndex, oldIndex + amount);
  }
}

void CCTextureAtlas::removeQuadAtIndex(unsigned index) {
  CCAssert(index < totalQuads_, "removeQuadAtIndex: Invalid index");
  const unsigned remaining = totalQuads_ - 1 - index;
  if (remaining) std::memmove(&quads_[index], &quads_[index + 1], kQuadSize * remaining);
  // The span is marked before the count drops, so it also covers the last slot, which keeps a
  // stale copy.
  markDirty(index, totalQuads_);
  --totalQuads_;
}

void CCTextureAtlas::removeQuadsAtIndex(unsigned index, unsigned amount) {
  CCAssert(index + amount <= totalQuads_, "removeQuadAtIndex: index + amount out of bounds");
  // Quads after the removed run; none when the run ends at totalQuads.
  const unsigned remaining = totalQuads_ - (index + amount);
  if (remaining) std::memmove(&quads_[index], &quads_[index + amount], kQuadSize * remaining);
  markDirty(index, totalQuads_);
  totalQuads_ -= amount;
}

void CCTextureAtlas::fillWithEmptyQuadsFromIndex(unsigned index, unsigned amount) {
  CCAssert(index + amount <= capacity_, "fillWithEmptyQuadsFromIndex: index + amount out of bounds");
  // Slots past totalQuads may be zeroed too; the count is left to the caller.
  std::memset(static_cast<void*>(&quads_[index]), 0, kQuadSize * amount);
  markDirty(index, index + amount);
}

void CCTextureAtlas::moveQuadsFromIndex(unsigned oldIndex, unsigned newIndex) {
  CCAssert(oldIndex <= totalQuads_ && newIndex + (totalQuads_ - oldIndex) <= capacity_,
           "moveQuadsFromIndex move is out of bounds");
  // The moved run is every used quad from oldIndex on; memmove handles the overlap, and source
  // slots the run no longer covers keep their old contents.
  const unsigned amount = totalQuads_ - oldIndex;
  if (amount == 0 || oldIndex == newIndex) return;
  std::memmove(&quads_[newIndex], &quads_[oldIndex], kQuadSize * amount);
  markDirty(std::min(oldIndex, newIndex), std::max(oldIndex, newIndex) + amount);
}

bool CCTextureAtlas::resizeCapacity(unsigned newCapacity) {
  // An unchanged capacity does no work and re-uploads nothing.
  if (newCapacity == capacity_) return true;
  const GLenum indexType =
      indexTypeForCapacity(newCapacity, newCapacity > kMaxQuadsWithShortIndices && uintIndicesSupported());
  if (indexType == 0) {
    CCLOG("CCTextureAtlas: %u quads need 32-bit indices, which this GL does not offer (at most %u)", newCapacity,
          kMaxQuadsWithShortIndices);
    return false;
  }
  const size_t indexBytes = (indexType == GL_UNSIGNED_INT ? 4 : 2) * 6;
  // One slot at least, so that a capacity of 0 keeps valid (empty) arrays.
  const size_t slots = std::max(newCapacity, 1u);
  // Each pointer is replaced only when its realloc succeeds, so on failure both fields still hold
  // live blocks for the frees below.
  auto* newQuads = static_cast<ccV3F_C4B_T2F_Quad*>(std::realloc(quads_, kQuadSize * slots));
  if (newQuads) quads_ = newQuads;
  // The index pattern is rebuilt whole, so the old indices need not be kept.
  void* newIndices = std::realloc(indices_, indexBytes * slots);
  if (newIndices) indices_ = newIndices;
  if (!newQuads || !newIndices) {
    CCLOG("CCTextureAtlas: not enough memory");
    std::free(quads_);
    std::free(indices_);
    quads_ = nullptr;
    indices_ = nullptr;
    totalQuads_ = capacity_ = 0;
    dirtyBegin_ = dirtyEnd_ = 0;
    return false;
  }
  // Shrinking drops the quads past the new capacity from the count.
  totalQuads_ = std::min(totalQuads_, newCapacity);
  capacity_ = newCapacity;
  indexType_ = indexType;
  setupIndices();
  mapBuffers();
  // The old span may lie past a smaller capacity, so it is cleared before the whole new capacity
  // is marked.
  dirtyBegin_ = dirtyEnd_ = 0;
  markDirty(0, capacity_);
  return true;
}

// --- Drawing

void CCTextureAtlas::drawNumberOfQuads(unsigned n, unsigned start) {
  // Without a texture, texture 0 is bound.
  glStateBindTexture2D(texture_ ? texture_->name() : 0);
  if (isDirty()) {
    // Everything that changed goes up, drawn or not.
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO_[0]);
    // A span of slots 3..6 uploads 4 quads starting at byte 3 × kQuadSize.
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(kQuadSize * dirtyBegin_),
                    static_cast<GLsizeiptr>(kQuadSize * (dirtyEnd_ - dirtyBegin_)), &quads_[dirtyBegin_]);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    dirtyBegin_ = dirtyEnd_ = 0;
  }
  glStateBindVertexArray(VAOname_);
  // The offset is in bytes into the element buffer: start 10 with 16-bit indices begins at byte
  // 120, and n quads draw n × 6 indices.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), indexType_,
                 reinterpret_cast<const GLvoid*>(static_cast<uintptr_t>(start) * 6 * indexSize()));
  ++ccDrawCallCount;
  CHECK_GL_ERROR_DEBUG("CCTextureAtlas drawNumberOfQuads");
}
