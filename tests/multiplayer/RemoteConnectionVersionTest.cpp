// Version look-ups over a small app package of the test's own, and over the
// game's shipped one.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "RemoteConnectionVersion.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "platform/Value.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// An app package with the given executable name and version file (none when
// `versions` is empty), the main bundle for the life of the object, with empty
// user defaults.
class VersionPackage {
 public:
  // The plist names only the executable. The main bundle is pointed at this folder until the
  // destructor clears the override.
  VersionPackage(const std::string& executable, const std::optional<std::string>& versions) {
    folder_.write("Info.plist",
                  "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleExecutable</key>"
                  "<string>" +
                      executable + "</string></dict></plist>");
    if (versions) folder_.write("RemoteConnectionVersion.plist", *versions);
    platform::Bundle::overrideResourcePath(folder_.path());
  }
  ~VersionPackage() { platform::Bundle::overrideResourcePath(""); }

  std::string file() const { return folder_.file("RemoteConnectionVersion.plist"); }

 private:
  // Declared before folder_, so the home is set up before the package files are written and torn
  // down after them.
  testsupport::ScopedAppHome home_;
  testsupport::TempDir folder_;
};

std::string versionList(const std::string& entries) {
  return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + entries + "</dict></plist>";
}

// Gomoku's value is a string, and Dots' value does not fit in 32 bits.
const std::string kVersions = versionList(
    "<key>Quorvin</key><integer>7002</integer><key>Ludo</key><integer>7005</integer>"
    "<key>Chess</key><integer>2003</integer><key>Gomoku</key><string>10004</string>"
    "<key>Dots</key><integer>99999999999</integer>");

}  // namespace

// The expected values tie type 7 to Ludo, 2 to Chess and 10 to Gomoku, whose string is read as a
// number. Type 5 is tied to Dots, whose 99999999999 comes back as INT32_MAX. Types 1 and 9 are
// valid but have no entry, so they give 0 rather than -1.
TEST(RemoteConnectionVersion, GameTypesOutsideOneToTenAnswerMinusOne) {
  VersionPackage package("Quorvin", kVersions);
  struct Case {
    int type;
    int32_t version;
  } cases[] = {
      {0, -1},
      {11, -1},
      {-1, -1},
      {std::numeric_limits<int>::min(), -1},
      {std::numeric_limits<int>::max(), -1},
      {7, 7005},
      {2, 2003},
      {10, 10004},
      {5, std::numeric_limits<int32_t>::max()},
      {1, 0},
      {9, 0},  // listed types without an entry
  };
  for (const Case& c : cases) EXPECT_EQ(remoteConnectionVersionForGameType(c.type), c.version) << c.type;
}

// As the cases show, one trailing "HD" is removed ("LudoHDHD" gives "LudoHD") but a leading one is
// not. A selected name replaces the executable and is stripped the same way. A key without an
// entry, including the empty one, gives -1.
TEST(RemoteConnectionVersion, CurrentGameIsFoundUnderItsExecutableOrSelectedName) {
  struct Case {
    std::string executable;
    std::optional<std::string> selected;  // the "<executable>Name" setting
    std::string key;
    int32_t version;
  } cases[] = {
      {"Quorvin", std::nullopt, "Quorvin", 7002},
      {"QuorvinHD", std::nullopt, "Quorvin", 7002},
      {"LudoHD", std::nullopt, "Ludo", 7005},
      {"Ludo", std::nullopt, "Ludo", 7005},
      {"HDLudo", std::nullopt, "HDLudo", -1},
      {"LudoHDHD", std::nullopt, "LudoHD", -1},
      {"Tetris", std::nullopt, "Tetris", -1},
      {"Quorvin", "Chess", "Chess", 2003},
      {"Quorvin", "ChessHD", "Chess", 2003},
      {"LudoHD", "Chess", "Chess", 2003},
      {"Quorvin", "", "", -1},
  };
  for (const Case& c : cases) {
    VersionPackage package(c.executable, kVersions);
    // The selection is stored under the executable's name plus "Name", e.g. "LudoHDName" for
    // LudoHD.
    if (c.selected) platform::UserDefaults::standardUserDefaults().setString(*c.selected, c.executable + "Name");
    testsupport::LogCapture log;
    EXPECT_EQ(currentGameRemoteConnectionKey(), c.key) << c.executable;
    EXPECT_EQ(currentGameRemoteConnectionVersion(), c.version) << c.executable;
    // The two look-ups together must name the version file in the log exactly once.
    EXPECT_EQ(log.count(package.file()), 1) << log.text();
  }
}

// The cases are no file, a cut-off dict, an array in place of a dict, and bytes that are not a
// plist. Each behaves like an empty table: the current game gives -1, a valid type gives 0, and an
// invalid type still gives -1.
TEST(RemoteConnectionVersion, MissingOrDamagedFileIsAnEmptyTable) {
  const std::optional<std::string> files[] = {
      std::nullopt,
      std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Ludo</key>"),
      std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>7005</integer></array></plist>"),
      std::string("\x00\x01\x02", 3),
  };
  for (const auto& file : files) {
    VersionPackage package("Quorvin", file);
    testsupport::LogCapture log;
    EXPECT_EQ(currentGameRemoteConnectionVersion(), -1);
    EXPECT_EQ(remoteConnectionVersionForGameType(7), 0);
    EXPECT_EQ(remoteConnectionVersionForGameType(0), -1);
    EXPECT_TRUE(log.contains("RemoteConnectionVersion.plist is")) << log.text();
  }
}

TEST(RemoteConnectionVersion, ShippedGameIsLudoUnderItsExecutableName) {
  // The package the tests run with is the game's own Resources folder.
  testsupport::ScopedAppHome home;
  EXPECT_EQ(currentGameRemoteConnectionKey(), "Quorvin");
  const int32_t current = currentGameRemoteConnectionVersion();
  EXPECT_EQ(current, remoteConnectionVersionForGameType(7));
  // Integer division keeps the thousands, e.g. 7005 / 1000 is 7.
  EXPECT_EQ(current / 1000, 7);
}
