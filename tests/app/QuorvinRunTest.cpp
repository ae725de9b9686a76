// The Quorvin executable as a player starts it: a headless run with a seed
// writing the frames asked for, and an exception that escapes ending the
// process with a failure.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "standin/StandInMainMenu.h"
#include "platform/ImageIO.h"
#include "support/TempDir.h"
#include "support/XvfbDisplay.h"

namespace fs = std::filesystem;

namespace {

// Runs an executable of the build folder in `dir` with `environment` before
// it; its exit status, with stderr in `log`.
int run(const std::string& executable, const std::string& arguments, const testsupport::TempDir& dir, std::string& log,
        const std::string& environment = "") {
  const std::string logPath = dir.file("run.log");
  const std::string command = "cd '" + dir.path() + "' && env -u QUORVIN_RESOURCES " + environment + " '" +
                              QUORVIN_BINARY_DIR + "/" + executable + "' " + arguments + " >/dev/null 2>'" + logPath +
                              "'";
  const int status = std::system(command.c_str());
  std::ifstream in(logPath);
  log.assign(std::istreambuf_iterator<char>(in), {});
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

// The red, green and blue of a pixel at (x, y) in points of a 320 x 480
// screen drawn at two pixels a point.
struct Sample {
  float x, y;
  int r, g, b;
};

void expectPixels(const std::string& png, std::initializer_list<Sample> samples, int tolerance = 24) {
  auto image = platform::readPng(png);
  ASSERT_TRUE(image) << png;
  ASSERT_EQ(image->width, 640);
  for (const Sample& s : samples) {
    const uint8_t* p = image->pixel(int(s.x * 2), int(s.y * 2));
    EXPECT_NEAR(p[0], s.r, tolerance) << png << " at " << s.x << "," << s.y;
    EXPECT_NEAR(p[1], s.g, tolerance) << png << " at " << s.x << "," << s.y;
    EXPECT_NEAR(p[2], s.b, tolerance) << png << " at " << s.x << "," << s.y;
  }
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
// folder's test-output/replay for a person to look at. The game takes ten
// minutes of game time, so this runs as its own CTest test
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
  std::string log;
  char midTime[32];
  std::snprintf(midTime, sizeof midTime, "%.2f", (gameStart + winnerShown) / 2);
  char endTime[32];
  std::snprintf(endTime, sizeof endTime, "%.2f", winnerShown + 1.5);
  ASSERT_EQ(run("Quorvin",
                "--headless --seed " + std::to_string(seed) + " --frames " + std::to_string(frames) + " --touches '" +
                    touches + "' --screenshot-at '0:" + start + "' --screenshot-at '" + midTime + ":" + middle +
                    "' --screenshot-at '" + endTime + ":" + end + "'",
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

// What scripts/play.sh starts: the game in a window, the logo first, then the
// main menu with its play modes.
TEST(QuorvinRunTest, TheWindowShowsTheLogoAndThenTheMainMenu) {
  testsupport::XvfbDisplay display;
  if (!display.running()) GTEST_SKIP() << display.error();
  testsupport::TempDir dir;
  const std::string logo = dir.file("logo.png");
  const std::string menu = dir.file("menu.png");
  std::string log;
  ASSERT_EQ(run("Quorvin", "--frames 400 --screenshot-at '0:" + logo + "' --screenshot-at '1.6:" + menu + "'", dir, log,
                "QUORVIN_HOME='" + dir.path() + "'"),
            0)
      << log;
  expectPixels(logo, {{160, 240, 255, 255, 255}});
  // The sky, "Play vs Computer" in orange and "Pass & Play" in green.
  expectPixels(menu, {{160, 20, 123, 207, 255}, {60, 140, 255, 162, 57}, {60, 192, 82, 199, 107}});
}
