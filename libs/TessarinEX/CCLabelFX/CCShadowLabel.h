#pragma once
// CCShadowLabel: a text with a hard drop shadow, drawn as two labels of the
// same text. The label itself is the shadow, tinted with the shadow colour and
// its alpha; a child CCLabelEx, moved by the negated offset, is the text in the
// fill colour and is drawn above it. So the shadow lies at the offset from the
// text: (0, -1) puts it one point below. The label's content size is the
// shadow's texture, which the text's has too.

#include <string>

#include "CCLabelFX/CCLabelEx.h"

class CCShadowLabel : public CCLabelEx {
 public:
  OBJECT_DECLARE_CLASS(CCShadowLabel)

  // Box and offset in points; the texture is the box, the text aligned inside.
  static platform::Ptr<CCShadowLabel> labelWithString(const std::string& string, CGSize dimensions,
                                                      CCLabelHAlign hAlignment, const std::string& fontName,
                                                      float fontSize, CGSize shadowOffset, ccColor4B shadowColor,
                                                      ccColor3B fillColor);
  // Sized to the text.
  static platform::Ptr<CCShadowLabel> labelWithString(const std::string& string, const std::string& fontName,
                                                      float fontSize, CGSize shadowOffset, ccColor4B shadowColor,
                                                      ccColor3B fillColor);

  bool initWithString(const std::string& string, CGSize dimensions, CCLabelHAlign hAlignment,
                      const std::string& fontName, float fontSize, CGSize shadowOffset, ccColor4B shadowColor,
                      ccColor3B fillColor);
  bool initWithString(const std::string& string, const std::string& fontName, float fontSize, CGSize shadowOffset,
                      ccColor4B shadowColor, ccColor3B fillColor);
  using CCLabelTTF::initWithString;

  // Both layers take the text (each skips an unchanged one).
  void setString(const std::string& string) override;
  // Both layers take the opacity.
  void setOpacity(uint8_t opacity) override;
  // Recolours the text only; the stored fill colour stays.
  void setLabelColor(ccColor3B color);
  // Recolours the text, and the shadow (colour and opacity) unless the shadow
  // colour's alpha is 0. The stored colours stay.
  void setLabelColor(ccColor3B color, ccColor4B shadowColor);

  // The colours given at creation; setting them changes nothing on screen.
  ccColor3B fillColor() const { return _fillColor; }
  void setFillColor(ccColor3B color) { _fillColor = color; }
  ccColor4B shadowColor() const { return _shadowColor; }
  void setShadowColor(ccColor4B color) { _shadowColor = color; }

  // The text layer (a child).
  CCLabelEx* label() const { return _label; }

 private:
  bool finishInit(platform::Ptr<CCLabelEx> label, CGSize shadowOffset, ccColor4B shadowColor, ccColor3B fillColor);

  CCLabelEx* _label = nullptr;  // not retained: kept by the children list
  ccColor4B _shadowColor{0, 0, 0, 0};
  ccColor3B _fillColor{0, 0, 0};
};
