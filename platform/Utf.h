#pragma once
// UTF-8 and UTF-16 conversions shared by the readers of string tables and
// property lists.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Appends the UTF-8 form of a code point; a surrogate or a value past
// U+10FFFF becomes U+FFFD.
void appendUtf8(std::string& out, uint32_t codePoint);

// `count` UTF-16 code units of two bytes each, in the given byte order, as
// UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(const uint8_t* units, size_t count, bool bigEndian);

}  // namespace platform
