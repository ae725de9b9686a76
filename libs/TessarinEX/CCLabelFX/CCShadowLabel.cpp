/*
 * Draws a drop-shadow label as two text layers: the object itself is the shadow, in the shadow
 * colour and alpha, and a child CCLabelEx is the text, in the fill colour. Each factory makes an
 * object and runs the matching initialiser, which sets up the shadow layer's text first and then
 * passes a newly made child to finishInit. _label stays null until finishInit adds the child, so
 * the setters check it before forwarding and then apply the change to the shadow layer as well.
 */
#include "CCLabelFX/CCShadowLabel.h"

#include "Support/CGPointExtension.h"

OBJECT_DEFINE_CLASS(CCShadowLabel, CCLabelEx)

platform::Ptr<CCShadowLabel> CCShadowLabel::labelWithString(const std::string& string, CGSize dimensions,
                                                            CCLabelHAlign hAlignment, const std::string& fontName,
                                                            float fontSize, CGSize shadowOffset, ccColor4B shadowColor,
                                                            ccColor3B fillColor) {
  auto label = platform::makeObject<CCShadowLabel>();
  if (!label->initWithString(string, dimensions, hAlignment, fontName, fontSize, shadowOffset, shadowColor,
                             fillColor)) {
    // The failed object is dropped here and the caller gets null.
    return nullptr;
  }
  return label;
}

platform::Ptr<CCShadowLabel> CCShadowLabel::labelWithString(const std::string& string, const std::string& fontName,
                                                            float fontSize, CGSize shadowOffset, ccColor4B shadowColor,
                                                            ccColor3B fillColor) {
  auto label = platform::makeObject<CCShadowLabel>();
  if (!label->initWithString(string, fontName, fontSize, shadowOffset, shadowColor, fillColor)) return nullptr;
  return label;
}

bool CCShadowLabel::initWithString(const std::string& string, CGSize dimensions, CCLabelHAlign hAlignment,
                                   const std::string& fontName, float fontSize, CGSize shadowOffset,
                                   ccColor4B shadowColor, ccColor3B fillColor) {
  // The shadow layer gets the same text, font, box and alignment as the child made on the next
  // line, so the two textures match in size.
  if (!CCLabelTTF::initWithString(string, fontName, fontSize, dimensions, hAlignment)) return false;
  return finishInit(CCLabelEx::labelWithString(string, fontName, fontSize, dimensions, hAlignment), shadowOffset,
                    shadowColor, fillColor);
}

bool CCShadowLabel::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                   CGSize shadowOffset, ccColor4B shadowColor, ccColor3B fillColor) {
  if (!CCLabelTTF::initWithString(string, fontName, fontSize)) return false;
  return finishInit(CCLabelEx::labelWithString(string, fontName, fontSize), shadowOffset, shadowColor, fillColor);
}

bool CCShadowLabel::finishInit(platform::Ptr<CCLabelEx> label, CGSize shadowOffset, ccColor4B shadowColor,
                               ccColor3B fillColor) {
  // Colours are stored and the shadow look is applied before the null check, so a failed child
  // still leaves the shadow tinted while false is returned.
  _fillColor = fillColor;
  _shadowColor = shadowColor;
  setColor(ccc3(shadowColor.r, shadowColor.g, shadowColor.b));
  // _label is still null at this point, so only the shadow layer takes the shadow alpha and the
  // text keeps full opacity.
  setOpacity(shadowColor.a);
  if (!label) return false;
  label->setColor(fillColor);
  // The text is moved against the offset rather than the shadow along it; an offset of (2, -1)
  // puts the text at (-2, 1), so the shadow shows 2 points right of and 1 below it.
  label->setPosition(ccp(-shadowOffset.width, -shadowOffset.height));
  // With a zero anchor, the child's lower-left corner sits at the shifted point in the parent's
  // space, so a zero offset lays the text exactly over the shadow.
  label->setAnchorPoint(ccp(0, 0));
  // A z order of 0 draws the child after its parent, which keeps the text above the shadow.
  addChild(label.get(), 0);
  _label = label.get();
  return true;
}

void CCShadowLabel::setString(const std::string& string) {
  // The base initialiser sets the first text before the text layer exists.
  if (_label) _label->setString(string);
  CCLabelEx::setString(string);
}

void CCShadowLabel::setOpacity(uint8_t opacity) {
  if (_label) _label->setOpacity(opacity);
  CCLabelEx::setOpacity(opacity);
}

void CCShadowLabel::setLabelColor(ccColor3B color) {
  if (_label) _label->setColor(color);
}

void CCShadowLabel::setLabelColor(ccColor3B color, ccColor4B shadowColor) {
  if (_label) _label->setColor(color);
  // An alpha of 0 means leave the shadow as it is, so a caller can recolour only the text through
  // this overload.
  if (shadowColor.a == 0) return;
  setColor(ccc3(shadowColor.r, shadowColor.g, shadowColor.b));
  // The base setter is called so that only the shadow's opacity changes; the override would also
  // reset the text layer's opacity.
  CCLabelEx::setOpacity(shadowColor.a);
}
