// User defaults: typed access, persistence across a restart, a previous file
// that survives writes that never finished, and damaged or unreadable files
// that are kept rather than written over.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using platform::UserDefaults;
using platform::Value;

namespace {

// Every test uses the one shared standardUserDefaults service, whose file lies inside home_'s
// folder, as the path arithmetic in the tests assumes.
class UserDefaultsTest : public ::testing::Test {
 protected:
  // Undoes Device::configure calls, such as the preferred languages the AppleLanguages test sets,
  // so they do not carry into later tests.
  void TearDown() override { platform::Device::resetConfiguration(); }
  static UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }
  // What the file on disk holds, read independently of the service.
  static Value onDisk() {
    auto v = Value::fromFile(platform::Paths::userDefaultsFile());
    // A missing or unparsable file gives a null Value, so lookups such as onDisk()[key] give null
    // values instead of failing.
    return v ? *v : Value();
  }
  testsupport::ScopedAppHome home_;
  // Declared after home_, so it is bound only once home_ is constructed; swapping the two members
  // would bind it to an object not yet built.
  const testsupport::TempDir& dir_ = home_.dir();
};

}  // namespace

TEST_F(UserDefaultsTest, ValuesSurviveARestart) {
  auto& d = defaults();
  d.setInteger(-4, "KEY_PLAYER_MODAL");
  d.setBool(true, "IsAllInOne");
  d.setFloat(0.5f, "Volume");
  d.setString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "DEVICE_ID");
  d.setData(Value::Data{1, 2, 3}, "Blob");
  d.setObject(Value::Array{"a", 2}, "List");
  d.setObject(Value::Dictionary{{"k", 1}}, "Dict");
  d.setInteger(1, "Gone");
  // Set and then removed before synchronize, so the key must be absent both in memory and after
  // the reload.
  d.removeObjectForKey("Gone");
  ASSERT_TRUE(d.synchronize());

  // Rereads the file in place of a restart, so every following read comes from what synchronize
  // wrote.
  d.reloadFromDisk();
  EXPECT_EQ(d.integerForKey("KEY_PLAYER_MODAL"), -4);
  EXPECT_TRUE(d.boolForKey("IsAllInOne"));
  EXPECT_FLOAT_EQ(d.floatForKey("Volume"), 0.5f);
  EXPECT_EQ(d.stringForKey("DEVICE_ID"), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(d.dataForKey("Blob"), (Value::Data{1, 2, 3}));
  EXPECT_EQ(d.arrayForKey("List").size(), 2u);
  EXPECT_EQ(d.dictionaryForKey("Dict").at("k").intValue(), 1);
  EXPECT_TRUE(d.objectForKey("Gone").isNull());
  // Checks the file on disk with a reader that does not go through the service.
  EXPECT_EQ(onDisk()["KEY_PLAYER_MODAL"].integerValue(), -4);
}

TEST_F(UserDefaultsTest, TypedReadsAreTolerantAndAbsentKeysAreEmpty) {
  auto& d = defaults();
  d.setString("7", "Text7");
  d.setInteger(3, "Three");
  // The text "7" reads as the integer 7 and as true; an integer reads back as its text, but not as
  // an array.
  EXPECT_EQ(d.integerForKey("Text7"), 7);
  EXPECT_TRUE(d.boolForKey("Text7"));
  EXPECT_EQ(d.stringForKey("Three"), "3");
  EXPECT_TRUE(d.arrayForKey("Three").empty());
  EXPECT_EQ(d.integerForKey("Absent"), 0);
  EXPECT_FALSE(d.boolForKey("Absent"));
  EXPECT_EQ(d.stringForKey("Absent"), "");
  EXPECT_TRUE(d.objectForKey("Absent").isNull());

  // Registered values answer only while a key has no value of its own; the write two lines on
  // takes over, and registered values are never written to the file.
  d.registerDefaults({{"PlaySoundKey", 1}, {"BackgroundKey", 0}});
  EXPECT_EQ(d.objectForKey("BackgroundKey"), Value(0));
  EXPECT_EQ(d.integerForKey("PlaySoundKey"), 1);
  d.setInteger(0, "PlaySoundKey");
  EXPECT_EQ(d.integerForKey("PlaySoundKey"), 0);

  // A null inside a value would make every later write fail: refused.
  d.setObject(Value::Array{Value()}, "Bad");
  EXPECT_TRUE(d.objectForKey("Bad").isNull());
  // Setting null removes.
  d.setObject(Value(), "Three");
  EXPECT_TRUE(d.objectForKey("Three").isNull());
  EXPECT_TRUE(d.synchronize());
  // find gives a null pointer for a missing key.
  EXPECT_FALSE(onDisk().find("BackgroundKey"));  // registered defaults are not written
  EXPECT_EQ(onDisk()["PlaySoundKey"], Value(0));
}

TEST_F(UserDefaultsTest, AppleLanguagesComesFromTheDeviceUnlessTheAppSetsIt) {
  auto& d = defaults();
  platform::DeviceConfig config;
  config.preferredLanguages = std::vector<std::string>{"de", "en"};
  platform::Device::configure(config);
  // The device prefers de then en, both languages the package has, so the list passes through
  // unchanged.
  EXPECT_EQ(d.arrayForKey("AppleLanguages"), (Value::Array{"de", "en"}));
  // The package has English and German texts, English its own: a language it
  // lacks is passed over.
  config.preferredLanguages = std::vector<std::string>{"fr", "de"};
  platform::Device::configure(config);
  // fr is passed over, so {fr, de} becomes {de, en}, with en added as the package's own language;
  // {fr} alone becomes {en}.
  EXPECT_EQ(d.arrayForKey("AppleLanguages"), (Value::Array{"de", "en"}));
  config.preferredLanguages = std::vector<std::string>{"fr"};
  platform::Device::configure(config);
  EXPECT_EQ(d.arrayForKey("AppleLanguages"), (Value::Array{"en"}));
  ASSERT_TRUE(d.synchronize());
  // The list is derived from the device, so synchronize leaves it out of the file.
  EXPECT_FALSE(onDisk().find("AppleLanguages"));

  // A value the app sets replaces the list derived from the device.
  d.setObject(Value::Array{"fr"}, "AppleLanguages");
  EXPECT_EQ(d.arrayForKey("AppleLanguages")[0].asString(), "fr");
}

TEST_F(UserDefaultsTest, AWriteThatNeverFinishedLeavesThePreviousFile) {
  auto& d = defaults();
  d.setInteger(1, "Saved");
  ASSERT_TRUE(d.synchronize());

  // Each fault stops the atomic write at a different step; in both cases the file still holds 1
  // while memory holds 2.
  for (auto fault : {platform::AtomicWriteFault::StopAfterHalfWritten, platform::AtomicWriteFault::StopBeforeRename}) {
    d.setInteger(2, "Saved");
    // Set before each synchronize, so that this write is the one interrupted.
    platform::setAtomicWriteFaultForTesting(fault);
    EXPECT_FALSE(d.synchronize());
    EXPECT_EQ(onDisk()["Saved"].integerValue(), 1);
    EXPECT_EQ(d.integerForKey("Saved"), 2);  // still in memory, written next time
  }
  // "Restart": the old value comes back and the stale temporaries are cleared.
  d.reloadFromDisk();
  EXPECT_EQ(d.integerForKey("Saved"), 1);
  // Counts the entries in the folder of the defaults file; exactly one means the reload removed
  // every temporary left by the two interrupted writes.
  size_t files = 0;
  for ([[maybe_unused]] const auto& e :
       fs::directory_iterator(fs::path(platform::Paths::userDefaultsFile()).parent_path()))
    ++files;
  EXPECT_EQ(files, 1u);

  d.setInteger(3, "Saved");
  // After the reload, the same service writes normally again.
  EXPECT_TRUE(d.synchronize());
  EXPECT_EQ(onDisk()["Saved"].integerValue(), 3);
}

TEST_F(UserDefaultsTest, ACorruptFileIsSetAsideNotOverwritten) {
  const std::string path = platform::Paths::userDefaultsFile();
  // Makes the absolute path relative to the temp folder: for a folder /t and a file /t/p/d.plist,
  // the result is p/d.plist.
  dir_.write(path.substr(dir_.path().size() + 1), "bplist00 truncated");
  defaults().reloadFromDisk();
  EXPECT_TRUE(defaults().dictionaryRepresentation().empty());
  // The unreadable bytes are moved beside the file under a .corrupt suffix, and the service starts
  // empty.
  EXPECT_TRUE(fs::exists(path + ".corrupt"));
  defaults().setInteger(5, "After");
  ASSERT_TRUE(defaults().synchronize());
  EXPECT_EQ(onDisk()["After"].integerValue(), 5);
}

TEST_F(UserDefaultsTest, EachDamagedFileIsKeptApartFromTheOthers) {
  const std::string path = platform::Paths::userDefaultsFile();
  const std::string name = path.substr(dir_.path().size() + 1);
  // Each later damaged file gets the next free name, .corrupt-2 and then .corrupt-3, so an earlier
  // one is never replaced.
  const std::vector<std::pair<std::string, std::string>> damaged = {
      {"bplist00 first damage", path + ".corrupt"},
      {"<plist><dict><key>second</key>", path + ".corrupt-2"},
      {"third", path + ".corrupt-3"},
  };
  for (const auto& [bytes, aside] : damaged) {
    dir_.write(name, bytes);
    defaults().reloadFromDisk();
    EXPECT_TRUE(defaults().dictionaryRepresentation().empty());
    // The original path is gone after each reload because its file was moved aside.
    EXPECT_FALSE(fs::exists(path));
  }
  // Every kept file still holds exactly the damaged bytes written for it.
  for (const auto& [bytes, aside] : damaged) {
    auto kept = platform::readFileBytes(aside);
    ASSERT_TRUE(kept) << aside;
    EXPECT_EQ(std::string(kept->begin(), kept->end()), bytes) << aside;
  }
}

TEST_F(UserDefaultsTest, ADamagedFileThatCannotBeMovedIsNeitherReportedMovedNorWrittenOver) {
  const std::string path = platform::Paths::userDefaultsFile();
  dir_.write(path.substr(dir_.path().size() + 1), "bplist00 damaged");
  testsupport::LogCapture log;
  // Makes the next move aside fail as it would on a read-only file system.
  platform::failNextMoveAsideForTesting(EROFS);
  defaults().reloadFromDisk();
  EXPECT_TRUE(log.contains("could not be moved aside")) << log.text();
  EXPECT_FALSE(log.contains("moved to")) << log.text();
  EXPECT_FALSE(fs::exists(path + ".corrupt"));

  defaults().setInteger(5, "After");
  // While the damaged file stays in place, the service refuses to write over it.
  EXPECT_FALSE(defaults().synchronize());
  auto kept = platform::readFileBytes(path);
  ASSERT_TRUE(kept);
  EXPECT_EQ(std::string(kept->begin(), kept->end()), "bplist00 damaged");

  // The next start moves it aside and writes again.
  defaults().reloadFromDisk();
  EXPECT_TRUE(fs::exists(path + ".corrupt"));
  defaults().setInteger(6, "After");
  EXPECT_TRUE(defaults().synchronize());
  EXPECT_EQ(onDisk()["After"].integerValue(), 6);
}

// Something that keeps the file from being read says nothing about its
// contents: it is neither set aside nor written over.
TEST_F(UserDefaultsTest, AFileThatCannotBeReadIsNotTakenForDamage) {
  const std::string path = platform::Paths::userDefaultsFile();
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"a file over the size limit",
       [&] {
         dir_.write(path.substr(dir_.path().size() + 1), "<plist><dict/></plist>");
         // (64u << 20) + 1 is 67108865 bytes, one byte past 64 MiB.
         fs::resize_file(path, (64u << 20) + 1);  // sparse: nothing is written
       }},
      {"a folder", [&] { fs::create_directory(path); }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
  };
  // remove_all clears whatever the previous case left, whether a file, a folder or a FIFO, before
  // the next one is made.
  for (const Case& c : cases) {
    fs::remove_all(path);
    c.make();
    const auto type = fs::status(path).type();
    // Only a regular file has a size to compare; for a folder or a FIFO the size is recorded as 0
    // and not checked.
    const auto size = type == fs::file_type::regular ? fs::file_size(path) : 0;
    testsupport::LogCapture log;
    defaults().reloadFromDisk();
    EXPECT_TRUE(log.contains("cannot read")) << c.what << "\n" << log.text();
    EXPECT_FALSE(log.contains("moved to")) << c.what;
    EXPECT_FALSE(fs::exists(path + ".corrupt")) << c.what;
    defaults().setInteger(1, "Value");
    // A file that could not be read blocks writing, and afterwards its type and size are
    // unchanged.
    EXPECT_FALSE(defaults().synchronize()) << c.what;
    EXPECT_EQ(fs::status(path).type(), type) << c.what;
    if (type == fs::file_type::regular) {
      EXPECT_EQ(fs::file_size(path), size) << c.what;
    }
  }
  // Leaves the shared service reloaded from an absent file instead of the last case's FIFO.
  fs::remove_all(path);
  defaults().reloadFromDisk();
}

TEST_F(UserDefaultsTest, UnsavedValuesAreWrittenWhenTheProcessExits) {
  // The child writes without calling synchronize and exits; the parent waits for it and then reads
  // the file that the exit handler wrote.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    defaults().setString("written at exit", "ExitKey");
    std::exit(0);  // runs the exit handler, no explicit synchronize
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(onDisk()["ExitKey"].asString(), "written at exit");
}
