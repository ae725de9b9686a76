// The screen kit's button: caption colours per state drawn headless, the frame
// animation stepped through the director with a localized frame from a temp
// app package, routed and plain clicks through a menu, and the failure paths.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CCActionManager.h"
#include "CCMenu.h"
#include "CCMenuEX/CCMenuItemButton.h"
#include "CCSprite.h"
#include "TextDrawFixture.h"
#include "platform/ImageIO.h"
#include "platform/LoadBudget.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/TouchInjector.h"

using platform::Ptr;
using screenkittest::kFont;
using testsupport::Rgba;

namespace {

// Records in order the click method and the click notification; cleared in SetUp and before each
// click case.
std::vector<std::string> gCalls;

// A screen with one click method for menu actions.
class TapTarget : public platform::Object {
 public:
  // Registers TapTarget with the object system so menu actions can find its methods by selector
  // name.
  OBJECT_DECLARE_CLASS(TapTarget)
  void onTap(platform::Object* sender) {
    gCalls.push_back("onTap");
    lastSender = sender;
  }
  platform::Object* lastSender = nullptr;
};

// Only "onTap:" is registered as a menu action, so "onMissing:" in the click cases resolves to
// nothing.
OBJECT_DEFINE_CLASS(TapTarget, platform::Object, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::MenuAction, "onTap:", &TapTarget::onTap);
})

constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255};
constexpr Rgba kGrey{128, 128, 128, 255};

// Makes `dir` an app package and roots the main bundle there.
void openPackage(const testsupport::TempDir& dir) {
  // A minimal Info.plist with an empty dictionary is enough to make the directory a package.
  dir.write("Info.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
  // TearDown sets this back to an empty path.
  platform::Bundle::overrideResourcePath(dir.path());
}

// Compares only the RGB bytes, ignoring alpha. Tolerance 0 demands an exact match, as the frame
// animation test uses.
bool near(const uint8_t* p, Rgba c, int tolerance = 8) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(int(p[i]) - int(c[size_t(i)])) > tolerance) return false;
  }
  return true;
}

class MenuItemButtonTest : public screenkittest::TextDrawTest {
 protected:
  void SetUp() override {
    TextDrawTest::SetUp();
    // The package and touch injector are not set up if the base fixture already failed.
    if (HasFatalFailure()) return;
    openPackage(package);
    touches = std::make_unique<testsupport::TouchInjector>(view.get());
    gCalls.clear();
    // Every click notification posted during a test appends "notification" to gCalls.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, kOnClickEventNotification, [](const platform::Notification&) { gCalls.push_back("notification"); });
  }
  // The observer is removed first so no notification fires into gCalls while the scene is torn
  // down.
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // Cleanup stops the frame animations, which keep their buttons alive.
    if (scene) scene->removeAllChildrenWithCleanup(true);
    touches.reset();
    // Points the main bundle away from the temp package before that directory goes away.
    platform::Bundle::overrideResourcePath("");
    TextDrawTest::TearDown();
  }

  // A solid image in the app package; answers its path there.
  std::string image(const std::string& name, Rgba colour, int width = 40, int height = 20) {
    // Fills width × height pixels with the colour and writes a PNG under the current resource
    // path. The write is checked but the path is returned even if it failed.
    platform::Image img{width, height, {}};
    for (int i = 0; i < width * height; ++i) img.rgba.insert(img.rgba.end(), colour.begin(), colour.end());
    const std::string path = platform::Bundle::mainBundle().resourcePath() + "/" + name;
    EXPECT_TRUE(platform::writePng(path, img));
    return path;
  }

  // The button centred on the screen, in the scene.
  void centre(CCNode* button) {
    // (160, 240) points is the screen centre, pixel (320, 480), where the reads and taps below
    // look.
    button->setPosition(ccp(160, 240));
    scene->addChild(button);
  }

  // Gives each test empty user defaults, so the language preference starts unset.
  testsupport::ScopedAppHome home;  // empty user defaults
  testsupport::TempDir package;
  std::unique_ptr<testsupport::TouchInjector> touches;
  Ptr<TapTarget> target = platform::makeObject<TapTarget>();
};

// --- Caption

struct CaptionPixels {
  int red = 0, green = 0, blue = 0, black = 0, yellow = 0;
};

TEST_F(MenuItemButtonTest, CaptionColoursFollowPressReleaseAndDisable) {
  // A 160 x 80 grey background large enough to hold the caption and its shadow.
  Ptr<CCMenuItemButton> button = CCMenuItemButton::itemWithNormalImage(image("grey.png", kGrey, 160, 80), "");
  ASSERT_NE(button, nullptr);
  // Normal red on black, pressed blue on yellow, disabled green.
  ASSERT_TRUE(button->initLabel("HH", kFont, 16, ccc3(255, 0, 0), ccc3(0, 0, 255), ccc3(0, 255, 0), ccc4(0, 0, 0, 255),
                                ccc4(255, 255, 0, 255)));
  // The caption's own colour and opacity carry the shadow; its inner label carries the fill
  // colour.
  CCShadowLabel* caption = button->label();
  ASSERT_NE(caption, nullptr);
  centre(button.get());

  auto drawn = [&] {
    director->drawScene();
    // Reads a 120 x 80 pixel window centred on the button and tallies pixels near each colour.
    const screenkittest::PixelRect r = read(320 - 60, 480 - 40, 120, 80);
    CaptionPixels n;
    for (int y = 0; y < r.height; ++y) {
      for (int x = 0; x < r.width; ++x) {
        const uint8_t* p = r.at(x, y);
        n.red += near(p, kRed);
        n.green += near(p, kGreen);
        n.blue += near(p, kBlue);
        n.black += near(p, Rgba{0, 0, 0, 255});
        n.yellow += near(p, kYellow);
      }
    }
    return n;
  };

  struct Step {
    const char* what;
    std::function<void()> act;
    ccColor3B fill;
    ccColor4B shadow;
  };
  // Pressing applies the press colours even while disabled, and disabling again brings back the
  // disable colour.
  const Step steps[] = {
      {"given while enabled", [] {}, ccc3(255, 0, 0), ccc4(0, 0, 0, 255)},
      {"pressed", [&] { button->selected(); }, ccc3(0, 0, 255), ccc4(255, 255, 0, 255)},
      {"released", [&] { button->unselected(); }, ccc3(255, 0, 0), ccc4(0, 0, 0, 255)},
      {"disabled", [&] { button->setIsEnabled(false); }, ccc3(0, 255, 0), ccc4(0, 0, 0, 255)},
      {"pressed while disabled", [&] { button->selected(); }, ccc3(0, 0, 255), ccc4(255, 255, 0, 255)},
      {"disabled again", [&] { button->setIsEnabled(false); }, ccc3(0, 255, 0), ccc4(0, 0, 0, 255)},
      {"enabled", [&] { button->setIsEnabled(true); }, ccc3(255, 0, 0), ccc4(0, 0, 0, 255)},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(caption->label()->color(), step.fill);
    EXPECT_EQ(caption->color(), ccc3(step.shadow.r, step.shadow.g, step.shadow.b));
    EXPECT_EQ(caption->opacity(), step.shadow.a);

    const CaptionPixels n = drawn();
    // The state's fill is identified by its nonzero channel: red if r, else green if g, else blue.
    const int fillCount = step.fill.r ? n.red : step.fill.g ? n.green : n.blue;
    EXPECT_GT(fillCount, 20);
    // The sum of red, green and blue counts must equal the fill's own count, so no other state's
    // fill leaks into the drawing.
    EXPECT_EQ(n.red + n.green + n.blue, fillCount) << "only the state's fill colour is drawn";
    // A yellow shadow belongs only to the pressed state; every other state must show black and no
    // yellow.
    EXPECT_GT(step.shadow.r ? n.yellow : n.black, 0) << "the shadow shows below the text";
    EXPECT_EQ(step.shadow.r ? n.black : n.yellow, 0);
  }
}

TEST_F(MenuItemButtonTest, CaptionIsPlacedReplacedAndRetextedOnce) {
  Ptr<CCMenuItemButton> button = CCMenuItemButton::itemWithNormalImage(image("grey.png", kGrey, 60, 30), "");
  ASSERT_NE(button, nullptr);
  // Number of image children before any caption, used to show that captions add exactly one child.
  const size_t images = button->children()->count();

  // No caption: an empty text, and a new text is only logged.
  EXPECT_EQ(button->label(), nullptr);
  EXPECT_EQ(button->text(), "");
  // Without a caption setText only logs the message and adds no child.
  button->setText("Play");
  EXPECT_TRUE(logged("Tessarin: CCMenuItemButton#setText label is nil"));
  EXPECT_EQ(button->children()->count(), images);

  // A caption given while disabled starts in the disable colour, one point
  // below the middle, drawn above the images.
  button->setIsEnabled(false);
  ASSERT_TRUE(button->initLabel("One", kFont, 12, ccc3(1, 1, 1), ccc3(2, 2, 2), ccc3(3, 3, 3), ccc4(4, 4, 4, 4),
                                ccc4(5, 5, 5, 5)));
  CCShadowLabel* first = button->label();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->label()->color(), ccc3(3, 3, 3));
  EXPECT_EQ(first->color(), ccc3(4, 4, 4));
  const CGSize size = button->contentSize();
  // The position is in the button's own coordinates, half its size with y lowered by one point.
  EXPECT_EQ(first->position(), ccp(size.width / 2, size.height / 2 - 1));
  // Being the last child makes the caption draw after, and so above, the images.
  EXPECT_EQ(button->children()->lastObject(), first);
  // Placement is logged with %f formatting of the same coordinates.
  EXPECT_TRUE(logged(
      platform::format("Tessarin: Button text:One Pos: %f %f", double(size.width / 2), double(size.height / 2 - 1))));
  EXPECT_TRUE(logged("Tessarin: One"));

  // A second caption replaces the first.
  ASSERT_TRUE(button->initLabel("Two", kFont, 12, ccc3(1, 1, 1), ccc3(2, 2, 2), ccc3(3, 3, 3), ccc4(4, 4, 4, 4),
                                ccc4(5, 5, 5, 5)));
  // Replacing the caption still leaves a single caption child.
  EXPECT_EQ(button->children()->count(), images + 1);
  EXPECT_EQ(button->text(), "Two");
  button->setText("Three");
  EXPECT_EQ(button->text(), "Three");
  // setText writes through to the inner label's string.
  EXPECT_EQ(button->label()->label()->string(), "Three");
}

// --- Frame animation

TEST_F(MenuItemButtonTest, FrameAnimationCyclesHalfSecondFramesWithLanguageVariants) {
  struct Case {
    const char* what;
    int frames;
    std::vector<std::string> files;  // besides start.png
    const char* language;            // first preferred language, or none
    std::vector<std::string> shown;  // mid-frame, every 0.5 s
    uint64_t loadBytes = 0;          // the budget of the load that makes the button, or none
  };
  // Expected rows: with "en" preferred, frames 1 and 2 use the en files while frame 3 has no en
  // file and falls back to start3. With "fr" no file matches, so the plain frames show. A missing
  // start2 gives a sprite with no texture.
  const Case cases[] = {
      {"three frames",
       3,
       {"start2.png", "start3.png"},
       nullptr,
       {"start", "start2", "start3", "start", "start2", "start3"}},
      {"one frame", 1, {"start2.png"}, nullptr, {"start", "start", "start", "start"}},
      {"frames in the first language",
       3,
       {"start2.png", "start3.png", "starten.png", "start2en.png"},
       "en",
       {"starten", "start2en", "start3", "starten", "start2en"}},
      {"frames in another language",
       3,
       {"start2.png", "start3.png", "starten.png", "start2en.png"},
       "fr",
       {"start", "start2", "start3", "start"}},
      {"a missing frame", 3, {"start3.png"}, nullptr, {"start", "none", "start3", "start"}},
      // Two frames of 40 x 20 pixels fit; the third, read later, is charged
      // to the same load and refused like a missing one.
      {"a frame past the budget of the load that made the button",
       3,
       {"start2.png", "start3.png"},
       nullptr,
       {"start", "start2", "none", "start", "start2", "none"},
       2 * 40 * 20 * 4},
  };
  // Each frame file's colour keyed by its name without ".png"; after a successful read the centre
  // pixel identifies the frame.
  const std::map<std::string, Rgba> colours{
      {"start", kRed}, {"start2", kGreen}, {"start3", kBlue}, {"start2en", kYellow}, {"starten", kGrey}};

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir frames;
    // Each case writes its frames into its own fresh package, replacing the fixture's.
    openPackage(frames);
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    if (c.language) {
      // The case's language is listed first with "de" after it; no case supplies German files.
      defaults.setObject(platform::Value(platform::Value::Array{platform::Value(c.language), platform::Value("de")}),
                         "AppleLanguages");
    } else {
      defaults.setObject(platform::Value(platform::Value::Array{}), "AppleLanguages");
    }
    const std::string first = image("start.png", kRed);
    // substr drops the four characters of ".png" to find the colour for each file.
    for (const std::string& file : c.files) image(file, colours.at(file.substr(0, file.size() - 4)));

    std::optional<platform::LoadBudget> load;  // over once the button is made, as a layout's
    // The budget exists only while the button is made and animated; reset below ends it.
    if (c.loadBytes) load.emplace("layout.bmml", c.loadBytes);
    Ptr<CCMenuItemButton> button = CCMenuItemButton::itemWithNormalImage(first, "", target.get(), "onTap:");
    ASSERT_NE(button, nullptr);
    centre(button.get());
    // Fails the case if the animation cannot be created from the given count and first path.
    ASSERT_TRUE(button->CreateAni(c.frames, first));
    load.reset();
    // The frames are shown by swapping textures on the button's normal image sprite.
    auto* sprite = static_cast<CCSprite*>(button->normalImage());

    director->startAnimation();
    std::vector<std::string> shown;
    for (size_t i = 0; i < c.shown.size(); ++i) {
      // After the first sample, five 0.1 s steps advance exactly one 0.5 s frame, so every sample
      // falls at the same point within its frame.
      stepFrames(i == 0 ? 3 : 5, 0.1);  // 0.2 s into each frame
      // A frame that failed to load leaves no texture, recorded as "none" without reading a pixel.
      if (!sprite->texture()) {
        shown.push_back("none");
        continue;
      }
      const Rgba pixel = readPixel(320, 480);
      std::string name = "?";
      for (const auto& [file, colour] : colours) {
        // Exact match; any pixel that matches no frame colour stays "?".
        if (near(pixel.data(), colour, 0)) name = file;
      }
      shown.push_back(name);
    }
    EXPECT_EQ(shown, c.shown);
    director->stopAnimation();
    // Removing with cleanup must stop the frame animation, leaving no running action on the
    // sprite.
    scene->removeChild(button.get(), true);
    EXPECT_EQ(director->actionManager()->numberOfRunningActionsInTarget(sprite), 0u);
  }
}

// --- Clicks

TEST_F(MenuItemButtonTest, RoutedButtonsAnnounceTheClickBeforeTheirActionAndPlainOnesPostNothing) {
  // Red normal and green pressed images, shared by both factories.
  const std::string normal = image("start.png", kRed), pressed = image("start-press.png", kGreen);
  using Factory = std::function<Ptr<CCMenuItemButton>(platform::Object*, const std::string&)>;
  // Routed buttons come from itemFromNormalImage and plain ones from itemWithNormalImage.
  const Factory routed = [&](platform::Object* t, const std::string& s) {
    return CCMenuItemButton::itemFromNormalImage(normal, pressed, t, s);
  };
  const Factory plain = [&](platform::Object* t, const std::string& s) {
    return CCMenuItemButton::itemWithNormalImage(normal, pressed, t, s);
  };
  struct Case {
    const char* what;
    Factory factory;
    bool withTarget;
    const char* selector;
    std::vector<std::string> calls;
    bool selectorRun;
  };
  // Routed buttons post the click notification before calling the action, and log "selector run"
  // even with no target or with an unregistered action. Plain buttons only call the action and
  // post nothing.
  const Case cases[] = {
      {"routed", routed, true, "onTap:", {"notification", "onTap"}, true},
      {"routed to a target without the action", routed, true, "onMissing:", {"notification"}, true},
      {"routed without a target", routed, false, "onTap:", {"notification"}, true},
      {"plain", plain, true, "onTap:", {"onTap"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gCalls.clear();
    logCapture->clear();
    // Reset so a sender left by an earlier case cannot satisfy the check below.
    target->lastSender = nullptr;
    Ptr<CCMenuItemButton> button = c.factory(c.withTarget ? target.get() : nullptr, c.selector);
    ASSERT_NE(button, nullptr);
    Ptr<CCMenu> menu = CCMenu::menuWithItems({button.get()});
    scene->addChild(menu.get());
    director->drawScene();

    // The tap lands on the screen centre, in points.
    touches->tap(160, 240);
    EXPECT_EQ(gCalls, c.calls);
    // The sender is checked only when the target's action actually ran last.
    if (!gCalls.empty() && gCalls.back() == "onTap") {
      EXPECT_EQ(target->lastSender, button.get());
    }
    EXPECT_EQ(logged("Tessarin: selector run"), c.selectorRun);
    scene->removeChild(menu.get(), true);
  }
}

// --- Failures

TEST_F(MenuItemButtonTest, MissingImagesAndBadFrameCountsFailWithALogLine) {
  // A path inside the package that is never written.
  const std::string missing = platform::Bundle::mainBundle().resourcePath() + "/missing.png";
  const std::string grey = image("grey.png", kGrey);
  EXPECT_EQ(CCMenuItemButton::itemWithNormalImage(missing, grey, target.get(), "onTap:"), nullptr);
  EXPECT_EQ(CCMenuItemButton::itemWithNormalImage(missing, grey, grey, target.get(), "onTap:"), nullptr);
  EXPECT_EQ(CCMenuItemButton::itemFromNormalImage(missing, grey, target.get(), "onTap:"), nullptr);
  // Each of the three factories logs exactly once when the normal image fails to load.
  EXPECT_EQ(logCapture->countContaining("could not load the normal image"), 3);

  // A missing pressed or disabled image leaves only that state without one.
  Ptr<CCMenuItemButton> button = CCMenuItemButton::itemWithNormalImage(grey, missing, missing);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->selectedImage(), nullptr);
  EXPECT_EQ(button->disabledImage(), nullptr);

  centre(button.get());
  // Zero, negative and one past kMaxAnimationFrames are each refused with their count logged, and
  // none of them starts an action on the normal image.
  for (int frames : {0, -3, CCMenuItemButton::kMaxAnimationFrames + 1}) {
    SCOPED_TRACE(frames);
    logCapture->clear();
    EXPECT_FALSE(button->CreateAni(frames, grey));
    EXPECT_TRUE(logCapture->contains(platform::format("cannot animate %d frames", frames)));
    EXPECT_EQ(director->actionManager()->numberOfRunningActionsInTarget(button->normalImage()), 0u);
  }
}

}  // namespace
