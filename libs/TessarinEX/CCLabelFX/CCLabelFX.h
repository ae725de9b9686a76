#pragma once
// CCLabelFX: a label whose texture is its text in a fill colour over a
// blurred drop shadow in a shadow colour (CCTexture2DEx's shadow textures),
// full colour, so the node itself is normally left white and opaque. The font
// size and the box are handed to the texture as they are, so they act as
// pixel values; the shadow offset and blur are given in points and kept in
// pixels. Every setString() renders again, even an unchanged text.
//
// createStroke() outlines any textured sprite: copies of it in one colour,
// drawn on a ring around it into a render texture that the caller puts
// behind it.

#include <string>

#include "CCLabelFX/CCLabelEx.h"

class CCRenderTexture;

class CCLabelFX : public CCLabelEx {
 public:
  OBJECT_DECLARE_CLASS(CCLabelFX)

  static platform::Ptr<CCLabelFX> labelWithString(const std::string& string, CGSize dimensions, CCLabelHAlign alignment,
                                                  const std::string& fontName, float fontSize, CGSize shadowOffset,
                                                  float shadowBlur, ccColor4B shadowColor, ccColor4B fillColor);
  static platform::Ptr<CCLabelFX> labelWithString(const std::string& string, const std::string& fontName,
                                                  float fontSize, CGSize shadowOffset, float shadowBlur,
                                                  ccColor4B shadowColor, ccColor4B fillColor);
  // Black shadow, white text.
  static platform::Ptr<CCLabelFX> labelWithString(const std::string& string, CGSize dimensions, CCLabelHAlign alignment,
                                                  const std::string& fontName, float fontSize, CGSize shadowOffset,
                                                  float shadowBlur);
  static platform::Ptr<CCLabelFX> labelWithString(const std::string& string, const std::string& fontName,
                                                  float fontSize, CGSize shadowOffset, float shadowBlur);

  // A blur that is not above 0 (NaN too) counts as none. An offset that is
  // not a finite number, or an infinite blur, is refused with a log line.
  bool initWithNSString(const std::string& string, CGSize dimensions, CCLabelHAlign alignment,
                        const std::string& fontName, float fontSize, CGSize shadowOffset, float shadowBlur,
                        ccColor4B shadowColor, ccColor4B fillColor);
  bool initWithNSString(const std::string& string, const std::string& fontName, float fontSize, CGSize shadowOffset,
                        float shadowBlur, ccColor4B shadowColor, ccColor4B fillColor);
  bool initWithNSString(const std::string& string, CGSize dimensions, CCLabelHAlign alignment,
                        const std::string& fontName, float fontSize, CGSize shadowOffset, float shadowBlur);
  bool initWithNSString(const std::string& string, const std::string& fontName, float fontSize, CGSize shadowOffset,
                        float shadowBlur);

  // Takes the text and renders, without comparing it with the current one.
  void setString(const std::string& string) override;
  // Renders the shadow texture; an unknown font leaves no texture and a zero size.
  void updateTexture() override;

  ccColor4B shadowColor() const { return shadowColor_; }
  // Stores the colour and renders the current text again.
  void setShadowColor(ccColor4B color);
  ccColor4B fillColor() const { return fillColor_; }
  void setFillColor(ccColor4B color);
  // In pixels.
  CGSize shadowOffset() const { return shadowOffset_; }
  float shadowBlur() const { return shadowBlur_; }

  // "<CCLabelFX = 0x... | FontName = ..., FontSize = 12.0, ShadowOffset = {w, h}, ShadowBlur = b>".
  std::string description() const override;

  // A render texture (size + 2 * `size` points each way around the node's
  // texture) holding the node drawn in `color` at twelve points of a circle of
  // radius `size`, placed so that it lies centred behind the node. The node is
  // left as it was. Null with a log line for a node without a texture or a
  // size that gives no render texture.
  static platform::Ptr<CCRenderTexture> createStroke(CCSprite* node, float size, ccColor3B color);

 private:
  // Keeps the shadow in pixels and the colours, then renders the real texture.
  bool finishInit(const std::string& string, CGSize shadowOffset, float shadowBlur, ccColor4B shadowColor,
                  ccColor4B fillColor);

  CGSize shadowOffset_;
  float shadowBlur_ = 0;
  ccColor4B shadowColor_{0, 0, 0, 0};
  ccColor4B fillColor_{0, 0, 0, 0};
};
