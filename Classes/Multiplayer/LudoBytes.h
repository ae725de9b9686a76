#pragma once
// Little-endian reading and writing of the fields of the Ludo records and of
// the two-device set-up messages, independent of the host's byte order, and of
// their fixed-size text fields.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace ludo_bytes {

inline void putInt32(uint8_t* out, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
  out[2] = static_cast<uint8_t>(v >> 16);
  out[3] = static_cast<uint8_t>(v >> 24);
}

inline int32_t getInt32(const uint8_t* in) {
  uint32_t v = uint32_t{in[0]} | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16 | uint32_t{in[3]} << 24;
  return static_cast<int32_t>(v);
}

inline void putInt16(uint8_t* out, int16_t value) {
  uint16_t v = static_cast<uint16_t>(value);
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
}

inline int16_t getInt16(const uint8_t* in) { return static_cast<int16_t>(uint16_t{in[0]} | uint16_t{in[1]} << 8); }

// A four-character code as a 32-bit value, its first character in the most
// significant byte ('fIs0' is 0x66497330).
constexpr int32_t fourCharCode(const char (&code)[5]) {
  return static_cast<int32_t>(uint32_t{static_cast<uint8_t>(code[0])} << 24 |
                              uint32_t{static_cast<uint8_t>(code[1])} << 16 |
                              uint32_t{static_cast<uint8_t>(code[2])} << 8 | uint32_t{static_cast<uint8_t>(code[3])});
}

// The length of the longest start of `text` that has at most `maxBytes` bytes
// and does not end inside a UTF-8 character.
inline size_t utf8PrefixLength(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text.size();
  size_t length = maxBytes;
  // The byte after the cut must begin a character, not continue one.
  while (length > 0 && (static_cast<uint8_t>(text[length]) & 0xC0) == 0x80) --length;
  return length;
}

// A text field of `fieldSize` bytes: the text up to its first NUL, never
// reading beyond the field.
inline std::string getText(const uint8_t* in, size_t fieldSize) {
  const void* end = std::memchr(in, 0, fieldSize);
  size_t length = end ? static_cast<const uint8_t*>(end) - in : fieldSize;
  return std::string(reinterpret_cast<const char*>(in), length);
}

// Writes at most fieldSize - 1 bytes of `text`, cut at a character boundary,
// and zero-fills the rest of the field, so it always holds a NUL.
inline void putText(uint8_t* out, size_t fieldSize, std::string_view text) {
  if (fieldSize == 0) return;
  size_t length = utf8PrefixLength(text, fieldSize - 1);
  std::memcpy(out, text.data(), length);
  std::memset(out + length, 0, fieldSize - length);
}

}  // namespace ludo_bytes
