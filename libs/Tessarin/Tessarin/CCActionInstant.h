#pragma once
// CCActionInstant: an action that does its whole work in one update with t = 1
// and is done after its first step. The concrete instant actions derive from it:
// property changes (show, hide, toggle, flip, place) and call-backs, by a
// selector registered for platform::Purpose::Callback (CCCallFunc and kin) or
// by a closure (CCCallBlock and kin). Call-backs retain the object they call
// and the object they pass until they are destroyed.

#include <functional>
#include <string>

#include "CCAction.h"
#include "Support/CGGeometry.h"
#include "platform/ClassInfo.h"

class CCActionInstant : public CCFiniteTimeAction {
 public:
  OBJECT_DECLARE_CLASS(CCActionInstant)

  static platform::Ptr<CCActionInstant> action();

  // Duration 0.
  bool init();
  // A new action of the same class made with init; the tag is not copied.
  platform::Ptr<CCAction> copy() const override;
  bool isDone() const override { return true; }
  // update(1), whatever dt is.
  void step(ccTime dt) override;
  // Nothing here; subclasses do their work.
  void update(ccTime t) override;
  // A copy of itself.
  platform::Ptr<CCFiniteTimeAction> reverse() const override;
};

// ---------------------------------------------------------------------------
// Property changes

// Makes the target (a CCNode) visible.
class CCShow : public CCActionInstant {
 public:
  OBJECT_DECLARE_CLASS(CCShow)
  static platform::Ptr<CCShow> action();
  void update(ccTime t) override;
  // A CCHide.
  platform::Ptr<CCFiniteTimeAction> reverse() const override;
};

// Makes the target (a CCNode) invisible.
class CCHide : public CCActionInstant {
 public:
  OBJECT_DECLARE_CLASS(CCHide)
  static platform::Ptr<CCHide> action();
  void update(ccTime t) override;
  // A CCShow.
  platform::Ptr<CCFiniteTimeAction> reverse() const override;
};

// Flips the target's (a CCNode's) visibility.
class CCToggleVisibility : public CCActionInstant {
 public:
  OBJECT_DECLARE_CLASS(CCToggleVisibility)
  static platform::Ptr<CCToggleVisibility> action();
  void update(ccTime t) override;
};

// Mirrors the target (a CCSprite) horizontally, or not.
class CCFlipX : public CCActionInstant {
 public:
  OBJECT_DECLARE_CLASS(CCFlipX)
  static platform::Ptr<CCFlipX> actionWithFlipX(bool flip);
  bool initWithFlipX(bool flip);
  void update(ccTime t) override;
  // The opposite flag.
  platform::Ptr<CCFiniteTimeAction> reverse() const override;
  platform::Ptr<CCAction> copy() const override;

 protected:
  bool flipX_ = false;
};

// Mirrors the target (a CCSprite) vertically, or not.
class CCFlipY : public CCActionInstant {
 public:
  OBJECT_DECLARE_CLASS(CCFlipY)
  static platform::Ptr<CCFlipY> actionWithFlipY(bool flip);
  bool initWithFlipY(bool flip);
  void update(ccTime t) override;
  platform::Ptr<CCFiniteTimeAction> reverse() const override;
  platform::Ptr<CCAction> copy() const override;

 protected:
  bool flipY_ = false;
};

// Puts the target (a CCNode) at a position.
class CCPlace : public CCActionInstant {
 public:
  OBJECT_DECLARE_CLASS(CCPlace)
  static platform::Ptr<CCPlace> actionWithPosition(CGPoint position);
  bool initWithPosition(CGPoint position);
  platform::Ptr<CCAction> copy() const override;
  void update(ccTime t) override;

 protected:
  CGPoint position_;
};

// ---------------------------------------------------------------------------
// Call-backs by selector. The selector must be registered by the callback
// object's class for platform::Purpose::Callback; calling one that is not
// fails the registry's assertion.

// Calls `selector` on the callback object without arguments.
class CCCallFunc : public CCActionInstant {
 public:
  OBJECT_DECLARE_CLASS(CCCallFunc)

  static platform::Ptr<CCCallFunc> actionWithTarget(platform::Object* target, const std::string& selector);
  bool initWithTarget(platform::Object* target, const std::string& selector);

  // "<Class = 0x... | Tag = n | selector = name>".
  std::string description() const override;
  platform::Ptr<CCAction> copy() const override;
  void update(ccTime t) override;
  // The call itself; subclasses change what is passed.
  virtual void execute();

  platform::Object* targetCallback() const { return targetCallback_.get(); }
  void setTargetCallback(platform::Object* target) { targetCallback_ = target; }
  const std::string& selector() const { return selector_; }

 protected:
  platform::Ptr<platform::Object> targetCallback_;
  std::string selector_;
};

// Calls `selector` with the node the action runs on as its one argument.
class CCCallFuncN : public CCCallFunc {
 public:
  OBJECT_DECLARE_CLASS(CCCallFuncN)
  static platform::Ptr<CCCallFuncN> actionWithTarget(platform::Object* target, const std::string& selector);
  void execute() override;
};

// Calls `selector` with the node and an untyped data pointer (passed through,
// never owned). The method is resolved once, when the action is made; the
// callback object must have it ("sender:data:" form, (CCNode*, void*)).
class CCCallFuncND : public CCCallFuncN {
 public:
  OBJECT_DECLARE_CLASS(CCCallFuncND)
  static platform::Ptr<CCCallFuncND> actionWithTarget(platform::Object* target, const std::string& selector,
                                                      void* data);
  bool initWithTarget(platform::Object* target, const std::string& selector, void* data);
  platform::Ptr<CCAction> copy() const override;
  void execute() override;

  const platform::ClassInfo::Imp* callbackMethod() const { return callbackMethod_; }
  void setCallbackMethod(const platform::ClassInfo::Imp* method) { callbackMethod_ = method; }
  void* data() const { return data_; }

 protected:
  using CCCallFunc::initWithTarget;
  void* data_ = nullptr;                                      // not owned
  const platform::ClassInfo::Imp* callbackMethod_ = nullptr;  // owned by the class registry
};

// Calls `selector` with a stored object (retained) as its argument.
class CCCallFuncO : public CCCallFunc {
 public:
  OBJECT_DECLARE_CLASS(CCCallFuncO)
  static platform::Ptr<CCCallFuncO> actionWithTarget(platform::Object* target, const std::string& selector,
                                                     platform::Object* object);
  bool initWithTarget(platform::Object* target, const std::string& selector, platform::Object* object);
  platform::Ptr<CCAction> copy() const override;
  void execute() override;

  platform::Object* object() const { return object_.get(); }
  void setObject(platform::Object* object) { object_ = object; }

 protected:
  using CCCallFunc::initWithTarget;
  platform::Ptr<platform::Object> object_;
};

// ---------------------------------------------------------------------------
// Call-backs by closure.

class CCNode;

class CCCallBlock : public CCActionInstant {
 public:
  OBJECT_DECLARE_CLASS(CCCallBlock)
  using Block = std::function<void()>;
  static platform::Ptr<CCCallBlock> actionWithBlock(Block block);
  bool initWithBlock(Block block);
  platform::Ptr<CCAction> copy() const override;
  void update(ccTime t) override;
  virtual void execute();

 protected:
  Block block_;
};

// The closure gets the node the action runs on (null for a target that is not a node).
class CCCallBlockN : public CCActionInstant {
 public:
  OBJECT_DECLARE_CLASS(CCCallBlockN)
  using Block = std::function<void(CCNode*)>;
  static platform::Ptr<CCCallBlockN> actionWithBlock(Block block);
  bool initWithBlock(Block block);
  platform::Ptr<CCAction> copy() const override;
  void update(ccTime t) override;
  virtual void execute();

 protected:
  Block block_;
};

// The closure gets the stored object (retained).
class CCCallBlockO : public CCActionInstant {
 public:
  OBJECT_DECLARE_CLASS(CCCallBlockO)
  using Block = std::function<void(platform::Object*)>;
  static platform::Ptr<CCCallBlockO> actionWithBlock(Block block, platform::Object* object);
  bool initWithBlock(Block block, platform::Object* object);
  platform::Ptr<CCAction> copy() const override;
  void update(ccTime t) override;
  virtual void execute();

  platform::Object* object() const { return object_.get(); }
  void setObject(platform::Object* object) { object_ = object; }

 protected:
  Block block_;
  platform::Ptr<platform::Object> object_;
};
