/*
 * Turns the executable's argument list into a CommandLine and produces the help text. parse reads
 * the arguments once, left to right. An option that takes a value consumes the next argument, so a
 * value that looks like an option is still read as that value. A bad or unknown argument logs the
 * reason and the usage and yields no result. A repeated option overwrites its earlier value,
 * except --screenshot-at, which appends. After the loop, a headless run without --frames gets the
 * default frame count.
 */
#include "CommandLine.h"

#include <charconv>
#include <cmath>

#include "platform/Log.h"

// The text that fail logs after the reason. The ranges it gives for --draw-every and --seed are
// the ones parse checks.
std::string CommandLine::usage() {
  return "Usage: Quorvin [options]\n"
         "  --headless           run without a window (offscreen GL) and exit after the frames\n"
         "  --frames N           run N display refreshes (1/60 s each), then exit\n"
         "                       (headless default: 60; in a window: until it is closed)\n"
         "  --draw-every K       headless: draw only every K-th frame (1 to 60, default 1)\n"
         "                       and the frames screenshots are taken of; the game still\n"
         "                       moves on at every refresh\n"
         "  --screenshot FILE    write the last frame as a PNG (640 x 960 on a phone)\n"
         "  --touches FILE       replay timed touches from FILE, one event a line:\n"
         "                         time phase x y [finger]\n"
         "                       time in seconds from the start, phase began, moved,\n"
         "                       ended or cancelled, x y in points from the top left,\n"
         "                       finger 0-9 (default 0); '#' starts a comment line.\n"
         "                       Example: 0.50 began 160 240\n"
         "  --screenshot-at T:FILE  write the first frame at or after T seconds as a PNG;\n"
         "                       may be given more than once\n"
         "  --seed N             seed the random sources with N (0 to 2^64 - 1) so a run\n"
         "                       can be replayed\n"
         "  --tablet             be a tablet instead of a phone\n"
         "  --help               show this text\n"
         "Signals: SIGUSR1 sends the game a memory warning; SIGTERM, SIGINT and SIGHUP\n"
         "(the terminal the game was started from closes) end it as closing the window\n"
         "does: a game under way is kept to resume.\n"
         "Language: the first set of LC_ALL, LC_MESSAGES and LANG names it (LANG=de_DE.UTF-8\n"
         "gives German); LANGUAGE, a list such as de:en, comes first unless that locale\n"
         "is unset, C or POSIX. The package's texts are in English (en) and German (de);\n"
         "a language it lacks is passed over, so a list without German gives English.\n"
         "Default: English.\n"
         "Configuration server: the package's Info.plist, \"Ad Server\" -> \"BaseURL\", an\n"
         "http or https address without a trailing slash (http://127.0.0.1:8080) to\n"
         "which the game sends BaseURL/api/get.php?... Empty, as shipped: no request is\n"
         "sent and the package's \"Default AD Settings\" apply.\n";
}

std::optional<CommandLine> CommandLine::parse(const std::vector<std::string>& args) {
  CommandLine line;
  // Returns std::nullopt, which converts to an empty std::optional<CommandLine> at each `return
  // fail(...)`, so a caller gets one error path whatever the cause.
  auto fail = [](const std::string& why) {
    platform::logLine("Quorvin: " + why);
    platform::logLines(usage());
    return std::nullopt;
  };
  // Whether `value` is a whole number from `least` to `most`, read into `out`.
  auto wholeNumber = [](const std::string& value, long least, long most, auto& out) {
    // from_chars on an integer accepts no leading '+' or whitespace, and it reports a value beyond
    // out's type as an error. So "+5", " 5" and an overflowing number fail. The end check rejects
    // trailing text such as "5x", and an empty string is an error.
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
    return ec == std::errc() && end == value.data() + value.size() && out >= least && out <= most;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Whether a following argument exists to be taken as this option's value; the `++i` below then
    // skips it, so the loop never reads it as an option.
    const bool hasValue = i + 1 < args.size();
    if (arg == "--headless") {
      line.headless = true;
    } else if (arg == "--tablet") {
      line.tablet = true;
    } else if (arg == "--help" || arg == "-h") {
      line.help = true;
    } else if (arg == "--frames") {
      if (!hasValue) return fail("--frames needs a number");
      const std::string& value = args[++i];
      // For example, "--frames 0" fails the least of 1, and "--frames 100000001" exceeds
      // kMaxFrames.
      if (!wholeNumber(value, 1, kMaxFrames, line.frames)) {
        return fail("--frames needs a whole number from 1 to " + std::to_string(kMaxFrames) + ", not \"" + value +
                    "\"");
      }
    } else if (arg == "--draw-every") {
      if (!hasValue) return fail("--draw-every needs a number");
      const std::string& value = args[++i];
      if (!wholeNumber(value, 1, kMaxDrawEvery, line.drawEvery)) {
        return fail("--draw-every needs a whole number from 1 to " + std::to_string(kMaxDrawEvery) + ", not \"" +
                    value + "\"");
      }
    } else if (arg == "--screenshot") {
      // An empty following argument is refused before it is consumed.
      if (!hasValue || args[i + 1].empty()) return fail("--screenshot needs a file name");
      line.screenshotPath = args[++i];
    } else if (arg == "--screenshot-at") {
      if (!hasValue) return fail("--screenshot-at needs a time and a file name, as 2.5:file.png");
      const std::string& value = args[++i];
      // The time is the text before the first colon, so "2.5:dir:a.png" gives time 2.5 and path
      // "dir:a.png". time starts at -1, so a missing colon or an unreadable number fails the range
      // check below.
      const size_t colon = value.find(':');
      double time = -1;
      if (colon != std::string::npos) {
        auto [end, ec] = std::from_chars(value.data(), value.data() + colon, time);
        // from_chars for a double also accepts "inf" and "nan"; the isfinite test below turns them
        // away.
        if (ec != std::errc() || end != value.data() + colon) time = -1;
      }
      // With a colon, `colon + 1 >= value.size()` refuses an empty file name, as in "2.5:".
      // Without a colon, time is still -1 and the test fails on that.
      if (!std::isfinite(time) || time < 0 || time > kMaxScreenshotTime || colon + 1 >= value.size()) {
        // kMaxScreenshotTime is 100000000 / 60, about 1666666.67, so the message reads "from 0 to
        // 1666666".
        return fail("--screenshot-at needs a time from 0 to " + std::to_string(long(kMaxScreenshotTime)) +
                    " seconds and a file name, as 2.5:file.png, not \"" + value + "\"");
      }
      line.screenshotsAt.push_back({time, value.substr(colon + 1)});
    } else if (arg == "--seed") {
      if (!hasValue) return fail("--seed needs a number");
      const std::string& value = args[++i];
      uint64_t seed = 0;
      // Read here rather than through wholeNumber because a uint64_t reaches 18446744073709551615,
      // beyond long. from_chars on an unsigned type rejects a leading '-'.
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
      if (value.empty() || ec != std::errc() || end != value.data() + value.size()) {
        return fail("--seed needs a whole number from 0 to 18446744073709551615, not \"" + value + "\"");
      }
      line.seed = seed;
    } else if (arg == "--touches") {
      if (!hasValue || args[i + 1].empty()) return fail("--touches needs a file name");
      line.touchesPath = args[++i];
    } else {
      // Any other word, a bare positional argument included, ends parsing.
      return fail("unknown option \"" + arg + "\"");
    }
  }
  // Only a headless run gets the default of 60 frames; a windowed run keeps 0 and runs until its
  // window closes. An explicit --frames is at least 1 and so is never replaced.
  if (line.headless && line.frames == 0) line.frames = kDefaultHeadlessFrames;
  return line;
}
