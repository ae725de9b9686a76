// Image controls of a layout, built from generated images: pictures scaled to
// their control, buttons with their pressed, disabled and caption looks and
// their delayed enabling, switches in menus of their own, radio items in their
// groups; clicks announced by "OnClickEventNotification" before the screen's
// handler runs; faults of the app's own layouts assert, those of a downloaded
// layout skip the control with a log line.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BalsamiqReaderDelegate.h"
#include "CCBalsamiqLayer.h"
#include "CCLabelFX/CCShadowLabel.h"
#include "CCMenu.h"
#include "CCMenuEX/CCMenuEX.h"
#include "CCMenuEX/CCMenuItemButton.h"
#include "CCScene.h"
#include "CCSprite.h"
#include "ClickMonitor.h"
#include "LayoutPackage.h"
#include "RadioManager.h"
#include "Support/CCArray.h"
#include "platform/Assert.h"
#include "platform/Image.h"
#include "platform/ImageIO.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/DirectorTestFixture.h"
#include "support/TempDir.h"
#include "support/TouchInjector.h"

using platform::Ptr;
using screenkittest::control;
using screenkittest::mockup;
using testsupport::Rgba;

namespace {

// A screen with the click handlers "onOkClick:", "onStartClick:",
// "onBackMusicClick:" and "onBackClick:"; it records the calls (and the click notifications) in
// order, the nodes it is handed by name, and takes its radio choices.
class ImageScreen : public CCNode, public BalsamiqReaderDelegate {
 public:
  // Paired with OBJECT_DEFINE_CLASS below, which registers the four handlers as click handlers.
  // The layer looks handlers up by name: a control named "Cancel" fails because no
  // "onCancelClick:" is registered.
  OBJECT_DECLARE_CLASS(ImageScreen)
  void onOkClick(CCMenuItem* sender) { record("onOkClick:", sender); }
  void onStartClick(CCMenuItem* sender) { record("onStartClick:", sender); }
  void onBackMusicClick(CCMenuItem* sender) { record("onBackMusicClick:", sender); }
  void onBackClick(CCMenuItem* sender) { record("onBackClick:", sender); }

  // Each creation callback records the control's customID with its node, in build order. A control
  // without a customID is recorded under "". Radio items never arrive here.
  void onImageCreated(CCSprite* sprite, const std::string& name) override { nodes.push_back({name, sprite}); }
  void onItemCreated(CCMenuItemToggle* item, const std::string& name) override { nodes.push_back({name, item}); }
  void onButtonCreated(CCMenuItemButton* button, const std::string& name) override { nodes.push_back({name, button}); }
  // This is also called during the build, once per group for its remembered or first choice. It
  // runs afterCall, so a test can drop the layer from inside a radio selection.
  bool onRadioItemSelected(CCMenuItem*, const std::string& info) override {
    calls.push_back("selected " + info);
    if (afterCall) afterCall();
    return true;
  }

  // Linear search that returns the first node recorded under the name, or nullptr. With duplicate
  // names the earliest build wins.
  CCNode* node(const std::string& name) const {
    for (const auto& [n, node] : nodes) {
      if (n == name) return node;
    }
    return nullptr;
  }

  // Handler selectors, "selected <key>" entries and the fixture's "notification" entries, all in
  // one vector, so tests can check the order of announcement and handler.
  std::vector<std::string> calls;
  // One entry per handler call. Radio callbacks add none, so its size counts handler calls only.
  std::vector<CCMenuItem*> senders;
  // Run after each handler and radio callback (a screen that leaves mid-click).
  std::function<void()> afterCall;
  // Cleared by tests between builds, because every build appends to it.
  std::vector<std::pair<std::string, CCNode*>> nodes;

 private:
  // Shared by the four handlers. It appends the call before running afterCall, so the entry
  // survives a handler that tears the layer down.
  void record(const std::string& call, CCMenuItem* sender) {
    calls.push_back(call);
    senders.push_back(sender);
    if (afterCall) afterCall();
  }
};

}  // namespace

// The control name becomes the selector "on" + name + "Click:". "Ok" maps to "onOkClick:", and
// "switch_BackMusic" maps to "onBackMusicClick:".
OBJECT_DEFINE_CLASS(ImageScreen, CCNode, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::ClickHandler, "onOkClick:", &ImageScreen::onOkClick);
  c.addMethod(platform::Purpose::ClickHandler, "onStartClick:", &ImageScreen::onStartClick);
  c.addMethod(platform::Purpose::ClickHandler, "onBackMusicClick:", &ImageScreen::onBackMusicClick);
  c.addMethod(platform::Purpose::ClickHandler, "onBackClick:", &ImageScreen::onBackClick);
})

namespace {

const Rgba kWhite{255, 255, 255, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kGreen{0, 255, 0, 255};

// Prepended to every layout by build, so each layer is 320 x 480 points with y measured down from
// its top.
const std::string kModal = control("ModalScreen", "x=\"0\" y=\"0\" w=\"320\" h=\"480\"");

// An Image control at (x, y) of size w x h.
std::string image(const std::string& customID, const std::string& src, int x, int y, int w, int h,
                  const std::string& more = "", int zOrder = 1) {
  // The zOrder is always written, defaulting to 1, so tests can compare z orders of controls that
  // do not set one.
  const std::string geometry = "x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" w=\"" +
                               std::to_string(w) + "\" h=\"" + std::to_string(h) + "\" zOrder=\"" +
                               std::to_string(zOrder) + "\"";
  // An empty customID leaves the element out entirely. The node is then recorded under "".
  const std::string id = customID.empty() ? "" : "<customID>" + customID + "</customID>";
  // Extra properties such as customData or a text element follow the src element verbatim.
  return control("Image", geometry, id + "<src>" + src + "</src>" + more);
}

// A customData property holding the entries, escaped as the mock-up tool
// stores them.
std::string customData(const std::string& entries) {
  // Only angle brackets are escaped; every other character is copied as is. For example,
  // "<ANI>2</ANI>" becomes "%253CDATA%253E%253CANI%253E2%253C/ANI%253E%253C/DATA%253E".
  std::string escaped;
  for (char c : "<DATA>" + entries + "</DATA>") {
    escaped += c == '<' ? "%253C" : c == '>' ? "%253E" : std::string(1, c);
  }
  return "<customData>" + escaped + "</customData>";
}

class CCBalsamiqLayerImageTest : public testsupport::DirectorTestFixture {
 protected:
  // The base SetUp must run first because it creates the director and view used below. A fatal
  // failure there returns before they are touched.
  void SetUp() override {
    DirectorTestFixture::SetUp();
    if (HasFatalFailure()) return;
    package.emplace();
    screen = platform::makeObject<ImageScreen>();
    scene = CCScene::node();
    director->runWithScene(scene.get());
    // The observer writes into screen->calls, so the notification and the handler land in the same
    // ordered list.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, kOnClickEventNotification,
        [this](const platform::Notification&) { screen->calls.push_back("notification"); });
  }
  // The observer is removed first, so no notification reaches a screen being released. The scene
  // is released before the screen and package, then the base TearDown runs last.
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // Cleanup stops the buttons' frame animations, which keep them alive.
    if (scene) scene->removeAllChildrenWithCleanup(true);
    scene.reset();
    screen.reset();
    package.reset();
    DirectorTestFixture::TearDown();
  }

  // A solid PNG in the package's "Ludo" folder, `width` x `height` points
  // on this retina screen.
  void png(const std::string& name, Rgba colour, int width, int height) const {
    // Pixels are twice the point size. A 40 x 20 point image is 80 x 40 pixels, 3200 pixels of 4
    // bytes each, which is why the loop runs 4 * width * height times.
    platform::Image img{2 * width, 2 * height, {}};
    for (int i = 0; i < 4 * width * height; ++i) img.rgba.insert(img.rgba.end(), colour.begin(), colour.end());
    // An ASSERT in this void helper only returns from png, so callers keep running after a write
    // failure.
    ASSERT_TRUE(platform::writePng(package->write("Ludo/" + name, ""), img));
  }

  // Indexes the package once: indexing a folder again finds its names
  // already there.
  void indexOnce() const {
    // The layer's globals hold the index once made, so a second build in the same test skips
    // re-indexing.
    if (!CCBalsamiqLayer::globals().bmmlAndPathDic()) package->index();
  }

  // Writes the layout into the package's "Ludo" folder and builds it.
  Ptr<CCBalsamiqLayer> build(const std::string& controls) {
    package->write("Ludo/screen.bmml", mockup(kModal + controls));
    indexOnce();
    // The screen serves both as the target of click handlers and as the delegate told of each
    // created node.
    return CCBalsamiqLayer::layerWithBalsamiqFile("screen.bmml", screen.get(), screen.get());
  }

  // The same layout found through a house-ad folder.
  Ptr<CCBalsamiqLayer> buildDownloaded(const std::string& controls, const testsupport::TempDir& ad) {
    // The layout goes into the ad folder's resources rather than the package. The layer then
    // reports it as a downloaded layout.
    ad.write("resources/7-Ad.bmml", mockup(kModal + controls));
    indexOnce();
    // deleteAdDir runs before setBalsamiqAdDir, and both run after indexing, so the package index
    // is already in place when the ad folder is set.
    CCBalsamiqLayer::deleteAdDir(ad.path());
    CCBalsamiqLayer::setBalsamiqAdDir();
    return CCBalsamiqLayer::layerWithBalsamiqFile("7-Ad.bmml", screen.get(), screen.get());
  }

  // Puts the layer on the screen and draws a frame.
  void show(CCBalsamiqLayer* layer) {
    // Adding the layer to the running scene runs its onEnter. The drawn frame is what expectPixel
    // reads.
    scene->addChild(layer);
    director->drawScene();
  }

  // Returns the first CCMenuEX child. A switch's plain CCMenu fails the cast and is passed over.
  // Returns nullptr when the layer has no such menu.
  CCMenuEX* menuOf(CCBalsamiqLayer* layer) const {
    for (unsigned i = 0; i < layer->children()->count(); ++i) {
      if (auto* menu = dynamic_cast<CCMenuEX*>(layer->children()->objectAtIndex(i))) return menu;
    }
    return nullptr;
  }

  // Held in an optional so the package lives from SetUp to TearDown and is destroyed before the
  // director.
  std::optional<screenkittest::LayoutPackage> package;
  Ptr<ImageScreen> screen;
  Ptr<CCScene> scene;
};

TEST_F(CCBalsamiqLayerImageTest, EachKindTakesItsGeometryAndGoesWhereItBelongs) {
  png("logo.png", kRed, 200, 80);
  png("plain.png", kRed, 100, 40);
  png("ok-normal.png", kBlue, 50, 20);
  png("radio.png", kGreen, 40, 40);
  png("music-off.png", kWhite, 50, 20);
  png("music-on.png", kRed, 50, 20);
  // Control rectangles are in points from the top left. Images are sized so each case below
  // exercises a different scale.
  Ptr<CCBalsamiqLayer> layer = build(
      image("image_logo", "logo.png", 10, 20, 100, 40, customData("<ANGLE>30</ANGLE>"), 3) +
      image("", "plain.png", 0, 100, 100, 40) + image("Ok", "ok-normal.png", 100, 200, 100, 20, "", 5) +
      image("radio_player1_1", "radio.png", 0, 300, 40, 40) + image("radio_player1_2", "radio.png", 50, 300, 40, 40) +
      image("switch_BackMusic", "music-off.png", 200, 400, 100, 40, "", 2));
  ASSERT_NE(layer, nullptr);
  CCMenuEX* menu = menuOf(layer.get());
  ASSERT_NE(menu, nullptr);

  struct Case {
    const char* name;
    CGPoint position;
    float scaleX, scaleY, rotation;
    int zOrder;
    bool inMenu;  // the layer's menu, else the layer itself
  };
  // The position is the control's middle with y flipped. The logo at (10, 20) of size 100 x 40 has
  // its middle at (60, 40), so y is 480 - 40 = 440, and its ANGLE of 30 becomes the rotation. The
  // plain image has its middle at (50, 120), giving y 360. Ok is a 50 x 20 image in a 100 x 20
  // control, so scaleX is 2 and scaleY 1, with its middle at (150, 210), giving y 270.
  const Case cases[] = {
      {"image_logo", {60, 440}, 0.5f, 0.5f, 30, 3, false},  // 200 x 80 image in a 100 x 40 control
      {"", {50, 360}, 1, 1, 0, 1, false},                   // same size: unscaled
      {"Ok", {150, 270}, 2, 1, 0, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCNode* node = screen->node(c.name);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->position().x, c.position.x);
    EXPECT_EQ(node->position().y, c.position.y);
    EXPECT_FLOAT_EQ(node->scaleX(), c.scaleX);
    EXPECT_FLOAT_EQ(node->scaleY(), c.scaleY);
    EXPECT_FLOAT_EQ(node->rotation(), c.rotation);
    EXPECT_EQ(node->zOrder(), c.zOrder);
    // Buttons go into the shared menu; pictures are added straight to the layer.
    EXPECT_EQ(node->parent(), c.inMenu ? static_cast<CCNode*>(menu) : layer.get());
  }
  // The menu rises to the highest z order of its buttons.
  EXPECT_EQ(menu->zOrder(), 5);

  // The switch: unscaled, alone in a plain menu of its own at the control's
  // middle, "off" first.
  auto* toggle = dynamic_cast<CCMenuItemToggle*>(screen->node("switch_BackMusic"));
  ASSERT_NE(toggle, nullptr);
  auto* switchMenu = dynamic_cast<CCMenu*>(toggle->parent());
  ASSERT_NE(switchMenu, nullptr);
  EXPECT_EQ(dynamic_cast<CCMenuEX*>(switchMenu), nullptr);
  EXPECT_EQ(switchMenu->parent(), layer.get());
  EXPECT_EQ(switchMenu->children()->count(), 1u);
  EXPECT_EQ(switchMenu->zOrder(), 2);
  // The control (200, 400, 100, 40) has its middle at (250, 420), so y is 480 - 420 = 60. The
  // switch stays unscaled although its 50 x 20 image is smaller than the control.
  EXPECT_EQ(switchMenu->position().x, 250);
  EXPECT_EQ(switchMenu->position().y, 60);
  EXPECT_EQ(toggle->scaleX(), 1);
  EXPECT_EQ(toggle->subItems()->count(), 2u);
  // Index 0 is the item built from music-off.png. music-on.png supplies index 1.
  EXPECT_EQ(toggle->selectedIndex(), 0u);

  // The radio items: in the menu, in one group, no creation callback.
  ASSERT_EQ(layer->groupAndRadioDic().size(), 1u);
  const RadioManager& group = *layer->groupAndRadioDic().at("player1");
  ASSERT_EQ(group.infoAndItemDic().size(), 2u);
  for (const auto& [key, item] : group.infoAndItemDic()) {
    SCOPED_TRACE(key);
    EXPECT_EQ(item->parent(), menu);
    EXPECT_EQ(screen->node(key), nullptr);
  }
  EXPECT_EQ(group.delegate(), static_cast<RadioManagerDelegate*>(screen.get()));
  // radio_player1_2 starts at x 50 and is 40 wide, so its middle is at 70.
  EXPECT_EQ(group.infoAndItemDic().at("radio_player1_2")->position().x, 70);

  // Drawn: the picture scaled into its control, the switch in its "off" look.
  show(layer.get());
  // Pixel coordinates are twice the point position. The logo's middle (60, 440) reads at (120,
  // 880).
  expectPixel(2 * 60, 2 * 440, kRed);
  expectPixel(2 * 250, 2 * 60, kWhite);
}

TEST_F(CCBalsamiqLayerImageTest, PressedAndDisabledLooksComeFromTheirFilesOrAGreyTint) {
  png("tint-normal.png", kWhite, 40, 20);
  png("own-normal.png", kWhite, 40, 20);
  png("own-press.png", kBlue, 40, 20);
  png("own-disabled.png", kGreen, 40, 20);
  Ptr<CCBalsamiqLayer> layer =
      build(image("Ok", "tint-normal.png", 0, 0, 40, 20) + image("Start", "own-normal.png", 100, 0, 40, 20));
  ASSERT_NE(layer, nullptr);
  show(layer.get());
  struct Case {
    const char* name;
    int x;  // pixel column of the control's middle
    Rgba normal, pressed;
    bool hasDisabled;
  };
  const Case cases[] = {
      {"Ok", 40, kWhite, {128, 128, 128, 255}, false},  // no "-press" file: the normal image tinted
      {"Start", 240, kWhite, kBlue, true},
  };
  // The controls sit at y 0 and are 20 tall, so their middle is 10 from the top: 470 points, or
  // 940 pixels. Ok's middle at x 20 reads at pixel 40, and Start's at x 120 reads at pixel 240.
  const int y = 2 * (480 - 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* button = dynamic_cast<CCMenuItemButton*>(screen->node(c.name));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->disabledImage() != nullptr, c.hasDisabled);
    director->drawScene();
    expectPixel(c.x, y, c.normal);
    // selected() shows the pressed look. unselected() restores it, so the next case starts from
    // the normal look.
    button->selected();
    director->drawScene();
    expectPixel(c.x, y, c.pressed);
    button->unselected();
  }
  auto* start = dynamic_cast<CCMenuItemButton*>(screen->node("Start"));
  // Only Start has a disabled file, which is drawn green while disabled. It is re-enabled
  // afterwards.
  start->setIsEnabled(false);
  director->drawScene();
  expectPixel(240, y, kGreen);
  start->setIsEnabled(true);
}

TEST_F(CCBalsamiqLayerImageTest, TheLanguageVariantOfAnImageIsUsedWhenItExists) {
  // The package's preferred language, "en", is taken by the configuration.
  CCBalsamiqLayer::globals().setBalsamiqConfig(platform::Value(platform::Value::Dictionary{}));
  png("flag.png", kRed, 20, 20);
  png("flagen.png", kBlue, 20, 20);
  png("other.png", kRed, 20, 20);
  Ptr<CCBalsamiqLayer> layer =
      build(image("image_flag", "flag.png", 0, 0, 20, 20) + image("image_other", "other.png", 20, 0, 20, 20));
  ASSERT_NE(layer, nullptr);
  show(layer.get());
  // flag.png is replaced by flagen.png, drawn blue, at pixel 20 (point 10). other.png has no "en"
  // file, so it stays red at pixel 60 (point 30).
  expectPixel(20, 2 * 470, kBlue);
  expectPixel(60, 2 * 470, kRed);
}

TEST_F(CCBalsamiqLayerImageTest, ACaptionKeepsItsSizeHoweverTheButtonIsScaled) {
  png("wide-normal.png", kBlue, 50, 20);
  package->write("Localizable.strings", "\"Start\" = \"Begin\";\n");
  // The "%20" in the stored text is shown as a space, as the "Play now" case checks.
  const std::string caption = "<text>Play%20now</text>";
  Ptr<CCBalsamiqLayer> layer = build(image("Ok", "wide-normal.png", 0, 0, 100, 20, caption) +
                                     image("Start", "wide-normal.png", 0, 100, 50, 20, caption) +
                                     image("Back", "wide-normal.png", 0, 200, 50, 20));
  ASSERT_NE(layer, nullptr);
  struct Case {
    const char* name;
    float buttonX, labelX;
    const char* text;  // empty: no caption
  };
  // Ok stretches its 50-wide image to 100, so scaleX is 2. The label's scaleX of 0.5 cancels that,
  // keeping the caption at its own size. Start is unscaled, and the string table's "Begin" takes
  // the place of its text.
  const Case cases[] = {
      {"Ok", 2, 0.5f, "Play now"},
      {"Start", 1, 1, "Begin"},  // the string table's entry for the name
      {"Back", 1, 1, ""},        // no text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* button = dynamic_cast<CCMenuItemButton*>(screen->node(c.name));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), c.text);
    EXPECT_FLOAT_EQ(button->scaleX(), c.buttonX);
    EXPECT_FLOAT_EQ(button->scaleY(), 1);
    if (!*c.text) {
      EXPECT_EQ(button->label(), nullptr);
      continue;
    }
    ASSERT_NE(button->label(), nullptr);
    EXPECT_FLOAT_EQ(button->label()->scaleX(), c.labelX);
    EXPECT_FLOAT_EQ(button->label()->scaleY(), 1);
  }
}

TEST_F(CCBalsamiqLayerImageTest, ADownloadedButtonGetsNoCaptionLongerThanTheTextLimit) {
  testsupport::TempDir ad;
  // An 80 x 40 pixel white image, 40 x 20 points, matching the control so nothing is scaled.
  platform::Image img{80, 40, std::vector<uint8_t>(80 * 40 * 4, 255)};
  ASSERT_TRUE(platform::writePng(ad.write("resources/ok-normal.png", ""), img));
  // One byte over the limit, the smallest text that is refused.
  const std::string text(CCBalsamiqLayer::kMaxTextBytes + 1, 'W');
  Ptr<CCBalsamiqLayer> layer =
      buildDownloaded(image("Ok", "ok-normal.png", 0, 0, 40, 20, "<text>" + text + "</text>"), ad);
  ASSERT_NE(layer, nullptr);
  auto* button = dynamic_cast<CCMenuItemButton*>(screen->node("Ok"));
  ASSERT_NE(button, nullptr);
  // The button is still created and recorded; only its caption is missing. The log line gives the
  // byte count and the limit.
  EXPECT_EQ(button->label(), nullptr);
  EXPECT_TRUE(logCapture->contains("CCBalsamiqLayer caption of Ok has " + std::to_string(text.size()) +
                                   " bytes of text, over the limit of " +
                                   std::to_string(CCBalsamiqLayer::kMaxTextBytes) + ", control skipped"));
}

TEST_F(CCBalsamiqLayerImageTest, AButtonOfTwoOrMoreFramesCyclesThroughThem) {
  png("anim-normal.png", kBlue, 40, 20);
  png("anim-normal2.png", kRed, 40, 20);
  png("anim-press.png", kGreen, 40, 20);
  // ANI 1 and ANI 2 differ only in frame count. Start's second frame comes from anim-normal2.png.
  Ptr<CCBalsamiqLayer> layer = build(image("Ok", "anim-normal.png", 0, 0, 40, 20, customData("<ANI>1</ANI>")) +
                                     image("Start", "anim-normal.png", 100, 0, 40, 20, customData("<ANI>2</ANI>")));
  ASSERT_NE(layer, nullptr);
  show(layer.get());
  struct Case {
    const char* name;
    int x;
    bool animated;
    Rgba afterHalfASecond;
  };
  const Case cases[] = {{"Ok", 40, false, kBlue}, {"Start", 240, true, kRed}};
  director->startAnimation();
  // With 33 frames counting as 0.55 s, one frame is a sixtieth of a second.
  stepFrames(33);  // 0.55 s
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* button = dynamic_cast<CCMenuItemButton*>(screen->node(c.name));
    ASSERT_NE(button, nullptr);
    // anim-press.png exists, yet the two-frame button gets no pressed image, while the one-frame
    // Ok does.
    EXPECT_EQ(button->selectedImage() == nullptr, c.animated);  // an animated button has no pressed image
    // Ok still shows its single blue frame, while Start has moved on to its red second frame.
    expectPixel(c.x, 2 * 470, c.afterHalfASecond);
  }
}

TEST_F(CCBalsamiqLayerImageTest, ADelayedButtonIsEnabledOnThePlatformClockEvenWhenTheLayerIsGone) {
  png("go-normal.png", kBlue, 40, 20);
  Ptr<CCBalsamiqLayer> layer =
      build(image("Ok", "go-normal.png", 0, 0, 40, 20, customData("<DELAYTIME>3</DELAYTIME>")) +
            image("Start", "go-normal.png", 0, 100, 40, 20));
  ASSERT_NE(layer, nullptr);
  // The owning Ptr keeps the button alive after the layer is released on the next lines.
  Ptr<CCMenuItemButton> delayed(dynamic_cast<CCMenuItemButton*>(screen->node("Ok")));
  auto* immediate = dynamic_cast<CCMenuItemButton*>(screen->node("Start"));
  ASSERT_NE(delayed, nullptr);
  ASSERT_NE(immediate, nullptr);
  EXPECT_FALSE(delayed->isEnabled());
  EXPECT_TRUE(immediate->isEnabled());
  layer.reset();  // the pending enabling keeps the layer

  // 170 frames at 60 per second is 2.83 s, still short of the 3 s DELAYTIME.
  stepFrames(170);  // 2.83 s
  EXPECT_FALSE(delayed->isEnabled());
  // 12 more frames bring the total to 182, or 3.03 s, past the delay.
  stepFrames(12);  // 3.03 s
  EXPECT_TRUE(delayed->isEnabled());
}

TEST_F(CCBalsamiqLayerImageTest, ClicksAreAnnouncedBeforeTheHandlerRuns) {
  png("ok-normal.png", kBlue, 40, 20);
  png("anim.png", kBlue, 40, 20);
  png("music-off.png", kWhite, 40, 20);
  png("music-on.png", kRed, 40, 20);
  Ptr<CCBalsamiqLayer> layer = build(image("Ok", "ok-normal.png", 0, 0, 40, 20) +
                                     image("Start", "anim.png", 100, 0, 40, 20, customData("<ANI>2</ANI>")) +
                                     image("switch_BackMusic", "music-off.png", 200, 0, 40, 20));
  ASSERT_NE(layer, nullptr);
  show(layer.get());
  // Taps are given in points from the top left of the view, like the control rectangles.
  testsupport::TouchInjector touches(view.get());
  struct Case {
    const char* name;
    float x;  // the control's middle, y 10 from the top
    const char* handler;
  };
  const Case cases[] = {
      {"Ok", 20, "onOkClick:"},
      {"Start", 120, "onStartClick:"},  // animated
      {"switch_BackMusic", 220, "onBackMusicClick:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen->calls.clear();
    screen->senders.clear();
    touches.tap(c.x, 10);
    // The notification is always recorded before the handler, for plain, animated and switch items
    // alike.
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"notification", c.handler}));
    ASSERT_EQ(screen->senders.size(), 1u);
    // The sender is the recorded node itself; for the switch that is the toggle.
    EXPECT_EQ(screen->senders[0], screen->node(c.name));
  }
  // The switch shows its "on" state after the click.
  auto* toggle = dynamic_cast<CCMenuItemToggle*>(screen->node("switch_BackMusic"));
  EXPECT_EQ(toggle->selectedIndex(), 1u);
  director->drawScene();
  // The switch spans x 200 to 240, so its middle at point 220 reads at pixel 440, now showing
  // music-on.png's red.
  expectPixel(440, 2 * 470, kRed);
}

TEST_F(CCBalsamiqLayerImageTest, ASwitchWithoutItsOnImageShowsNothingWhenOnAndSwitchesBack) {
  png("music-off.png", kWhite, 40, 20);
  Ptr<CCBalsamiqLayer> layer = build(image("switch_BackMusic", "music-off.png", 0, 0, 40, 20));
  ASSERT_NE(layer, nullptr);
  auto* toggle = dynamic_cast<CCMenuItemToggle*>(screen->node("switch_BackMusic"));
  ASSERT_NE(toggle, nullptr);
  show(layer.get());
  testsupport::TouchInjector touches(view.get());
  // With no "on" image the toggle shows nothing for index 1, leaving the opaque black background.
  const Rgba shown[] = {kWhite, {0, 0, 0, 255}, kWhite};
  for (unsigned tap = 0; tap < 3; ++tap) {
    SCOPED_TRACE(tap);
    // Taps alternate the index 0, 1, 0, so tap % 2 gives the index expected before each tap.
    EXPECT_EQ(toggle->selectedIndex(), tap % 2);
    director->drawScene();
    expectPixel(40, 2 * 470, shown[tap]);
    touches.tap(20, 10);
  }
  // Three taps, each adding the notification and onBackMusicClick:, give six entries.
  EXPECT_EQ(screen->calls.size(), 6u);  // each tap: the notification and the handler
}

TEST_F(CCBalsamiqLayerImageTest, RadioClicksReachEveryGroupAndTheRememberedChoiceIsShown) {
  // Stores index 1 for group player1 before the build. Index 1 is the second item,
  // radio_player1_2.
  platform::UserDefaults::standardUserDefaults().setInteger(1, "Quorvin0player1");
  png("radio.png", kGreen, 40, 40);
  Ptr<CCBalsamiqLayer> layer = build(
      image("radio_player1_1", "radio.png", 0, 0, 40, 40) + image("radio_player1_2", "radio.png", 50, 0, 40, 40) +
      image("radio_player2_1", "radio.png", 0, 100, 40, 40) + image("radio_player2_2", "radio.png", 50, 100, 40, 40));
  ASSERT_NE(layer, nullptr);
  // After the build each group shows its remembered choice (the first item
  // when none is stored).
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"selected radio_player1_2", "selected radio_player2_1"}));
  auto item = [&](const std::string& group, const std::string& key) {
    return layer->groupAndRadioDic().at(group)->infoAndItemDic().at(key).get();
  };
  EXPECT_TRUE(item("player1", "radio_player1_2")->isSelected());
  EXPECT_FALSE(item("player1", "radio_player1_1")->isSelected());

  show(layer.get());
  testsupport::TouchInjector touches(view.get());
  screen->calls.clear();
  // radio_player2_2 spans (50, 100) to (90, 140), so (70, 120) is its middle.
  touches.tap(70, 120);  // radio_player2_2
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"notification", "selected radio_player2_2"}));
  EXPECT_TRUE(item("player2", "radio_player2_2")->isSelected());
  EXPECT_FALSE(item("player2", "radio_player2_1")->isSelected());
  EXPECT_TRUE(item("player1", "radio_player1_2")->isSelected());
  // The click stores player2's new index. player1's stored index is left as it was.
  EXPECT_EQ(platform::UserDefaults::standardUserDefaults().integerForKey("Quorvin0player2"), 1);
  EXPECT_EQ(platform::UserDefaults::standardUserDefaults().integerForKey("Quorvin0player1"), 1);
}

TEST_F(CCBalsamiqLayerImageTest, AScreenMayDropTheLayerFromItsClickHandler) {
  png("ok-normal.png", kBlue, 40, 20);
  png("music-off.png", kWhite, 40, 20);
  png("radio.png", kGreen, 40, 20);
  struct Case {
    const char* name;
    std::string control;
    const char* call;
  };
  const Case cases[] = {
      {"button", image("Ok", "ok-normal.png", 0, 0, 40, 20), "onOkClick:"},
      {"switch", image("switch_BackMusic", "music-off.png", 0, 0, 40, 20), "onBackMusicClick:"},
      {"radio", image("radio_seat_1", "radio.png", 0, 0, 40, 20), "selected radio_seat_1"},
  };
  testsupport::TouchInjector touches(view.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds a fresh layer. The last one is dropped by its own click.
    Ptr<CCBalsamiqLayer> layer = build(c.control);
    ASSERT_NE(layer, nullptr);
    show(layer.get());
    screen->calls.clear();
    // Set only after build and show, so the radio's build-time selection does not drop the layer.
    // The lambda captures this iteration's layer by reference.
    screen->afterCall = [&] {
      layer->removeFromParentAndCleanup(true);
      layer.reset();
    };
    // The radio case taps the item that is already selected. It is still reported through the
    // callback.
    touches.tap(20, 10);
    // Cleared right away, since the lambda refers to a layer that is now gone.
    screen->afterCall = nullptr;
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"notification", c.call}));
    EXPECT_EQ(layer, nullptr);
    // A frame is drawn with the layer gone to check that nothing left behind refers to it.
    director->drawScene();
  }
}

struct FaultCase {
  const char* what;
  std::string control;
  const char* message;
};

// Each case is a control the screen cannot serve. There is a handler it never registered, and
// customIDs with too many '_' parts: "radio_player1_1_2" splits into 4 parts and
// "switch_Back_Music" into 3.
std::vector<FaultCase> faultCases() {
  return {
      {"no handler", image("Cancel", "ok-normal.png", 0, 0, 40, 20),
       "BalsamiqXmlReader#createImage can't find handle onCancelClick: at ImageScreen"},
      {"no switch handler", image("switch_Sound", "music-off.png", 0, 0, 40, 20),
       "BalsamiqXmlReader#createImage can't find handle onSoundClick: at ImageScreen"},
      {"radio of four parts", image("radio_player1_1_2", "ok-normal.png", 0, 0, 40, 20),
       "CCBalsamiqLayer#createImage radio param count = 4"},
      {"switch of three parts", image("switch_Back_Music", "music-off.png", 0, 0, 40, 20),
       "CCBalsamiqLayer#createImage switch param count = 3"},
  };
}

TEST_F(CCBalsamiqLayerImageTest, TheAppsOwnLayoutAssertsOnAControlItCannotServe) {
  // The images exist, so each build fails only on the fault named in its case.
  png("ok-normal.png", kBlue, 40, 20);
  png("music-off.png", kWhite, 40, 20);
  for (const FaultCase& c : faultCases()) {
    SCOPED_TRACE(c.what);
    try {
      (void)build(c.control);
      // Reached only when build returns instead of throwing.
      ADD_FAILURE() << "no assertion";
    } catch (const platform::AssertionFailure& failure) {
      // The message need only appear somewhere in the assertion text.
      EXPECT_NE(std::string(failure.what()).find(c.message), std::string::npos) << failure.what();
    }
  }
}

TEST_F(CCBalsamiqLayerImageTest, ADownloadedLayoutSkipsWhatItCannotServeWithALogLine) {
  testsupport::TempDir ad;
  png("ok-normal.png", kBlue, 40, 20);
  png("music-off.png", kWhite, 40, 20);
  // The ad folder's own copies of the images.
  for (const char* name : {"ok-normal.png", "music-off.png"}) {
    // The ad folder gets its own 80 x 40 white copies, so only the faulty control and not the
    // image lookup fails.
    platform::Image img{80, 40, std::vector<uint8_t>(80 * 40 * 4, 255)};
    ASSERT_TRUE(platform::writePng(ad.write(std::string("resources/") + name, ""), img));
  }
  std::vector<FaultCase> cases = faultCases();
  cases.push_back({"missing image", image("Ok", "gone-normal.png", 0, 0, 40, 20),
                   "CCBalsamiqLayer#createImage image gone-normal.png of Ok is missing, control skipped"});
  cases.push_back({"missing picture", image("image_gone", "gone.png", 0, 0, 40, 20),
                   "CCBalsamiqLayer#createImage image gone.png of image_gone is missing, control skipped"});
  // A valid button placed after each faulty control shows the build goes on past the fault.
  const std::string served = image("Ok", "ok-normal.png", 100, 100, 40, 20);
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    logCapture->clear();
    screen->nodes.clear();
    Ptr<CCBalsamiqLayer> layer = buildDownloaded(c.control + served, ad);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->isDownloadedLayout());
    EXPECT_TRUE(logCapture->contains(c.message)) << c.message;
    // Only the control after the faulty one is built.
    ASSERT_EQ(screen->nodes.size(), 1u);
    EXPECT_EQ(screen->nodes[0].first, "Ok");
    // The menu holds only Ok, and the layer holds only its menu: no picture, switch menu or radio
    // item of the faulty control remains.
    EXPECT_EQ(menuOf(layer.get())->children()->count(), 1u);
    EXPECT_EQ(layer->children()->count(), 1u);
    EXPECT_TRUE(layer->groupAndRadioDic().empty());
  }
}

TEST_F(CCBalsamiqLayerImageTest, ADownloadedLayoutsPicturesStopWhereItsBudgetIsSpentAndTheRestIsBuilt) {
  testsupport::TempDir ad;
  // Eight distinct pictures of 64 x 64 pixels, 16 KiB each decoded, against a
  // budget of three and a half of them: the fourth and all after it are cut.
  std::string controls;
  for (int i = 0; i < 8; ++i) {
    const std::string name = "p" + std::to_string(i);
    // The byte value 30 * i differs per picture, so no two files are identical.
    platform::Image img{64, 64, std::vector<uint8_t>(64 * 64 * 4, uint8_t(30 * i))};
    ASSERT_TRUE(platform::writePng(ad.write("resources/" + name + ".png", ""), img));
    controls += image("image_" + name, name + ".png", 10 * i, 0, 32, 32);
  }
  // Then a button on the first picture, already decoded, and a text.
  controls += image("Ok", "p0.png", 0, 100, 32, 32) +
              control("Label", "x=\"0\" y=\"200\" w=\"100\" h=\"20\"", "<text>Hello</text>");
  // 64 * 64 * 4 is 16384 bytes per decoded picture. The budget of 57344 bytes fits three, so p3 is
  // the first to exceed it.
  CCBalsamiqLayer::globals().setMaxLayoutLoadBytes(64 * 64 * 4 * 7 / 2);
  Ptr<CCBalsamiqLayer> layer = buildDownloaded(controls, ad);
  ASSERT_NE(layer, nullptr);

  std::vector<std::string> built;
  for (const auto& [name, node] : screen->nodes) built.push_back(name);
  // p3 to p7 are missing. Ok still appears because it reuses p0, which is already decoded.
  EXPECT_EQ(built, (std::vector<std::string>{"image_p0", "image_p1", "image_p2", "Ok"}));
  bool hasText = false;
  for (unsigned i = 0; i < layer->children()->count(); ++i)
    hasText = hasText || dynamic_cast<CCShadowLabel*>(layer->children()->objectAtIndex(i)) != nullptr;
  EXPECT_TRUE(hasText);
  // Exactly one budget line is logged, naming p3. The later cut pictures add no further lines.
  EXPECT_EQ(logCapture->countContaining("LoadBudget: "), 1);
  EXPECT_TRUE(logCapture->contains("LoadBudget: " + ad.file("resources/p3.png") + " would take 7-Ad.bmml over"))
      << logCapture->text();
}

}  // namespace
