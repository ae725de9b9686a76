/*
 * Converts between code points, UTF-8 and UTF-16. appendUtf8 encodes one code point, and
 * utf8SequenceAt decodes and validates one sequence. utf16ToUtf8 joins surrogate pairs and then
 * encodes through appendUtf8, so bad input comes out as U+FFFD.
 */
#include "platform/Utf.h"

namespace platform {

void appendUtf8(std::string& out, uint32_t c) {
  if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

Utf8Sequence utf8SequenceAt(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  // The lead byte gives the number of continuation bytes. A stray continuation byte (10xxxxxx) or
  // a lead byte of 11111xxx maps to 4, which is rejected.
  const size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
  // The caller must pass i < size; the sequence needs i + extra < size, so a sequence cut short at
  // the end is rejected.
  if (extra == 4 || s.size() - i <= extra) return {};
  uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
  for (size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return {};
    code = code << 6 | (next & 0x3F);
  }
  // These minimums reject overlong forms; for example, C0 80 decodes to 0, which is below 0x80.
  constexpr uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (code < kLeast[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  return {code, extra + 1, true};
}

std::string utf16ToUtf8(const uint8_t* units, size_t count, bool bigEndian) {
  auto unit = [&](size_t i) -> uint32_t {
    const uint8_t* p = units + 2 * i;
    return bigEndian ? (uint32_t{p[0]} << 8 | p[1]) : (uint32_t{p[1]} << 8 | p[0]);
  };
  std::string out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = unit(i);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
      // For example, D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A
      // surrogate without its partner goes on alone and becomes U+FFFD in appendUtf8.
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    }
    appendUtf8(out, c);
  }
  return out;
}

}  // namespace platform
