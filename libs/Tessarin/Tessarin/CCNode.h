#pragma once
// CCNode: the base of everything the engine draws. A node holds its geometry
// (position, anchor point, content size, scale, rotation, skew, vertex Z), its
// place in the tree (parent, children ordered by z order and arrival, tag), its
// run state, and shortcuts to the scheduler and the action manager with itself
// as target.
//
// Ownership: a node retains its children and not its parent. Nodes are used
// on the director's thread only.
//
// Overriding: addChild(child, z) and addChild(child) lead to the virtual
// addChild(child, z, tag), so an override of that one sees every add; a
// subclass that declares addChild must bring the other forms back with
// `using CCNode::addChild;`.

#include <cstdint>
#include <string>

#include "Support/CGGeometry.h"
#include "ccTypes.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

class CCAction;
class CCActionManager;
class CCArray;
class CCCamera;
class CCGLProgram;
class CCGridBase;
class CCScheduler;
namespace platform {
class Touch;
}

// The arrival stamp handed to the next child added or re-ordered; starts at 1
// and only ever grows (wrapping modulo 2^32).
extern uint32_t ccNodeArrivalCounter;

class CCNode : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCNode)

  // A new initialised node, or null when init fails.
  static platform::Ptr<CCNode> node();

  CCNode();
  // Sets every field to its initial value and takes the shared director's
  // scheduler and action manager.
  virtual bool init();
  // Stops the node's actions and timers for good, then its children's.
  virtual void cleanup();
  // "<ClassName = 0x... | Tag = n>".
  std::string description() const override;

  // --- Geometry (every setter but setVertexZ invalidates the cached transforms).
  // Asserts when rotationX differs from rotationY.
  virtual float rotation() const;
  virtual void setRotation(float degrees);
  float rotationX() const { return rotationX_; }
  virtual void setRotationX(float degrees);
  float rotationY() const { return rotationY_; }
  virtual void setRotationY(float degrees);
  // Asserts when scaleX differs from scaleY.
  virtual float scale() const;
  virtual void setScale(float scale);
  float scaleX() const { return scaleX_; }
  virtual void setScaleX(float scale);
  float scaleY() const { return scaleY_; }
  virtual void setScaleY(float scale);
  float skewX() const { return skewX_; }
  virtual void setSkewX(float degrees);
  float skewY() const { return skewY_; }
  virtual void setSkewY(float degrees);
  float vertexZ() const { return vertexZ_; }
  // Applied at draw time only; the cached transform stays valid.
  virtual void setVertexZ(float z);
  CGPoint position() const { return position_; }
  virtual void setPosition(CGPoint position);
  CGPoint anchorPoint() const { return anchorPoint_; }
  virtual void setAnchorPoint(CGPoint anchorPoint);
  CGPoint anchorPointInPoints() const { return anchorPointInPoints_; }
  CGSize contentSize() const { return contentSize_; }
  virtual void setContentSize(CGSize size);
  bool ignoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }
  // YES: the position places the node's lower-left corner, not its anchor.
  virtual void setIgnoreAnchorPointForPosition(bool ignore);
  // The node's extent in its parent's space.
  virtual CGRect boundingBox();

  // --- Tree.
  int zOrder() const { return zOrder_; }
  // Stores the z order and has the parent re-order the node (a fresh arrival stamp).
  virtual void setZOrder(int z);
  // Stores the z order only.
  virtual void _setZOrder(int z);
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  bool visible() const { return visible_; }
  virtual void setVisible(bool visible);
  CCNode* parent() const { return parent_; }
  // Stores the pointer only (not retained, no tree change).
  void setParent(CCNode* parent) { parent_ = parent; }
  // The children in drawing order once sorted; null before the first child.
  CCArray* children() const { return children_.get(); }
  uint32_t orderOfArrival() const { return orderOfArrival_; }
  void setOrderOfArrival(uint32_t order) { orderOfArrival_ = order; }

  // Asserts "Invalid tag" for kCCNoTag; the first child with the tag or null.
  virtual CCNode* getChildByTag(int tag);
  virtual void addChild(CCNode* child, int z, int tag);
  void addChild(CCNode* child, int z);
  void addChild(CCNode* child);
  void removeFromParentAndCleanup(bool cleanup);
  // A null child or one that is not a child is ignored.
  virtual void removeChild(CCNode* child, bool cleanup);
  void removeChildByTag(int tag, bool cleanup);
  virtual void removeAllChildrenWithCleanup(bool cleanup);
  virtual void reorderChild(CCNode* child, int z);
  // Stable sort by z order, ties by arrival; only when something changed.
  virtual void sortAllChildren();

  // --- Drawing.
  // Draws the node and its subtree: negative-z children, the node, the rest.
  virtual void visit();
  // Draws the node itself in its local space; empty here.
  virtual void draw();
  // Multiplies the current matrix by the node's transform (and its camera).
  virtual void transform();
  // Applies every ancestor's transform from the root down, not the node's own.
  virtual void transformAncestors();

  // --- Lifecycle.
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExitTransitionDidStart();
  virtual void onExit();
  bool isRunning() const { return isRunning_; }

  // --- Actions (the node is the target).
  // Registered paused while the node is not running; returns the action.
  CCAction* runAction(CCAction* action);
  void stopAllActions();
  void stopAction(CCAction* action);
  void stopActionByTag(int tag);
  CCAction* getActionByTag(int tag);
  unsigned numberOfRunningActions();

  // --- Timers and updates (the node is the target; selectors are method
  // names registered for platform::Purpose::Callback).
  void scheduleUpdate();
  void scheduleUpdateWithPriority(int priority);
  void unscheduleUpdate();
  void schedule(const std::string& selector);
  void schedule(const std::string& selector, ccTime interval);
  void schedule(const std::string& selector, ccTime interval, unsigned repeat, ccTime delay);
  // One call after the delay.
  void scheduleOnce(const std::string& selector, ccTime delay);
  // An empty selector is ignored.
  void unschedule(const std::string& selector);
  void unscheduleAllSelectors();
  void resumeSchedulerAndActions();
  void pauseSchedulerAndActions();
  // The per-tick update of scheduleUpdate(); empty here.
  virtual void update(ccTime dt);

  // --- Transforms and coordinate spaces (points).
  virtual CGAffineTransform nodeToParentTransform();
  virtual CGAffineTransform parentToNodeTransform();
  virtual CGAffineTransform nodeToWorldTransform();
  virtual CGAffineTransform worldToNodeTransform();
  virtual CGPoint convertToNodeSpace(CGPoint worldPoint);
  virtual CGPoint convertToWorldSpace(CGPoint nodePoint);
  // Relative to the anchor point.
  virtual CGPoint convertToNodeSpaceAR(CGPoint worldPoint);
  virtual CGPoint convertToWorldSpaceAR(CGPoint nodePoint);
  // World point, then the window's (top-left origin) coordinates.
  virtual CGPoint convertToWindowSpace(CGPoint nodePoint);
  // A touch's location in its view, through the director's convertToGL, to node space.
  virtual CGPoint convertTouchToNodeSpace(const platform::Touch* touch);
  virtual CGPoint convertTouchToNodeSpaceAR(const platform::Touch* touch);
  // The same for a location in the view's coordinates (top-left origin).
  virtual CGPoint convertTouchLocationToNodeSpace(CGPoint locationInView);
  virtual CGPoint convertTouchLocationToNodeSpaceAR(CGPoint locationInView);

  // --- Owned helpers.
  // Created on first read; a camera that is never moved draws as none.
  CCCamera* camera();
  CCGridBase* grid() const { return grid_.get(); }
  void setGrid(CCGridBase* grid);
  void* userData() const { return userData_; }
  void setUserData(void* data) { userData_ = data; }
  platform::Object* userObject() const { return userObject_.get(); }
  void setUserObject(platform::Object* object);
  CCGLProgram* shaderProgram() const { return shaderProgram_.get(); }
  void setShaderProgram(CCGLProgram* program);
  int glServerState() const { return glServerState_; }
  void setGlServerState(int state) { glServerState_ = state; }
  CCScheduler* scheduler() const { return scheduler_.get(); }
  // Another scheduler first unschedules everything of the node on the old one.
  virtual void setScheduler(CCScheduler* scheduler);
  CCActionManager* actionManager() const { return actionManager_.get(); }
  // Another manager first stops the node's actions on the old one.
  virtual void setActionManager(CCActionManager* manager);

  // Logs the subtree, one line per node, for debugging.
  void walkSceneGraph(unsigned level);

 protected:
  ~CCNode() override;
  // Creates the children array (capacity 4).
  void childrenAlloc();
  // Appends without any check and marks the children for re-sorting.
  void insertChild(CCNode* child, int z);
  // Exit messages when running, cleanup when asked, then the child forgets
  // this parent and leaves children_ (released).
  void detachChild(CCNode* child, bool doCleanup);
  void setTransformDirty() { isTransformDirty_ = isInverseDirty_ = true; }
  // nodeToParentTransform's general case (rotation or skew): recomputes and caches transform_.
  CGAffineTransform computeRotatedOrSkewedTransform();
  // Allocates a T and runs its init; null when init fails.
  template <class T>
  static platform::Ptr<T> create() {
    auto object = platform::makeObject<T>();
    if (!object->init()) return nullptr;
    return object;
  }

  // Field order follows use, so that a frame touches few cache lines per node.
  // First, next to the object header: what a transform change writes and a
  // transform computation reads.
  float vertexZ_ = 0;
  CGPoint position_;
  CGPoint anchorPointInPoints_;
  float rotationX_ = 0, rotationY_ = 0;
  float scaleX_ = 1, scaleY_ = 1;
  float skewX_ = 0, skewY_ = 0;
  bool isTransformDirty_ = true;
  bool isInverseDirty_ = true;
  bool visible_ = true;
  bool ignoreAnchorPointForPosition_ = false;
  bool isRunning_ = false;
  bool isReorderChildDirty_ = false;
  // Then what a frame seldom reads.
  CGPoint anchorPoint_;
  CGSize contentSize_;
  CGAffineTransform inverse_;
  int zOrder_ = 0;
  int tag_ = kCCNoTag;
  int glServerState_ = 0;
  uint32_t orderOfArrival_ = 0;
  platform::Ptr<CCCamera> camera_;
  platform::Ptr<CCGridBase> grid_;
  void* userData_ = nullptr;  // not owned
  platform::Ptr<platform::Object> userObject_;
  platform::Ptr<CCGLProgram> shaderProgram_;
  platform::Ptr<CCScheduler> scheduler_;
  platform::Ptr<CCActionManager> actionManager_;
  // Last, next to a subclass's own per-frame fields: the cached transform and
  // the tree links.
  CGAffineTransform transform_;
  platform::Ptr<CCArray> children_;
  CCNode* parent_ = nullptr;  // not retained
};
