// The load-attack benchmark: every input from outside that was found to cost
// too much while each reader kept its own caps, each run in a fresh process,
// with the process's peak resident memory and the main thread's processor
// time. Every row must stay within 256 MB and one second. Run it from a
// Release build, pinned to one core with llvmpipe drawing on the calling
// thread, as the budget is stated:
//
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVIN_BENCH=ON
//   cmake --build build/release --target load_attack_bench
//   taskset -c 3 env LP_NUM_THREADS=0 build/release/bench/load_attack_bench
//
// Without arguments it runs every row in its own process and prints the table;
// `--row NAME` runs one row (as Google Benchmark, whose flags it takes).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "LoadAttack.h"
#include "platform/Log.h"
#include "tools/HeadlessDirector.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPeakLimitMB = 256;
constexpr double kCpuLimitSeconds = 1;

struct Row {
  const char* name;
  const char* description;
  void (*run)();
};

std::vector<Row>& rows() {
  static std::vector<Row> all;
  return all;
}

double gCpuSeconds = -1;

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double peakMB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
  return 0;
}

// Where a row's process reports its figures to the table's process.
const char* kResultEnv = "LOAD_ATTACK_RESULT";

void runRow(benchmark::State& state, const Row& row) {
  for (auto _ : state) row.run();
  const double peak = peakMB();
  state.counters["peak_MB"] = peak;
  state.counters["cpu_s"] = gCpuSeconds;
  if (const char* path = std::getenv(kResultEnv)) std::ofstream(path) << peak << ' ' << gCpuSeconds << '\n';
}

int runTable(const char* self) {
  const std::string result = attack::folder() + "/result";
  setenv(kResultEnv, result.c_str(), 1);
  std::printf("%-34s %10s %8s  %s\n", "row", "peak MB", "CPU s", "");
  int failures = 0;
  for (const Row& row : rows()) {
    fs::remove(result);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
      // The table is the output; the row's own report would only repeat it.
      const int quiet = open("/dev/null", O_WRONLY);
      if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
      const std::string filter = std::string("--benchmark_filter=^") + row.name + "(/|$)";
      execl(self, self, "--row", row.name, filter.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    double peak = -1, cpu = -1;
    std::ifstream(result) >> peak >> cpu;
    const bool ok = peak >= 0 && cpu >= 0 && peak <= kPeakLimitMB && cpu <= kCpuLimitSeconds;
    failures += ok ? 0 : 1;
    std::printf("%-34s %10.1f %8.3f  %s  %s\n", row.name, peak, cpu, ok ? "within" : "OVER", row.description);
  }
  std::printf("%d of %zu rows over 256 MB or one second\n", failures, rows().size());
  return failures == 0 ? 0 : 1;
}

}  // namespace

namespace attack {

int add(const char* name, const char* description, void (*row)()) {
  rows().push_back(Row{name, description, row});
  return 0;
}

void measure(const std::function<void()>& work) {
  const double start = threadCpuSeconds();
  work();
  gCpuSeconds = threadCpuSeconds() - start;
}

void startDirector() {
  static tools::HeadlessDirector headless = tools::startHeadlessDirector();
  (void)headless;
}

const std::string& folder() {
  // Made once and never destroyed, so that the exit handler that removes the
  // folder still finds its name after the statics are gone.
  static const std::string* path = [] {
    char name[] = "/tmp/load-attack-XXXXXX";
    auto* made = new std::string(mkdtemp(name));
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(folder(), ignored);
    });
    return made;
  }();
  return *path;
}

}  // namespace attack

int main(int argc, char** argv) {
  // The attacks are meant to be refused: their log lines would drown the table.
  platform::setLogSink([](const std::string&) {});
  bool oneRow = false;
  for (int i = 1; i < argc; ++i) oneRow = oneRow || std::strcmp(argv[i], "--row") == 0;
  if (!oneRow) return runTable("/proc/self/exe");
  for (const Row& row : rows())
    benchmark::RegisterBenchmark(row.name, [&row](benchmark::State& state) { runRow(state, row); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i)
    if (std::strcmp(argv[i], "--row") != 0 && (i == 0 || std::strcmp(argv[i - 1], "--row") != 0))
      args.push_back(argv[i]);
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
