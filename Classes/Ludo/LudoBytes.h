#pragma once
// Little-endian reading and writing of the Ludo records' 32-bit fields,
// independent of the host's byte order.

#include <cstdint>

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

}  // namespace ludo_bytes
