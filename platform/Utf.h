#pragma once
// UTF-8 and UTF-16 conversions shared by the readers of string tables and
// property lists.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Appends the UTF-8 form of a code point; a surrogate or a value past
// U+10FFFF becomes U+FFFD.
void appendUtf8(std::string& out, uint32_t codePoint);

// The UTF-8 sequence starting at `text[i]`: its code point and length. A
// sequence that is not well-formed UTF-8 (overlong, a surrogate, past
// U+10FFFF, cut short) gives valid false and length 1.
struct Utf8Sequence {
  uint32_t codePoint = 0;
  size_t length = 1;
  bool valid = false;
};
Utf8Sequence utf8SequenceAt(std::string_view text, size_t i);

// `count` UTF-16 code units of two bytes each, in the given byte order, as
// UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(const uint8_t* units, size_t count, bool bigEndian);

}  // namespace platform
