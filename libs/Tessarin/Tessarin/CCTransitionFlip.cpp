/*
 * Builds the flips' animation. startFlip makes two CCOrbitCamera turns of half the duration each:
 * the outgoing scene turns at once, the incoming one after a half-duration delay. Both run through
 * runAnimation, so a transition that leaves early can stop them. Each flip's onEnter runs the base
 * onEnter first, then startFlip with its axis and zoom flag; the incoming sequence ends in finish,
 * so the hand-over waits for the second half.
 */
#include "CCTransitionFlip.h"

#include "CCActionCamera.h"
#include "CCActionInstant.h"
#include "CCActionInterval.h"

using platform::Ptr;

void CCTransitionFlipBase::startFlip(const FlipAxis& axis, bool zoom) {
  // With a duration of 1, each turn and each delay takes 0.5.
  const ccTime half = duration_ / 2;
  const bool positive = orientation_ == axis.positiveOrientation;
  // Positive: the outgoing scene turns Z from 0 to 90 and the incoming one from 270 to 360.
  // Negative: 0 to -90, and 90 down to 0.
  const float turn = positive ? 90.0f : -90.0f;
  // The incoming scene starts edge-on on the side the outgoing one left by.
  const float inAngleZ = positive ? 270.0f : 90.0f;
  // It stays hidden through the first half, until the CCShow in its sequence.
  inScene_->setVisible(false);

  Ptr<CCFiniteTimeAction> orbitIn = CCOrbitCamera::actionWithDuration(half, 1, 0, inAngleZ, turn, axis.inAngleX, 0);
  Ptr<CCFiniteTimeAction> orbitOut = CCOrbitCamera::actionWithDuration(half, 1, 0, 0, turn, axis.outAngleX, 0);
  Ptr<CCFiniteTimeAction> in;
  Ptr<CCFiniteTimeAction> out;
  if (zoom) {
    in = CCSequence::actions({CCDelayTime::actionWithDuration(half),
                              CCSpawn::actions({orbitIn, CCScaleTo::actionWithDuration(half, 1.0f), CCShow::action()}),
                              callSelf("finish")});
    out = CCSequence::actions({CCSpawn::actions({orbitOut, CCScaleTo::actionWithDuration(half, 0.5f)}),
                               CCHide::action(), CCDelayTime::actionWithDuration(half)});
    // It starts at half size, so CCScaleTo 1 grows it back.
    inScene_->setScale(0.5f);
  } else {
    in = CCSequence::actions({CCDelayTime::actionWithDuration(half), CCShow::action(), orbitIn, callSelf("finish")});
    out = CCSequence::actions({orbitOut, CCHide::action(), CCDelayTime::actionWithDuration(half)});
  }
  runAnimation(outScene_.get(), out.get());
  runAnimation(inScene_.get(), in.get());
}

// Registers each flip under CCTransitionSceneOriented, not CCTransitionFlipBase.
#define CC_FLIP_TRANSITION_ON_ENTER(Cls, axis, zoom)  \
  OBJECT_DEFINE_CLASS(Cls, CCTransitionSceneOriented) \
  void Cls::onEnter() {                               \
    CCTransitionSceneOriented::onEnter();             \
    startFlip(axis, zoom);                            \
  }

CC_FLIP_TRANSITION_ON_ENTER(CCTransitionFlipX, kHorizontalFlip, false)
CC_FLIP_TRANSITION_ON_ENTER(CCTransitionFlipY, kVerticalFlip, false)
CC_FLIP_TRANSITION_ON_ENTER(CCTransitionFlipAngular, kAngularFlip, false)
CC_FLIP_TRANSITION_ON_ENTER(CCTransitionZoomFlipX, kHorizontalFlip, true)
CC_FLIP_TRANSITION_ON_ENTER(CCTransitionZoomFlipY, kVerticalFlip, true)
CC_FLIP_TRANSITION_ON_ENTER(CCTransitionZoomFlipAngular, kAngularFlip, true)
#undef CC_FLIP_TRANSITION_ON_ENTER
