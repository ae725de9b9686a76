/*
 * In sanitizer builds, samples the process's thread count from /proc/self/task every 20 ms until
 * five samples in a row match the one before or two seconds pass, then runs a recoverable leak
 * check and reports whether leaks were found; other builds always report none.
 */
#include "platform/LeakCheck.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>
#endif

namespace platform {

#if defined(__SANITIZE_ADDRESS__)
namespace {

size_t threadCount() {
  std::error_code ec;
  size_t count = 0;
  // A listing error ends the count early; if the directory cannot be opened the count is 0.
  for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec); !ec && it != std::filesystem::end(it);
       it.increment(ec)) {
    ++count;
  }
  return count;
}

// Until the number of threads has held still for a few samples.
void waitForThreadsToSettle() {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  size_t last = threadCount();
  int steady = 0;
  while (steady < 5 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
    const size_t now = threadCount();
    steady = now == last ? steady + 1 : 0;
    last = now;
  }
}

}  // namespace

bool leaksFoundOnceThreadsSettle() {
  waitForThreadsToSettle();
  return __lsan_do_recoverable_leak_check() != 0;
}
#else
bool leaksFoundOnceThreadsSettle() { return false; }
#endif

}  // namespace platform
