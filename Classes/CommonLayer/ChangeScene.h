#pragma once
// Replaces the running scene with a short slide: the new scene comes in from
// the right when the user goes forward (menu to set-up, set-up to game) and
// from the left when the user goes back. Holds no state.

#include "platform/ClassInfo.h"
#include "platform/Object.h"

class CCScene;

class ChangeScene : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(ChangeScene)

  // How long either slide takes, in seconds.
  static constexpr float kSlideDuration = 0.3f;

  // The single instance, created on first use and never released.
  static ChangeScene* sharedChangeScene();

  // The scene slides in from the right over the running one.
  void replaceSceneR(CCScene* scene);
  // The scene slides in from the left over the running one.
  void replaceSceneL(CCScene* scene);
};
