// Every layout of the app package built by the screen kit, on a phone and on a
// tablet, in each language of the package, for a stand-in of the screen that
// builds it: a recording screen that has exactly the click handlers of that
// screen, so that a button whose handler the screen lacks stops the build.
// Each layout must hand its screen the placeholders the screen takes by name,
// build every picture it names, keep a badge on a button in front of it, fit
// its texts and draw something.
//
// With QUORVIN_PREVIEW_DIR set, each drawn layout is also written there at
// point size as "<device>-<layout>.png" ("<device>-de-<layout>.png" in German;
// tools/make_previews.sh).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <array>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BalsamiqControlData.h"
#include "BalsamiqLayerGlobals.h"
#include "BalsamiqReaderDelegate.h"
#include "BoardPieceManager.h"
#include "CCAlertLayer.h"
#include "CCBalsamiqLayer.h"
#include "CCLabelFX/CCShadowLabel.h"
#include "CCMenu.h"
#include "CCMenuEX/CCMenuItemButton.h"
#include "CCScene.h"
#include "CCSprite.h"
#include "CCTextureCache.h"
#include "DiceLayer.h"
#include "LudoBoardLayout.h"
#include "LudoLayer.h"
#include "LudoPlayerController.h"
#include "LudoRecordingScreen.h"
#include "RadioManager.h"
#include "platform/AudioDevice.h"
#include "platform/Bundle.h"
#include "platform/ClassInfo.h"
#include "platform/Device.h"
#include "platform/Image.h"
#include "platform/ImageIO.h"
#include "platform/Text.h"
#include "platform/Touch.h"
#include "platform/UserDefaults.h"
#include "support/DirectorTestFixture.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using platform::Ptr;

namespace {

// A screen that answers the click handlers its class registered and records
// the names of what the layouts it builds hand it.
class RecordingScreen : public CCNode, public BalsamiqReaderDelegate {
 public:
  OBJECT_DECLARE_CLASS(RecordingScreen)

  void onImageCreated(CCSprite* sprite, const std::string& name) override {
    built(name);
    pictures.emplace_back(name, sprite);
  }
  void onItemCreated(CCMenuItemToggle*, const std::string& name) override { built(name); }
  void onButtonCreated(CCMenuItemButton* button, const std::string& name) override {
    built(name);
    buttons.emplace_back(name, button);
  }
  void onLabelCreated(CCShadowLabel* label, const std::optional<std::string>& name) override {
    named(name);
    labels.emplace_back(name.value_or(""), label);
  }
  void onWebViewCreated(platform::UIWebView*, const std::optional<std::string>& name) override { named(name); }
  void onLoadingBarCreated(CCLoadingBar*, const std::string& name) override { named(name); }

  // Names of the pictures, buttons and switches built, one per control.
  std::vector<std::string> images;
  // Names of the other controls built.
  std::set<std::string> others;
  // The pictures and buttons built, owned by the layer.
  std::vector<std::pair<std::string, CCNode*>> pictures;
  std::vector<std::pair<std::string, CCMenuItemButton*>> buttons;
  std::vector<std::pair<std::string, CCShadowLabel*>> labels;

  // Registers a click handler "on%@Click:" (doing nothing) for each control
  // name: the layouts may name those buttons and no others.
  static void registerClickHandlers(platform::ClassInfo& info, std::initializer_list<const char*> names) {
    for (const char* name : names) {
      info.addMethod(platform::Purpose::ClickHandler, CCBalsamiqLayer::clickSelector(name),
                     [](platform::Object*, std::vector<std::any>&) { return std::any(); });
    }
  }

 private:
  void built(const std::string& name) { images.push_back(name); }
  void named(const std::optional<std::string>& name) { others.insert(name.value_or("")); }
};

}  // namespace

OBJECT_DEFINE_CLASS(RecordingScreen, CCNode)

// One recording screen per screen of the game, with the control names of its
// click handlers.
#define RECORDING_SCREEN(Cls, ...)          \
  namespace {                               \
  class Cls : public RecordingScreen {      \
   public:                                  \
    OBJECT_DECLARE_CLASS(Cls)               \
  };                                        \
  }                                         \
  OBJECT_DEFINE_CLASS(Cls, RecordingScreen, \
                      [](platform::ClassInfo& info) { RecordingScreen::registerClickHandlers(info, {__VA_ARGS__}); })

// The main menu.
RECORDING_SCREEN(RecordingMainMenu, "PvcPlay", "PvpPlay", "BluetoothPlay", "InternetPlay", "NextPlay", "Setting",
                 "MoreGames", "MainBack")
// The seat set-up screen.
RECORDING_SCREEN(RecordingSeatSetup, "Start", "Back")
// The two-device set-up screen, which shows the waiting and mismatch alerts.
RECORDING_SCREEN(RecordingLinkSetup, "Back", "Start", "SwapColor")
// The game screen and its alerts.
RECORDING_SCREEN(RecordingGame, "GameBack", "Back", "QuitGame", "New", "MenuNew", "Menu", "AlertBack", "AlertClose",
                 "NewGame", "WinnerNew", "Save", "Load", "LoadButton", "LoadButtonCancel", "UnfinishedLoad",
                 "UnfinishedLoadCancel", "Home", "HomeBack", "Setting", "Help", "MenuBack", "HelpBack", "Roll")
// The options screen: its switches and its back button.
RECORDING_SCREEN(RecordingOptions, "BackMusic", "Options", "ForcedJump", "BoardInfo", "ValidPos", "ClockTime",
                 "OffestSetting", "HelpBack")
// The help screen.
RECORDING_SCREEN(RecordingHelp, "Back")
// The more-games screen's background and front layouts.
RECORDING_SCREEN(RecordingMoreGames, "Back")
// The more-games list: its pages and its waiting pop-up.
RECORDING_SCREEN(RecordingMoreGamesList, "Button")

namespace {

const std::string kRoot = std::string(QUORVIN_SOURCE_DIR) + "/Resources";

struct DeviceFolders {
  const char* name;
  const char* common;
  const char* game;
  int width;
  int height;
};

const DeviceFolders kDevices[] = {
    {"phone", "UI-Common", "UI-Quorvin", 320, 480},
    {"tablet", "UI-Common-iPad", "UI-Quorvin-iPad", 768, 1024},
};

// A device and the language of the package the layouts are shown in.
struct Setting {
  DeviceFolders device;
  const char* language;

  std::string name() const { return std::string(device.name) + "_" + language; }
};

void PrintTo(const Setting& setting, std::ostream* out) { *out << setting.name(); }

std::vector<Setting> settings() {
  std::vector<Setting> all;
  for (const auto& device : kDevices) {
    for (const char* language : {"en", "de"}) all.push_back({device, language});
  }
  return all;
}

// A screen class and the layouts it builds: its own and the alerts it shows.
struct ScreenLayouts {
  const char* screenClass;
  std::vector<std::string> layouts;
};

const std::vector<ScreenLayouts>& screens() {
  static const std::vector<ScreenLayouts> all = {
      {"RecordingMainMenu", {"2-Main.bmml"}},
      {"RecordingSeatSetup", {"3-GameSetting.bmml", "0-alert-gamematch.bmml"}},
      {"RecordingLinkSetup", {"0-alert-waiting.bmml", "0-alert-gamecenter-waiting.bmml", "0-alert-gamematch.bmml"}},
      {"RecordingGame",
       {"4-Game.bmml", "0-alert-gameback.bmml", "0-alert-gamenew.bmml", "0-alert-menu-vertical.bmml",
        "0-alert-load.bmml", "0-alert-homeback.bmml", "0-alert-waiting.bmml", "0-alert-load-temporary.bmml",
        "0-alert-gamedone-icon.bmml", "0-alert-gamedone.bmml"}},
      {"RecordingOptions", {"0-alert-options.bmml"}},
      {"RecordingHelp", {"5-help-background.bmml"}},
      {"RecordingMoreGames", {"6-MoreGames.bmml", "6-MoreGamesScene.bmml"}},
      {"RecordingMoreGamesList",
       {"6-MoreGames-head.bmml", "6-MoreGames-button.bmml", "6-MoreGames-end.bmml", "0-alert-waiting.bmml"}},
  };
  return all;
}

std::vector<std::string> numbered(const std::string& before, int from, int to, const std::string& after = "") {
  std::vector<std::string> names;
  for (int i = from; i <= to; ++i) names.push_back(before + std::to_string(i) + after);
  return names;
}

// The controls a screen takes by name from a layout, beyond its buttons.
std::map<std::string, std::vector<std::string>> placeholders() {
  std::vector<std::string> game = {"image_dice_red",          "image_dice_green",       "image_dice_yellow",
                                   "image_dice_blue",         "image_dice_stop",        "image_player1_RightTop",
                                   "image_player2_RightTop",  "image_player3_RightTop", "image_player4_RightTop",
                                   "image_player3_LeftBottom"};
  for (const auto& part :
       {numbered("image_Player", 1, 4), numbered("Player", 1, 4), numbered("image_index", 1, 4, "_RightTop"),
        numbered("image_index", 1, 4, "_LeftBottom"), numbered("image_finish_", 1, 16)}) {
    game.insert(game.end(), part.begin(), part.end());
  }
  return {
      {"2-Main.bmml", {"image_moregames_new"}},
      {"4-Game.bmml", game},
      {"0-alert-gamedone.bmml", {"Winner"}},
      {"0-alert-gamedone-icon.bmml", {"Winner", "image_Header"}},
      {"5-help-background.bmml", {"HelpCanvas"}},
      {"6-MoreGames-head.bmml", {"image_moreGames_head", "image_start_height"}},
      {"6-MoreGames-button.bmml", {"image_moreGames_height", "Button", "moreGames_name", "image_remarks"}},
      {"6-MoreGames-end.bmml", {"image_moreGames_end"}},
  };
}

// The Image controls of a layout file.
int imageControls(const std::string& path) {
  auto controls = BalsamiqControlData::getBalsamiqControlData(path);
  if (!controls) return -1;
  return int(std::count_if(controls->begin(), controls->end(), [](const auto& control) {
    const std::string* type = control->attribute("controlTypeID");
    return type && *type == "com.balsamiq.mockups::Image";
  }));
}

// Every layout file of the device's folders, by name.
std::set<std::string> layoutsOf(const DeviceFolders& device) {
  std::set<std::string> names;
  for (const char* folder : {device.common, device.game}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(kRoot) / folder)) {
      if (entry.path().extension() == ".bmml") names.insert(entry.path().filename().string());
    }
  }
  return names;
}

CGRect worldBox(CCNode* node) {
  const CGSize size = node->contentSize();
  return CGRectApplyAffineTransform(CGRectMake(0, 0, size.width, size.height), node->nodeToWorldTransform());
}

// Pictures that lie partly over a button (a badge on it) and are drawn behind
// it: the buttons' menu is raised to the highest z order of its buttons.
std::vector<std::string> picturesCoveredByButtons(const RecordingScreen& screen) {
  std::vector<std::string> covered;
  for (const auto& [name, picture] : screen.pictures) {
    const CGRect box = worldBox(picture);
    for (const auto& [unused, button] : screen.buttons) {
      const CGRect under = worldBox(button);
      if (!CGRectIntersectsRect(box, under) || CGRectContainsRect(box, under)) continue;
      if (picture->zOrder() < button->parent()->zOrder()) covered.push_back(name);
    }
  }
  return covered;
}

// Texts cut off: a label whose text, wrapped to its box's width, is taller
// than the box, or a button caption wider than its button.
std::vector<std::string> textsThatDoNotFit(const RecordingScreen& screen) {
  std::vector<std::string> cut;
  auto font = [](CCLabelTTF* label) { return platform::Font::fontWithName(label->fontName(), label->fontSize()); };
  for (const auto& [name, label] : screen.labels) {
    const CGSize box = label->dimensions();
    auto face = font(label);
    if (!face) continue;
    const platform::TextSize laid =
        face->sizeWithText(label->string(), {box.width, 10000}, platform::LineBreakMode::WordWrap);
    if (laid.height > box.height) cut.push_back(name + ": \"" + label->string() + "\"");
  }
  for (const auto& [name, button] : screen.buttons) {
    CCLabelTTF* caption = button->label();
    auto face = caption ? font(caption) : nullptr;
    if (!face) continue;
    if (face->sizeWithText(caption->string()).width > worldBox(button).size.width) {
      cut.push_back(name + ": \"" + caption->string() + "\"");
    }
  }
  return cut;
}

// The frame at point size: each point the mean of its 2 x 2 pixels.
platform::Image halved(const platform::Image& frame) {
  platform::Image small;
  small.width = frame.width / 2;
  small.height = frame.height / 2;
  small.rgba.resize(size_t(small.width) * size_t(small.height) * 4);
  for (int y = 0; y < small.height; ++y) {
    for (int x = 0; x < small.width; ++x) {
      for (int c = 0; c < 4; ++c) {
        int sum = frame.pixel(2 * x, 2 * y)[c] + frame.pixel(2 * x + 1, 2 * y)[c] + frame.pixel(2 * x, 2 * y + 1)[c] +
                  frame.pixel(2 * x + 1, 2 * y + 1)[c];
        small.rgba[(size_t(y) * size_t(small.width) + size_t(x)) * 4 + size_t(c)] = uint8_t((sum + 2) / 4);
      }
    }
  }
  return small;
}

// The director on the device's screen, with the package's folders and style
// registered as the app registers them on that device.
class ScreenLayoutsTest : public testsupport::DirectorTestFixture, public ::testing::WithParamInterface<Setting> {
 protected:
  platform::SurfaceConfig surfaceConfig() const override {
    platform::SurfaceConfig config = DirectorTestFixture::surfaceConfig();
    config.widthPoints = device().width;
    config.heightPoints = device().height;
    config.scale = tablet() ? 1 : 2;
    return config;
  }

  void SetUp() override {
    platform::Device::configure(
        platform::DeviceConfig{tablet(), {}, {}, std::vector<std::string>{GetParam().language}});
    // The app asks for the retina display on a phone only: a tablet draws its
    // layouts' plain pictures at scale 1.
    requestRetina = !tablet();
    DirectorTestFixture::SetUp();
    if (HasFatalFailure()) return;
    platform::Bundle::overrideResourcePath(kRoot);
    registerPackage(GetParam().language);
    scene = CCScene::node();
    director->runWithScene(scene.get());
  }

  void TearDown() override {
    if (scene) scene->removeAllChildrenWithCleanup(true);
    scene.reset();
    BalsamiqLayerGlobals::shared().reset();
    platform::Bundle::overrideResourcePath("");
    DirectorTestFixture::TearDown();
    platform::Device::resetConfiguration();
  }

  const DeviceFolders& device() const { return GetParam().device; }
  bool tablet() const { return device().width > 320; }

  // The device set to the language, and the package's folders and style
  // registered for it.
  void registerPackage(const char* language) {
    platform::Device::configure(platform::DeviceConfig{tablet(), {}, {}, std::vector<std::string>{language}});
    platform::Value::Array languages{language};
    platform::UserDefaults::standardUserDefaults().setObject(platform::Value(languages), "AppleLanguages");
    BalsamiqLayerGlobals::shared().reset();
    CCBalsamiqLayer::setBalsamiqCommonDir(device().common);
    CCBalsamiqLayer::setBalsamiqRootDir(device().game);
    CCBalsamiqLayer::setBalsamiqConfigWithPropertyListFile("BalsamiqConfig.plist");
  }

  // Draws the layer alone on the screen; true when the frame is not one
  // colour. Writes the preview when asked to.
  bool drawsSomething(CCBalsamiqLayer* layer, const std::string& layout) {
    scene->addChild(layer);
    director->drawScene();
    platform::Image frame = surface().readPixels(0, 0, surface().pixelWidth(), surface().pixelHeight());
    scene->removeChild(layer, true);
    if (const char* folder = std::getenv("QUORVIN_PREVIEW_DIR")) {
      fs::create_directories(folder);
      const std::string language = GetParam().language == std::string("en") ? "" : GetParam().language;
      std::string name = std::string(device().name) + (language.empty() ? "" : "-" + language) + "-" +
                         layout.substr(0, layout.size() - 5) + ".png";
      EXPECT_TRUE(platform::writePng((fs::path(folder) / name).string(), retina ? halved(frame) : frame)) << name;
    }
    for (size_t i = 4; i < frame.rgba.size(); i += 4) {
      if (!std::equal(frame.rgba.begin(), frame.rgba.begin() + 4, frame.rgba.begin() + long(i))) return true;
    }
    return false;
  }

  Ptr<CCScene> scene;

 private:
  testsupport::ScopedAppHome home_;
};

TEST_P(ScreenLayoutsTest, EveryLayoutBuildsForItsScreensWithEveryPlaceholderAndPicture) {
  const auto wanted = placeholders();
  std::set<std::string> built;
  for (const auto& screenLayouts : screens()) {
    SCOPED_TRACE(screenLayouts.screenClass);
    const platform::ClassInfo* screenClass = platform::ClassInfo::classNamed(screenLayouts.screenClass);
    ASSERT_NE(screenClass, nullptr);
    for (const auto& layout : screenLayouts.layouts) {
      SCOPED_TRACE(layout);
      Ptr<RecordingScreen> screen = platform::ptr_cast<RecordingScreen>(screenClass->createInstance());
      ASSERT_NE(screen, nullptr);
      Ptr<CCBalsamiqLayer> layer;
      try {
        // Every picture is read again, as when the layout is first shown, and
        // charged to the layout's load budget, which must never refuse one.
        CCTextureCache::sharedTextureCache()->removeAllTextures();
        layer = CCBalsamiqLayer::layerWithBalsamiqFile(layout, screen.get(), screen.get());
      } catch (const std::exception& fault) {
        // A button whose click handler the screen lacks is an assertion.
        ADD_FAILURE() << fault.what();
        continue;
      }
      ASSERT_NE(layer, nullptr);
      built.insert(layout);

      std::set<std::string> names(screen->images.begin(), screen->images.end());
      names.insert(screen->others.begin(), screen->others.end());
      int radioItems = 0;
      for (const auto& [group, radios] : layer->groupAndRadioDic()) {
        radioItems += int(radios->infoAndItemDic().size());
        for (const auto& [name, item] : radios->infoAndItemDic()) names.insert(name);
      }
      auto found = wanted.find(layout);
      if (found != wanted.end()) {
        for (const auto& name : found->second) EXPECT_EQ(names.count(name), 1u) << "no " << name;
      }
      // Every picture named was there: each Image control was built.
      EXPECT_EQ(int(screen->images.size()) + radioItems, imageControls(*CCBalsamiqLayer::getBalsamiqFilePath(layout)))
          << logCapture->text();
      EXPECT_FALSE(logCapture->contains("LoadBudget: ")) << logCapture->text();
      logCapture->clear();
      EXPECT_THAT(picturesCoveredByButtons(*screen), ::testing::IsEmpty());
      EXPECT_THAT(textsThatDoNotFit(*screen), ::testing::IsEmpty());
      EXPECT_TRUE(drawsSomething(layer.get(), layout));
    }
  }
  EXPECT_EQ(built, layoutsOf(device())) << "a layout of the package that no screen builds";
}

INSTANTIATE_TEST_SUITE_P(DevicesAndLanguages, ScreenLayoutsTest, ::testing::ValuesIn(settings()),
                         [](const ::testing::TestParamInfo<Setting>& info) { return info.param.name(); });

// The white titles on the screens' top bars. Their shadow is white too, one
// point below the text, so it closes whatever gap of less than a point the
// text leaves: between an i's dot and its stem, or between two letters.
class WhiteTitleTest : public ScreenLayoutsTest {
 protected:
  struct Drawn {
    platform::Image pixels;  // the frame round the label
    int marks = 0;           // separate patches of the label's colour in it
  };

  // The label of the layout as the screen's layout draws it in the language.
  Drawn drawnLabel(const char* screenClass, const std::string& layout, const std::string& name, const char* language) {
    registerPackage(language);
    Ptr<RecordingScreen> screen =
        platform::ptr_cast<RecordingScreen>(platform::ClassInfo::classNamed(screenClass)->createInstance());
    Ptr<CCBalsamiqLayer> layer = CCBalsamiqLayer::layerWithBalsamiqFile(layout, screen.get(), screen.get());
    if (!layer) return {};
    auto found = std::find_if(screen->labels.begin(), screen->labels.end(),
                              [&](const auto& label) { return label.first == name; });
    if (found == screen->labels.end()) return {};
    const ccColor3B fill = found->second->fillColor();
    const CGRect box = worldBox(found->second);
    const float scale = retina ? 2 : 1;
    scene->addChild(layer.get());
    director->drawScene();
    scene->removeChild(layer.get(), true);
    Drawn drawn;
    // The box with two points round it, for the text drawn above its shadow.
    drawn.pixels = surface().readPixels(int((box.origin.x - 2) * scale), int((box.origin.y - 2) * scale),
                                        int((box.size.width + 4) * scale), int((box.size.height + 4) * scale));
    drawn.marks = marksOf(drawn.pixels, fill);
    return drawn;
  }

  // The 4-connected patches of pixels nearer the colour than halfway from the
  // background (the top-left pixel's colour).
  static int marksOf(const platform::Image& frame, ccColor3B colour) {
    if (frame.width == 0 || frame.height == 0) return 0;
    auto distance = [&](const uint8_t* p) {
      return std::abs(p[0] - colour.r) + std::abs(p[1] - colour.g) + std::abs(p[2] - colour.b);
    };
    const int background = distance(frame.pixel(0, 0));
    std::vector<bool> unseen(size_t(frame.width) * size_t(frame.height));
    auto at = [&](int x, int y) { return unseen[size_t(y) * size_t(frame.width) + size_t(x)]; };
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) at(x, y) = 2 * distance(frame.pixel(x, y)) < background;
    }
    int marks = 0;
    std::vector<std::pair<int, int>> open;
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        if (!at(x, y)) continue;
        ++marks;
        at(x, y) = false;
        open.emplace_back(x, y);
        while (!open.empty()) {
          const auto [px, py] = open.back();
          open.pop_back();
          for (auto [nx, ny] :
               {std::pair{px - 1, py}, std::pair{px + 1, py}, std::pair{px, py - 1}, std::pair{px, py + 1}}) {
            if (nx < 0 || ny < 0 || nx >= frame.width || ny >= frame.height || !at(nx, ny)) continue;
            at(nx, ny) = false;
            open.emplace_back(nx, ny);
          }
        }
      }
    }
    return marks;
  }
};

// Each letter of a white title is its own mark, an i's dot one more, in
// every language.
TEST_P(WhiteTitleTest, EachLetterAndEachDotOfTheTitlesStandsApart) {
  struct Title {
    const char* screenClass;
    const char* layout;
    const char* name;
    const char* language;
    int marks;
  };
  const Title titles[] = {
      {"RecordingGame", "4-Game.bmml", "GameTitle", "en", 8},                       // Quorvin, the i's dot
      {"RecordingGame", "4-Game.bmml", "GameTitle", "de", 8},                       // the same
      {"RecordingMoreGames", "6-MoreGamesScene.bmml", "MoreGamesTitle", "en", 9},   // More Games
      {"RecordingMoreGames", "6-MoreGamesScene.bmml", "MoreGamesTitle", "de", 11},  // Mehr Spiele, the i's dot
  };
  for (const auto& title : titles) {
    SCOPED_TRACE(std::string(title.name) + " in " + title.language);
    EXPECT_EQ(drawnLabel(title.screenClass, title.layout, title.name, title.language).marks, title.marks);
  }
}

// The game's name is drawn alike in every language, whatever factor a
// language gives the layouts' text sizes.
TEST_P(WhiteTitleTest, TheGameTitleIsDrawnAlikeInEveryLanguage) {
  const Drawn english = drawnLabel("RecordingGame", "4-Game.bmml", "GameTitle", "en");
  ASSERT_GT(english.pixels.width, 0);
  const Drawn german = drawnLabel("RecordingGame", "4-Game.bmml", "GameTitle", "de");
  EXPECT_EQ(german.pixels.width, english.pixels.width);
  EXPECT_EQ(german.pixels.height, english.pixels.height);
  EXPECT_TRUE(german.pixels.rgba == english.pixels.rgba) << "the German title is drawn otherwise than the English one";
}

// The game screen keeping the seat-name labels its layout hands it.
class NamesKeepingGameScreen : public LudoLayer {
 public:
  OBJECT_DECLARE_CLASS(NamesKeepingGameScreen)
  static Ptr<NamesKeepingGameScreen> node() { return create<NamesKeepingGameScreen>(); }
  void onLabelCreated(CCShadowLabel* label, const std::optional<std::string>& name) override {
    if (name && name->rfind("Player", 0) == 0) names.emplace_back(*name, label);
    LudoLayer::onLabelCreated(label, name);
  }
  std::vector<std::pair<std::string, CCShadowLabel*>> names;
};

}  // namespace

OBJECT_DEFINE_CLASS(NamesKeepingGameScreen, LudoLayer)

namespace {

// The real game screen on each device's layout, four persons in play, its
// squares placed by the screen's own mapping.
class GameBoardOnDeviceTest : public ScreenLayoutsTest {
 protected:
  void SetUp() override {
    ScreenLayoutsTest::SetUp();
    if (HasFatalFailure()) return;
    platform::setAudioDeviceMode(platform::AudioDeviceMode::Loopback);
    LudoPlayerController::instance()->updateRoot();
    layer = NamesKeepingGameScreen::node();
    ASSERT_NE(layer, nullptr);
    scene->addChild(layer.get());
    ASSERT_TRUE(LudoPlayerController::instance()->gameStartWith(
        makeSeats({kLudoPlayerPerson, kLudoPlayerPerson, kLudoPlayerPerson, kLudoPlayerPerson}, 0), layer.get()));
  }
  void TearDown() override {
    if (scene) scene->removeAllChildrenWithCleanup(true);
    layer.reset();
    DiceLayer::purgeSharedDiceLayer();
    LudoPlayerController::instance()->setLayerDelegate(nullptr);
    ScreenLayoutsTest::TearDown();
  }

  // Every square a piece can stand on, by number, where the screen puts it.
  std::vector<std::pair<int, CGPoint>> squares() const {
    std::vector<std::pair<int, CGPoint>> all;
    for (size_t i = 0; i < kLudoBoardLayoutSize; ++i) {
      const int v = LudoBoardLayout[i];
      if (v <= 0) continue;
      all.emplace_back(v, layer->getPieceIndex(v, int(i) / kLudoBoardLayoutSide, int(i) % kLudoBoardLayoutSide));
    }
    return all;
  }
  CGPoint at(int number) const {
    for (const auto& [v, p] : squares()) {
      if (v == number) return p;
    }
    ADD_FAILURE() << "no square " << number;
    return CGPointZero;
  }

  Ptr<NamesKeepingGameScreen> layer;
};

TEST_P(GameBoardOnDeviceTest, PiecesLandOnTheSquaresTheBoardShows) {
  const std::string folder = kRoot + "/" + device().game;
  auto picture = platform::CGImage::imageWithContentsOfFile(folder + "/4-Game/ludo-board-hd.png");
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width(), device().width * 2);
  const float height = float(device().height);
  auto pixel = [&](CGPoint p, float ox, float oy) {
    int x = int(std::lround((p.x + ox) * 2));
    int y = int(std::lround((height - p.y - oy) * 2));
    const uint8_t* px = picture->data() + size_t(y) * picture->bytesPerRow() + size_t(x) * 4;
    return std::array<int, 3>{px[0], px[1], px[2]};
  };
  // 67, 68 and 1 are side by side along the bottom edge.
  const float s = at(68).x - at(67).x;
  ASSERT_GT(s, 8.f);
  EXPECT_FLOAT_EQ(at(1).x - at(68).x, s);
  std::set<std::pair<long, long>> places;
  for (const auto& [v, p] : squares()) {
    if (v >= 401) continue;
    SCOPED_TRACE(v);
    EXPECT_TRUE(places.emplace(std::lround(p.x), std::lround(p.y)).second) << "two squares share a place";
    // The middle of a drawn square or base spot is one colour all round the
    // piece's centre, and a square's edge is drawn where the next begins.
    const bool base = v >= 201 && v <= 299;
    const float in = base ? 0.45f * s : 0.38f * s;
    const auto inside = pixel(p, in, in);
    for (auto [ox, oy] : {std::pair{-in, in}, std::pair{in, -in}, std::pair{-in, -in}}) {
      EXPECT_EQ(pixel(p, ox, oy), inside) << "not inside one drawn square";
    }
    if (!base) {
      EXPECT_NE(pixel(p, 0.47f * s, in), inside) << "no square edge half a square away";
    }
  }
  // Finish spots lie in the board's centre block, above the bottom arm's
  // innermost row (60, 316 and 8) and below the top arm's (42, 336 and 26).
  for (int n = 1; n <= 16; ++n) {
    const CGPoint f = layer->pieceFinish(n - 1);
    SCOPED_TRACE(n);
    EXPECT_GT(f.x, at(60).x - s / 2);
    EXPECT_LT(f.x, at(8).x + s / 2);
    EXPECT_GT(f.y, at(60).y);
    EXPECT_LT(f.y, at(42).y);
  }
}

// The die, resting after a roll or enlarged while it waits at a seat (it is
// drawn above the pieces), covers no square a piece can stand on and no
// seat's name, and a touch on the waiting die lands in its seat's area.
TEST_P(GameBoardOnDeviceTest, TheDieCoversNoPieceSpotAndNoSeatName) {
  DiceLayer* dice = DiceLayer::instance();
  CCSprite* die = dice->diceSprite(0);
  ASSERT_NE(die, nullptr);
  dice->diceRoll();  // at the resting place at scale 1, as a roll leaves it
  dice->setDicePoint(1);
  std::vector<std::pair<std::string, CGRect>> dies{{"resting", worldBox(die)}};
  dice->playerDice();
  const float waiting = die->scale();
  EXPECT_GT(waiting, 1.0f);
  const CGSize size = dies[0].second.size;
  for (int seat = 0; seat < 4; ++seat) {
    const CGPoint c = dice->attachConfig().dicePoint[size_t(seat)];
    dies.emplace_back("waiting at seat " + std::to_string(seat),
                      CGRectMake(c.x - size.width * waiting / 2, c.y - size.height * waiting / 2, size.width * waiting,
                                 size.height * waiting));
  }

  ASSERT_NE(layer->piece(211), nullptr);
  const CGSize piece = layer->piece(211)->contentSize();
  std::vector<std::pair<std::string, CGRect>> covered;
  for (const auto& [v, p] : squares()) {
    covered.emplace_back("square " + std::to_string(v),
                         CGRectMake(p.x - piece.width / 2, p.y - piece.height / 2, piece.width, piece.height));
  }
  ASSERT_EQ(layer->names.size(), 4u);
  for (const auto& [name, label] : layer->names) covered.emplace_back(name, worldBox(label));

  // A touch on the middle of a seat's waiting die is in that seat's touch
  // area, which the game takes from the way between the resting place and
  // the seat's place.
  platform::TouchTracker tracker;
  const float winHeight = director->winSize().height;
  for (int seat = 0; seat < 4; ++seat) {
    dice->setCurPlayerIndex(seat);
    const CGRect box = dies[size_t(seat) + 1].second;
    const CGPoint c = CGPointMake(CGRectGetMidX(box), CGRectGetMidY(box));
    const float q = box.size.width / 4;
    for (const CGPoint p : {c, CGPointMake(c.x - q, c.y - q), CGPointMake(c.x + q, c.y + q),
                            CGPointMake(c.x - q, c.y + q), CGPointMake(c.x + q, c.y - q)}) {
      Ptr<platform::Touch> touch = tracker.began(1, {p.x, winHeight - p.y}, 1.0);
      ASSERT_NE(touch, nullptr);
      EXPECT_TRUE(dice->containsTouchLocation(touch.get())) << "seat " << seat << " at " << p.x << ", " << p.y;
      tracker.ended(1, {p.x, winHeight - p.y}, 1.1);
    }
  }

  for (const auto& [dieName, box] : dies) {
    for (const auto& [name, under] : covered) {
      EXPECT_FALSE(CGRectIntersectsRect(box, under))
          << "the die " << dieName << " (" << box.origin.x << ", " << box.origin.y << ", " << box.size.width << " x "
          << box.size.height << ") covers " << name << " (" << under.origin.x << ", " << under.origin.y << ", "
          << under.size.width << " x " << under.size.height << ")";
    }
  }
}

std::vector<Setting> english() {
  std::vector<Setting> all;
  for (const auto& device : kDevices) all.push_back({device, "en"});
  return all;
}

INSTANTIATE_TEST_SUITE_P(Devices, GameBoardOnDeviceTest, ::testing::ValuesIn(english()),
                         [](const ::testing::TestParamInfo<Setting>& info) { return info.param.name(); });

INSTANTIATE_TEST_SUITE_P(Devices, WhiteTitleTest, ::testing::ValuesIn(english()),
                         [](const ::testing::TestParamInfo<Setting>& info) { return info.param.device.name; });

}  // namespace
