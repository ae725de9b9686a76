/*
 * Builds and draws a fading ribbon that follows a point. The init functions size five malloc'd
 * arrays from the fade time and schedule the node's own update; setPosition stores the point to
 * follow instead of moving the node. Each update ages the points, packs the living ones to the
 * front, appends the followed position when it is far enough from the newest points, strokes the
 * strip vertices through ccStrokeLineToPolygon and, when the count changed, rebuilds the texture
 * coordinates. draw then hands the arrays to GL as one triangle strip.
 */
#include "CCMotionStreak.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdlib>

#include "CCDirector.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "Support/CGPointExtension.h"
#include "Support/ccCheckedCast.h"
#include "ccGLStateCache.h"
#include "ccMacros.h"

OBJECT_DEFINE_CLASS(CCMotionStreak, CCNode)

namespace {
// The most points a streak may keep: its five arrays stay well inside memory.
constexpr double kMaxPoints = 1 << 22;
}  // namespace

platform::Ptr<CCMotionStreak> CCMotionStreak::streakWithFade(float fade, float minSeg, float width, ccColor3B color,
                                                             const std::string& textureFilename) {
  auto streak = platform::makeObject<CCMotionStreak>();
  // A failed init returns null instead of the half-built streak.
  if (!streak->initWithFade(fade, minSeg, width, color, textureFilename)) return nullptr;
  return streak;
}

platform::Ptr<CCMotionStreak> CCMotionStreak::streakWithFade(float fade, float minSeg, float width, ccColor3B color,
                                                             CCTexture2D* texture) {
  auto streak = platform::makeObject<CCMotionStreak>();
  if (!streak->initWithFade(fade, minSeg, width, color, texture)) return nullptr;
  return streak;
}

CCMotionStreak::CCMotionStreak() = default;

// Every array is either null or one malloc block here, because init also goes through freeArrays.
CCMotionStreak::~CCMotionStreak() { freeArrays(); }

// Nulling the pointers lets a later call, from a re-init or the destructor, free nothing twice.
void CCMotionStreak::freeArrays() {
  std::free(pointState_);
  std::free(pointVertexes_);
  std::free(vertices_);
  std::free(colorPointer_);
  std::free(texCoords_);
  pointState_ = nullptr;
  pointVertexes_ = nullptr;
  vertices_ = nullptr;
  colorPointer_ = nullptr;
  texCoords_ = nullptr;
}

bool CCMotionStreak::initWithFade(float fade, float minSeg, float width, ccColor3B color,
                                  const std::string& textureFilename) {
  CCAssert(!textureFilename.empty(), "Invalid filename");
  platform::Ptr<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(textureFilename);
  return initWithFade(fade, minSeg, width, color, texture.get());
}

bool CCMotionStreak::initWithFade(float fade, float minSeg, float width, ccColor3B color, CCTexture2D* texture) {
  if (!CCNode::init()) return false;
  // A fade of 0 or less (or not a number) would divide by zero and wrap the
  // point capacity; one so short that the fading per second is infinite
  // would age points by infinity times 0 (not a number) in a step of 0 s.
  if (!(fade > 0) || static_cast<double>(fade) * 60 > kMaxPoints || !std::isfinite(1.0f / fade)) {
    CCLOG(
        "CCMotionStreak: fade time %g is not usable (it must be above 0 s, with a finite reciprocal, and keep at "
        "most %.0f points)",
        static_cast<double>(fade), kMaxPoints);
    return false;
  }
  // The base class setter is called by name because this class's override only records the
  // followed point; the node itself is pinned to the origin.
  CCNode::setPosition(ccp(0, 0));
  setAnchorPoint(ccp(0, 0));
  setIgnoreAnchorPointForPosition(true);
  startingPositionInitialized_ = false;
  positionR_ = ccp(0, 0);
  fastMode_ = true;
  // Exactly -1 picks a fifth of the width: width 10 gives minSeg 2, stored squared as 4 so update
  // can compare squared lengths.
  if (minSeg == -1.0f) minSeg = width / 5.0f;
  minSeg_ = minSeg * minSeg;
  stroke_ = width;
  // Life lost per second: a fade of 0.5 s gives 2, so a point starting at 1 reaches 0 after 30
  // steps of 1/60 s.
  fadeDelta_ = 1.0f / fade;
  // One point per frame at 60 frames per second plus two spare: a fade of 0.5 gives 30 + 2 = 32
  // points.
  maxPoints_ = static_cast<unsigned>(static_cast<int>(fade * 60.0f)) + 2;
  nuPoints_ = previousNuPoints_ = 0;

  // Arrays from an earlier init are released before allocating for the new capacity.
  freeArrays();
  pointState_ = static_cast<float*>(std::malloc(sizeof(float) * maxPoints_));
  pointVertexes_ = static_cast<CGPoint*>(std::malloc(sizeof(CGPoint) * maxPoints_));
  // Each point has two strip vertices, one per ribbon edge, with matching texture coordinates, and
  // 8 colour bytes: RGBA for each of its two vertices.
  vertices_ = static_cast<ccVertex2F*>(std::malloc(sizeof(ccVertex2F) * maxPoints_ * 2));
  texCoords_ = static_cast<ccTex2F*>(std::malloc(sizeof(ccTex2F) * maxPoints_ * 2));
  colorPointer_ = static_cast<uint8_t*>(std::malloc(sizeof(uint8_t) * maxPoints_ * 8));
  if (!pointState_ || !pointVertexes_ || !vertices_ || !texCoords_ || !colorPointer_) {
    CCLOG("CCMotionStreak: not enough memory for %u points", maxPoints_);
    freeArrays();
    return false;
  }

  blendFunc_ = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
  setTexture(texture);
  setColor(color);
  // update runs every frame but does nothing until setPosition has given a first point.
  scheduleUpdate();
  return true;
}

void CCMotionStreak::setPosition(CGPoint position) {
  startingPositionInitialized_ = true;
  positionR_ = position;
}

void CCMotionStreak::tintWithColor(ccColor3B color) {
  setColor(color);
  // Stride 4 per vertex and two vertices per point; byte 3 of each vertex, the alpha, stays as
  // update set it.
  for (unsigned i = 0; i < nuPoints_ * 2; ++i) {
    colorPointer_[i * 4] = color.r;
    colorPointer_[i * 4 + 1] = color.g;
    colorPointer_[i * 4 + 2] = color.b;
  }
}

uint8_t CCMotionStreak::opacity() const {
  CCAssert(false, "Opacity no supported");
  return 0;
}

void CCMotionStreak::setOpacity(uint8_t opacity) {
  (void)opacity;
  CCAssert(false, "Set opacity no supported");
}

void CCMotionStreak::setTexture(CCTexture2D* texture) { texture_ = texture; }

// previousNuPoints_ is left alone; texture coordinates depend only on the count, so those for an
// equal count are still valid.
void CCMotionStreak::reset() { nuPoints_ = 0; }

void CCMotionStreak::update(ccTime dt) {
  // No point is recorded before the first setPosition, so the ribbon does not start at the origin.
  if (!startingPositionInitialized_) return;

  // A step back in time, or one that is not a number, would raise the points'
  // lives above 1 or make them not a number: it ages nothing.
  if (!(dt >= 0)) {
    CCLOG("CCMotionStreak: time step %g taken as 0", static_cast<double>(dt));
    dt = 0;
  }
  // Age the points and move the survivors down over the faded ones.
  const float delta = dt * fadeDelta_;
  unsigned removed = 0;
  // In-place compaction: removed counts the faded points seen so far and each survivor moves to i
  // - removed. With lives 0.01, 0.5 and 0.9 and a delta of 0.03, the first is dropped and the
  // others move to slots 0 and 1.
  for (unsigned i = 0; i < nuPoints_; ++i) {
    pointState_[i] -= delta;
    if (pointState_[i] <= 0) {
      ++removed;
      continue;
    }
    const unsigned j = i - removed;
    if (removed > 0) {
      pointState_[j] = pointState_[i];
      pointVertexes_[j] = pointVertexes_[i];
      vertices_[j * 2] = vertices_[i * 2];
      vertices_[j * 2 + 1] = vertices_[i * 2 + 1];
      // Alpha bytes 3 and 7 are skipped because they are rewritten from the life just below.
      for (unsigned k : {0u, 1u, 2u, 4u, 5u, 6u}) colorPointer_[j * 8 + k] = colorPointer_[i * 8 + k];
    }
    // Alpha is the remaining life scaled to 0..255, so the ribbon fades toward its oldest end.
    const uint8_t alpha = ccSaturatingIntegerFromFloat<uint8_t>(pointState_[j] * 255.0f);
    colorPointer_[j * 8 + 3] = alpha;
    colorPointer_[j * 8 + 7] = alpha;
  }
  nuPoints_ -= removed;

  // Record the followed position when it moved far enough.
  bool appendNewPoint = true;
  // A full buffer takes no new point until old ones fade.
  if (nuPoints_ >= maxPoints_) {
    appendNewPoint = false;
  } else if (nuPoints_ > 0) {
    // The point is skipped when the newest point is nearer than minSeg, or the second newest
    // nearer than minSeg times the square root of 2 (the squared limit is doubled).
    const bool a1 = ccpLengthSQ(ccpSub(pointVertexes_[nuPoints_ - 1], positionR_)) < minSeg_;
    const bool a2 =
        nuPoints_ == 1 ? false : ccpLengthSQ(ccpSub(pointVertexes_[nuPoints_ - 2], positionR_)) < minSeg_ * 2.0f;
    if (a1 || a2) appendNewPoint = false;
  }
  if (appendNewPoint) {
    const unsigned n = nuPoints_;
    pointVertexes_[n] = positionR_;
    pointState_[n] = 1.0f;
    const unsigned offset = n * 8;
    colorPointer_[offset] = color_.r;
    colorPointer_[offset + 1] = color_.g;
    colorPointer_[offset + 2] = color_.b;
    colorPointer_[offset + 4] = color_.r;
    colorPointer_[offset + 5] = color_.g;
    colorPointer_[offset + 6] = color_.b;
    colorPointer_[offset + 3] = 255;
    colorPointer_[offset + 7] = 255;
    // The first point gets no vertices here. When the second arrives, the call starts at index 0
    // with a count of 2. Each later point starts at its own index with a count of 1.
    if (fastMode_) {
      if (n == 1)
        ccStrokeLineToPolygon(pointVertexes_, stroke_, vertices_, 0, 2);
      else if (n > 1)
        ccStrokeLineToPolygon(pointVertexes_, stroke_, vertices_, n, 1);
    }
    nuPoints_ = n + 1;
  }
  // Slow mode passes every point on each update instead of only the newest.
  if (!fastMode_) ccStrokeLineToPolygon(pointVertexes_, stroke_, vertices_, 0, nuPoints_);

  // Texture coordinates only when the point count changed.
  if (nuPoints_ && previousNuPoints_ != nuPoints_) {
    const float texDelta = 1.0f / static_cast<float>(nuPoints_);
    for (unsigned i = 0; i < nuPoints_; ++i) {
      texCoords_[i * 2] = ccTex2F{0, texDelta * static_cast<float>(i)};
      texCoords_[i * 2 + 1] = ccTex2F{1, texDelta * static_cast<float>(i)};
    }
    previousNuPoints_ = nuPoints_;
  }
}

void CCMotionStreak::draw() {
  // A strip needs at least two points, four vertices, to show a quad.
  if (nuPoints_ <= 1) return;
  glStateEnableServerState(static_cast<unsigned>(glServerState()));
  CCAssert(shaderProgram() != nullptr, platform::format("No shader program set for node: %s", description().c_str()));
  shaderProgram()->use();
  shaderProgram()->setUniformsForBuiltins();
  glStateEnableVertexAttribs(kCCAttribFlagPosColorTex);
  glStateBlendFunc(blendFunc_.src, blendFunc_.dst);
  // A null texture binds texture 0.
  glStateBindTexture2D(texture_ ? texture_->name() : 0);
  glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices_);
  glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoords_);
  glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colorPointer_);
  // n points give 2n strip vertices, so 2n - 2 triangles.
  glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(nuPoints_ * 2));
  ++ccDrawCallCount;
}
