// The hang limits of the two-device run test (tests/multiplayer/
// MatchSetupRunTest.cpp) and of the MatchSetup program it runs. The test
// waits up to kLineWaitSeconds for each line a device logs and for a device to
// end once its input closes; a device gives up waiting to sign in, and ends
// its run by itself, only after kRunSeconds, so that the test's wait is the
// one that ends first and reports, with the device's log. Only a hang reaches
// either.
#pragma once

namespace matchsetup {

constexpr double kLineWaitSeconds = 120;
constexpr double kRunSeconds = 180;
static_assert(kRunSeconds > kLineWaitSeconds, "a device must outlive the test's wait for it");

}  // namespace matchsetup
