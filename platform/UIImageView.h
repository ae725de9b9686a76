#pragma once
// A view that shows an image scaled to its frame.

#include <memory>

#include "platform/Image.h"
#include "platform/UIView.h"

namespace platform {

class UIImageView : public UIView {
 public:
  OBJECT_DECLARE_CLASS(UIImageView)

  static Ptr<UIImageView> imageViewWithImage(std::shared_ptr<CGImage> image, Rect frame);

  const std::shared_ptr<CGImage>& image() const { return image_; }
  void setImage(std::shared_ptr<CGImage> image);

 protected:
  void draw(BitmapCanvas& canvas) const override;

 private:
  std::shared_ptr<CGImage> image_;
};

}  // namespace platform
