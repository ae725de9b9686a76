/*
 * Helpers for request text: a file-name check, removing spaces, percent-encoding, clamped integer
 * parsing, and the query address built from the last two.
 */
#include "AdText.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace adtext {

// A NUL byte is refused too, since a std::string can hold one but a C path would end there.
bool isPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

std::string withoutBlanks(std::string text) {
  // Only the space character goes; tabs and newlines stay and escaped() later turns them into %09
  // and %0A.
  std::erase(text, ' ');
  return text;
}

std::string escaped(const std::string& value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Reading bytes as unsigned char keeps values above 127 non-negative for isalnum and for the
  // shift: a space (0x20) becomes "%20" and byte 0xE9 becomes "%E9".
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

int32_t intValueOf(const std::string& text) {
  // On overflow strtoll saturates at LLONG_MAX or LLONG_MIN, so the clamp still gives INT32_MAX
  // for "99999999999999999999".
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

std::string serverQuery(const std::string& base, const std::vector<std::pair<const char*, std::string>>& query) {
  std::string address = base + "/api/get.php?";
  for (const auto& [key, value] : query) {
    // Only the first pair follows the '?' directly: {("a","x y"),("b","1")} gives base +
    // "/api/get.php?a=xy&b=1". Keys go in unescaped.
    if (address.back() != '?') address += '&';
    address += std::string(key) + "=" + escaped(withoutBlanks(value));
  }
  return address;
}

}  // namespace adtext
