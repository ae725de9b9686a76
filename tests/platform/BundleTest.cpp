// The app package: the repository's Info.plist and resource look-up that
// never leaves the package.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Bundle.h"
#include "platform/Device.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using platform::Bundle;

namespace {

// Builds a throwaway package in a temporary folder and points the main bundle at its Resources
// folder, so each test sees a known Info.plist and known resources. TearDown clears the override
// and the device configuration, so later tests see the repository package and the default
// languages again.
class BundleInFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the identifier and the version are given, so every other key must come from the
    // bundle's defaults or read as missing.
    dir_.write("Resources/Info.plist",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
               "<key>CFBundleIdentifier</key><string>Ab.Cd-Ef</string>"
               "<key>CFBundleVersion</key><string>2.5</string></dict></plist>");
    dir_.write("Resources/UI-Common/2-Main.bmml", "<mockup/>");
    dir_.write("Resources/de.lproj/Localizable.strings", "x");
    dir_.write("Resources/Base.lproj/Only.txt", "x");
    // secret.txt lies outside Resources, and link.txt inside Resources points to it. The look-up
    // cases use both to check that neither a climbing path nor a link reaches the file.
    dir_.write("secret.txt", "outside the package");
    fs::create_symlink(dir_.file("secret.txt"), dir_.file("Resources/link.txt"));
    Bundle::overrideResourcePath(dir_.file("Resources"));
  }
  void TearDown() override {
    Bundle::overrideResourcePath("");
    platform::Device::resetConfiguration();
  }
  // The temporary folder's own path may run through links, so the expected paths are built from
  // the resolved form that resourcePath() returns.
  std::string root() const { return fs::canonical(dir_.file("Resources")).string(); }
  testsupport::TempDir dir_;
};

}  // namespace

// Without an override the main bundle reads the repository's own Info.plist, so these values
// follow that file.
TEST(Bundle, MainBundleIsTheRepositoryResourcesWithTheAppKeys) {
  Bundle& b = Bundle::mainBundle();
  ASSERT_FALSE(b.resourcePath().empty());
  EXPECT_EQ(fs::path(b.resourcePath()).filename(), "Resources");
  EXPECT_EQ(b.executableName(), "Quorvin");
  EXPECT_EQ(b.bundleIdentifier(), "com.plinvo.quorvin");
  EXPECT_EQ(b.version(), "1.0");
  EXPECT_EQ(b.shortVersion(), "1.0");
  // IsAllInOne is stored as a Boolean false, which the type check below tells apart from a missing
  // key.
  EXPECT_FALSE(b.objectForInfoDictionaryKey("IsAllInOne").boolValue());
  EXPECT_EQ(b.objectForInfoDictionaryKey("IsAllInOne").type(), platform::Value::Type::Boolean);
  EXPECT_TRUE(b.objectForInfoDictionaryKey("Game Settings")["GameCenter"].boolValue());
  EXPECT_EQ(b.objectForInfoDictionaryKey("BalsamiqConfig")["RootDir"].asString(), "UI-Quorvin");
  EXPECT_EQ(b.objectForInfoDictionaryKey("BalsamiqConfig")["RootDir-iPad"].asString(), "UI-Quorvin-iPad");
  const platform::Value& ads = b.infoDictionary()["Default AD Settings"]["Chartboost"];
  EXPECT_TRUE(ads["ID"].isString());
  EXPECT_TRUE(ads["Signature"].isString());
  // The URL-scheme check: "<identifier>://authorize" begins with the first scheme.
  const std::string scheme = b.objectForInfoDictionaryKey("CFBundleURLTypes")[0]["CFBundleURLSchemes"][0].asString();
  // rfind with position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ((b.bundleIdentifier() + "://authorize").rfind(scheme, 0), 0u);
  EXPECT_EQ(b.pathForResource("Info", "plist"), b.resourcePath() + "/Info.plist");
}

TEST_F(BundleInFolder, InfoDictionaryAndDefaultsFollowTheOverride) {
  Bundle& b = Bundle::mainBundle();
  EXPECT_EQ(b.resourcePath(), root());
  EXPECT_EQ(b.bundleIdentifier(), "Ab.Cd-Ef");
  EXPECT_EQ(b.version(), "2.5");
  EXPECT_EQ(b.executableName(), "Quorvin");  // absent: the default name
  EXPECT_TRUE(b.objectForInfoDictionaryKey("Missing").isNull());

  // The info dictionary is read again after the override; a folder with no Info.plist gives an
  // empty dictionary rather than null.
  Bundle::overrideResourcePath(dir_.path());  // a folder without Info.plist
  EXPECT_TRUE(b.infoDictionary().isDictionary());
  EXPECT_EQ(b.infoDictionary().size(), 0u);
}

TEST_F(BundleInFolder, ResourcePathsResolveInsideThePackageOnly) {
  Bundle& b = Bundle::mainBundle();
  platform::DeviceConfig german;
  german.preferredLanguages = std::vector<std::string>{"de"};
  // With German preferred, de.lproj is searched before Base.lproj.
  platform::Device::configure(german);
  struct Case {
    const char* name;
    const char* type;
    const char* directory;
    std::string expected;  // relative to the package, empty for none
  };
  // The type may come with or without its dot, or stay in the name. A folder resolves like a file.
  // A path that climbs out with "..", whether in the name or in the directory, gives no result,
  // and so does a link that points outside.
  const std::vector<Case> cases = {
      {"2-Main", "bmml", "UI-Common", "UI-Common/2-Main.bmml"},
      {"2-Main.bmml", "", "UI-Common", "UI-Common/2-Main.bmml"},
      {"2-Main", ".bmml", "UI-Common", "UI-Common/2-Main.bmml"},
      {"UI-Common/2-Main", "bmml", "", "UI-Common/2-Main.bmml"},
      {"Localizable", "strings", "", "de.lproj/Localizable.strings"},
      {"Only", "txt", "", "Base.lproj/Only.txt"},
      {"UI-Common", "", "", "UI-Common"},
      {"missing", "png", "", ""},
      {"", "", "", ""},
      {"../secret", "txt", "", ""},
      {"secret", "txt", "..", ""},
      {"secret.txt", "", "UI-Common/../..", ""},
      {"2-Main", "bmml", "UI-Common/..", ""},
      {"link", "txt", "", ""},  // a link out of the package
  };
  for (const Case& c : cases) {
    // Results are absolute paths under the resolved package root, so a relative expectation is
    // joined to root().
    std::string expected = c.expected.empty() ? "" : root() + "/" + c.expected;
    EXPECT_EQ(b.pathForResource(c.name, c.type, c.directory), expected)
        << c.name << " / " << c.type << " / " << c.directory;
  }
  // An absolute path, given as the name or as the directory, is refused even though it names a
  // real file.
  EXPECT_EQ(b.pathForResource(dir_.file("secret.txt")), "");
  EXPECT_EQ(b.pathForResource("secret.txt", "", dir_.path()), "");
}

// The languages the app sees are the user's that the package has texts for,
// then the package's development region: a language it lacks gives the
// development region's texts rather than none.
TEST(Bundle, PreferredLocalizationsAreTheUsersLanguagesThePackageHasThenItsDevelopmentRegion) {
  using List = std::vector<std::string>;
  // Trace of the second case: "fr" has no folder and "de" has one, giving ["de"]; the region "en"
  // is then appended, giving ["de", "en"], and the text shown comes from de.lproj.
  const struct {
    List user;
    List folders;        // "<code>.lproj" folders of the package
    const char* region;  // CFBundleDevelopmentRegion, "" for none
    List expected;
    const char* shown;  // the string table's text, each folder's naming its own code
  } cases[] = {
      {{"fr"}, {"en", "de"}, "en", {"en"}, "en"},
      {{"fr", "de"}, {"en", "de"}, "en", {"de", "en"}, "de"},
      {{"de", "en"}, {"en", "de"}, "en", {"de", "en"}, "de"},
      {{"en", "fr", "de"}, {"en", "de"}, "en", {"en", "de"}, "en"},
      {{"ja", "fr"}, {"de", "Base"}, "en", {"en"}, "Base"},  // the region's own folder may be missing
      {{"fr", "de"}, {"en", "de"}, "", {"de"}, "de"},
      {{"fr"}, {"de"}, "", {"fr"}, "Lang"},                  // nothing to resolve to: the user's list
      {{"fr", "de"}, {}, "en", {"fr", "de", "en"}, "Lang"},  // no language folders: the user's list
      {{"fr", "en"}, {"Base"}, "en", {"fr", "en"}, "Base"},  // Base is no language
      {{"zh-Hans", "de"}, {"zh-Hans", "de"}, "de", {"zh-Hans", "de"}, "zh-Hans"},
  };
  for (const auto& c : cases) {
    testsupport::TempDir dir;
    platform::Value::Dictionary info{{"CFBundleIdentifier", "Ab.Cd"}};
    // An empty region leaves the key out of Info.plist entirely.
    if (*c.region) info["CFBundleDevelopmentRegion"] = c.region;
    dir.write("Info.plist", platform::Value(info).toXML());
    for (const std::string& folder : c.folders) {
      // Each table maps "Lang" to its own folder's name, so the text shown reveals which folder
      // was read. When no table has the key, the key "Lang" itself comes back.
      dir.write(folder + ".lproj/Localizable.strings", "\"Lang\" = \"" + folder + "\";");
    }
    // Overriding again for each case also makes the bundle read the string tables afresh.
    Bundle::overrideResourcePath(dir.path());
    platform::DeviceConfig config;
    config.preferredLanguages = c.user;
    platform::Device::configure(config);
    EXPECT_EQ(Bundle::mainBundle().preferredLocalizations(), c.expected)
        << ::testing::PrintToString(c.user) << " in " << ::testing::PrintToString(c.folders) << " / " << c.region;
    EXPECT_EQ(Bundle::mainBundle().localizedStringForKey("Lang"), c.shown) << ::testing::PrintToString(c.user);
  }
  // This test has no fixture, so it restores the package and the device configuration itself.
  Bundle::overrideResourcePath("");
  platform::Device::resetConfiguration();
}

// The text form skips the byte-order mark and both kinds of comment, and accepts unquoted words. A
// key with no value maps to itself, and \U escapes become UTF-8.
TEST(Bundle, StringTablesInTextAndPropertyListForm) {
  auto bytesOf = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  auto table = Bundle::parseStringsFile(
      bytesOf("\xEF\xBB\xBF/* reminder */\n\"UnfinishedNotification\" = \"You have an \\\"unfinished\\\" game\";\n"
              "// line comment\nPlain = word;\n\"Self\";\n\"Esc\" = \"a\\nb\\U00e9\";"));
  ASSERT_TRUE(table);
  EXPECT_EQ(table->at("UnfinishedNotification").asString(), "You have an \"unfinished\" game");
  EXPECT_EQ(table->at("Plain").asString(), "word");
  EXPECT_EQ(table->at("Self").asString(), "Self");
  EXPECT_EQ(table->at("Esc").asString(), "a\nb\xC3\xA9");

  // UTF-16 little-endian with its mark, as the platform's tools often write.
  std::vector<uint8_t> utf16{0xFF, 0xFE};
  for (char c : std::string("\"k\" = \"v\";")) {
    utf16.push_back(static_cast<uint8_t>(c));
    utf16.push_back(0);
  }
  ASSERT_TRUE(Bundle::parseStringsFile(utf16));
  EXPECT_EQ(Bundle::parseStringsFile(utf16)->at("k").asString(), "v");

  // A binary property list is also accepted as a table; its non-string values, here the number
  // under "n", are left out.
  auto plist =
      Bundle::parseStringsFile(platform::Value(platform::Value::Dictionary{{"k", "from plist"}, {"n", 3}}).toBinary());
  ASSERT_TRUE(plist);
  EXPECT_EQ(plist->at("k").asString(), "from plist");
  EXPECT_EQ(plist->count("n"), 0u);

  // In order: a missing semicolon, a missing value, an unterminated string, an unclosed comment, a
  // missing key and a missing equals sign each make the whole file fail.
  for (const char* bad : {"\"a\" = \"b\"", "\"a\" = ;", "\"unterminated", "/* open", "= \"b\";", "\"a\" \"b\";"}) {
    EXPECT_FALSE(Bundle::parseStringsFile(bytesOf(bad))) << bad;
  }
}

TEST_F(BundleInFolder, LocalizedStringsComeFromThePreferredLanguage) {
  // These tables replace the one-byte German file written in SetUp.
  dir_.write("Resources/de.lproj/Localizable.strings", "\"UnfinishedNotification\" = \"Unfertiges Spiel\";");
  dir_.write("Resources/en.lproj/Localizable.strings", "\"UnfinishedNotification\" = \"Unfinished game\";");
  dir_.write("Resources/en.lproj/Broken.strings", "\"a\" = ");
  Bundle& b = Bundle::mainBundle();
  platform::DeviceConfig config;
  config.preferredLanguages = std::vector<std::string>{"fr", "de"};
  // "fr" has no folder, so German is the first language the package has.
  platform::Device::configure(config);
  EXPECT_EQ(b.localizedStringForKey("UnfinishedNotification"), "Unfertiges Spiel");
  config.preferredLanguages = std::vector<std::string>{"en"};
  platform::Device::configure(config);
  Bundle::overrideResourcePath(dir_.file("Resources"));  // a fresh table cache
  EXPECT_EQ(b.localizedStringForKey("UnfinishedNotification"), "Unfinished game");
  EXPECT_EQ(b.localizedStringForKey("Missing"), "Missing");
  EXPECT_EQ(b.localizedStringForKey("Missing", "Fallback"), "Fallback");
  // Broken.strings does not parse, so the key comes back. A table name that climbs out of the
  // folder is not followed either, and also gives the key.
  EXPECT_EQ(b.localizedStringForKey("a", "", "Broken"), "a");
  EXPECT_EQ(b.localizedStringForKey("a", "", "../Broken"), "a");
}
