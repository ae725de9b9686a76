// Tests that need a program the set-up installs fail, naming it, when it is
// missing: a skipped case would pass unseen. Each case runs this executable
// again with such a test alone and a PATH without the program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/TempDir.h"

TEST(RequiredPrograms, TestsFailAndNameTheMissingProgram) {
  struct Case {
    const char* test;
    const char* message;
  };
  const Case cases[] = {
      {"WindowTest.FrameInTheWindowReadsBackItsClearColour", "Xvfb is not installed"},
      {"KeyedArchiver.PythonReadsTheFileAsAnArchiveOfTheData", "python3 is not installed"},
      {"HttpClientTest.InMemoryAnswersByStatusAndScheme", "python3 is not installed"},
  };
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.test);
    const std::string output = dir.file("output");
    // Alone, whatever shard or filter this run was given.
    const std::string command = "env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX -u GTEST_FILTER PATH='" + dir.path() +
                                "' /proc/" + std::to_string(::getpid()) + "/exe --gtest_filter='" + c.test + "' >'" +
                                output + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(output);
    const std::string log{std::istreambuf_iterator<char>(in), {}};
    ASSERT_NE(log.find("[ RUN      ] " + std::string(c.test)), std::string::npos) << log;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << log;
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
    EXPECT_NE(log.find("[  FAILED  ] " + std::string(c.test)), std::string::npos) << log;
  }
}
