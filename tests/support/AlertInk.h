#pragma once
// What a shown alert view puts on a frame read back, for tests that check
// that its title and message are drawn whole. Ink is the pixels darker than
// mid-grey in every channel: on the alert's light panel only its black text
// is. The ink of the panel's text is compared with the ink the same text
// leaves drawn whole (each paragraph on one line) in the same font and size at
// the same scale: text that is cut short, or lines left out, leave less.

#include <string>

#include "platform/GLSurface.h"
#include "platform/UIAlertView.h"

namespace testsupport {

struct AlertPanel {
  platform::Rect box;    // in points from the top left; empty when no panel was found
  float buttonsTop = 0;  // where the first button begins, in points
  int textInk = 0;       // between the panel's top and its first button
  int lastLineInk = 0;   // of the lowest line of that text
};

// The panel of `alert`, shown on a host that covers the surface, on the
// surface's current frame.
AlertPanel alertPanelOnScreen(platform::GLSurface& surface, const platform::UIAlertView& alert);

// The ink of `text` drawn whole on the panel in the system font of `fontSize`
// points at `scale` pixels a point.
int inkOfText(const std::string& text, float fontSize, float scale);

// The ink of an alert's title (17 points) and message (13 points) drawn whole.
int inkOfAlertText(const platform::UIAlertView& alert, float scale);

}  // namespace testsupport
