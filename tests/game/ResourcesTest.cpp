// The app package as the screens read it: every layout of the phone and the
// tablet folders parses, holds the controls its screen calls by name, follows
// the screen kit's naming rules, and names only pictures that exist at both
// resolutions; the files the code names bare are there too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BalsamiqControlData.h"
#include "BalsamiqLayerGlobals.h"
#include "platform/Bundle.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The Resources folder of the source tree, whose location comes from the QUORVIN_SOURCE_DIR
// definition.
const std::string kRoot = std::string(QUORVIN_SOURCE_DIR) + "/Resources";
// Prefix of every mock-up control's type id, which type() strips off.
constexpr char kPrefix[] = "com.balsamiq.mockups::";

struct DeviceFolders {
  const char* name;
  const char* common;
  const char* game;
  int width;
  int height;
};

// Each device's shared and game layout folders, with the screen size in points that each layout's
// ModalScreen must declare as its w and h.
const DeviceFolders kDevices[] = {
    {"phone", "UI-Common", "UI-Quorvin", 320, 480},
    {"tablet", "UI-Common-iPad", "UI-Quorvin-iPad", 768, 1024},
};

// Puts each number from `from` to `to`, inclusive, in place of the first '#'. For example
// range("Player#", 1, 4) gives Player1 to Player4. The format must hold a '#'.
std::vector<std::string> range(const std::string& format, int from, int to) {
  std::vector<std::string> names;
  for (int i = from; i <= to; ++i) {
    std::string name = format;
    name.replace(name.find('#'), 1, std::to_string(i));
    names.push_back(name);
  }
  return names;
}

// Concatenates the parts in the order given.
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Layout file, the folder kind it belongs to, the control names its screen calls.
struct Screen {
  std::string file;
  // True means the layout is looked up in the device's shared folder, false in its game folder.
  bool common;
  std::vector<std::string> names;
};

std::vector<Screen> screens() {
  // Twelve names, radio_player1_1 to radio_player4_3: three choices for each of the four seats.
  std::vector<std::string> seatRadios;
  for (int seat = 1; seat <= 4; ++seat) {
    for (int n = 1; n <= 3; ++n) seatRadios.push_back("radio_player" + std::to_string(seat) + "_" + std::to_string(n));
  }
  std::vector<std::string> game =
      join({{"image_background", "image_dice_red", "image_dice_green", "image_dice_yellow", "image_dice_blue",
             "image_dice_stop", "image_player1_RightTop", "image_player2_RightTop", "image_player3_RightTop",
             "image_player4_RightTop", "image_player3_LeftBottom", "Back", "Menu", "New", "Roll"},
            range("image_Player#", 1, 4),
            range("Player#", 1, 4),
            range("image_index#_RightTop", 1, 4),
            range("image_index#_LeftBottom", 1, 4),
            range("image_finish_#", 1, 16)});
  return {
      {"2-Main.bmml",
       false,
       {"PvcPlay", "PvpPlay", "BluetoothPlay", "InternetPlay", "Setting", "MoreGames", "image_moregames_new"}},
      {"3-GameSetting.bmml", false, join({{"Start", "Back"}, seatRadios})},
      {"4-Game.bmml", false, game},
      {"0-alert-gameback.bmml", true, {"image_background", "GameBack", "AlertBack"}},
      {"0-alert-gamenew.bmml", true, {"image_background", "NewGame", "AlertBack"}},
      {"0-alert-menu-vertical.bmml",
       true,
       {"image_background", "MenuNew", "Save", "Load", "Home", "Setting", "Help", "QuitGame", "MenuBack"}},
      {"0-alert-load.bmml", true, {"image_background", "LoadButton", "LoadButtonCancel"}},
      {"0-alert-homeback.bmml", true, {"image_background", "HomeBack", "AlertBack"}},
      {"0-alert-load-temporary.bmml", true, {"image_background", "UnfinishedLoad", "UnfinishedLoadCancel"}},
      {"0-alert-gamedone.bmml", true, {"image_background", "Winner", "WinnerNew", "AlertClose"}},
      {"0-alert-gamedone-icon.bmml", true, {"image_background", "Winner", "image_Header", "WinnerNew", "AlertClose"}},
      {"0-alert-waiting.bmml", true, {"image_background"}},
      {"0-alert-gamecenter-waiting.bmml", true, {"image_background"}},
      {"0-alert-gamematch.bmml", true, {"image_background", "Back"}},
      {"0-alert-options.bmml", true,
       join({{"image_background", "switch_BackMusic", "switch_Options", "switch_ForcedJump", "switch_BoardInfo",
              "switch_ValidPos", "switch_ClockTime", "switch_OffestSetting", "HelpBack"},
             range("radio_timing_#", 1, 3),
             range("radio_overtime_#", 1, 3),
             range("radio_piece_#", 1, 2)})},
      {"5-help-background.bmml", true, {"HelpCanvas", "Back"}},
      {"6-MoreGames.bmml", true, {}},
      {"6-MoreGamesScene.bmml", true, {"Back"}},
      {"6-MoreGames-head.bmml", true, {"image_moreGames_head", "image_start_height"}},
      {"6-MoreGames-button.bmml", true, {"image_moreGames_height", "Button", "moreGames_name", "image_remarks"}},
      {"6-MoreGames-end.bmml", true, {"image_moreGames_end"}},
  };
}

// A missing property reads as the empty string, so a control without a customID counts as unnamed.
std::string prop(const BalsamiqControlData& control, const char* name) {
  const std::string* value = control.property(name);
  return value ? *value : std::string();
}

std::string type(const BalsamiqControlData& control) {
  const std::string* id = control.attribute("controlTypeID");
  // sizeof(kPrefix) - 1 is the prefix length without its terminating NUL. An id that is missing or
  // lacks the prefix gives "".
  return id && id->rfind(kPrefix, 0) == 0 ? id->substr(sizeof(kPrefix) - 1) : std::string();
}

// Drops the last four characters and appends "-hd.png", so "a/b.png" becomes "a/b-hd.png". The
// path is assumed to end in ".png".
std::string hdName(const std::string& path) { return path.substr(0, path.size() - 4) + "-hd.png"; }

bool hasBoth(const fs::path& path) { return fs::is_regular_file(path) && fs::is_regular_file(hdName(path.string())); }

// Every ".bmml" below a folder, by file name.
std::map<std::string, fs::path> layoutsIn(const fs::path& folder) {
  std::map<std::string, fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().extension() == ".bmml") {
      // The same file name in two subfolders of one folder is a failure. The first path found is
      // kept.
      EXPECT_TRUE(found.emplace(entry.path().filename().string(), entry.path()).second)
          << entry.path() << " twice in " << folder;
    }
  }
  return found;
}

// The screen kit's rules for one layout.
void checkLayout(const fs::path& path, const DeviceFolders& device) {
  SCOPED_TRACE(path.string());
  auto controls = BalsamiqControlData::getBalsamiqControlData(path.string());
  ASSERT_TRUE(controls.has_value());
  ASSERT_FALSE(controls->empty());
  // The first control must be the ModalScreen that sets the layout's size.
  const auto& modal = *controls->front();
  EXPECT_EQ(type(modal), "ModalScreen");
  EXPECT_EQ(*modal.attribute("w"), std::to_string(device.width));
  EXPECT_EQ(*modal.attribute("h"), std::to_string(device.height));
  std::map<std::string, std::set<int>> radioGroups;
  // Alerts are recognised by the "0-alert-" file name prefix alone.
  bool alert = path.filename().string().rfind("0-alert-", 0) == 0;
  bool hasPanel = false;
  for (const auto& control : *controls) {
    std::string kind = type(*control);
    std::string name = prop(*control, "customID");
    EXPECT_NE(kind, "Button") << "a mock-up Button builds nothing: " << name;
    if (kind == "Label") {
      EXPECT_FALSE(prop(*control, "text").empty()) << "label without text: " << name;
    }
    // Only Image controls get the picture and naming checks below.
    if (kind != "Image") continue;
    hasPanel = hasPanel || name == "image_background";
    // A picture's src is relative to the folder of its layout file.
    fs::path image = path.parent_path() / prop(*control, "src");
    EXPECT_TRUE(hasBoth(image)) << name << " names " << image << " without both resolutions";
    // Unnamed pictures and "image_" pictures are plain: they need no state variants.
    bool plain = name.empty() || name.rfind("image_", 0) == 0;
    if (name.rfind("radio_", 0) == 0) {
      size_t cut = name.rfind('_');
      // For "radio_player2_3" the last '_' splits off n = 3, and the group is the text between
      // "radio_" (6 characters) and that '_', here "player2".
      int n = std::stoi(name.substr(cut + 1));
      EXPECT_TRUE(n >= 1 && n <= 9) << name;
      EXPECT_EQ(std::count(name.begin(), name.end(), '_'), 2) << name;
      radioGroups[name.substr(6, cut - 6)].insert(n);
    } else if (name.rfind("switch_", 0) == 0) {
      std::string src = image.string();
      // A switch's picture must be its "-off" state, and the same path with "-on" must exist at
      // both resolutions.
      ASSERT_NE(src.find("-off"), std::string::npos) << name;
      EXPECT_TRUE(hasBoth(src.replace(src.find("-off"), 4, "-on"))) << name << " has no \"-on\" picture";
    } else if (!plain) {
      std::string src = image.string();
      // Any other named picture is a button. Its "-normal" picture needs "-press" and "-disabled"
      // twins at both resolutions.
      ASSERT_NE(src.find("-normal"), std::string::npos) << "button " << name << " without a \"-normal\" picture";
      for (const char* state : {"-press", "-disabled"}) {
        std::string other = src;
        EXPECT_TRUE(hasBoth(other.replace(other.find("-normal"), 7, state))) << name << " has no " << state;
      }
    }
  }
  for (const auto& [group, items] : radioGroups) {
    // The set is sorted and every number is at least 1, so the largest number equals the count
    // only when the group runs 1..k with no gap. For example {1, 2, 3} passes and {1, 3} fails
    // because 3 is not 2.
    EXPECT_EQ(*items.rbegin(), static_cast<int>(items.size())) << "radio group " << group << " has gaps";
  }
  if (alert) {
    EXPECT_TRUE(hasPanel) << "an alert shows its panel as image_background";
  }
}

TEST(ResourcesTest, EveryLayoutHoldsTheControlsItsScreenCalls) {
  for (const auto& device : kDevices) {
    SCOPED_TRACE(device.name);
    // Layouts are gathered separately for each folder because a screen names the folder kind it is
    // read from.
    auto common = layoutsIn(fs::path(kRoot) / device.common);
    auto game = layoutsIn(fs::path(kRoot) / device.game);
    // A layout name may live in only one of a device's two folders.
    for (const auto& [name, path] : game) EXPECT_EQ(common.count(name), 0u) << name << " in two folders";
    for (const auto& screen : screens()) {
      SCOPED_TRACE(screen.file);
      const auto& folder = screen.common ? common : game;
      auto found = folder.find(screen.file);
      ASSERT_NE(found, folder.end());
      auto controls = BalsamiqControlData::getBalsamiqControlData(found->second.string());
      ASSERT_TRUE(controls.has_value());
      std::set<std::string> names;
      // Controls without a customID add "" to the set, which no wanted name matches.
      for (const auto& control : *controls) names.insert(prop(*control, "customID"));
      for (const auto& wanted : screen.names) EXPECT_EQ(names.count(wanted), 1u) << "missing " << wanted;
    }
  }
}

TEST(ResourcesTest, EveryLayoutFollowsTheScreenKitRules) {
  // The layout names of each device, collected so that the two devices can be compared at the end.
  std::set<std::string> phoneNames;
  std::set<std::string> tabletNames;
  for (const auto& device : kDevices) {
    for (const char* folder : {device.common, device.game}) {
      for (const auto& [name, path] : layoutsIn(fs::path(kRoot) / folder)) {
        // Layouts for the tall phone screen or for landscape must not appear, in either letter
        // case.
        EXPECT_EQ(name.find("-568"), std::string::npos) << name;
        EXPECT_EQ(name.find("Landscape"), std::string::npos) << name;
        EXPECT_EQ(name.find("landscape"), std::string::npos) << name;
        // This one layout file name is barred from the package.
        EXPECT_NE(name, "4-Game-Upgrade.bmml");
        checkLayout(path, device);
        (device.width == 320 ? phoneNames : tabletNames).insert(name);
      }
    }
  }
  EXPECT_EQ(phoneNames, tabletNames) << "the tablet has a layout of its own for every phone layout";
}

// Whoever draws a picture on a retina screen finds its "-hd" twin: every
// picture of the package has one, the help pages' too.
TEST(ResourcesTest, EveryPictureHasItsHdTwin) {
  // Counting guards against a wrong or empty root that would pass without checking anything.
  int pictures = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kRoot)) {
    const std::string path = entry.path().string();
    // "-hd" pictures are the twins themselves and are not checked for twins of their own.
    if (entry.path().extension() != ".png" || path.ends_with("-hd.png")) continue;
    ++pictures;
    EXPECT_TRUE(fs::is_regular_file(hdName(path))) << path;
  }
  EXPECT_GT(pictures, 0);
}

TEST(ResourcesTest, FilesTheCodeNamesAreInThePackage) {
  // These three pictures are named by bare file name at the package root. The device-specific
  // pictures below are named by path.
  std::vector<std::string> pictures = {"ludGrid.png", "fire.png", "image_star.png"};
  for (const auto& device : kDevices) {
    std::string game = device.game;
    std::string common = device.common;
    for (const char* colour : {"red", "green", "yellow", "blue"}) {
      pictures.push_back(game + "/4-Game/ludo-image-" + std::string(colour) + ".png");
    }
    // "dice0#" over 0..9 gives dice00 to dice09, and "dice#" over 10..20 gives dice10 to dice20:
    // 21 faces for each device.
    for (const auto& dice : range(game + "/4-Game/dice/ludo-image-dice0#.png", 0, 9)) pictures.push_back(dice);
    for (const auto& dice : range(game + "/4-Game/dice/ludo-image-dice#.png", 10, 20)) pictures.push_back(dice);
    for (const auto& winner : range(game + "/3-GameSetting/ludo-button-piece#-normal.png", 1, 4)) {
      pictures.push_back(winner);
    }
    pictures.push_back(common + "/0-Common/0-alert-background.png");
    pictures.push_back(common + "/0-Common/loading-bar.png");
  }
  for (const auto& picture : pictures) EXPECT_TRUE(hasBoth(fs::path(kRoot) / picture)) << picture;
  // Non-picture files need to exist only once, with no "-hd" twin.
  for (const char* file :
       {"PiecesFocus.plist", "GameWin.plist", "PiecesBg.plist", "PiecesMove.plist", "MoveFinish.plist",
        "BalsamiqConfig.plist", "RemoteConnectionVersion.plist", "iPhone/LinkInfo.plist", "iPad/LinkInfo.plist",
        "en.lproj/Localizable.strings", "UI-Common-Quorvin/Quorvin.html", "Info.plist"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::path(kRoot) / file)) << file;
  }
}

// The package as the screen kit registers it at start: the shared and the
// game's folders index without a name twice, every screen resolves, and the
// configured font exists for each language of the package.
class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test reads the real package and starts with empty screen kit globals, which are emptied
    // again afterwards so that no registration carries over.
    platform::Bundle::overrideResourcePath(kRoot);
    BalsamiqLayerGlobals::shared().reset();
  }
  void TearDown() override {
    BalsamiqLayerGlobals::shared().reset();
    platform::Bundle::overrideResourcePath("");
  }

 private:
  testsupport::ScopedAppHome home_;
};

TEST_F(PackageTest, ScreenKitIndexesEveryScreenOfEachDevice) {
  for (const auto& device : kDevices) {
    SCOPED_TRACE(device.name);
    BalsamiqLayerGlobals& globals = BalsamiqLayerGlobals::shared();
    // The globals are reset for each device so that the tablet's folders are not added to the
    // phone's index.
    globals.reset();
    // A throw while registering a folder fails this device at once.
    ASSERT_NO_THROW(globals.setBalsamiqCommonDir(device.common));
    ASSERT_NO_THROW(globals.setBalsamiqRootDir(device.game));
    for (const auto& screen : screens()) {
      auto path = globals.getBalsamiqFilePath(screen.file);
      ASSERT_TRUE(path.has_value()) << screen.file;
      // The resolved path must pass through "/<folder>/" of the screen's folder kind, so a layout
      // found only in the other folder fails.
      EXPECT_NE(path->find(std::string("/") + (screen.common ? device.common : device.game) + "/"), std::string::npos)
          << *path;
    }
  }
}

TEST_F(PackageTest, ConfiguredFontExistsForEveryLanguage) {
  for (const char* language : {"en", "de"}) {
    SCOPED_TRACE(language);
    BalsamiqLayerGlobals::shared().reset();
    platform::Value::Array languages{language};
    // The language is set before the config is read, so the font is picked for that language.
    platform::UserDefaults::standardUserDefaults().setObject(platform::Value(languages), "AppleLanguages");
    BalsamiqLayerGlobals::shared().setBalsamiqConfigWithPropertyListFile("BalsamiqConfig.plist");
    const std::string& font = BalsamiqLayerGlobals::shared().fontName();
    EXPECT_NE(font, "arial");
    // The configured font must load at size 13.
    EXPECT_NE(platform::Font::fontWithName(font, 13), nullptr) << font;
    EXPECT_GT(BalsamiqLayerGlobals::shared().lableFontScale(), 0.5f);
  }
}

TEST(ResourcesTest, StringTablesHoldEveryKeyTheCodeLooksUp) {
  const std::vector<std::string> keys = {"Player",      "Computer",      "PlayerWin",    "AlertUpdateToLatestVersion",
                                         "AlertCancel", "AlertUpdate",   "AlertRemind",  "UnfinishedNotification",
                                         "Connection",  "BluetoothPlay", "InternetPlay", "invitationMessage"};
  for (const char* language : {"en", "de"}) {
    SCOPED_TRACE(language);
    std::ifstream file(kRoot + "/" + language + ".lproj/Localizable.strings", std::ios::binary);
    // The whole file is read as raw bytes. parseStringsFile gives nothing for a file it cannot
    // parse, which the next line turns into a failure.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto table = platform::Bundle::parseStringsFile(bytes);
    ASSERT_TRUE(table.has_value());
    for (const auto& key : keys) {
      auto found = table->find(key);
      ASSERT_NE(found, table->end()) << key;
      EXPECT_FALSE(found->second.asString().empty()) << key;
    }
    // at() cannot throw here because the loop above asserted that every key is present.
    std::string invitation = table->at("invitationMessage").asString();
    size_t first = invitation.find("%@");
    EXPECT_NE(first, std::string::npos);
    // The first "%@" must exist and no '%' may follow it. For example "Join %@" passes and "%@ vs
    // %@" fails.
    EXPECT_EQ(invitation.find('%', first + 1), std::string::npos) << "one placeholder: " << invitation;
  }
}

}  // namespace
