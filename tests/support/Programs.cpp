/*
 * Finds whether a program is installed by checking each PATH directory for an executable file of
 * that name. It also runs a shell command through popen, collects its standard output and turns
 * the wait status into an exit code.
 */
#include "support/Programs.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace testsupport {

::testing::AssertionResult installed(const std::string& program) {
  const char* path = std::getenv("PATH");
  // Without PATH set, only /usr/bin and /bin are searched.
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // Empty PATH entries are skipped instead of being read as the current directory.
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << program << " is not installed (scripts/setup.sh installs it)";
}

int runShell(const std::string& command, std::string& output) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[512];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
