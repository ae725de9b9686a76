#pragma once
// CCTexture2DEx: the screen kit's string textures, plain CCTexture2D objects
// with two more ways of being made from a text.
//
// White text with coverage alpha (initWithStringEx): AI88, luminance 255 and
// alpha the glyph coverage, so that a sprite's colour and opacity tint it
// freely. Fonts are the installed ones, and failing that a TrueType file of
// that name in the app package.
//
// Text with a drop shadow (initWithString with a shadow offset, blur and
// colours): the text in its fill colour over a blurred copy in the shadow
// colour, in an RGBA8888 texture whose colours are premultiplied (the texture
// is still marked as not premultiplied). The box grows to hold the shadow;
// installed fonts only.
//
// Sizes, font sizes, offsets and blurs are in pixels. The texture is a power
// of two on each side, its content size the wanted box. A box whose side is
// not above 0, or is above the largest texture, makes no texture.

#include <memory>
#include <string>

#include "CCTexture2D.h"

class CCTexture2DEx : public CCTexture2D {
 public:
  OBJECT_DECLARE_CLASS(CCTexture2DEx)
  using CCTexture2D::initWithString;
  using CCTexture2D::textureWithString;

  // --- White text with coverage alpha ---

  // The box is the measured text (an installed font wrapped without limits, a
  // packaged one on one line), centred, from the top, word wrapped. Unknown
  // font: "Unable to load font %s" and false.
  bool initWithStringEx(const std::string& string, const std::string& fontName, float fontSize);
  // The given box; unknown font: "Texture2d: Invalid Font: %s. Verify the .ttf
  // name" and false.
  bool initWithStringEx(const std::string& string, const std::string& fontName, float fontSize, CGSize dimensions,
                        CCLabelHAlign hAlignment, CCLabelVAlign vAlignment, CCLabelLineBreak lineBreakMode);
  bool initWithStringEx(const std::string& string, const std::string& fontName, float fontSize, CGSize dimensions,
                        CCLabelHAlign hAlignment, CCLabelVAlign vAlignment);
  // Installed fonts only, from the top of the box.
  bool initWithStringEx(const std::string& string, const std::string& fontName, CGSize dimensions, float fontSize,
                        CCLabelHAlign hAlignment, CCLabelLineBreak lineBreakMode);
  // The rendering core; the font must not be null.
  bool initWithStringEx(const std::string& string, CGSize dimensions, CCLabelHAlign hAlignment,
                        CCLabelVAlign vAlignment, CCLabelLineBreak lineBreakMode, const platform::Font* font);
  // From the top of the box; a packaged font leaves the texture empty.
  bool initWithStringEx(const std::string& string, CGSize dimensions, CCLabelHAlign hAlignment,
                        CCLabelLineBreak lineBreakMode, const platform::Font* font);

  static platform::Ptr<CCTexture2DEx> textureWithStringEx(const std::string& string, const std::string& fontName,
                                                          float fontSize);
  static platform::Ptr<CCTexture2DEx> textureWithStringEx(const std::string& string, const std::string& fontName,
                                                          float fontSize, CGSize dimensions, CCLabelHAlign hAlignment,
                                                          CCLabelVAlign vAlignment, CCLabelLineBreak lineBreakMode);

  // --- Text with a drop shadow ---
  // Colours are {r, g, b, a}, each 0 to 1; a null shadow colour draws no shadow.

  // The box grown for a shadow: width + |offset.width| + margin, height +
  // |offset.height| + margin, where the margin is 0 for a blur under 1 and
  // 13 ln(blur) + 0.14 blur otherwise. Remembers the margin for the next
  // shadow rendering.
  static CGSize transformDimensions(CGSize dimensions, CGSize offset, float blur);
  // The margin of the last transformDimensions() (0 before the first).
  static float blurMargin();

  // The box is the text measured on one line, grown; centred. Unknown font:
  // "Unable to load font %s" and false.
  bool initWithString(const std::string& string, const std::string& fontName, float fontSize, CGSize shadowOffset,
                      float shadowBlur, const float* shadowColor, const float* fillColor);
  // The given box, grown. Unknown font: "Texture2d: Invalid Font: %s. Verify
  // the .ttf name" and false.
  bool initWithString(const std::string& string, CGSize dimensions, CCLabelHAlign alignment,
                      const std::string& fontName, float fontSize, CGSize shadowOffset, float shadowBlur,
                      const float* shadowColor, const float* fillColor);
  // The rendering core over the box as given; the font must not be null, and
  // only an installed font draws (a packaged one leaves the texture empty).
  bool initWithString(const std::string& string, CGSize dimensions, CCLabelHAlign alignment, const platform::Font* font,
                      CGSize shadowOffset, float shadowBlur, const float* shadowColor, const float* fillColor);

  static platform::Ptr<CCTexture2DEx> textureWithString(const std::string& string, const std::string& fontName,
                                                        float fontSize, CGSize shadowOffset, float shadowBlur,
                                                        const float* shadowColor, const float* fillColor);
  static platform::Ptr<CCTexture2DEx> textureWithString(const std::string& string, CGSize dimensions,
                                                        CCLabelHAlign alignment, const std::string& fontName,
                                                        float fontSize, CGSize shadowOffset, float shadowBlur,
                                                        const float* shadowColor, const float* fillColor);

 private:
  static float blurMargin_;
};
