// The Quorvin executable as a player starts it: a headless run with a seed
// writing the frames asked for, and an exception that escapes ending the
// process with a failure.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/StandInMainMenu.h"
#include "platform/ImageIO.h"
#include "support/TempDir.h"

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
