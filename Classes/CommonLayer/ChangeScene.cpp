/*
 * Wraps the director's scene replacement in a slide transition of fixed duration. The static Ptr
 * keeps the one shared instance alive for the whole process.
 */
#include "ChangeScene.h"

#include "CCDirector.h"
#include "CCScene.h"
#include "CCTransition.h"
#include "platform/Ptr.h"

OBJECT_DEFINE_CLASS(ChangeScene, platform::Object)

ChangeScene* ChangeScene::sharedChangeScene() {
  static platform::Ptr<ChangeScene> shared = platform::makeObject<ChangeScene>();
  return shared.get();
}

void ChangeScene::replaceSceneR(CCScene* scene) {
  CCDirector::sharedDirector()->replaceScene(CCTransitionSlideInR::transitionWithDuration(kSlideDuration, scene).get());
}

void ChangeScene::replaceSceneL(CCScene* scene) {
  CCDirector::sharedDirector()->replaceScene(CCTransitionSlideInL::transitionWithDuration(kSlideDuration, scene).get());
}
