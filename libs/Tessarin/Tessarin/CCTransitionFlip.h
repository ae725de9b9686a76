#pragma once
// The flips: each scene turns with a CCOrbitCamera (radius 1, no radius or
// angle-X change) over half the duration. The outgoing scene turns away in the
// first half and is then hidden; the incoming scene, hidden in the first half,
// is shown and turns in during the second. The orientation chooses the
// direction of the turn; the zoom variants also shrink the outgoing scene to
// half size as it goes and grow the incoming one back from half size.

#include "CCTransition.h"

// What the six flips share. It is not an engine class of its own: each flip
// registers CCTransitionSceneOriented as its superclass.
class CCTransitionFlipBase : public CCTransitionSceneOriented {
 protected:
  // The plane a flip turns in.
  struct FlipAxis {
    // The orientation that turns the positive way; any other value turns the
    // negative way.
    CCTransitionOrientation positiveOrientation;
    float inAngleX;   // degrees
    float outAngleX;  // degrees
  };
  static constexpr FlipAxis kHorizontalFlip{1, 0, 0};
  static constexpr FlipAxis kVerticalFlip{0, 90, 90};
  static constexpr FlipAxis kAngularFlip{1, -45, 45};

  template <class T>
  static platform::Ptr<T> makeOrientedTransition(ccTime duration, CCScene* scene, CCTransitionOrientation orientation) {
    auto transition = platform::makeObject<T>();
    if (!transition->initWithDuration(duration, scene, orientation)) return nullptr;
    return transition;
  }

  // Hides the incoming scene and starts both scenes' turns.
  void startFlip(const FlipAxis& axis, bool zoom);
};

// Both class factories of a flip, returning its own type; the plain one has
// orientation 0.
#define CC_FLIP_TRANSITION_CLASS(Cls)                                                       \
  class Cls : public CCTransitionFlipBase {                                                 \
   public:                                                                                  \
    OBJECT_DECLARE_CLASS(Cls)                                                               \
    CC_TRANSITION_FACTORY(Cls)                                                              \
    static platform::Ptr<Cls> transitionWithDuration(ccTime duration, CCScene* scene,       \
                                                     CCTransitionOrientation orientation) { \
      return makeOrientedTransition<Cls>(duration, scene, orientation);                     \
    }                                                                                       \
    void onEnter() override;                                                                \
  };

// Turns about the vertical axis; orientation 1 turns the positive way.
CC_FLIP_TRANSITION_CLASS(CCTransitionFlipX)
// Turns about the horizontal axis; orientation 0 turns the positive way.
CC_FLIP_TRANSITION_CLASS(CCTransitionFlipY)
// Turns about a diagonal; orientation 1 turns the positive way.
CC_FLIP_TRANSITION_CLASS(CCTransitionFlipAngular)
// As CCTransitionFlipX, shrinking out and growing in.
CC_FLIP_TRANSITION_CLASS(CCTransitionZoomFlipX)
// As CCTransitionFlipY, shrinking out and growing in.
CC_FLIP_TRANSITION_CLASS(CCTransitionZoomFlipY)
// As CCTransitionFlipAngular, shrinking out and growing in.
CC_FLIP_TRANSITION_CLASS(CCTransitionZoomFlipAngular)
#undef CC_FLIP_TRANSITION_CLASS
