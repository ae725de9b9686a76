/*
 * Collects dots, segments and polygons as triangles in a growing CPU vertex array and draws the
 * whole array with one GL call. Each drawing method reserves room with reserveVertices, writes a
 * position, byte colour and texture coordinate per vertex, then commits the same count, which
 * marks the node dirty. render uploads the array to the node's buffer only when it is dirty. init
 * must succeed first, because it makes the vertex array object and buffer that render binds; the
 * destructor frees both along with the array.
 */
#include "CCDrawNode.h"

#include <GLES2/gl2ext.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>

#include "CCDirector.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "Support/CCDirectorThreadDispatch.h"
#include "Support/CGPointExtension.h"
#include "ccGLStateCache.h"
#include "ccMacros.h"
#include "platform/GLSurface.h"

OBJECT_DEFINE_CLASS(CCDrawNode, CCNode)

namespace {

// Vertices that init allocates; later growth adds at least the current capacity, so the buffer at
// least doubles until it reaches kMaxCapacity.
constexpr unsigned kInitialCapacity = 512;
// The most vertices a buffer may hold: its byte size must fit GL's signed size.
constexpr unsigned kMaxCapacity = static_cast<unsigned>(std::numeric_limits<int32_t>::max() / sizeof(ccV2F_C4B_T2F));

ccVertex2F v2f(CGPoint p) { return ccVertex2F{p.x, p.y}; }
ccTex2F t2f(CGPoint p) { return ccTex2F{p.x, p.y}; }

// Fills one interleaved vertex in place; every drawing method writes through this.
void put(ccV2F_C4B_T2F* v, CGPoint position, ccColor4B color, CGPoint texCoord) {
  v->vertices = v2f(position);
  v->colors = color;
  v->texCoords = t2f(texCoord);
}

}  // namespace

// Maps a 0..1 float component to a byte by scaling by 255, truncating and keeping the value modulo
// 256, so 0.5 gives 127, 1.0 gives 255 and 1.2 (306) wraps to 50; NaN and infinities give 0.
ccColor4B colorBytesFromFloats(ccColor4F c) {
  auto byte = [](float f) -> uint8_t {
    const float scaled = f * 255;
    // A finite component whose product overflows is far beyond 256 times a
    // power of two, so its low 8 bits are 0 too.
    if (!std::isfinite(scaled)) {
      if (!std::isfinite(f)) CCLOG("CCDrawNode: colour component %g is not a finite number; 0 used", double(f));
      return 0;
    }
    // The low 8 bits of the truncated value, for any magnitude: fmod is exact.
    double low = std::fmod(std::trunc(double(scaled)), 256.0);
    // fmod keeps the sign of a negative input, so the remainder is moved into 0..255.
    if (low < 0) low += 256;
    return static_cast<uint8_t>(low);
  };
  return ccColor4B{byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

platform::Ptr<CCDrawNode> CCDrawNode::node() { return create<CCDrawNode>(); }

CCDrawNode::CCDrawNode() = default;

CCDrawNode::~CCDrawNode() {
  std::free(buffer_);
  buffer_ = nullptr;
  if (vbo_ == 0 && vao_ == 0) return;
  // The names are copied and the members zeroed, so the deferred lambda holds only values and
  // never touches the node being destroyed.
  const GLuint vbo = vbo_, vao = vao_;
  vbo_ = vao_ = 0;
  auto remove = [vbo, vao] {
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) {
      glStateDeleteVertexArrays(1, &vao);
    }
  };
  if (platform::hasCurrentGLContext()) {
    remove();
  } else {
    // A destructor cannot stop the program safely: the names go to the
    // director's thread, whose context made them.
    CCLOG("CCDrawNode: No GL context set! Deleting its buffers on the director's thread");
    CCThreadDispatch::performBlock(CCThreadDispatch::directorThread(), remove);
  }
}

bool CCDrawNode::init() {
  if (!CCNode::init()) return false;
  // Premultiplied-alpha blending, the same pair the director's setAlphaBlending uses.
  setBlendFunc(ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionLengthTexureColor));
  // Fails before any GL name exists, so the destructor then has only the array to free.
  if (!ensureCapacity(kInitialCapacity)) return false;

  glStateGenVertexArrays(1, &vao_);
  glStateBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Sizes the buffer to the whole capacity, matching what render uploads later.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(ccV2F_C4B_T2F) * bufferCapacity_), buffer_,
               GL_STREAM_DRAW);
  constexpr GLsizei stride = sizeof(ccV2F_C4B_T2F);
  glEnableVertexAttribArray(kCCVertexAttrib_Position);
  glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const GLvoid*>(offsetof(ccV2F_C4B_T2F, vertices)));
  glEnableVertexAttribArray(kCCVertexAttrib_Color);
  // Colours are four unsigned bytes that GL normalises to 0..1 (GL_TRUE).
  glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const GLvoid*>(offsetof(ccV2F_C4B_T2F, colors)));
  glEnableVertexAttribArray(kCCVertexAttrib_TexCoords);
  glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const GLvoid*>(offsetof(ccV2F_C4B_T2F, texCoords)));
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glStateBindVertexArray(0);
  CHECK_GL_ERROR_DEBUG("-[CCDrawNode init]");
  dirty_ = true;
  return true;
}

// Reports whether count more vertices fit, growing the array when needed. Example: capacity 512
// with 500 used and 18 asked grows by 512 to 1024; with 2000 asked it grows by 2000 to 2512.
bool CCDrawNode::ensureCapacity(unsigned count) {
  const unsigned used = static_cast<unsigned>(bufferCount_);
  // Written as a subtraction so used + count cannot overflow unsigned.
  if (count > kMaxCapacity - used) {
    CCLOG("CCDrawNode: cannot hold %u more vertices", count);
    return false;
  }
  if (used + count <= bufferCapacity_) return true;
  unsigned growth = bufferCapacity_ > count ? bufferCapacity_ : count;
  if (growth > kMaxCapacity - bufferCapacity_) growth = kMaxCapacity - bufferCapacity_;
  const unsigned capacity = bufferCapacity_ + growth;
  // realloc may move the array, so any pointer taken from an earlier reserveVertices is stale
  // after this call.
  void* grown = std::realloc(buffer_, sizeof(ccV2F_C4B_T2F) * capacity);
  if (!grown) {
    CCLOG("CCDrawNode: out of memory for %u vertices", capacity);
    return false;
  }
  buffer_ = static_cast<ccV2F_C4B_T2F*>(grown);
  bufferCapacity_ = capacity;
  return true;
}

// Returns the first free slot, or null when the space cannot be had; callers must then write
// exactly the count they pass to commitVertices.
ccV2F_C4B_T2F* CCDrawNode::reserveVertices(unsigned count) {
  if (!ensureCapacity(count)) return nullptr;
  return buffer_ + bufferCount_;
}

void CCDrawNode::commitVertices(unsigned count) {
  bufferCount_ += static_cast<int>(count);
  dirty_ = true;
}

// A square of side 2·radius as two triangles; its corners carry texture coordinates from (-1,-1)
// to (1,1).
void CCDrawNode::drawDot(CGPoint pos, float radius, ccColor4F color) {
  constexpr unsigned kCount = 6;
  ccV2F_C4B_T2F* v = reserveVertices(kCount);
  if (!v) return;
  const ccColor4B c = colorBytesFromFloats(color);
  const CGPoint a = ccp(pos.x - radius, pos.y - radius), b = ccp(pos.x - radius, pos.y + radius);
  const CGPoint cc = ccp(pos.x + radius, pos.y + radius), d = ccp(pos.x + radius, pos.y - radius);
  put(v + 0, a, c, ccp(-1, -1));
  put(v + 1, b, c, ccp(-1, 1));
  put(v + 2, cc, c, ccp(1, 1));
  put(v + 3, a, c, ccp(-1, -1));
  put(v + 4, cc, c, ccp(1, 1));
  put(v + 5, d, c, ccp(1, -1));
  commitVertices(kCount);
}

void CCDrawNode::drawSegment(CGPoint a, CGPoint b, float radius, ccColor4F color) {
  constexpr unsigned kCount = 18;
  ccV2F_C4B_T2F* v = reserveVertices(kCount);
  if (!v) return;
  const ccColor4B c = colorBytesFromFloats(color);
  // n is the unit normal of the segment and t is perpendicular to n, so it runs along the segment;
  // both end caps extend radius past a and b.
  const CGPoint n = ccpNormalize(ccpPerp(ccpSub(b, a)));
  const CGPoint t = ccpPerp(n);
  const CGPoint nw = ccpMult(n, radius), tw = ccpMult(t, radius);
  const CGPoint s0 = ccpSub(b, ccpAdd(nw, tw)), s1 = ccpAdd(b, ccpSub(nw, tw));
  const CGPoint s2 = ccpSub(b, nw), s3 = ccpAdd(b, nw);
  const CGPoint s4 = ccpSub(a, nw), s5 = ccpAdd(a, nw);
  const CGPoint s6 = ccpSub(a, ccpSub(nw, tw)), s7 = ccpAdd(a, ccpAdd(nw, tw));
  const CGPoint negN = ccpNeg(n), nMinusT = ccpSub(n, t), tMinusN = ccpSub(t, n), nPlusT = ccpAdd(n, t);
  // Six triangles: two caps around b, two for the body and two caps around a, each corner paired
  // with the direction vector in coords.
  const CGPoint points[18] = {s0, s1, s2, s3, s1, s2, s3, s4, s2, s3, s4, s5, s6, s4, s5, s6, s7, s5};
  const CGPoint coords[18] = {ccpNeg(nPlusT), nMinusT, negN,    n,    nMinusT, negN,    n,      negN, negN, n,
                              negN,           n,       tMinusN, negN, n,       tMinusN, nPlusT, n};
  for (unsigned i = 0; i < kCount; ++i) put(v + i, points[i], c, coords[i]);
  commitVertices(kCount);
}

void CCDrawNode::drawPolyWithVerts(const CGPoint* verts, unsigned count, ccColor4F fillColor, float borderWidth,
                                   ccColor4F borderColor) {
  // Below three points the corner miters divide by zero and the fan has no
  // triangle: nothing to draw.
  if (!verts || count < 3) return;
  // Keeps 9·count − 6 within kMaxCapacity without overflowing the multiplication.
  if (count > (kMaxCapacity + 6) / 9) {
    CCLOG("CCDrawNode: polygon of %u points is too large", count);
    return;
  }
  // 3·(count − 2) vertices for the fan fill plus 6 per edge quad; a quadrilateral needs 6 + 24 =
  // 30.
  const unsigned vertexCount = 9 * count - 6;
  ccV2F_C4B_T2F* v = reserveVertices(vertexCount);
  if (!v) return;

  // Corner offsets and edge normals, in a scratch buffer the node keeps.
  if (extrudeScratch_.size() < 2 * size_t(count)) extrudeScratch_.resize(2 * size_t(count));
  CGPoint* offsets = extrudeScratch_.data();
  CGPoint* normals = offsets + count;
  for (unsigned i = 0; i < count; ++i) {
    const CGPoint A = verts[(i + count - 1) % count], B = verts[i], C = verts[(i + 1) % count];
    const CGPoint nA = ccpNormalize(ccpPerp(ccpSub(B, A)));
    const CGPoint nB = ccpNormalize(ccpPerp(ccpSub(C, B)));
    // Miter scale 1/(1 + nA·nB): at a right angle the dot is 0, so the offset is nA + nB with
    // length √2 and the border stays a constant width along both edges.
    const float k = static_cast<float>(1.0 / (static_cast<double>(ccpDot(nA, nB)) + 1.0));
    offsets[i] = ccpMult(ccpAdd(nA, nB), k);
    normals[i] = nB;
  }
  const bool outline = borderColor.a > 0 && borderWidth > 0;
  const ccColor4B fill = colorBytesFromFloats(fillColor);
  const ccColor4B border = colorBytesFromFloats(borderColor);
  const CGPoint zero = ccp(0, 0);

  ccV2F_C4B_T2F* out = v;
  // Without an outline the fill is pulled in by half an offset, and the edge quads below then span
  // ±0.5 in the fill colour.
  const float inset = outline ? 0.0f : 0.5f;
  // Fan from verts[0], which fills a convex polygon.
  for (unsigned i = 0; i + 2 < count; ++i) {
    put(out++, ccpSub(verts[0], ccpMult(offsets[0], inset)), fill, zero);
    put(out++, ccpSub(verts[i + 1], ccpMult(offsets[i + 1], inset)), fill, zero);
    put(out++, ccpSub(verts[i + 2], ccpMult(offsets[i + 2], inset)), fill, zero);
  }
  for (unsigned i = 0; i < count; ++i) {
    const unsigned j = (i + 1) % count;
    const CGPoint m = normals[i], negM = ccpNeg(m);
    // With an outline each edge quad runs from −borderWidth to +borderWidth around the outline in
    // the border colour.
    const float w = outline ? borderWidth : 0.5f;
    const CGPoint inner0 = ccpSub(verts[i], ccpMult(offsets[i], w));
    const CGPoint inner1 = ccpSub(verts[j], ccpMult(offsets[j], w));
    const CGPoint outer0 = ccpAdd(verts[i], ccpMult(offsets[i], w));
    const CGPoint outer1 = ccpAdd(verts[j], ccpMult(offsets[j], w));
    const ccColor4B c = outline ? border : fill;
    const CGPoint innerCoord = outline ? negM : zero;
    put(out++, inner0, c, innerCoord);
    put(out++, inner1, c, innerCoord);
    put(out++, outer1, c, m);
    put(out++, inner0, c, innerCoord);
    put(out++, outer0, c, m);
    put(out++, outer1, c, m);
  }
  commitVertices(vertexCount);
}

// Keeps the capacity and the memory; only the count is reset.
void CCDrawNode::clear() {
  bufferCount_ = 0;
  dirty_ = true;
}

void CCDrawNode::render() {
  if (dirty_) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Uploads the full capacity, not just bufferCount_ vertices, which matches the size init gave
    // the buffer.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(ccV2F_C4B_T2F) * bufferCapacity_), buffer_,
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    dirty_ = false;
  }
  glStateBindVertexArray(vao_);
  // Draws every committed vertex; after clear the count is 0.
  glDrawArrays(GL_TRIANGLES, 0, bufferCount_);
  ++ccDrawCallCount;
  CHECK_GL_ERROR_DEBUG("-[CCDrawNode render]");
}

void CCDrawNode::draw() {
  glStateBlendFunc(blendFunc_.src, blendFunc_.dst);
  CCGLProgram* program = shaderProgram();
  // The program must be in use before its built-in uniforms are set, and both come before render
  // draws.
  program->use();
  program->setUniformsForBuiltins();
  render();
}
