// The help screen over the real layout and help pages: the page in the
// preferred language with a fallback to the page without language, a
// language code that could leave the help folder refused, the page drawn
// twice as large on a tablet, and the back button popping once.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CCMenuEX/CCMenuItemButton.h"
#include "GameHelpLayer.h"
#include "ShellScreenFixture.h"
#include "platform/BitmapCanvas.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/UIWebDocumentView.h"
#include "platform/UIWebView.h"

namespace {

// The help screen, keeping its web view and buttons.
class RecordingHelpLayer : public GameHelpLayer {
 public:
  // create<> builds the subclass, so the layer's calls reach the overrides below.
  static platform::Ptr<RecordingHelpLayer> node() { return create<RecordingHelpLayer>(); }
  void onWebViewCreated(platform::UIWebView* view, const std::optional<std::string>& name) override {
    // Only the web view named kCanvasName is kept; every view is still passed on to the base
    // method.
    if (name == kCanvasName) webView = view;
    GameHelpLayer::onWebViewCreated(view, name);
  }
  // Keeps each created button by name so that a test can activate it directly.
  void onButtonCreated(CCMenuItemButton* button, const std::string& name) override { buttons[name] = button; }
  platform::UIWebView* webView = nullptr;
  std::map<std::string, CCMenuItemButton*> buttons;
};

// The shipped help pages in the source tree, so the tests check the real page text and styles.
const std::string kHelpFolder = std::string(QUORVIN_SOURCE_DIR) + "/Resources/UI-Common-Quorvin";

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // Reads the whole file as bytes; a missing file gives an empty string.
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class GameHelpLayerTest : public shelltest::ShellScreenFixture {
 protected:
  void TearDown() override {
    // The device idiom is process-wide, so it is reset to keep a tablet case from leaking into
    // later tests.
    platform::Device::resetConfiguration();
    ShellScreenFixture::TearDown();
  }
  // A running game scene with the help pushed over it.
  RecordingHelpLayer* openFromGame() {
    platform::Ptr<RecordingHelpLayer> layer = RecordingHelpLayer::node();
    pushOverGame(layer.get());
    return layer.get();
  }
  void setLanguage(const std::string& code) {
    // Stores a one-element preferred-language list in the defaults, which decides the page the
    // layer loads, as the cases below show.
    defaults().setObject(platform::Value(platform::Value::Array{code}), "AppleLanguages");
  }
};

TEST_F(GameHelpLayerTest, ShowsThePageOfThePreferredLanguageOrThePageWithoutLanguage) {
  // English has no page of its own, so "en" must fall back to the page without a language suffix.
  ASSERT_FALSE(std::ifstream(kHelpFolder + "/Quorvinen.html").good()) << "English is the page without language";
  struct Case {
    const char* language;
    const char* page;
    bool refused;
  };
  // The page name is the game key plus the language code. An empty code, or one with path parts,
  // an extension or a newline, is refused and the page without language is used; "zh-Hans", which
  // has no page, falls back without a refusal.
  const Case cases[] = {
      {"de", "Quorvinde.html", false},
      {"en", "Quorvin.html", false},
      {"zh-Hans", "Quorvin.html", false},
      {"", "Quorvin.html", true},
      {"../../UI-Common-Quorvin/Quorvinde", "Quorvin.html", true},
      {"de/../de", "Quorvin.html", true},
      {"de.html\n", "Quorvin.html", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    setLanguage(c.language);
    // Cleared for each case, so the refusal message is checked for this language alone.
    logCapture->clear();
    RecordingHelpLayer* help = openFromGame();
    ASSERT_NE(help, nullptr);
    ASSERT_NE(help->webView, nullptr);
    EXPECT_EQ(help->webView->loadedHTML(), readFile(kHelpFolder + "/" + c.page));
    EXPECT_EQ(help->webView->baseFolder(), kHelpFolder);
    // The view is transparent, so the game scene shows around the page.
    EXPECT_FALSE(help->webView->isOpaque());
    EXPECT_EQ(help->webView->backgroundColor().alpha, 0);
    EXPECT_EQ(logged("GameHelpLayer: language code refused for the help page"), c.refused);
    // Pops the help and lets two frames pass, so the next case pushes over the game scene again.
    director->popScene();
    stepFrames(2);
  }
}

TEST_F(GameHelpLayerTest, ThePageIsDrawnTwiceAsLargeOnATablet) {
  struct Case {
    platform::UserInterfaceIdiom idiom;
    float scale;
  };
  for (const Case& c : {Case{platform::UserInterfaceIdiom::Phone, 1}, Case{platform::UserInterfaceIdiom::Pad, 2}}) {
    SCOPED_TRACE(c.scale);
    platform::Device::configure(c.idiom);
    RecordingHelpLayer* help = openFromGame();
    ASSERT_NE(help, nullptr);
    ASSERT_NE(help->webView, nullptr);
    EXPECT_EQ(help->webView->transformScale(), c.scale);
    director->popScene();
    stepFrames(2);
  }
}

// The words of a page's body, tags left out and its entities decoded.
std::vector<std::string> wordsOfPage(const std::string& html) {
  // Starts at the body so the head's title and style text are not counted as words.
  std::string text = html.substr(html.find("<body>"));
  // Each tag becomes a space, so the words on either side of a tag stay apart.
  text = std::regex_replace(text, std::regex("<[^>]*>"), " ");
  // &amp; is decoded last, so "&amp;lt;" becomes "&lt;" and not "<".
  for (const auto& [entity, character] : std::vector<std::pair<std::string, std::string>>{
           {"&#x27;", "'"}, {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
    // Searching again from at + 1 skips the one character just inserted, so a decoded "&" is never
    // read as the start of another entity.
    for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
      text.replace(at, entity.size(), character);
    }
  }
  std::vector<std::string> words;
  std::istringstream in(text);
  // Splitting on whitespace makes the comparison ignore line breaks and spacing.
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The real pages on a phone and on a tablet, in English and German: every
// word of the page is laid out, each line is drawn whole inside the view at
// the scale the device draws the page at, and the headings and paragraphs
// have the sizes and colours the page's style sheet gives them.
TEST_F(GameHelpLayerTest, EveryWordOfThePageIsDrawnInsideTheViewInThePagesStyles) {
  struct Style {
    float size;
    uint32_t rgb;
  };
  const std::map<std::string, Style> styles = {{"h1", {20, 0xe8383f}}, {"h2", {16, 0x2878e6}}, {"p", {14, 0x3a2e5c}}};
  struct Case {
    platform::UserInterfaceIdiom idiom;
    const char* language;
    const char* page;
  };
  const Case cases[] = {{platform::UserInterfaceIdiom::Phone, "en", "Quorvin.html"},
                        {platform::UserInterfaceIdiom::Phone, "de", "Quorvinde.html"},
                        {platform::UserInterfaceIdiom::Pad, "en", "Quorvin.html"},
                        {platform::UserInterfaceIdiom::Pad, "de", "Quorvinde.html"}};
  for (const Case& c : cases) {
    const bool tablet = c.idiom == platform::UserInterfaceIdiom::Pad;
    SCOPED_TRACE(std::string(tablet ? "tablet " : "phone ") + c.language);
    platform::Device::configure(c.idiom);
    setLanguage(c.language);
    RecordingHelpLayer* help = openFromGame();
    ASSERT_NE(help, nullptr);
    ASSERT_NE(help->webView, nullptr);
    const platform::UIWebDocumentView* document = help->webView->documentView();
    ASSERT_NE(document, nullptr);

    std::vector<std::string> laid;
    // The laid-out lines are split the same way, so the two lists match only if no word is lost,
    // added or reordered.
    for (const auto& line : document->lines()) {
      std::istringstream in(line.text);
      for (std::string word; in >> word;) laid.push_back(word);
    }
    EXPECT_EQ(laid, wordsOfPage(readFile(kHelpFolder + "/" + c.page)));

    // Drawn as the device draws it: a phone's retina screen, a tablet's
    // screen at scale 1 with the page shown twice as large.
    const float scale = (tablet ? 1.0f : director->contentScaleFactor()) * help->webView->transformScale();
    // Both devices must come to 2: a phone at content scale 2 with a transform of 1, and a tablet
    // at 1 with a transform of 2.
    ASSERT_EQ(scale, 2.0f);
    const platform::Rect frame = document->frame();
    EXPECT_EQ(frame.width, help->webView->frame().width);
    platform::BitmapCanvas canvas;
    // The canvas is sized in device pixels, rounding up so that a partial last row or column still
    // fits.
    canvas.reset(int(std::ceil(frame.width * scale)), int(std::ceil(frame.height * scale)), scale);
    document->renderTree(canvas);
    const auto pixel = [&](int x, int y) {
      return canvas.pixels() + (size_t(y) * size_t(canvas.pixelWidth()) + size_t(x)) * 4;
    };

    for (const auto& line : document->lines()) {
      SCOPED_TRACE(line.text);
      // Each line's block names its element, which must be one the style table knows.
      const platform::HtmlBlock& block = document->page().blocks()[line.block];
      auto style = styles.find(block.element);
      ASSERT_NE(style, styles.end()) << block.element;
      EXPECT_EQ(block.style.fontSize, style->second.size);
      // Text is measured with the font at device size, and the width is divided back by the scale
      // to compare in points. For example, 600 pixels at scale 2 take 300 points, and they must
      // end inside the frame.
      const platform::Font* font = platform::BitmapCanvas::systemFont(block.style.fontSize * scale);
      ASSERT_NE(font, nullptr);
      EXPECT_LE(line.box.x + font->sizeWithText(line.text).width / scale, frame.width) << "past the view's edge";
      EXPECT_GE(line.box.x, 0);
      // Ink in the line's colour: the glyphs' cores are fully covered.
      const uint8_t want[3] = {uint8_t(style->second.rgb >> 16), uint8_t(style->second.rgb >> 8),
                               uint8_t(style->second.rgb)};
      int ink = 0, solid = 0;
      // Scans every column of the line's pixel rows, so ink anywhere along the line counts.
      for (int y = int(line.box.y * scale); y < int((line.box.y + line.box.height) * scale); ++y) {
        for (int x = 0; x < canvas.pixelWidth(); ++x) {
          const uint8_t* px = pixel(x, y);
          // Fully transparent pixels are background. Partly covered ones are glyph edges, which
          // count as ink but not as solid.
          if (px[3] == 0) continue;
          ++ink;
          if (px[3] == 255 && std::equal(want, want + 3, px)) ++solid;
        }
      }
      EXPECT_GT(ink, 0) << "the line is not drawn";
      EXPECT_GT(solid, 0) << "no ink of the line's colour";
    }
    director->popScene();
    stepFrames(2);
  }
}

TEST_F(GameHelpLayerTest, TwoQuickBackClicksPopOnlyOnce) {
  RecordingHelpLayer* help = openFromGame();
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(help->buttons.count("Back"));
  CCMenuItemButton* back = help->buttons["Back"];
  const int before = clicks;
  // Two activations before any frame must leave the game scene running, not pop past it.
  back->activate();
  back->activate();
  stepFrames(2);
  EXPECT_EQ(director->runningScene(), game.get());
  EXPECT_GE(clicks - before, 1);
}

}  // namespace

namespace {

TEST(GameHelpLayerKeyTest, AnExecutableEndingInHDUsesTheNameWithoutIt) {
  struct Case {
    const char* executable;
    const char* key;
  };
  // Only an exact trailing "HD" is dropped; "QuorvinHd" keeps its ending because the match is case
  // sensitive.
  for (const Case& c : {Case{"QuorvinHD", "Quorvin"}, Case{"Quorvin", "Quorvin"}, Case{"QuorvinHd", "QuorvinHd"}}) {
    SCOPED_TRACE(c.executable);
    // Each case gets its own home and package, so one executable name cannot affect the next.
    testsupport::ScopedAppHome home;
    testsupport::TempDir package;
    package.write("Resources/Info.plist",
                  std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleExecutable</key>"
                              "<string>") +
                      c.executable + "</string></dict></plist>");
    // The page lives at UI-Common-<key>/<key>.html, so helpPagePath is checked against the file
    // just written.
    const std::string page =
        package.write("Resources/UI-Common-" + std::string(c.key) + "/" + c.key + ".html", "<p>x</p>");
    platform::Bundle::overrideResourcePath(package.file("Resources"));
    EXPECT_EQ(GameHelpLayer::gameKey(), c.key);
    EXPECT_EQ(GameHelpLayer::helpPagePath(), std::optional<std::string>(page));
    // Undone inside the loop because the package belongs to this case alone.
    platform::Bundle::overrideResourcePath("");
  }
}

}  // namespace
