#pragma once
// Progress transitions: one of the two scenes is photographed into a render
// texture when the transition enters (areas the scene does not draw are opaque
// black), and the photograph is shown through a CCProgressTimer over the live
// scenes while a CCProgressFromTo runs the timer's percentage down (uncovering
// the incoming scene) or up (covering the outgoing one).

#include "CCTransition.h"

class CCProgressTimer;

// The tag of the timer node in the transition.
inline constexpr int kCCSceneRadialTag = 0xC001;

class CCTransitionProgress : public CCTransitionScene {
 public:
  OBJECT_DECLARE_CLASS(CCTransitionProgress)
  CC_TRANSITION_FACTORY(CCTransitionProgress)

  void onEnter() override;
  void onExit() override;
  // The incoming scene below, the outgoing one over it.
  void sceneOrder() override;

 protected:
  // Chooses the photographed scene and the percentages: here the outgoing
  // scene, from 100 to 0.
  virtual void setupTransition();
  // The timer node over the photograph; abstract here (asserts).
  virtual platform::Ptr<CCProgressTimer> progressTimerNodeWithRenderTexture(CCRenderTexture* texture);
  // A timer of the window's size over the photograph, flipped upright and
  // centred in the window, of the given type at the given percentage.
  static platform::Ptr<CCProgressTimer> windowTimer(CCRenderTexture* texture, int type, float percentage);

  float to_ = 0;
  float from_ = 0;
  CCScene* sceneToBeModified_ = nullptr;  // not retained: one of the two scenes the base holds
};

#define CC_PROGRESS_TRANSITION_CLASS(Cls)                                                                 \
  class Cls : public CCTransitionProgress {                                                               \
   public:                                                                                                \
    OBJECT_DECLARE_CLASS(Cls)                                                                             \
    CC_TRANSITION_FACTORY(Cls)                                                                            \
                                                                                                          \
   protected:                                                                                             \
    platform::Ptr<CCProgressTimer> progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override; \
  };

// A counter-clockwise sweep uncovers the incoming scene.
CC_PROGRESS_TRANSITION_CLASS(CCTransitionProgressRadialCCW)
// A clockwise sweep uncovers the incoming scene.
CC_PROGRESS_TRANSITION_CLASS(CCTransitionProgressRadialCW)
// The outgoing scene's photograph shrinks towards the right edge.
CC_PROGRESS_TRANSITION_CLASS(CCTransitionProgressHorizontal)
// The outgoing scene's photograph shrinks towards the bottom edge.
CC_PROGRESS_TRANSITION_CLASS(CCTransitionProgressVertical)
// The outgoing scene's photograph shrinks towards the centre.
CC_PROGRESS_TRANSITION_CLASS(CCTransitionProgressOutIn)
#undef CC_PROGRESS_TRANSITION_CLASS

// The incoming scene's photograph grows from the centre over both live scenes.
class CCTransitionProgressInOut : public CCTransitionProgress {
 public:
  OBJECT_DECLARE_CLASS(CCTransitionProgressInOut)
  CC_TRANSITION_FACTORY(CCTransitionProgressInOut)

  void sceneOrder() override;

 protected:
  // The incoming scene, from 0 to 100.
  void setupTransition() override;
  platform::Ptr<CCProgressTimer> progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
};
