/*
 * Implements the scene-graph node: its geometry, its children and their drawing order, its
 * lifecycle, and its link to the director's action manager and scheduler. Most geometry setters
 * only store values and mark the transform dirty; nodeToParentTransform rebuilds the cached affine
 * transform on demand, and the world and conversion helpers chain it up the parents. Children live
 * in a lazily created array that is sorted at visit time by z order, then arrival. visit pushes
 * the matrix, applies the transform, visits negative-z children, draws, then visits the rest;
 * onEnter and onExit walk the tree to resume or pause each node's actions and selectors.
 */
#include "CCNode.h"

#include <cmath>

#include "CCActionManager.h"
#include "CCCamera.h"
#include "CCDirector.h"
#include "CCGLProgram.h"
#include "CCGrid.h"
#include "CCScheduler.h"
#include "Support/CCArray.h"
#include "Support/CGPointExtension.h"
#include "Support/kmGL.h"
#include "ccMacros.h"
#include "platform/Touch.h"

// Starts at 1; addChild and reorderChild each take the next value, so a later child sorts after
// earlier ones of equal z order.
uint32_t ccNodeArrivalCounter = 1;

namespace {

// The float properties a tween may set by key.
void registerNodeProperties(platform::ClassInfo& c) {
  using platform::Purpose;
  // Each key maps to a setter that marks the transform dirty, except vertexZ.
  c.addMethod(Purpose::PropertySetter, "rotation", &CCNode::setRotation);
  c.addMethod(Purpose::PropertySetter, "rotationX", &CCNode::setRotationX);
  c.addMethod(Purpose::PropertySetter, "rotationY", &CCNode::setRotationY);
  c.addMethod(Purpose::PropertySetter, "scale", &CCNode::setScale);
  c.addMethod(Purpose::PropertySetter, "scaleX", &CCNode::setScaleX);
  c.addMethod(Purpose::PropertySetter, "scaleY", &CCNode::setScaleY);
  c.addMethod(Purpose::PropertySetter, "skewX", &CCNode::setSkewX);
  c.addMethod(Purpose::PropertySetter, "skewY", &CCNode::setSkewY);
  c.addMethod(Purpose::PropertySetter, "vertexZ", &CCNode::setVertexZ);
}

}  // namespace

OBJECT_DEFINE_CLASS(CCNode, platform::Object, registerNodeProperties)

namespace {

// Degrees to radians in single precision, the factor every node angle uses.
constexpr float kDegreesToRadians = 0.01745329252f;

// Unchecked: index must be below arr->count.
inline CCNode* childAt(const ccArray* arr, unsigned index) { return static_cast<CCNode*>(arr->slots[index]); }

}  // namespace

platform::Ptr<CCNode> CCNode::node() { return create<CCNode>(); }

CCNode::CCNode() = default;

CCNode::~CCNode() {
  // Children outlive this node only when someone else holds them; they must
  // not keep a dangling parent.
  if (children_) {
    for (platform::Object* child : *children_) static_cast<CCNode*>(child)->parent_ = nullptr;
  }
  // Released in a fixed order that does not depend on the field order (which
  // follows what a frame touches).
  actionManager_.reset();
  scheduler_.reset();
  shaderProgram_.reset();
  userObject_.reset();
  children_.reset();
  grid_.reset();
  camera_.reset();
}

bool CCNode::init() {
  // A fresh node has scale 1, no rotation or skew, and zero anchor, size and position; both
  // transform caches start dirty, so the first request computes them.
  rotationX_ = rotationY_ = 0;
  scaleX_ = scaleY_ = 1;
  vertexZ_ = 0;
  position_ = CGPointZero;
  skewX_ = skewY_ = 0;
  anchorPointInPoints_ = anchorPoint_ = CGPointZero;
  contentSize_ = CGSizeZero;
  isRunning_ = false;
  isTransformDirty_ = isInverseDirty_ = true;
  visible_ = true;
  ignoreAnchorPointForPosition_ = false;
  camera_.reset();
  grid_.reset();
  zOrder_ = 0;
  children_.reset();
  parent_ = nullptr;
  tag_ = kCCNoTag;
  userData_ = nullptr;
  userObject_.reset();
  shaderProgram_.reset();
  glServerState_ = 0;
  orderOfArrival_ = 0;
  // The setters stop actions or selectors held by any earlier manager before switching.
  CCDirector* director = CCDirector::sharedDirector();
  setActionManager(director->actionManager());
  setScheduler(director->scheduler());
  return true;
}

// Depth first: this node's actions and selectors stop before those of its descendants.
void CCNode::cleanup() {
  stopAllActions();
  unscheduleAllSelectors();
  if (!children_) return;
  // The count is re-read: a child appended meanwhile is cleaned up too.
  for (unsigned i = 0; i < children_->data->count; ++i) childAt(children_->data, i)->cleanup();
}

std::string CCNode::description() const {
  return platform::format("<%s = %p | Tag = %ld>", classInfo()->name().c_str(), static_cast<const void*>(this),
                          static_cast<long>(tag_));
}

// --- Geometry

float CCNode::rotation() const {
  // Only meaningful when both rotations agree; otherwise it asserts and returns rotationX_.
  CCAssert(rotationX_ == rotationY_, "CCNode#rotation. RotationX != RotationY. Don't know which one to return");
  return rotationX_;
}

void CCNode::setRotation(float degrees) {
  rotationX_ = rotationY_ = degrees;
  setTransformDirty();
}

void CCNode::setRotationX(float degrees) {
  rotationX_ = degrees;
  setTransformDirty();
}

void CCNode::setRotationY(float degrees) {
  rotationY_ = degrees;
  setTransformDirty();
}

float CCNode::scale() const {
  CCAssert(scaleX_ == scaleY_, "CCNode#scale. ScaleX != ScaleY. Don't know which one to return");
  return scaleX_;
}

void CCNode::setScale(float scale) {
  scaleX_ = scaleY_ = scale;
  setTransformDirty();
}

void CCNode::setScaleX(float scale) {
  scaleX_ = scale;
  setTransformDirty();
}

void CCNode::setScaleY(float scale) {
  scaleY_ = scale;
  setTransformDirty();
}

void CCNode::setSkewX(float degrees) {
  skewX_ = degrees;
  setTransformDirty();
}

void CCNode::setSkewY(float degrees) {
  skewY_ = degrees;
  setTransformDirty();
}

// No dirty mark is needed: transform() copies vertexZ_ into the matrix on every visit rather than
// caching it.
void CCNode::setVertexZ(float z) { vertexZ_ = z; }

void CCNode::setPosition(CGPoint position) {
  position_ = position;
  setTransformDirty();
}

void CCNode::setAnchorPoint(CGPoint anchorPoint) {
  // An equal anchor returns early and keeps the cached transform valid.
  if (CGPointEqualToPoint(anchorPoint, anchorPoint_)) return;
  anchorPoint_ = anchorPoint;
  // Anchor in points is the size times the normalized anchor: size 100 x 50 with anchor (0.5, 0.5)
  // gives (50, 25).
  anchorPointInPoints_ = ccp(contentSize_.width * anchorPoint_.x, contentSize_.height * anchorPoint_.y);
  setTransformDirty();
}

void CCNode::setContentSize(CGSize size) {
  if (CGSizeEqualToSize(size, contentSize_)) return;
  contentSize_ = size;
  // Same derivation as in setAnchorPoint, so the two stay in step whichever is set last.
  anchorPointInPoints_ = ccp(contentSize_.width * anchorPoint_.x, contentSize_.height * anchorPoint_.y);
  setTransformDirty();
}

void CCNode::setIgnoreAnchorPointForPosition(bool ignore) {
  if (ignore == ignoreAnchorPointForPosition_) return;
  ignoreAnchorPointForPosition_ = ignore;
  setTransformDirty();
}

CGRect CCNode::boundingBox() {
  CGRect rect = CGRectMake(0, 0, contentSize_.width, contentSize_.height);
  // The content rectangle mapped into the parent's space through the cached transform.
  return CGRectApplyAffineTransform(rect, nodeToParentTransform());
}

void CCNode::setVisible(bool visible) { visible_ = visible; }

// --- Tree

void CCNode::setZOrder(int z) {
  // zOrder_ is stored first; the parent only flags a resort, and the child's slot moves at the
  // next sort.
  _setZOrder(z);
  if (parent_) parent_->reorderChild(this, z);
}

void CCNode::_setZOrder(int z) { zOrder_ = z; }

// Created on the first addChild with room for 4; leaves keep children_ null, which the loops here
// check.
void CCNode::childrenAlloc() { children_ = CCArray::arrayWithCapacity(4); }

CCNode* CCNode::getChildByTag(int tag) {
  CCAssert(tag != kCCNoTag, "Invalid tag");
  if (!children_) return nullptr;
  for (platform::Object* object : *children_) {
    auto* child = static_cast<CCNode*>(object);
    // Returns the first match in the current array order.
    if (child->tag() == tag) return child;
  }
  return nullptr;
}

void CCNode::addChild(CCNode* child, int z, int tag) {
  CCAssert(child != nullptr, "Argument must be non-nil");
  // The z order, tag, parent and arrival are all set before onEnter, so a child joining a running
  // tree enters with its place known.
  CCAssert(child->parent() == nullptr, "child already added. It can't be added again");
  if (!children_) childrenAlloc();
  insertChild(child, z);
  child->setTag(tag);
  child->setParent(this);
  // Post-increment: the child takes the current value and the counter moves on.
  child->setOrderOfArrival(ccNodeArrivalCounter++);
  if (isRunning_) {
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
}

void CCNode::addChild(CCNode* child, int z) {
  CCAssert(child != nullptr, "Argument must be non-nil");
  // Keeps the child's current tag.
  addChild(child, z, child->tag());
}

void CCNode::addChild(CCNode* child) {
  CCAssert(child != nullptr, "Argument must be non-nil");
  addChild(child, child->zOrder(), child->tag());
}

void CCNode::insertChild(CCNode* child, int z) {
  // Appended at the end; the flag makes the next visit sort it into place.
  isReorderChildDirty_ = true;
  ccArrayAddObject(children_->data, child);
  child->_setZOrder(z);
}

void CCNode::removeFromParentAndCleanup(bool cleanup) {
  if (parent_) parent_->removeChild(this, cleanup);
}

void CCNode::removeChild(CCNode* child, bool cleanup) {
  // A null child, a parent with no children, or a node that is not its child is ignored silently.
  if (child == nullptr || !children_ || !children_->containsObject(child)) return;
  detachChild(child, cleanup);
}

void CCNode::removeChildByTag(int tag, bool cleanup) {
  CCAssert(tag != kCCNoTag, "Invalid tag");
  CCNode* child = getChildByTag(tag);
  if (child == nullptr) {
    CCLOG("removeChildByTag: child not found!");
    return;
  }
  removeChild(child, cleanup);
}

void CCNode::removeAllChildrenWithCleanup(bool cleanup) {
  if (!children_) return;
  // Each child leaves the running tree and loses its parent; the array releases them all at once
  // afterwards.
  for (unsigned i = 0; i < children_->data->count; ++i) {
    CCNode* child = childAt(children_->data, i);
    if (isRunning_) {
      child->onExitTransitionDidStart();
      child->onExit();
    }
    if (cleanup) child->cleanup();
    child->setParent(nullptr);
  }
  children_->removeAllObjects();
}

void CCNode::detachChild(CCNode* child, bool doCleanup) {
  // A running parent takes the child through its exit sequence before detaching it.
  if (isRunning_) {
    child->onExitTransitionDidStart();
    child->onExit();
  }
  if (doCleanup) child->cleanup();
  // The parent link is cleared while the array still holds the child.
  child->setParent(nullptr);
  // Releases the child, which may be destroyed here.
  children_->removeObject(child);
}

void CCNode::reorderChild(CCNode* child, int z) {
  CCAssert(child != nullptr, "Child must be non-nil");
  // The child does not move now; its new arrival places it after its new z-order peers at the next
  // sort.
  isReorderChildDirty_ = true;
  child->setOrderOfArrival(ccNodeArrivalCounter++);
  child->_setZOrder(z);
}

void CCNode::sortAllChildren() {
  // The flag is set only by insertChild and reorderChild, so a sort here runs on an existing child
  // array.
  if (!isReorderChildDirty_) return;
  ccArray* arr = children_->data;
  const unsigned count = arr->count;
  platform::Object** slots = arr->slots;
  // Insertion sort: linear for the usual, already sorted case, and stable.
  for (unsigned i = 1; i < count; ++i) {
    platform::Object* moving = slots[i];
    auto* node = static_cast<CCNode*>(moving);
    const int z = node->zOrder();
    const uint32_t arrival = node->orderOfArrival();
    unsigned j = i;
    while (j > 0) {
      auto* before = static_cast<CCNode*>(slots[j - 1]);
      // Sorted by z ascending, then by arrival ascending; equal keys never swap. For example, z
      // values 1, -1, 0 become -1, 0, 1.
      const bool greater = before->zOrder() > z || (before->zOrder() == z && before->orderOfArrival() > arrival);
      if (!greater) break;
      slots[j] = slots[j - 1];
      --j;
    }
    slots[j] = moving;
  }
  isReorderChildDirty_ = false;
}

// --- Drawing

void CCNode::visit() {
  // An invisible node skips itself and all its children.
  if (!visible_) return;
  kmGLPushMatrix();
  if (grid_ && grid_->active()) grid_->beforeDraw();
  transform();
  if (children_) {
    sortAllChildren();
    // The count and the storage are re-read at every step: a child appended
    // while its siblings are visited is visited in the same pass.
    unsigned i = 0;
    for (; i < children_->data->count; ++i) {
      CCNode* child = childAt(children_->data, i);
      // Because the array is sorted by z, the negative children form a prefix that is drawn behind
      // this node.
      if (child->zOrder() >= 0) break;
      child->visit();
    }
    draw();
    for (; i < children_->data->count; ++i) childAt(children_->data, i)->visit();
  } else {
    draw();
  }
  // Drawn nodes start from 0 again, so nodes added or re-ordered later sort
  // after them among equals without renumbering anyone.
  orderOfArrival_ = 0;
  if (grid_ && grid_->active()) grid_->afterDraw(this);
  kmGLPopMatrix();
}

void CCNode::draw() {}

void CCNode::transform() {
  // The 2D transform becomes a 4x4 matrix whose element 14, the z translation, comes from
  // vertexZ_.
  CGAffineTransform t = nodeToParentTransform();
  kmMat4 matrix;
  ccAffineToGLMatrix(&t, matrix.mat);
  matrix.mat[14] = vertexZ_;
  kmGLMultMatrix(&matrix);

  // The camera applies only without an active grid, and it is placed around the anchor by shifting
  // there and back.
  if (camera_ && !(grid_ && grid_->active())) {
    const bool translate = anchorPointInPoints_.x != 0 || anchorPointInPoints_.y != 0;
    if (translate) kmGLTranslatef(anchorPointInPoints_.x, anchorPointInPoints_.y, 0);
    camera_->locate();
    if (translate) kmGLTranslatef(-anchorPointInPoints_.x, -anchorPointInPoints_.y, 0);
  }
}

void CCNode::transformAncestors() {
  if (!parent_) return;
  // Root first, so the matrices stack in the order visit would push them.
  parent_->transformAncestors();
  parent_->transform();
}

// --- Lifecycle

void CCNode::onEnter() {
  // Children enter first; then this node resumes its own selectors and actions.
  if (children_) {
    for (unsigned i = 0; i < children_->data->count; ++i) childAt(children_->data, i)->onEnter();
  }
  resumeSchedulerAndActions();
  isRunning_ = true;
}

void CCNode::onEnterTransitionDidFinish() {
  if (!children_) return;
  for (unsigned i = 0; i < children_->data->count; ++i) childAt(children_->data, i)->onEnterTransitionDidFinish();
}

void CCNode::onExitTransitionDidStart() {
  if (!children_) return;
  for (unsigned i = 0; i < children_->data->count; ++i) childAt(children_->data, i)->onExitTransitionDidStart();
}

void CCNode::onExit() {
  // The reverse of onEnter: this node pauses before its children exit.
  pauseSchedulerAndActions();
  isRunning_ = false;
  if (!children_) return;
  for (unsigned i = 0; i < children_->data->count; ++i) childAt(children_->data, i)->onExit();
}

// --- Actions

CCAction* CCNode::runAction(CCAction* action) {
  CCAssert(action != nullptr, "Argument must be non-nil");
  // Actions added to a node that is not running start paused, and onEnter resumes them.
  actionManager_->addAction(action, this, !isRunning_);
  return action;
}

void CCNode::stopAllActions() { actionManager_->removeAllActionsFromTarget(this); }

void CCNode::stopAction(CCAction* action) { actionManager_->removeAction(action); }

void CCNode::stopActionByTag(int tag) {
  CCAssert(tag != kCCNoTag, "Invalid tag");
  actionManager_->removeActionByTag(tag, this);
}

CCAction* CCNode::getActionByTag(int tag) {
  CCAssert(tag != kCCNoTag, "Invalid tag");
  return actionManager_->getActionByTag(tag, this);
}

unsigned CCNode::numberOfRunningActions() { return actionManager_->numberOfRunningActionsInTarget(this); }

void CCNode::setActionManager(CCActionManager* manager) {
  if (manager == actionManager_.get()) return;
  // Actions on the old manager are stopped, not moved.
  if (actionManager_) stopAllActions();
  actionManager_ = manager;
}

// --- Scheduler

void CCNode::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void CCNode::scheduleUpdateWithPriority(int priority) {
  // Straight to the virtual update, with no look-up by name on every tick.
  scheduler_->scheduleUpdateForTarget(this, priority, !isRunning_, [this](ccTime dt) { update(dt); });
}

void CCNode::unscheduleUpdate() { scheduler_->unscheduleUpdateForTarget(this); }

void CCNode::schedule(const std::string& selector) { schedule(selector, 0, kCCRepeatIndefinitely, 0); }

void CCNode::schedule(const std::string& selector, ccTime interval) {
  schedule(selector, interval, kCCRepeatIndefinitely, 0);
}

void CCNode::schedule(const std::string& selector, ccTime interval, unsigned repeat, ccTime delay) {
  CCAssert(!selector.empty(), "Argument must be non-nil");
  CCAssert(interval >= 0, "Arguemnt must be positive");
  scheduler_->scheduleSelector(selector, this, interval, !isRunning_, repeat, delay);
}

void CCNode::scheduleOnce(const std::string& selector, ccTime delay) { schedule(selector, 0, 0, delay); }

void CCNode::unschedule(const std::string& selector) {
  // An empty selector is ignored here, whereas schedule asserts on it.
  if (selector.empty()) return;
  scheduler_->unscheduleSelector(selector, this);
}

void CCNode::unscheduleAllSelectors() { scheduler_->unscheduleAllSelectorsForTarget(this); }

void CCNode::resumeSchedulerAndActions() {
  scheduler_->resumeTarget(this);
  actionManager_->resumeTarget(this);
}

void CCNode::pauseSchedulerAndActions() {
  scheduler_->pauseTarget(this);
  actionManager_->pauseTarget(this);
}

void CCNode::update(ccTime) {}

void CCNode::setScheduler(CCScheduler* scheduler) {
  if (scheduler == scheduler_.get()) return;
  if (scheduler_) unscheduleAllSelectors();
  scheduler_ = scheduler;
}

// --- Transforms

CGAffineTransform CCNode::nodeToParentTransform() {
  // The cached value stays in use until a setter marks the node dirty.
  if (!isTransformDirty_) return transform_;
  // NaN angles compare unequal to 0 and take the general path too.
  if (rotationX_ != 0 || rotationY_ != 0 || skewX_ != 0 || skewY_ != 0) return computeRotatedOrSkewedTransform();

  // Neither rotated nor skewed, the usual case of moving sprites: the general
  // computation below with its cosines at 1 and sines at 0, kept as the same
  // expressions so that the result is the same to the bit, without its calls.
  const float cx = 1, sx = 0, cy = 1, sy = 0;
  // Example: position (10, 10), anchor in points (50, 25), scale 2, anchor not ignored: the
  // translation is (10 - 100, 10 - 50) = (-90, -40) and the diagonal is 2, 2.
  float x = position_.x;
  float y = position_.y;
  // Adding the anchor back cancels the shift below at scale 1, so position then places the node's
  // origin rather than its anchor.
  if (ignoreAnchorPointForPosition_) {
    x += anchorPointInPoints_.x;
    y += anchorPointInPoints_.y;
  }
  const float ax = anchorPointInPoints_.x, ay = anchorPointInPoints_.y;
  if (ax != 0 || ay != 0) {
    x += cy * -ax * scaleX_ + -sx * -ay * scaleY_;
    y += sy * -ax * scaleX_ + cx * -ay * scaleY_;
  }
  transform_ = CGAffineTransformMake(cy * scaleX_, sy * scaleX_, -sx * scaleY_, cx * scaleY_, x, y);
  isTransformDirty_ = false;
  return transform_;
}

// Kept out of line: inlined, its calls would give the usual case a full stack frame.
[[gnu::noinline]] CGAffineTransform CCNode::computeRotatedOrSkewedTransform() {
  float x = position_.x;
  float y = position_.y;
  if (ignoreAnchorPointForPosition_) {
    x += anchorPointInPoints_.x;
    y += anchorPointInPoints_.y;
  }

  // Rotation X turns the local Y axis, rotation Y the local X axis.
  float cx = 1, sx = 0, cy = 1, sy = 0;
  if (rotationX_ != 0 || rotationY_ != 0) {
    // Angles are negated so that positive degrees turn clockwise with y pointing up.
    const float rx = -rotationX_ * kDegreesToRadians;
    const float ry = -rotationY_ * kDegreesToRadians;
    cx = cosf(rx);
    sx = sinf(rx);
    cy = cosf(ry);
    sy = sinf(ry);
  }

  const bool needsSkew = skewX_ != 0 || skewY_ != 0;
  const bool hasAnchor = anchorPointInPoints_.x != 0 || anchorPointInPoints_.y != 0;
  const float ax = anchorPointInPoints_.x, ay = anchorPointInPoints_.y;

  // Without skew the scaled and rotated anchor offset folds into the translation.
  if (!needsSkew && hasAnchor) {
    x += cy * -ax * scaleX_ + -sx * -ay * scaleY_;
    y += sy * -ax * scaleX_ + cx * -ay * scaleY_;
  }

  // With a = cy·scaleX, b = sy·scaleX, c = -sx·scaleY and d = cx·scaleY, 90 degrees on both axes
  // gives a and d near 0, b = -scaleX and c = scaleY.
  transform_ = CGAffineTransformMake(cy * scaleX_, sy * scaleX_, -sx * scaleY_, cx * scaleY_, x, y);

  // With skew the skew acts first and the anchor moves by a translation before it.
  if (needsSkew) {
    CGAffineTransform skew =
        CGAffineTransformMake(1, tanf(skewY_ * kDegreesToRadians), tanf(skewX_ * kDegreesToRadians), 1, 0, 0);
    transform_ = CGAffineTransformConcat(skew, transform_);
    // The translation is applied innermost, shifting points by -anchor before skew, scale and
    // rotation, so the anchor lands on the position.
    if (hasAnchor) transform_ = CGAffineTransformTranslate(transform_, -ax, -ay);
  }

  isTransformDirty_ = false;
  return transform_;
}

CGAffineTransform CCNode::parentToNodeTransform() {
  // The inverse has its own cache and dirty flag.
  if (isInverseDirty_) {
    inverse_ = CGAffineTransformInvert(nodeToParentTransform());
    isInverseDirty_ = false;
  }
  return inverse_;
}

CGAffineTransform CCNode::nodeToWorldTransform() {
  CGAffineTransform t = nodeToParentTransform();
  // Walks the whole parent chain on every call, applying each ancestor's transform after this
  // node's; nothing is cached.
  for (CCNode* p = parent_; p != nullptr; p = p->parent()) t = CGAffineTransformConcat(t, p->nodeToParentTransform());
  return t;
}

// Inverted anew on every call.
CGAffineTransform CCNode::worldToNodeTransform() { return CGAffineTransformInvert(nodeToWorldTransform()); }

CGPoint CCNode::convertToNodeSpace(CGPoint worldPoint) {
  return CGPointApplyAffineTransform(worldPoint, worldToNodeTransform());
}

CGPoint CCNode::convertToWorldSpace(CGPoint nodePoint) {
  return CGPointApplyAffineTransform(nodePoint, nodeToWorldTransform());
}

CGPoint CCNode::convertToNodeSpaceAR(CGPoint worldPoint) {
  // The AR variants measure from the anchor: a point at the anchor maps to (0, 0).
  return ccpSub(convertToNodeSpace(worldPoint), anchorPointInPoints_);
}

CGPoint CCNode::convertToWorldSpaceAR(CGPoint nodePoint) {
  return convertToWorldSpace(ccpAdd(nodePoint, anchorPointInPoints_));
}

CGPoint CCNode::convertToWindowSpace(CGPoint nodePoint) {
  return CCDirector::sharedDirector()->convertToUI(convertToWorldSpace(nodePoint));
}

CGPoint CCNode::convertTouchToNodeSpace(const platform::Touch* touch) {
  const platform::Point location = touch->locationInView();
  return convertTouchLocationToNodeSpace(CGPointMake(location.x, location.y));
}

CGPoint CCNode::convertTouchToNodeSpaceAR(const platform::Touch* touch) {
  const platform::Point location = touch->locationInView();
  return convertTouchLocationToNodeSpaceAR(CGPointMake(location.x, location.y));
}

CGPoint CCNode::convertTouchLocationToNodeSpace(CGPoint locationInView) {
  // Touch locations are in view coordinates; the director turns them into GL coordinates first.
  return convertToNodeSpace(CCDirector::sharedDirector()->convertToGL(locationInView));
}

CGPoint CCNode::convertTouchLocationToNodeSpaceAR(CGPoint locationInView) {
  return convertToNodeSpaceAR(CCDirector::sharedDirector()->convertToGL(locationInView));
}

// --- Owned helpers

CCCamera* CCNode::camera() {
  // Created on first request, so merely asking for the camera makes transform() apply it.
  if (!camera_) camera_ = CCCamera::camera();
  return camera_.get();
}

void CCNode::setGrid(CCGridBase* grid) { grid_ = grid; }

void CCNode::setUserObject(platform::Object* object) { userObject_ = object; }

void CCNode::setShaderProgram(CCGLProgram* program) { shaderProgram_ = program; }

void CCNode::walkSceneGraph(unsigned level) {
  // One dash more than the level, so the root prints "->".
  const std::string prefix(level + 1, '-');
  if (!children_) {
    CCLOG("walk tree: %s> %s %p", prefix.c_str(), description().c_str(), static_cast<void*>(this));
    return;
  }
  // Same order as visit: negative-z children, this node, then the rest.
  sortAllChildren();
  unsigned i = 0;
  for (; i < children_->data->count; ++i) {
    CCNode* child = childAt(children_->data, i);
    if (child->zOrder() >= 0) break;
    child->walkSceneGraph(level + 1);
  }
  CCLOG("walk tree: %s> %s %p", prefix.c_str(), description().c_str(), static_cast<void*>(this));
  for (; i < children_->data->count; ++i) childAt(children_->data, i)->walkSceneGraph(level + 1);
}
