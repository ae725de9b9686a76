// The Label, TextInput, Canvas and Icon controls of a layout: which text,
// colours and size a label gets, where text fields and web views lie over the
// GL view (and that they travel with their scene and stay off once the layer
// left), a help page loaded into a web view, the spinner's geometry, and what
// a downloaded layout skips instead of ending the game.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BalsamiqReaderDelegate.h"
#include "CCBalsamiqLayer.h"
#include "CCBalsamiqScene.h"
#include "CCLabelFX/CCShadowLabel.h"
#include "CCLayer.h"
#include "CCLoadingBar.h"
#include "LayoutPackage.h"
#include "Support/CCArray.h"
#include "Support/CGPointExtension.h"
#include "UIPaddingTextField.h"
#include "platform/Assert.h"
#include "platform/Device.h"
#include "platform/ImageIO.h"
#include "platform/Log.h"
#include "platform/UIWebView.h"
#include "support/DirectorTestFixture.h"

using platform::Ptr;
using platform::Value;
using screenkittest::control;
using screenkittest::mockup;

namespace {

// A screen that keeps what the layout hands it, by name.
class ControlsScreen : public CCNode, public BalsamiqReaderDelegate, public platform::UITextFieldDelegate {
 public:
  OBJECT_DECLARE_CLASS(ControlsScreen)
  void onLabelCreated(CCShadowLabel* label, const std::optional<std::string>& name) override {
    // Unnamed labels are stored under "(none)"; the label-text test looks them up by that key when
    // a case has no customID.
    labels[name.value_or("(none)")] = label;
  }
  // Keyed by the plain name and stored as reported, so a test can compare the size and colour the
  // layout reports against what the label actually draws.
  void onFontSizeCreated(float fontSize, ccColor3B color, const std::string& name) override {
    reportedSizes[name] = fontSize;
    reportedColors[name] = color;
  }
  void onTextInputCreated(UIPaddingTextField* field, const std::optional<std::string>& name) override {
    fields[name.value_or("(none)")] = field;
  }
  // The stored key falls back to "(none)", but the callback gets an empty name instead, so a hook
  // that matches on a name never fires for unnamed views.
  void onWebViewCreated(platform::UIWebView* webView, const std::optional<std::string>& name) override {
    webViews[name.value_or("(none)")] = webView;
    // The hook runs after the view is stored, so it may load content into the view while the
    // layout is still being built.
    if (onWebView) onWebView(webView, name.value_or(""));
  }
  // The name here is not optional, so an Icon without a customID lands under the empty string, as
  // the spinner test checks.
  void onLoadingBarCreated(CCLoadingBar* bar, const std::string& name) override { spinners[name] = bar; }

  std::map<std::string, Ptr<CCShadowLabel>> labels;
  std::map<std::string, float> reportedSizes;
  std::map<std::string, ccColor3B> reportedColors;
  std::map<std::string, Ptr<UIPaddingTextField>> fields;
  std::map<std::string, Ptr<platform::UIWebView>> webViews;
  std::map<std::string, Ptr<CCLoadingBar>> spinners;
  // Left empty unless a test sets it; only the canvas test uses it, to load its help page.
  std::function<void(platform::UIWebView*, const std::string&)> onWebView;
};

}  // namespace

OBJECT_DEFINE_CLASS(ControlsScreen, CCNode)

namespace {

// The root of every layout here is a 320 by 480 modal screen, so layout y values are flipped
// against 480 when controls are placed.
const std::string kModal480 = control("ModalScreen", "x=\"0\" y=\"0\" w=\"320\" h=\"480\"");

// Custom data as a layout file stores it: its markup escaped twice.
std::string customData(const std::string& data) {
  // Each of '<', '>' and ',' becomes its percent code, with the percent sign itself percent-coded
  // once more; every other character is copied as is.
  std::string escaped;
  for (char c : data) {
    if (c == '<') {
      escaped += "%253C";
    } else if (c == '>') {
      escaped += "%253E";
    } else if (c == ',') {
      escaped += "%252C";
    } else {
      escaped += c;
    }
  }
  return "<customData>" + escaped + "</customData>";
}

std::string property(const char* name, const std::string& value) {
  return std::string("<") + name + ">" + value + "</" + name + ">";
}

// The z order defaults to 0, so only callers that pass it get controls stacked above others.
std::string geometry(int x, int y, int w, int h, int z = 0) {
  return "x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" w=\"" + std::to_string(w) + "\" h=\"" +
         std::to_string(h) + "\" zOrder=\"" + std::to_string(z) + "\"";
}

// Writes an opaque green RGBA picture with four bytes per pixel; a failed write fails the current
// test.
void writeImage(const std::string& path, int width, int height) {
  platform::Image image{width, height, {}};
  for (int i = 0; i < width * height; ++i) image.rgba.insert(image.rgba.end(), {0, 255, 0, 255});
  ASSERT_TRUE(platform::writePng(path, image));
}

// Compares the colour components one by one, so these tests need no equality operator on the
// colour structs.
bool sameColor(ccColor3B a, ccColor3B b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
bool sameColor(ccColor4B a, ccColor4B b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

class CCBalsamiqLayerControlsTest : public testsupport::DirectorTestFixture {
 protected:
  // Each test gets a fresh package and screen, so maps and files from one test never reach the
  // next.
  void SetUp() override {
    DirectorTestFixture::SetUp();
    package.emplace();
    screen = platform::makeObject<ControlsScreen>();
  }
  void TearDown() override {
    screen.reset();
    package.reset();
    // Undoes the device idiom that the canvas test sets for its tablet pass.
    platform::Device::resetConfiguration();
    DirectorTestFixture::TearDown();
  }

  // The screen is passed as both reader delegate and text field delegate; the text field test
  // checks that the field's delegate is this screen.
  Ptr<CCBalsamiqLayer> build(const std::string& fileName) {
    return CCBalsamiqLayer::layerWithBalsamiqFile(fileName, screen.get(), screen.get());
  }
  // The layout "controls.bmml" with these controls; it is read afresh each time.
  Ptr<CCBalsamiqLayer> buildLayout(const std::string& controls) {
    package->write("Ludo/controls.bmml", mockup(kModal480 + controls));
    // The package is indexed only on the first call; later calls rewrite the same indexed path, so
    // a test can build several layouts under one name.
    if (!indexed) package->index();
    indexed = true;
    return build("controls.bmml");
  }

  std::optional<screenkittest::LayoutPackage> package;
  Ptr<ControlsScreen> screen;
  bool indexed = false;
};

TEST_F(CCBalsamiqLayerControlsTest, LabelColoursComeFromCustomDataThenConfigurationThenMockup) {
  struct Case {
    const char* name;
    std::string properties;
    ccColor3B fill;  // without, then with a configured label colour
    ccColor3B configuredFill;
    ccColor4B shadow;
    ccColor4B configuredShadow;
  };
  // Mockup colours are integers with red in the high byte: 255 gives blue {0, 0, 255}. Custom data
  // beats the configured colour, and the configured colour beats the mockup's.
  const Case cases[] = {
      {"Plain", "", {0, 0, 0}, {1, 2, 3}, {0, 0, 0, 0}, {4, 5, 6, 255}},
      {"Mockup", property("color", "255"), {0, 0, 255}, {1, 2, 3}, {0, 0, 0, 0}, {4, 5, 6, 255}},
      {"Custom",
       property("color", "255") +
           customData("<DATA><COLOR>10, 20, 30</COLOR><SHADOWCOLOR>40,50,60</SHADOWCOLOR></DATA>"),
       {10, 20, 30},
       {10, 20, 30},
       {40, 50, 60, 255},
       {40, 50, 60, 255}},
  };
  std::string controls;
  for (const Case& c : cases) {
    controls +=
        control("Label", geometry(0, 0, 100, 20), property("customID", c.name) + property("text", "A") + c.properties);
  }
  package->write("Ludo/labels.bmml", mockup(kModal480 + controls));
  package->index();
  // Both passes build the same file; the second runs after setting the configured colours and
  // overwrites the screen's label entries.
  for (bool configured : {false, true}) {
    if (configured) {
      CCBalsamiqLayer::globals().setBalsamiqConfig(
          Value(Value::Dictionary{{"LabelTextColor", Value("1,2,3")}, {"LabelTextShadowColor", Value("4,5,6")}}));
    }
    ASSERT_NE(build("labels.bmml"), nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (configured ? " configured" : ""));
      CCShadowLabel* label = screen->labels[c.name].get();
      ASSERT_NE(label, nullptr);
      // The colour reported to the screen must match the drawn fill in both passes.
      const ccColor3B fill = configured ? c.configuredFill : c.fill;
      EXPECT_TRUE(sameColor(label->fillColor(), fill));
      EXPECT_TRUE(sameColor(screen->reportedColors[c.name], fill));
      EXPECT_TRUE(sameColor(label->shadowColor(), configured ? c.configuredShadow : c.shadow));
    }
  }
}

TEST_F(CCBalsamiqLayerControlsTest, LabelTextIsItsTranslationOrStringTableEntryOrItsOwn) {
  package->write("en.lproj/Localizable.strings", "\"Named\" = \"From table\";\n\"Blank\" = \"\";\n");
  struct Case {
    const char* name;  // nullptr: no customID
    std::string properties;
    const char* shown;
  };
  // Each case builds the layout afresh, and the map is cleared first because "Named" appears in
  // two cases.
  const Case cases[] = {
      {"Named", property("text", "Own"), "From table"},
      {"Unlisted", property("text", "Own%20text%21"), "Own text!"},  // no entry: its own text, unescaped
      {"Blank", property("text", "Own"), "Own"},                     // an empty entry does not count
      // A translation key without a translation: its own text, the table not asked.
      {"Named", property("text", "Own") + customData("<DATA><MULITLANGUAGE>x</MULITLANGUAGE></DATA>"), "Own"},
      {nullptr, property("text", "Lone"), "Lone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    screen->labels.clear();
    const std::string name = c.name ? property("customID", c.name) : "";
    // With geometry (10, 20, 100, 50) on a 480 high root, the centre is x = 10 + 50 = 60 and y =
    // 480 - (20 + 25) = 435.
    Ptr<CCBalsamiqLayer> layer = buildLayout(control("Label", geometry(10, 20, 100, 50, 3), name + c.properties));
    ASSERT_NE(layer, nullptr);
    CCShadowLabel* label = screen->labels[c.name ? c.name : "(none)"].get();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->string(), c.shown);
    // Centred on the control, at its z order, above the menu.
    EXPECT_EQ(label->parent(), layer.get());
    EXPECT_EQ(label->position().x, 60);
    EXPECT_EQ(label->position().y, 435);
    EXPECT_EQ(label->anchorPoint().x, 0.5f);
    EXPECT_EQ(label->zOrder(), 3);
    EXPECT_EQ(label->dimensions().width, 100);
  }
}

TEST_F(CCBalsamiqLayerControlsTest, LabelFontSizeIsTheLanguagesThenCustomThenTheLayoutsScaled) {
  CCBalsamiqLayer::globals().setBalsamiqConfig(
      Value(Value::Dictionary{{"LableFontScale", Value(Value::Dictionary{{"en", Value(1.5)}})}}));
  struct Case {
    const char* name;
    std::string properties;
    float drawn;
    float reported;  // the layout's size, scaled, whatever was drawn
  };
  // The size drawn comes from the language's own entry, then the custom size, then the layout size
  // scaled by 1.5; the size reported is always the layout size scaled, 10 x 1.5 = 15.
  const Case cases[] = {
      {"ForLanguage",
       property("size", "10") + customData("<DATA><FONTLOCALIZABLESIZE><en>14</en><de>12</de></FONTLOCALIZABLESIZE>"
                                           "<FONTSIZE>20</FONTSIZE></DATA>"),
       14, 15},
      {"OtherLanguage",
       property("size", "10") +
           customData("<DATA><FONTLOCALIZABLESIZE><de>12</de></FONTLOCALIZABLESIZE><FONTSIZE>20</FONTSIZE></DATA>"),
       20, 15},
      {"Custom", property("size", "10") + customData("<DATA><FONTSIZE>20</FONTSIZE></DATA>"), 20, 15},
      {"Layout", property("size", "10"), 15, 15},
      {"Default", "", 19, 19},  // 13 x 1.5, cut
  };
  std::string controls;
  for (const Case& c : cases) {
    controls +=
        control("Label", geometry(0, 0, 100, 30), property("customID", c.name) + property("text", "A") + c.properties);
  }
  // All five labels share one layout, so one build checks every precedence case.
  ASSERT_NE(buildLayout(controls), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(screen->labels[c.name], nullptr);
    EXPECT_EQ(screen->labels[c.name]->fontSize(), c.drawn);
    EXPECT_EQ(screen->reportedSizes[c.name], c.reported);
  }
}

// Names the text field "Name"; each build stores it in the screen under that key, replacing the
// previous build's field.
TEST_F(CCBalsamiqLayerControlsTest, TextFieldLiesOverTheGLViewAndMovesWithItsScene) {
  const std::string input =
      control("TextInput", geometry(10, 20, 100, 30),
              property("customID", "Name") + property("text", "Player%201") + property("align", "center"));
  const std::string background =
      control("Image", geometry(0, 0, 320, 480), property("customID", "image_background") + property("src", "bg.png"));
  struct Case {
    const char* layout;
    std::string controls;
    platform::Rect frame;
  };
  // In the 568 case the background is centred, so (568 - 480) / 2 = 44; the field's y of 20
  // becomes 20 - 44 = -24 in the window.
  const Case cases[] = {
      {"480 high", kModal480 + input, {10, 20, 100, 30}},
      // A 568 layer centring a 480 background: the corner 44 lower in the layer,
      // which the 480 window shows 24 points above its top.
      {"568 high", control("ModalScreen", geometry(0, 0, 320, 568)) + background + input, {10, -24, 100, 30}},
  };
  // The write returns the file's path, and the PNG is then written over the empty file at that
  // path.
  writeImage(package->write("Ludo/bg.png", ""), 320, 480);
  for (size_t i = 0; i < std::size(cases); ++i) {
    package->write("Ludo/input" + std::to_string(i) + ".bmml", mockup(cases[i].controls));
  }
  package->index();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.layout);
    Ptr<CCBalsamiqLayer> layer = build("input" + std::to_string(i) + ".bmml");
    ASSERT_NE(layer, nullptr);
    Ptr<UIPaddingTextField> field = screen->fields["Name"];
    ASSERT_NE(field, nullptr);
    // The field is both the only native view the layer keeps and the newest subview of the GL
    // view.
    ASSERT_EQ(layer->uiViewArray().size(), 1u);
    EXPECT_EQ(layer->uiViewArray()[0], field);
    ASSERT_FALSE(view->subviews().empty());
    EXPECT_EQ(view->subviews().back(), field);
    EXPECT_EQ(field->frame(), c.frame);

    // A scene sliding in carries the field by as much as it moves.
    Ptr<CCBalsamiqScene> scene = CCBalsamiqScene::node();
    Ptr<CCLayer> holder = CCLayer::node();
    holder->addChild(layer.get());
    scene->addChild(holder.get());
    // Moving the scene down 10 in GL space moves the field down 10 in the view's top-down
    // coordinates, so the frame goes from (x, y) to (x + 100, y + 10).
    scene->setPosition(ccp(100, -10));
    EXPECT_EQ(field->frame(), (platform::Rect{c.frame.x + 100, c.frame.y + 10, 100, 30}));
    // Taking the field off the view keeps the next case from finding the previous case's field in
    // the subviews.
    field->removeFromSuperview();
  }

  // This is the field from the last case, which was built the same way as the first.
  UIPaddingTextField* field = screen->fields["Name"].get();
  EXPECT_EQ(field->text(), "Player 1");
  // For bounds of 100 by 30 the text rect starts 5 points in from the left and 4 points down from
  // the top.
  EXPECT_EQ(field->textRectForBounds({0, 0, 100, 30}), (platform::Rect{5, 4, 95, 26}));
  EXPECT_EQ(field->textColor(), (platform::Color{200 / 255.f, 200 / 255.f, 200 / 255.f, 1}));
  EXPECT_EQ(field->textAlignment(), platform::TextAlignment::Center);
  EXPECT_EQ(field->fontSize(), 13);
  EXPECT_EQ(field->borderStyle(), platform::UITextBorderStyle::None);
  EXPECT_EQ(field->clearButtonMode(), platform::UITextFieldViewMode::WhileEditing);
  EXPECT_EQ(field->delegate(), static_cast<platform::UITextFieldDelegate*>(screen.get()));
  EXPECT_EQ(field->returnKeyType(), platform::UIReturnKeyType::Done);
  EXPECT_EQ(field->autocorrectionType(), platform::UITextAutocorrectionType::No);
  EXPECT_EQ(field->autocapitalizationType(), platform::UITextAutocapitalizationType::Words);
}

TEST_F(CCBalsamiqLayerControlsTest, CanvasIsAWebViewShowingTheHelpPageItIsGiven) {
  struct Case {
    const char* name;
    std::string properties;
    platform::Color background;
  };
  // Mockup colour 255 is blue and 16711680 is red; backgroundAlpha becomes the alpha, and without
  // either property the background is opaque white.
  const Case cases[] = {
      {"White", "", {1, 1, 1, 1}},
      {"Clear", property("color", "255") + property("backgroundAlpha", "0"), {0, 0, 1, 0}},
      {"Half", property("color", "16711680") + property("backgroundAlpha", "0.5"), {1, 0, 0, 0.5f}},
  };
  std::string controls;
  for (const Case& c : cases) {
    controls += control("Canvas", geometry(20, 40, 280, 300), property("customID", c.name) + c.properties);
  }
  controls += control("Canvas", geometry(20, 40, 280, 300), property("customID", "HelpCanvas"));

  // The help page and its picture, in the package; the screen loads the page as
  // the help screen does, from its folder's file URL.
  const std::string html = "<html><body><p>How to play</p><img src=\"board.png\"></body></html>";
  const std::string page = package->write("UI-Common-Quorvin/Quorvin.html", html);
  // The page's folder, without a trailing slash, is used as the base URL and as the place for the
  // page's picture.
  const std::string helpFolder = page.substr(0, page.find_last_of('/'));
  writeImage(helpFolder + "/board.png", 30, 20);
  // Runs from the screen's web view callback during the build, and only for "HelpCanvas"; the
  // other canvases stay empty.
  screen->onWebView = [&](platform::UIWebView* webView, const std::string& name) {
    if (name != "HelpCanvas") return;
    std::ifstream in(page);
    webView->loadHTMLString(std::string(std::istreambuf_iterator<char>(in), {}), "file://" + helpFolder + "/");
    webView->setBackgroundColor(platform::Color::clearColor());
    webView->setOpaque(false);
    // The scale of 2 applies only on the tablet pass, where the idiom is configured as Pad.
    if (platform::deviceUserInterfaceIdiom() == 1) webView->setTransformScale(2);
  };

  // The idiom is set before the build, so the callback sees it when it runs during the build.
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    platform::Device::configure(tablet ? platform::UserInterfaceIdiom::Pad : platform::UserInterfaceIdiom::Phone);
    Ptr<CCBalsamiqLayer> layer = buildLayout(controls);
    ASSERT_NE(layer, nullptr);
    // The layer keeps four native views: the three cases plus the help canvas.
    ASSERT_EQ(layer->uiViewArray().size(), 4u);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      platform::UIWebView* webView = screen->webViews[c.name].get();
      ASSERT_NE(webView, nullptr);
      EXPECT_EQ(webView->frame(), (platform::Rect{20, 40, 280, 300}));
      EXPECT_EQ(webView->backgroundColor(), c.background);
      EXPECT_TRUE(webView->page().blocks().empty());  // nothing loaded by the layout
      // Every image view in a canvas's scroll view is hidden, and every other subview is shown.
      for (const auto& sub : webView->scrollView()->subviews()) {
        EXPECT_EQ(sub->isHidden(), sub->classInfo()->name() == "UIImageView");
      }
    }
    platform::UIWebView* help = screen->webViews["HelpCanvas"].get();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->loadedHTML(), html);
    EXPECT_EQ(help->baseFolder(), helpFolder + "/");
    // The help page gives two blocks: the paragraph text, then the image loaded from the base
    // folder.
    ASSERT_EQ(help->page().blocks().size(), 2u);
    EXPECT_EQ(help->page().blocks()[0].text, "How to play");
    ASSERT_NE(help->page().blocks()[1].image, nullptr);
    EXPECT_EQ(help->backgroundColor(), platform::Color::clearColor());
    EXPECT_FALSE(help->isOpaque());
    EXPECT_EQ(help->transformScale(), tablet ? 2 : 1);
    // Clears the GL view before the next pass builds new views.
    for (const auto& placed : layer->uiViewArray()) placed->removeFromSuperview();
  }
}

TEST_F(CCBalsamiqLayerControlsTest, IconIsASpinnerSizedToTheControl) {
  writeImage(package->write("UI-Common/0-Common/loading-bar.png", ""), 32, 32);
  struct Case {
    const char* name;
    int x, y, side;
    float scale;
    CGPoint position;
  };
  // A one-point probe reveals the spinner image's own width, from which the expected scale and
  // position of the real cases are derived.
  ASSERT_NE(buildLayout(control("Icon", geometry(0, 0, 1, 1), property("customID", "Probe"))), nullptr);
  ASSERT_NE(screen->spinners["Probe"], nullptr);
  const float imageSide = screen->spinners["Probe"]->contentSize().width;
  ASSERT_GT(imageSide, 0);
  // A side of 2 x imageSide at (100, 200) gives scale 2 and centre (100 + imageSide, 480 - 200 -
  // imageSide); a side equal to the image at the origin gives scale 1.
  const Case cases[] = {
      {"Double", 100, 200, int(imageSide * 2), 2, {100 + imageSide, 280 - imageSide}},
      {"Same", 0, 0, int(imageSide), 1, {imageSide / 2, 480 - imageSide / 2}},
  };
  std::string controls;
  for (const Case& c : cases) {
    controls += control("Icon", geometry(c.x, c.y, c.side, c.side, 4), property("customID", c.name));
  }
  // An unnamed icon, whose spinner is reported under the empty name.
  controls += control("Icon", geometry(0, 0, 10, 10));
  Ptr<CCBalsamiqLayer> layer = buildLayout(controls);
  ASSERT_NE(layer, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCLoadingBar* spinner = screen->spinners[c.name].get();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->parent(), layer.get());
    EXPECT_EQ(spinner->zOrder(), 4);
    EXPECT_FLOAT_EQ(spinner->scaleX(), c.scale);
    EXPECT_FLOAT_EQ(spinner->scaleY(), c.scale);
    EXPECT_EQ(spinner->position().x, c.position.x);
    EXPECT_EQ(spinner->position().y, c.position.y);
    EXPECT_EQ(spinner->barDisplayCycle(), 1.0f);
    EXPECT_EQ(spinner->barLeafCount(), 12);
  }
  EXPECT_NE(screen->spinners[""], nullptr);  // no customID: the empty name
}

TEST_F(CCBalsamiqLayerControlsTest, DownloadedLayoutSkipsALabelWithoutTextAndASpinnerWithoutImage) {
  struct Case {
    const char* what;
    std::string control;
    const char* message;
  };
  // The same control that asserts in a packaged layout is only logged and skipped when the layout
  // comes from the downloaded folder.
  const Case cases[] = {
      {"label without text", control("Label", geometry(0, 0, 50, 20), property("customID", "Empty")),
       "CCBalsamiqLayer#createLabel:byCreateInfo: label Empty has no text"},
      {"spinner without image", control("Icon", geometry(0, 0, 40, 40), property("customID", "Wait")),
       "CCBalsamiqLayer#createIcon:byCreateInfo: spinner Wait has no image UI-Common/0-Common/loading-bar.png"},
  };
  const std::string kept =
      control("Label", geometry(0, 0, 50, 20), property("customID", "Kept") + property("text", "K"));
  // Each downloaded layout is written to the temporary folder under resources, next to a copy in
  // the package, so both lookups find a file with the same controls.
  testsupport::TempDir ad;
  for (size_t i = 0; i < std::size(cases); ++i) {
    package->write("Ludo/own" + std::to_string(i) + ".bmml", mockup(kModal480 + cases[i].control + kept));
    ad.write("resources/ad" + std::to_string(i) + ".bmml", mockup(kModal480 + cases[i].control + kept));
  }
  package->index();
  // These calls come after indexing and before the builds, so the later "ad" names resolve to the
  // temporary folder.
  CCBalsamiqLayer::deleteAdDir(ad.path());
  CCBalsamiqLayer::setBalsamiqAdDir();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    try {
      (void)build("own" + std::to_string(i) + ".bmml");
      // Reached only if the packaged layout builds without asserting.
      ADD_FAILURE() << "no assertion";
    } catch (const platform::AssertionFailure& failure) {
      EXPECT_NE(std::string(failure.what()).find(c.message), std::string::npos) << failure.what();
    }
    // The log and the labels are cleared so the checks below see only the downloaded build.
    logCapture->clear();
    screen->labels.clear();
    Ptr<CCBalsamiqLayer> layer = build("ad" + std::to_string(i) + ".bmml");
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(logged(std::string("Tessarin: ") + c.message + ", control skipped"));
    // The menu and the label that has its text; nothing else.
    EXPECT_EQ(layer->children()->count(), 2u);
    EXPECT_EQ(screen->labels.size(), 1u);
    EXPECT_NE(screen->labels["Kept"], nullptr);
  }
}

TEST_F(CCBalsamiqLayerControlsTest, DownloadedLayoutDrawsTextsWithinItsBudget) {
  // Every full-screen label makes two screen-sized textures: a 36 KB layout
  // of 250 of them took 1.7 GB. Only the layout's budget of text pixels is
  // drawn, no text longer than the limit is laid out, no more texts than the
  // limit are made, and text fields and web views have a budget of pixels of
  // their own (1,000 full-screen views took 2.4 GB).
  const double screenPixels = 320.0 * 480 * ccPointsToPixelsFactor * ccPointsToPixelsFactor;
  // The number of full-screen labels whose pixels fit in the text budget; the layout has two more
  // than that.
  const int fit = int(CCBalsamiqLayer::kMaxTextPixels / screenPixels);
  const std::string longText(CCBalsamiqLayer::kMaxTextBytes + 1, 'W');
  std::string controls =
      control("Label", geometry(0, 0, 50, 20), property("customID", "Long") + property("text", longText)) +
      control("TextInput", geometry(0, 0, 100, 30), property("customID", "LongField") + property("text", longText)) +
      control("TextInput", geometry(0, 0, 100, 30), property("customID", "Field") + property("text", "ok"));
  // Labels L0 to L(fit - 1) are drawn; L(fit) is the first one over the budget.
  for (int i = 0; i < fit + 2; ++i) {
    controls += control("Label", geometry(0, 0, 320, 480),
                        property("customID", "L" + std::to_string(i)) + property("text", "x"));
  }
  testsupport::TempDir ad;
  package->write("Ludo/own-long.bmml",
                 mockup(kModal480 + control("Label", geometry(0, 0, 50, 20),
                                            property("customID", "Long") + property("text", longText))));
  ad.write("resources/texts.bmml", mockup(kModal480 + controls));
  std::string tiny;
  // One more tiny label than the limit allows, so only T(kMaxTexts) is over the count.
  for (unsigned i = 0; i <= CCBalsamiqLayer::kMaxTexts; ++i) {
    tiny +=
        control("Label", geometry(0, 0, 1, 1), property("customID", "T" + std::to_string(i)) + property("text", "x"));
  }
  ad.write("resources/many.bmml", mockup(kModal480 + tiny));
  std::string views;
  // One canvas more than fit, so the view budget runs out at W(fit).
  for (int i = 0; i <= fit; ++i)
    views += control("Canvas", geometry(0, 0, 320, 480), property("customID", "W" + std::to_string(i)));
  ad.write("resources/views.bmml", mockup(kModal480 + views));
  package->index();
  CCBalsamiqLayer::deleteAdDir(ad.path());
  CCBalsamiqLayer::setBalsamiqAdDir();
  Ptr<CCBalsamiqLayer> layer = build("texts.bmml");
  ASSERT_NE(layer, nullptr);
  // Only the full-screen labels are counted: "Long" is skipped for its length, and the text fields
  // use a budget of their own.
  EXPECT_EQ(screen->labels.size(), size_t(fit));
  EXPECT_NE(screen->labels["L" + std::to_string(fit - 1)], nullptr);
  EXPECT_EQ(screen->labels.count("L" + std::to_string(fit)), 0u);
  EXPECT_EQ(screen->labels.count("Long"), 0u);
  EXPECT_EQ(screen->fields.count("LongField"), 0u);
  EXPECT_NE(screen->fields["Field"], nullptr);
  const std::string over = std::to_string(CCBalsamiqLayer::kMaxTextBytes + 1) + " bytes of text, over the limit of " +
                           std::to_string(CCBalsamiqLayer::kMaxTextBytes) + ", control skipped";
  EXPECT_TRUE(logged("Tessarin: CCBalsamiqLayer label Long has " + over));
  EXPECT_TRUE(logged("Tessarin: CCBalsamiqLayer text field LongField has " + over));
  // Pixel counts are printed with no decimals, and the message says 0 pixels are left once fit
  // labels have been drawn.
  EXPECT_TRUE(logCapture->contains("CCBalsamiqLayer label L" + std::to_string(fit) + " needs " +
                                   platform::format("%.0f", screenPixels) + " pixels, over the 0 left"));

  // Text fields and web views are drawn into textures of their size too.
  ASSERT_NE(build("views.bmml"), nullptr);
  // The canvases draw on their own budget, so they get the same fit even though labels used up the
  // text budget in the build before.
  EXPECT_EQ(screen->webViews.size(), size_t(fit));
  EXPECT_EQ(screen->webViews.count("W" + std::to_string(fit)), 0u);
  EXPECT_TRUE(logCapture->contains("CCBalsamiqLayer web view W" + std::to_string(fit) + " needs " +
                                   platform::format("%.0f", screenPixels) + " pixels, over the 0 left"));

  // However small, every text costs its time: their number is bounded too.
  screen->labels.clear();
  // Cleared first, so the count is of this build's labels only.
  ASSERT_NE(build("many.bmml"), nullptr);
  EXPECT_EQ(screen->labels.size(), size_t(CCBalsamiqLayer::kMaxTexts));
  EXPECT_TRUE(logged("Tessarin: CCBalsamiqLayer label T" + std::to_string(CCBalsamiqLayer::kMaxTexts) +
                     " is one text more than the layout's " + std::to_string(CCBalsamiqLayer::kMaxTexts) +
                     ", control skipped"));

  // In the app's own layouts the same is a programming error.
  EXPECT_THROW(build("own-long.bmml"), platform::AssertionFailure);
}

TEST_F(CCBalsamiqLayerControlsTest, TextFieldsAndWebViewsStayOffWhenTheScreenEntersAgain) {
  Ptr<CCBalsamiqLayer> layer = buildLayout(control("TextInput", geometry(0, 0, 100, 30), property("customID", "In")) +
                                           control("Canvas", geometry(0, 40, 100, 100), property("customID", "Web")));
  ASSERT_NE(layer, nullptr);
  const std::vector<Ptr<platform::UIView>> created{screen->fields["In"], screen->webViews["Web"]};
  // The field comes before the web view, in layout order, both in the layer's list and in the GL
  // view's subviews.
  ASSERT_EQ(layer->uiViewArray(), created);
  ASSERT_EQ(view->subviews(), created);

  Ptr<CCScene> scene = CCBalsamiqScene::node();
  scene->addChild(layer.get());
  // Running and drawing the scene puts it on stage, so the onExit and onEnter calls below are real
  // transitions.
  director->runWithScene(scene.get());
  director->drawScene();
  // Leaving takes both native views off the GL view.
  scene->onExit();
  EXPECT_TRUE(view->subviews().empty());
  // Entering again does not put them back.
  scene->onEnter();
  director->drawScene();
  EXPECT_TRUE(view->subviews().empty());
  // The layer still keeps both views, even though neither is on screen.
  EXPECT_EQ(layer->uiViewArray(), created);
}

}  // namespace
