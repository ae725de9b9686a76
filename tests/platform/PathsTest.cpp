// App folders and the atomic file writer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Bundle.h"
#include "platform/Paths.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using platform::Paths;

namespace {

std::string readText(const std::string& path) {
  auto bytes = platform::readFileBytes(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<unreadable>");
}

size_t entriesIn(const std::string& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

}  // namespace

TEST(Paths, OverriddenRootHoldsTheSandboxLayoutCreatedOnFirstUse) {
  testsupport::TempDir dir;
  Paths::overrideRoot(dir.path());
  const std::string id = platform::Bundle::mainBundle().bundleIdentifier();
  ASSERT_EQ(id, "com.plinvo.quorvin");
  const std::string home = dir.path() + "/data/Quorvin/" + id;
  EXPECT_FALSE(fs::exists(home));
  EXPECT_EQ(Paths::documentsDirectory(), home + "/Documents");
  EXPECT_EQ(Paths::cachesDirectory(), home + "/Library/Caches");
  EXPECT_EQ(Paths::temporaryDirectory(), home + "/tmp");
  EXPECT_EQ(Paths::userDefaultsFile(), dir.path() + "/config/Quorvin/" + id + ".plist");
  for (const char* sub : {"/Documents", "/Library/Caches", "/tmp"}) EXPECT_TRUE(fs::is_directory(home + sub)) << sub;
  EXPECT_TRUE(fs::is_directory(dir.path() + "/config/Quorvin"));
  Paths::overrideRoot("");
}

TEST(Paths, EnvironmentChoosesTheRootWhenNotOverridden) {
  testsupport::TempDir home, xdg;
  Paths::overrideRoot("");
  {
    testsupport::ScopedEnv quorvinHome("QUORVIN_HOME", home.path().c_str());
    EXPECT_EQ(Paths::documentsDirectory().rfind(home.path() + "/data/Quorvin/", 0), 0u);
  }
  testsupport::ScopedEnv quorvinHome("QUORVIN_HOME", nullptr);
  testsupport::ScopedEnv xdgData("XDG_DATA_HOME", xdg.path().c_str());
  EXPECT_EQ(Paths::cachesDirectory().rfind(xdg.path() + "/Quorvin/", 0), 0u);
}

// The lock files sit beside the user defaults and beside the home folder; one
// file when the settings and data folders are the same folder.
TEST(Paths, LockFilesGuardTheSettingsAndTheDataFolder) {
  testsupport::TempDir dir;
  Paths::overrideRoot("");
  testsupport::ScopedEnv quorvinHome("QUORVIN_HOME", nullptr);
  testsupport::ScopedEnv config("XDG_CONFIG_HOME", dir.file("config").c_str());
  {
    testsupport::ScopedEnv data("XDG_DATA_HOME", dir.file("data").c_str());
    EXPECT_EQ(Paths::lockFiles(), (std::vector<std::string>{dir.file("config/Quorvin/com.plinvo.quorvin.lock"),
                                                            dir.file("data/Quorvin/com.plinvo.quorvin.lock")}));
    EXPECT_TRUE(fs::is_directory(dir.file("data/Quorvin")));
  }
  testsupport::ScopedEnv data("XDG_DATA_HOME", dir.file("config").c_str());
  EXPECT_EQ(Paths::lockFiles(), std::vector<std::string>{dir.file("config/Quorvin/com.plinvo.quorvin.lock")});
}

TEST(Paths, InterruptedWritesLeaveThePreviousFileIntact) {
  testsupport::TempDir dir;
  const std::string path = dir.file("record");
  ASSERT_TRUE(platform::writeFileAtomically(path, "first", 5));
  ASSERT_EQ(readText(path), "first");

  for (auto fault : {platform::AtomicWriteFault::StopAfterHalfWritten, platform::AtomicWriteFault::StopBeforeRename}) {
    platform::setAtomicWriteFaultForTesting(fault);
    EXPECT_FALSE(platform::writeFileAtomically(path, "second version", 14));
    EXPECT_EQ(readText(path), "first");
  }
  // The dead writes left their temporary files; the next write still works.
  EXPECT_EQ(entriesIn(dir.path()), 3u);
  ASSERT_TRUE(platform::writeFileAtomically(path, "third", 5));
  EXPECT_EQ(readText(path), "third");

  // A target that cannot be replaced (a folder) fails cleanly.
  fs::create_directories(dir.file("folder/inner"));
  EXPECT_FALSE(platform::writeFileAtomically(dir.file("folder"), "x", 1));
  EXPECT_FALSE(platform::writeFileAtomically(dir.file("no/such/folder/file"), "x", 1));
  EXPECT_EQ(entriesIn(dir.path()), 4u);
}

TEST(Paths, ReadFileBytesRefusesWhatItCannotRead) {
  testsupport::TempDir dir;
  EXPECT_FALSE(platform::readFileBytes(dir.file("missing"), 100, true));
  EXPECT_FALSE(platform::readFileBytes(dir.path()));
  std::string big = dir.write("big", std::string(2000, 'x'));
  EXPECT_FALSE(platform::readFileBytes(big, 1000));
  ASSERT_TRUE(platform::readFileBytes(big, 2000));
  EXPECT_EQ(platform::readFileBytes(dir.write("empty", ""))->size(), 0u);
}
