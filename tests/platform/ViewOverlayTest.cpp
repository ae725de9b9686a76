// Platform views over the GL view on a headless retina screen: drawn over the
// scene in the frame that is read back, given the touches that land on them
// instead of the touch dispatcher, and gone (pixels and touches) once removed.
// Text fields draw typed text and end editing on return; web views show a
// page's text and images and scroll with a drag. Alerts show their whole
// title and message, a message too tall for the screen scrolling with a drag.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CCLayer.h"
#include "CCScene.h"
#include "Platforms/CCTouchDispatcher.h"
#include "platform/BitmapCanvas.h"
#include "platform/Bundle.h"
#include "platform/ImageIO.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/UIAlertView.h"
#include "platform/UITextField.h"
#include "platform/UIWebView.h"
#include "support/AlertInk.h"
#include "support/DirectorTestFixture.h"
#include "support/TempDir.h"
#include "support/TouchInjector.h"

using platform::Color;
using platform::Ptr;
using platform::Rect;
using testsupport::Rgba;

namespace {

// Records the touches the engine's dispatcher hands it (it claims them all).
class EngineTouches : public platform::Object, public CCTargetedTouchDelegate {
 public:
  bool ccTouchBegan(platform::Touch*, const platform::TouchEvent&) override {
    calls.push_back("began");
    return true;
  }
  void ccTouchMoved(platform::Touch*, const platform::TouchEvent&) override { calls.push_back("moved"); }
  void ccTouchEnded(platform::Touch*, const platform::TouchEvent&) override { calls.push_back("ended"); }
  std::vector<std::string> calls;
};

class RecordingView : public platform::UIView {
 public:
  void touchesBegan(const platform::TouchSet&, const platform::TouchEvent&) override { calls.push_back("began"); }
  void touchesMoved(const platform::TouchSet&, const platform::TouchEvent&) override { calls.push_back("moved"); }
  void touchesEnded(const platform::TouchSet&, const platform::TouchEvent&) override { calls.push_back("ended"); }
  std::vector<std::string> calls;
};

class ViewOverlayTest : public testsupport::DirectorTestFixture {
 protected:
  void SetUp() override {
    DirectorTestFixture::SetUp();
    if (HasFatalFailure()) return;
    touches.emplace(view.get());
    scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(ccc4(255, 0, 0, 255)).get());
    engine = platform::makeObject<EngineTouches>();
    director->touchDispatcher()->addTargetedDelegate(engine.get(), 0, true);
    director->runWithScene(scene.get());
  }
  void TearDown() override {
    platform::UIAlertView::removeAllAlerts();
    platform::UIAlertView::setHostView(nullptr);
    touches.reset();
    scene.reset();
    DirectorTestFixture::TearDown();
  }

  void draw() { director->drawScene(); }
  // The colour at a point of the view (y from the top) on the retina screen.
  Rgba at(float x, float y) { return readPixel(int(x * 2), 959 - int(y * 2)); }
  // Pixels of a rectangle of points darker than mid-grey.
  int darkPixels(Rect r) {
    const platform::Image image =
        surface().readPixels(int(r.x * 2), int(960 - (r.y + r.height) * 2), int(r.width * 2), int(r.height * 2));
    int dark = 0;
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
      dark += image.rgba[i] < 128 && image.rgba[i + 1] < 128 && image.rgba[i + 2] < 128;
    }
    return dark;
  }

  // Shows an alert over the scene and draws the frame.
  Ptr<platform::UIAlertView> showAlert(const std::string& title, const std::optional<std::string>& message,
                                       const std::vector<std::string>& buttons) {
    platform::UIAlertView::setHostView(view->overlayRoot());
    Ptr<platform::UIAlertView> alert = platform::UIAlertView::alertWithTitle(title, message, nullptr, buttons.front(),
                                                                             {buttons.begin() + 1, buttons.end()});
    alert->show();
    draw();
    return alert;
  }

  std::optional<testsupport::TouchInjector> touches;
  Ptr<CCScene> scene;
  Ptr<EngineTouches> engine;
};

// The package's string table for a language.
platform::Value::Dictionary packageStrings(const std::string& language) {
  const std::string path = std::string(QUORVIN_SOURCE_DIR) + "/Resources/" + language + ".lproj/Localizable.strings";
  const auto bytes = platform::readFileBytes(path);
  const auto table = bytes ? platform::Bundle::parseStringsFile(*bytes) : std::nullopt;
  EXPECT_TRUE(table) << path;
  return table.value_or(platform::Value::Dictionary{});
}

const Rgba kRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kWhite{255, 255, 255, 255};

// Counts how often it is rendered.
class CountingView : public platform::UIView {
 public:
  mutable int renders = 0;

 protected:
  void draw(platform::BitmapCanvas&) const override { ++renders; }
};

TEST_F(ViewOverlayTest, ViewIsDrawnOverTheSceneUntilRemoved) {
  Ptr<CountingView> box = platform::makeObject<CountingView>();
  box->setFrame({10, 20, 100, 50});
  box->setBackgroundColor({0, 0, 1, 1});
  view->addSubview(box.get());
  surface().setKeepLastFrame(true);
  draw();
  draw();
  // Rendered once; the frames after it only draw it again.
  EXPECT_EQ(box->renders, 1);
  // The frame kept for screenshots shows it too.
  const platform::Image shot = surface().lastFrame();
  const uint8_t* shotPixel = shot.pixel(20, 40);  // rows from the top
  EXPECT_EQ((Rgba{shotPixel[0], shotPixel[1], shotPixel[2], shotPixel[3]}), kBlue);
  EXPECT_EQ(at(10, 20), kBlue);
  EXPECT_EQ(at(109.5f, 69.5f), kBlue);
  EXPECT_EQ(at(9.5f, 20), kRed);
  EXPECT_EQ(at(110, 20), kRed);
  EXPECT_EQ(at(10, 70), kRed);

  // A move only moves it; a change of content is rendered again.
  box->setCenter({200, 300});
  draw();
  EXPECT_EQ(box->renders, 1);
  EXPECT_EQ(at(150, 275), kBlue);
  EXPECT_EQ(at(20, 30), kRed);
  box->setBackgroundColor({0, 1, 0, 1});
  draw();
  EXPECT_EQ(box->renders, 2);
  EXPECT_EQ(at(150, 275), kGreen);

  box->removeFromSuperview();
  EXPECT_TRUE(view->subviews().empty());
  draw();
  EXPECT_EQ(at(150, 275), kRed);
}

TEST_F(ViewOverlayTest, TouchesOnAViewStayOffTheEngine) {
  Ptr<RecordingView> box = platform::makeObject<RecordingView>();
  box->setFrame({10, 20, 100, 50});
  view->addSubview(box.get());

  touches->tap(50, 40);
  EXPECT_EQ(box->calls, (std::vector<std::string>{"began", "ended"}));
  EXPECT_TRUE(engine->calls.empty());

  touches->tap(200, 300);
  EXPECT_EQ(engine->calls, (std::vector<std::string>{"began", "ended"}));
  EXPECT_EQ(box->calls.size(), 2u);

  // A drag that starts on the view stays with it when it leaves the view, and
  // one that starts outside stays with the engine when it crosses the view.
  box->calls.clear();
  engine->calls.clear();
  touches->began(50, 40);
  touches->moved(200, 300);
  touches->ended(200, 300);
  touches->began(200, 300);
  touches->moved(50, 40);
  touches->ended(50, 40);
  EXPECT_EQ(box->calls, (std::vector<std::string>{"began", "moved", "ended"}));
  EXPECT_EQ(engine->calls, (std::vector<std::string>{"began", "moved", "ended"}));

  // Hidden or removed, the view lets the touch through to the engine; a view
  // removed while a finger is on it hears no more of that finger.
  box->calls.clear();
  engine->calls.clear();
  box->setHidden(true);
  touches->tap(50, 40);
  box->setHidden(false);
  touches->began(50, 40);
  box->removeFromSuperview();
  touches->ended(50, 40);
  touches->tap(50, 40);
  EXPECT_EQ(box->calls, (std::vector<std::string>{"began"}));
  EXPECT_EQ(engine->calls, (std::vector<std::string>{"began", "ended", "began", "ended"}));
}

// Records the delegate calls in order; can answer no or remove the field.
class RecordingDelegate : public platform::UITextFieldDelegate {
 public:
  bool textFieldShouldReturn(platform::UITextField* field) override {
    calls.push_back("shouldReturn " + field->text());
    if (removeOnReturn) field->removeFromSuperview();
    return answer;
  }
  void textFieldDidEndEditing(platform::UITextField* field) override {
    calls.push_back("didEndEditing " + field->text());
  }
  bool answer = true;
  bool removeOnReturn = false;
  std::vector<std::string> calls;
};

TEST_F(ViewOverlayTest, TextFieldDrawsTypedTextAndEndsEditingOnReturn) {
  struct Case {
    const char* name;
    bool answer;
    bool removeOnReturn;
    std::vector<std::string> calls;
    bool stillEditing;
  };
  const Case cases[] = {
      {"the delegate agrees", true, false, {"shouldReturn Hello", "didEndEditing Hello"}, false},
      {"the delegate refuses", false, false, {"shouldReturn Hello"}, true},
      // Taken off the screen inside the call: editing ends once, with it.
      {"the delegate removes the field", true, true, {"shouldReturn Hello", "didEndEditing Hello"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDelegate delegate;
    delegate.answer = c.answer;
    delegate.removeOnReturn = c.removeOnReturn;
    const Rect frame{20, 100, 200, 30};
    Ptr<platform::UITextField> field = platform::UITextField::textFieldWithFrame(frame);
    field->setBackgroundColor({1, 1, 1, 1});
    field->setTextColor({0, 0, 0, 1});
    field->setSystemFontOfSize(20);
    field->setDelegate(&delegate);
    view->addSubview(field.get());
    draw();
    EXPECT_EQ(darkPixels(frame), 0);

    // A tap starts editing; the keyboard types into the field.
    touches->tap(40, 110);
    ASSERT_TRUE(field->isEditing());
    EXPECT_EQ(platform::UITextField::editingField(), field.get());
    field->insertText("Hellx");
    field->deleteBackward();
    field->insertText("o");
    EXPECT_EQ(field->text(), "Hello");
    draw();
    EXPECT_GT(darkPixels(frame), 100);
    EXPECT_EQ(at(20, 100), kWhite);
    EXPECT_TRUE(engine->calls.empty());

    field->returnKeyPressed();
    EXPECT_EQ(delegate.calls, c.calls);
    EXPECT_EQ(field->isEditing(), c.stillEditing);
    field->removeFromSuperview();
    EXPECT_FALSE(field->isEditing());
  }
}

TEST_F(ViewOverlayTest, WebViewShowsTextAndImagesAndScrollsWithADrag) {
  testsupport::TempDir dir;
  platform::Image green{20, 10, {}};
  for (int i = 0; i < 20 * 10; ++i) green.rgba.insert(green.rgba.end(), {0, 255, 0, 255});
  ASSERT_TRUE(platform::writePng(dir.file("dot.png"), green));
  std::string html = "<html><body><p>Help text</p><img src=\"dot.png\">";
  for (int i = 0; i < 40; ++i) html += "<p>More</p>";
  dir.write("help.html", html + "</body></html>");

  Ptr<platform::UIWebView> web = platform::UIWebView::webViewWithFrame({0, 100, 320, 200});
  ASSERT_TRUE(web->loadHTMLFile(dir.file("help.html")));
  // The screen kit hides the scroll view's edge shadows by their class name.
  int shadows = 0;
  for (const auto& sub : web->scrollView()->subviews()) {
    if (sub->classInfo()->name() == "UIImageView") {
      sub->setHidden(true);
      ++shadows;
    }
  }
  EXPECT_EQ(shadows, 2);
  view->addSubview(web.get());
  draw();

  // The paragraph's text at the top, the image below it at its own size.
  const float margin = platform::UIWebDocumentView::kMargin;
  EXPECT_GT(darkPixels({margin, 100 + margin, 100, 16}), 20);
  int greenRow = -1;
  for (int y = 100; y < 160 && greenRow < 0; ++y) {
    if (at(margin + 10, float(y) + 0.5f) == kGreen) greenRow = y;
  }
  ASSERT_GT(greenRow, 100 + int(margin));
  EXPECT_EQ(at(margin + 19.5f, float(greenRow) + 9.5f), kGreen);
  EXPECT_EQ(at(margin + 20.5f, float(greenRow) + 5), kWhite);

  // Dragging up by 30 points scrolls the page by 30; the engine sees nothing.
  touches->began(160, 250);
  touches->moved(160, 235);
  touches->moved(160, 220);
  touches->ended(160, 220);
  EXPECT_FLOAT_EQ(web->scrollView()->contentOffset(), 30);
  draw();
  EXPECT_EQ(at(margin + 10, float(greenRow - 30) + 0.5f), kGreen);
  EXPECT_TRUE(engine->calls.empty());
}

TEST_F(ViewOverlayTest, ScaledViewIsShownAndTouchedAboutItsCentre) {
  Ptr<RecordingView> box = platform::makeObject<RecordingView>();
  box->setFrame({100, 100, 40, 20});
  box->setBackgroundColor({0, 0, 1, 1});
  view->addSubview(box.get());
  box->setTransformScale(2);
  box->setTransformScale(0);  // refused
  box->setTransformScale(std::nanf(""));
  EXPECT_EQ(box->transformScale(), 2);
  EXPECT_EQ(box->frame(), (Rect{100, 100, 40, 20}));  // the frame stays untransformed
  draw();
  // Centred at (120, 110), shown 80 x 40: from (80, 90) to (160, 130).
  EXPECT_EQ(at(80.5f, 90.5f), kBlue);
  EXPECT_EQ(at(159.5f, 129.5f), kBlue);
  EXPECT_EQ(at(79.5f, 110), kRed);
  EXPECT_EQ(at(120, 130.5f), kRed);
  touches->began(85, 95);  // outside the frame, inside what is shown
  touches->ended(85, 95);
  EXPECT_EQ(box->calls, (std::vector<std::string>{"began", "ended"}));
  touches->began(165, 110);
  touches->ended(165, 110);
  EXPECT_EQ(engine->calls, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(ViewOverlayTest, ClearWebViewShowsPageFromItsBaseURLOverTheScene) {
  testsupport::TempDir dir;
  platform::Image green{20, 10, {}};
  for (int i = 0; i < 20 * 10; ++i) green.rgba.insert(green.rgba.end(), {0, 255, 0, 255});
  dir.write("help pages/index.html", "");  // makes the folder
  ASSERT_TRUE(platform::writePng(dir.file("help pages/dot.png"), green));
  const std::string html = "<p>Help text</p><img src=\"dot.png\">";
  struct Case {
    std::string baseURL;
    std::string folder;
    bool image;
  };
  const Case cases[] = {
      {"file://" + dir.file("help%20pages") + "/", dir.file("help pages") + "/", true},
      {dir.file("help pages"), dir.file("help pages"), true},  // a plain folder
      {"http://example.com/help/", "", false},                 // nothing fetched
      {"file://" + dir.file("help%00pages"), "", false},
      {"", "", false},  // no base: no folder to take images from
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baseURL);
    Ptr<platform::UIWebView> web = platform::UIWebView::webViewWithFrame({0, 100, 320, 200});
    web->loadHTMLString(html, c.baseURL);
    EXPECT_EQ(web->loadedHTML(), html);
    EXPECT_EQ(web->baseFolder(), c.folder);
    ASSERT_EQ(web->page().blocks().size(), c.image ? 2u : 1u);
    EXPECT_EQ(web->page().blocks()[0].text, "Help text");
  }

  Ptr<platform::UIWebView> web = platform::UIWebView::webViewWithFrame({0, 100, 320, 200});
  web->loadHTMLString(html, cases[0].baseURL);
  for (const auto& sub : web->scrollView()->subviews()) sub->setHidden(sub->classInfo()->name() == "UIImageView");
  web->setBackgroundColor(Color::clearColor());
  web->setOpaque(false);
  EXPECT_FALSE(web->isOpaque());
  view->addSubview(web.get());
  draw();
  // The scene shows around the page's text and image.
  EXPECT_EQ(at(300, 290), kRed);
  EXPECT_GT(darkPixels({platform::UIWebDocumentView::kMargin, 100 + platform::UIWebDocumentView::kMargin, 100, 16}),
            20);
  int greenRow = -1;
  for (int y = 100; y < 160 && greenRow < 0; ++y) {
    if (at(20, float(y) + 0.5f) == kGreen) greenRow = y;
  }
  EXPECT_GT(greenRow, 100);
}

// The update notice in both of the package's languages, a long title over a
// long message and a leaderboard of ten scores: the panel shows every line of
// the title and the message whole (as much ink as the text drawn whole) and
// grows to hold them, on the screen.
TEST_F(ViewOverlayTest, AlertShowsItsWholeTitleAndMessageInAPanelThatGrows) {
  std::string leaderboard;
  for (int rank = 1; rank <= 10; ++rank)
    leaderboard += platform::format("%d. Playtime G:10%02d %d\n", rank, rank, 5000 - rank);
  struct Case {
    std::string name;
    std::string title;
    std::optional<std::string> message;
    std::vector<std::string> buttons;
  };
  std::vector<Case> cases;
  for (const std::string language : {"en", "de"}) {
    platform::Value::Dictionary strings = packageStrings(language);
    cases.push_back({language + " update notice",
                     strings["AlertUpdateToLatestVersion"].stringValue(),
                     std::nullopt,
                     {strings["AlertCancel"].stringValue(), strings["AlertUpdate"].stringValue(),
                      strings["AlertRemind"].stringValue()}});
  }
  cases.push_back({"long title and message",
                   "Invalid or missing URL scheme in the package's settings",
                   "Invalid or missing URL scheme. You cannot run the app until you set up a valid URL scheme in "
                   "your .plist.",
                   {"OK"}});
  cases.push_back({"leaderboard", "Leaderboard", leaderboard, {"Done"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.title.empty());
    Ptr<platform::UIAlertView> alert = showAlert(c.title, c.message, c.buttons);
    const testsupport::AlertPanel panel = testsupport::alertPanelOnScreen(surface(), *alert);
    ASSERT_GT(panel.box.height, 0) << "the panel is on the screen";
    EXPECT_GT(panel.box.y, 0);
    EXPECT_LT(panel.box.y + panel.box.height, 480);
    const int whole = testsupport::inkOfAlertText(*alert, 2);
    EXPECT_NEAR(panel.textInk, whole, whole / 25) << "the text drawn whole, without an ellipsis";
    EXPECT_NEAR(panel.box.y + panel.box.height - panel.buttonsTop, 44.0f * float(c.buttons.size()), 1);
    platform::UIAlertView::removeAllAlerts();
  }
}

// A message taller than the screen: the panel stays on the screen with its
// button, and a drag on the message scrolls it to its last line.
TEST_F(ViewOverlayTest, AlertMessageTallerThanTheScreenScrollsToItsLastLine) {
  std::string message;
  for (int line = 1; line <= 40; ++line) message += platform::format("Line %d\n", line);
  const std::string last = "The last line, at the end.";
  message += last;
  Ptr<platform::UIAlertView> alert = showAlert("Scores", message, {"Done"});
  testsupport::AlertPanel panel = testsupport::alertPanelOnScreen(surface(), *alert);
  ASSERT_GT(panel.box.height, 0);
  EXPECT_GT(panel.box.y, 0);
  EXPECT_LT(panel.box.y + panel.box.height, 480);
  EXPECT_NEAR(panel.box.height, 480 - 2 * 10, 1) << "as tall as the screen lets it be";
  const int lastInk = testsupport::inkOfText(last, 13, 2);
  EXPECT_LT(panel.lastLineInk, lastInk / 2) << "the last line is further down";

  // Drags up from the bottom of the message until the last line shows.
  const auto lastLineShown = [&] { return std::abs(panel.lastLineInk - lastInk) <= lastInk / 25; };
  for (int drags = 0; drags < 5 && !lastLineShown(); ++drags) {
    const float x = 160, from = panel.buttonsTop - 14;
    touches->began(x, from);
    for (float y = from - 20; y >= 0; y -= 20) touches->moved(x, y);
    touches->ended(x, 0);
    draw();
    panel = testsupport::alertPanelOnScreen(surface(), *alert);
  }
  EXPECT_TRUE(lastLineShown()) << panel.lastLineInk << " of " << lastInk;
  EXPECT_TRUE(alert->isVisible());
  EXPECT_TRUE(engine->calls.empty());

  // Its button still answers.
  touches->tap(160, panel.buttonsTop + 22);
  EXPECT_FALSE(alert->isVisible());
}

}  // namespace
