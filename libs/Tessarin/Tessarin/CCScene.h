#pragma once
// CCScene: the root node of one screen. It is the window's size, anchored at
// its centre and placed by its lower-left corner. The director runs, pushes,
// pops and replaces scenes.

#include "CCNode.h"

class CCScene : public CCNode {
 public:
  OBJECT_DECLARE_CLASS(CCScene)

  static platform::Ptr<CCScene> node();
  static platform::Ptr<CCScene> scene() { return node(); }

  bool init() override;

 protected:
  ~CCScene() override = default;
};
