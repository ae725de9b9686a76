#pragma once
// The platform's colour object: red, green, blue and alpha as floats from 0
// to 1. Views over the GL view (text fields, web views) take their colours in
// this form.

namespace platform {

struct Color {
  float red = 0;
  float green = 0;
  float blue = 0;
  float alpha = 1;

  static Color colorWithRed(float red, float green, float blue, float alpha) { return Color{red, green, blue, alpha}; }
  // Fully transparent: a view with it shows what lies below.
  static Color clearColor() { return Color{0, 0, 0, 0}; }
  bool operator==(const Color&) const = default;
};

}  // namespace platform
