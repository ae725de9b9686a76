/*
 * Tests BalsamiqLayerGlobals, which indexes the .bmml layouts below a shared folder, a root
 * folder, a selected game folder and a downloaded ad folder by bare file name. It resolves those
 * names, and image sources, to paths inside the layout folders, and reads font, scale and colour
 * settings by language from a configuration dictionary. For each test, ScopedPackage points the
 * bundle resource path and the AppleLanguages user default at a temporary package, and it restores
 * the resource path when destroyed. The index exists only once the shared folder is set. Packaging
 * mistakes such as duplicate names or a root that is not a folder raise a platform assertion, and
 * assertionMessage turns that assertion into searchable text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BalsamiqLayerGlobals.h"
#include "platform/Assert.h"
#include "platform/Bundle.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using platform::Value;

namespace {

// A layout with no controls; these tests only need the files to exist and to be layouts.
const char* const kLayout = "<mockup><controls/></mockup>";

// An app package in a temporary folder, with the app's home folders and user
// defaults of its own, and the preferred languages given.
class ScopedPackage {
 public:
  // The first language given is the one curLanguage reports, as the config test checks.
  explicit ScopedPackage(std::vector<std::string> languages = {"de", "en"}) {
    dir_.write("Resources/Info.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
    platform::Bundle::overrideResourcePath(dir_.file("Resources"));
    Value::Array codes(languages.begin(), languages.end());
    // The preferred languages go under AppleLanguages in the standard user defaults, which is
    // where the globals take the current language from.
    platform::UserDefaults::standardUserDefaults().setObject(Value(codes), "AppleLanguages");
  }
  // Only the resource path is restored here; the home folders are handled by home_.
  ~ScopedPackage() { platform::Bundle::overrideResourcePath(""); }

  // Writes a file below the package (a layout unless told otherwise).
  std::string write(const std::string& name, const std::string& contents = kLayout) const {
    return dir_.write("Resources/" + name, contents);
  }
  // Where a file would be inside the resources folder the bundle reports, whether or not it
  // exists; since that folder is overridden to dir_/Resources, it matches what write creates.
  std::string path(const std::string& name) const { return platform::Bundle::mainBundle().resourcePath() + "/" + name; }
  const testsupport::TempDir& dir() const { return dir_; }

 private:
  // Declared before dir_, so home_ is built first and destroyed last.
  testsupport::ScopedAppHome home_;
  testsupport::TempDir dir_;
};

// Runs action and returns the text of the AssertionFailure it throws, or "no assertion" if it
// throws none, which then fails the callers' find checks.
std::string assertionMessage(const std::function<void()>& action) {
  try {
    action();
  } catch (const platform::AssertionFailure& failure) {
    return failure.what();
  }
  return "no assertion";
}

TEST(BalsamiqLayerGlobalsTest, IndexesLayoutsToAnyDepthByBareName) {
  ScopedPackage package;
  package.write("UI-Common/0-Common/0-alert.bmml");
  package.write("Ludo/2-Main.bmml");
  package.write("Ludo/screens/game/3-Game.bmml");
  package.write("Ludo/UPPER.BMML");
  package.write("Ludo/notes.txt", "not a layout");
  // A symlink inside Ludo leads to a layout outside the package, and the index must log it and
  // leave it out.
  fs::create_symlink(package.dir().write("outside.bmml", kLayout), package.path("Ludo/linked.bmml"));
  BalsamiqLayerGlobals globals;

  EXPECT_FALSE(globals.isExistBmmlFile("2-Main.bmml"));
  globals.setBalsamiqRootDir("Ludo");  // no index yet: nothing is stored
  // The root folder is still recorded as a full path under the resources folder, even though
  // nothing was indexed.
  EXPECT_EQ(globals.balsamiqRootDir(), package.path("Ludo"));
  EXPECT_FALSE(globals.isExistBmmlFile("2-Main.bmml"));
  {
    testsupport::LogCapture log;
    // Without an index a lookup gives nullopt and logs that the dictionary is nil.
    EXPECT_EQ(globals.getBalsamiqFilePath("2-Main.bmml"), std::nullopt);
    EXPECT_TRUE(log.contains("CCBalsamiqLayer#getBalsamiqFilePath: bmmlAndPathDic is nil"));
  }

  // Setting the shared folder creates the index, so setting the root folder again now indexes
  // Ludo.
  globals.setBalsamiqCommonDir("UI-Common");
  {
    testsupport::LogCapture log;
    globals.setBalsamiqRootDir("Ludo");
    EXPECT_TRUE(log.contains("linked.bmml leads outside"));
  }
  EXPECT_FALSE(globals.isExistBmmlFile("linked.bmml"));
  EXPECT_EQ(globals.getBalsamiqFilePath("3-Game.bmml"), package.path("Ludo/screens/game/3-Game.bmml"));
  // The index keeps each path relative to the folder that was searched, and a lookup builds the
  // full path by putting a folder in front.
  EXPECT_EQ(globals.bmmlAndPathDic()->at("3-Game.bmml"), "screens/game/3-Game.bmml");
  EXPECT_EQ(globals.getBalsamiqFilePath("2-Main.bmml"), package.path("Ludo/2-Main.bmml"));
  EXPECT_EQ(globals.getBalsamiqFilePath("0-alert.bmml"), package.path("UI-Common/0-Common/0-alert.bmml"));
  // The extension match is case-sensitive, so UPPER.BMML and notes.txt are skipped, which leaves 3
  // entries: 0-alert, 2-Main and 3-Game.
  EXPECT_FALSE(globals.isExistBmmlFile("UPPER.BMML"));
  EXPECT_FALSE(globals.isExistBmmlFile("notes.txt"));
  EXPECT_EQ(globals.bmmlAndPathDic()->size(), 3u);

  // The shared folder is set once; another name changes nothing.
  package.write("Other/x.bmml");
  globals.setBalsamiqCommonDir("Other");
  EXPECT_EQ(globals.balsamiqCommonDirName(), "UI-Common");
  EXPECT_EQ(globals.balsamiqCommonDir(), package.path("UI-Common"));
  // x.bmml in the rejected folder was never indexed.
  EXPECT_FALSE(globals.isExistBmmlFile("x.bmml"));

  // The stored path is looked for under the shared, root and select folders in
  // that order.
  package.write("UI-Common/2-Main.bmml");
  // 2-Main.bmml is stored as the relative path "2-Main.bmml"; once a file of that path also exists
  // in UI-Common, the shared folder wins over Ludo.
  EXPECT_EQ(globals.getBalsamiqFilePath("2-Main.bmml"), package.path("UI-Common/2-Main.bmml"));
}

TEST(BalsamiqLayerGlobalsTest, HouseAdFolderNeverReplacesABuiltInScreen) {
  ScopedPackage package;
  package.write("UI-Common/0-alert.bmml");
  package.write("Ludo/2-Main.bmml");
  package.write("Games/Pick/7-Pick.bmml");
  // Downloaded house-ad resources live in the documents folder.
  std::string ad = platform::Paths::documentsDirectory() + "/AdVersion3/resources";
  // 2-Main.bmml clashes with the root folder, 7-Pick.bmml with the game folder selected later, and
  // 9-Ad.bmml is new and nested one level down.
  for (const char* name : {"2-Main.bmml", "more/9-Ad.bmml", "7-Pick.bmml"}) {
    fs::create_directories(fs::path(ad + "/" + name).parent_path());
    std::ofstream(ad + "/" + name) << kLayout;
  }
  BalsamiqLayerGlobals globals;
  globals.setBalsamiqCommonDir("UI-Common");
  globals.setBalsamiqRootDir("Ludo");

  testsupport::LogCapture log;
  // setBalsamiqAdDir takes no folder; the later lookups expect it to use ad, the folder that was
  // given to deleteAdDir just before.
  globals.deleteAdDir(ad);
  globals.setBalsamiqAdDir();
  globals.setBalsamiqAdDir();  // the same folder again is not a duplicate
  // Each of the two passes logs the clash with 2-Main.bmml once, and the built-in path is kept
  // both times.
  EXPECT_EQ(log.countContaining("fileName = 2-Main.bmml is already a layout of the app"), 2);
  EXPECT_EQ(globals.getBalsamiqFilePath("2-Main.bmml"), package.path("Ludo/2-Main.bmml"));
  EXPECT_EQ(globals.getBalsamiqFilePath("9-Ad.bmml"), ad + "/more/9-Ad.bmml");
  fs::remove(ad + "/more/9-Ad.bmml");  // an ad name whose file is gone still gives the ad path
  EXPECT_EQ(globals.getBalsamiqFilePath("9-Ad.bmml"), ad + "/more/9-Ad.bmml");

  // A selected game's layout takes a name the ad folder had taken.
  globals.setBalsamiqSelectDir("Games/Pick");
  // The selected folder now answers for 7-Pick.bmml instead of the ad folder.
  EXPECT_EQ(globals.getBalsamiqFilePath("7-Pick.bmml"), package.path("Games/Pick/7-Pick.bmml"));

  // Removing the ad folder drops only the names that came from it; the built-in and selected
  // layouts that won the clashes remain.
  globals.deleteAdDir(ad);
  EXPECT_FALSE(globals.isExistBmmlFile("9-Ad.bmml"));
  EXPECT_EQ(globals.getBalsamiqFilePath("2-Main.bmml"), package.path("Ludo/2-Main.bmml"));
  EXPECT_EQ(globals.getBalsamiqFilePath("7-Pick.bmml"), package.path("Games/Pick/7-Pick.bmml"));
  // The ad folder path is still reported after its layouts are removed.
  EXPECT_EQ(globals.balsamiqAdDir(), ad);
}

TEST(BalsamiqLayerGlobalsTest, SelectFolderIsSwitchedByDeletingTheOldOne) {
  ScopedPackage package;
  package.write("UI-Common/0-alert.bmml");
  package.write("Games/A/x.bmml");
  package.write("Games/B/deep/x.bmml");
  BalsamiqLayerGlobals globals;
  globals.setBalsamiqCommonDir("UI-Common");

  globals.deleteBalsamiqSelectDir();  // none set yet: nothing
  // Only the shared folder's 0-alert.bmml is indexed.
  EXPECT_EQ(globals.bmmlAndPathDic()->size(), 1u);
  globals.setBalsamiqSelectDir("Games/A");
  EXPECT_EQ(globals.getBalsamiqFilePath("x.bmml"), package.path("Games/A/x.bmml"));
  // Deleting the select folder drops its names, so the x.bmml from Games/A is gone before Games/B,
  // whose own x.bmml sits one level deeper, is selected.
  globals.deleteBalsamiqSelectDir();
  EXPECT_FALSE(globals.isExistBmmlFile("x.bmml"));
  globals.setBalsamiqSelectDir("Games/B");
  EXPECT_EQ(globals.getBalsamiqFilePath("x.bmml"), package.path("Games/B/deep/x.bmml"));
  EXPECT_EQ(globals.balsamiqSelectDir(), package.path("Games/B"));

  testsupport::LogCapture log;
  // A name that climbs out of the package is logged and ignored, and the previous select folder
  // stays.
  globals.setBalsamiqSelectDir("../outside");
  EXPECT_TRUE(log.contains("folder name ../outside is not inside the app package"));
  EXPECT_EQ(globals.balsamiqSelectDir(), package.path("Games/B"));
}

TEST(BalsamiqLayerGlobalsTest, PackagingErrorsAssert) {
  ScopedPackage package;
  package.write("UI-Common/0-Common/a.bmml");
  package.write("Ludo/sub/a.bmml");
  package.write("NotAFolder", "x");
  {
    // These globals have the shared folder set, so the root's sub/a.bmml clashes with the shared
    // 0-Common/a.bmml by bare name and asserts.
    BalsamiqLayerGlobals globals;
    globals.setBalsamiqCommonDir("UI-Common");
    EXPECT_NE(assertionMessage([&] {
                globals.setBalsamiqRootDir("Ludo");
              }).find("CCBalsamiqLayer#setBalsamiqRootDir: fileName = sub/a.bmml is duplicate with 0-Common/a.bmml"),
              std::string::npos);
    EXPECT_NE(assertionMessage([&] {
                // A root name that is a file, not a folder, asserts with that name in the message.
                globals.setBalsamiqRootDir("NotAFolder");
              }).find("CCBalsamiqLayer#setBalsamiqRootDir: rootDir = NotAFolder is not dir"),
              std::string::npos);
  }
  BalsamiqLayerGlobals globals;
  // A shared folder name that is a file asserts as well.
  EXPECT_NE(assertionMessage([&] {
              globals.setBalsamiqCommonDir("NotAFolder");
            }).find("CCBalsamiqLayer#setBalsamiqCommonDir: rootDir = UI-Common is not dir"),
            std::string::npos);
}

TEST(BalsamiqLayerGlobalsTest, ImagePathsStayInsideTheLayoutFolders) {
  ScopedPackage package;
  package.write("UI-Common/0-Common/0-alert.bmml");
  package.write("Ludo/2-Main.bmml");
  // A folder symlink inside the layout folder that points at the package's temporary root, so
  // escape/secret.png lies outside the folders even though its path text never climbs out.
  fs::create_directory_symlink(package.dir().path(), package.path("UI-Common/0-Common/escape"));
  BalsamiqLayerGlobals globals;
  globals.setBalsamiqCommonDir("UI-Common");
  globals.setBalsamiqRootDir("Ludo");
  // Image sources are resolved relative to the folder of the layout that names them, which here is
  // the shared 0-Common folder.
  const std::string layoutDir = package.path("UI-Common/0-Common");

  struct Case {
    std::string src;
    std::optional<std::string> expected;
  };
  // Plain, ./ and ../../Ludo sources resolve even though the files do not exist. The resources
  // folder itself, anything above it, an absolute path, an empty source and a path through the
  // symlink all give nullopt.
  const Case cases[] = {
      {"img/play-normal.png", package.path("UI-Common/0-Common/img/play-normal.png")},
      {"./a.png", package.path("UI-Common/0-Common/a.png")},
      {"../../Ludo/b.png", package.path("Ludo/b.png")},
      {"../../Info.plist", std::nullopt},
      {"../../../secret.png", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"", std::nullopt},
      {"escape/secret.png", std::nullopt},
  };
  for (const Case& c : cases) {
    testsupport::LogCapture log;
    EXPECT_EQ(globals.imagePathForSource(layoutDir, c.src), c.expected) << c.src;
    // The outside-the-layout-folders line is logged exactly for the refused sources.
    EXPECT_EQ(log.contains("is outside the layout folders"), !c.expected.has_value()) << c.src;
  }
}

struct ConfigCase {
  const char* name;
  std::vector<std::string> languages;
  std::optional<std::string> strings;  // the app's string table, when it has one
  // The dictionary handed to setBalsamiqConfig.
  Value::Dictionary config;
  // The font name the case expects.
  std::string fontName;
  // The label scale the case expects.
  float scale;
};

TEST(BalsamiqLayerGlobalsTest, FontAndScaleFollowTheLanguage) {
  // FontName and LableFontScale map a language code to a value, and a scale may be a number or a
  // number written as text.
  const Value::Dictionary fonts{{"FontName", Value::Dictionary{{"de", "DeFont"}, {"en", "EnFont"}}}};
  const Value::Dictionary frenchFont{{"FontName", Value::Dictionary{{"fr", "FrFont"}}}};
  const Value::Dictionary scales{{"LableFontScale", Value::Dictionary{{"de", 1.1}, {"en", "0.9"}}}};
  const std::string localized = "\"FontName\" = \"LocalFont\";\n";
  // A FontName entry for the current language wins over the string table's "FontName"; without
  // such an entry the localized name is used, and with neither, or with an empty localized name,
  // the font is "arial". Only the first preferred language is looked up, and the scale defaults to
  // 1.0.
  const ConfigCase cases[] = {
      {"font of the language", {"de", "en"}, localized, fonts, "DeFont", 1.0f},
      {"first language only", {"en", "de"}, std::nullopt, fonts, "EnFont", 1.0f},
      {"localized font", {"de"}, localized, frenchFont, "LocalFont", 1.0f},
      {"localized font without FontName", {"de"}, localized, {}, "LocalFont", 1.0f},
      {"arial", {"de"}, std::nullopt, frenchFont, "arial", 1.0f},
      {"empty localized font", {"de"}, "\"FontName\" = \"\";\n", frenchFont, "arial", 1.0f},
      {"scale of the language", {"de"}, std::nullopt, scales, "arial", 1.1f},
      {"scale as text", {"en"}, std::nullopt, scales, "arial", 0.9f},
      {"no scale for the language", {"ja"}, std::nullopt, scales, "arial", 1.0f},
  };
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh package for each case, so only that case's languages and string table are present.
    ScopedPackage package(c.languages);
    // The string table is written into the resources folder in the "key" = "value"; format.
    if (c.strings) package.write("Localizable.strings", *c.strings);
    BalsamiqLayerGlobals globals;
    globals.setBalsamiqConfig(Value(c.config));
    EXPECT_EQ(globals.curLanguage(), c.languages[0]);
    EXPECT_EQ(globals.fontName(), c.fontName);
    EXPECT_FLOAT_EQ(globals.lableFontScale(), c.scale);
  }
}

TEST(BalsamiqLayerGlobalsTest, ColourStrings) {
  ScopedPackage package;
  BalsamiqLayerGlobals globals;
  // A colour is three comma-separated integers, and spaces around the commas are allowed, as "4
  // ,5, 6" shows.
  globals.setBalsamiqConfig(Value(Value::Dictionary{{"ButtonNormalTextColor", "1, 2, 3"}}));
  EXPECT_EQ(globals.buttonNormalTextColor(), ccc3(1, 2, 3));

  // The fallbacks differ by key. The three-part colours fall back to white. For the four-part
  // ones, an empty LabelTextColor gives white with alpha 0, a NormalTextShadowColor with two
  // numbers gives white with alpha 255, and an empty SeleteTextShadowColor gives all zeros.
  globals.setBalsamiqConfig(Value(Value::Dictionary{{"ButtonNormalTextColor", "1,2"},
                                                    {"ButtonSelectTextColor", ""},
                                                    {"TextInputColor", "4 ,5, 6"},
                                                    {"LabelTextColor", ""},
                                                    {"LabelTextShadowColor", "10, 20, 30"},
                                                    {"NormalTextShadowColor", "7,8"},
                                                    {"SeleteTextShadowColor", ""}}));
  EXPECT_EQ(globals.buttonNormalTextColor(), ccc3(255, 255, 255));  // two numbers: white
  EXPECT_EQ(globals.buttonSelectTextColor(), ccc3(255, 255, 255));  // empty: white
  EXPECT_EQ(globals.textInputColor(), ccc3(4, 5, 6));
  EXPECT_EQ(globals.labelTextColor(), ccc4(255, 255, 255, 0));  // empty: left unconfigured
  // A parsed four-part colour gets alpha 255.
  EXPECT_EQ(globals.labelTextShadowColor(), ccc4(10, 20, 30, 255));
  EXPECT_EQ(globals.normalTextShadowColor(), ccc4(255, 255, 255, 255));
  EXPECT_EQ(globals.seleteTextShadowColor(), ccc4(0, 0, 0, 0));
}

TEST(BalsamiqLayerGlobalsTest, ConfigurationFileAndLanguageTakenOnce) {
  ScopedPackage package;
  BalsamiqLayerGlobals globals;
  // No such file exists yet, so nothing is taken, not even the current language, and the font
  // stays "arial".
  globals.setBalsamiqConfigWithPropertyListFile("BalsamiqConfig.plist");
  EXPECT_EQ(globals.curLanguage(), std::nullopt);  // no file: nothing taken
  EXPECT_EQ(globals.fontName(), "arial");

  Value(Value::Dictionary{{"FontName", Value::Dictionary{{"de", "DeFont"}, {"en", "EnFont"}}}})
      .writeToFile(package.path("BalsamiqConfig.plist"));
  // Once the file exists in the resources folder, the same call applies the de font.
  globals.setBalsamiqConfigWithPropertyListFile("BalsamiqConfig.plist");
  EXPECT_EQ(globals.fontName(), "DeFont");

  platform::UserDefaults::standardUserDefaults().setObject(Value(Value::Array{"en"}), "AppleLanguages");
  // Changing the preferred languages to en afterwards does not change the language already taken,
  // so curLanguage stays de and so does the font.
  globals.setBalsamiqConfigWithPropertyListFile("BalsamiqConfig.plist");
  EXPECT_EQ(globals.curLanguage(), "de");
  EXPECT_EQ(globals.fontName(), "DeFont");

  package.write("Broken.plist", "<plist><dict><key>");
  testsupport::LogCapture log;
  // A file that does not parse as a dictionary is logged and nothing is applied, so the earlier
  // font stays.
  globals.setBalsamiqConfigWithPropertyListFile("Broken.plist");
  EXPECT_TRUE(log.contains("is not a dictionary, nothing applied"));
  EXPECT_EQ(globals.fontName(), "DeFont");
}

}  // namespace
