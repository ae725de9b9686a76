// Screens built from layout files: which file is built, the layer's size and
// start coordinate, refusals with their log lines, the click-handler look-up
// (only handlers a screen registered; a downloaded layout skips what the app's
// own layouts assert), and platform views taken off the screen on exit.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "BalsamiqReaderDelegate.h"
#include "CCBalsamiqLayer.h"
#include "CCMenuEX/CCMenuEX.h"
#include "CCMenuItem.h"
#include "LayoutPackage.h"
#include "Support/CCArray.h"
#include "platform/Assert.h"
#include "platform/UIView.h"
#include "support/DirectorTestFixture.h"

using platform::Ptr;
using screenkittest::control;
using screenkittest::mockup;

namespace {

// A screen that registered one click handler, "onOkClick:", and one menu
// action that is not a click handler.
class LayoutScreen : public CCNode, public BalsamiqReaderDelegate {
 public:
  // Paired with OBJECT_DEFINE_CLASS below, which gives onOkClick: the ClickHandler purpose and
  // onBackClick: the MenuAction purpose.
  OBJECT_DECLARE_CLASS(LayoutScreen)
  void onOkClick(CCMenuItem* sender) { clicks.push_back(sender); }
  // A real method, but registered under MenuAction. The click-handler lookup for "Back" therefore
  // fails.
  void onBackClick(CCMenuItem* sender) { clicks.push_back(sender); }
  std::vector<CCMenuItem*> clicks;
};

}  // namespace

OBJECT_DEFINE_CLASS(LayoutScreen, CCNode, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::ClickHandler, "onOkClick:", &LayoutScreen::onOkClick);
  c.addMethod(platform::Purpose::MenuAction, "onBackClick:", &LayoutScreen::onBackClick);
})

namespace {

const std::string kModal480 = control("ModalScreen", "x=\"0\" y=\"0\" w=\"320\" h=\"480\"");
const std::string kModal568 = control("ModalScreen", "x=\"0\" y=\"0\" w=\"320\" h=\"568\"");

class CCBalsamiqLayerTest : public testsupport::DirectorTestFixture {
 protected:
  // No scene is run here; these tests inspect layers without putting them on screen.
  void SetUp() override {
    DirectorTestFixture::SetUp();
    package.emplace();
    screen = platform::makeObject<LayoutScreen>();
  }
  void TearDown() override {
    screen.reset();
    package.reset();
    DirectorTestFixture::TearDown();
  }

  // The same screen is passed as both event handler and creation delegate.
  Ptr<CCBalsamiqLayer> build(const std::string& fileName) {
    return CCBalsamiqLayer::layerWithBalsamiqFile(fileName, screen.get(), screen.get());
  }

  std::optional<screenkittest::LayoutPackage> package;
  Ptr<LayoutScreen> screen;
};

TEST_F(CCBalsamiqLayerTest, BuildsTheTallVariantOnlyOnATallWindowWhenIndexed) {
  package->write("Ludo/2-Main.bmml", mockup(kModal480));
  package->write("Ludo/568/2-Main-568.bmml", mockup(kModal568));
  package->write("Ludo/3-Game.bmml", mockup(kModal480));
  package->index();
  struct Case {
    CGSize window;
    const char* file;
    float builtHeight;
  };
  // A window 568 points tall or 568 wide builds the indexed 568/2-Main-568.bmml. A 480 window
  // builds the named file. 3-Game has no tall variant and keeps its 480 layout.
  const Case cases[] = {
      {{320, 568}, "2-Main.bmml", 568},  // tall variant indexed
      {{568, 320}, "2-Main.bmml", 568},  // 568 wide counts too
      {{320, 480}, "2-Main.bmml", 480},  // never tried
      {{320, 568}, "3-Game.bmml", 480},  // no tall variant: the name itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " on " + std::to_string(c.window.width) + "x" + std::to_string(c.window.height));
    // Resizing the view changes the director's window size, which the build reads. The next line
    // checks that before building.
    view->setFrame(CGRectMake(0, 0, c.window.width, c.window.height));
    view->layoutIfNeeded();
    ASSERT_EQ(director->winSize().height, c.window.height);
    Ptr<CCBalsamiqLayer> layer = build(c.file);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->contentSize().height, c.builtHeight);
  }
}

TEST_F(CCBalsamiqLayerTest, SizeAndStartCoordinateComeFromModalScreenAndFirstBackground) {
  const std::string background =
      control("Image", "x=\"0\" y=\"0\" w=\"320\" h=\"480\"", "<customID>image_background</customID><src>bg.png</src>");
  const std::string secondBackground =
      control("Image", "x=\"0\" y=\"0\" w=\"100\" h=\"100\"", "<customID>image_background</customID><src>bg.png</src>");
  package->write("Ludo/centred.bmml", mockup(kModal568 + background + secondBackground));
  package->write("Ludo/plain.bmml", mockup(control("Button", "x=\"1\" y=\"2\" w=\"30\" h=\"40\"")));
  package->write("Ludo/broken.bmml", "<mockup><controls><control");
  package->index();
  struct Case {
    const char* file;
    CGSize size;
    CGPoint start;
  };
  // centred.bmml's first 320 x 480 background on a 568-tall modal starts at (568 - 480) / 2 = 44.
  // The second background does not change that.
  const Case cases[] = {
      {"centred.bmml", {320, 568}, {0, 44}},
      {"plain.bmml", {320, 480}, {0, 0}},   // no modal screen: the window; Button has no creator
      {"broken.bmml", {320, 480}, {0, 0}},  // not XML: the empty menu only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Ptr<CCBalsamiqLayer> layer = build(c.file);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->contentSize().width, c.size.width);
    EXPECT_EQ(layer->contentSize().height, c.size.height);
    EXPECT_EQ(layer->sceneStartCoordinate().x, c.start.x);
    EXPECT_EQ(layer->sceneStartCoordinate().y, c.start.y);
    EXPECT_EQ(layer->anchorPoint().x, 0);
    EXPECT_EQ(layer->anchorPoint().y, 0);
    EXPECT_TRUE(layer->ignoreAnchorPointForPosition());
    // Every case, even broken XML, yields a layer holding exactly one child: its menu.
    ASSERT_EQ(layer->children()->count(), 1u);
    auto* menu = dynamic_cast<CCMenuEX*>(layer->children()->objectAtIndex(0));
    ASSERT_NE(menu, nullptr);
    // The menu takes the layer's height and sits at its origin.
    EXPECT_EQ(menu->contentSize().height, c.size.height);
    EXPECT_EQ(menu->position().x, 0);
    EXPECT_EQ(menu->position().y, 0);
    EXPECT_FALSE(layer->isDownloadedLayout());
  }
}

TEST_F(CCBalsamiqLayerTest, MissingLayoutsLogTheirLineAndGiveNothing) {
  const std::string refused =
      "Tessarin: CCBalsamiqLayer#initWithBalsamiqFile:eventHandle:createdHandle: fileName = 9-None.bmml is nil";
  // Before indexing, the missing index is logged as well as the refusal.
  EXPECT_EQ(build("9-None.bmml"), nullptr);  // no index yet
  EXPECT_TRUE(logCapture->contains("bmmlAndPathDic is nil"));
  EXPECT_TRUE(logged(refused));

  package->index();
  logCapture->clear();
  // With an index in place, only the refusal line is logged.
  EXPECT_EQ(build("9-None.bmml"), nullptr);  // not indexed
  EXPECT_FALSE(logCapture->contains("bmmlAndPathDic is nil"));
  EXPECT_TRUE(logged(refused));
}

TEST_F(CCBalsamiqLayerTest, ClickHandlersAreOnlyThoseAScreenRegistered) {
  testsupport::TempDir ad;
  // An empty layout is enough, because the test only uses its downloaded status.
  ad.write("resources/7-Ad.bmml", mockup(""));
  package->index();
  CCBalsamiqLayer::deleteAdDir(ad.path());
  CCBalsamiqLayer::setBalsamiqAdDir();
  Ptr<CCBalsamiqLayer> own = build("0-empty.bmml");
  Ptr<CCBalsamiqLayer> downloaded = build("7-Ad.bmml");
  ASSERT_NE(own, nullptr);
  ASSERT_NE(downloaded, nullptr);
  ASSERT_TRUE(downloaded->isDownloadedLayout());

  struct Case {
    const char* name;
    bool found;
  };
  const Case cases[] = {
      {"Ok", true},         {"Back", false},  // a menu action, not a click handler
      {"Cancel", false},                      // nothing of that name
      {"Ok:\nonOk", false},                   // a hostile name never reaches another method
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // clickSelector builds the expected selector from the name, even for names that match nothing.
    const std::string selector = CCBalsamiqLayer::clickSelector(c.name);
    if (c.found) {
      // A registered handler is found by both layers, which return the same selector.
      EXPECT_EQ(own->clickHandlerFor(screen.get(), c.name), selector);
      EXPECT_EQ(downloaded->clickHandlerFor(screen.get(), c.name), selector);
      continue;
    }
    const std::string message = "BalsamiqXmlReader#createImage can't find handle " + selector + " at LayoutScreen";
    // The app's own layout asserts on any name without a registered click handler.
    try {
      (void)own->clickHandlerFor(screen.get(), c.name);
      ADD_FAILURE() << "no assertion";
    } catch (const platform::AssertionFailure& failure) {
      EXPECT_NE(std::string(failure.what()).find(message), std::string::npos) << failure.what();
    }
    logCapture->clear();
    // A downloaded layout returns no selector and logs the message with ", control skipped".
    EXPECT_EQ(downloaded->clickHandlerFor(screen.get(), c.name), std::nullopt);
    // The log shows the newline of a hostile name escaped: one line.
    std::string shown = message;
    // Each newline in the expected message becomes a backslash and 'n', matching the single logged
    // line.
    for (size_t at = shown.find('\n'); at != std::string::npos; at = shown.find('\n', at)) shown.replace(at, 1, "\\n");
    EXPECT_TRUE(logged("Tessarin: " + shown + ", control skipped")) << logCapture->text();
  }

  // The click block reaches the registered handler with the item, and only it.
  Ptr<CCMenuItem> item = CCMenuItem::itemWithBlock(CCBalsamiqLayer::clickBlock(screen.get(), "onOkClick:"));
  item->activate();
  // onBackClick: is not a click handler, so activating this item reaches no method. clicks ends
  // with the first item only.
  Ptr<CCMenuItem> stray = CCMenuItem::itemWithBlock(CCBalsamiqLayer::clickBlock(screen.get(), "onBackClick:"));
  stray->activate();
  EXPECT_EQ(screen->clicks, (std::vector<CCMenuItem*>{item.get()}));
}

TEST_F(CCBalsamiqLayerTest, PlatformViewsLeaveWithTheLayerAndStayOff) {
  package->index();
  Ptr<CCBalsamiqLayer> layer = build("0-empty.bmml");
  ASSERT_NE(layer, nullptr);
  Ptr<platform::UIView> field = platform::UIView::viewWithFrame({10, 20, 100, 30});
  // The view is added to the director's view at once, without waiting for onEnter.
  layer->addPlatformView(field.get());
  ASSERT_EQ(view->subviews().size(), 1u);
  EXPECT_EQ(view->subviews()[0], field);

  layer->onEnter();
  layer->onExit();
  // onExit takes the view off the screen, and a later onEnter leaves it off.
  EXPECT_EQ(field->superview(), nullptr);
  layer->onEnter();
  EXPECT_EQ(field->superview(), nullptr);
  layer->onExit();
  // The layer still lists the view after leaving, keeping its reference.
  ASSERT_EQ(layer->uiViewArray().size(), 1u);
  EXPECT_EQ(layer->uiViewArray()[0], field);
}

}  // namespace
