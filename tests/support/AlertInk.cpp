/*
 * Finds the alert's light panel on a read-back frame, measures the dark text on it, and renders
 * reference text on an offscreen canvas to count the ink it leaves when drawn whole.
 * alertPanelOnScreen scans the middle column for panel-coloured rows and widens along the top row.
 * It then asks the alert where its first button starts and sums the ink above that point.
 * inkOfText draws on the same panel colour, so the two counts compare.
 */
#include "support/AlertInk.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/BitmapCanvas.h"

namespace testsupport {

namespace {

const platform::Color kPanel{0.95f, 0.95f, 0.95f, 1};

bool isInk(const uint8_t* p) { return p[0] < 128 && p[1] < 128 && p[2] < 128; }

bool isPanel(const uint8_t* p) {
  for (int c = 0; c < 3; ++c) {
    // kPanel's 0.95 is about 242 of 255, and up to 3 either way per channel absorbs rounding.
    if (std::abs(int(p[c]) - 242) > 3) return false;
  }
  return true;
}

// Ink of one pixel row from `left` to `right`.
int rowInk(const platform::Image& image, int y, int left, int right) {
  int ink = 0;
  for (int x = left; x < right; ++x) ink += isInk(image.pixel(x, y));
  return ink;
}

}  // namespace

AlertPanel alertPanelOnScreen(platform::GLSurface& surface, const platform::UIAlertView& alert) {
  AlertPanel panel;
  const platform::Image frame = surface.readPixels(0, 0, surface.pixelWidth(), surface.pixelHeight());
  const float scale = float(surface.scale());
  const int middle = frame.width / 2;
  // The panel's first and last rows down the middle (its text aside), then
  // its sides along its first row.
  int top = -1, bottom = -1;
  for (int y = 0; y < frame.height; ++y) {
    // Text pixels in the middle column are skipped rather than ending the scan, so bottom reaches
    // the panel's last light row below any text.
    if (!isPanel(frame.pixel(middle, y))) continue;
    if (top < 0) top = y;
    bottom = y + 1;
  }
  if (top < 0) return panel;
  int left = middle, right = middle;
  while (left > 0 && isPanel(frame.pixel(left - 1, top))) --left;
  while (right < frame.width && isPanel(frame.pixel(right, top))) ++right;
  // Pixels are divided by the surface scale to get points: at scale 2, rows 100 up to 300 give y
  // 50 and height 100.
  panel.box = {float(left) / scale, float(top) / scale, float(right - left) / scale, float(bottom - top) / scale};

  panel.buttonsTop = panel.box.y + panel.box.height;
  const float x = panel.box.x + panel.box.width / 2;
  // Steps down the panel's centre line in half points until one hits a button. With no button,
  // buttonsTop stays at the panel's bottom, and all the panel is counted as text.
  for (float y = panel.box.y; y < panel.box.y + panel.box.height; y += 0.5f) {
    if (alert.buttonIndexAt({x, y}) >= 0) {
      panel.buttonsTop = y;
      break;
    }
  }
  // Points go back to pixels here, so text is counted only in the rows above the first button.
  const int textBottom = int(panel.buttonsTop * scale);
  int lastInkRow = -1;
  for (int y = top; y < textBottom; ++y) {
    const int ink = rowInk(frame, y, left, right);
    panel.textInk += ink;
    if (ink > 0) lastInkRow = y;
  }
  // The lowest line: the rows with ink up to the blank row above them.
  for (int y = lastInkRow; y >= top; --y) {
    const int ink = rowInk(frame, y, left, right);
    if (ink == 0) break;
    panel.lastLineInk += ink;
  }
  return panel;
}

int inkOfText(const std::string& text, float fontSize, float scale) {
  const platform::Font* font = platform::BitmapCanvas::systemFont(fontSize * scale);
  if (!font) {
    ADD_FAILURE() << "no system font";
    return 0;
  }
  const platform::TextSize size = font->sizeWithText(text);
  const platform::Rect box{0, 0, size.width / scale + 4, size.height / scale + 4};
  platform::BitmapCanvas canvas;
  canvas.reset(int(box.width * scale), int(box.height * scale), scale);
  canvas.fillRect(box, kPanel);
  canvas.drawText(text, fontSize, box, {0, 0, 0, 1}, platform::TextAlignment::Left, platform::LineBreakMode::Clip);
  int ink = 0;
  for (int i = 0; i < canvas.pixelWidth() * canvas.pixelHeight(); ++i) ink += isInk(canvas.pixels() + size_t(i) * 4);
  return ink;
}

int inkOfAlertText(const platform::UIAlertView& alert, float scale) {
  // A missing message adds no ink, so only the title is counted.
  return inkOfText(alert.title(), 17, scale) + (alert.message() ? inkOfText(*alert.message(), 13, scale) : 0);
}

}  // namespace testsupport
