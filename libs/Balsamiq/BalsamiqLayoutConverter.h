#pragma once
// BalsamiqLayoutConverter: turns a control's attribute and property strings
// into engine positions and sizes, font sizes, alignments, colours and display
// texts. A mock-up is measured from its top-left corner with y downwards, one
// mock-up point per engine point; the engine measures a layer from its
// bottom-left corner with y upwards. The layer passes its own start coordinate
// (the offset of a centred background) and height where they are needed.

#include <string>
#include <utility>
#include <vector>

#include "ccTypes.h"
#include "platform/Color.h"

class BalsamiqControlData;

class BalsamiqLayoutConverter {
 public:
  // The platform's integer reading of a text: optional leading white space, an
  // optional sign and the digits up to the first other character, 0 when there
  // are none; values beyond int saturate.
  static int intValue(const std::string* text);
  // The decimal float at the start of a text, 0 when there is none.
  static float floatValue(const std::string* text);

  // (x, y) attributes: the control's top-left corner in mock-up coordinates.
  static CGPoint getBalsamiqControlPosition(const BalsamiqControlData& control);
  // (w, h) attributes, each replaced by measuredW / measuredH when it is "-1".
  static CGSize getBalsamiqControlSize(const BalsamiqControlData& control);
  // The engine position at which a node of `nodeSize` and `anchorPoint` covers
  // the mock-up rectangle whose top-left corner is `point`.
  static CGPoint convertToMidPosition(CGPoint point, CGSize nodeSize, CGPoint anchorPoint, CGPoint startCoordinate,
                                      float layerHeight);
  // The engine position of the control's centre.
  static CGPoint getMidPosition(const BalsamiqControlData& control, CGPoint startCoordinate, float layerHeight);
  // The `size` property (13 when absent) times the font scale, cut towards zero.
  static int getBalsamiqControlTextSize(const BalsamiqControlData& control, float fontScale);
  // `align`: "right" 2, "center" 1, anything else 0.
  static int getBalsamiqControlAlign(const BalsamiqControlData& control);

  // 0xRRGGBB split into its components.
  static ccColor3B getColor(int rgb);
  static platform::Color getUIColor(ccColor3B color, float alpha);
  // The `color` property (white when absent) with the `backgroundAlpha`
  // property as opacity (1 when absent).
  static platform::Color getUIBackgroundColor(const BalsamiqControlData& control);

  // The escapes that shown texts lose: "%20" " ", "%21" "!", "%3F" "?",
  // "%3A" ":", "%26" "&".
  static const std::vector<std::pair<std::string, std::string>>& charReplaceList();
  // The text with those five escapes replaced; every other escape stays.
  static std::string getClearText(const std::string& text);
  // The text with every occurrence of `separator` replaced by `joiner`.
  static std::string getNsstring(const std::string& text, const std::string& separator, const std::string& joiner);
};

// A colour text "red, green, blue" (blanks anywhere): the low 8 bits of each
// integer. Null or any other number of parts gives white.
ccColor3B ccc3FromString(const std::string* text);
