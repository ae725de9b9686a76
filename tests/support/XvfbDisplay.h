#pragma once
// A private X server for one test: starts Xvfb on a display number it picks
// itself (so parallel tests never collide), points DISPLAY at it, and stops it
// (and restores DISPLAY) when the object goes away. It runs once a client can
// connect to the display (two minutes at most); otherwise, or without Xvfb, it
// does not run, and error() says why.

#include <sys/types.h>

#include <optional>
#include <string>

namespace testsupport {

class XvfbDisplay {
 public:
  explicit XvfbDisplay(int width = 800, int height = 1000);
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  // True once the server is accepting clients.
  bool running() const { return pid_ > 0 && !display_.empty(); }
  // ":N"
  const std::string& display() const { return display_; }
  // Why it is not running.
  const std::string& error() const { return error_; }
  // Ends the server now, as a player's X session ends under the programs on
  // it; DISPLAY still names it until the object goes away.
  void stop();

 private:
  // Stops the server that did not start, keeping why.
  void fail(const std::string& why);

  pid_t pid_ = -1;
  std::string display_;
  std::string error_;
  std::optional<std::string> previousDisplay_;
};

}  // namespace testsupport
