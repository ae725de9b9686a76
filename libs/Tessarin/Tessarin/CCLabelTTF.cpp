/*
 * Renders a label's text with a system font into a texture and shows it as a sprite. Each factory
 * makes an object and runs one initialiser. Each shorter initialiser fills in the defaults (no
 * box, left, top, word wrap) and forwards to the seven-argument one. That one stores the settings,
 * clears the text and hands the text to setString, so the first non-empty text renders. Each
 * setter stores a different value and renders again only once a text exists. updateTexture scales
 * the font size and box from points to pixels, asks CCTexture2D for the image, and showTexture
 * marks its resolution and shows it whole.
 */
#include "CCLabelTTF.h"

#include "CCDirector.h"
#include "CCShaderCache.h"
#include "ccMacros.h"
#include "platform/Device.h"

OBJECT_DEFINE_CLASS(CCLabelTTF, CCSprite)

namespace {

// Forwards the arguments to whichever initWithString overload matches them; when that initialiser
// fails, the caller gets null instead of a half-set label.
template <class... Args>
platform::Ptr<CCLabelTTF> makeLabel(const Args&... args) {
  auto label = platform::makeObject<CCLabelTTF>();
  if (!label->initWithString(args...)) return nullptr;
  return label;
}

}  // namespace

platform::Ptr<CCLabelTTF> CCLabelTTF::node() {
  auto label = platform::makeObject<CCLabelTTF>();
  if (!label->init()) return nullptr;
  return label;
}

platform::Ptr<CCLabelTTF> CCLabelTTF::labelWithString(const std::string& string, const std::string& fontName,
                                                      float fontSize) {
  return makeLabel(string, fontName, fontSize);
}

platform::Ptr<CCLabelTTF> CCLabelTTF::labelWithString(const std::string& string, const std::string& fontName,
                                                      float fontSize, CGSize dimensions, CCLabelHAlign hAlignment) {
  return makeLabel(string, fontName, fontSize, dimensions, hAlignment);
}

platform::Ptr<CCLabelTTF> CCLabelTTF::labelWithString(const std::string& string, const std::string& fontName,
                                                      float fontSize, CGSize dimensions, CCLabelHAlign hAlignment,
                                                      CCLabelVAlign vAlignment) {
  return makeLabel(string, fontName, fontSize, dimensions, hAlignment, vAlignment);
}

platform::Ptr<CCLabelTTF> CCLabelTTF::labelWithStringAndLineBreak(const std::string& string,
                                                                  const std::string& fontName, float fontSize,
                                                                  CGSize dimensions, CCLabelHAlign hAlignment,
                                                                  CCLabelLineBreak lineBreakMode) {
  auto label = platform::makeObject<CCLabelTTF>();
  if (!label->initWithString(string, fontName, fontSize, dimensions, hAlignment, kCCLabelVAlignTop, lineBreakMode)) {
    return nullptr;
  }
  return label;
}

platform::Ptr<CCLabelTTF> CCLabelTTF::labelWithString(const std::string& string, const std::string& fontName,
                                                      float fontSize, CGSize dimensions, CCLabelHAlign hAlignment,
                                                      CCLabelVAlign vAlignment, CCLabelLineBreak lineBreakMode) {
  return makeLabel(string, fontName, fontSize, dimensions, hAlignment, vAlignment, lineBreakMode);
}

bool CCLabelTTF::init() { return initWithString("", "Helvetica", 12); }

bool CCLabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize) {
  return initWithString(string, fontName, fontSize, CGSizeZero, kCCLabelHAlignLeft, kCCLabelVAlignTop,
                        kCCLabelLineBreakWordWrap);
}

bool CCLabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                CGSize dimensions, CCLabelHAlign hAlignment) {
  return initWithString(string, fontName, fontSize, dimensions, hAlignment, kCCLabelVAlignTop,
                        kCCLabelLineBreakWordWrap);
}

bool CCLabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                CGSize dimensions, CCLabelHAlign hAlignment, CCLabelVAlign vAlignment) {
  return initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment, kCCLabelLineBreakWordWrap);
}

bool CCLabelTTF::initWithStringAndLineBreak(const std::string& string, const std::string& fontName, float fontSize,
                                            CGSize dimensions, CCLabelHAlign hAlignment,
                                            CCLabelLineBreak lineBreakMode) {
  return initWithString(string, fontName, fontSize, dimensions, hAlignment, kCCLabelVAlignTop, lineBreakMode);
}

bool CCLabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                CGSize dimensions, CCLabelHAlign hAlignment, CCLabelVAlign vAlignment,
                                CCLabelLineBreak lineBreakMode) {
  if (!CCSprite::init()) return false;
  // Set after CCSprite::init, so nothing that init does replaces this program.
  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
  dimensions_ = dimensions;
  hAlignment_ = hAlignment;
  vAlignment_ = vAlignment;
  // Goes through the virtual getFontName, so a subclass's name mapping also applies to the name
  // given at creation, not only to later setFontName calls.
  fontName_ = getFontName(fontName);
  fontSize_ = fontSize;
  lineBreakMode_ = lineBreakMode;
  // Clearing the text makes any non-empty text differ from the stored one, so setString renders
  // it. An empty text compares equal to value_or(""), so init("") leaves string_ unset and
  // hasString false, and no texture is rendered.
  string_.reset();
  setString(string);
  return true;
}

void CCLabelTTF::setString(const std::string& string) {
  // Compared by value: a different text always renders, whatever its hash.
  if (string == string_.value_or(std::string())) return;
  string_ = string;
  updateTexture();
}

std::string CCLabelTTF::getFontName(const std::string& fontName) { return fontName; }

void CCLabelTTF::setFontName(const std::string& fontName) {
  std::string name = getFontName(fontName);
  if (name == fontName_) return;
  fontName_ = std::move(name);
  // Before any text has been accepted, the new setting is only stored and takes effect with the
  // first setString.
  if (string_) updateTexture();
}

void CCLabelTTF::setFontSize(float fontSize) {
  if (fontSize == fontSize_) return;
  fontSize_ = fontSize;
  if (string_) updateTexture();
}

void CCLabelTTF::setDimensions(CGSize dimensions) {
  if (dimensions == dimensions_) return;
  dimensions_ = dimensions;
  if (string_) updateTexture();
}

void CCLabelTTF::setHorizontalAlignment(CCLabelHAlign alignment) {
  if (alignment == hAlignment_) return;
  hAlignment_ = alignment;
  if (string_) updateTexture();
}

void CCLabelTTF::setVerticalAlignment(CCLabelVAlign alignment) {
  if (alignment == vAlignment_) return;
  vAlignment_ = alignment;
  if (string_) updateTexture();
}

void CCLabelTTF::updateTexture() {
  // Example: with a factor of 2, a 12-point font renders at 24 pixels and a 100x40 box becomes
  // 200x80; the resolution type set later lets the sprite show the result at its point size again.
  const float s = ccPointsToPixelsFactor;
  platform::Ptr<CCTexture2D> texture;
  // Either side zero selects the box-less form, so a box of 100x0 does not act as a wrapping
  // width; the alignments and line-break mode are then not passed at all.
  if (dimensions_.width == 0 || dimensions_.height == 0) {
    texture = CCTexture2D::textureWithString(string(), fontName_, fontSize_ * s);
  } else {
    texture = CCTexture2D::textureWithString(string(), fontName_, fontSize_ * s,
                                             CGSizeMake(dimensions_.width * s, dimensions_.height * s), hAlignment_,
                                             vAlignment_, lineBreakMode_);
  }
  showTexture(texture.get());
}

void CCLabelTTF::showTexture(CCTexture2D* texture) {
  if (texture) {
    const float s = ccPointsToPixelsFactor;
    // An idiom value of 1 takes the iPad resolution types and any other value the iPhone ones;
    // within each pair, only a factor of exactly 2 selects the retina variant.
    if (platform::deviceUserInterfaceIdiom() == 1) {
      texture->setResolutionType(s == 2 ? kCCResolutioniPadRetinaDisplay : kCCResolutioniPad);
    } else {
      texture->setResolutionType(s == 2 ? kCCResolutioniPhoneRetinaDisplay : kCCResolutioniPhone);
    }
  }
  // A null texture is still set, and the rect stays zero, so a failed render clears the previous
  // image and leaves the label with zero size.
  setTexture(texture);
  CGRect rect = CGRectZero;
  if (texture) rect.size = texture->contentSize();
  setTextureRect(rect);
}

std::string CCLabelTTF::description() const {
  return platform::format("<%s = %p | FontSize = %.1f>", classInfo()->name().c_str(), static_cast<const void*>(this),
                          double(fontSize_));
}
