#pragma once
// Captures the process log while alive: installs a sink on construction and
// gives the log back to stderr on destruction. Lines are kept without their
// trailing newline. The sink may be called from any thread; the lines are read
// from the test thread, so every access takes the capture's own lock.

#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // A copy of the lines captured so far.
  std::vector<std::string> lines() const;
  // The lines joined, each followed by a newline.
  std::string text() const;
  // Lines equal to `line`.
  int count(const std::string& line) const;
  // Lines holding `text` anywhere.
  int countContaining(const std::string& text) const;
  bool contains(const std::string& text) const { return countContaining(text) > 0; }
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace testsupport
