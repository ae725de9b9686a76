// Pop-ups built from layout files over a running screen, driven by real
// touches through the GL view: the alert swallows every touch its own buttons
// leave, its layout buttons and radio items reach the screen (the click
// announced first), a handler closes it from a button nested in it, the call's
// captions replace the layout's own, custom data reaches the screen, the
// layout pops in with an elastic scale, the backdrop covers the window, a
// panel image centres the layout, and a layout that cannot be built shows
// nothing.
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
#include "ClickMonitor.h"
#include "LayoutPackage.h"
#include "Platforms/CCTouchDispatcher.h"
#include "Support/CCArray.h"
#include "Support/CGPointExtension.h"
#include "platform/Device.h"
#include "platform/ImageIO.h"
#include "platform/NotificationCenter.h"
#include "support/DirectorTestFixture.h"
#include "support/TouchInjector.h"

using platform::Ptr;
using screenkittest::control;
using screenkittest::mockup;

namespace {

std::vector<std::string> gEvents;

// The screen an alert is shown over: a touch layer with the registered click
// handlers "onOkClick:" and "onBackClick:", which, when asked, close the alert
// their sender is in. It records the creation, custom-data and radio
// callbacks it gets, with the caption at that moment.
class AlertScreen : public CCLayer, public BalsamiqReaderDelegate {
 public:
  OBJECT_DECLARE_CLASS(AlertScreen)
  static Ptr<AlertScreen> node() { return create<AlertScreen>(); }

  void onOkClick(CCMenuItem* sender) {
    gEvents.push_back("onOkClick");
    if (closesAlert) CCAlertLayer::removeAlertFromNode(sender);
    if (opensNext) CCAlertLayer::showAlert(opensNext, this, 0);
  }
  void onBackClick(CCMenuItem* sender) {
    gEvents.push_back("onBackClick");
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
  // Never called for an alert's layout: the alert does not pass it on.
  void onFontSizeCreated(float, ccColor3B, const std::string& name) override { gEvents.push_back("font size " + name); }
  void onLinkPathData(const std::string& link, const std::string& name) override {
    gEvents.push_back("link " + name + ": " + link);
  }
  void onAdmobIDData(const std::string& admobID, const std::string& name) override {
    gEvents.push_back("admob " + name + ": " + admobID);
  }
  bool onRadioItemSelected(CCMenuItem* item, const std::string& info) override {
    gEvents.push_back("selected " + info);
    if (closesAlert) CCAlertLayer::removeAlertFromNode(item);
    return true;
  }

  bool closesAlert = false;
  const char* opensNext = nullptr;  // the layout "onOkClick:" shows next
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
  c.addMethod(platform::Purpose::ClickHandler, "onBackClick:", &AlertScreen::onBackClick);
})
OBJECT_DEFINE_CLASS(LookingLayer, CCLayer)

namespace {

// A window-sized alert layout with a button "Ok" (caption "OK") centred at
// (160, 240) and a switch "switch_Back" centred at (160, 320), and one with no
// controls.
const char* const kAlertFile = "0-alert-test.bmml";
const char* const kEmptyAlertFile = "0-alert-empty.bmml";
const std::string kModal = control("ModalScreen", "x=\"0\" y=\"0\" w=\"320\" h=\"480\"");

std::string geometry(int x, int y, int w, int h) {
  return "x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" w=\"" + std::to_string(w) + "\" h=\"" +
         std::to_string(h) + "\"";
}

// An Image control: a picture ("image_..." or no name), a radio item
// ("radio_...") or a button.
std::string imageControl(const std::string& customID, const std::string& src, const std::string& where,
                         const std::string& more = "") {
  const std::string id = customID.empty() ? "" : "<customID>" + customID + "</customID>";
  return control("Image", where, id + "<src>" + src + "</src>" + more);
}

std::string labelControl(const std::string& customID, const std::string& text, const std::string& where,
                         const std::string& more = "") {
  const std::string id = customID.empty() ? "" : "<customID>" + customID + "</customID>";
  return control("Label", where, id + "<text>" + text + "</text>" + more);
}

// A customData property holding the entries, escaped as the mock-up tool
// stores them.
std::string customData(const std::string& entries) {
  std::string escaped;
  for (char c : "<DATA>" + entries + "</DATA>") escaped += c == '<' ? "%253C" : c == '>' ? "%253E" : std::string(1, c);
  return "<customData>" + escaped + "</customData>";
}

const std::string kOkButton = imageControl("Ok", "ok-normal.png", geometry(140, 230, 40, 20), "<text>OK</text>");
const std::string kBackSwitch = imageControl("switch_Back", "back-off.png", geometry(140, 150, 40, 20));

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
// alert layouts are window-sized mock-ups, so after the entrance menu
// coordinates are window coordinates: (x, y) is under view point (x, 480 - y),
// and a mock-up point (x, y) is under view point (x, y).
class CCAlertLayerTest : public testsupport::DirectorTestFixture {
 protected:
  void SetUp() override {
    DirectorTestFixture::SetUp();
    if (HasFatalFailure()) return;
    gEvents.clear();
    package.emplace();
    png("Ludo/ok-normal.png", {0, 0, 255, 255}, 40, 20);
    png("Ludo/radio.png", {0, 255, 0, 255}, 40, 40);
    png("Ludo/panel.png", {255, 0, 0, 255}, 200, 100);
    png("Ludo/back-off.png", {255, 255, 255, 255}, 40, 20);
    png("Ludo/back-on.png", {255, 0, 0, 255}, 40, 20);
    writeLayout(kAlertFile, kOkButton + kBackSwitch);
    writeLayout(kEmptyAlertFile, "");
    writeLayout(kLayoutFile, "");
    package->index();
    platform::NotificationCenter::defaultCenter().addObserver(
        this, kOnClickEventNotification, [](const platform::Notification&) { gEvents.push_back("notification"); });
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
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    director->stopAnimation();
    if (scene) scene->removeAllChildrenWithCleanup(true);
    touches.reset();
    screen.reset();
    scene.reset();
    package.reset();
    DirectorTestFixture::TearDown();
    gEvents.clear();
  }

  // Shows the alert with its "Ok" button at full size.
  CCAlertLayer* showWithOkButton() {
    Ptr<CCAlertLayer> alert = CCAlertLayer::showAlert(kAlertFile, screen.get(), 0);
    stepFrames(2);
    return alert.get();
  }

  // A solid PNG below the package, `width` x `height` points on this retina
  // screen.
  void png(const std::string& name, testsupport::Rgba colour, int width, int height) const {
    platform::Image image{2 * width, 2 * height, {}};
    for (int i = 0; i < 4 * width * height; ++i) image.rgba.insert(image.rgba.end(), colour.begin(), colour.end());
    ASSERT_TRUE(platform::writePng(package->write(name, ""), image));
  }

  // (Re)writes a window-sized layout with these controls; the index, made
  // once in SetUp, finds it again.
  void writeLayout(const std::string& name, const std::string& controls) const {
    package->write("Ludo/" + name, mockup(kModal + controls));
  }
  // The layout each test writes for itself.
  static constexpr const char* kLayoutFile = "0-alert-layout.bmml";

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
      {"on the alert's button", 160, 240, {"looked", "notification", "onOkClick"}},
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
  Ptr<CCAlertLayer> second = CCAlertLayer::showAlert(kEmptyAlertFile, screen.get(), 0);
  ASSERT_NE(second, nullptr);
  stepFrames(2);
  gEvents.clear();
  touches->tap(160, 240);  // over the first alert's button: the second alert takes it
  EXPECT_EQ(gEvents, (std::vector<std::string>{"looked"}));
}

// The handler closes the alert from within the click of its layout button or
// switch, while the entrance still runs: held elsewhere, the alert is seen
// taken off with cleanup; owned by the screen alone, it goes away within the
// click.
TEST_F(CCAlertLayerTest, AButtonHandlerClosesTheAlertItIsIn) {
  screen->closesAlert = true;
  struct Case {
    const char* control;
    float y;  // view point (160, y)
    const char* handler;
    bool heldElsewhere;
  };
  const Case cases[] = {
      {"button, held elsewhere", 240, "onOkClick", true},
      {"button, owned by the screen", 240, "onOkClick", false},
      {"switch, held elsewhere", 160, "onBackClick", true},
      {"switch, owned by the screen", 160, "onBackClick", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    const bool heldElsewhere = c.heldElsewhere;
    Ptr<CCAlertLayer> held(showWithOkButton());
    ASSERT_NE(held, nullptr);
    Ptr<CCBalsamiqLayer> layout(layoutOf(held.get()));
    layout->runAction(CCAlertLayer::getShowAction(CCAlertLayer::kShowTypePopIn).get());
    stepFrames(1);
    if (!heldElsewhere) {
      held.reset();
      layout.reset();
    }
    gEvents.clear();
    touches->tap(160, c.y);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"looked", "notification", c.handler}));
    EXPECT_EQ(alertsOnScreen(), 0u);
    if (heldElsewhere) {
      EXPECT_EQ(held->parent(), nullptr);
      EXPECT_EQ(CCDirector::sharedDirector()->actionManager()->numberOfRunningActionsInTarget(layout.get()), 0u);
    }
    // Nothing of the alert is asked for touches any more.
    held.reset();
    layout.reset();
    gEvents.clear();
    touches->tap(160, c.y);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"looked", "screen touched"}));
  }
}

// One click closes its alert and opens the next over the same spot: the next
// alert takes the following touches, not the one that opened it.
TEST_F(CCAlertLayerTest, AHandlerMayCloseItsAlertAndOpenTheNext) {
  ASSERT_NE(showWithOkButton(), nullptr);
  screen->closesAlert = true;
  screen->opensNext = kAlertFile;
  for (int click = 0; click < 2; ++click) {
    SCOPED_TRACE(click);
    gEvents.clear();
    touches->tap(160, 240);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"looked", "notification", "onOkClick", "button Ok: OK"}));
    EXPECT_EQ(alertsOnScreen(), 1u);
    stepFrames(2);
  }
  screen->opensNext = nullptr;
  touches->tap(160, 240);
  EXPECT_EQ(alertsOnScreen(), 0u);
}

TEST_F(CCAlertLayerTest, FindsTheNearestAlertAtOrAboveANode) {
  Ptr<CCAlertLayer> outer = CCAlertLayer::showAlert(kAlertFile, screen.get(), 0);
  ASSERT_NE(outer, nullptr);
  Ptr<CCNode> inOuter = CCNode::node();
  layoutOf(outer.get())->addChild(inOuter.get());
  Ptr<CCAlertLayer> inner = CCAlertLayer::showAlert(kEmptyAlertFile, inOuter.get(), 0);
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

// What the layout's controls hand the screen through the alert: a caption of
// the call's dictionaries replaces the control's own before the screen hears
// of it; an entry meant for another kind of control, or for none, changes
// nothing.
TEST_F(CCAlertLayerTest, CaptionsOfTheCallReplaceTheLayoutsOwnBeforeTheScreenHearsOfThem) {
  writeLayout(kLayoutFile, kOkButton +
                               imageControl("Back", "ok-normal.png", geometry(0, 0, 40, 20), "<text>Back</text>") +
                               labelControl("Ok", "Title", geometry(0, 100, 200, 30)) +
                               labelControl("label_title", "Game over", geometry(0, 150, 200, 30)) +
                               labelControl("label_score", "Score", geometry(0, 200, 200, 30)) +
                               labelControl("", "Nameless", geometry(0, 250, 200, 30)));
  struct Case {
    const char* what;
    bool withTexts;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"the layout's own",
       false,
       {"button Ok: OK", "button Back: Back", "label Ok: Title", "label label_title: Game over",
        "label label_score: Score", "label (none): Nameless"}},
      {"the call's",
       true,
       {"button Ok: Play again", "button Back: Back", "label Ok: Title", "label label_title: Red wins",
        "label label_score: Score", "label (none): Nameless"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CCAlertLayer::TextDic buttonTexts{{"Ok", "Play again"}, {"label_score", "not a label text"}, {"None", "?"}};
    const CCAlertLayer::TextDic labelTexts{{"label_title", "Red wins"}, {"Back", "not a button text"}, {"None", "?"}};
    gEvents.clear();
    Ptr<CCAlertLayer> alert = CCAlertLayer::showAlert(kLayoutFile, screen.get(), c.withTexts ? &labelTexts : nullptr,
                                                      c.withTexts ? &buttonTexts : nullptr);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(gEvents, c.events);
    CCAlertLayer::removeAlertFromNode(alert.get());
  }
}

// A button whose layout text is empty still has a caption, which the call's
// captions fill; a button without a text has none to fill.
TEST_F(CCAlertLayerTest, AnEmptyButtonTextIsACaptionTheCallCanFill) {
  writeLayout(kLayoutFile, imageControl("Ok", "ok-normal.png", geometry(140, 230, 40, 20), "<text></text>") +
                               imageControl("Back", "ok-normal.png", geometry(0, 0, 40, 20)));
  const CCAlertLayer::TextDic buttonTexts{{"Ok", "Play again"}, {"Back", "Back"}};
  gEvents.clear();
  logCapture->clear();
  Ptr<CCAlertLayer> alert = CCAlertLayer::showAlert(kLayoutFile, screen.get(), nullptr, &buttonTexts);
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"button Ok: Play again", "button Back: "}));
  auto* ok = dynamic_cast<CCMenuItemButton*>(menuOf(alert.get())->children()->objectAtIndex(0));
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(ok->label(), nullptr);
  EXPECT_EQ(ok->text(), "Play again");
  EXPECT_EQ(logCapture->count("Tessarin: CCMenuItemButton#setText label is nil"), 1);

  // Without the call's captions the empty one stays empty.
  CCAlertLayer::removeAlertFromNode(alert.get());
  gEvents.clear();
  alert = CCAlertLayer::showAlert(kLayoutFile, screen.get(), 0);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"button Ok: ", "button Back: "}));
  ok = dynamic_cast<CCMenuItemButton*>(menuOf(alert.get())->children()->objectAtIndex(0));
  ASSERT_NE(ok, nullptr);
  EXPECT_NE(ok->label(), nullptr);
  CCAlertLayer::removeAlertFromNode(alert.get());
}

// The LINK and ADMOBID entries of any control's custom data reach the screen
// with the control's name.
TEST_F(CCAlertLayerTest, CustomDataLinksReachTheScreen) {
  writeLayout(kLayoutFile, imageControl("Ok", "ok-normal.png", geometry(0, 0, 40, 20),
                                        customData("<LINK>http://example.org/more</LINK>")) +
                               imageControl("image_logo", "panel.png", geometry(0, 100, 200, 100),
                                            customData("<ADMOBID>ca-app-pub-1</ADMOBID>")) +
                               labelControl("label_ad", "Free games", geometry(0, 300, 200, 30),
                                            customData("<LINK>more.html</LINK><ADMOBID>ca-app-pub-2</ADMOBID>")));
  gEvents.clear();
  ASSERT_NE(CCAlertLayer::showAlert(kLayoutFile, screen.get(), 0), nullptr);
  EXPECT_EQ(gEvents, (std::vector<std::string>{
                         "link Ok: http://example.org/more", "button Ok: ", "admob image_logo: ca-app-pub-1",
                         "link label_ad: more.html", "admob label_ad: ca-app-pub-2", "label label_ad: Free games"}));
}

// Radio items of an alert report to the screen itself, at once for the
// remembered choice and then for each tap, the click announced first; a
// screen may close the alert from its radio callback.
TEST_F(CCAlertLayerTest, RadioItemsReportToTheScreen) {
  writeLayout(kLayoutFile, imageControl("radio_seat_1", "radio.png", geometry(0, 400, 40, 40)) +
                               imageControl("radio_seat_2", "radio.png", geometry(50, 400, 40, 40)));
  gEvents.clear();
  ASSERT_NE(CCAlertLayer::showAlert(kLayoutFile, screen.get(), 0), nullptr);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"selected radio_seat_1"}));
  stepFrames(2);
  gEvents.clear();
  touches->tap(70, 420);  // radio_seat_2
  touches->tap(20, 420);  // radio_seat_1
  EXPECT_EQ(gEvents, (std::vector<std::string>{"looked", "notification", "selected radio_seat_2", "looked",
                                               "notification", "selected radio_seat_1"}));

  screen->closesAlert = true;
  gEvents.clear();
  touches->tap(70, 420);
  EXPECT_EQ(alertsOnScreen(), 0u);
  touches->tap(70, 420);
  EXPECT_EQ(gEvents,
            (std::vector<std::string>{"looked", "notification", "selected radio_seat_2", "looked", "screen touched"}));
}

// A panel image "image_background" of 200 x 100 on the 320 x 480 layout gives
// the start coordinate (60, 190): the panel is drawn centred over the
// backdrop, and a button at (10, 10) of the mock-up is under view point
// (90, 210).
TEST_F(CCAlertLayerTest, APanelImageCentresTheAlertLayout) {
  const testsupport::Rgba kBackdrop{0, 0, 200, 255};
  const testsupport::Rgba kPanel{255, 0, 0, 255};
  png("UI-Common/0-Common/0-alert-background.png", kBackdrop, 4, 4);
  writeLayout(kLayoutFile, imageControl("image_background", "panel.png", geometry(0, 0, 200, 100)) +
                               imageControl("Ok", "ok-normal.png", geometry(10, 10, 40, 20)));
  Ptr<CCAlertLayer> alert = CCAlertLayer::showAlert(kLayoutFile, screen.get(), 0);
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(layoutOf(alert.get())->sceneStartCoordinate().x, 60);
  EXPECT_EQ(layoutOf(alert.get())->sceneStartCoordinate().y, 190);
  stepFrames(2);
  struct Pixel {
    int x, y;  // GL pixels, from the bottom left
    testsupport::Rgba colour;
  };
  const Pixel pixels[] = {
      {2 * 62, 2 * 192, kPanel},     {2 * 258, 2 * 288, kPanel},    {2 * 58, 2 * 240, kBackdrop},
      {2 * 262, 2 * 240, kBackdrop}, {2 * 160, 2 * 188, kBackdrop}, {2 * 160, 2 * 292, kBackdrop},
  };
  for (const Pixel& p : pixels) expectPixel(p.x, p.y, p.colour);
  struct Case {
    float x, y;  // view points
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {90, 210, {"looked", "notification", "onOkClick"}}, {160, 240, {"looked"}},  // on the panel only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    gEvents.clear();
    touches->tap(c.x, c.y);
    EXPECT_EQ(gEvents, c.events);
  }
}

}  // namespace
