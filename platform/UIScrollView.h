#pragma once
// A view that shows a part of a larger content (its subviews, laid out in
// content coordinates) and scrolls it vertically with a drag. Its two
// edge-shadow image views stay at the top and bottom edges while the content
// scrolls; they are ordinary subviews and can be hidden.

#include "platform/UIImageView.h"
#include "platform/UIView.h"

namespace platform {

class UIScrollView : public UIView {
 public:
  OBJECT_DECLARE_CLASS(UIScrollView)

  static Ptr<UIScrollView> scrollViewWithFrame(Rect frame);
  bool initWithFrame(Rect frame);

  float contentHeight() const { return contentHeight_; }
  void setContentHeight(float height);
  // How far the content is scrolled up, from 0 to contentHeight - height.
  float contentOffset() const { return bounds().y; }
  void setContentOffset(float offset);

  // A drag scrolls the content with the finger.
  void touchesBegan(const TouchSet&, const TouchEvent&) override {}
  void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
  void touchesEnded(const TouchSet&, const TouchEvent&) override {}
  void touchesCancelled(const TouchSet&, const TouchEvent&) override {}

 private:
  void placeShadows();

  float contentHeight_ = 0;
  Ptr<UIImageView> topShadow_;
  Ptr<UIImageView> bottomShadow_;
};

}  // namespace platform
