/*
 * Scrolls vertically by moving the bounds origin's y, clamped from 0 to the content height minus
 * the frame height. A drag changes that offset by the finger's vertical movement. The two shadow
 * image views made at init are placed again after every offset change, so they stay on the visible
 * edges.
 */
#include "platform/UIScrollView.h"

#include <algorithm>
#include <cmath>

namespace platform {

OBJECT_DEFINE_CLASS(UIScrollView, UIView)

namespace {

constexpr float kShadowHeight = 4;

// A soft shadow fading from the edge: 1 pixel wide, 8 high, premultiplied.
std::shared_ptr<CGImage> shadowImage(bool fromTop) {
  std::vector<uint8_t> pixels(8 * 4, 0);
  // Alpha only: with fromTop it runs from 64 in row 0 down to 0 in row 7; otherwise from 0 up to
  // 64. The colour channels stay 0, so premultiplied this is black fading out.
  for (int y = 0; y < 8; ++y) pixels[size_t(y) * 4 + 3] = uint8_t(64 * (fromTop ? 7 - y : y) / 7);
  return CGImage::imageWithRGBA(1, 8, std::move(pixels), CGImageAlphaInfo::PremultipliedLast);
}

}  // namespace

Ptr<UIScrollView> UIScrollView::scrollViewWithFrame(Rect frame) {
  auto view = makeObject<UIScrollView>();
  if (!view->initWithFrame(frame)) return nullptr;
  return view;
}

bool UIScrollView::initWithFrame(Rect frame) {
  if (!UIView::initWithFrame(frame)) return false;
  topShadow_ = UIImageView::imageViewWithImage(shadowImage(true), {});
  bottomShadow_ = UIImageView::imageViewWithImage(shadowImage(false), {});
  addSubview(topShadow_.get());
  addSubview(bottomShadow_.get());
  // Initial placement for the frame given; later offset changes place them again.
  placeShadows();
  return true;
}

void UIScrollView::setContentHeight(float height) {
  // NaN, infinities and negatives become 0; setting the current offset again clamps it into the
  // new range.
  contentHeight_ = std::isfinite(height) ? std::max(height, 0.0f) : 0.0f;
  setContentOffset(contentOffset());
}

void UIScrollView::setContentOffset(float offset) {
  // Example: content 300 high in a 100-high frame allows offsets 0 to 200; content shorter than
  // the frame allows only 0.
  const float most = std::max(0.0f, contentHeight_ - frame().height);
  setBoundsOrigin({0, std::isfinite(offset) ? std::clamp(offset, 0.0f, most) : 0.0f});
  placeShadows();
}

void UIScrollView::placeShadows() {
  // Shadows that were taken out of the scroll view are no longer placed.
  const Rect b = bounds();
  // Placed in content coordinates at the bounds edges, which keeps them fixed on screen as the
  // content scrolls.
  if (topShadow_->superview() == this) topShadow_->setFrame({b.x, b.y, b.width, kShadowHeight});
  if (bottomShadow_->superview() == this)
    bottomShadow_->setFrame({b.x, b.y + b.height - kShadowHeight, b.width, kShadowHeight});
}

void UIScrollView::touchesMoved(const TouchSet& touches, const TouchEvent&) {
  for (const auto& touch : touches) {
    // A finger moving down 10 points lowers the offset by 10, pulling the content down with it;
    // each touch in the set is applied in turn.
    setContentOffset(contentOffset() - (touch->locationInView().y - touch->previousLocationInView().y));
  }
}

}  // namespace platform
