#include "platform/LogExcerpt.h"

#include <algorithm>
#include <limits>

#include "platform/Utf.h"

namespace platform {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Appends `text`, each control character, separator and byte outside
// well-formed UTF-8 escaped (a backslash too when `escapeBackslash`), one
// character or escape at a time; stops before the first one that would take
// `out` past `limit` bytes. Returns whether all of `text` went in.
bool appendEscaped(std::string& out, std::string_view text, size_t limit, bool escapeBackslash) {
  char escape[6] = {'\\'};
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    size_t length = 1;
    std::string_view unit;  // what stands for text[i, i + length)
    const auto hexEscape = [&](char kind, uint32_t value, int digits) {
      escape[1] = kind;
      for (int d = 0; d < digits; ++d) escape[2 + d] = kHexDigits[(value >> (4 * (digits - 1 - d))) & 0xF];
      return std::string_view(escape, 2 + static_cast<size_t>(digits));
    };
    if (byte >= 0x20 && byte < 0x7F) {
      unit = byte == '\\' && escapeBackslash ? std::string_view("\\\\") : text.substr(i, 1);
    } else if (byte < 0x80) {
      unit = byte == '\n' ? "\\n" : byte == '\r' ? "\\r" : byte == '\t' ? "\\t" : hexEscape('x', byte, 2);
    } else if (const Utf8Sequence sequence = utf8SequenceAt(text, i); !sequence.valid) {
      unit = hexEscape('x', byte, 2);
    } else if (sequence.codePoint <= 0x9F || sequence.codePoint == 0x2028 || sequence.codePoint == 0x2029) {
      // C1 controls and the separators: line breaks to a reader that splits
      // lines the Unicode way, CSI and others to a terminal that takes 8-bit
      // controls. Each is two or three bytes, so the escape is one unit.
      unit = hexEscape('u', sequence.codePoint, 4);
      length = sequence.length;
    } else {
      length = sequence.length;
      unit = text.substr(i, length);
    }
    if (unit.size() > limit - out.size()) return false;
    out.append(unit);
    i += length;
  }
  return true;
}

// Where user information would begin: after "scheme:" and its slashes when
// the address begins with a scheme and a slash. Otherwise at the start: a
// "name:password@host" reads as a scheme and a path, so a scheme that no
// slash follows may be a user name.
size_t userInfoStart(std::string_view url) {
  const auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const auto isSchemeChar = [&](char c) {
    return isAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  };
  if (url.empty() || !isAlpha(url[0])) return 0;
  size_t i = 1;
  while (i < url.size() && isSchemeChar(url[i])) ++i;
  if (url.substr(i, 2) != ":/") return 0;
  for (++i; i < url.size() && url[i] == '/';) ++i;
  return i;
}

}  // namespace

std::string shownInLog(std::string_view text, size_t limit) {
  std::string shown;
  shown.reserve(std::min(text.size(), limit));
  if (!appendEscaped(shown, text, limit, true)) shown += "…(cut, " + std::to_string(text.size()) + " bytes)";
  return shown;
}

std::string logExcerpt(std::string_view text, size_t limit) { return shownInLog(text, limit); }

std::string addressInLog(std::string_view url) {
  const size_t end = std::min(url.find_first_of("?#"), url.size());
  const size_t at = url.rfind('@');
  if (at == std::string_view::npos) return shownInLog(url.substr(0, end));
  const size_t start = userInfoStart(url);
  std::string shown(url.substr(0, start));
  shown += "…";
  // An "@" inside the query or the fragment: what follows it is left out
  // with them.
  if (at < end) shown += url.substr(at, end - at);
  return shownInLog(shown);
}

std::string escapedLogLine(std::string_view line) {
  std::string escaped;
  escaped.reserve(line.size() + 1);
  appendEscaped(escaped, line, std::numeric_limits<size_t>::max(), false);
  return escaped;
}

}  // namespace platform
