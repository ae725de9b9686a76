// The game's footprint as a player meets it: peak resident memory and frame
// time of the main menu and of the game screen, headless and in a window, and
// the time from start to the first frame of the menu. Each figure comes from a
// fresh process that runs the real game (the app's delegate through
// runQuorvin, as the Quorvin executable does) from a fresh home folder:
//
//   bare   a GL ES 2.0 screen that is only cleared and presented: the floor
//   menu   the logo, then the main menu, left alone
//   game   "Play vs Computer", the set-up screen's Start and the game itself,
//          played by the recorded replay of tests/data/replay
//
// Rounds run every scenario in turn, so that a busy moment of the machine
// falls on all alike; the figures are medians over the rounds. A window needs
// an X server: run it under Xvfb, as
//
//   xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp" build/release/bench/game_footprint
//
// and without DISPLAY the window rows are skipped. Options: --rounds N (3),
// --seconds S (of game play measured, 30), --textures (each run logs the
// texture cache's contents at its end). Frame time is the median wall time
// between two refreshes (headless, where frames run back to back; in a window
// the frame limiter paces them) and the process's processor time per frame,
// all threads (the GL driver's rasterizer threads included).
#include <GLES2/gl2.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "CCScene.h"
#include "CCTextureCache.h"
#include "CCTransition.h"
#include "CommandLine.h"
#include "GameMainLayer.h"
#include "LudoLayer.h"
#include "PlinvoAppDelegate.h"
#include "QuorvinRun.h"
#include "SceneSearch.h"
#include "platform/Application.h"
#include "platform/AutoreleasePool.h"
#include "platform/DisplayLink.h"
#include "platform/Memory.h"

namespace fs = std::filesystem;

namespace {

double monotonicSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double processSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// What one child process measures, once a frame, from a display link of its own.
class FrameMeter {
 public:
  static constexpr double kGiveUpAfter = 120;

  // Frames are measured from `settle` seconds (application clock) after the
  // scenario's screen first shows until `stopAfter` seconds after it.
  FrameMeter(double settle, double stopAfter) : settle_(settle), stopAfter_(stopAfter) {}

  // `shown`: whether the scenario's screen is up in this frame. True in the
  // last frame measured.
  bool frame(platform::Application& app, bool shown) {
    const double wall = monotonicSeconds(), cpu = processSeconds();
    if (shownAt_ < 0 && app.elapsed() > kGiveUpAfter) {
      std::fprintf(stderr, "game_footprint: the screen did not show within %.0f s\n", kGiveUpAfter);
      app.terminate();
    }
    if (shown && shownAt_ < 0) {
      shownAt_ = app.elapsed();
      shownWall_ = wall;
    }
    if (shownAt_ >= 0 && app.elapsed() >= shownAt_ + settle_) {
      if (lastWall_ > 0) {
        intervals_.push_back(wall - lastWall_);
        cpu_ += cpu - lastCpu_;
      }
      lastWall_ = wall;
      lastCpu_ = cpu;
      if (app.elapsed() >= shownAt_ + settle_ + stopAfter_) {
        app.terminate();
        return true;
      }
    }
    return false;
  }

  void print(double parentStart) const {
    std::printf("RESULT shown=%.4f wall_ms=%.3f cpu_ms=%.3f frames=%zu\n",
                shownWall_ > 0 ? shownWall_ - parentStart : -1.0, median(intervals_) * 1e3,
                intervals_.empty() ? 0.0 : cpu_ / double(intervals_.size()) * 1e3, intervals_.size());
    std::fflush(stdout);
  }

 private:
  double settle_, stopAfter_;
  double shownAt_ = -1, shownWall_ = -1;
  double lastWall_ = 0, lastCpu_ = 0, cpu_ = 0;
  std::vector<double> intervals_;
};

// The game as the app runs it, watched once a frame.
class WatchingDelegate : public PlinvoAppDelegate {
 public:
  WatchingDelegate(bool game, FrameMeter& meter) : game_(game), meter_(meter) {}
  bool didFinishLaunching(platform::Application& app) override {
    if (!PlinvoAppDelegate::didFinishLaunching(app)) return false;
    link_ = platform::DisplayLink::displayLinkWithCallback([this, &app](platform::DisplayLink&) {
      CCScene* scene = CCDirector::sharedDirector()->runningScene();
      const bool settled = scene && !dynamic_cast<CCTransitionScene*>(scene);
      const bool shown =
          settled && (game_ ? findLayer<LudoLayer>(scene) != nullptr : findLayer<GameMainLayer>(scene) != nullptr);
      if (meter_.frame(app, shown) && std::getenv("GAME_FOOTPRINT_TEXTURES")) {
        CCTextureCache::sharedTextureCache()->dumpCachedTextureInfo();
      }
    });
    link_->addToRunLoop();
    return true;
  }

 private:
  bool game_;
  FrameMeter& meter_;
  platform::Ptr<platform::DisplayLink> link_;
};

// A screen that is only cleared and presented.
class BareDelegate : public platform::ApplicationDelegate {
 public:
  explicit BareDelegate(FrameMeter& meter) : meter_(meter) {}
  bool didFinishLaunching(platform::Application& app) override {
    platform::GLSurface* surface = app.openWindow(platform::ColorFormat::RGB565, platform::DepthFormat::None);
    if (!surface) return false;
    link_ = platform::DisplayLink::displayLinkWithCallback([this, &app, surface](platform::DisplayLink&) {
      glClearColor(0.2f, 0.4f, 0.6f, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      surface->present();
      meter_.frame(app, true);
    });
    link_->addToRunLoop();
    return true;
  }

 private:
  FrameMeter& meter_;
  platform::Ptr<platform::DisplayLink> link_;
};

// Child: one scenario in this process; prints a RESULT line.
int runChild(const std::string& scenario, bool headless, double seconds, double parentStart) {
  const std::string touches = std::string(QUORVIN_SOURCE_DIR) + "/tests/data/replay/pvc-game.touches";
  std::vector<std::string> args = {"--seed", "3", "--frames", "1000000"};
  if (headless) args.push_back("--headless");
  if (scenario == "game") args.insert(args.end(), {"--touches", touches});
  auto line = CommandLine::parse(args);
  if (!line) return 2;
  platform::AutoreleasePool pool;
  if (scenario == "bare") {
    FrameMeter meter(1.0, seconds);
    BareDelegate delegate(meter);
    const int status = runQuorvin(*line, delegate);
    meter.print(parentStart);
    return status;
  }
  FrameMeter meter(scenario == "game" ? 2.0 : 1.0, seconds);
  WatchingDelegate delegate(scenario == "game", meter);
  const int status = runQuorvin(*line, delegate);
  meter.print(parentStart);
  return status;
}

struct Figures {
  std::vector<double> peakMB, shown, wallMs, cpuMs;
};

// Parent: runs one scenario in a fresh process and fresh home folder.
bool measure(const char* self, const std::string& scenario, bool headless, double seconds, Figures& out) {
  const fs::path home = fs::temp_directory_path() / ("game_footprint." + std::to_string(getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  char start[64], secondsText[32];
  std::snprintf(start, sizeof start, "%.9f", monotonicSeconds());
  std::snprintf(secondsText, sizeof secondsText, "%g", seconds);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    setenv("QUORVIN_HOME", home.c_str(), 1);
    execl(self, self, "--child", scenario.c_str(), headless ? "headless" : "window", secondsText, start,
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, size_t(n));
  close(pipeFds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  fs::remove_all(home);
  const size_t at = output.find("RESULT ");
  double shown = -1, wall = 0, cpu = 0;
  size_t frames = 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos ||
      std::sscanf(output.c_str() + at, "RESULT shown=%lf wall_ms=%lf cpu_ms=%lf frames=%zu", &shown, &wall, &cpu,
                  &frames) != 4 ||
      frames == 0) {
    std::fprintf(stderr, "game_footprint: %s %s failed (status %d)\n", scenario.c_str(),
                 headless ? "headless" : "window", status);
    return false;
  }
  out.peakMB.push_back(double(usage.ru_maxrss) / 1024.0);
  out.shown.push_back(shown);
  out.wallMs.push_back(wall);
  out.cpuMs.push_back(cpu);
  return true;
}

int runParent(const char* self, int rounds, double seconds) {
  std::vector<bool> backends = {true};
  if (std::getenv("DISPLAY")) {
    backends.push_back(false);
  } else {
    std::printf("No DISPLAY: the window rows are skipped (run under xvfb-run for them).\n");
  }
  const std::vector<std::string> scenarios = {"bare", "menu", "game"};
  std::map<std::pair<std::string, bool>, Figures> figures;
  for (int round = 0; round < rounds; ++round) {
    for (bool headless : backends) {
      for (const std::string& scenario : scenarios) {
        const double length = scenario == "game" ? seconds : std::min(seconds, 10.0);
        if (!measure(self, scenario, headless, length, figures[{scenario, headless}])) return 1;
      }
    }
  }
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("\nMedians over %d rounds (load average %.1f %.1f %.1f):\n", rounds, load[0], load[1], load[2]);
  std::printf("%-6s %-9s | %14s | %15s | %13s | %15s\n", "screen", "back-end", "peak RSS (MB)", "wall ms/frame",
              "CPU ms/frame", "first frame (s)");
  for (bool headless : backends) {
    for (const std::string& scenario : scenarios) {
      const Figures& f = figures[{scenario, headless}];
      std::printf("%-6s %-9s | %14.1f | %15.2f | %13.2f | ", scenario.c_str(), headless ? "headless" : "window",
                  median(f.peakMB), median(f.wallMs), median(f.cpuMs));
      if (scenario == "menu")
        std::printf("%15.3f\n", median(f.shown));
      else
        std::printf("%15s\n", "");
    }
  }
  std::printf("first frame: from starting the process to the first frame that shows the main menu.\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // As the game's own entry does: the heap kept, and GL ES 2.0 exactly.
  platform::keepHeap();
  setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
  setenv("QUORVIN_RESOURCES", QUORVIN_SOURCE_DIR "/Resources", 0);
  try {
    if (argc == 6 && std::string(argv[1]) == "--child") {
      return runChild(argv[2], std::string(argv[3]) == "headless", std::atof(argv[4]), std::atof(argv[5]));
    }
    int rounds = 3;
    double seconds = 30;
    for (int i = 1; i + 1 < argc; ++i) {
      const std::string arg = argv[i];
      if (arg == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
      if (arg == "--seconds") seconds = std::max(1.0, std::atof(argv[i + 1]));
    }
    for (int i = 1; i < argc; ++i) {
      if (std::string(argv[i]) == "--textures") setenv("GAME_FOOTPRINT_TEXTURES", "1", 1);
    }
    return runParent("/proc/self/exe", rounds, seconds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "game_footprint: %s\n", e.what());
    return 1;
  }
}
