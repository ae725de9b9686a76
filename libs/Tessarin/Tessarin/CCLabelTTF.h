#pragma once
// CCLabelTTF: a sprite whose texture is its text rendered in a system font.
// It keeps the text and its settings (font name and size, box, horizontal and
// vertical alignment, line-break mode); every accepted change renders a new
// texture at once and shows it whole. Without a box (a zero width or height)
// the texture is the size of the measured text, centred, from the top, word
// wrapped; with a box the texture is the box, and the alignments and the
// line-break mode apply inside it.
//
// Texts are compared by value: only a different text renders again, and the
// empty text counts as no text. The screen kit's labels derive from this one
// and replace getFontName() and updateTexture().

#include <optional>
#include <string>

#include "CCLabelProtocol.h"
#include "CCSprite.h"
#include "CCTexture2D.h"

class CCLabelTTF : public CCSprite, public CCLabelProtocol {
 public:
  OBJECT_DECLARE_CLASS(CCLabelTTF)

  static platform::Ptr<CCLabelTTF> node();
  static platform::Ptr<CCLabelTTF> labelWithString(const std::string& string, const std::string& fontName,
                                                   float fontSize);
  static platform::Ptr<CCLabelTTF> labelWithString(const std::string& string, const std::string& fontName,
                                                   float fontSize, CGSize dimensions, CCLabelHAlign hAlignment);
  static platform::Ptr<CCLabelTTF> labelWithString(const std::string& string, const std::string& fontName,
                                                   float fontSize, CGSize dimensions, CCLabelHAlign hAlignment,
                                                   CCLabelVAlign vAlignment);
  // The form with a line-break mode and no vertical alignment (top); its own
  // name, since both settings are ints.
  static platform::Ptr<CCLabelTTF> labelWithStringAndLineBreak(const std::string& string, const std::string& fontName,
                                                               float fontSize, CGSize dimensions,
                                                               CCLabelHAlign hAlignment,
                                                               CCLabelLineBreak lineBreakMode);
  static platform::Ptr<CCLabelTTF> labelWithString(const std::string& string, const std::string& fontName,
                                                   float fontSize, CGSize dimensions, CCLabelHAlign hAlignment,
                                                   CCLabelVAlign vAlignment, CCLabelLineBreak lineBreakMode);

  // The empty text in "Helvetica" 12.
  bool init() override;
  bool initWithString(const std::string& string, const std::string& fontName, float fontSize);
  bool initWithString(const std::string& string, const std::string& fontName, float fontSize, CGSize dimensions,
                      CCLabelHAlign hAlignment);
  bool initWithString(const std::string& string, const std::string& fontName, float fontSize, CGSize dimensions,
                      CCLabelHAlign hAlignment, CCLabelVAlign vAlignment);
  bool initWithStringAndLineBreak(const std::string& string, const std::string& fontName, float fontSize,
                                  CGSize dimensions, CCLabelHAlign hAlignment, CCLabelLineBreak lineBreakMode);
  // The designated initialiser; font size and box in points.
  virtual bool initWithString(const std::string& string, const std::string& fontName, float fontSize, CGSize dimensions,
                              CCLabelHAlign hAlignment, CCLabelVAlign vAlignment, CCLabelLineBreak lineBreakMode);

  // CCLabelProtocol.
  void setString(const std::string& string) override;
  std::string string() const override { return string_.value_or(std::string()); }
  // False until a first (non-empty) text was accepted.
  bool hasString() const { return string_.has_value(); }

  // Maps a requested font name to the one stored; here the name itself.
  virtual std::string getFontName(const std::string& fontName);
  const std::string& fontName() const { return fontName_; }
  virtual void setFontName(const std::string& fontName);
  float fontSize() const { return fontSize_; }
  virtual void setFontSize(float fontSize);
  CGSize dimensions() const { return dimensions_; }
  virtual void setDimensions(CGSize dimensions);
  CCLabelHAlign horizontalAlignment() const { return hAlignment_; }
  virtual void setHorizontalAlignment(CCLabelHAlign alignment);
  CCLabelVAlign verticalAlignment() const { return vAlignment_; }
  virtual void setVerticalAlignment(CCLabelVAlign alignment);
  CCLabelLineBreak lineBreakMode() const { return lineBreakMode_; }

  // Renders the text into a new texture and shows it whole; a text that
  // cannot be rendered (an unknown font) leaves no texture and a zero size.
  virtual void updateTexture();
  // "<CCLabelTTF = 0x... | FontSize = 12.0>".
  std::string description() const override;

 protected:
  ~CCLabelTTF() override = default;
  // Shows `texture` whole, or nothing for null, with the device's resolution type.
  void showTexture(CCTexture2D* texture);

  CGSize dimensions_;
  CCLabelHAlign hAlignment_ = kCCLabelHAlignLeft;
  CCLabelVAlign vAlignment_ = kCCLabelVAlignTop;
  std::string fontName_;
  float fontSize_ = 0;
  CCLabelLineBreak lineBreakMode_ = kCCLabelLineBreakWordWrap;
  std::optional<std::string> string_;
};
