#pragma once
// The options of the Quorvin executable, the desktop stand-in for a device.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CommandLine {
  bool headless = false;
  long frames = 0;  // 0: until the window closes (headless: kDefaultHeadlessFrames)
  // Headless: the frame of every drawEvery-th refresh is drawn (and those of
  // the screenshots); the game moves on at every refresh.
  int drawEvery = 1;
  std::string screenshotPath;
  std::string touchesPath;
  bool tablet = false;
  bool help = false;
  // The random sources' seed, for a run that can be replayed.
  std::optional<uint64_t> seed;
  struct Screenshot {
    double time = 0;  // seconds from the start
    std::string path;
  };
  std::vector<Screenshot> screenshotsAt;

  static constexpr long kDefaultHeadlessFrames = 60;
  static constexpr long kMaxFrames = 100000000;
  // One drawn frame a second at the least.
  static constexpr int kMaxDrawEvery = 60;
  // The last time a screenshot may be asked for: the longest run at 60 frames a second.
  static constexpr double kMaxScreenshotTime = kMaxFrames / 60.0;

  // Nothing (after printing why and the usage to stderr) for bad arguments.
  static std::optional<CommandLine> parse(const std::vector<std::string>& args);
  static std::string usage();
};
