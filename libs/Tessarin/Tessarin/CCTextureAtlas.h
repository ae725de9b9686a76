#pragma once
// CCTextureAtlas: an array of textured quads that share one texture, with a
// fixed index pattern, a vertex and an index buffer and a vertex-array object;
// any contiguous run of quads draws with one indexed draw call. Sprite batch
// nodes, atlas nodes, particle batches and tile-map layers keep their quads
// here; the atlas never decides what a quad holds.
//
// Quad i is vertices 4i..4i+3 (tl, bl, tr, br) and indices 6i..6i+5 (the
// triangles tl-bl-tr and br-tr-bl). Up to 16384 quads the indices are 16-bit;
// above that they are 32-bit when the GL offers GL_OES_element_index_uint,
// otherwise such a capacity is refused.
//
// Every changed quad is remembered as one dirty span of slots. A draw uploads
// the whole span, not only the run it draws, so an edit outside the drawn run
// reaches the GL with that draw and is never lost.

#include <GLES2/gl2.h>

#include <string>

#include "ccTypes.h"
#include "platform/Assert.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

class CCTexture2D;

class CCTextureAtlas : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCTextureAtlas)

  // Quads addressable with 16-bit indices.
  static constexpr unsigned kMaxQuadsWithShortIndices = 16384;

  // Null when the image cannot be loaded or memory runs out.
  static platform::Ptr<CCTextureAtlas> textureAtlasWithFile(const std::string& file, unsigned capacity);
  static platform::Ptr<CCTextureAtlas> textureAtlasWithTexture(CCTexture2D* texture, unsigned capacity);

  CCTextureAtlas();
  // "Tessarin: Could not open file: %s" and false when the image cannot be loaded.
  bool initWithFile(const std::string& file, unsigned capacity);
  // Allocates the quads and indices and makes the GL objects; false when
  // memory runs out or the capacity cannot be addressed. Asserts when called twice.
  bool initWithTexture(CCTexture2D* texture, unsigned capacity);
  // "<CCTextureAtlas = 0x... | totalQuads =  n>".
  std::string description() const override;

  unsigned totalQuads() const { return totalQuads_; }
  unsigned capacity() const { return capacity_; }
  CCTexture2D* texture() const { return texture_.get(); }
  void setTexture(CCTexture2D* texture);
  // The quad array for direct writing; every slot counts as changed.
  ccV3F_C4B_T2F_Quad* quads();
  // Replaces the quad array (a malloc'd block of `capacity` quads the atlas
  // now frees); the old block is not freed and becomes the caller's.
  void setQuads(ccV3F_C4B_T2F_Quad* quads) { quads_ = quads; }
  // True while some quad changed since the last upload.
  bool isDirty() const { return dirtyBegin_ < dirtyEnd_; }
  // Entry i of the index array (6 per slot).
  unsigned indexAt(unsigned i) const {
    return indexType_ == GL_UNSIGNED_INT ? static_cast<const GLuint*>(indices_)[i]
                                         : static_cast<const GLushort*>(indices_)[i];
  }
  // GL_UNSIGNED_SHORT or GL_UNSIGNED_INT.
  GLenum indexType() const { return indexType_; }
  // The index type that addresses `capacity` quads, or 0 when none can.
  static GLenum indexTypeForCapacity(unsigned capacity, bool uintIndicesSupported);

  // --- Quad operations (indices and counts in quads).
  // Copies the quad into slot index; totalQuads grows to cover it.
  void updateQuad(const ccV3F_C4B_T2F_Quad* quad, unsigned index);
  // Slot index for the caller to write whole in place, as updateQuad would:
  // totalQuads grows to cover it and the slot counts as changed. Lets a
  // per-frame writer fill the slot from registers instead of copying a quad
  // it has only just written.
  ccV3F_C4B_T2F_Quad* quadToUpdate(unsigned index) {
    PLATFORM_ASSERT(index < capacity_, "updateQuadWithTexture: Invalid index");
    if (index >= totalQuads_) totalQuads_ = index + 1;
    markDirty(index, index + 1);
    return &quads_[index];
  }
  // Inserts one quad at index, moving the used quads from there up by one.
  void insertQuad(const ccV3F_C4B_T2F_Quad* quad, unsigned index);
  // Inserts `amount` quads at index, moving the used quads from there up.
  void insertQuads(const ccV3F_C4B_T2F_Quad* quads, unsigned index, unsigned amount);
  // Moves one quad from oldIndex to newIndex, shifting the ones between.
  void insertQuadFromIndex(unsigned oldIndex, unsigned newIndex);
  // Moves a run of `amount` quads from oldIndex to newIndex, shifting the ones between.
  void moveQuadsFromIndex(unsigned oldIndex, unsigned amount, unsigned newIndex);
  void removeQuadAtIndex(unsigned index);
  void removeQuadsAtIndex(unsigned index, unsigned amount);
  // totalQuads = 0; the quads stay.
  void removeAllQuads() { totalQuads_ = 0; }
  // Zero-fills slots index..index + amount - 1; totalQuads unchanged.
  void fillWithEmptyQuadsFromIndex(unsigned index, unsigned amount);
  // totalQuads + amount (the caller has filled those slots).
  void increaseTotalQuadsWith(unsigned amount) { totalQuads_ += amount; }
  // Moves the quads from oldIndex to the end of the used ones to newIndex;
  // totalQuads unchanged.
  void moveQuadsFromIndex(unsigned oldIndex, unsigned newIndex);
  // Grows or shrinks the arrays, keeping their contents, and re-specifies the
  // buffers. False when memory runs out (the atlas is then empty, capacity 0)
  // or when the capacity cannot be addressed (the atlas is then unchanged).
  bool resizeCapacity(unsigned newCapacity);

  // --- Drawing: binds the texture and the vertex array, uploads what changed,
  // one glDrawElements; ccDrawCallCount + 1. The caller has set the program
  // and the blending.
  void drawQuads() { drawNumberOfQuads(totalQuads_, 0); }
  void drawNumberOfQuads(unsigned n) { drawNumberOfQuads(n, 0); }
  void drawNumberOfQuads(unsigned n, unsigned start);

 protected:
  ~CCTextureAtlas() override;

 private:
  void setupIndices();
  void setupVBOandVAO();
  void createGLObjects();
  void mapBuffers();
  // Widens the dirty span to cover [begin, end) (clipped to the capacity).
  void markDirty(unsigned begin, unsigned end) {
    if (end > capacity_) end = capacity_;
    if (begin >= end) return;
    if (dirtyBegin_ >= dirtyEnd_) {
      dirtyBegin_ = begin;
      dirtyEnd_ = end;
    } else {
      if (begin < dirtyBegin_) dirtyBegin_ = begin;
      if (end > dirtyEnd_) dirtyEnd_ = end;
    }
  }
  size_t indexSize() const { return indexType_ == GL_UNSIGNED_INT ? 4 : 2; }

  unsigned totalQuads_ = 0;
  unsigned capacity_ = 0;
  ccV3F_C4B_T2F_Quad* quads_ = nullptr;  // owned, malloc'd
  void* indices_ = nullptr;              // owned, malloc'd: 6 per slot of indexType_
  platform::Ptr<CCTexture2D> texture_;
  GLuint buffersVBO_[2] = {0, 0};  // [0] vertices, [1] indices
  // Slots [dirtyBegin_, dirtyEnd_) changed since the last upload.
  unsigned dirtyBegin_ = 0;
  unsigned dirtyEnd_ = 0;
  GLuint VAOname_ = 0;
  GLenum indexType_ = GL_UNSIGNED_SHORT;
};
