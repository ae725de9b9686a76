/*
 * Draws a sprite partly uncovered, as a radial sweep or a bar, according to a percentage.
 * setPercentage clamps the value and calls updateProgress, which picks updateRadial or updateBar
 * by type. These work in "alpha points" of the sprite's unit square, and setRecord turns each
 * point into a texture coordinate and a vertex by interpolating the sprite's quad. The malloc'd
 * vertex records are shared by the update methods and draw. Changing the sprite, type or direction
 * discards them so the next update rebuilds them, and draw passes them to GL as a fan or strips.
 */
#include "CCProgressTimer.h"

#include <GLES2/gl2.h>

#include <cfloat>
#include <cstddef>
#include <cstdlib>

#include "CCDirector.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "Support/CGPointExtension.h"
#include "ccGLStateCache.h"
#include "ccMacros.h"

OBJECT_DEFINE_CLASS(CCProgressTimer, CCNode, [](platform::ClassInfo& c) {
  // The float property a tween may set by key.
  c.addMethod(platform::Purpose::PropertySetter, "percentage", &CCProgressTimer::setPercentage);
})

namespace {
// The corners of the unit square in sweep order, two bits each.
constexpr unsigned kProgressTextureCoords = 0x4b;
}  // namespace

platform::Ptr<CCProgressTimer> CCProgressTimer::progressWithSprite(CCSprite* sprite) {
  auto timer = platform::makeObject<CCProgressTimer>();
  if (!timer->initWithSprite(sprite)) return nullptr;
  return timer;
}

CCProgressTimer::CCProgressTimer() = default;

CCProgressTimer::~CCProgressTimer() { std::free(vertexData_); }

bool CCProgressTimer::init() { return initWithSprite(nullptr); }

// The midpoint (0.5, 0.5) and change rate (1, 1) give a sweep about the centre, or a bar shrinking
// on both axes toward it. The position-texture-colour program matches the three attributes draw
// sets.
bool CCProgressTimer::initWithSprite(CCSprite* sprite) {
  if (!CCNode::init()) return false;
  percentage_ = 0;
  discardVertexData();
  setAnchorPoint(ccp(0.5f, 0.5f));
  type_ = kCCProgressTimerTypeRadial;
  reverseDirection_ = false;
  setMidpoint(ccp(0.5f, 0.5f));
  setBarChangeRate(ccp(1, 1));
  setSprite(sprite);
  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
  return true;
}

void CCProgressTimer::discardVertexData() {
  std::free(vertexData_);
  vertexData_ = nullptr;
  vertexDataCount_ = 0;
}

// calloc zero-fills the records. On failure the count returns to 0, so updateColor and draw see no
// records.
bool CCProgressTimer::allocateVertexData(int count) {
  vertexDataCount_ = count;
  vertexData_ = static_cast<ccV2F_C4B_T2F*>(std::calloc(static_cast<size_t>(count), sizeof(ccV2F_C4B_T2F)));
  if (!vertexData_) vertexDataCount_ = 0;
  CCAssert(vertexData_ != nullptr, "CCProgressTimer. Not enough memory");
  return true;
}

// An equal value returns without work. Any other value is clamped before the geometry is rebuilt,
// so 150 becomes 100.
void CCProgressTimer::setPercentage(float percentage) {
  if (percentage_ == percentage) return;
  percentage_ = ccClampFloat(percentage, 0, 100);
  updateProgress();
}

// The old records hold the previous sprite's coordinates, so they are dropped. A null sprite gives
// a zero content size.
void CCProgressTimer::setSprite(CCSprite* sprite) {
  if (sprite_.get() == sprite) return;
  sprite_ = sprite;
  setContentSize(sprite ? sprite->contentSize() : CGSizeZero);
  discardVertexData();
}

void CCProgressTimer::setType(CCProgressTimerType type) {
  if (type == type_) return;
  discardVertexData();
  type_ = type;
}

void CCProgressTimer::setReverseDirection(bool reverse) {
  if (reverse == reverseDirection_) return;
  reverseDirection_ = reverse;
  discardVertexData();
}

// Clamped into the unit square, so (1.5, -0.2) becomes (1, 0).
void CCProgressTimer::setMidpoint(CGPoint midpoint) { midpoint_ = ccpClamp(midpoint, ccp(0, 0), ccp(1, 1)); }

void CCProgressTimer::setColor(ccColor3B color) {
  if (sprite_) sprite_->setColor(color);
  updateColor();
}

ccColor3B CCProgressTimer::color() const { return sprite_ ? sprite_->color() : ccColor3B{}; }

uint8_t CCProgressTimer::opacity() const { return sprite_ ? sprite_->opacity() : 0; }

void CCProgressTimer::setOpacity(uint8_t opacity) {
  if (sprite_) sprite_->setOpacity(opacity);
  updateColor();
}

// Interpolates between the bottom-left and top-right texture coordinates of the sprite's quad, so
// (0.5, 0.5) maps to the middle of its texture rect. For a rotated rect the axes swap, so the
// sweep follows the sprite as drawn.
ccTex2F CCProgressTimer::textureCoordFromAlphaPoint(CGPoint alpha) const {
  if (!sprite_) return ccTex2F{0, 0};
  const ccV3F_C4B_T2F_Quad quad = sprite_->quad();
  const CGPoint min = ccp(quad.bl.texCoords.u, quad.bl.texCoords.v);
  const CGPoint max = ccp(quad.tr.texCoords.u, quad.tr.texCoords.v);
  if (sprite_->textureRectRotated()) alpha = ccp(alpha.y, alpha.x);
  return ccTex2F{min.x * (1 - alpha.x) + max.x * alpha.x, min.y * (1 - alpha.y) + max.y * alpha.y};
}

// The same interpolation over the quad's vertex positions, without the swap.
ccVertex2F CCProgressTimer::vertexFromAlphaPoint(CGPoint alpha) const {
  if (!sprite_) return ccVertex2F{0, 0};
  const ccV3F_C4B_T2F_Quad quad = sprite_->quad();
  const CGPoint min = ccp(quad.bl.vertices.x, quad.bl.vertices.y);
  const CGPoint max = ccp(quad.tr.vertices.x, quad.tr.vertices.y);
  return ccVertex2F{min.x * (1 - alpha.x) + max.x * alpha.x, min.y * (1 - alpha.y) + max.y * alpha.y};
}

// Picks the corner for index 0..3. Reverse reads the bit pairs from the other end, so the corners
// run in the opposite order. Any index past 3 gives the origin.
CGPoint CCProgressTimer::boundaryTexCoord(unsigned index) const {
  if (index >= 4) return ccp(0, 0);
  if (reverseDirection_)
    return ccp((kProgressTextureCoords >> (7 - (index << 1))) & 1, (kProgressTextureCoords >> (6 - (index << 1))) & 1);
  return ccp((kProgressTextureCoords >> ((index << 1) + 1)) & 1, (kProgressTextureCoords >> (index << 1)) & 1);
}

// Every record takes the colour of the sprite's top-left corner. This is why setColor and
// setOpacity update the sprite first.
void CCProgressTimer::updateColor() {
  if (!sprite_ || !vertexData_) return;
  const ccColor4B color = sprite_->quad().tl.colors;
  for (int i = 0; i < vertexDataCount_; ++i) vertexData_[i].colors = color;
}

void CCProgressTimer::updateProgress() {
  switch (type_) {
    case kCCProgressTimerTypeRadial:
      updateRadial();
      break;
    case kCCProgressTimerTypeBar:
      updateBar();
      break;
    default:
      break;
  }
}

// The caller must already hold at least index + 1 records.
void CCProgressTimer::setRecord(int index, CGPoint alpha) {
  vertexData_[index].texCoords = textureCoordFromAlphaPoint(alpha);
  vertexData_[index].vertices = vertexFromAlphaPoint(alpha);
}

// The ray runs from the midpoint through topMid rotated by angle. At 25 percent, not reversed, the
// angle is 1.5π.
void CCProgressTimer::updateRadial() {
  if (!sprite_) return;
  const float alpha = percentage_ / 100.f;
  const float angle = 2.f * static_cast<float>(M_PI) * (reverseDirection_ ? alpha : 1.f - alpha);
  const CGPoint topMid = ccp(midpoint_.x, 1.f);
  const CGPoint percentagePt = ccpRotateByAngle(topMid, midpoint_, angle);

  int index = 0;
  CGPoint hit;
  // An empty or full sweep needs no intersection: the hit is topMid itself, with 0 or 4 corners
  // passed.
  if (alpha == 0.f) {
    hit = topMid;
    index = 0;
  } else if (alpha == 1.f) {
    hit = topMid;
    index = 4;
  } else {
    // Of the five edges, the nearest crossing along the ray (the smallest t ≥ 0) wins. Its i is
    // the number of corners the sweep has passed.
    float minT = FLT_MAX;
    for (int i = 0; i <= 4; ++i) {
      const int pIndex = (i + 3) % 4;
      CGPoint edgePtA = boundaryTexCoord(static_cast<unsigned>(i % 4));
      CGPoint edgePtB = boundaryTexCoord(static_cast<unsigned>(pIndex));
      // The top edge is split at 12 o'clock.
      if (i == 0)
        edgePtB = topMid;
      else if (i == 4)
        edgePtA = topMid;
      float s = 0, t = 0;
      if (ccpLineIntersect(edgePtA, edgePtB, midpoint_, percentagePt, &s, &t)) {
        // The two halves of the split top edge need s in 0..1, so a crossing on the other half is
        // not taken.
        if ((i == 0 || i == 4) && !(0.f <= s && s <= 1.f)) continue;
        if (t >= 0.f && t < minT) {
          minT = t;
          index = i;
        }
      }
    }
    // The hit is midpoint + t × (percentagePt − midpoint).
    hit = ccpAdd(midpoint_, ccpMult(ccpSub(percentagePt, midpoint_), minT));
  }

  // The fan holds index + 3 records: the midpoint, topMid, the passed corners and the hit. For
  // example, index 2 gives 5 records. The fan is rebuilt only when that count changes; otherwise
  // only the last record moves.
  bool sameIndexCount = true;
  if (vertexDataCount_ != index + 3) {
    sameIndexCount = false;
    discardVertexData();
  }
  if (!vertexData_) {
    if (!allocateVertexData(index + 3)) return;
  }
  updateColor();
  if (!sameIndexCount) {
    setRecord(0, midpoint_);
    setRecord(1, topMid);
    for (int i = 0; i < index; ++i) setRecord(i + 2, boundaryTexCoord(static_cast<unsigned>(i)));
  }
  setRecord(vertexDataCount_ - 1, hit);
}

void CCProgressTimer::updateBar() {
  if (!sprite_) return;
  const float alpha = percentage_ / 100.0f;
  // This is half the bar's extent per axis. A rate of 0 keeps the full extent and a rate of 1
  // follows the percentage. At 50 percent with rate (1, 0), the offset is (0.25, 0.5), so a
  // centred bar spans x 0.25..0.75 and y 0..1.
  const CGPoint alphaOffset = ccpMult(ccp(1.0f * (1.0f - barChangeRate_.x) + alpha * barChangeRate_.x,
                                          1.0f * (1.0f - barChangeRate_.y) + alpha * barChangeRate_.y),
                                      0.5f);
  CGPoint min = ccpSub(midpoint_, alphaOffset);
  CGPoint max = ccpAdd(midpoint_, alphaOffset);
  // Each overflow shifts the bar back inside the square while keeping its size. With midpoint x 0
  // and offset 0.25, the bar spans x 0 to 0.5.
  if (min.x < 0.f) {
    max.x += -min.x;
    min.x = 0.f;
  }
  if (max.x > 1.f) {
    min.x -= max.x - 1.f;
    max.x = 1.f;
  }
  if (min.y < 0.f) {
    max.y += -min.y;
    min.y = 0.f;
  }
  if (max.y > 1.f) {
    min.y -= max.y - 1.f;
    max.y = 1.f;
  }

  if (!reverseDirection_) {
    if (!vertexData_ && !allocateVertexData(4)) return;
    setRecord(0, ccp(min.x, max.y));
    setRecord(1, ccp(min.x, min.y));
    setRecord(2, ccp(max.x, max.y));
    setRecord(3, ccp(max.x, min.y));
  } else {
    // Reverse keeps 8 records. The outer edges are written only at allocation, and the four inner
    // records follow the bar on each update, so the two strips cover the area outside it.
    if (!vertexData_) {
      if (!allocateVertexData(8)) return;
      setRecord(0, ccp(0, 1));
      setRecord(1, ccp(0, 0));
      setRecord(6, ccp(1, 1));
      setRecord(7, ccp(1, 0));
    }
    setRecord(2, ccp(min.x, max.y));
    setRecord(3, ccp(min.x, min.y));
    setRecord(4, ccp(max.x, max.y));
    setRecord(5, ccp(max.x, min.y));
  }
  updateColor();
}

void CCProgressTimer::draw() {
  if (!vertexData_ || !sprite_) return;
  glStateEnableServerState(static_cast<unsigned>(glServerState()));
  CCAssert(shaderProgram() != nullptr, platform::format("No shader program set for node: %s", description().c_str()));
  shaderProgram()->use();
  shaderProgram()->setUniformsForBuiltins();

  const ccBlendFunc blend = sprite_->blendFunc();
  glStateBlendFunc(blend.src, blend.dst);
  glStateEnableVertexAttribs(kCCAttribFlagPosColorTex);
  glStateBindTexture2D(sprite_->texture() ? sprite_->texture()->name() : 0);

  constexpr GLsizei stride = sizeof(ccV2F_C4B_T2F);
  const auto* base = reinterpret_cast<const unsigned char*>(vertexData_);
  glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride,
                        base + offsetof(ccV2F_C4B_T2F, vertices));
  glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                        base + offsetof(ccV2F_C4B_T2F, texCoords));
  glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        base + offsetof(ccV2F_C4B_T2F, colors));

  if (type_ == kCCProgressTimerTypeRadial) {
    // The fan starts at the midpoint record, so every triangle shares it.
    glDrawArrays(GL_TRIANGLE_FAN, 0, vertexDataCount_);
  } else if (type_ == kCCProgressTimerTypeBar) {
    if (!reverseDirection_) {
      glDrawArrays(GL_TRIANGLE_STRIP, 0, vertexDataCount_);
    } else {
      // The strips are records 0..3 and 4..7. The extra draw call is counted here.
      glDrawArrays(GL_TRIANGLE_STRIP, 0, vertexDataCount_ / 2);
      glDrawArrays(GL_TRIANGLE_STRIP, 4, vertexDataCount_ / 2);
      ++ccDrawCallCount;
    }
  }
  ++ccDrawCallCount;
}
