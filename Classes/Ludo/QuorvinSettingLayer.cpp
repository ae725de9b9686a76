/*
 * Builds the set-up scene. Start switches scenes only after the game screen exists and the shared
 * controller accepts the seat table.
 */
#include "QuorvinSettingLayer.h"

#include "CCBalsamiqScene.h"
#include "ChangeScene.h"
#include "LudoLayerDelegate.h"
#include "LudoPlayerController.h"
#include "platform/Log.h"

OBJECT_DEFINE_CLASS(QuorvinSettingLayer, LudoGameSettingLayer)

platform::Ptr<CCBalsamiqScene> QuorvinSettingLayer::scene() {
  platform::Ptr<QuorvinSettingLayer> layer = node();
  return layer ? sceneWithLayer(layer.get()) : nullptr;
}

void QuorvinSettingLayer::startGame() {
  platform::Ptr<CCLayer> screen;
  platform::Ptr<CCBalsamiqScene> game = sceneWithLayerNamed(gameScreenClassName(), &screen);
  auto* delegate = dynamic_cast<LudoLayerDelegate*>(screen.get());
  // Only a scene whose layer is not a LudoLayerDelegate is logged; a scene that could not be made
  // falls through silently.
  if (game && !delegate) platform::logLine("QuorvinSettingLayer: " + gameScreenClassName() + " is no game screen");
  if (!delegate || !LudoPlayerController::instance()->gameStartWith(gameInfo_, delegate)) {
    enableStartAgain();
    return;
  }
  ChangeScene::sharedChangeScene()->replaceSceneR(game.get());
}
