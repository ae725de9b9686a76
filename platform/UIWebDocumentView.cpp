#include "platform/UIWebDocumentView.h"

#include <algorithm>

#include "platform/BitmapCanvas.h"

namespace platform {

OBJECT_DEFINE_CLASS(UIWebDocumentView, UIView)

void UIWebDocumentView::setPage(HtmlPage page, float width) {
  page_ = std::move(page);
  placed_.clear();
  const float inner = std::max(width - 2 * kMargin, 1.0f);
  const Font* font = BitmapCanvas::systemFont(kFontSize);
  float y = kMargin;
  for (const HtmlBlock& block : page_.blocks()) {
    Rect box{kMargin, y, inner, 0};
    if (block.image) {
      // An image keeps its size (one pixel a point) unless it is wider than
      // the page, then it is scaled down to the page's width.
      const float w = std::min(float(block.image->width()), inner);
      box.width = w;
      box.height = float(block.image->height()) * w / float(block.image->width());
    } else if (font) {
      box.height = font->sizeWithText(block.text, {inner, 1e6f}, LineBreakMode::WordWrap).height;
    }
    placed_.push_back(box);
    y += box.height + kMargin;
  }
  setFrame({frame().x, frame().y, width, y});
  setNeedsDisplay();
}

void UIWebDocumentView::draw(BitmapCanvas& canvas) const {
  for (size_t i = 0; i < placed_.size(); ++i) {
    const HtmlBlock& block = page_.blocks()[i];
    if (block.image) {
      canvas.drawImage(*block.image, placed_[i]);
    } else {
      canvas.drawText(block.text, kFontSize, placed_[i], Color{0, 0, 0, 1}, TextAlignment::Left,
                      LineBreakMode::WordWrap);
    }
  }
}

}  // namespace platform
