/*
 * Wraps a shared CGImage with a scale and an orientation, refuses null images and bad scales at
 * creation, and reports the size in points, trading pixel width and height for the four
 * quarter-turned orientations.
 */
#include "platform/UIImage.h"

namespace platform {
namespace {

// True for Left, Right and their mirrored forms, the ones whose pixels are shown turned a quarter
// turn.
bool isQuarterTurned(UIImageOrientation orientation) {
  return orientation == UIImageOrientation::Left || orientation == UIImageOrientation::Right ||
         orientation == UIImageOrientation::LeftMirrored || orientation == UIImageOrientation::RightMirrored;
}

}  // namespace

std::shared_ptr<UIImage> UIImage::imageWithCGImage(std::shared_ptr<platform::CGImage> image, float scale,
                                                   UIImageOrientation orientation) {
  // The negated comparison also refuses NaN, so zero, negative and NaN scales all give null.
  if (!image || !(scale > 0)) return nullptr;
  std::shared_ptr<UIImage> out(new UIImage());
  out->image_ = std::move(image);
  out->scale_ = scale;
  out->orientation_ = orientation;
  return out;
}

float UIImage::width() const {
  // Example: a 100x50-pixel image at scale 2 turned Left is 50/2 = 25 points wide and 100/2 = 50
  // high.
  return float(isQuarterTurned(orientation_) ? image_->height() : image_->width()) / scale_;
}

float UIImage::height() const {
  return float(isQuarterTurned(orientation_) ? image_->width() : image_->height()) / scale_;
}

}  // namespace platform
