#pragma once
// How a screen puts the die into itself (DiceLayer::attachToScene).

#include <array>
#include <cstdint>

#include "Support/CGGeometry.h"

class CCNode;

struct DiceAttachConfig {
  double playTime = 0;      // seconds of one roll animation
  int32_t diceCount = 0;    // 1 to 4
  CCNode* scene = nullptr;  // the node the layer joins; not retained
  CGPoint point;            // the layer's position in `scene`; the dice rest here
  int32_t zOrder = 0;       // the layer's z order in `scene`
  // The die's place at seats 0 to 3, then its resting place.
  std::array<CGPoint, 5> dicePoint{};
};
