/*
 * Supplies the leave-game screen by handing scene creation to QuorvinSettingLayer::scene.
 */
#include "LudoGameBack.h"

#include "CCBalsamiqScene.h"
#include "QuorvinSettingLayer.h"

OBJECT_DEFINE_CLASS(LudoGameBack, CCLayer)

platform::Ptr<CCBalsamiqScene> LudoGameBack::scene() { return QuorvinSettingLayer::scene(); }
