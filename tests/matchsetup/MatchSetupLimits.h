// The hang limits of the two-device run test (tests/multiplayer/
// MatchSetupRunTest.cpp) and of the MatchSetup program it runs. Only a hang
// reaches any of them: the longest test took 7 s quiet and 27 s at a load
// of 21 on eight cores.
//
// Every wait of one test for a line a device logs ends by a single deadline,
// kTestWaitSeconds after the test starts, however many lines it waits for.
// A device's input, which ends its run, stays open through those waits and,
// at most, the other device's wait to end (kExitWaitSeconds): two devices a
// test, each ended in turn. A device gives up waiting to sign in, and ends
// its run by itself, only after kRunSeconds, well past both, so that the
// test's wait is the one that ends first and reports, with the device's log.
#pragma once

namespace matchsetup {

constexpr double kTestWaitSeconds = 300;
constexpr double kExitWaitSeconds = 120;
constexpr double kRunSeconds = 720;
static_assert(kRunSeconds >= 1.5 * (kTestWaitSeconds + kExitWaitSeconds),
              "a device must outlive, with a margin, the test's whole wait while its input is open");

}  // namespace matchsetup
