/*
 * Static factories construct a CCLabelEx, run the matching base initialiser and return null when
 * it fails. The updateTexture override renders the text at pixel scale: it multiplies the font
 * size and box, given in points, by ccPointsToPixelsFactor, asks CCTexture2DEx for the texture,
 * and hands it to showTexture.
 */
#include "CCLabelFX/CCLabelEx.h"

#include "CCDirector.h"
#include "CCLabelFX/CCTexture2DEx.h"

OBJECT_DEFINE_CLASS(CCLabelEx, CCLabelTTF)

namespace {

// Forwards its arguments unchanged to the initWithString overload they match, so each factory is
// one call; init failure yields null rather than a half-built label.
template <class... Args>
platform::Ptr<CCLabelEx> makeLabel(const Args&... args) {
  auto label = platform::makeObject<CCLabelEx>();
  if (!label->initWithString(args...)) return nullptr;
  return label;
}

}  // namespace

platform::Ptr<CCLabelEx> CCLabelEx::node() {
  auto label = platform::makeObject<CCLabelEx>();
  if (!label->init()) return nullptr;
  return label;
}

platform::Ptr<CCLabelEx> CCLabelEx::labelWithString(const std::string& string, const std::string& fontName,
                                                    float fontSize) {
  return makeLabel(string, fontName, fontSize);
}

platform::Ptr<CCLabelEx> CCLabelEx::labelWithString(const std::string& string, const std::string& fontName,
                                                    float fontSize, CGSize dimensions, CCLabelHAlign hAlignment) {
  return makeLabel(string, fontName, fontSize, dimensions, hAlignment);
}

platform::Ptr<CCLabelEx> CCLabelEx::labelWithString(const std::string& string, const std::string& fontName,
                                                    float fontSize, CGSize dimensions, CCLabelHAlign hAlignment,
                                                    CCLabelVAlign vAlignment) {
  return makeLabel(string, fontName, fontSize, dimensions, hAlignment, vAlignment);
}

platform::Ptr<CCLabelEx> CCLabelEx::labelWithStringAndLineBreak(const std::string& string, const std::string& fontName,
                                                                float fontSize, CGSize dimensions,
                                                                CCLabelHAlign hAlignment,
                                                                CCLabelLineBreak lineBreakMode) {
  // Vertical alignment is fixed at top, so only the line-break mode differs from the six-argument
  // form.
  return makeLabel(string, fontName, fontSize, dimensions, hAlignment, kCCLabelVAlignTop, lineBreakMode);
}

platform::Ptr<CCLabelEx> CCLabelEx::labelWithString(const std::string& string, const std::string& fontName,
                                                    float fontSize, CGSize dimensions, CCLabelHAlign hAlignment,
                                                    CCLabelVAlign vAlignment, CCLabelLineBreak lineBreakMode) {
  return makeLabel(string, fontName, fontSize, dimensions, hAlignment, vAlignment, lineBreakMode);
}

void CCLabelEx::updateTexture() {
  // Both the font size and the box go to the texture in pixels, e.g. with a factor of 2 a 12-point
  // font renders at 24 and a 100 x 40 box at 200 x 80.
  const float s = ccPointsToPixelsFactor;
  platform::Ptr<CCTexture2DEx> texture;
  // A box with either side 0 counts as none, e.g. 200 x 0 renders unboxed and ignores the
  // alignments and line-break mode.
  if (dimensions_.width == 0 || dimensions_.height == 0) {
    texture = CCTexture2DEx::textureWithStringEx(string(), fontName_, fontSize_ * s);
  } else {
    texture = CCTexture2DEx::textureWithStringEx(string(), fontName_, fontSize_ * s,
                                                 CGSizeMake(dimensions_.width * s, dimensions_.height * s), hAlignment_,
                                                 vAlignment_, lineBreakMode_);
  }
  // The texture may be null, e.g. when rendering fails; it goes to showTexture as it is.
  showTexture(texture.get());
}
