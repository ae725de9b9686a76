#pragma once
// An image as the platform's interface kit hands it out: a decoded CGImage
// together with its scale (pixels per point) and the orientation in which its
// pixels are to be shown.

#include <memory>

#include "platform/Image.h"

namespace platform {

enum class UIImageOrientation {
  Up,  // the pixels as stored, first row at the top
  Down,
  Left,
  Right,
  UpMirrored,
  DownMirrored,
  LeftMirrored,
  RightMirrored,
};

class UIImage {
 public:
  // Null when `image` is null or the scale is not a positive number.
  static std::shared_ptr<UIImage> imageWithCGImage(std::shared_ptr<platform::CGImage> image, float scale,
                                                   UIImageOrientation orientation);

  const std::shared_ptr<platform::CGImage>& CGImage() const { return image_; }
  float scale() const { return scale_; }
  UIImageOrientation imageOrientation() const { return orientation_; }
  // The size in points: the pixel size divided by the scale, the sides
  // exchanged for the quarter-turned orientations.
  float width() const;
  float height() const;

 private:
  UIImage() = default;

  std::shared_ptr<platform::CGImage> image_;
  float scale_ = 1;
  UIImageOrientation orientation_ = UIImageOrientation::Up;
};

}  // namespace platform
