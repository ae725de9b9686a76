// The profiler's registry and the report line of its timers.
#include <gtest/gtest.h>

#include "Support/CCProfiling.h"

// The profiler is shared, so all timers are released first. Timers left by earlier tests would
// otherwise change the count and the displayed output.
TEST(Profiling, ReportLineRegistryAndDisplay) {
  CCProfiler* profiler = CCProfiler::sharedProfiler();
  EXPECT_EQ(profiler, CCProfiler::sharedProfiler());
  profiler->releaseAllTimers();

  testing::internal::CaptureStdout();
  profiler->displayTimers();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  // A new timer's minimum starts at 10000 ms so that the first real sample lowers it.
  CCProfilingTimer* timer = profiler->createAndAddTimerWithName("draw");
  EXPECT_EQ(timer->description(),
            "draw ::\tavg: 0.000000ms,\tmin: 10000.000000ms,\tmax: 0.000000ms,\ttotal: 0.00s,\tnr calls: 0");
  // Total time is printed in seconds with two decimals: 1234 shows as 1.23s.
  timer->totalTime = 1234;
  timer->numberOfCalls = 3;
  EXPECT_NE(timer->description().find("\ttotal: 1.23s,\tnr calls: 3"), std::string::npos);
  timer->reset();
  EXPECT_EQ(timer->numberOfCalls, 0u);
  EXPECT_EQ(timer->minTime, 10000.0);

  // A second timer of that name replaces the first.
  CCProfilingTimer* again = profiler->createAndAddTimerWithName("draw");
  EXPECT_EQ(profiler->timerNamed("draw"), again);
  EXPECT_EQ(profiler->timerCount(), 1u);

  testing::internal::CaptureStdout();
  profiler->displayTimers();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), again->description() + "\n");

  // Releasing an unknown name leaves the registry unchanged. Only releasing "draw" brings the
  // count to zero.
  profiler->releaseTimer("unknown");
  profiler->releaseTimer("draw");
  EXPECT_EQ(profiler->timerCount(), 0u);
}
