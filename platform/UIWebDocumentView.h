#pragma once
// The content of a web view: a page's paragraphs and images stacked from the
// top, laid out to the view's width inside the page's margin, each block in
// its style (font size, colour, margins, an image centred). Its height
// follows the content.
//
// Text is broken into lines once, with the system font at the size the page
// is drawn at on every device (kLayoutScale pixels a point: a phone's retina
// screen, a tablet's page shown twice as large), and each line is drawn on
// its own: a line is never broken again or dropped when it is drawn, whatever
// the font's rounding at another scale.

#include <string>
#include <vector>

#include "platform/HtmlPage.h"
#include "platform/UIView.h"

namespace platform {

class UIWebDocumentView : public UIView {
 public:
  OBJECT_DECLARE_CLASS(UIWebDocumentView)

  // The margin of a page whose style sheet sets none, and the text size.
  static constexpr float kMargin = 8;
  static constexpr float kFontSize = 14;
  static constexpr float kLayoutScale = 2;

  // One line of text as laid out, in the view's coordinates.
  struct Line {
    std::string text;
    Rect box;  // the line's width as measured, the font's line height
    size_t block = 0;
  };

  // Shows `page` laid out to `width`; the frame's height becomes the content's.
  void setPage(HtmlPage page, float width);
  const HtmlPage& page() const { return page_; }
  const std::vector<Line>& lines() const { return lines_; }
  // Where each image block goes (an empty box for a text block).
  const std::vector<Rect>& imageBoxes() const { return images_; }

 protected:
  void draw(BitmapCanvas& canvas) const override;

 private:
  std::vector<Line> lines_;
  std::vector<Rect> images_;
  HtmlPage page_;
};

}  // namespace platform
