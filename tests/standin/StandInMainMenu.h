#pragma once
// A main menu for runs without the real one: a plain blue screen registered
// under the main menu's class name, so that the logo has somewhere to fade to.
// Where the real menu is linked too, the registry keeps whichever registered
// first; the tests only rely on the class name.

#include "CCLayer.h"

class StandInMainMenu : public CCLayerColor {
 public:
  OBJECT_DECLARE_CLASS(StandInMainMenu)
  static constexpr ccColor4B kColor{0, 64, 192, 255};
  bool init() override;
};
