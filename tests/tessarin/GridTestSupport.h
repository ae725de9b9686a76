#pragma once
// The director on the headless retina phone screen with a node to run grid
// actions on; shared by the grid, grid-action and grid-effect tests.

#include <gtest/gtest.h>

#include "CCActionGrid.h"
#include "CCGrid3D.h"
#include "CCNode.h"
#include "CCTiledGrid3D.h"
#include "LayerTestFixture.h"

// Exact comparison of vertices, for comparing whole vertex arrays.
inline bool operator==(const ccVertex3F& a, const ccVertex3F& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

namespace gridtest {

class GridTest : public layertest::DirectorSceneTest {
 protected:
  void SetUp() override {
    DirectorSceneTest::SetUp();
    node = CCNode::node();
  }
  void TearDown() override {
    node.reset();
    DirectorSceneTest::TearDown();
  }

  // Starts the action on `node` and applies progress t.
  template <class A>
  A* runAt(const platform::Ptr<A>& action, float t) {
    EXPECT_NE(action, nullptr);
    action->startWithTarget(node.get());
    action->update(t);
    return action.get();
  }

  CCGrid3D* grid3D() const { return dynamic_cast<CCGrid3D*>(node->grid()); }
  CCTiledGrid3D* tiledGrid() const { return dynamic_cast<CCTiledGrid3D*>(node->grid()); }

  platform::Ptr<CCNode> node;
};

inline bool isSwitchedOff(const ccQuad3& quad) {
  for (const ccVertex3F& v : {quad.bl, quad.br, quad.tl, quad.tr}) {
    if (v.x != 0 || v.y != 0 || v.z != 0) return false;
  }
  return true;
}

}  // namespace gridtest
