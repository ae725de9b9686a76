#include "support/Programs.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace testsupport {

::testing::AssertionResult installed(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << program << " is not installed (scripts/setup.sh installs it)";
}

}  // namespace testsupport
