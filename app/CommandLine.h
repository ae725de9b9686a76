#pragma once
// The options of the Quorvin executable, the desktop stand-in for a device.

#include <optional>
#include <string>
#include <vector>

struct CommandLine {
  bool headless = false;
  long frames = 0;  // 0: until the window closes (headless: kDefaultHeadlessFrames)
  std::string screenshotPath;
  std::string touchesPath;
  bool tablet = false;
  bool help = false;

  static constexpr long kDefaultHeadlessFrames = 60;
  static constexpr long kMaxFrames = 100000000;

  // Nothing (after printing why and the usage to stderr) for bad arguments.
  static std::optional<CommandLine> parse(const std::vector<std::string>& args);
  static std::string usage();
};
