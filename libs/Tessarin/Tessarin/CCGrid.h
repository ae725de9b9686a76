#pragma once
// CCGridBase: what a node's visit needs of the effect grid installed on it.
// While a grid is active, the node and its subtree are drawn into the grid's
// texture (beforeDraw, before the node's transform) and the grid then draws
// its deformed mesh (afterDraw, after the subtree). The effect grids derive
// from this class.

#include "platform/ClassInfo.h"
#include "platform/Object.h"

class CCNode;

class CCGridBase : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCGridBase)

  // True while a grid effect draws its node through this grid.
  virtual bool active() const { return false; }
  // Redirects drawing into the grid's texture.
  virtual void beforeDraw() {}
  // Restores the screen's drawing and draws the grid for `target`.
  virtual void afterDraw(CCNode* target) { (void)target; }

 protected:
  ~CCGridBase() override = default;
};
