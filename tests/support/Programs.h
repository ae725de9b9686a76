#pragma once
// Programs some tests run (Xvfb, python3). scripts/setup.sh installs them, so
// a missing one is a broken set-up: the test fails and says so rather than
// skipping, which would pass unseen.

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// Success when `program` is an executable on PATH; else a failure naming it.
// Use as ASSERT_TRUE(testsupport::installed("python3")).
::testing::AssertionResult installed(const std::string& program);

// Runs `command` with the shell and appends what it printed on its standard
// output to `output`; its exit status, or -1 when it did not exit.
int runShell(const std::string& command, std::string& output);

}  // namespace testsupport
