#pragma once
// Where the player goes on leaving a game: a new seat set-up screen. The
// director replaces scenes, so the screen comes in a scene of the screen kit
// like every other screen the game slides in.

#include "CCLayer.h"
#include "platform/Ptr.h"

class CCBalsamiqScene;

class LudoGameBack : public CCLayer {
 public:
  OBJECT_DECLARE_CLASS(LudoGameBack)

  // A new scene holding a new set-up screen, or null when it cannot be built.
  static platform::Ptr<CCBalsamiqScene> scene();

 protected:
  ~LudoGameBack() override = default;
};
