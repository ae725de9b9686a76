// The vertical scroll layer on a headless 320 x 480 screen, driven by injected
// touches and fixed frame steps: where each drag and release comes to rest and
// how long the move takes, when a press becomes a drag, how the pages are
// stacked, and that page buttons still receive the touches it watches.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CCMenu.h"
#include "CCMenuItem.h"
#include "CCScene.h"
#include "CCScrollLayer.h"
#include "Platforms/CCTouchDispatcher.h"
#include "platform/Log.h"
#include "support/DirectorTestFixture.h"
#include "support/TouchInjector.h"

namespace {

// Frames step by 1/64 s, exact in binary, so an action's end can be counted.
constexpr double kStep = 1.0 / 64.0;
// Every case starts its touch here (points, y from the top of the screen).
constexpr float kX = 160, kY = 300;

class CCScrollLayerTest : public testsupport::DirectorTestFixture {
 protected:
  void TearDown() override {
    if (director) director->stopAnimation();
    scene = nullptr;
    DirectorTestFixture::TearDown();
  }
  // A scroll layer of `pageCount` pages (the first 150 points high, the
  // others 100), with `buttons` as its button array, running on the screen.
  CCScrollLayer* show(int pageCount, float startMarker, float moveHeight, float pageHeight = 100) {
    platform::Ptr<CCArray> pages = CCArray::array();
    for (int i = 0; i < pageCount; ++i) pages->addObject(CCLayer::node().get());
    platform::Ptr<CCScrollLayer> layer =
        CCScrollLayer::nodeWithLayers(pages.get(), pageHeight, 150, startMarker, buttons.get());
    layer->setMoveHeight(moveHeight);
    scene = CCScene::node();
    scene->addChild(layer.get());
    if (director->runningScene()) {
      director->replaceScene(scene.get());
    } else {
      director->runWithScene(scene.get());
      director->startAnimation();
    }
    stepFrames(1, kStep);
    return layer.get();
  }
  // Steps until the layer's move has ended; answers how long it ran, counted
  // from the frame after the release (the action's first step starts it).
  double moveTime(CCScrollLayer* layer) {
    stepFrames(1, kStep);
    int steps = 0;
    while (layer->numberOfRunningActions() > 0 && steps < 100) {
      stepFrames(1, kStep);
      ++steps;
    }
    return steps * kStep;
  }

  platform::Ptr<CCScene> scene;
  platform::Ptr<CCArray> buttons = CCArray::array();
};

TEST_F(CCScrollLayerTest, DragsAndReleasesComeToRest) {
  struct Case {
    const char* name;
    float moveHeight;
    float restAt;  // where the layer rests before the touch
    float dx, dy;  // the drag, in GL directions (dy > 0: finger up)
    float whileDragged, restsAt, moveTime;
    bool clickCancelled;
    float pageHeight = 100;
  };
  // Start marker -1 on a 480-point screen: the top rest position is 144.
  // moveHeight 644 puts the last rest range B at 644 - 144 = 500.
  const Case cases[] = {
      {"tap stays", 644, 144, 0, 0, 144, 144, 0.1f, false},
      {"pulled down less than half a page", 644, 144, 0, -40, 104, 144, 0.1f, true},
      {"pulled down further", 644, 144, 0, -60, 84, 144, 0.2f, true},
      {"pulled down below 0 is held at 0", 644, 144, 0, -200, 0, 144, 0.2f, true},
      {"just under half a page up", 644, 144, 0, 49, 193, 144, 0.1f, true},
      {"exactly half a page up: next page down", 644, 144, 0, 50, 194, 244, 0.1f, true},
      {"half a page back from page 2 stays: halves go down the list", 644, 344, 0, -50, 294, 344, 0.1f, true},
      {"more than half a page back from page 2: page 1", 644, 344, 0, -51, 293, 244, 0.1f, true},
      {"up past the end: the page of B", 644, 444, 0, 120, 564, 644, 0.1f, true},
      {"dragged up is held at moveHeight", 644, 444, 0, 400, 644, 644, 0.1f, true},
      {"moveHeight below the start: back", 100, 144, 0, 30, 100, 144, 0.2f, true},
      {"10 points up keeps the click", 644, 144, 0, 10, 154, 144, 0.1f, false},
      {"10.5 points up cancels it", 644, 144, 0, 10.5f, 154.5f, 144, 0.1f, true},
      {"10 points down keeps the click", 644, 144, 0, -10, 134, 144, 0.1f, false},
      {"10.5 points down cancels it", 644, 144, 0, -10.5f, 133.5f, 144, 0.1f, true},
      {"10 points sideways keeps the click", 644, 144, 10, 0, 144, 144, 0.1f, false},
      {"10.5 points sideways cancels it", 644, 144, -10.5f, 0, 144, 144, 0.1f, true},
      // A list of no button pages has no page step: its releases snap to the
      // top rest position instead of dividing by it.
      {"no page step: a tap", 644, 144, 0, 0, 144, 144, 0.1f, false, 0},
      {"no page step: a drag up", 644, 144, 0, 30, 174, 144, 0.1f, true, 0},
      {"no page step: up past the end", 900, 144, 0, 800, 900, 144, 0.1f, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCScrollLayer* layer = show(4, -1, c.moveHeight, c.pageHeight);
    ASSERT_FLOAT_EQ(layer->startHeight(), 144);
    layer->setBaseHeight(c.restAt);
    layer->setPosition(CGPointMake(0, c.restAt));
    testsupport::TouchInjector touches(view.get());
    touches.began(kX, kY);
    EXPECT_FALSE(layer->buttonInvalid());
    touches.moved(kX + c.dx, kY - c.dy);
    EXPECT_FLOAT_EQ(layer->position().y, c.whileDragged);
    EXPECT_EQ(layer->buttonInvalid(), c.clickCancelled);
    touches.ended(kX + c.dx, kY - c.dy);
    EXPECT_EQ(layer->buttonInvalid(), c.clickCancelled) << "kept for the click handler";
    EXPECT_FLOAT_EQ(layer->baseHeight(), c.restsAt);
    EXPECT_NEAR(moveTime(layer), c.moveTime, kStep);
    EXPECT_FLOAT_EQ(layer->position().y, c.restsAt);
    EXPECT_FLOAT_EQ(layer->position().x, 0);
  }
}

TEST_F(CCScrollLayerTest, PagesStackDownFromTheRestPosition) {
  struct Case {
    const char* name;
    int pages;
    float startMarker;
    float restsAt;
    std::vector<float> pageY;
  };
  const Case cases[] = {
      {"no marker: 3/10 of the screen", 3, -1, 144, {0, -150, -250}},
      {"a marker less than -1", 2, -7, 144, {0, -150}},
      {"a marker at 300 shows it at the top", 4, 300, 180, {0, -150, -250, -350}},
      {"one page", 1, -1, 144, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCScrollLayer* layer = show(c.pages, c.startMarker, 644);
    EXPECT_FLOAT_EQ(layer->position().y, c.restsAt);
    EXPECT_FLOAT_EQ(layer->baseHeight(), c.restsAt);
    ASSERT_EQ(layer->children()->count(), c.pageY.size());
    for (size_t i = 0; i < c.pageY.size(); ++i) {
      auto* page = static_cast<CCNode*>(layer->children()->objectAtIndex(i));
      EXPECT_FLOAT_EQ(page->position().x, 0);
      EXPECT_FLOAT_EQ(page->position().y, c.pageY[i]) << "page " << i;
      EXPECT_FLOAT_EQ(page->anchorPoint().x, 0);
      EXPECT_FLOAT_EQ(page->anchorPoint().y, 0);
    }
  }
}

TEST_F(CCScrollLayerTest, NoPagesIsAnAssertion) {
  platform::Ptr<CCArray> none = CCArray::array();
  EXPECT_THROW(CCScrollLayer::nodeWithLayers(none.get(), 100, 150, -1, nullptr), std::exception);
}

// The layer sees every touch first (priority -129, below the menus' -128) and
// does not swallow it: a page button still gets its click, and the click
// handler can ask whether the touch became a drag.
TEST_F(CCScrollLayerTest, PageButtonsStillGetTheTouch) {
  std::vector<bool> clicks;  // buttonInvalid as each click saw it
  CCScrollLayer* layer = nullptr;
  platform::Ptr<CCMenuItem> item =
      CCMenuItem::itemWithBlock([&](platform::Object*) { clicks.push_back(layer->buttonInvalid()); });
  item->setContentSize(CGSizeMake(320, 480));
  item->setPosition(CGPointMake(160, 240));
  buttons->addObject(item.get());
  platform::Ptr<CCMenu> menu = CCMenu::menuWithItems({item.get()});
  menu->setPosition(CGPointMake(0, 0));
  layer = show(1, -1, 644);
  scene->addChild(menu.get());
  stepFrames(1, kStep);

  CCTouchDispatcher* dispatcher = director->touchDispatcher();
  ASSERT_NE(dispatcher, nullptr);
  int priority = 0;
  for (const auto& handler : dispatcher->targetedHandlers())
    if (handler->delegate() == layer) priority = handler->priority();
  EXPECT_EQ(priority, CCScrollLayer::kTouchPriority);
  EXPECT_EQ(CCScrollLayer::kTouchPriority, -129);

  testsupport::TouchInjector touches(view.get());
  touches.tap(kX, kY);
  touches.began(kX, kY);
  touches.moved(kX, kY - 20);
  touches.ended(kX, kY - 20);
  EXPECT_EQ(clicks, (std::vector<bool>{false, true}));
}

// Taking a touch over: every handler sees it cancelled, then the layer holds
// it as claimed; a second claim only logs.
TEST_F(CCScrollLayerTest, ClaimingATouchTwiceOnlyLogs) {
  CCScrollLayer* layer = show(2, -1, 644);
  testsupport::TouchInjector touches(view.get());
  platform::Ptr<platform::Touch> touch = touches.began(kX, kY);
  layer->claimTouch(touch.get());
  EXPECT_TRUE(logged(platform::format("-[CCScrollLayer claimTouch:] : CCScrollLayer#claimTouch: %s is already claimed!",
                                      touch->description().c_str())));
  touches.ended(kX, kY);
}

}  // namespace
