// Pop-ups built from layout files over a running screen, driven by real
// touches through the GL view: the alert swallows every touch its own buttons
// leave, its buttons reach the screen's click handlers, a handler closes it
// from a button nested in it, the layout pops in with an elastic scale, the
// backdrop covers the window, and a layout that cannot be built shows nothing.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BalsamiqReaderDelegate.h"
#include "CCActionManager.h"
#include "CCAlertLayer.h"
#include "CCBalsamiqLayer.h"
#include "CCDirector.h"
#include "CCMenu.h"
#include "CCMenuEX/CCMenuEX.h"
#include "CCMenuEX/CCMenuItemButton.h"
#include "CCScene.h"
#include "CCSprite.h"
#include "CCTextureCache.h"
#include "LayoutPackage.h"
#include "Platforms/CCTouchDispatcher.h"
#include "Support/CCArray.h"
#include "Support/CGPointExtension.h"
#include "platform/Device.h"
#include "platform/ImageIO.h"
#include "support/DirectorTestFixture.h"
#include "support/TouchInjector.h"

using platform::Ptr;
using screenkittest::control;
using screenkittest::mockup;

namespace {

std::vector<std::string> gEvents;

// The screen an alert is shown over: a touch layer with one registered click
// handler that, when asked, closes the alert its sender is in. It records the
// creation callbacks the alert passes on, with the caption at that moment.
class AlertScreen : public CCLayer, public BalsamiqReaderDelegate {
 public:
  OBJECT_DECLARE_CLASS(AlertScreen)
  static Ptr<AlertScreen> node() { return create<AlertScreen>(); }

  void onOkClick(CCMenuItem* sender) {
    gEvents.push_back("onOkClick");
    if (closesAlert) CCAlertLayer::removeAlertFromNode(sender);
  }
  void ccTouchesBegan(const platform::TouchSet&, const platform::TouchEvent&) override {
    gEvents.push_back("screen touched");
  }
  void onButtonCreated(CCMenuItemButton* button, const std::string& name) override {
    gEvents.push_back("button " + name + ": " + button->text());
  }
  void onLabelCreated(CCShadowLabel* label, const std::optional<std::string>& name) override {
    gEvents.push_back("label " + name.value_or("(none)") + ": " + label->string());
  }

  bool closesAlert = false;
};

// A targeted handler ahead of the menus (as the scroll layer is) that looks at
// every touch and claims none.
class LookingLayer : public CCLayer {
 public:
  OBJECT_DECLARE_CLASS(LookingLayer)
  static Ptr<LookingLayer> node() { return create<LookingLayer>(); }
  void registerWithTouchDispatcher() override { touchDispatcher()->addTargetedDelegate(this, -129, false); }
  bool ccTouchBegan(platform::Touch*, const platform::TouchEvent&) override {
    gEvents.push_back("looked");
    return false;
  }
};

}  // namespace

OBJECT_DEFINE_CLASS(AlertScreen, CCLayer, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::ClickHandler, "onOkClick:", &AlertScreen::onOkClick);
})
OBJECT_DEFINE_CLASS(LookingLayer, CCLayer)

namespace {

const char* const kAlertFile = "0-alert-test.bmml";
const char* const kFont = "DejaVu Sans";

// An item of `size` centred at `position` (menu coordinates) that records
// `name` when activated, or runs `block`.
Ptr<CCMenuItem> item(CGPoint position, CCMenuItem::Block block, CGSize size = CGSizeMake(40, 40)) {
  Ptr<CCMenuItem> item = CCMenuItem::itemWithBlock(std::move(block));
  item->setPosition(position);
  item->setContentSize(size);
  return item;
}

CCMenuItem::Block record(const std::string& name) {
  return [name](platform::Object*) { gEvents.push_back(name); };
}

// The layout layer of an alert.
CCBalsamiqLayer* layoutOf(CCAlertLayer* alert) {
  for (platform::Object* child : *alert->children()) {
    if (auto* layer = dynamic_cast<CCBalsamiqLayer*>(child)) return layer;
  }
  return nullptr;
}

CCMenuEX* menuOf(CCAlertLayer* alert) { return dynamic_cast<CCMenuEX*>(layoutOf(alert)->children()->objectAtIndex(0)); }

// A running scene holding the screen (a standard touch layer with a menu of
// its own, one item "screen item" at (60, 400)) and a handler at -129. The
// alert layout is a plain window-sized mock-up, so after its entrance menu
// coordinates are window coordinates: (x, y) is under view point (x, 480 - y).
class CCAlertLayerTest : public testsupport::DirectorTestFixture {
 protected:
  void SetUp() override {
    DirectorTestFixture::SetUp();
    if (HasFatalFailure()) return;
    gEvents.clear();
    package.emplace();
    package->write("Ludo/" + std::string(kAlertFile),
                   mockup(control("ModalScreen", "x=\"0\" y=\"0\" w=\"320\" h=\"480\"")));
    package->index();
    touches = std::make_unique<testsupport::TouchInjector>(view.get());
    scene = CCScene::node();
    Ptr<LookingLayer> looking = LookingLayer::node();
    looking->setIsTouchEnabled(true);
    scene->addChild(looking.get());
    screen = AlertScreen::node();
    screen->setIsTouchEnabled(true);
    scene->addChild(screen.get());
    Ptr<CCMenu> screenMenu = CCMenu::menuWithItems({item(ccp(60, 400), record("screen item")).get(), nullptr});
    screenMenu->setPosition(CGPointZero);
    screen->addChild(screenMenu.get());
    director->runWithScene(scene.get());
    director->startAnimation();
    stepFrames(1);  // the director's first frame has no time step
  }
  void TearDown() override {
    director->stopAnimation();
    if (scene) scene->removeAllChildrenWithCleanup(true);
    touches.reset();
    screen.reset();
    scene.reset();
    package.reset();
    DirectorTestFixture::TearDown();
    gEvents.clear();
  }

  // Shows the alert at full size and puts a button "onOkClick:" of the
  // screen at (160, 240) into its layout menu.
  CCAlertLayer* showWithOkButton() {
    Ptr<CCAlertLayer> alert = CCAlertLayer::showAlert(kAlertFile, screen.get(), 0);
    if (!alert) return nullptr;
    menuOf(alert.get())->addChild(item(ccp(160, 240), CCBalsamiqLayer::clickBlock(screen.get(), "onOkClick:")).get());
    stepFrames(2);
    return alert.get();
  }

  size_t alertsOnScreen() const {
    size_t count = 0;
    for (platform::Object* child : *screen->children()) count += dynamic_cast<CCAlertLayer*>(child) ? 1 : 0;
    return count;
  }

  std::optional<screenkittest::LayoutPackage> package;
  std::unique_ptr<testsupport::TouchInjector> touches;
  Ptr<CCScene> scene;
  Ptr<AlertScreen> screen;
};

TEST_F(CCAlertLayerTest, SwallowsEveryTouchItsButtonsLeave) {
  CCAlertLayer* alert = showWithOkButton();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->zOrder(), CCAlertLayer::kAlertZOrder);
  EXPECT_EQ(alert->parentNode(), screen.get());
  struct Case {
    const char* where;
    float x, y;  // view points
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"on the alert's button", 160, 240, {"looked", "onOkClick"}},
      {"on the screen's own button below", 60, 80, {"looked"}},
      {"on nothing", 300, 20, {"looked"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    gEvents.clear();
    touches->tap(c.x, c.y);
    EXPECT_EQ(gEvents, c.events);
  }

  // Gone, it lets the screen have its touches again.
  CCAlertLayer::removeAlertFromNode(alert);
  gEvents.clear();
  touches->tap(60, 80);
  touches->tap(300, 20);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"looked", "screen item", "looked", "screen touched"}));
}

TEST_F(CCAlertLayerTest, TheAlertShownLastIsAskedFirst) {
  CCAlertLayer* first = showWithOkButton();
  ASSERT_NE(first, nullptr);
  Ptr<CCAlertLayer> second = CCAlertLayer::showAlert(kAlertFile, screen.get(), 0);
  ASSERT_NE(second, nullptr);
  stepFrames(2);
  gEvents.clear();
  touches->tap(160, 240);  // over the first alert's button: the second alert takes it
  EXPECT_EQ(gEvents, (std::vector<std::string>{"looked"}));
}

TEST_F(CCAlertLayerTest, AButtonHandlerClosesTheAlertItIsIn) {
  CCAlertLayer* alert = showWithOkButton();
  ASSERT_NE(alert, nullptr);
  Ptr<CCAlertLayer> held(alert);
  screen->closesAlert = true;
  // Still springing when closed: the cleanup stops the entrance.
  layoutOf(alert)->runAction(CCAlertLayer::getShowAction(CCAlertLayer::kShowTypePopIn).get());
  stepFrames(1);
  gEvents.clear();
  touches->tap(160, 240);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"looked", "onOkClick"}));
  EXPECT_EQ(alertsOnScreen(), 0u);
  EXPECT_EQ(held->parent(), nullptr);
  EXPECT_EQ(CCDirector::sharedDirector()->actionManager()->numberOfRunningActionsInTarget(layoutOf(alert)), 0u);
  // Nothing of the alert is asked for touches any more.
  held.reset();
  gEvents.clear();
  touches->tap(160, 240);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"looked", "screen touched"}));
}

TEST_F(CCAlertLayerTest, FindsTheNearestAlertAtOrAboveANode) {
  Ptr<CCAlertLayer> outer = CCAlertLayer::showAlert(kAlertFile, screen.get(), 0);
  ASSERT_NE(outer, nullptr);
  Ptr<CCNode> inOuter = CCNode::node();
  menuOf(outer.get())->addChild(item(ccp(0, 0), nullptr).get());
  layoutOf(outer.get())->addChild(inOuter.get());
  Ptr<CCAlertLayer> inner = CCAlertLayer::showAlert(kAlertFile, inOuter.get(), 0);
  ASSERT_NE(inner, nullptr);
  auto* button = static_cast<CCMenuItem*>(menuOf(outer.get())->children()->objectAtIndex(0));
  Ptr<platform::Object> notANode = platform::makeObject<platform::Object>();
  struct Case {
    const char* node;
    platform::Object* from;
    CCAlertLayer* found;
  };
  const Case cases[] = {
      {"null", nullptr, nullptr},
      {"not a node", notANode.get(), nullptr},
      {"the screen, in no alert", screen.get(), nullptr},
      {"the alert itself", outer.get(), outer.get()},
      {"a button two levels below", button, outer.get()},
      {"a node in the inner alert", menuOf(inner.get()), inner.get()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    EXPECT_EQ(CCAlertLayer::getAlertLayerFromNode(c.from), c.found);
  }

  CCAlertLayer::removeAlertFromNode(screen.get());  // in no alert: nothing
  CCAlertLayer::removeAlertFromNode(nullptr);
  EXPECT_EQ(alertsOnScreen(), 1u);
  CCAlertLayer::removeAlertFromNode(menuOf(inner.get()));  // the nearest only
  EXPECT_EQ(inner->parent(), nullptr);
  EXPECT_EQ(outer->parent(), screen.get());
}

// The scale the layout has after each frame of 0.1 s. The first step of an
// action delivers progress 0, so the layout is still at scale 0 after it. The
// pop-in then jumps to 0.9 and springs to 1.0 along the elastic ease-out:
// 0.9 + 0.1 * (2^(-10t) sin((t - 0.075) 2pi / 0.3) + 1), t being the part of
// 1.2 s gone since the jump.
TEST_F(CCAlertLayerTest, TheLayoutPopsInWithAnElasticScale) {
  struct Case {
    int showType;
    std::vector<float> scales;  // after frames 1, 2, ...
  };
  const Case cases[] = {
      {1,
       {0.0f, 1.00975f, 1.02960f, 0.99116f, 0.99240f, 1.00427f, 1.00156f, 0.99835f, 0.99983f, 1.00055f, 0.99995f,
        0.99984f, 1.00005f, 1.0f}},
      {0, {0.0f, 1.0f, 1.0f}},
      {2, {0.0f, 1.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.showType);
    Ptr<CCAlertLayer> alert = CCAlertLayer::showAlert(kAlertFile, screen.get(), c.showType);
    ASSERT_NE(alert, nullptr);
    CCBalsamiqLayer* layout = layoutOf(alert.get());
    EXPECT_EQ(layout->scale(), 0.0f);
    EXPECT_EQ(layout->anchorPoint().x, 0.5f);
    EXPECT_EQ(layout->position().x, 0.0f);
    for (size_t frame = 0; frame < c.scales.size(); ++frame) {
      stepFrames(1, 0.1);
      EXPECT_NEAR(layout->scale(), c.scales[frame], 1e-4) << "after frame " << frame + 1;
    }
    EXPECT_EQ(director->actionManager()->numberOfRunningActionsInTarget(layout), 0u);
    CCAlertLayer::removeAlertFromNode(alert.get());
  }
}

TEST_F(CCAlertLayerTest, TheBackdropCoversTheWindowOnEachDevice) {
  struct Case {
    platform::UserInterfaceIdiom idiom;
    const char* image;
  };
  const Case cases[] = {
      {platform::UserInterfaceIdiom::Phone, "UI-Common/0-Common/0-alert-background.png"},
      {platform::UserInterfaceIdiom::Pad, "UI-Common-iPad/0-Common/0-alert-background.png"},
  };
  const testsupport::Rgba kBackdrop{0, 0, 200, 255};
  const platform::DeviceConfig saved = platform::Device::configuration();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    platform::Device::configure(c.idiom);
    // Missing: logged, the alert works without it.
    logCapture->clear();
    Ptr<CCAlertLayer> bare = CCAlertLayer::showAlert(kAlertFile, screen.get());
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->children()->count(), 1u);
    EXPECT_TRUE(
        logged("Tessarin: ALERT_BACKGROUND = " + platform::Bundle::mainBundle().resourcePath() + "/" + c.image));
    CCAlertLayer::removeAlertFromNode(bare.get());

    platform::Image image{8, 4, {}};
    for (int i = 0; i < 8 * 4; ++i) image.rgba.insert(image.rgba.end(), kBackdrop.begin(), kBackdrop.end());
    ASSERT_TRUE(platform::writePng(package->write(c.image, ""), image));
    Ptr<CCAlertLayer> alert = CCAlertLayer::showAlert(kAlertFile, screen.get());
    ASSERT_NE(alert, nullptr);
    ASSERT_EQ(alert->children()->count(), 2u);
    EXPECT_NE(dynamic_cast<CCSprite*>(alert->children()->objectAtIndex(0)), nullptr);
    stepFrames(1);
    const int width = int(director->winSizeInPixels().width), height = int(director->winSizeInPixels().height);
    for (auto [x, y] : {std::pair{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}, {width / 2, 7}}) {
      expectPixel(x, y, kBackdrop);
    }
    CCAlertLayer::removeAlertFromNode(alert.get());
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
  }
  platform::Device::configure(saved);
}

TEST_F(CCAlertLayerTest, ShowsNothingWithoutANameAParentOrALayout) {
  struct Case {
    const char* what;
    std::string file;
    bool withParent;
    const char* logLine;  // null: nothing logged about it
  };
  const Case cases[] = {
      {"no file name", "", true, nullptr},
      {"no parent", kAlertFile, false, nullptr},
      {"a layout the index lacks", "9-None.bmml", true,
       "Tessarin: CCAlertLayer#showAlert:parentNode:showModal:labelInfo:buttonInfo: fileName = 9-None.bmml has no "
       "layout, nothing shown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    logCapture->clear();
    EXPECT_EQ(CCAlertLayer::showAlert(c.file, c.withParent ? screen.get() : nullptr), nullptr);
    EXPECT_EQ(alertsOnScreen(), 0u);
    if (c.logLine) {
      EXPECT_TRUE(logged(c.logLine));
    } else {
      EXPECT_FALSE(logCapture->contains("CCAlertLayer#"));
    }
  }
}

// What the layout's creators hand the alert: a caption of the call's
// dictionaries replaces the control's own before the screen hears of it; an
// entry for another control changes nothing.
TEST_F(CCAlertLayerTest, CaptionsAreReplacedBeforeTheScreenHearsOfThem) {
  platform::Image grey{40, 20, {}};
  grey.rgba.assign(40 * 20 * 4, 128);
  ASSERT_TRUE(platform::writePng(package->write("grey.png", ""), grey));
  const CCAlertLayer::TextDic buttonTexts{{"button_ok", "Play again"}, {"label_score", "not a label text"}};
  const CCAlertLayer::TextDic labelTexts{{"label_title", "Red wins"}, {"button_back", "not a button text"}};
  Ptr<CCAlertLayer> alert = CCAlertLayer::showAlert(kAlertFile, screen.get(), &labelTexts, &buttonTexts);
  ASSERT_NE(alert, nullptr);
  alert->setLabelInfoDic(&labelTexts);
  alert->setButtonInfoDic(&buttonTexts);

  const ccColor3B white{255, 255, 255};
  const ccColor4B shadow{0, 0, 0, 255};
  auto button = [&](const char* caption) {
    Ptr<CCMenuItemButton> made = CCMenuItemButton::itemWithNormalImage("grey.png", "");
    made->initLabel(caption, kFont, 12, white, white, white, shadow, shadow);
    return made;
  };
  auto label = [&](const char* text) {
    return CCShadowLabel::labelWithString(text, kFont, 12, CGSizeMake(0, -1), shadow, white);
  };
  gEvents.clear();
  alert->onButtonCreated(button("OK").get(), "button_ok");
  alert->onButtonCreated(button("Back").get(), "button_back");
  alert->onLabelCreated(label("Game over").get(), std::string("label_title"));
  alert->onLabelCreated(label("Score").get(), std::string("label_score"));
  alert->onLabelCreated(label("Nameless").get(), std::nullopt);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"button button_ok: Play again", "button button_back: Back",
                                               "label label_title: Red wins", "label label_score: Score",
                                               "label (none): Nameless"}));
}

}  // namespace
