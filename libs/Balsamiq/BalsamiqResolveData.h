#pragma once
// What a control's custom data says, as BalsamiqDataResolve decodes it for the
// control creators. A key the data does not give keeps its default (0 or
// none). Counts, delays and sizes are already bounded (see BalsamiqDataResolve).

#include <optional>
#include <string>

struct BalsamiqResolveData {
  int angle = 0;                             // ANGLE: rotation of the built node, degrees
  int ani = 0;                               // ANI: frame count of an animated button (2 or more)
  int fontSize = 0;                          // FONTSIZE: a label's text size
  int fontLocalizableSize = 0;               // FONTLOCALIZABLESIZE: the text size for the current language, used first
  std::optional<std::string> mulitLanguage;  // MULITLANGUAGE: the translated text ("" without one)
  std::optional<std::string> color;          // COLOR: "r, g, b"
  std::optional<std::string> shadowColor;    // SHADOWCOLOR
  std::optional<std::string> selectedColor;  // SELECTEDCOLOR
  std::optional<std::string> selectedShadowColor;  // SELECTEDSHADOWCOLOR
  int delayTime = 0;                               // DELAYTIME: whole seconds a built button stays disabled
};
