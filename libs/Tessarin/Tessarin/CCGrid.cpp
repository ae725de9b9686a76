/*
 * Holds the part shared by all effect grids: setup from a given texture or a new window-sized one,
 * the projection switch around grabbing, and mesh drawing from client-side arrays. beforeDraw
 * saves the director's projection, sets a pixel-sized 2D projection and starts the grab. afterDraw
 * ends the grab, restores the projection, applies the target's camera and calls blit, whose mesh a
 * subclass supplies.
 */
#include "CCGrid.h"

#include <GLES2/gl2.h>

#include <vector>

#include "CCCamera.h"
#include "CCDirector.h"
#include "CCGLProgram.h"
#include "CCGrabber.h"
#include "CCNode.h"
#include "CCShaderCache.h"
#include "CCTexture2D.h"
#include "Platforms/CCGLView.h"
#include "Support/CGPointExtension.h"
#include "Support/kmGL.h"
#include "ccGLStateCache.h"
#include "ccMacros.h"
#include "platform/Assert.h"

using platform::Ptr;

OBJECT_DEFINE_CLASS(CCGridBase, platform::Object)

namespace {

// Indices are 16-bit; a tiled grid needs four vertices per tile, more than a
// shared grid of the same size.
constexpr long long kMaxGridVertices = 65536;

[[noreturn]] void abstractGrid() { throw platform::AssertionFailure("GridBase: Abstract class needs implementation"); }

}  // namespace

CCGridBase::~CCGridBase() = default;

bool CCGridBase::initWithSize(ccGridSize gridSize, CCTexture2D* texture, bool flipped) {
  if (!texture) return false;
  // A tiled grid takes 4 vertices per tile, so tiles are capped at 65536 / 4 = 16384: 128 x 128
  // passes and 129 x 128 (16512) fails. The product is taken in 64 bits so it cannot overflow.
  if (gridSize.x < 1 || gridSize.y < 1 || 1LL * gridSize.x * gridSize.y > kMaxGridVertices / 4) {
    CCLOG("CCGrid: a grid of %dx%d tiles cannot be drawn", gridSize.x, gridSize.y);
    return false;
  }
  active_ = false;
  reuseGrid_ = 0;
  gridSize_ = gridSize;
  texture_ = texture;
  isTextureFlipped_ = flipped;
  const CGSize size = texture->contentSize();
  // Example: a texture of 1024 x 512 points in a 16 x 8 grid gives steps of 64 x 64.
  step_ = ccp(size.width / gridSize.x, size.height / gridSize.y);
  grabber_ = CCGrabber::grabber();
  grabber_->grab(texture);
  shaderProgram_ = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture);
  // Runs last, once gridSize_, step_, texture_ and the flip flag are in place.
  calculateVertexPoints();
  return true;
}

bool CCGridBase::initWithSize(ccGridSize gridSize) {
  CCDirector* director = CCDirector::sharedDirector();
  const CGSize s = director->winSizeInPixels();
  // Each side is rounded up to a power of two. A 960 x 640 pixel window gets a 1024 x 1024
  // texture, which is 4 MiB at RGBA8888.
  const unsigned potWide = ccNextPowerOfTwo(static_cast<uint32_t>(s.width));
  const unsigned potHigh = ccNextPowerOfTwo(static_cast<uint32_t>(s.height));
  const bool rgb565 = director->view() && director->view()->pixelFormat() == kEAGLColorFormatRGB565;
  const ccPixelFormat format = rgb565 ? kCCTexture2DPixelFormat_RGB565 : kCCTexture2DPixelFormat_RGBA8888;
  const size_t bytes = size_t(potWide) * potHigh * (rgb565 ? 2 : 4);

  std::vector<unsigned char> data;
  // The failed allocation is caught, so a very large window makes init return false instead of
  // throwing.
  try {
    data.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    CCLOG("CCGrid: not enough memory");
    return false;
  }
  // The content size is the window size s, so step and vertices cover the window rather than the
  // power-of-two padding.
  Ptr<CCTexture2D> texture = CCTexture2D::textureWithData(data.data(), format, potWide, potHigh, s);
  if (!texture) {
    CCLOG("CCGrid: error creating texture");
    return false;
  }
  return initWithSize(gridSize, texture.get(), false);
}

void CCGridBase::setActive(bool active) {
  active_ = active;
  if (!active) {
    CCDirector* director = CCDirector::sharedDirector();
    // Re-applying the projection undoes the viewport and matrices that set2DProjection installed.
    director->setProjection(director->projection());
  }
}

void CCGridBase::setTexture(CCTexture2D* texture) { texture_ = texture; }

void CCGridBase::setGrabber(CCGrabber* grabber) { grabber_ = grabber; }

void CCGridBase::setIsTextureFlipped(bool flipped) {
  if (isTextureFlipped_ == flipped) return;
  isTextureFlipped_ = flipped;
  calculateVertexPoints();
}

void CCGridBase::set2DProjection() {
  const CGSize size = CCDirector::sharedDirector()->winSizeInPixels();
  const float width = size.width * ccPointsToPixelsFactor;
  const float height = size.height * ccPointsToPixelsFactor;
  glViewport(0, 0, GLsizei(width), GLsizei(height));
  kmGLMatrixMode(KM_GL_PROJECTION);
  kmGLLoadIdentity();
  kmMat4 ortho;
  kmMat4OrthographicProjection(&ortho, 0, width, 0, height, -1, 1);
  kmGLMultMatrix(&ortho);
  kmGLMatrixMode(KM_GL_MODELVIEW);
  kmGLLoadIdentity();
  // Tells the state cache the projection changed, since the matrices were set here and not through
  // the director.
  glStateMarkProjectionDirty();
}

void CCGridBase::beforeDraw() {
  directorProjection_ = CCDirector::sharedDirector()->projection();
  set2DProjection();
  grabber_->beforeRender(texture_.get());
}

void CCGridBase::afterDraw(CCNode* target) {
  grabber_->afterRender(texture_.get());
  CCDirector::sharedDirector()->setProjection(directorProjection_);
  CCCamera* camera = target->camera();
  // The camera is applied about the anchor point: translate to it, locate, translate back.
  if (camera->dirty()) {
    const CGPoint offset = target->anchorPointInPoints();
    kmGLTranslatef(offset.x, offset.y, 0);
    camera->locate();
    kmGLTranslatef(-offset.x, -offset.y, 0);
  }
  // The grab texture is bound before blit so the mesh samples it.
  glStateBindTexture2D(texture_->name());
  blit();
}

void CCGridBase::drawMesh(const ccVertex3F* vertices, const ccTex2F* texCoordinates, const unsigned short* indices,
                          int count) {
  shaderProgram_->use();
  shaderProgram_->setUniformsForBuiltins();
  glStateEnableVertexAttribs(kCCAttribFlagPosition | kCCAttribFlagTexCoords);
  glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, 0, vertices);
  glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoordinates);
  // `count` is a number of indices, three per triangle.
  glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, indices);
  ++ccDrawCallCount;
}

// Does nothing while the count is 0 or below. Otherwise it copies and counts down, so after
// setReuseGrid(2) the next two calls make the current shape the original one.
void CCGridBase::reuseVertices(const std::vector<ccVertex3F>& vertices, std::vector<ccVertex3F>& originalVertices) {
  if (reuseGrid_ <= 0) return;
  originalVertices = vertices;  // same size: copies in place
  --reuseGrid_;
}

void CCGridBase::blit() { abstractGrid(); }

void CCGridBase::reuse() { abstractGrid(); }

void CCGridBase::calculateVertexPoints() { abstractGrid(); }

std::string CCGridBase::description() const {
  return platform::format("<%s = %p | Dimensions = %ldx%ld>", classInfo()->name().c_str(),
                          static_cast<const void*>(this), static_cast<long>(gridSize_.x),
                          static_cast<long>(gridSize_.y));
}
