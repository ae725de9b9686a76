/*
 * Describes one texture rectangle in both points and pixels, with the pixel values taken as given
 * and the point values derived by dividing by ccPointsToPixelsFactor at the moment each pair is
 * set. The point-based initializers scale to pixels first and then share the full pixel
 * initializer, so every path ends in setPixelValues. A frame either holds a texture or keeps only
 * a file name, and texture() resolves that name through the texture cache on each call.
 */
#include "CCSpriteFrame.h"

#include "CCDirector.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "ccMacros.h"

OBJECT_DEFINE_CLASS(CCSpriteFrame, platform::Object)

namespace {

// Scales every component, origin included: with factor 2, (10,20,30,40) in points becomes
// (20,40,60,80) in pixels.
CGRect rectTimes(CGRect r, float k) {
  return CGRectMake(r.origin.x * k, r.origin.y * k, r.size.width * k, r.size.height * k);
}
CGRect rectOver(CGRect r, float k) {
  return CGRectMake(r.origin.x / k, r.origin.y / k, r.size.width / k, r.size.height / k);
}

}  // namespace

platform::Ptr<CCSpriteFrame> CCSpriteFrame::frameWithTexture(CCTexture2D* texture, CGRect rect) {
  auto frame = platform::makeObject<CCSpriteFrame>();
  if (!frame->initWithTexture(texture, rect)) return nullptr;
  return frame;
}

platform::Ptr<CCSpriteFrame> CCSpriteFrame::frameWithTextureFilename(const std::string& filename, CGRect rect) {
  auto frame = platform::makeObject<CCSpriteFrame>();
  if (!frame->initWithTextureFilename(filename, rect)) return nullptr;
  return frame;
}

platform::Ptr<CCSpriteFrame> CCSpriteFrame::frameWithTexture(CCTexture2D* texture, CGRect rectInPixels, bool rotated,
                                                             CGPoint offset, CGSize originalSize) {
  auto frame = platform::makeObject<CCSpriteFrame>();
  if (!frame->initWithTexture(texture, rectInPixels, rotated, offset, originalSize)) return nullptr;
  return frame;
}

platform::Ptr<CCSpriteFrame> CCSpriteFrame::frameWithTextureFilename(const std::string& filename, CGRect rectInPixels,
                                                                     bool rotated, CGPoint offset,
                                                                     CGSize originalSize) {
  auto frame = platform::makeObject<CCSpriteFrame>();
  if (!frame->initWithTextureFilename(filename, rectInPixels, rotated, offset, originalSize)) return nullptr;
  return frame;
}

CCSpriteFrame::CCSpriteFrame() = default;
CCSpriteFrame::~CCSpriteFrame() = default;

// Points in, so the rect is scaled to pixels; the frame gets no rotation, a zero offset and an
// untrimmed size equal to the scaled rect's size.
bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, CGRect rect) {
  const CGRect pixels = rectTimes(rect, ccPointsToPixelsFactor);
  return initWithTexture(texture, pixels, false, CGPointZero, pixels.size);
}

bool CCSpriteFrame::initWithTextureFilename(const std::string& filename, CGRect rect) {
  const CGRect pixels = rectTimes(rect, ccPointsToPixelsFactor);
  return initWithTextureFilename(filename, pixels, false, CGPointZero, pixels.size);
}

bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, CGRect rectInPixels, bool rotated, CGPoint offset,
                                    CGSize originalSize) {
  setTexture(texture);
  setPixelValues(rectInPixels, rotated, offset, originalSize);
  return true;
}

bool CCSpriteFrame::initWithTextureFilename(const std::string& filename, CGRect rectInPixels, bool rotated,
                                            CGPoint offset, CGSize originalSize) {
  // Drops any held texture so that texture() falls through to the file name and the cache.
  texture_.reset();
  textureFilename_ = filename;
  setPixelValues(rectInPixels, rotated, offset, originalSize);
  return true;
}

// Keeps each point/pixel pair in step; a later change made through one setter updates only the
// pair it belongs to.
void CCSpriteFrame::setPixelValues(CGRect rectInPixels, bool rotated, CGPoint offset, CGSize originalSize) {
  const float k = ccPointsToPixelsFactor;
  rectInPixels_ = rectInPixels;
  rect_ = rectOver(rectInPixels, k);
  offsetInPixels_ = offset;
  offset_ = CGPointMake(offset.x / k, offset.y / k);
  originalSizeInPixels_ = originalSize;
  originalSize_ = CGSizeMake(originalSize.width / k, originalSize.height / k);
  rotated_ = rotated;
}

void CCSpriteFrame::setRect(CGRect rect) {
  rect_ = rect;
  rectInPixels_ = rectTimes(rect, ccPointsToPixelsFactor);
}

void CCSpriteFrame::setRectInPixels(CGRect rectInPixels) {
  rectInPixels_ = rectInPixels;
  rect_ = rectOver(rectInPixels, ccPointsToPixelsFactor);
}

void CCSpriteFrame::setOffset(CGPoint offset) {
  offset_ = offset;
  offsetInPixels_ = CGPointMake(offset.x * ccPointsToPixelsFactor, offset.y * ccPointsToPixelsFactor);
}

void CCSpriteFrame::setOffsetInPixels(CGPoint offsetInPixels) {
  offsetInPixels_ = offsetInPixels;
  offset_ = CGPointMake(offsetInPixels.x / ccPointsToPixelsFactor, offsetInPixels.y / ccPointsToPixelsFactor);
}

CCTexture2D* CCSpriteFrame::texture() const {
  if (texture_) return texture_.get();
  // addImage runs on every call, and the frame stores nothing, so the cache alone decides how long
  // the texture lives.
  if (!textureFilename_.empty()) return CCTextureCache::sharedTextureCache()->addImage(textureFilename_).get();
  return nullptr;
}

void CCSpriteFrame::setTexture(CCTexture2D* texture) {
  if (texture_.get() != texture) texture_ = texture;
}

platform::Ptr<CCSpriteFrame> CCSpriteFrame::copy() const {
  auto frame = platform::makeObject<CCSpriteFrame>();
  // Rebuilds from the pixel values, so the copy's point values are derived again from the current
  // factor.
  frame->initWithTextureFilename(textureFilename_, rectInPixels_, rotated_, offsetInPixels_, originalSizeInPixels_);
  // Shares the held texture object; with no held texture this passes null and the copy resolves
  // its texture by file name as the source does.
  frame->setTexture(texture_.get());
  return frame;
}

std::string CCSpriteFrame::description() const {
  // Prints the rect in points and the offset in pixels.
  return platform::format(
      "<%s = %p | Texture=%s, Rect = (%.2f,%.2f,%.2f,%.2f)> rotated:%d offset=(%.2f,%.2f)", classInfo()->name().c_str(),
      static_cast<const void*>(this), textureFilename_.empty() ? "(null)" : textureFilename_.c_str(), rect_.origin.x,
      rect_.origin.y, rect_.size.width, rect_.size.height, rotated_ ? 1 : 0, offsetInPixels_.x, offsetInPixels_.y);
}
