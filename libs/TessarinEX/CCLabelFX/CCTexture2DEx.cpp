/*
 * Makes white text textures with coverage alpha through a set of initWithStringEx overloads: each
 * looks up a font by name, settles on a box and then passes both to one core that calls
 * CCTexture2D::initWithString. The name-based forms differ in font lookup, as the general forms
 * use fontWithName while the form with a line break but no vertical alignment uses
 * installedFontWithName. A failed lookup logs and returns false before any drawing is done. The
 * textureWithStringEx factories share makeStringTexture, which returns the object only when its
 * initialisation succeeds.
 */
#include "CCLabelFX/CCTexture2DEx.h"

#include <cfloat>

#include "ccMacros.h"
#include "platform/Text.h"

OBJECT_DEFINE_CLASS(CCTexture2DEx, CCTexture2D)

namespace {

template <class... Args>
platform::Ptr<CCTexture2DEx> makeStringTexture(const Args&... args) {
  auto texture = platform::makeObject<CCTexture2DEx>();
  return texture->initWithStringEx(args...) ? texture : nullptr;
}

}  // namespace

bool CCTexture2DEx::initWithStringEx(const std::string& string, const std::string& fontName, float fontSize) {
  const std::shared_ptr<platform::Font> font = platform::Font::fontWithName(fontName, fontSize);
  if (!font) {
    CCLOG("Unable to load font %s", fontName.c_str());
    return false;
  }
  // An installed font is measured against an unbounded box, so word wrap never breaks a line and
  // the box fits the text's own line breaks; a packaged font is measured with its single-line
  // measure.
  const platform::TextSize size = font->isPackaged() ? font->sizeWithText(string)
                                                     : font->sizeWithText(string, platform::TextSize{FLT_MAX, FLT_MAX},
                                                                          platform::LineBreakMode::WordWrap);
  // Because the box is the measured text, the content size matches the text with no empty space
  // around it.
  return initWithStringEx(string, CGSizeMake(size.width, size.height), kCCLabelHAlignCenter, kCCLabelVAlignTop,
                          kCCLabelLineBreakWordWrap, font.get());
}

bool CCTexture2DEx::initWithStringEx(const std::string& string, const std::string& fontName, float fontSize,
                                     CGSize dimensions, CCLabelHAlign hAlignment, CCLabelVAlign vAlignment,
                                     CCLabelLineBreak lineBreakMode) {
  const std::shared_ptr<platform::Font> font = platform::Font::fontWithName(fontName, fontSize);
  if (!font) {
    CCLOG("Texture2d: Invalid Font: %s. Verify the .ttf name", fontName.c_str());
    return false;
  }
  return initWithStringEx(string, dimensions, hAlignment, vAlignment, lineBreakMode, font.get());
}

bool CCTexture2DEx::initWithStringEx(const std::string& string, const std::string& fontName, float fontSize,
                                     CGSize dimensions, CCLabelHAlign hAlignment, CCLabelVAlign vAlignment) {
  // This form fixes the line break mode to word wrap and otherwise behaves like the full form.
  return initWithStringEx(string, fontName, fontSize, dimensions, hAlignment, vAlignment, kCCLabelLineBreakWordWrap);
}

bool CCTexture2DEx::initWithStringEx(const std::string& string, const std::string& fontName, CGSize dimensions,
                                     float fontSize, CCLabelHAlign hAlignment, CCLabelLineBreak lineBreakMode) {
  // Only installed fonts are found here, so a name that exists only as a packaged TrueType file
  // fails with the log below.
  const std::shared_ptr<platform::Font> font = platform::Font::installedFontWithName(fontName, fontSize);
  if (!font) {
    CCLOG("Texture2d: Invalid Font: %s. Verify the .ttf name", fontName.c_str());
    return false;
  }
  return initWithStringEx(string, dimensions, hAlignment, lineBreakMode, font.get());
}

bool CCTexture2DEx::initWithStringEx(const std::string& string, CGSize dimensions, CCLabelHAlign hAlignment,
                                     CCLabelVAlign vAlignment, CCLabelLineBreak lineBreakMode,
                                     const platform::Font* font) {
  // The engine's string core already draws white text with coverage alpha
  // into a power-of-two AI88 texture, for installed and packaged fonts alike.
  return CCTexture2D::initWithString(string, dimensions, hAlignment, vAlignment, lineBreakMode, font);
}

bool CCTexture2DEx::initWithStringEx(const std::string& string, CGSize dimensions, CCLabelHAlign hAlignment,
                                     CCLabelLineBreak lineBreakMode, const platform::Font* font) {
  // The assert comes before the font is dereferenced by isPackaged on the next line.
  CCAssert(font != nullptr, "Invalid font");
  // This form draws with installed fonts only; any other gives a clear texture.
  return initWithStringEx(font->isPackaged() ? std::string() : string, dimensions, hAlignment, kCCLabelVAlignTop,
                          lineBreakMode, font);
}

platform::Ptr<CCTexture2DEx> CCTexture2DEx::textureWithStringEx(const std::string& string, const std::string& fontName,
                                                                float fontSize) {
  return makeStringTexture(string, fontName, fontSize);
}

platform::Ptr<CCTexture2DEx> CCTexture2DEx::textureWithStringEx(const std::string& string, const std::string& fontName,
                                                                float fontSize, CGSize dimensions,
                                                                CCLabelHAlign hAlignment, CCLabelVAlign vAlignment,
                                                                CCLabelLineBreak lineBreakMode) {
  return makeStringTexture(string, fontName, fontSize, dimensions, hAlignment, vAlignment, lineBreakMode);
}
