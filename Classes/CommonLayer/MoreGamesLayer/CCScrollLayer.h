#pragma once
// CCScrollLayer: a stack of page layers, one below the other, that the user
// drags up and down with one finger. When the finger lifts, the stack comes to
// rest on a whole page step with a short move, or springs back when it was
// pulled beyond either end. It also tells its owner whether the current touch
// became a drag (a move of more than 10 points in any direction), so that a
// page button pressed at the start of a drag does not count as a click.
//
// Only the y position changes; x stays 0. Pages are not clipped: the screen
// around the list covers what scrolls out of it. "Position" below is the
// layer's y in its parent: a greater position shows pages further down.
//
// The layer registers as a targeted touch delegate at priority -129 without
// swallowing, so it sees every touch before the page buttons (menus register
// at -128) and the buttons still get the same touch. Main thread only.

#include <cstdint>
#include <optional>

#include "CCLayer.h"
#include "Support/CCArray.h"

class CCScrollLayer : public CCLayer {
 public:
  OBJECT_DECLARE_CLASS(CCScrollLayer)

  static constexpr int kTouchPriority = -129;
  // A touch that moves farther than this, in points, becomes a drag.
  static constexpr float kClickTolerance = 10.0f;
  // The move to a page step, and the spring back from beyond an end.
  static constexpr float kSnapDuration = 0.1f;
  static constexpr float kSpringBackDuration = 0.2f;

  // A new scroll layer on the director's window height. `layers`: the pages,
  // top first (at least one); `layerHeight`: the height of every page after
  // the first; `heightOffset`: the height of the first page; `startHeight`: a
  // y on the screen, from the bottom, whose point of page 0 is shown at the
  // top of the screen at rest, or -1 (or less) for none; `buttons`: the page
  // buttons (CCMenuItem), not retained: the owner keeps them alive.
  static platform::Ptr<CCScrollLayer> nodeWithLayers(CCArray* layers, float layerHeight, float heightOffset,
                                                     float startHeight, CCArray* buttons);
  bool initWithLayers(CCArray* layers, float layerHeight, float heightOffset, float startHeight, CCArray* buttons,
                      float screenHeight);

  // The greatest position a drag may reach.
  float moveHeight() const { return moveHeight_; }
  void setMoveHeight(float height) { moveHeight_ = height; }
  // Whether the current or last touch became a drag.
  bool buttonInvalid() const { return buttonInvalid_; }
  void setButtonInvalid(bool invalid) { buttonInvalid_ = invalid; }
  // The rest position a drag is measured from; after a release, the position
  // the layer moves to.
  float baseHeight() const { return baseHeight_; }
  void setBaseHeight(float height) { baseHeight_ = height; }
  // The top rest position: the first page shown at rest.
  float startHeight() const { return startHeight_; }
  bool showPagesIndicator() const { return showPagesIndicator_; }
  void setShowPagesIndicator(bool show) { showPagesIndicator_ = show; }
  CCArray* _delegate() const { return delegate_; }
  void set_delegate(CCArray* buttons) { delegate_ = buttons; }

  // Moves to the rest position of page `page` (0 or negative: pages step by
  // minus the page height) in 0.1 s, a page back at a time while above
  // moveHeight.
  void moveToPage(int32_t page);
  // Every handler sees `touch` cancelled, then this layer claims it.
  void cancelAndStoleTouch(platform::Touch* touch, const platform::TouchEvent& event);
  // Adds `touch` to this layer's claimed touches at the dispatcher; logs when
  // it is already claimed; nothing when the layer is not registered.
  void claimTouch(platform::Touch* touch);

  void registerWithTouchDispatcher() override;
  bool ccTouchBegan(platform::Touch* touch, const platform::TouchEvent& event) override;
  void ccTouchMoved(platform::Touch* touch, const platform::TouchEvent& event) override;
  void ccTouchEnded(platform::Touch* touch, const platform::TouchEvent& event) override;
  int targetedTouchMethods() const override {
    return kCCTouchSelectorBeganBit | kCCTouchSelectorMovedBit | kCCTouchSelectorEndedBit;
  }

 protected:
  ~CCScrollLayer() override = default;

 private:
  static CGPoint glLocation(const platform::Touch* touch);
  // Re-enables every page button (a drag may have left one pressed).
  void enableButtons();
  // Moves to `position` in `duration` and makes it the rest position.
  void settleAt(float position, float duration);
  // The page number of `position`, truncated toward zero; nullopt when there
  // is no page step (no pages of height) or it does not fit a page number.
  std::optional<int32_t> pageOf(float position) const;

  float scrollHeight_ = 0;
  float startwidth_ = 0;
  float startheight_ = 0;
  bool showPagesIndicator_ = false;
  float baseHeight_ = 0;
  float startHeight_ = 0;
  float moveHeight_ = 0;
  float screenHeight_ = 0;
  bool buttonInvalid_ = false;
  CCArray* delegate_ = nullptr;  // the owner's button array, not retained
};
