#pragma once
// CCLoadingBar: a sprite of a spinner image (a ring of leaves) that turns in
// whole steps, one leaf a step, while it is in a running scene. The step comes
// from the time accumulated since the spinner was made, so a long frame skips
// steps instead of slowing the spin, and a spinner that leaves and comes back
// resumes where its time left it.
//
// setBarDisplayCycle() must be called before the spinner enters a running scene.

#include <string>

#include "CCSprite.h"

class CCLoadingBar : public CCSprite {
 public:
  OBJECT_DECLARE_CLASS(CCLoadingBar)

  static platform::Ptr<CCLoadingBar> spriteWithFile(const std::string& filename);
  static platform::Ptr<CCLoadingBar> spriteWithTexture(CCTexture2D* texture);

  // The per-frame step: adds dt (seconds) and turns to the leaf of the phase,
  // in whole multiples of 360 / leaves degrees (an integer quotient).
  void updateBar(ccTime dt);
  // Seconds for one turn (above 0) and leaves a turn (at least 1); asserts
  // otherwise.
  void setBarDisplayCycle(float cycle, int leafCount);
  // Scales the spinner to size x size points.
  void setBarSize(float size);

  void onEnter() override;
  void onExit() override;

  float barDisplayCycle() const { return barDisplayCycle_; }
  int barLeafCount() const { return barLeafCount_; }

 private:
  float barDisplayCycle_ = 0;
  float elaspeTime_ = 0;  // seconds turned so far, never reset
  int barLeafCount_ = 0;
};
