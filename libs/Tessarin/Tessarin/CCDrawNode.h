#pragma once
// CCDrawNode: a node that collects filled dots, thick segments and filled,
// optionally outlined polygons into one vertex buffer and draws them all with
// a single draw call. Each vertex carries a texture coordinate that measures
// its distance from the shape's core in units of its radius or border width;
// the "ShaderPositionLengthTextureColor" program fades the colour out where
// that length reaches 1, which antialiases every shape without a texture.
// Shapes are in the node's own space and accumulate until clear().

#include <GLES2/gl2.h>

#include <vector>

#include "CCNode.h"
#include "ccTypes.h"

class CCDrawNode : public CCNode {
 public:
  OBJECT_DECLARE_CLASS(CCDrawNode)

  static platform::Ptr<CCDrawNode> node();

  CCDrawNode();
  bool init() override;

  // Two triangles around `pos`; the shader rounds them into a disc.
  void drawDot(CGPoint pos, float radius, ccColor4F color);
  // A capsule of half-width `radius` from `from` to `to` (six triangles).
  void drawSegment(CGPoint from, CGPoint to, float radius, ccColor4F color);
  // A convex polygon (fan from the first point) with a border of `width` on
  // each side of its edges when the border colour is visible, otherwise an
  // antialiasing fringe. Fewer than 3 points draw nothing.
  void drawPolyWithVerts(const CGPoint* verts, unsigned count, ccColor4F fillColor, float borderWidth,
                         ccColor4F borderColor);
  // Forgets every shape; the buffer and its capacity stay.
  void clear();

  ccBlendFunc blendFunc() const { return blendFunc_; }
  void setBlendFunc(ccBlendFunc blendFunc) { blendFunc_ = blendFunc; }

  // Makes room for `count` more vertices (at least doubling the capacity).
  // False, with a log line and the buffer unchanged, when the capacity would
  // overflow or the memory cannot be had.
  bool ensureCapacity(unsigned count);
  // Uploads the buffer when it changed and draws every shape.
  void render();
  void draw() override;

  unsigned bufferCapacity() const { return bufferCapacity_; }
  unsigned bufferCount() const { return static_cast<unsigned>(bufferCount_); }
  const ccV2F_C4B_T2F* buffer() const { return buffer_; }

 protected:
  ~CCDrawNode() override;

 private:
  // Reserves `count` vertices behind those in use; null when they cannot be had.
  ccV2F_C4B_T2F* reserveVertices(unsigned count);
  // Counts `count` reserved vertices as used and marks the buffer changed.
  void commitVertices(unsigned count);

  GLuint vao_ = 0;
  GLuint vbo_ = 0;
  unsigned bufferCapacity_ = 0;
  int bufferCount_ = 0;
  ccV2F_C4B_T2F* buffer_ = nullptr;
  ccBlendFunc blendFunc_{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  bool dirty_ = false;
  std::vector<CGPoint> extrudeScratch_;  // polygon corner offsets, then edge normals
};

// Float colour to bytes: each component x 255, truncated, low 8 bits kept; a
// component that is not finite gives 0 (logged).
ccColor4B colorBytesFromFloats(ccColor4F color);
