#pragma once
// The processor time of the calling thread, for bounds on the cost of work:
// other work on a busy machine delays a thread but does not add to its
// processor time, as it does to the time on the wall clock.

#include <time.h>

#include <chrono>

namespace testsupport {

inline std::chrono::nanoseconds threadCpuTime() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// The processor time this thread spent in `work`.
template <typename Work>
std::chrono::nanoseconds threadCpuTimeOf(Work&& work) {
  const auto start = threadCpuTime();
  work();
  return threadCpuTime() - start;
}

}  // namespace testsupport
