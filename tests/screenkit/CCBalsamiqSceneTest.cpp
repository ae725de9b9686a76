// The scene of screens with platform views: which screen-kit layers it finds
// when nodes are added, and how it carries their views when it moves.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CCBalsamiqLayer.h"
#include "CCBalsamiqScene.h"
#include "CCLayer.h"
#include "LayoutPackage.h"
#include "platform/UIView.h"
#include "support/DirectorTestFixture.h"

using platform::Ptr;

namespace {

// Each test gets a fresh layout package, indexed so that layer() can load the package's empty
// layout. The package sits in an optional so that it is built after the director fixture is set up
// and destroyed before that fixture is torn down.
class CCBalsamiqSceneTest : public testsupport::DirectorTestFixture {
 protected:
  // Order matters: the director comes up first, then the package is built and indexed. TearDown
  // resets the package first, which clears the screen-kit state and the resource path override.
  void SetUp() override {
    DirectorTestFixture::SetUp();
    package.emplace();
    package->index();
  }
  void TearDown() override {
    package.reset();
    DirectorTestFixture::TearDown();
  }

  // Builds a screen-kit layer from the package's empty layout, with both other arguments null.
  // Callers assert that the result is not null before they use it.
  static Ptr<CCBalsamiqLayer> layer() {
    return CCBalsamiqLayer::layerWithBalsamiqFile("0-empty.bmml", nullptr, nullptr);
  }

  std::optional<screenkittest::LayoutPackage> package;
};

TEST_F(CCBalsamiqSceneTest, FindsLayersOneAndTwoLevelsBelowTheAddedNode) {
  // Each case places the screen-kit layer under `depth` plain layers and expects `found` layers in
  // the scene's array. Depth 0 means it is added to the scene directly and is not found. Depths 1
  // and 2 are found, and depth 3 is not.
  struct Case {
    const char* shape;
    int depth;    // levels of plain layers above the screen-kit layer
    bool nested;  // a second screen-kit layer inside the first
    size_t found;
  };
  const Case cases[] = {
      {"added directly", 0, false, 0},     {"inside a screen layer", 1, false, 1}, {"two levels below", 2, false, 1},
      {"three levels below", 3, false, 0}, {"a layer inside a layer", 1, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    Ptr<CCBalsamiqLayer> found = layer();
    ASSERT_NE(found, nullptr);
    // A nested second layer must not be counted, so the array holds only the outer layer.
    if (c.nested) found->addChild(layer().get());
    Ptr<CCNode> top = found;
    // Each pass wraps the current top in a new plain layer, so depth 2 gives scene, layer, layer,
    // found.
    for (int i = 0; i < c.depth; ++i) {
      Ptr<CCNode> parent = CCLayer::node();
      parent->addChild(top.get());
      top = parent;
    }
    Ptr<CCBalsamiqScene> scene = CCBalsamiqScene::node();
    scene->addChild(top.get());
    // ASSERT ends this case before [0] is read when the count is wrong.
    ASSERT_EQ(scene->balsamiqLayerArray().size(), c.found);
    if (c.found) {
      EXPECT_EQ(scene->balsamiqLayerArray()[0], found);
    }
  }
}

TEST_F(CCBalsamiqSceneTest, MovingTheSceneCarriesThePlatformViews) {
  // The view starts centred at (60, 35). Its expected centre moves by the position times the
  // scale, so 100 × 0.5 = 50 gives x 110.
  struct Case {
    const char* move;
    CGPoint position;
    float scale;
    platform::Point center;  // of a view that was centred at (60, 35)
  };
  const Case cases[] = {
      {"right by 100", {100, 0}, 1, {160, 35}},
      {"up by 100", {0, 100}, 1, {60, -65}},  // platform y points down
      {"to where it is", {0, 0}, 1, {60, 35}},
      {"right by 100 at half scale", {100, 0}, 0.5f, {110, 35}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.move);
    Ptr<CCBalsamiqLayer> found = layer();
    // Origin (10, 20) and size 100×30 put the centre at (60, 35).
    Ptr<platform::UIView> field = platform::UIView::viewWithFrame({10, 20, 100, 30});
    found->addPlatformView(field.get());
    Ptr<CCLayer> screen = CCLayer::node();
    screen->addChild(found.get());
    Ptr<CCBalsamiqScene> scene = CCBalsamiqScene::node();
    scene->addChild(screen.get());
    scene->setScale(c.scale);
    scene->setPosition(c.position);
    EXPECT_FLOAT_EQ(field->center().x, c.center.x);
    EXPECT_FLOAT_EQ(field->center().y, c.center.y);
    // The scene keeps the position it was given, whatever the scale.
    EXPECT_EQ(scene->position().x, c.position.x);
    EXPECT_EQ(scene->position().y, c.position.y);
    // Detaches the view so that the next case starts with a fresh one.
    field->removeFromSuperview();
  }
}

}  // namespace
