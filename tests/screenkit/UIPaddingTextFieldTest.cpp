// The screen kit's text field: its text and editing rectangles are inset from
// the left and top only, and the text is drawn inside them.
#include <gtest/gtest.h>

#include "UIPaddingTextField.h"
#include "platform/BitmapCanvas.h"

using platform::Rect;

namespace {

TEST(UIPaddingTextFieldTest, RectanglesAreInsetFromTheLeftAndTopOnly) {
  struct Case {
    float left, top;
    Rect bounds;
    Rect expected;
  };
  const Case cases[] = {
      {0, 0, {0, 0, 200, 30}, {0, 0, 200, 30}},
      {5, 4, {0, 0, 200, 30}, {5, 4, 195, 26}},
      {5, 4, {10, 20, 100, 30}, {15, 24, 95, 26}},
      {250, 40, {0, 0, 200, 30}, {250, 40, -50, -10}},
  };
  for (const Case& c : cases) {
    auto field = UIPaddingTextField::textFieldWithFrame(c.bounds);
    field->setPaddingLeft(c.left, c.top);
    EXPECT_EQ(field->textRectForBounds(c.bounds), c.expected) << c.left << ", " << c.top;
    EXPECT_EQ(field->editingRectForBounds(c.bounds), c.expected) << c.left << ", " << c.top;
  }
  // Unset insets are 0.
  EXPECT_EQ(UIPaddingTextField::textFieldWithFrame({})->textRectForBounds({1, 2, 3, 4}), (Rect{1, 2, 3, 4}));
}

// The leftmost and topmost inked pixel of the field drawn on its own.
std::pair<int, int> firstInk(platform::UITextField& field) {
  platform::BitmapCanvas canvas;
  canvas.reset(int(field.frame().width), int(field.frame().height), 1);
  field.renderTree(canvas);
  int left = canvas.pixelWidth(), top = canvas.pixelHeight();
  for (int y = 0; y < canvas.pixelHeight(); ++y) {
    for (int x = 0; x < canvas.pixelWidth(); ++x) {
      if (canvas.pixels()[(size_t(y) * size_t(canvas.pixelWidth()) + size_t(x)) * 4 + 3] > 64) {
        left = std::min(left, x);
        top = std::min(top, y);
      }
    }
  }
  return {left, top};
}

TEST(UIPaddingTextFieldTest, TextIsDrawnInsideThePadding) {
  auto field = UIPaddingTextField::textFieldWithFrame({0, 0, 200, 16});
  field->setText("WWW");
  field->setSystemFontOfSize(13);
  const auto [plainLeft, plainTop] = firstInk(*field);
  ASSERT_LT(plainLeft, 5);
  field->setPaddingLeft(30, 4);
  const auto [left, top] = firstInk(*field);
  EXPECT_GE(left, 30);
  EXPECT_LT(left, 35);
  EXPECT_GT(top, plainTop);
}

}  // namespace
