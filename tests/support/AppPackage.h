#pragma once
// A throw-away copy of the app package for tests that change what it holds:
// the repository's Resources linked entry by entry into a folder, the layout
// folders copied (the screen kit indexes no layout that leads outside its
// folder), chosen files written over, and Info.plist with the ad server's
// base address (and, when given, the bundle identifier) replaced.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace testsupport {

struct AppPackage {
  std::string baseAddress;
  std::string identifier;                      // empty: Resources' own
  std::vector<std::string> copiedFolders;      // e.g. "UI-Common"
  std::map<std::string, std::string> written;  // relative name -> contents
};

// Fills `dir` (emptied first) with the package and points the main bundle at
// it. Failure when a file cannot be read or written.
::testing::AssertionResult makeAppPackage(const TempDir& dir, const AppPackage& package);

}  // namespace testsupport
