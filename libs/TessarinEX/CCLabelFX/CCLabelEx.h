#pragma once
// CCLabelEx: the screen kit's system-font label. A CCLabelTTF whose text is
// rendered as white glyphs with coverage alpha (CCTexture2DEx), so that the
// label's colour and opacity tint it, its vertical alignment applies, and a
// font name that is not installed is looked up as a TrueType file in the app
// package. Every other rule (what counts as a change, when it renders) is
// CCLabelTTF's.

#include <string>

#include "CCLabelTTF.h"

class CCLabelEx : public CCLabelTTF {
 public:
  OBJECT_DECLARE_CLASS(CCLabelEx)

  static platform::Ptr<CCLabelEx> node();
  static platform::Ptr<CCLabelEx> labelWithString(const std::string& string, const std::string& fontName,
                                                  float fontSize);
  static platform::Ptr<CCLabelEx> labelWithString(const std::string& string, const std::string& fontName,
                                                  float fontSize, CGSize dimensions, CCLabelHAlign hAlignment);
  static platform::Ptr<CCLabelEx> labelWithString(const std::string& string, const std::string& fontName,
                                                  float fontSize, CGSize dimensions, CCLabelHAlign hAlignment,
                                                  CCLabelVAlign vAlignment);
  static platform::Ptr<CCLabelEx> labelWithStringAndLineBreak(const std::string& string, const std::string& fontName,
                                                              float fontSize, CGSize dimensions,
                                                              CCLabelHAlign hAlignment, CCLabelLineBreak lineBreakMode);
  static platform::Ptr<CCLabelEx> labelWithString(const std::string& string, const std::string& fontName,
                                                  float fontSize, CGSize dimensions, CCLabelHAlign hAlignment,
                                                  CCLabelVAlign vAlignment, CCLabelLineBreak lineBreakMode);

  void updateTexture() override;
};
