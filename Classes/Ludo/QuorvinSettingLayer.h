#pragma once
// The game's own seat set-up screen: the main menu finds it by name (the
// executable name followed by "SettingLayer"). Start opens the game screen in
// a new scene, hands it the seat table through the turn controller and slides
// it in from the right; when the controller refuses the table, or the game
// screen cannot be made, the set-up screen stays and Start may be pressed
// again.

#include <string>

#include "LudoGameSettingLayer.h"

class QuorvinSettingLayer : public LudoGameSettingLayer {
 public:
  OBJECT_DECLARE_CLASS(QuorvinSettingLayer)

  static platform::Ptr<QuorvinSettingLayer> node() { return create<QuorvinSettingLayer>(); }
  // A new scene of the screen kit holding a new set-up screen, or null when
  // the screen cannot be built.
  static platform::Ptr<CCBalsamiqScene> scene();

  void startGame() override;

 protected:
  ~QuorvinSettingLayer() override = default;

  // The class of the game screen, found by name so that the set-up screen
  // does not depend on it.
  virtual std::string gameScreenClassName() const { return "LudoLayer"; }
};
