#pragma once
// A CPU drawing surface for the views over the GL view: premultiplied RGBA
// pixels, rows top-down, addressed in points (one point is `scale` pixels)
// with a movable origin and a clip rectangle. Everything is drawn source-over.
// The pixel storage is kept across reset() calls, so re-rendering a view of
// the same size allocates nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/Image.h"
#include "platform/Text.h"
#include "platform/UIView.h"

namespace platform {

class BitmapCanvas {
 public:
  // What translate() and clip() change, for restore().
  struct State {
    float originX = 0;
    float originY = 0;
    int clipLeft = 0;
    int clipTop = 0;
    int clipRight = 0;
    int clipBottom = 0;
  };

  // Clears the canvas to transparent at this pixel size; the origin goes to
  // the top-left corner and the clip to the whole canvas.
  void reset(int pixelWidth, int pixelHeight, float scale);

  int pixelWidth() const { return width_; }
  int pixelHeight() const { return height_; }
  float scale() const { return scale_; }
  // Premultiplied RGBA, rows top-down, pixelWidth() * 4 bytes a row.
  const uint8_t* pixels() const { return pixels_.data(); }

  State state() const { return state_; }
  void restore(const State& state) { state_ = state; }
  void translate(float dx, float dy);
  // Narrows the clip to `rect` (points, from the current origin).
  void clip(Rect rect);

  void fillRect(Rect rect, Color color);
  // A one-point frame just inside `rect`.
  void strokeRect(Rect rect, Color color);
  // Scales the image into `rect` (nearest pixel); masks are skipped.
  void drawImage(const CGImage& image, Rect rect);
  // Lays the text out in `box` in the system font of `fontSize` points.
  void drawText(const std::string& text, float fontSize, Rect box, Color color, TextAlignment alignment,
                LineBreakMode mode);

  // The system font at `size` units (points when measuring, pixels when
  // drawing), kept for later calls; null when the system has no font. Main
  // thread only, as every view.
  static const Font* systemFont(float size);

 private:
  struct PixelRect {
    int left, top, right, bottom;
    bool empty() const { return left >= right || top >= bottom; }
  };
  PixelRect toPixels(Rect rect) const;
  void blend(uint8_t* pixel, float r, float g, float b, float a) const;

  std::vector<uint8_t> pixels_;
  std::vector<uint8_t> coverage_;  // reused by drawText
  int width_ = 0;
  int height_ = 0;
  float scale_ = 1;
  State state_;
};

}  // namespace platform
