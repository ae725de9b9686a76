// The layout menu driven by real touches through the GL view and the
// director's touch dispatcher: the topmost item is pressed, the press stays on
// its item, a drift beyond the phone's or the tablet's tolerance cancels it,
// the menu's enabled flag does not stop it, and items removed mid-touch are
// safe.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CCLayer.h"
#include "CCMenuEX/CCMenuEX.h"
#include "CCMenuItem.h"
#include "CCScene.h"
#include "Support/CGPointExtension.h"
#include "platform/Device.h"
#include "support/DirectorTestFixture.h"
#include "support/RecordingMenuItem.h"
#include "support/RecordingTouchLayer.h"
#include "support/TouchInjector.h"

using platform::Ptr;
using testsupport::RecordingMenuItem;

namespace {

std::vector<std::string> gEvents;

// An item that records what the menu does to it (and, when asked, its end);
// `position` is the item's centre in menu coordinates.
Ptr<RecordingMenuItem> recordingItem(const std::string& name, CGPoint position, CGSize size = CGSizeMake(40, 40)) {
  return RecordingMenuItem::item(&gEvents, name, position, size);
}

// The device idiom for one test, restored afterwards.
class ScopedIdiom {
 public:
  explicit ScopedIdiom(platform::UserInterfaceIdiom idiom) : saved_(platform::Device::configuration()) {
    platform::DeviceConfig config = saved_;
    config.tablet = idiom == platform::UserInterfaceIdiom::Pad;
    platform::Device::configure(config);
  }
  ~ScopedIdiom() { platform::Device::configure(saved_); }

 private:
  platform::DeviceConfig saved_;
};

// A running scene with a touch layer and, in front of it, an empty layout
// menu. The menu's origin is the window's centre: an item at menu (x, y) is
// under view point (160 + x, 240 - y), view points having y from the top.
class CCMenuEXTest : public testsupport::DirectorTestFixture {
 protected:
  void SetUp() override {
    DirectorTestFixture::SetUp();
    if (HasFatalFailure()) return;
    gEvents.clear();
    touches = std::make_unique<testsupport::TouchInjector>(view.get());
    scene = CCScene::node();
    // A plain touch layer behind the menu.
    Ptr<testsupport::RecordingTouchLayer> layer = testsupport::RecordingTouchLayer::node(&gEvents);
    layer->setIsTouchEnabled(true);
    scene->addChild(layer.get());
    menu = CCMenuEX::menuWithItems({nullptr});
    scene->addChild(menu.get());
    director->runWithScene(scene.get());
  }
  void TearDown() override {
    touches.reset();
    menu.reset();
    scene.reset();
    DirectorTestFixture::TearDown();
    gEvents.clear();
  }

  Ptr<CCScene> scene;
  Ptr<CCMenuEX> menu;
  std::unique_ptr<testsupport::TouchInjector> touches;
};

TEST_F(CCMenuEXTest, PressesTheTopmostItemUnderTheFinger) {
  struct Case {
    const char* name;
    int firstZ;
    int secondZ;
    const char* pressed;  // "first" or "second" added
  };
  const Case cases[] = {
      {"higher z added last", 1, 3, "second"},
      {"higher z added first", 3, 1, "first"},
      {"equal z", 2, 2, "first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    menu->removeAllChildrenWithCleanup(true);
    gEvents.clear();
    // Two overlapping items; the overlap is around the menu's origin.
    menu->addChild(recordingItem("first", ccp(-10, 0)).get(), c.firstZ);
    menu->addChild(recordingItem("second", ccp(10, 0)).get(), c.secondZ);
    touches->tap(160, 240);
    EXPECT_EQ(gEvents,
              (std::vector<std::string>{std::string(c.pressed) + " selected", std::string(c.pressed) + " unselected",
                                        std::string(c.pressed) + " action"}));
  }

  // A touch on no item is not claimed and reaches the layer behind.
  gEvents.clear();
  touches->tap(10, 10);
  EXPECT_EQ(gEvents, std::vector<std::string>{"layer began"});
}

TEST_F(CCMenuEXTest, DriftBeyondTheToleranceCancelsThePress) {
  using platform::UserInterfaceIdiom;
  struct Case {
    UserInterfaceIdiom idiom;
    float dx, dy;  // view points, y down
    bool activates;
  };
  const Case cases[] = {
      {UserInterfaceIdiom::Phone, 12, 0, true},     {UserInterfaceIdiom::Phone, 12.5f, 0, false},
      {UserInterfaceIdiom::Phone, 0, -12, true},    {UserInterfaceIdiom::Phone, 0, -12.5f, false},
      {UserInterfaceIdiom::Phone, 7, 7, false},     {UserInterfaceIdiom::Phone, 6, 6, true},
      {UserInterfaceIdiom::Phone, -7, -7, false},   {UserInterfaceIdiom::Phone, 12, -12, true},
      {UserInterfaceIdiom::Phone, -12, 12, true},   {UserInterfaceIdiom::Pad, 17, 0, true},
      {UserInterfaceIdiom::Pad, 17.5f, 0, false},   {UserInterfaceIdiom::Pad, 7, 7, true},
      {UserInterfaceIdiom::Pad, 9, 9, false},       {UserInterfaceIdiom::Pad, 17, -17, true},
      {UserInterfaceIdiom::Pad, -17.5f, 17, false},
  };
  // Large enough that every lift is still over it.
  menu->addChild(recordingItem("A", ccp(0, 0), CGSizeMake(100, 100)).get());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.idiom == UserInterfaceIdiom::Pad ? "tablet" : "phone") << " move (" << c.dx
                                      << ", " << c.dy << ")");
    ScopedIdiom idiom(c.idiom);
    gEvents.clear();
    touches->began(160, 240);
    touches->moved(160 + c.dx, 240 + c.dy);
    touches->ended(160 + c.dx, 240 + c.dy);
    const std::vector<std::string> activated{"A selected", "A unselected", "A action"};
    const std::vector<std::string> cancelled{"A selected", "A unselected"};
    EXPECT_EQ(gEvents, c.activates ? activated : cancelled);
  }
}

TEST_F(CCMenuEXTest, PressStaysOnTheItemItBeganOn) {
  struct Case {
    const char* name;
    std::vector<platform::Point> path;  // began, then moves (view points)
    bool systemCancels;                 // else the finger lifts where it is
    std::vector<std::string> events;
  };
  // A at menu x -20, B at +20, both 40 wide: they touch at view x 160.
  const Case cases[] = {
      {"slides onto the neighbour within the tolerance",
       {{155, 240}, {165, 240}},
       false,
       {"A selected", "A unselected", "A action"}},
      {"slides off every item within the tolerance",
       {{145, 221}, {145, 210}},
       false,
       {"A selected", "A unselected", "A action"}},
      {"drifts away and comes back", {{150, 240}, {180, 240}, {150, 240}}, false, {"A selected", "A unselected"}},
      {"drifts away and is cancelled by the system",
       {{150, 240}, {180, 240}},
       true,
       {"A selected", "A unselected", "A unselected"}},
  };
  menu->addChild(recordingItem("A", ccp(-20, 0)).get());
  menu->addChild(recordingItem("B", ccp(20, 0)).get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gEvents.clear();
    touches->began(c.path.front().x, c.path.front().y);
    for (size_t i = 1; i < c.path.size(); ++i) touches->moved(c.path[i].x, c.path[i].y);
    if (c.systemCancels) {
      touches->cancelled();
    } else {
      touches->ended(c.path.back().x, c.path.back().y);
    }
    EXPECT_EQ(gEvents, c.events);
    EXPECT_EQ(menu->state(), kCCMenuStateWaiting);
  }
}

TEST_F(CCMenuEXTest, DisabledMenuStillClaimsTouchesOnItsItems) {
  menu->addChild(recordingItem("A", ccp(0, 0)).get());
  menu->setEnabled(false);
  touches->tap(160, 240);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"A selected", "A unselected", "A action"}));
}

TEST_F(CCMenuEXTest, ItemRemovedWhileHeldIsReleasedAndNotActivated) {
  enum class Removal { BeforeMoving, BeforeLifting, BeforeSystemCancel };
  struct Case {
    const char* name;
    Removal when;
    bool cleanup;
  };
  const Case cases[] = {
      {"removed before a move", Removal::BeforeMoving, true},
      {"removed without cleanup before a move", Removal::BeforeMoving, false},
      {"removed before the lift", Removal::BeforeLifting, true},
      {"removed before the system cancels", Removal::BeforeSystemCancel, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gEvents.clear();
    {
      Ptr<RecordingMenuItem> item = recordingItem("A", ccp(0, 0));
      item->reportsEnd = true;
      menu->addChild(item.get());
    }
    touches->began(160, 240);
    // The menu's pressed item is now the only reference to it.
    menu->removeAllChildrenWithCleanup(c.cleanup);
    switch (c.when) {
      case Removal::BeforeMoving:
        touches->moved(162, 240);
        touches->ended(162, 240);
        break;
      case Removal::BeforeLifting:
        touches->ended(160, 240);
        break;
      case Removal::BeforeSystemCancel:
        touches->cancelled();
        break;
    }
    // Released while still alive, then let go by the menu.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"A selected", "A unselected", "A gone"}));
    EXPECT_EQ(menu->state(), kCCMenuStateWaiting);
    touches->tap(160, 240);
    EXPECT_EQ(gEvents.back(), "layer began");
  }
}

TEST_F(CCMenuEXTest, ActionThatRemovesItsItemAndTheMenuIsSafe) {
  Ptr<RecordingMenuItem> item = recordingItem("A", ccp(0, 0));
  item->reportsEnd = true;
  CCMenuEX* rawMenu = menu.get();
  item->setBlock([rawMenu](platform::Object*) {
    gEvents.push_back("A action");
    rawMenu->removeAllChildrenWithCleanup(true);
    rawMenu->removeFromParentAndCleanup(true);
  });
  menu->addChild(item.get());
  item.reset();
  menu.reset();
  touches->tap(160, 240);
  touches->tap(160, 240);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"A selected", "A unselected", "A action", "A gone", "layer began"}));
}

}  // namespace
