/*
 * Rebuilds a test folder as an app package. It clears the folder and links or copies each entry of
 * the repository's Resources. It then overwrites chosen files, writes an altered Info.plist and
 * points the bundle at the folder.
 */
#include "support/AppPackage.h"

#include <algorithm>
#include <filesystem>

#include "platform/Bundle.h"
#include "platform/Value.h"

namespace testsupport {

namespace fs = std::filesystem;
using platform::Value;

::testing::AssertionResult makeAppPackage(const TempDir& dir, const AppPackage& package) {
  const std::string resources = std::string(QUORVIN_SOURCE_DIR) + "/Resources";
  std::error_code error;
  // Clears whatever an earlier call left, so the same folder can be reused within a test.
  for (const auto& item : fs::directory_iterator(dir.path())) fs::remove_all(item.path(), error);
  const auto& copied = package.copiedFolders;
  for (const auto& item : fs::directory_iterator(resources)) {
    const std::string name = item.path().filename();
    // Skipped here because an altered copy is written at the end.
    if (name == "Info.plist") continue;
    if (std::find(copied.begin(), copied.end(), name) != copied.end()) {
      fs::copy(item.path(), dir.file(name), fs::copy_options::recursive, error);
    } else {
      fs::create_symlink(item.path(), dir.file(name), error);
    }
    if (error) return ::testing::AssertionFailure() << name << ": " << error.message();
  }
  for (const auto& [name, contents] : package.written) {
    // A top-level name may still be a link to the repository's file, and removing the link first
    // keeps the write from changing that file.
    fs::remove(dir.file(name), error);
    dir.write(name, contents);
  }
  std::optional<Value> info = Value::fromFile(resources + "/Info.plist");
  if (!info || !info->isDictionary()) return ::testing::AssertionFailure() << "Resources/Info.plist unreadable";
  Value::Dictionary plist = info->asDictionary();
  Value::Dictionary adServer = plist["Ad Server"].asDictionary();
  adServer["BaseURL"] = package.baseAddress;
  plist["Ad Server"] = adServer;
  if (!package.identifier.empty()) plist["CFBundleIdentifier"] = package.identifier;
  if (!Value(plist).writeToFile(dir.file("Info.plist"))) {
    return ::testing::AssertionFailure() << "cannot write " << dir.file("Info.plist");
  }
  // The bundle is redirected only after every step succeeded, so a failure leaves it where it was.
  platform::Bundle::overrideResourcePath(dir.path());
  return ::testing::AssertionSuccess();
}

}  // namespace testsupport
