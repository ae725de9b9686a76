// The options the sanitized programs start with (platform/SanitizerOptions.h),
// run where they matter: a leak check while threads hold blocks of a loaded
// module's thread-local storage, each starting 16 bytes past a page boundary.
// Without intercept_tls_get_addr=0 the leak checker's tracer dies there.
#include <gtest/gtest.h>

#include <string>

#include "support/Programs.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The probe's exit status and everything it printed.
int runProbe(std::string& output) {
  return testsupport::runShell(std::string("'") + QUORVIN_BINARY_DIR + "/TlsLeakCheckProbe' '" + QUORVIN_BINARY_DIR +
                                   "/libTlsProbeModule.so' 2>&1",
                               output);
}

}  // namespace

TEST(SanitizerOptions, ALeakCheckWhileThreadsHoldALoadedModulesThreadLocalBlocksRuns) {
  if (!kSanitized) GTEST_SKIP() << "a build without the leak checker";
  std::string output;
  EXPECT_EQ(runProbe(output), 0) << output;
  EXPECT_NE(output.find("leak check done"), std::string::npos) << output;
  EXPECT_EQ(output.find("Tracer caught signal"), std::string::npos) << output;
}
