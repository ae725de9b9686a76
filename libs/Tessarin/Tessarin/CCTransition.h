#pragma once
// Scene transitions: a temporary scene that the director runs in place of the
// outgoing scene while an animation carries the screen over to the incoming
// one; when the animation ends (finish) the transition hands the director the
// incoming scene and goes.
//
// CCTransitionScene holds both scenes (they are not its children), draws them
// in a chosen order, forwards the scene life cycle to them and keeps touches
// off from its creation until a hand-over: touch dispatch is on exactly when no
// transition made since the last hand-over is still alive, leaving aside one
// that left the screen without handing over (until it comes back). A
// transition that leaves the screen before it hands over (another scene change
// took over) stops the animation it started, puts both scenes back at rest,
// keeps a scene the director goes on with running, exits and cleans up the
// others as the director would, and hands over only if it comes back (a scene
// or a transition pushed over it was popped), when it starts again. Each scene
// is entered once however the transitions over it are replaced.
//
// The ready-made transitions below only place the scenes in onEnter and start
// ordinary actions on them through runAnimation; the last action calls finish.

#include <vector>

#include "CCScene.h"
#include "Platforms/CCTouchDispatcher.h"
#include "ccTypes.h"

class CCAction;
class CCActionInterval;
class CCFiniteTimeAction;
class CCRenderTexture;

// The tag of the colour layer that the fades add to the transition at z 2.
inline constexpr int kCCSceneFadeTag = static_cast<int>(0xFADEFADE);

// How a flip turns (read by each oriented transition): 0 or 1.
typedef int CCTransitionOrientation;

// Transitions whose motion is eased: the given action wrapped in their ease.
class CCTransitionEaseScene {
 public:
  virtual ~CCTransitionEaseScene() = default;
  virtual platform::Ptr<CCActionInterval> easeActionWithAction(CCActionInterval* action) = 0;
};

class CCTransitionScene : public CCScene {
 public:
  OBJECT_DECLARE_CLASS(CCTransitionScene)

  static platform::Ptr<CCTransitionScene> transitionWithDuration(ccTime duration, CCScene* scene);

  // Asserts a scene other than the running one; takes the running scene as the
  // outgoing one, turns touches off and sets the drawing order.
  virtual bool initWithDuration(ccTime duration, CCScene* scene);

  // Sets inSceneOnTop_ (YES here).
  virtual void sceneOrder();
  // The scene below, then the other.
  void draw() override;
  // Resets both scenes (the outgoing one hidden) and schedules the hand-over
  // for a later tick.
  void finish();
  // The hand-over (a timer callback): the director replaces this transition
  // by the incoming scene and touches come back. It does nothing when this
  // transition is no longer the director's running scene or another scene
  // change is already pending.
  void setNewScene(ccTime dt);
  // Incoming scene visible, outgoing scene hidden.
  void hideOutShowIn();
  // Takes `scene` as the outgoing scene in place of the one running when this
  // transition was made: the director's, for a scene change that waited for
  // another to finish. Nothing once this transition has entered, or for its
  // incoming scene.
  void takeOutScene(CCScene* scene);

  void onEnter() override;
  void onExit() override;
  void cleanup() override;

  CCScene* inScene() const { return inScene_.get(); }
  CCScene* outScene() const { return outScene_.get(); }
  ccTime duration() const { return duration_; }
  bool isInSceneOnTop() const { return inSceneOnTop_; }
  bool handedOver() const { return handedOver_; }

 protected:
  ~CCTransitionScene() override;

  template <class T>
  static platform::Ptr<T> makeTransition(ccTime duration, CCScene* scene) {
    auto transition = platform::makeObject<T>();
    if (!transition->initWithDuration(duration, scene)) return nullptr;
    return transition;
  }
  // Runs one action of the transition's animation on `node` (one of the two
  // scenes or a node of the transition's own), so that a transition that
  // leaves before it hands over can stop it. Returns the action.
  CCAction* runAnimation(CCNode* node, CCAction* action);
  // A render texture of the window's size, centred in the window, showing
  // `scene` as it is now (on opaque black, or on transparent black).
  platform::Ptr<CCRenderTexture> photograph(CCScene* scene, bool onOpaqueBlack);
  // A call action that sends `selector` (finish, hideOutShowIn) to this transition.
  platform::Ptr<CCFiniteTimeAction> callSelf(const char* selector);

  platform::Ptr<CCScene> inScene_;
  platform::Ptr<CCScene> outScene_;
  ccTime duration_ = 0;
  bool inSceneOnTop_ = true;
  bool sendCleanupToScene_ = false;

 private:
  void holdTouches();
  void releaseTouches();
  // Stops the animation runAnimation started; used when leaving without a hand-over.
  void stopAnimations();
  // A scene that the director is about to run or runs keeps its state.
  static bool isDirectorScene(const CCScene* scene);

  bool handedOver_ = false;
  bool entered_ = false;
  bool holdsTouches_ = false;
  unsigned touchGeneration_ = 0;
  platform::Ptr<CCTouchDispatcher> touchDispatcher_;
  std::vector<platform::Ptr<CCNode>> animatedNodes_;
};

// A transition with an orientation for the flips.
class CCTransitionSceneOriented : public CCTransitionScene {
 public:
  OBJECT_DECLARE_CLASS(CCTransitionSceneOriented)

  static platform::Ptr<CCTransitionSceneOriented> transitionWithDuration(ccTime duration, CCScene* scene);
  static platform::Ptr<CCTransitionSceneOriented> transitionWithDuration(ccTime duration, CCScene* scene,
                                                                         CCTransitionOrientation orientation);
  bool initWithDuration(ccTime duration, CCScene* scene, CCTransitionOrientation orientation);
  using CCTransitionScene::initWithDuration;

  CCTransitionOrientation orientation() const { return orientation_; }

 protected:
  CCTransitionOrientation orientation_ = 0;
};

// The class factory of a ready-made transition, returning its own type.
#define CC_TRANSITION_FACTORY(Cls)                                                    \
  static platform::Ptr<Cls> transitionWithDuration(ccTime duration, CCScene* scene) { \
    return makeTransition<Cls>(duration, scene);                                      \
  }

// Rotates and zooms the outgoing scene away, then the incoming one in.
class CCTransitionRotoZoom : public CCTransitionScene {
 public:
  OBJECT_DECLARE_CLASS(CCTransitionRotoZoom)
  CC_TRANSITION_FACTORY(CCTransitionRotoZoom)
  void onEnter() override;
};

// The outgoing scene shrinks and jumps away to the left; the incoming one
// jumps in from the right and grows.
class CCTransitionJumpZoom : public CCTransitionScene {
 public:
  OBJECT_DECLARE_CLASS(CCTransitionJumpZoom)
  CC_TRANSITION_FACTORY(CCTransitionJumpZoom)
  void onEnter() override;
};

// The incoming scene moves in from the left over the still outgoing one.
class CCTransitionMoveInL : public CCTransitionScene, public CCTransitionEaseScene {
 public:
  OBJECT_DECLARE_CLASS(CCTransitionMoveInL)
  CC_TRANSITION_FACTORY(CCTransitionMoveInL)
  void onEnter() override;
  // Places the incoming scene where it starts.
  virtual void initScenes();
  // The incoming scene's motion, a new action on every call.
  virtual platform::Ptr<CCActionInterval> action();
  // CCEaseOut with rate 2.
  platform::Ptr<CCActionInterval> easeActionWithAction(CCActionInterval* action) override;
};

class CCTransitionMoveInR : public CCTransitionMoveInL {
 public:
  OBJECT_DECLARE_CLASS(CCTransitionMoveInR)
  CC_TRANSITION_FACTORY(CCTransitionMoveInR)
  void initScenes() override;
};

class CCTransitionMoveInT : public CCTransitionMoveInL {
 public:
  OBJECT_DECLARE_CLASS(CCTransitionMoveInT)
  CC_TRANSITION_FACTORY(CCTransitionMoveInT)
  void initScenes() override;
};

class CCTransitionMoveInB : public CCTransitionMoveInL {
 public:
  OBJECT_DECLARE_CLASS(CCTransitionMoveInB)
  CC_TRANSITION_FACTORY(CCTransitionMoveInB)
  void initScenes() override;
};

// The incoming scene slides in from the left, pushing the outgoing one out:
// both move by the same offset, half a point short of a full window.
class CCTransitionSlideInL : public CCTransitionScene, public CCTransitionEaseScene {
 public:
  OBJECT_DECLARE_CLASS(CCTransitionSlideInL)
  CC_TRANSITION_FACTORY(CCTransitionSlideInL)
  // The incoming scene below.
  void sceneOrder() override;
  void onEnter() override;
  virtual void initScenes();
  // One scene's move, a new action on every call.
  virtual platform::Ptr<CCActionInterval> action();
  // CCEaseOut with rate 2.
  platform::Ptr<CCActionInterval> easeActionWithAction(CCActionInterval* action) override;

 protected:
  // The offset from the window's edge: a full window less half a point.
  static constexpr float kSlideInset = 0.5f;
};

class CCTransitionSlideInR : public CCTransitionSlideInL {
 public:
  OBJECT_DECLARE_CLASS(CCTransitionSlideInR)
  CC_TRANSITION_FACTORY(CCTransitionSlideInR)
  void sceneOrder() override;
  void initScenes() override;
  platform::Ptr<CCActionInterval> action() override;
};

class CCTransitionSlideInT : public CCTransitionSlideInL {
 public:
  OBJECT_DECLARE_CLASS(CCTransitionSlideInT)
  CC_TRANSITION_FACTORY(CCTransitionSlideInT)
  void sceneOrder() override;
  void initScenes() override;
  platform::Ptr<CCActionInterval> action() override;
};

class CCTransitionSlideInB : public CCTransitionSlideInL {
 public:
  OBJECT_DECLARE_CLASS(CCTransitionSlideInB)
  CC_TRANSITION_FACTORY(CCTransitionSlideInB)
  void sceneOrder() override;
  void initScenes() override;
  platform::Ptr<CCActionInterval> action() override;
};

// The outgoing scene shrinks towards its left third while the incoming one
// grows from its right third.
class CCTransitionShrinkGrow : public CCTransitionScene, public CCTransitionEaseScene {
 public:
  OBJECT_DECLARE_CLASS(CCTransitionShrinkGrow)
  CC_TRANSITION_FACTORY(CCTransitionShrinkGrow)
  void onEnter() override;
  // CCEaseOut with rate 2.
  platform::Ptr<CCActionInterval> easeActionWithAction(CCActionInterval* action) override;
};

// Fades the outgoing scene out to a colour, then the incoming one in.
class CCTransitionFade : public CCTransitionScene {
 public:
  OBJECT_DECLARE_CLASS(CCTransitionFade)
  CC_TRANSITION_FACTORY(CCTransitionFade)
  static platform::Ptr<CCTransitionFade> transitionWithDuration(ccTime duration, CCScene* scene, ccColor3B color);

  // Black.
  bool initWithDuration(ccTime duration, CCScene* scene) override;
  // The colour's alpha stays 0: the layer starts transparent.
  bool initWithDuration(ccTime duration, CCScene* scene, ccColor3B color);

  void onEnter() override;
  void onExit() override;

  ccColor4B color() const { return color_; }

 protected:
  ccColor4B color_{0, 0, 0, 0};
};

// Cross-fades snapshots of both scenes taken when it enters; the live scenes
// are not drawn meanwhile.
class CCTransitionCrossFade : public CCTransitionScene {
 public:
  OBJECT_DECLARE_CLASS(CCTransitionCrossFade)
  CC_TRANSITION_FACTORY(CCTransitionCrossFade)
  // Draws nothing: the snapshots in the transition's layer are the picture.
  void draw() override;
  void onEnter() override;
  void onExit() override;
};
