// Loads the module named on its command line, lets 32 threads each take their
// block of its thread-local storage, and runs the leak check while they hold
// them, as the programs here check for leaks at the end of main. Exits 0 when
// the check ran and found nothing, 1 on leaks, 2 when the module cannot load;
// a leak checker that dies on the way ends the process on its own.
// Usage: TlsLeakCheckProbe MODULE
#include <dlfcn.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/LeakCheck.h"
#include "platform/SanitizerOptions.h"

QUORVIN_SANITIZER_OPTIONS("leak_check_at_exit=0")

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s MODULE\n", argv[0]);
    return 2;
  }
  void* module = dlopen(argv[1], RTLD_NOW);
  if (!module) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  auto touch = reinterpret_cast<long* (*)()>(dlsym(module, "tlsProbeTouch"));
  if (!touch) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  constexpr int kThreads = 32;
  std::mutex mutex;
  std::condition_variable changed;
  int holding = 0;
  bool release = false;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      touch();
      std::unique_lock lock(mutex);
      ++holding;
      changed.notify_all();
      changed.wait(lock, [&] { return release; });
    });
  }
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return holding == kThreads; });
  }
  const bool leaks = platform::leaksFoundOnceThreadsSettle();
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  for (std::thread& thread : threads) thread.join();
  std::puts("leak check done");
  return leaks ? 1 : 0;
}
