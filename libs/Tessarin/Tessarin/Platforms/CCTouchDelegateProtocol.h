#pragma once
// The interfaces of objects that receive touches. The GL view forwards the
// platform's touch sets to a CCTouchDelegate (the touch dispatcher); engine
// objects register with the dispatcher as targeted delegates (one touch at a
// time, claimed when it begins) or standard delegates (the whole set of a
// phase). A registered delegate must also be a platform::Object: the
// dispatcher keeps it alive while it is registered.

#include "platform/Touch.h"

// Bits of a handler's enabledSelectors: which phase methods a delegate has.
enum : int {
  kCCTouchSelectorBeganBit = 1 << 0,
  kCCTouchSelectorMovedBit = 1 << 1,
  kCCTouchSelectorEndedBit = 1 << 2,
  kCCTouchSelectorCancelledBit = 1 << 3,
  kCCTouchSelectorAllBits = 0xF,
};

class CCTouchDelegate {
 public:
  virtual ~CCTouchDelegate() = default;
  virtual void touchesBegan(const platform::TouchSet& touches, const platform::TouchEvent& event) = 0;
  virtual void touchesMoved(const platform::TouchSet& touches, const platform::TouchEvent& event) = 0;
  virtual void touchesEnded(const platform::TouchSet& touches, const platform::TouchEvent& event) = 0;
  virtual void touchesCancelled(const platform::TouchSet& touches, const platform::TouchEvent& event) = 0;
};

// One touch at a time: answering true from ccTouchBegan claims the touch, and
// only the claimer receives its moves, end or cancellation.
class CCTargetedTouchDelegate {
 public:
  virtual ~CCTargetedTouchDelegate() = default;
  virtual bool ccTouchBegan(platform::Touch* touch, const platform::TouchEvent& event) = 0;
  virtual void ccTouchMoved(platform::Touch*, const platform::TouchEvent&) {}
  virtual void ccTouchEnded(platform::Touch*, const platform::TouchEvent&) {}
  virtual void ccTouchCancelled(platform::Touch*, const platform::TouchEvent&) {}
  // Which of the optional methods the delegate implements (bits above; the
  // began bit is ignored: ccTouchBegan is always called). Asked once, when
  // the delegate is registered.
  virtual int targetedTouchMethods() const { return kCCTouchSelectorAllBits; }
};

// Every touch of a phase that no swallowing targeted delegate took.
class CCStandardTouchDelegate {
 public:
  virtual ~CCStandardTouchDelegate() = default;
  virtual void ccTouchesBegan(const platform::TouchSet&, const platform::TouchEvent&) {}
  virtual void ccTouchesMoved(const platform::TouchSet&, const platform::TouchEvent&) {}
  virtual void ccTouchesEnded(const platform::TouchSet&, const platform::TouchEvent&) {}
  virtual void ccTouchesCancelled(const platform::TouchSet&, const platform::TouchEvent&) {}
  // Which of the four methods the delegate implements, asked once at
  // registration; the others are never called.
  virtual int standardTouchMethods() const { return kCCTouchSelectorAllBits; }
};
