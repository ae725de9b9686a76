/*
 * Builds shadowed labels and sprite outlines. Each factory runs an initWithNSString overload. That
 * overload first runs CCLabelTTF's initialiser, then finishInit scales the shadow to pixels,
 * checks it, stores the colours and calls setString. setString stores the text and calls
 * updateTexture, which renders fill over shadow and sizes the sprite to the result. The colour
 * setters render again through setString. createStroke is separate: it draws a sprite twelve times
 * around a circle into a render texture, with StrokeRestore and a local guard undoing its changes
 * in a fixed order.
 */
#include "CCLabelFX/CCLabelFX.h"

#include <cmath>
#include <limits>

#include "CCDirector.h"
#include "CCLabelFX/CCTexture2DEx.h"
#include "CCRenderTexture.h"
#include "Support/CGPointExtension.h"
#include "ccMacros.h"
#include "platform/LogExcerpt.h"

OBJECT_DEFINE_CLASS(CCLabelFX, CCLabelEx)

namespace {

// Used by the overloads without colours: opaque black shadow, opaque white fill.
constexpr ccColor4B kDefaultShadowColor{0, 0, 0, 255};
constexpr ccColor4B kDefaultFillColor{255, 255, 255, 255};

template <class... Args>
platform::Ptr<CCLabelFX> makeLabel(const Args&... args) {
  auto label = platform::makeObject<CCLabelFX>();
  if (!label->initWithNSString(args...)) return nullptr;
  return label;
}

// Maps each byte 0..255 to 0..1 in r, g, b, a order, e.g. 128 becomes about 0.502; out must hold
// four floats.
void toUnitColor(ccColor4B c, float out[4]) {
  out[0] = c.r / 255.f;
  out[1] = c.g / 255.f;
  out[2] = c.b / 255.f;
  out[3] = c.a / 255.f;
}

// What createStroke changes on the node, put back however drawing ends.
class StrokeRestore {
 public:
  // Captures the four properties createStroke overwrites; the destructor writes them back, so the
  // node is restored even when drawing throws.
  explicit StrokeRestore(CCSprite* node)
      : node_(node),
        position_(node->position()),
        color_(node->color()),
        blend_(node->blendFunc()),
        visible_(node->visible()) {}
  ~StrokeRestore() {
    node_->setPosition(position_);
    node_->setColor(color_);
    node_->setBlendFunc(blend_);
    node_->setVisible(visible_);
  }
  // Not copyable, so each captured state is written back exactly once.
  StrokeRestore(const StrokeRestore&) = delete;
  StrokeRestore& operator=(const StrokeRestore&) = delete;

 private:
  CCSprite* node_;  // not retained: the caller holds it
  CGPoint position_;
  ccColor3B color_;
  ccBlendFunc blend_;
  bool visible_;
};

}  // namespace

platform::Ptr<CCLabelFX> CCLabelFX::labelWithString(const std::string& string, CGSize dimensions,
                                                    CCLabelHAlign alignment, const std::string& fontName,
                                                    float fontSize, CGSize shadowOffset, float shadowBlur,
                                                    ccColor4B shadowColor, ccColor4B fillColor) {
  return makeLabel(string, dimensions, alignment, fontName, fontSize, shadowOffset, shadowBlur, shadowColor, fillColor);
}

platform::Ptr<CCLabelFX> CCLabelFX::labelWithString(const std::string& string, const std::string& fontName,
                                                    float fontSize, CGSize shadowOffset, float shadowBlur,
                                                    ccColor4B shadowColor, ccColor4B fillColor) {
  return makeLabel(string, fontName, fontSize, shadowOffset, shadowBlur, shadowColor, fillColor);
}

platform::Ptr<CCLabelFX> CCLabelFX::labelWithString(const std::string& string, CGSize dimensions,
                                                    CCLabelHAlign alignment, const std::string& fontName,
                                                    float fontSize, CGSize shadowOffset, float shadowBlur) {
  return makeLabel(string, dimensions, alignment, fontName, fontSize, shadowOffset, shadowBlur);
}

platform::Ptr<CCLabelFX> CCLabelFX::labelWithString(const std::string& string, const std::string& fontName,
                                                    float fontSize, CGSize shadowOffset, float shadowBlur) {
  return makeLabel(string, fontName, fontSize, shadowOffset, shadowBlur);
}

bool CCLabelFX::initWithNSString(const std::string& string, CGSize dimensions, CCLabelHAlign alignment,
                                 const std::string& fontName, float fontSize, CGSize shadowOffset, float shadowBlur,
                                 ccColor4B shadowColor, ccColor4B fillColor) {
  // The base renders once already, with no shadow and transparent colours.
  if (!CCLabelTTF::initWithString(string, fontName, fontSize, dimensions, alignment)) return false;
  return finishInit(string, shadowOffset, shadowBlur, shadowColor, fillColor);
}

bool CCLabelFX::initWithNSString(const std::string& string, const std::string& fontName, float fontSize,
                                 CGSize shadowOffset, float shadowBlur, ccColor4B shadowColor, ccColor4B fillColor) {
  if (!CCLabelTTF::initWithString(string, fontName, fontSize)) return false;
  return finishInit(string, shadowOffset, shadowBlur, shadowColor, fillColor);
}

bool CCLabelFX::initWithNSString(const std::string& string, CGSize dimensions, CCLabelHAlign alignment,
                                 const std::string& fontName, float fontSize, CGSize shadowOffset, float shadowBlur) {
  // Supplies the default colours and otherwise behaves as the full overload.
  return initWithNSString(string, dimensions, alignment, fontName, fontSize, shadowOffset, shadowBlur,
                          kDefaultShadowColor, kDefaultFillColor);
}

bool CCLabelFX::initWithNSString(const std::string& string, const std::string& fontName, float fontSize,
                                 CGSize shadowOffset, float shadowBlur) {
  return initWithNSString(string, fontName, fontSize, shadowOffset, shadowBlur, kDefaultShadowColor, kDefaultFillColor);
}

bool CCLabelFX::finishInit(const std::string& string, CGSize shadowOffset, float shadowBlur, ccColor4B shadowColor,
                           ccColor4B fillColor) {
  // Points to pixels, e.g. with a factor of 2 an offset of (1, -2) becomes (2, -4) and a blur of 3
  // becomes 6.
  const float s = ccPointsToPixelsFactor;
  const CGSize offset = CGSizeMake(shadowOffset.width * s, shadowOffset.height * s);
  const float blur = shadowBlur * s;
  // A NaN or negative blur means none; what cannot be drawn at all is refused.
  if (!std::isfinite(offset.width) || !std::isfinite(offset.height) || blur == std::numeric_limits<float>::infinity()) {
    // Logs the values as passed, in points, not the scaled ones.
    CCLOG("CCLabelFX: invalid shadow offset %s or blur %g", NSStringFromCGSize(shadowOffset).c_str(),
          double(shadowBlur));
    return false;
  }
  shadowOffset_ = offset;
  // NaN fails the comparison, so NaN and -1 both store 0.
  shadowBlur_ = blur > 0 ? blur : 0;
  shadowColor_ = shadowColor;
  fillColor_ = fillColor;
  // The fields are stored first because updateTexture reads them; this call replaces the base's
  // first rendering.
  setString(string);
  return true;
}

void CCLabelFX::setString(const std::string& string) {
  // A copy first: the label's own text may be passed.
  std::string text = string;
  string_ = std::move(text);
  // Logs only when a box is set, i.e. when either side is nonzero.
  if (dimensions_.width != 0 || dimensions_.height != 0) {
    const std::string shown = platform::shownInLog(*string_);
    CCLOG("str: %s   ,  string: %s ", shown.c_str(), shown.c_str());
  }
  // Renders on every call, even when the text is unchanged.
  updateTexture();
}

void CCLabelFX::updateTexture() {
  float shadow[4], fill[4];
  toUnitColor(shadowColor_, shadow);
  toUnitColor(fillColor_, fill);
  platform::Ptr<CCTexture2DEx> texture;
  // Unlike CCLabelEx, a box counts as none only when both sides are 0, so 200 x 0 still takes the
  // boxed path. The font size and box are not scaled here, while the shadow fields are already in
  // pixels.
  if (dimensions_.width == 0 && dimensions_.height == 0) {
    texture =
        CCTexture2DEx::textureWithString(string(), fontName_, fontSize_, shadowOffset_, shadowBlur_, shadow, fill);
  } else {
    texture = CCTexture2DEx::textureWithString(string(), dimensions_, hAlignment_, fontName_, fontSize_, shadowOffset_,
                                               shadowBlur_, shadow, fill);
  }
  // Unlike the other labels' textures, these carry no resolution type.
  setTexture(texture.get());
  CGRect rect = CGRectZero;
  // With a null texture the rect stays zero; otherwise it spans the whole texture.
  if (texture) rect.size = texture->contentSize();
  setTextureRect(rect);
}

// Renders again even when the colour is the same.
void CCLabelFX::setShadowColor(ccColor4B color) {
  shadowColor_ = color;
  setString(string());
}

void CCLabelFX::setFillColor(ccColor4B color) {
  fillColor_ = color;
  setString(string());
}

// Font size with one decimal; the shadow offset and blur are shown in pixels, as stored.
std::string CCLabelFX::description() const {
  return platform::format("<%s = %p | FontName = %s, FontSize = %.1f, ShadowOffset = %s, ShadowBlur = %g>",
                          classInfo()->name().c_str(), static_cast<const void*>(this), fontName_.c_str(),
                          double(fontSize_), NSStringFromCGSize(shadowOffset_).c_str(), double(shadowBlur_));
}

platform::Ptr<CCRenderTexture> CCLabelFX::createStroke(CCSprite* node, float size, ccColor3B color) {
  // A null node and a node without a texture both end in the same null result.
  CCTexture2D* texture = node ? node->texture() : nullptr;
  if (!texture) {
    CCLOG("CCLabelFX: createStroke needs a node with a texture");
    return nullptr;
  }
  const CGSize content = texture->contentSize();
  const double r = size;
  // For a 100 x 40 texture and size 3 this gives 106 x 46; fractions are dropped. A NaN or
  // negative size that makes a side 0 or less fails the check below, e.g. size -60 gives a height
  // of -80.
  const double width = std::trunc(content.width + 2 * r), height = std::trunc(content.height + 2 * r);
  // Checked before the conversion to int; the render texture refuses the rest.
  if (!(width > 0 && width <= std::numeric_limits<int>::max() && height > 0 &&
        height <= std::numeric_limits<int>::max())) {
    CCLOG("CCLabelFX: no stroke of size %g around a %g x %g texture", r, double(content.width), double(content.height));
    return nullptr;
  }
  // Failure here returns before the node has been touched.
  platform::Ptr<CCRenderTexture> stroke = CCRenderTexture::renderTextureWithWidth(int(width), int(height));
  if (!stroke) return nullptr;

  // Read before the guard moves the node; the final placement needs its real position.
  const CGPoint anchor = node->anchorPoint();
  const CGPoint position = node->position();
  {
    StrokeRestore restore(node);
    node->setColor(color);
    // Forced visible so visit draws even a hidden node.
    node->setVisible(true);
    node->setBlendFunc(ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    // The ring's centre puts the node's lower-left corner at (size, size).
    const double cx = content.width * anchor.x + r, cy = content.height * anchor.y + r;
    stroke->begin();
    // Ends the render texture even if visit throws. Being declared after the restore guard, it is
    // destroyed first, so end() runs before the node's properties are put back.
    struct EndDrawing {
      CCRenderTexture* target;
      ~EndDrawing() { target->end(); }
    } endDrawing{stroke.get()};
    // Twelve copies 30 degrees apart; 0.01745329 converts degrees to radians. Sine drives x and
    // cosine drives y, so 0 degrees lies straight above the centre, at offset (0, r), and 90
    // degrees lies to its right, at (r, 0).
    for (int degrees = 0; degrees < 360; degrees += 30) {
      const float angle = float(degrees) * 0.01745329f;
      node->setPosition(ccp(float(cx + std::sin(double(angle)) * r), float(cy + std::cos(double(angle)) * r)));
      node->visit();
    }
  }
  // The render texture shows its picture centred on its position.
  const CGPoint correction =
      ccp(content.width * anchor.x - content.width / 2, content.height * anchor.y - content.height / 2);
  // For anchor (0, 0) on a 100 x 40 texture the correction is (-50, -20), so the stroke sits at
  // position + (50, 20), the node's centre. For anchor (0.5, 0.5) the correction is 0.
  stroke->setPosition(ccpSub(position, correction));
  return stroke;
}
