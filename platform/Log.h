#pragma once
// Process log. Every line goes to stderr, one write per line so that lines from
// several threads never interleave. Libraries add their own prefix
// ("Tessarin: ", "Vesprel::") through their macros.

#include <cstdarg>
#include <functional>
#include <string>

namespace platform {

// Writes one line (a newline is added when missing).
void logLine(const std::string& line);

// printf-style formatting into a std::string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string formatV(const char* fmt, va_list args);

// Tests can capture the log; an empty function restores stderr. The sink is
// called under the log's lock.
void setLogSink(std::function<void(const std::string&)> sink);

}  // namespace platform
