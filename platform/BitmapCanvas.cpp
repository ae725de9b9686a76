/*
 * Implements the canvas. Each drawing call turns its point rectangle into a pixel rectangle with
 * toPixels, which applies the origin and scale, rounds, and intersects with the clip. It then
 * blends premultiplied source colour over each covered pixel with blend. state_ holds the origin
 * and clip, and clip() only narrows it, since toPixels already intersects with the current clip.
 * drawImage and drawText map canvas pixels back to the unclipped placement, so clipping cuts
 * content off rather than shifting it. systemFont keeps one font face per size, quantized.
 */
#include "platform/BitmapCanvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>

namespace platform {

void BitmapCanvas::reset(int pixelWidth, int pixelHeight, float scale) {
  // Negative sizes become 0. assign keeps the existing capacity, which is why a same-size reset
  // allocates nothing.
  width_ = std::max(pixelWidth, 0);
  height_ = std::max(pixelHeight, 0);
  scale_ = scale > 0 ? scale : 1;
  pixels_.assign(size_t(width_) * size_t(height_) * 4, 0);
  // The origin goes to 0,0 and the clip covers the whole canvas, which keeps every later pixel
  // rectangle inside pixels_.
  state_ = State{0, 0, 0, 0, width_, height_};
}

void BitmapCanvas::translate(float dx, float dy) {
  state_.originX += dx;
  state_.originY += dy;
}

BitmapCanvas::PixelRect BitmapCanvas::toPixels(Rect rect) const {
  const auto px = [this](float points) {
    // Example: x = 10.3 points at scale 2 is 20.6 pixels and rounds to 21.
    const float v = std::round(points * scale_);
    // Far-off or NaN geometry is clamped rather than converted out of range.
    if (!(v > -1e6f)) return -1000000;
    return v < 1e6f ? int(v) : 1000000;
  };
  PixelRect r{px(state_.originX + rect.x), px(state_.originY + rect.y), px(state_.originX + rect.x + rect.width),
              px(state_.originY + rect.y + rect.height)};
  r.left = std::max(r.left, state_.clipLeft);
  r.top = std::max(r.top, state_.clipTop);
  r.right = std::min(r.right, state_.clipRight);
  r.bottom = std::min(r.bottom, state_.clipBottom);
  return r;
}

void BitmapCanvas::clip(Rect rect) {
  const PixelRect r = toPixels(rect);
  state_.clipLeft = r.left;
  state_.clipTop = r.top;
  // An empty intersection leaves right equal to left instead of inverting, so every later
  // rectangle is empty.
  state_.clipRight = std::max(r.right, r.left);
  state_.clipBottom = std::max(r.bottom, r.top);
}

void BitmapCanvas::blend(uint8_t* pixel, float r, float g, float b, float a) const {
  // Source-over on premultiplied colours, source components 0..1.
  const float keep = 1 - a;
  pixel[0] = uint8_t(std::lround(r * 255 + pixel[0] * keep));
  pixel[1] = uint8_t(std::lround(g * 255 + pixel[1] * keep));
  pixel[2] = uint8_t(std::lround(b * 255 + pixel[2] * keep));
  pixel[3] = uint8_t(std::lround(a * 255 + pixel[3] * keep));
}

namespace {

// Clamps to 0..1. NaN fails v > 0 and becomes 0.
float unit(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

// The colour premultiplied by its alpha, each component clamped to 0..1 (a
// component that is not a number counts as 0).
std::array<float, 4> premultiplied(Color color) {
  const float a = unit(color.alpha);
  return {unit(color.red) * a, unit(color.green) * a, unit(color.blue) * a, a};
}

}  // namespace

void BitmapCanvas::fillRect(Rect rect, Color color) {
  const PixelRect r = toPixels(rect);
  if (r.empty()) return;
  const auto [cr, cg, cb, a] = premultiplied(color);
  for (int y = r.top; y < r.bottom; ++y) {
    // The start of row y at column left, 4 bytes per pixel.
    uint8_t* row = pixels_.data() + (size_t(y) * size_t(width_) + size_t(r.left)) * 4;
    for (int x = r.left; x < r.right; ++x, row += 4) blend(row, cr, cg, cb, a);
  }
}

// The top and bottom rows span the full width. The sides cover only the rows between them, so
// corners are not blended twice. A 10×5 rect gets sides 3 points tall.
void BitmapCanvas::strokeRect(Rect rect, Color color) {
  fillRect({rect.x, rect.y, rect.width, 1}, color);
  fillRect({rect.x, rect.y + rect.height - 1, rect.width, 1}, color);
  fillRect({rect.x, rect.y + 1, 1, rect.height - 2}, color);
  fillRect({rect.x + rect.width - 1, rect.y + 1, 1, rect.height - 2}, color);
}

void BitmapCanvas::drawImage(const CGImage& image, Rect rect) {
  if (!image.hasColorSpace() || image.width() <= 0 || image.height() <= 0) return;
  const PixelRect r = toPixels(rect);
  if (r.empty()) return;
  // The unclipped placement, to map each canvas pixel back to the image.
  const float left = (state_.originX + rect.x) * scale_, top = (state_.originY + rect.y) * scale_;
  // Image pixels per canvas pixel. A 100-pixel-wide image drawn 50 points wide at scale 2 gives sx
  // = 1.
  const float sx = float(image.width()) / (rect.width * scale_), sy = float(image.height()) / (rect.height * scale_);
  // Straight alpha has its colour multiplied by alpha. The None kinds are drawn at alpha 1. Any
  // other layout is taken as already premultiplied.
  const bool straight = image.alphaInfo() == CGImageAlphaInfo::Last;
  const bool opaque =
      image.alphaInfo() == CGImageAlphaInfo::NoneSkipLast || image.alphaInfo() == CGImageAlphaInfo::None;
  for (int y = r.top; y < r.bottom; ++y) {
    // Samples at the pixel centre (+0.5). The clamp keeps edge rounding inside the image.
    const int iy = std::clamp(int((float(y) + 0.5f - top) * sy), 0, image.height() - 1);
    const uint8_t* src = image.data() + size_t(iy) * image.bytesPerRow();
    uint8_t* dst = pixels_.data() + (size_t(y) * size_t(width_) + size_t(r.left)) * 4;
    for (int x = r.left; x < r.right; ++x, dst += 4) {
      const int ix = std::clamp(int((float(x) + 0.5f - left) * sx), 0, image.width() - 1);
      const uint8_t* p = src + size_t(ix) * 4;
      const float a = opaque ? 1.0f : p[3] / 255.0f;
      const float m = straight ? a : 1.0f;
      blend(dst, p[0] / 255.0f * m, p[1] / 255.0f * m, p[2] / 255.0f * m, a);
    }
  }
}

const Font* BitmapCanvas::systemFont(float size) {
  // A few sizes are in use at a time; each face is loaded once. The cache is
  // never destroyed: at exit the text library's own statics may already be.
  static auto& fonts = *new std::map<int, std::shared_ptr<Font>>;
  // Rejects NaN, zero, negative sizes and anything over 4096.
  if (!(size > 0) || size > 4096) return nullptr;
  // Sizes are kept in sixteenths. 12.3 gives 196.8, which rounds to 197 and loads 12.3125, so
  // nearby sizes share one face.
  const int key = int(std::lround(size * 16));
  auto it = fonts.find(key);
  if (it == fonts.end()) it = fonts.emplace(key, Font::systemFontOfSize(float(key) / 16)).first;
  return it->second.get();
}

void BitmapCanvas::drawText(const std::string& text, float fontSize, Rect box, Color color, TextAlignment alignment,
                            LineBreakMode mode) {
  // The font is sized in pixels because layout happens in canvas pixels.
  const Font* font = systemFont(fontSize * scale_);
  const PixelRect r = toPixels(box);
  if (!font || text.empty() || r.empty()) return;
  // Lay the text out in the whole box, then keep the part inside the clip.
  const float left = (state_.originX + box.x) * scale_, top = (state_.originY + box.y) * scale_;
  const int w = r.right - r.left, h = r.bottom - r.top;
  coverage_.assign(size_t(w) * size_t(h), 0);
  // The coverage buffer covers only the clipped rectangle. Offsetting the layout origin by left −
  // r.left (zero or negative) places the text as in the whole box, and the buffer keeps just the
  // visible part.
  font->drawText(text, CoverageBitmap{coverage_.data(), w, h, w}, left - float(r.left), top - float(r.top),
                 box.width * scale_, box.height * scale_, mode, alignment);
  const auto [cr, cg, cb, a] = premultiplied(color);
  for (int y = 0; y < h; ++y) {
    uint8_t* dst = pixels_.data() + (size_t(r.top + y) * size_t(width_) + size_t(r.left)) * 4;
    const uint8_t* cov = coverage_.data() + size_t(y) * size_t(w);
    for (int x = 0; x < w; ++x, dst += 4) {
      if (!cov[x]) continue;
      // Coverage scales all four premultiplied components, which makes partly covered pixels blend
      // as a lower alpha.
      const float c = cov[x] / 255.0f;
      blend(dst, cr * c, cg * c, cb * c, a * c);
    }
  }
}

}  // namespace platform
