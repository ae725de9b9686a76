/*
 * A view that stretches a shared CGImage over its whole frame when drawn and marks itself for
 * redrawing only when a different image is set.
 */
#include "platform/UIImageView.h"

#include "platform/BitmapCanvas.h"

namespace platform {

OBJECT_DEFINE_CLASS(UIImageView, UIView)

Ptr<UIImageView> UIImageView::imageViewWithImage(std::shared_ptr<CGImage> image, Rect frame) {
  auto view = makeObject<UIImageView>();
  if (!view->initWithFrame(frame)) return nullptr;
  view->image_ = std::move(image);
  return view;
}

void UIImageView::setImage(std::shared_ptr<CGImage> image) {
  // Compares the pointers, so setting the same shared image again bumps no content version.
  if (image == image_) return;
  image_ = std::move(image);
  setNeedsDisplay();
}

void UIImageView::draw(BitmapCanvas& canvas) const {
  if (image_) canvas.drawImage(*image_, {0, 0, frame().width, frame().height});
}

}  // namespace platform
