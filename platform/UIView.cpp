/*
 * A view tree in which each view owns its subviews through Ptr and points back to its superview
 * without retaining it. Changes that alter a view's look call setNeedsDisplay, which bumps the
 * content version of the view and of every ancestor; pure moves, hiding and scaling dirty only the
 * superview. renderTree paints background, own content, then visible subviews in order, each
 * translated by its frame less the bounds origin and clipped to its size. hitTest walks the same
 * tree topmost first, and unhandled touches climb the superview chain.
 */
#include "platform/UIView.h"

#include <algorithm>
#include <cmath>

#include "platform/BitmapCanvas.h"

namespace platform {

OBJECT_DEFINE_CLASS(UIView, Object)

Ptr<UIView> UIView::viewWithFrame(Rect frame) {
  auto view = makeObject<UIView>();
  if (!view->initWithFrame(frame)) return nullptr;
  return view;
}

bool UIView::initWithFrame(Rect frame) {
  frame_ = frame;
  return true;
}

UIView::~UIView() {
  // Subviews kept alive elsewhere must not point at this destroyed view.
  for (const auto& sub : subviews_) sub->superview_ = nullptr;
}

void UIView::setFrame(Rect frame) {
  if (frame == frame_) return;
  // Example: changing only x or y dirties the superview; changing width or height dirties this
  // view and all its ancestors.
  const bool resized = frame.width != frame_.width || frame.height != frame_.height;
  frame_ = frame;
  // A view that only moves looks the same; its superview shows it elsewhere.
  if (resized) {
    setNeedsDisplay();
  } else if (superview_) {
    superview_->setNeedsDisplay();
  }
}

void UIView::setCenter(Point center) {
  setFrame({center.x - frame_.width / 2, center.y - frame_.height / 2, frame_.width, frame_.height});
}

void UIView::setBoundsOrigin(Point origin) {
  if (origin == boundsOrigin_) return;
  boundsOrigin_ = origin;
  setNeedsDisplay();
}

void UIView::setHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  if (superview_) superview_->setNeedsDisplay();
}

void UIView::setBackgroundColor(Color color) {
  if (color == backgroundColor_) return;
  backgroundColor_ = color;
  setNeedsDisplay();
}

void UIView::setTransformScale(float scale) {
  // Refuses zero, negatives, NaN and infinity; the scale is applied from outside, so only the
  // superview is marked.
  if (!(scale > 0) || !std::isfinite(scale) || scale == transformScale_) return;
  transformScale_ = scale;
  if (superview_) superview_->setNeedsDisplay();
}

void UIView::insertSubview(UIView* view, size_t index) {
  if (!view) return;
  // A view cannot hold itself or one of its own ancestors.
  for (UIView* above = this; above; above = above->superview_) {
    if (above == view) return;
  }
  // Held across the move: the former superview may hold the only reference.
  Ptr<UIView> keep(view);
  if (view->superview_) view->removeFromSuperview();
  // The index counts in the list after any removal above, and an index past the end appends.
  subviews_.insert(subviews_.begin() + std::ptrdiff_t(std::min(index, subviews_.size())), keep);
  view->superview_ = this;
  setNeedsDisplay();
  // Called only after superview_ is set, so the view sees its new superview.
  view->didMoveToSuperview();
}

void UIView::removeFromSuperview() {
  UIView* from = superview_;
  if (!from) return;
  // Held until the erase and the notification are done; the erase matches the Ptr that refers to
  // this view.
  Ptr<UIView> keep(this);
  superview_ = nullptr;
  auto& list = from->subviews_;
  list.erase(std::remove(list.begin(), list.end(), keep), list.end());
  from->setNeedsDisplay();
  didMoveToSuperview();
}

void UIView::setNeedsDisplay() {
  // Bumping every ancestor lets a root's version alone show any change below it.
  for (UIView* view = this; view; view = view->superview_) ++view->contentVersion_;
}

void UIView::renderTree(BitmapCanvas& canvas) const {
  const Rect local{0, 0, frame_.width, frame_.height};
  // A fully transparent background is skipped.
  if (backgroundColor_.alpha > 0) canvas.fillRect(local, backgroundColor_);
  draw(canvas);
  for (const auto& sub : subviews_) {
    if (sub->hidden_) continue;
    const BitmapCanvas::State saved = canvas.state();
    // Offsets are relative to this view's bounds origin, so a scrolled view draws its subviews
    // shifted by the scroll.
    canvas.translate(sub->frame_.x - boundsOrigin_.x, sub->frame_.y - boundsOrigin_.y);
    canvas.clip({0, 0, sub->frame_.width, sub->frame_.height});
    sub->renderTree(canvas);
    // Restores the translation and clip before the next sibling.
    canvas.restore(saved);
  }
}

void UIView::draw(BitmapCanvas&) const {}

UIView* UIView::hitTest(Point point) {
  if (transformScale_ != 1) {
    // Undo the scale about the centre: the rest works on the untransformed frame.
    const Point c = center();
    // Example: centre x 50, scale 2, point x 70 maps to 60, the same point on the unscaled frame.
    point = {c.x + (point.x - c.x) / transformScale_, c.y + (point.y - c.y) / transformScale_};
  }
  if (hidden_ || !frame_.contains(point)) return nullptr;
  // Converted into this view's bounds coordinates, the space its subviews' frames use.
  const Point local{point.x - frame_.x + boundsOrigin_.x, point.y - frame_.y + boundsOrigin_.y};
  // The last subview is drawn on top, so it is tested first.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    if (UIView* hit = (*it)->hitTest(local)) return hit;
  }
  // Inside the frame but over no visible subview: this view is the hit.
  return this;
}

void UIView::touchesBegan(const TouchSet& touches, const TouchEvent& event) {
  // Hands unhandled touches upward; at the root they are dropped.
  if (superview_) superview_->touchesBegan(touches, event);
}

void UIView::touchesMoved(const TouchSet& touches, const TouchEvent& event) {
  if (superview_) superview_->touchesMoved(touches, event);
}

void UIView::touchesEnded(const TouchSet& touches, const TouchEvent& event) {
  if (superview_) superview_->touchesEnded(touches, event);
}

void UIView::touchesCancelled(const TouchSet& touches, const TouchEvent& event) {
  if (superview_) superview_->touchesCancelled(touches, event);
}

}  // namespace platform
