// The Quorvin executable as a player starts it: a headless run with a seed
// writing the frames asked for, an exception that escapes ending the process
// with a failure, a signal that arrives before the run loop starts, the music
// stopping cleanly at every end, a player leaving in the middle of a game, and
// one game at a time on a home folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "QuorvinRun.h"
#include "platform/Device.h"
#include "platform/ImageIO.h"
#include "platform/Value.h"
#include "standin/StandInMainMenu.h"
#include "support/Programs.h"
#include "support/TempDir.h"
#include "support/XvfbDisplay.h"

namespace fs = std::filesystem;

namespace {

// Runs an executable of the build folder in `dir` with `environment` before
// it; its exit status, with stderr in `log`. Each game runs on a home folder
// of its own in `dir` (a game keeps every other off its home folder) unless
// `environment` names one.
int run(const std::string& executable, const std::string& arguments, const testsupport::TempDir& dir, std::string& log,
        const std::string& environment = "") {
  const std::string logPath = dir.file("run.log");
  const std::string command = "cd '" + dir.path() + "' && env -u QUORVIN_RESOURCES QUORVIN_HOME='" + dir.file("home") +
                              "' " + environment + " '" + QUORVIN_BINARY_DIR + "/" + executable + "' " + arguments +
                              " >/dev/null 2>'" + logPath + "'";
  const int status = std::system(command.c_str());
  std::ifstream in(logPath);
  log.assign(std::istreambuf_iterator<char>(in), {});
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The app's settings file in a home folder given as QUORVIN_HOME.
std::string settingsFile(const std::string& home) { return home + "/config/Quorvin/com.plinvo.quorvin.plist"; }
// The app's own folder (documents, the reminder schedule) in such a home.
std::string appFolder(const std::string& home) { return home + "/data/Quorvin/com.plinvo.quorvin"; }

// A player who has switched the music on: "BackgroundKey" 1 in the settings.
void switchMusicOn(const std::string& home) {
  fs::create_directories(fs::path(settingsFile(home)).parent_path());
  std::ofstream(settingsFile(home)) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
                                       "<dict><key>BackgroundKey</key><integer>1</integer></dict></plist>\n";
}

void expectCentre(const std::string& png, int r, int g, int b, const std::string& log) {
  auto image = platform::readPng(png);
  ASSERT_TRUE(image) << png << "\n" << log;
  const uint8_t* p = image->pixel(image->width / 2, image->height / 2);
  EXPECT_NEAR(p[0], r, 8) << png;
  EXPECT_NEAR(p[1], g, 8) << png;
  EXPECT_NEAR(p[2], b, 8) << png;
}

}  // namespace

// What `Quorvin --help` says of the signals that end the game.
TEST(QuorvinRunTest, TheHelpNamesEverySignalThatEndsTheGame) {
  std::string help;
  ASSERT_EQ(testsupport::runShell("'" QUORVIN_BINARY_DIR "/Quorvin' --help", help), 0);
  for (const char* signal : {"SIGTERM", "SIGINT", "SIGHUP", "SIGUSR1"}) {
    EXPECT_NE(help.find(signal), std::string::npos) << signal << "\n" << help;
  }
}

// The logo at the start, the main menu once the one-second fade is over.
TEST(QuorvinRunTest, HeadlessRunWritesTheFramesAskedFor) {
  testsupport::TempDir dir;
  const std::string logo = dir.file("logo.png");
  const std::string menu = dir.file("menu.png");
  std::string log;
  ASSERT_EQ(run("QuorvinStandInMenu",
                "--headless --seed 42 --frames 90 --screenshot-at '0:" + logo + "' --screenshot-at '1.25:" + menu + "'",
                dir, log),
            0)
      << log;
  expectCentre(logo, 255, 255, 255, log);
  expectCentre(menu, StandInMainMenu::kColor.r, StandInMainMenu::kColor.g, StandInMainMenu::kColor.b, log);

  // A frame asked for after the run's end is a failure that names it.
  EXPECT_EQ(
      run("QuorvinStandInMenu", "--headless --frames 3 --screenshot-at '5:" + dir.file("late.png") + "'", dir, log), 1);
  EXPECT_NE(log.find("late.png"), std::string::npos) << log;
}

// A player whose language the package has no texts for (French; the package
// has English and German) sees the English menu, captions and all, as a phone
// shows an app in its development language: the menu, settled, is the same
// frame as an English player's, each from a fresh home folder.
TEST(QuorvinRunTest, ALanguageThePackageLacksShowsTheEnglishMenu) {
  testsupport::TempDir dir;
  std::map<std::string, platform::Image> menus;
  for (const char* locale : {"en_US.UTF-8", "fr_FR.UTF-8"}) {
    SCOPED_TRACE(locale);
    const std::string menu = dir.file(std::string(locale) + ".png");
    std::string log;
    // Empty locale variables count as unset, so LANG alone names the language.
    ASSERT_EQ(run("Quorvin", "--headless --seed 3 --frames 400 --screenshot '" + menu + "'", dir, log,
                  "QUORVIN_HOME='" + dir.file(locale) + "' LANGUAGE= LC_ALL= LC_MESSAGES= LANG=" + locale),
              0)
        << log;
    auto image = platform::readPng(menu);
    ASSERT_TRUE(image) << log;
    menus[locale] = std::move(*image);
  }
  const platform::Image& english = menus["en_US.UTF-8"];
  const platform::Image& french = menus["fr_FR.UTF-8"];
  ASSERT_EQ(french.width, english.width);
  ASSERT_EQ(french.height, english.height);
  size_t differing = 0;
  for (size_t i = 0; i < english.rgba.size(); i += 4)
    differing += !std::equal(&english.rgba[i], &english.rgba[i] + 4, &french.rgba[i]);
  EXPECT_EQ(differing, 0u) << "pixels of the French menu unlike the English one's";
}

// The all-in-one edition without its game-list screen stops at the logo's
// assertion; the exception reaches the entry, which logs it and fails.
TEST(QuorvinRunTest, AnEscapingExceptionEndsTheProcessWithAFailure) {
  testsupport::TempDir dir;
  const fs::path resources = fs::path(QUORVIN_SOURCE_DIR) / "Resources";
  const fs::path package = dir.file("package");
  fs::create_directory(package);
  for (const auto& entry : fs::directory_iterator(resources)) {
    if (entry.path().filename() != "Info.plist") fs::create_symlink(entry.path(), package / entry.path().filename());
  }
  std::ifstream in(resources / "Info.plist");
  std::string plist{std::istreambuf_iterator<char>(in), {}};
  const std::string flag = "<key>IsAllInOne</key>\n\t<false/>";
  ASSERT_NE(plist.find(flag), std::string::npos);
  plist.replace(plist.find(flag), flag.size(), "<key>IsAllInOne</key>\n\t<true/>");
  std::ofstream(package / "Info.plist") << plist;

  std::string log;
  EXPECT_NE(run("Quorvin", "--headless --frames 5", dir, log, "QUORVIN_RESOURCES='" + package.string() + "'"), 0)
      << log;
  EXPECT_NE(log.find("terminating after an uncaught exception"), std::string::npos) << log;
  EXPECT_NE(log.find("AllInOneLayer is not respond to selector scene:"), std::string::npos) << log;
}

namespace {

// Opens the screen and records the life cycle.
class LifeCycleRecorder : public platform::ApplicationDelegate {
 public:
  std::vector<std::string> calls;
  bool didFinishLaunching(platform::Application& app) override {
    calls.push_back("launch");
    return app.openWindow(platform::ColorFormat::RGBA8, platform::DepthFormat::None) != nullptr;
  }
  void willResignActive(platform::Application&) override { calls.push_back("resign"); }
  void didEnterBackground(platform::Application&) override { calls.push_back("background"); }
  void didBecomeActive(platform::Application&) override { calls.push_back("active"); }
  void willTerminate(platform::Application&) override { calls.push_back("terminate"); }
  void didReceiveMemoryWarning(platform::Application&) override { calls.push_back("memory"); }
};

// Puts back, when it goes, what this process did on the signals a run
// handles, and the device a run configures.
class RunSettingsKept {
 public:
  RunSettingsKept() {
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], nullptr, &kept_[i]);
  }
  ~RunSettingsKept() {
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &kept_[i], nullptr);
    platform::Device::resetConfiguration();
  }

 private:
  static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGUSR1};
  struct sigaction kept_[std::size(kSignals)]{};
};

}  // namespace

// The run's signal handlers are in place before the application's run starts,
// and a signal that arrives in between is not lost. In this process: a first
// run puts the handlers in place (they stay), the signal is raised, and the
// next run ends as SIGTERM or SIGINT ends a running game, at once after its
// launch through the background to termination, with 0 and no frame drawn.
// SIGUSR1 then is the next run's memory warning.
TEST(QuorvinRunTest, ASignalBeforeTheRunLoopStartsReachesTheRun) {
  testsupport::ScopedAppHome home;
  RunSettingsKept kept;
  const auto line = CommandLine::parse({"--headless", "--frames", "3"});
  ASSERT_TRUE(line);
  LifeCycleRecorder first;
  ASSERT_EQ(runQuorvin(*line, first), 0);

  const std::vector<std::string> leaving = {"launch", "active", "resign", "background", "terminate"};
  const struct {
    int signal;
    std::vector<std::string> calls;
    long refreshes;
  } cases[] = {
      {SIGTERM, leaving, 0},
      {SIGINT, leaving, 0},
      {SIGUSR1, {"launch", "active", "memory", "terminate"}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    // Raised only to a handler: never ends this process.
    struct sigaction installed {};
    ASSERT_EQ(sigaction(c.signal, nullptr, &installed), 0);
    ASSERT_TRUE(installed.sa_handler != SIG_DFL && installed.sa_handler != SIG_IGN);
    ASSERT_EQ(raise(c.signal), 0);
    LifeCycleRecorder app;
    EXPECT_EQ(runQuorvin(*line, app), 0);
    EXPECT_EQ(app.calls, c.calls);
    EXPECT_EQ(platform::Application::shared().refreshes(), c.refreshes);
  }
}

namespace {

// The red, green and blue of a pixel at (x, y) in points of a 320 x 480
// screen drawn at two pixels a point.
struct Sample {
  float x, y;
  int r, g, b;
};

// How the pixel `rgb` differs from the sample by more than `tolerance` in a
// colour, described; empty when it does not.
std::string offBy(const Sample& s, const int rgb[3], int tolerance) {
  if (std::abs(rgb[0] - s.r) <= tolerance && std::abs(rgb[1] - s.g) <= tolerance && std::abs(rgb[2] - s.b) <= tolerance)
    return "";
  std::ostringstream out;
  out << "at " << s.x << "," << s.y << ": (" << rgb[0] << ", " << rgb[1] << ", " << rgb[2] << ") for (" << s.r << ", "
      << s.g << ", " << s.b << ")\n";
  return out.str();
}

constexpr int kTolerance = 24;

// The samples of `png` off by more than the tolerance, described; empty when
// all match.
std::string mismatches(const std::string& png, const std::vector<Sample>& samples) {
  auto image = platform::readPng(png);
  if (!image) return png + " cannot be read";
  if (image->width != 640) return png + " is " + std::to_string(image->width) + " pixels wide, not 640";
  std::string off;
  for (const Sample& s : samples) {
    const uint8_t* p = image->pixel(int(s.x * 2), int(s.y * 2));
    const int rgb[3] = {p[0], p[1], p[2]};
    off += offBy(s, rgb, kTolerance);
  }
  return off.empty() ? off : png + "\n" + off;
}

// `log` is the game's, shown when a sample is off.
void expectPixels(const std::string& png, const std::vector<Sample>& samples, const std::string& log = "") {
  EXPECT_EQ(mismatches(png, samples), "") << log;
}

// A number from the "# name: value" header of a touch file.
double headerValue(const std::string& path, const std::string& name) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const std::string key = "# " + name + ": ";
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size()));
  }
  ADD_FAILURE() << path << " has no " << name;
  return 0;
}

}  // namespace

// A person against the computer as recorded by QuorvinReplayRecorder with the
// same seed: the logo, the main menu's "Play vs Computer", the set-up screen's
// Start, the whole game and the winner pop-up. The frames stay in the build
// folder's test-output/replay for a person to look at. The game takes seven
// and a half minutes of game time, so this runs as its own CTest test
// (app_tests-replay, which sets QUORVIN_REPLAY) with a longer time limit,
// not in the suite's shards.
TEST(QuorvinReplayTest, ReplaysARecordedGameFromTheLogoToTheWinner) {
  if (!std::getenv("QUORVIN_REPLAY")) GTEST_SKIP() << "runs as the CTest test app_tests-replay (QUORVIN_REPLAY=1)";
  const std::string touches = std::string(QUORVIN_SOURCE_DIR) + "/tests/data/replay/pvc-game.touches";
  const long seed = long(headerValue(touches, "seed"));
  const long frames = long(headerValue(touches, "frames"));
  const double gameStart = headerValue(touches, "game-start");
  const double winnerShown = headerValue(touches, "winner-shown");
  const fs::path output = fs::path(QUORVIN_BINARY_DIR) / "test-output" / "replay";
  fs::create_directories(output);
  const std::string start = (output / "start.png").string();
  const std::string middle = (output / "mid-game.png").string();
  const std::string end = (output / "winner.png").string();
  for (const auto& png : {start, middle, end}) fs::remove(png);

  testsupport::TempDir dir;
  // With the music on, as a player may have it: the track loops through the
  // whole game and stops cleanly at the end.
  switchMusicOn(dir.path());
  std::string log;
  char midTime[32];
  std::snprintf(midTime, sizeof midTime, "%.2f", (gameStart + winnerShown) / 2);
  char endTime[32];
  std::snprintf(endTime, sizeof endTime, "%.2f", winnerShown + 1.5);
  // The game moves on at every refresh, as on the device; drawing is nearly
  // all of the run's cost, and every fourth frame (with those the screenshots
  // are taken of) still draws every screen and every move of the game.
  ASSERT_EQ(run("Quorvin",
                "--headless --draw-every 4 --seed " + std::to_string(seed) + " --frames " + std::to_string(frames) +
                    " --touches '" + touches + "' --screenshot-at '0:" + start + "' --screenshot-at '" + midTime + ":" +
                    middle + "' --screenshot-at '" + endTime + ":" + end + "'",
                dir, log, "QUORVIN_HOME='" + dir.path() + "'"),
            0)
      << log;
  std::printf("replay screenshots:\n  %s\n  %s\n  %s\n", start.c_str(), middle.c_str(), end.c_str());

  // The logo: a plain white screen.
  expectPixels(start, {{160, 240, 255, 255, 255}, {20, 20, 255, 255, 255}});
  // The board mid-game, nothing over it: the four seats' corners in their colours.
  expectPixels(middle,
               {{20, 100, 255, 199, 24}, {300, 100, 41, 186, 82}, {20, 280, 41, 121, 231}, {300, 280, 239, 56, 66}});
  // The winner pop-up over the dimmed game: its face, "Play again" and "Close".
  expectPixels(end,
               {{160, 250, 255, 247, 222}, {60, 325, 255, 162, 66}, {225, 325, 123, 182, 247}, {30, 450, 74, 105, 99}});
}

// A player whose display cannot be reached gets no window: rather than run
// unseen on a driver that shows none, the game names the display and fails.
// No Wayland compositor is reachable either: none is named, and the runtime
// folder where one would be found is empty.
TEST(QuorvinRunTest, AWindowOnADisplayThatCannotBeReachedFailsAndNamesIt) {
  ASSERT_FALSE(fs::exists("/tmp/.X11-unix/X999")) << "a display :999 exists here";
  testsupport::TempDir dir;
  fs::create_directory(dir.file("runtime"));
  std::string log;
  EXPECT_NE(run("Quorvin", "--frames 60", dir, log,
                "DISPLAY=:999 WAYLAND_DISPLAY= SDL_VIDEODRIVER= XDG_RUNTIME_DIR='" + dir.file("runtime") + "'"),
            0)
      << log;
  EXPECT_NE(log.find("DISPLAY :999, WAYLAND_DISPLAY (unset)"), std::string::npos) << log;
}

namespace {

// Polls `done` every 50 ms for at most `seconds`; whether it came true.
bool waitUntil(const std::function<bool()>& done, double seconds = 300) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The Quorvin of the build folder running in the background in `dir`, with
// `environment` (assignments for env) and its stderr in the named log.
class BackgroundGame {
 public:
  // Where the game's output goes: stderr into the named log file (stdout
  // dropped), or both into a pipe that the test reads as a terminal's `tee`
  // or pager would, and may close.
  enum class Output { LogFile, Pipe };

  BackgroundGame(const testsupport::TempDir& dir, const std::string& environment, const std::string& arguments,
                 const std::string& logName, Output output = Output::LogFile)
      : logPath_(dir.file(logName)) {
    // exec all the way, so that the process signalled is the game itself.
    std::string command = "cd '" + dir.path() + "' && exec env -u QUORVIN_RESOURCES " + environment + " '" +
                          QUORVIN_BINARY_DIR + "/Quorvin' " + arguments;
    int pipeEnds[2] = {-1, -1};
    if (output == Output::Pipe) {
      EXPECT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
      pipe_ = pipeEnds[0];
    } else {
      command += " >/dev/null 2>'" + logPath_ + "'";
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      if (output == Output::Pipe) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::dup2(pipeEnds[1], STDERR_FILENO);
      }
      ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (output == Output::Pipe) ::close(pipeEnds[1]);
  }
  ~BackgroundGame() {
    if (running()) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    closePipe();
  }

  bool running() {
    if (pid_ <= 0 || status_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  // Waits (a minute at most) for the game to end; its exit status (128 + the
  // signal for a game killed by one), or -1 when it did not end.
  int wait() {
    if (!waitUntil([this] { return !running(); }, 60)) return -1;
    return status_.value_or(-1);
  }
  // Sends the signal, then waits.
  int stop(int signal) {
    if (running()) ::kill(pid_, signal);
    return wait();
  }
  pid_t pid() const { return pid_; }
  // What the game has written: its log file, or what was read of the pipe
  // (reading what waits in it first, while it is open).
  std::string log() {
    if (pipe_ < 0 && piped_.empty()) {
      std::ifstream in(logPath_);
      return {std::istreambuf_iterator<char>(in), {}};
    }
    char buffer[4096];
    while (pipe_ >= 0) {
      pollfd ready{pipe_, POLLIN, 0};
      if (::poll(&ready, 1, 0) != 1) break;
      const ssize_t got = ::read(pipe_, buffer, sizeof buffer);
      if (got <= 0) break;
      piped_.append(buffer, size_t(got));
    }
    return piped_;
  }
  // The reader of the game's output goes away.
  void closePipe() {
    if (pipe_ >= 0) ::close(pipe_);
    pipe_ = -1;
  }

 private:
  std::string logPath_;
  int pipe_ = -1;
  std::string piped_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// The visible window of the game (its X id), once it has one; empty when the
// game ended first.
std::string visibleWindow(BackgroundGame& game) {
  std::string window;
  waitUntil([&] {
    std::string ids;
    testsupport::runShell("xdotool search --onlyvisible --pid " + std::to_string(game.pid()) + " 2>/dev/null", ids);
    std::istringstream(ids) >> window;
    return !window.empty() || !game.running();
  });
  return window;
}

// The samples off by more than the tolerance in `window` as it shows now,
// read from the display and described; empty when all match.
std::string windowMismatches(const std::string& window, const std::vector<Sample>& samples) {
  std::string command = "python3 '" QUORVIN_SOURCE_DIR "/tests/support/window_pixels.py' " + window;
  for (const Sample& s : samples) command += " " + std::to_string(int(s.x * 2)) + "," + std::to_string(int(s.y * 2));
  std::string pixels;
  if (testsupport::runShell(command, pixels) != 0) return command + " failed\n";
  std::istringstream in(pixels);
  std::string off;
  for (const Sample& s : samples) {
    int rgb[3] = {-1, -1, -1};
    in >> rgb[0] >> rgb[1] >> rgb[2];
    off += offBy(s, rgb, kTolerance);
  }
  return off;
}

// Environment assignments that put a game's folders under `home` the way a
// player's are: HOME, with no override.
std::string playerHome(const std::string& home) {
  return "QUORVIN_HOME= XDG_CONFIG_HOME= XDG_DATA_HOME= HOME='" + home + "'";
}

// Every file under `folder` with its contents and modification time.
std::map<std::string, std::pair<std::string, fs::file_time_type>> snapshot(const std::string& folder) {
  std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().string()] = {std::string(std::istreambuf_iterator<char>(in), {}), entry.last_write_time()};
  }
  return files;
}

// The lines of a touch file up to the time `until`, header included.
std::string touchesUntil(const std::string& from, const testsupport::TempDir& dir, const std::string& name,
                         double until) {
  std::ifstream in(from);
  std::ofstream out(dir.file(name));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#' && std::stod(line) > until) break;
    out << line << "\n";
  }
  return dir.file(name);
}

// The recorded game's opening: the menu's "Play vs Computer", the set-up
// screen's Start and the person's first roll, which is a step of the game.
constexpr double kOpeningEnds = 5.0;
const std::string kRecordedGame = QUORVIN_SOURCE_DIR "/tests/data/replay/pvc-game.touches";

// The game kept in the home as the suspended game, and its reminder scheduled.
void expectSuspendedGameAndReminder(const std::string& home, const std::string& log) {
  bool suspended = false;
  for (const auto& entry : fs::directory_iterator(appFolder(home) + "/Documents")) {
    suspended = suspended || entry.path().filename().string().ends_with("TemporaryInfo");
  }
  EXPECT_TRUE(suspended) << log;
  std::ifstream in(appFolder(home) + "/LocalNotifications.plist", std::ios::binary);
  const std::string schedule{std::istreambuf_iterator<char>(in), {}};
  const auto reminders = platform::Value::fromPlistData(schedule.data(), schedule.size());
  ASSERT_TRUE(reminders && reminders->find("scheduledLocalNotifications")) << log;
  EXPECT_EQ(reminders->find("scheduledLocalNotifications")->asArray().size(), 1u) << log;
}

// How many times `text` occurs in `log`.
int occurrences(const std::string& log, const std::string& text) {
  int count = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
  return count;
}

// The main menu as the window shows it: the sky, "Play vs Computer" in
// orange and "Pass & Play" in green.
const std::vector<Sample> kMainMenu = {{160, 20, 123, 207, 255}, {60, 140, 255, 162, 57}, {60, 192, 82, 199, 107}};

// Plays the recorded game's opening in the game's window with the mouse,
// the window's finger: "Play vs Computer", seats 3 and 4 set to nobody,
// Start, and the person's first roll, a step of the game. The window runs
// on the real clock, where a busy machine's game falls behind: each tap is
// made once, when the game is there to take it, and then waited for, with a
// hang limit only. Each screen slides in, the menu after the logo too, and
// takes touches once the game logs that they are dispatched again (the menu
// is checked as the window shows it as well); every button says "play sound"
// when pressed. Empty when the game is under way, else what failed.
std::string playTheOpening(BackgroundGame& game, const std::string& window) {
  const std::string kTouchesBack = "touches are dispatched again";
  const auto tapOnce = [&](platform::Point at) {
    const std::string tap = "xdotool mousemove --window " + window + " " + std::to_string(int(at.x * 2)) + " " +
                            std::to_string(int(at.y * 2)) + " mousedown 1 sleep 0.1 mouseup 1";
    return std::system(tap.c_str()) == 0;
  };
  // Taps once and waits for `text` to occur in the log once more.
  const auto tapAndWaitFor = [&](platform::Point at, const std::string& text) {
    const int before = occurrences(game.log(), text);
    if (!tapOnce(at)) return false;
    waitUntil([&] { return occurrences(game.log(), text) > before || !game.running(); });
    return occurrences(game.log(), text) > before;
  };
  const auto pressToANewScreen = [&](platform::Point button) {
    const int before = occurrences(game.log(), kTouchesBack);
    if (!tapAndWaitFor(button, "play sound")) return false;
    waitUntil([&] { return occurrences(game.log(), kTouchesBack) > before || !game.running(); });
    return occurrences(game.log(), kTouchesBack) > before;
  };
  std::string off;
  waitUntil([&] {
    off = windowMismatches(window, kMainMenu);
    return off.empty() || !game.running();
  });
  if (!off.empty()) return "the main menu did not show:\n" + off;
  waitUntil([&] { return occurrences(game.log(), kTouchesBack) > 0 || !game.running(); });
  if (occurrences(game.log(), kTouchesBack) == 0) return "the main menu took no touches";
  if (!pressToANewScreen({160, 134})) return "\"Play vs Computer\" did not open the set-up screen";
  if (!tapAndWaitFor({270, 285}, "play sound")) return "seat 3 was not pressed";
  if (!tapAndWaitFor({270, 369}, "play sound")) return "seat 4 was not pressed";
  if (!pressToANewScreen({234, 430})) return "Start did not open the game screen";
  if (!tapAndWaitFor({293, 416}, "the game is under way")) return "the person's roll was not taken";
  return "";
}

}  // namespace

// With the music on, the looping track starts with the logo; every run ends
// with the music stopped and OpenAL's context and device closed before the
// process exits (a device left open, or the music thread still running, made
// OpenAL abort at exit in about half the runs). Twenty short runs, four at a
// time, each on its own home: every one exits with 0.
TEST(QuorvinRunTest, WithTheMusicOnEveryRunExitsCleanly) {
  testsupport::TempDir dir;
  constexpr int kRuns = 20;
  constexpr int kAtOnce = 4;
  std::string script;
  // Each game picks its sound device itself, as a player's does: an OpenAL
  // back-end chosen by a test of this process (ALSOFT_DRIVERS) is not passed on.
  // (With it inherited from this sanitized process, the leak checker's tracer
  // faulted inside the sanitizer at the end of about one music run in ten.)
  for (int i = 0; i < kRuns; ++i) {
    const std::string n = std::to_string(i);
    switchMusicOn(dir.file("home" + n));
    script += "(env -u QUORVIN_RESOURCES -u ALSOFT_DRIVERS QUORVIN_HOME='" + dir.file("home" + n) + "' '" +
              QUORVIN_BINARY_DIR + "/Quorvin' --headless --frames 10 >/dev/null 2>'" + dir.file("log" + n) +
              "'; echo $? >'" + dir.file("status" + n) + "') &\n";
    if (i % kAtOnce == kAtOnce - 1) script += "wait\n";
  }
  script += "wait\n";
  std::ofstream(dir.file("runs.sh")) << script;
  ASSERT_EQ(std::system(("sh '" + dir.file("runs.sh") + "'").c_str()), 0);
  for (int i = 0; i < kRuns; ++i) {
    const std::string n = std::to_string(i);
    std::ifstream statusIn(dir.file("status" + n));
    std::string status;
    statusIn >> status;
    std::ifstream logIn(dir.file("log" + n));
    const std::string log{std::istreambuf_iterator<char>(logIn), {}};
    EXPECT_EQ(status, "0") << "run " << i << "\n" << log;
    EXPECT_EQ(log.find("device not closed"), std::string::npos) << "run " << i << "\n" << log;
  }
}

// The player leaves in the middle of a game against the computer: SIGTERM
// (what closing the window does too), SIGINT or SIGHUP (the terminal the game
// runs from closes). The app goes to the background before it ends, so the
// game is kept as the suspended game and the reminder is scheduled. The next
// start offers the game back when its screen opens; the player resumes it
// and leaves again before any throw: it is kept again, and offered again at
// the start after.
TEST(QuorvinRunTest, LeavingInTheMiddleOfAGameKeepsItToResume) {
  testsupport::TempDir dir;
  const std::string opening = touchesUntil(kRecordedGame, dir, "opening.touches", kOpeningEnds);
  const std::string board = dir.file("board.png");
  struct Leave {
    int signal;
    std::string line;
  };
  for (const Leave& leave : {Leave{SIGHUP, "Quorvin: SIGHUP (the game's terminal closed), the player leaves"},
                             Leave{SIGINT, "Quorvin: SIGINT, the player leaves"}}) {
    const std::string home = dir.file("player" + std::to_string(leave.signal));
    const std::string playing = dir.file("playing.png");
    fs::remove(playing);
    BackgroundGame game(dir, "QUORVIN_HOME='" + home + "'",
                        "--headless --seed 3 --frames 1000000 --touches '" + opening + "' --screenshot-at '6:" + board +
                            "' --screenshot-at '" + std::to_string(kOpeningEnds + 2) + ":" + playing + "'",
                        "game.log");
    ASSERT_TRUE(waitUntil([&] { return fs::exists(playing) || !game.running(); })) << game.log();
    ASSERT_EQ(game.stop(leave.signal), 0) << game.log();
    EXPECT_NE(game.log().find(leave.line), std::string::npos) << game.log();
    expectSuspendedGameAndReminder(home, game.log());
  }
  expectPixels(board, {{20, 100, 255, 199, 24}});

  // The next start: the same taps into the game screen, where the game is
  // offered, and "Continue" on the offer.
  const std::string home = dir.file("player" + std::to_string(SIGINT));
  const std::string intoTheGame = touchesUntil(kRecordedGame, dir, "into-game.touches", 4.0);
  const std::string resume = dir.file("resume.touches");
  fs::copy_file(intoTheGame, resume);
  std::ofstream(resume, std::ios::app) << "6.50 began 94.0 297.0\n6.60 ended 94.0 297.0\n";
  {
    BackgroundGame game(dir, "QUORVIN_HOME='" + home + "'",
                        "--headless --seed 3 --frames 1000000 --touches '" + resume + "'", "resumed.log");
    ASSERT_TRUE(waitUntil([&] {
      return game.log().find("the suspended game is resumed") != std::string::npos || !game.running();
    })) << game.log();
    ASSERT_EQ(game.stop(SIGTERM), 0) << game.log();
    EXPECT_NE(game.log().find("Quorvin: SIGTERM, the player leaves"), std::string::npos) << game.log();
    EXPECT_EQ(game.log().find("the game is under way"), std::string::npos) << "a throw was made\n" << game.log();
    expectSuspendedGameAndReminder(home, game.log());
  }

  // And the start after offers it again, over the dimmed board.
  const std::string offered = dir.file("offered.png");
  std::string log;
  ASSERT_EQ(run("Quorvin",
                "--headless --seed 3 --frames 400 --touches '" + intoTheGame + "' --screenshot-at '6:" + offered + "'",
                dir, log, "QUORVIN_HOME='" + home + "'"),
            0)
      << log;
  auto image = platform::readPng(offered);
  ASSERT_TRUE(image) << log;
  const uint8_t* corner = image->pixel(40, 200);
  EXPECT_LT(corner[0], 200) << "the board is not dimmed by an offer\n" << log;
}

// The game's output goes into a pipe (`Quorvin 2>&1 | tee game.log`, or a
// pager) whose reader goes away, as a terminal's `tee` or pager goes with the
// terminal, and then the terminal's SIGHUP comes: the line the game cannot
// write does not end it, and the player's leave keeps the game under way.
TEST(QuorvinRunTest, AGameWhoseOutputHasClosedIsStillKeptWhenThePlayerLeaves) {
  testsupport::TempDir dir;
  const std::string opening = touchesUntil(kRecordedGame, dir, "opening.touches", kOpeningEnds);
  const std::string home = dir.file("player");
  BackgroundGame game(dir, "QUORVIN_HOME='" + home + "'",
                      "--headless --seed 3 --frames 1000000 --touches '" + opening + "'", "piped.log",
                      BackgroundGame::Output::Pipe);
  ASSERT_TRUE(waitUntil([&] {
    return game.log().find("the game is under way") != std::string::npos || !game.running();
  })) << game.log();
  const std::string before = game.log();
  ASSERT_TRUE(game.running()) << before;
  game.closePipe();
  EXPECT_EQ(game.stop(SIGHUP), 0) << "the game ended by a signal (128 + its number) or not at all\n" << before;
  expectSuspendedGameAndReminder(home, before);
}

// What scripts/play.sh starts: the game in a window, the logo first, then the
// main menu with its play modes. The window runs on the real clock, which a
// busy machine's game falls behind: the menu is waited for as the window
// shows it, then checked.
TEST(QuorvinRunTest, TheWindowShowsTheLogoAndThenTheMainMenu) {
  testsupport::XvfbDisplay display;
  ASSERT_TRUE(display.running()) << display.error();
  ASSERT_TRUE(testsupport::installed("python3"));
  ASSERT_TRUE(testsupport::installed("xdotool"));
  testsupport::TempDir dir;
  const std::string logo = dir.file("logo.png");
  BackgroundGame game(dir, "QUORVIN_HOME='" + dir.path() + "'", "--screenshot-at '0:" + logo + "'", "window.log");
  const std::string window = visibleWindow(game);
  ASSERT_FALSE(window.empty()) << game.log();
  std::string off;
  EXPECT_TRUE(waitUntil([&] {
    off = windowMismatches(window, kMainMenu);
    return off.empty() || !game.running();
  }));
  EXPECT_EQ(off, "") << game.log();
  EXPECT_EQ(game.stop(SIGTERM), 0) << game.log();
  expectPixels(logo, {{160, 240, 255, 255, 255}}, game.log());
}

// The X server under a game in the middle of play ends (the player's session
// ends, a remote display drops): the game says which display it lost, keeps
// the game under way to resume as when the player leaves, and ends at once
// with status 1, rather than hang for ever on the dead connection while it
// closes its window, with its folders locked against the next game.
TEST(QuorvinRunTest, AGameWhoseDisplayGoesAwayEndsAndSaysSo) {
  testsupport::XvfbDisplay display;
  ASSERT_TRUE(display.running()) << display.error();
  ASSERT_TRUE(testsupport::installed("xdotool"));
  ASSERT_TRUE(testsupport::installed("python3"));
  testsupport::TempDir dir;
  const std::string home = dir.file("player");
  BackgroundGame game(dir, "QUORVIN_HOME='" + home + "'", "--seed 3", "window.log");
  const std::string window = visibleWindow(game);
  ASSERT_FALSE(window.empty()) << game.log();
  ASSERT_EQ(playTheOpening(game, window), "") << game.log();
  display.stop();
  EXPECT_EQ(game.wait(), 1) << game.log();
  EXPECT_NE(game.log().find("SDL: the connection to the display " + display.display() + " is lost"), std::string::npos)
      << game.log();
  expectSuspendedGameAndReminder(home, game.log());
  std::string log;
  EXPECT_EQ(run("Quorvin", "--headless --frames 2", dir, log, "QUORVIN_HOME='" + home + "'"), 0) << log;
}

// The same through the window: in the middle of a game the player closes the
// game's window (the close button's request, WM_DELETE_WINDOW), and the game
// is kept to resume.
TEST(QuorvinRunTest, ClosingTheWindowInTheMiddleOfAGameKeepsIt) {
  testsupport::XvfbDisplay display;
  ASSERT_TRUE(display.running()) << display.error();
  ASSERT_TRUE(testsupport::installed("python3"));
  ASSERT_TRUE(testsupport::installed("xdotool"));
  testsupport::TempDir dir;
  const std::string home = dir.file("player");
  BackgroundGame game(dir, "QUORVIN_HOME='" + home + "'", "--seed 3", "window.log");
  const std::string window = visibleWindow(game);
  ASSERT_FALSE(window.empty()) << game.log();

  ASSERT_EQ(playTheOpening(game, window), "") << game.log();
  const std::string close = "xdotool search --pid " + std::to_string(game.pid()) + " | xargs python3 '" +
                            QUORVIN_SOURCE_DIR + "/tests/support/close_window.py'";
  ASSERT_EQ(std::system(close.c_str()), 0) << close << "\n" << game.log();
  ASSERT_EQ(game.wait(), 0) << game.log();
  expectSuspendedGameAndReminder(home, game.log());
}

// Two games on the same folders would overwrite each other's settings and
// device identifier: a second game on the folders of a running one says so
// and ends at once, touching nothing, whether it shares the whole home, only
// the settings folder or only the data folder. A game on a home of its own
// runs beside it, and the folders are free again once the first has ended.
TEST(QuorvinRunTest, ASecondGameOnTheSameFoldersEndsAndTouchesNothing) {
  testsupport::TempDir dir;
  const std::string home = dir.file("player");
  const std::string inMenu = dir.file("menu.png");
  BackgroundGame first(dir, playerHome(home), "--headless --frames 1000000 --screenshot-at '3:" + inMenu + "'",
                       "first.log");
  ASSERT_TRUE(waitUntil([&] { return fs::exists(inMenu) || !first.running(); })) << first.log();
  ASSERT_TRUE(first.running()) << first.log();
  ASSERT_TRUE(fs::exists(home + "/.config/Quorvin/com.plinvo.quorvin.plist")) << first.log();
  const auto before = snapshot(home);

  for (const std::string& environment :
       {playerHome(home), playerHome(dir.file("other")) + " XDG_CONFIG_HOME='" + home + "/.config'",
        playerHome(dir.file("other")) + " XDG_DATA_HOME='" + home + "/.local/share'"}) {
    std::string log;
    EXPECT_EQ(run("Quorvin", "--headless --frames 2", dir, log, environment), 1) << environment << "\n" << log;
    EXPECT_NE(log.find("another game is running"), std::string::npos) << log;
  }
  EXPECT_TRUE(snapshot(home) == before);

  std::string log;
  EXPECT_EQ(run("Quorvin", "--headless --frames 2", dir, log, playerHome(dir.file("own"))), 0) << log;
  EXPECT_EQ(first.stop(SIGTERM), 0) << first.log();
  EXPECT_EQ(run("Quorvin", "--headless --frames 2", dir, log, playerHome(home)), 0) << log;
}
