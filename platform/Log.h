#pragma once
// Process log. Every line goes to stderr, one write per line so that lines from
// several threads never interleave. Libraries add their own prefix
// ("Tessarin: ", "Vesprel::") through their macros.

#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Writes one line (a newline is added when missing). The log's last guard:
// a control character (but the one newline at its end), a C1 control, U+2028,
// U+2029 or a byte outside well-formed UTF-8 in `line` is written escaped as
// shownInLog escapes it, backslashes left as they are, so that no line can
// write another or reach the terminal. Text from outside still goes through
// shownInLog, which also cuts it.
void logLine(const std::string& line);

// Writes each line of a text of several lines (the usage, a shader's source)
// as a line of its own, each guarded as logLine guards it, in one write.
void logLines(std::string_view text);

// printf-style formatting into a std::string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string formatV(const char* fmt, va_list args);

// Tests can capture the log; an empty function restores stderr. The sink is
// called under the log's lock.
void setLogSink(std::function<void(const std::string&)> sink);

}  // namespace platform
