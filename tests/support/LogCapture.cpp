/*
 * Collects log lines through a sink closure that captures this and appends each line under the
 * mutex. The destructor removes the sink, so the closure is never called after the object is gone.
 */
#include "support/LogCapture.h"

#include "platform/Log.h"

namespace testsupport {

LogCapture::LogCapture() {
  platform::setLogSink([this](const std::string& line) {
    // Cuts all trailing newlines, so "a\n\n" becomes "a". A line of only newlines becomes empty,
    // because npos plus 1 wraps to 0.
    std::string stripped = line.substr(0, line.find_last_not_of('\n') + 1);
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(std::move(stripped));
  });
}

LogCapture::~LogCapture() { platform::setLogSink({}); }

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy, so callers read it without holding the lock while the sink keeps appending.
  return lines_;
}

std::string LogCapture::text() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string out;
  for (const std::string& line : lines_) out += line + '\n';
  return out;
}

int LogCapture::count(const std::string& line) const {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (const std::string& l : lines_) n += l == line;
  return n;
}

int LogCapture::countContaining(const std::string& text) const {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (const std::string& l : lines_) n += l.find(text) != std::string::npos;
  return n;
}

void LogCapture::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.clear();
}

}  // namespace testsupport
