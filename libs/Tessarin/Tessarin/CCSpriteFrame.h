#pragma once
// CCSpriteFrame: one rectangle of a texture and how it was cut out of its
// source image: whether it is stored turned a quarter turn clockwise, the
// offset of the trimmed rectangle's centre from the untrimmed image's centre,
// and the untrimmed size. The pixel values are authoritative; the point values
// are derived with ccPointsToPixelsFactor at the moment they are set.
//
// A frame either holds its texture or names it by file; a named texture is
// taken from the texture cache whenever it is asked for and not kept here.

#include <string>

#include "Support/CGGeometry.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

class CCTexture2D;

class CCSpriteFrame : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCSpriteFrame)

  // Rectangle in points; not rotated, no offset, untrimmed size = the rectangle's.
  static platform::Ptr<CCSpriteFrame> frameWithTexture(CCTexture2D* texture, CGRect rect);
  static platform::Ptr<CCSpriteFrame> frameWithTextureFilename(const std::string& filename, CGRect rect);
  // Everything in pixels.
  static platform::Ptr<CCSpriteFrame> frameWithTexture(CCTexture2D* texture, CGRect rectInPixels, bool rotated,
                                                       CGPoint offset, CGSize originalSize);
  static platform::Ptr<CCSpriteFrame> frameWithTextureFilename(const std::string& filename, CGRect rectInPixels,
                                                               bool rotated, CGPoint offset, CGSize originalSize);

  CCSpriteFrame();
  bool initWithTexture(CCTexture2D* texture, CGRect rect);
  bool initWithTextureFilename(const std::string& filename, CGRect rect);
  bool initWithTexture(CCTexture2D* texture, CGRect rectInPixels, bool rotated, CGPoint offset, CGSize originalSize);
  bool initWithTextureFilename(const std::string& filename, CGRect rectInPixels, bool rotated, CGPoint offset,
                               CGSize originalSize);

  CGRect rect() const { return rect_; }
  // Stores the points and derives the pixels.
  void setRect(CGRect rect);
  CGRect rectInPixels() const { return rectInPixels_; }
  // Stores the pixels and derives the points.
  void setRectInPixels(CGRect rectInPixels);
  bool rotated() const { return rotated_; }
  void setRotated(bool rotated) { rotated_ = rotated; }
  CGPoint offset() const { return offset_; }
  void setOffset(CGPoint offset);
  CGPoint offsetInPixels() const { return offsetInPixels_; }
  void setOffsetInPixels(CGPoint offsetInPixels);
  // These two store one unit only; the other is not updated.
  CGSize originalSize() const { return originalSize_; }
  void setOriginalSize(CGSize size) { originalSize_ = size; }
  CGSize originalSizeInPixels() const { return originalSizeInPixels_; }
  void setOriginalSizeInPixels(CGSize size) { originalSizeInPixels_ = size; }
  // The held texture; else the named one from the texture cache (loaded on
  // first use, not kept by the frame); else null.
  CCTexture2D* texture() const;
  void setTexture(CCTexture2D* texture);
  const std::string& textureFilename() const { return textureFilename_; }

  // A new frame with the same values, sharing the texture object.
  platform::Ptr<CCSpriteFrame> copy() const;
  std::string description() const override;

 protected:
  ~CCSpriteFrame() override;

 private:
  void setPixelValues(CGRect rectInPixels, bool rotated, CGPoint offset, CGSize originalSize);

  CGRect rect_;
  CGRect rectInPixels_;
  bool rotated_ = false;
  CGPoint offset_;
  CGPoint offsetInPixels_;
  CGSize originalSize_;
  CGSize originalSizeInPixels_;
  platform::Ptr<CCTexture2D> texture_;
  std::string textureFilename_;
};
