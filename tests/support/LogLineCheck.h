#pragma once
// What every log line that quotes outside text must be: one line that leaves
// the terminal as it was, to any reader. The check is written apart from the
// log's own escaper, so that a fault shared by both cannot hide.

#include <string>
#include <string_view>

namespace testsupport {

// Why `line` (a captured line, without its newline) is not safe: the first
// control character (C0, DEL or C1), U+2028 or U+2029, or bytes that are not
// well-formed UTF-8, with its place. Empty when the line is safe.
std::string logLineFault(std::string_view line);

}  // namespace testsupport
