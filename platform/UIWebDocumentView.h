#pragma once
// The content of a web view: a page's paragraphs and images stacked from the
// top, laid out to the view's width with a margin. Its height follows the
// content.

#include "platform/HtmlPage.h"
#include "platform/UIView.h"

namespace platform {

class UIWebDocumentView : public UIView {
 public:
  OBJECT_DECLARE_CLASS(UIWebDocumentView)

  static constexpr float kMargin = 8;
  static constexpr float kFontSize = 14;

  // Shows `page` laid out to `width`; the frame's height becomes the content's.
  void setPage(HtmlPage page, float width);
  const HtmlPage& page() const { return page_; }

 protected:
  void draw(BitmapCanvas& canvas) const override;

 private:
  // Where each block goes, in the view's coordinates.
  std::vector<Rect> placed_;
  HtmlPage page_;
};

}  // namespace platform
