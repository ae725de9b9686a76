/*
 * Implements the instant actions. The base class runs update(1) on its single step and reports
 * itself done at once. Property actions cast the action's target and set one value on it.
 * Call-back actions either call a registered selector on a callback object or run a stored
 * closure. Each factory makes the object, runs the matching init and returns null if that init
 * fails. Subclass copies are built with ccActionOfSameClass and re-initialised from the stored
 * fields, so a copy keeps its concrete class and its arguments.
 */
#include "CCActionInstant.h"

#include "CCActionCopy.h"
#include "CCNode.h"
#include "CCSprite.h"
#include "ccMacros.h"

using platform::Ptr;

OBJECT_DEFINE_CLASS(CCActionInstant, CCFiniteTimeAction)

Ptr<CCActionInstant> CCActionInstant::action() {
  // Every factory below follows this pattern: it builds the object, then runs init, and a failed
  // init gives null instead of a half-made action.
  auto action = platform::makeObject<CCActionInstant>();
  if (!action->init()) return nullptr;
  return action;
}

bool CCActionInstant::init() {
  if (!CCFiniteTimeAction::init()) return false;
  // This is set after the base init, so it replaces whatever duration that init chose.
  duration_ = 0;
  return true;
}

Ptr<CCAction> CCActionInstant::copy() const {
  // The class factory runs init.
  Ptr<CCAction> copy = platform::ptr_cast<CCAction>(classInfo()->createInstance());
  CCAssert(copy != nullptr, "CCActionInstant: " + classInfo()->name() + " cannot be copied through its class");
  return copy;
}

// dt is ignored, so the whole effect happens on the first step, however long the frame was.
void CCActionInstant::step(ccTime) { update(1); }

void CCActionInstant::update(ccTime) {}

// Subclasses that do not override this get the same action again as their reverse.
Ptr<CCFiniteTimeAction> CCActionInstant::reverse() const { return platform::ptr_cast<CCFiniteTimeAction>(copy()); }

// ---------------------------------------------------------------------------
// Property changes

namespace {

template <class T>
T* castTarget(const CCAction& action, const char* what) {
  // The assertion makes a property action stop on a target of the wrong type, so it never calls a
  // setter through a null pointer.
  T* target = action.targetAs<T>();
  CCAssert(target != nullptr, action.classInfo()->name() + " needs a " + what + " target");
  return target;
}

template <class T>
Ptr<T> makeInstant() {
  // This is shared by the parameterless subclasses, whose only setup is the base init.
  auto action = platform::makeObject<T>();
  if (!action->init()) return nullptr;
  return action;
}

}  // namespace

OBJECT_DEFINE_CLASS(CCShow, CCActionInstant)

Ptr<CCShow> CCShow::action() { return makeInstant<CCShow>(); }

void CCShow::update(ccTime) { castTarget<CCNode>(*this, "CCNode")->setVisible(true); }

// The reverse is a new CCHide, not a copy, so it starts without this action's tag.
Ptr<CCFiniteTimeAction> CCShow::reverse() const { return CCHide::action(); }

OBJECT_DEFINE_CLASS(CCHide, CCActionInstant)

Ptr<CCHide> CCHide::action() { return makeInstant<CCHide>(); }

void CCHide::update(ccTime) { castTarget<CCNode>(*this, "CCNode")->setVisible(false); }

Ptr<CCFiniteTimeAction> CCHide::reverse() const { return CCShow::action(); }

OBJECT_DEFINE_CLASS(CCToggleVisibility, CCActionInstant)

Ptr<CCToggleVisibility> CCToggleVisibility::action() { return makeInstant<CCToggleVisibility>(); }

void CCToggleVisibility::update(ccTime) {
  CCNode* node = castTarget<CCNode>(*this, "CCNode");
  // The current state is read each time. Running the action twice therefore brings the node back
  // to its first visibility.
  node->setVisible(!node->visible());
}

OBJECT_DEFINE_CLASS(CCFlipX, CCActionInstant)

Ptr<CCFlipX> CCFlipX::actionWithFlipX(bool flip) {
  auto action = platform::makeObject<CCFlipX>();
  if (!action->initWithFlipX(flip)) return nullptr;
  return action;
}

bool CCFlipX::initWithFlipX(bool flip) {
  if (!CCActionInstant::init()) return false;
  flipX_ = flip;
  return true;
}

void CCFlipX::update(ccTime) { castTarget<CCSprite>(*this, "CCSprite")->setFlipX(flipX_); }

// The reverse sets the opposite flag rather than toggling. The reverse of CCFlipX(true) is
// CCFlipX(false), which removes the mirror even if the sprite was mirrored before.
Ptr<CCFiniteTimeAction> CCFlipX::reverse() const { return actionWithFlipX(!flipX_); }

Ptr<CCAction> CCFlipX::copy() const {
  Ptr<CCFlipX> copy = ccActionOfSameClass(*this);
  // The result of init is not checked here; the copy gets the same flag as this action.
  copy->initWithFlipX(flipX_);
  return copy;
}

OBJECT_DEFINE_CLASS(CCFlipY, CCActionInstant)

Ptr<CCFlipY> CCFlipY::actionWithFlipY(bool flip) {
  auto action = platform::makeObject<CCFlipY>();
  if (!action->initWithFlipY(flip)) return nullptr;
  return action;
}

bool CCFlipY::initWithFlipY(bool flip) {
  if (!CCActionInstant::init()) return false;
  flipY_ = flip;
  return true;
}

void CCFlipY::update(ccTime) { castTarget<CCSprite>(*this, "CCSprite")->setFlipY(flipY_); }

Ptr<CCFiniteTimeAction> CCFlipY::reverse() const { return actionWithFlipY(!flipY_); }

Ptr<CCAction> CCFlipY::copy() const {
  Ptr<CCFlipY> copy = ccActionOfSameClass(*this);
  copy->initWithFlipY(flipY_);
  return copy;
}

OBJECT_DEFINE_CLASS(CCPlace, CCActionInstant)

Ptr<CCPlace> CCPlace::actionWithPosition(CGPoint position) {
  auto action = platform::makeObject<CCPlace>();
  if (!action->initWithPosition(position)) return nullptr;
  return action;
}

bool CCPlace::initWithPosition(CGPoint position) {
  if (!CCActionInstant::init()) return false;
  position_ = position;
  return true;
}

Ptr<CCAction> CCPlace::copy() const {
  Ptr<CCPlace> copy = ccActionOfSameClass(*this);
  // The copy moves the node to the same fixed position, not to an offset.
  copy->initWithPosition(position_);
  return copy;
}

void CCPlace::update(ccTime) { castTarget<CCNode>(*this, "CCNode")->setPosition(position_); }

// ---------------------------------------------------------------------------
// Call-backs by selector

OBJECT_DEFINE_CLASS(CCCallFunc, CCActionInstant)

Ptr<CCCallFunc> CCCallFunc::actionWithTarget(platform::Object* target, const std::string& selector) {
  auto action = platform::makeObject<CCCallFunc>();
  if (!action->initWithTarget(target, selector)) return nullptr;
  return action;
}

bool CCCallFunc::initWithTarget(platform::Object* target, const std::string& selector) {
  if (!CCActionInstant::init()) return false;
  // This callback object is held in a Ptr and is separate from target_, the node the action runs
  // on.
  setTargetCallback(target);
  selector_ = selector;
  return true;
}

std::string CCCallFunc::description() const {
  // The tag is cast to long so that it matches the %ld format on every platform.
  return platform::format("<%s = %p | Tag = %ld | selector = %s>", classInfo()->name().c_str(),
                          static_cast<const void*>(this), static_cast<long>(tag_), selector_.c_str());
}

Ptr<CCAction> CCCallFunc::copy() const {
  Ptr<CCCallFunc> copy = ccActionOfSameClass(*this);
  // The copy calls the same callback object; that object itself is not copied.
  copy->initWithTarget(targetCallback_.get(), selector_);
  return copy;
}

void CCCallFunc::update(ccTime) { execute(); }

void CCCallFunc::execute() {
  CCAssert(targetCallback_ != nullptr, "CCCallFunc: no object to call " + selector_ + " on");
  // The selector is called with no arguments, so the registered method must take none.
  targetCallback_->performSelector(selector_, platform::Purpose::Callback);
}

OBJECT_DEFINE_CLASS(CCCallFuncN, CCCallFunc)

Ptr<CCCallFuncN> CCCallFuncN::actionWithTarget(platform::Object* target, const std::string& selector) {
  auto action = platform::makeObject<CCCallFuncN>();
  if (!action->initWithTarget(target, selector)) return nullptr;
  return action;
}

void CCCallFuncN::execute() {
  CCAssert(targetCallback_ != nullptr, "CCCallFuncN: no object to call " + selector_ + " on");
  // The single argument is target_, the node running the action, not the callback object.
  targetCallback_->performSelector(selector_, platform::Purpose::Callback, {target_});
}

OBJECT_DEFINE_CLASS(CCCallFuncND, CCCallFuncN)

Ptr<CCCallFuncND> CCCallFuncND::actionWithTarget(platform::Object* target, const std::string& selector, void* data) {
  auto action = platform::makeObject<CCCallFuncND>();
  if (!action->initWithTarget(target, selector, data)) return nullptr;
  return action;
}

bool CCCallFuncND::initWithTarget(platform::Object* target, const std::string& selector, void* data) {
  if (!CCCallFunc::initWithTarget(target, selector)) return false;
  data_ = data;
  // A null callback object or an unregistered selector leaves method null, and the assertion below
  // fires. The lookup happens only here, at init.
  const platform::ClassInfo::Imp* method =
      target ? target->classInfo()->findMethod(platform::Purpose::Callback, selector) : nullptr;
  CCAssert(method != nullptr,
           "Signature not found for selector - does it have the following form? -(void)name:(id)sender "
           "data:(void*)data");
  // The pointer belongs to the class registry, so this action never frees it.
  callbackMethod_ = method;
  return true;
}

Ptr<CCAction> CCCallFuncND::copy() const {
  Ptr<CCCallFuncND> copy = ccActionOfSameClass(*this);
  copy->initWithTarget(targetCallback_.get(), selector_, data_);
  return copy;
}

void CCCallFuncND::execute() {
  // The method is called directly, not through performSelector, so keep the
  // callback object alive here: the call may make the action drop it.
  const Ptr<platform::Object> callback = targetCallback_;
  // The node comes first and the data pointer second, matching the sender:data: form checked at
  // init.
  std::vector<std::any> args{target_, data_};
  (*callbackMethod_)(callback.get(), args);
}

OBJECT_DEFINE_CLASS(CCCallFuncO, CCCallFunc)

Ptr<CCCallFuncO> CCCallFuncO::actionWithTarget(platform::Object* target, const std::string& selector,
                                               platform::Object* object) {
  auto action = platform::makeObject<CCCallFuncO>();
  if (!action->initWithTarget(target, selector, object)) return nullptr;
  return action;
}

bool CCCallFuncO::initWithTarget(platform::Object* target, const std::string& selector, platform::Object* object) {
  if (!CCCallFunc::initWithTarget(target, selector)) return false;
  // The stored object is held in a Ptr, so it stays alive until it is replaced or the action goes
  // away.
  setObject(object);
  return true;
}

Ptr<CCAction> CCCallFuncO::copy() const {
  Ptr<CCCallFuncO> copy = ccActionOfSameClass(*this);
  copy->initWithTarget(targetCallback_.get(), selector_, object_.get());
  return copy;
}

void CCCallFuncO::execute() {
  CCAssert(targetCallback_ != nullptr, "CCCallFuncO: no object to call " + selector_ + " on");
  // The stored object may be null, and it is passed on unchanged.
  targetCallback_->performSelector(selector_, platform::Purpose::Callback, {object_.get()});
}

// ---------------------------------------------------------------------------
// Call-backs by closure

OBJECT_DEFINE_CLASS(CCCallBlock, CCActionInstant)

Ptr<CCCallBlock> CCCallBlock::actionWithBlock(Block block) {
  auto action = platform::makeObject<CCCallBlock>();
  // The closure is moved through the factory and init, so its captures are not copied on the way
  // in.
  if (!action->initWithBlock(std::move(block))) return nullptr;
  return action;
}

bool CCCallBlock::initWithBlock(Block block) {
  if (!CCActionInstant::init()) return false;
  block_ = std::move(block);
  return true;
}

Ptr<CCAction> CCCallBlock::copy() const {
  Ptr<CCCallBlock> copy = ccActionOfSameClass(*this);
  // Copying the std::function copies its captured values, so the copy and the original do not
  // share the closure object.
  copy->initWithBlock(block_);
  return copy;
}

void CCCallBlock::update(ccTime) { execute(); }

void CCCallBlock::execute() {
  // An empty closure makes the action do nothing, without an error.
  if (block_) block_();
}

OBJECT_DEFINE_CLASS(CCCallBlockN, CCActionInstant)

Ptr<CCCallBlockN> CCCallBlockN::actionWithBlock(Block block) {
  auto action = platform::makeObject<CCCallBlockN>();
  if (!action->initWithBlock(std::move(block))) return nullptr;
  return action;
}

bool CCCallBlockN::initWithBlock(Block block) {
  if (!CCActionInstant::init()) return false;
  block_ = std::move(block);
  return true;
}

Ptr<CCAction> CCCallBlockN::copy() const {
  Ptr<CCCallBlockN> copy = ccActionOfSameClass(*this);
  copy->initWithBlock(block_);
  return copy;
}

void CCCallBlockN::update(ccTime) { execute(); }

void CCCallBlockN::execute() {
  // targetAs gives null when the target is not a CCNode, and the closure receives that null.
  if (block_) block_(targetAs<CCNode>());
}

OBJECT_DEFINE_CLASS(CCCallBlockO, CCActionInstant)

Ptr<CCCallBlockO> CCCallBlockO::actionWithBlock(Block block, platform::Object* object) {
  auto action = platform::makeObject<CCCallBlockO>();
  if (!action->initWithBlock(std::move(block), object)) return nullptr;
  return action;
}

bool CCCallBlockO::initWithBlock(Block block, platform::Object* object) {
  if (!CCActionInstant::init()) return false;
  block_ = std::move(block);
  // Assigning to the Ptr retains the object for as long as this action holds it.
  object_ = object;
  return true;
}

Ptr<CCAction> CCCallBlockO::copy() const {
  Ptr<CCCallBlockO> copy = ccActionOfSameClass(*this);
  copy->initWithBlock(block_, object_.get());
  return copy;
}

void CCCallBlockO::update(ccTime) { execute(); }

void CCCallBlockO::execute() {
  // The closure receives the stored object, not the node the action runs on.
  if (block_) block_(object_.get());
}
