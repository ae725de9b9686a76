/*
 * Formats printf-style text and writes the log. Each line is escaped with escapedLogLine, given
 * one newline and passed to writeLines, which under one mutex hands the lines to the sink set by
 * setLogSink or else writes them to stderr together.
 */
#include "platform/Log.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/LogExcerpt.h"

namespace platform {
namespace {
std::mutex& logMutex() {
  static std::mutex m;
  return m;
}
std::function<void(const std::string&)>& logSink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}
}  // namespace

std::string formatV(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  // Measures on a copy because a va_list can be walked only once and `args` is still needed for
  // the real pass; a format error or an empty result gives an empty string.
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  std::vsnprintf(out.data(), out.size() + 1, fmt, args);
  return out;
}

std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string s = formatV(fmt, args);
  va_end(args);
  return s;
}

namespace {

// Hands guarded lines, each ending in its newline, to the sink one by one,
// or writes them to stderr in one write, so that no other thread's line
// comes between them.
void writeLines(const std::vector<std::string>& lines) {
  std::lock_guard<std::mutex> lock(logMutex());
  if (logSink()) {
    for (const std::string& line : lines) logSink()(line);
    return;
  }
  std::string all;
  for (const std::string& line : lines) all += line;
  ssize_t ignored = ::write(STDERR_FILENO, all.data(), all.size());
  (void)ignored;
}

}  // namespace

void logLine(const std::string& line) {
  std::string_view body = line;
  // Only one trailing newline is dropped; any other, such as the first of "a\n\n", is escaped as
  // \n.
  if (!body.empty() && body.back() == '\n') body.remove_suffix(1);
  writeLines({escapedLogLine(body) + '\n'});
}

void logLines(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  std::vector<std::string> lines;
  for (size_t start = 0;;) {
    // With no newline left, find gives npos and min clamps it to the end, so an empty text still
    // yields one empty line.
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(escapedLogLine(text.substr(start, end - start)) + '\n');
    if (end == text.size()) break;
    start = end + 1;
  }
  writeLines(lines);
}

void setLogSink(std::function<void(const std::string&)> sink) {
  std::lock_guard<std::mutex> lock(logMutex());
  logSink() = std::move(sink);
}

}  // namespace platform
