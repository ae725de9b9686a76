// The main of every test executable: a process-wide autorelease pool, as the
// game's entry has, around GoogleTest, with the app's folders kept in the build
// and the source package as the main bundle.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/AutoreleasePool.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

// The leak check runs at the end of main, while every thread is idle, rather
// than at exit: by then the GL driver's own exit handlers are stopping its
// worker threads, and the leak checker's thread-stopping tracer can fault on a
// thread that is half gone. Checking earlier loses nothing: the singletons
// still alive at that point are reachable, and anything lost is reported.
extern "C" const char* __lsan_default_options() { return "leak_check_at_exit=0"; }

namespace {

size_t threadCount() {
  std::error_code ec;
  size_t count = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec); !ec && it != std::filesystem::end(it);
       it.increment(ec)) {
    ++count;
  }
  return count;
}

// Threads that tests started and let go (network workers, operation queues,
// audio mixers) may still be on their way out when the tests end; the leak
// checker's tracer faults on a thread that is half gone. Wait, for two seconds
// at most, until the number of threads has held still for a few samples.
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
#endif

int main(int argc, char** argv) {
  // Whatever a test writes to the app's folders or user defaults without an
  // override of its own lands under the build folder, never in the real home.
  setenv("QUORVIN_HOME", QUORVIN_BINARY_DIR "/test-home", 0);
  // The test executables live apart from the game's, so they name the source
  // package; a test that checks the game's own look-up clears this.
  setenv("QUORVIN_RESOURCES", QUORVIN_SOURCE_DIR "/Resources", 0);
  int result = 0;
  {
    platform::AutoreleasePool pool;
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
#if defined(__SANITIZE_ADDRESS__)
  waitForThreadsToSettle();
  if (__lsan_do_recoverable_leak_check() != 0) result = 1;
#endif
  return result;
}
