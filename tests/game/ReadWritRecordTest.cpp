/*
 * Checks how ReadWritRecord names its saved and suspended files and how it finds and deletes the
 * suspended pair. Each test points the path root at a fresh temporary home. It may also write an
 * Info.plist with a chosen bundle identifier into a second temporary folder used as the resource
 * path. The play mode is set under "KEY_PLAYER_MODAL" in user defaults, and TearDown removes that
 * key and restores both overrides.
 */
#include <gtest/gtest.h>

#include "ReadWritRecord.h"
#include "platform/Bundle.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "support/TempDir.h"

namespace {

class ReadWritRecordTest : public ::testing::Test {
 protected:
  testsupport::TempDir home;
  testsupport::TempDir package;
  // The shared record works out its paths again on each call, so changing the identifier or mode
  // between calls changes the names it returns.
  ReadWritRecord& record = *ReadWritRecord::instance();

  void SetUp() override { platform::Paths::overrideRoot(home.path()); }
  void TearDown() override {
    platform::UserDefaults::standardUserDefaults().removeObjectForKey("KEY_PLAYER_MODAL");
    // Written here, into the test's folder, so that nothing is left to write at exit.
    platform::UserDefaults::standardUserDefaults().synchronize();
    platform::Bundle::overrideResourcePath("");
    platform::Paths::overrideRoot("");
  }

  void useBundleIdentifier(const std::string& identifier) {
    platform::Value info(platform::Value::Dictionary{{"CFBundleIdentifier", identifier}});
    ASSERT_TRUE(info.writeToFile(package.file("Info.plist")));
    platform::Bundle::overrideResourcePath(package.path());
  }
  void usePlayMode(int mode) { platform::UserDefaults::standardUserDefaults().setInteger(mode, "KEY_PLAYER_MODAL"); }
  // Keeps what follows the last '/'. With no '/', rfind gives npos and npos + 1 wraps to 0, so the
  // whole string is returned.
  std::string fileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }
};

TEST_F(ReadWritRecordTest, FileNamesComeFromTheBundleIdentifierAndPlayMode) {
  struct Case {
    const char* identifier;
    int mode;
    const char* saved;
    const char* suspended;
  } cases[] = {
      {"Ab.Cd-Ef", 1, "abcdef1Info", "abcdef1TemporaryInfo"},
      {"Plain", 0, "plain0Info", "plain0TemporaryInfo"},
      {"a-b-c.d.e", 7, "abcde7Info", "abcde7TemporaryInfo"},
      {"x", 65537, "x1Info", "x1TemporaryInfo"},  // the mode is a 16-bit number
  };
  for (const Case& c : cases) {
    useBundleIdentifier(c.identifier);
    usePlayMode(c.mode);
    EXPECT_EQ(fileName(record.saveCurBoardFilePath()), c.saved);
    EXPECT_EQ(fileName(record.temporaryCurBoardFilePath()), c.suspended);
    // The saved board file lies directly in the documents directory of the overridden root.
    EXPECT_EQ(record.saveCurBoardFilePath(), platform::Paths::documentsDirectory() + "/" + c.saved);
  }
  useBundleIdentifier("Ab.Cd-Ef");
  usePlayMode(3);
  EXPECT_EQ(fileName(record.saveDataFilePath()), "abcdef3");
  EXPECT_EQ(fileName(record.temporaryDataFilePath()), "abcdef3Temporary");
}

TEST_F(ReadWritRecordTest, TemporaryFilesAreFoundAndDeleted) {
  usePlayMode(1);
  // Deleting when neither suspended file exists must not fail.
  record.deleteTemporaryFile();  // neither exists: nothing happens
  EXPECT_FALSE(record.isTemporaryFile());
  for (const std::string& path : {record.temporaryDataFilePath(), record.temporaryCurBoardFilePath()})
    ASSERT_TRUE(platform::writeFileAtomically(path, "x", 1));
  EXPECT_TRUE(record.isTemporaryFile());
  usePlayMode(0);
  // Mode 0 looks for "…0Temporary" names, so the mode 1 files written above are not seen.
  EXPECT_FALSE(record.isTemporaryFile()) << "another play mode has its own files";
  usePlayMode(1);
  record.deleteTemporaryFile();
  EXPECT_FALSE(record.isTemporaryFile());
  EXPECT_FALSE(platform::fileExists(record.temporaryDataFilePath()));
}

}  // namespace
