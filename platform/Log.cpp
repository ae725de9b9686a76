#include "platform/Log.h"

#include <cstdio>
#include <mutex>
#include <unistd.h>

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

void logLine(const std::string& line) {
  std::lock_guard<std::mutex> lock(logMutex());
  std::string text = line;
  if (text.empty() || text.back() != '\n') text.push_back('\n');
  if (logSink()) {
    logSink()(text);
    return;
  }
  ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
  (void)ignored;
}

void setLogSink(std::function<void(const std::string&)> sink) {
  std::lock_guard<std::mutex> lock(logMutex());
  logSink() = std::move(sink);
}

}  // namespace platform
