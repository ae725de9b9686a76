#include "platform/UIWebDocumentView.h"

#include <algorithm>

#include "platform/BitmapCanvas.h"

namespace platform {

OBJECT_DEFINE_CLASS(UIWebDocumentView, UIView)

void UIWebDocumentView::setPage(HtmlPage page, float width) {
  page_ = std::move(page);
  lines_.clear();
  images_.clear();
  const float margin = page_.margin();
  const float inner = std::max(width - 2 * margin, 1.0f);
  float y = margin;
  float below = 0;  // the margin under the last block; it collapses with the next one's
  for (size_t i = 0; i < page_.blocks().size(); ++i) {
    const HtmlBlock& block = page_.blocks()[i];
    y += i == 0 ? block.style.marginTop : std::max(below, block.style.marginTop);
    Rect box{margin, y, 0, 0};
    if (block.image) {
      // An image keeps its size (one pixel a point) unless it is wider than
      // the page, then it is scaled down to the page's width.
      box.width = std::min(float(block.image->width()), inner);
      box.height = float(block.image->height()) * box.width / float(block.image->width());
      if (block.style.centred) box.x += (inner - box.width) / 2;
    } else if (const Font* font = BitmapCanvas::systemFont(block.style.fontSize * kLayoutScale)) {
      const float lineHeight = font->lineHeight() / kLayoutScale;
      for (std::string& text : font->linesOfText(block.text, inner * kLayoutScale, LineBreakMode::WordWrap)) {
        const float lineWidth = font->sizeWithText(text).width / kLayoutScale;
        lines_.push_back({std::move(text), {margin, y + box.height, lineWidth, lineHeight}, i});
        box.height += lineHeight;
      }
    }
    images_.push_back(block.image ? box : Rect{});
    y += box.height;
    below = block.style.marginBottom;
  }
  setFrame({frame().x, frame().y, width, y + std::max(below, margin)});
  setNeedsDisplay();
}

void UIWebDocumentView::draw(BitmapCanvas& canvas) const {
  for (size_t i = 0; i < images_.size(); ++i) {
    const HtmlBlock& block = page_.blocks()[i];
    if (!block.image) continue;
    // The "-hd" twin where a point has more than one pixel.
    const CGImage& image = canvas.scale() > 1 && block.imageHD ? *block.imageHD : *block.image;
    canvas.drawImage(image, images_[i]);
  }
  for (const Line& line : lines_) {
    const HtmlStyle& style = page_.blocks()[line.block].style;
    // The line was broken already: it is drawn whole, in a box as wide as the
    // view lets it be, on one line.
    Rect box = line.box;
    box.width = std::max(frame().width - box.x, line.box.width);
    canvas.drawText(line.text, style.fontSize, box, style.color, TextAlignment::Left, LineBreakMode::Clip);
  }
}

}  // namespace platform
