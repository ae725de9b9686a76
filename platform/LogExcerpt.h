#pragma once
// Text from outside (a server's answer, a downloaded file, a peer, a saved
// file, a setting of the package) as a log line quotes it: every such line
// shows it through shownInLog, so that the text can neither write a line of
// its own nor reach the terminal as a control sequence, and megabytes of it
// never land on one line.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// `text` with each control character escaped: \n, \r, \t and \\ as such, every
// other C0 byte and DEL as \xNN, the C1 controls U+0080 to U+009F and the line
// and paragraph separators U+2028 and U+2029 as \uNNNN, and each byte that is
// not part of well-formed UTF-8 as \xNN. When the escaped text is longer than
// `limit` bytes it is cut after escaping, between two characters or escapes,
// and "…(cut, N bytes)" tells the length N of the whole `text`.
std::string shownInLog(std::string_view text, size_t limit = 256);

// A short quote of a file's or a peer's text in a refusal: shownInLog with a
// smaller limit.
std::string logExcerpt(std::string_view text, size_t limit = 64);

// An address as a log line shows it: where a part before an "@" could be user
// information (a name and a password), everything from the start of the
// authority (after "scheme:" and its slashes; the whole start when there is
// no such scheme) to the last "@" is hidden as "…"; the query and the
// fragment are left out (a query can carry the device's identifiers); then
// shownInLog.
std::string addressInLog(std::string_view url);

// `line` with what shownInLog escapes escaped the same way, except that its
// backslashes are kept as they are, so that text already shown through
// shownInLog passes unchanged; nothing is cut. The log's last guard: see
// logLine.
std::string escapedLogLine(std::string_view line);

}  // namespace platform
