#pragma once
// PVR files of version 2 and 3 and the engine's ".ccz" wrapper, built in
// memory by the texture tests.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace pvrfixtures {

using Bytes = std::vector<unsigned char>;

inline void putU32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// A version 2 file: header, then `dataLength` bytes of level data (or
// `actualData` bytes when given, to make a file shorter than it claims).
inline Bytes pvr2(uint32_t pixelType, uint32_t width, uint32_t height, uint32_t dataLength, uint32_t alphaMask = 0,
                  long actualData = -1) {
  Bytes b(52 + (actualData < 0 ? dataLength : static_cast<uint32_t>(actualData)), 0);
  putU32(b, 0, 52);
  putU32(b, 4, height);
  putU32(b, 8, width);
  putU32(b, 16, 0x8000 | pixelType);
  putU32(b, 20, dataLength);
  putU32(b, 40, alphaMask);
  std::memcpy(b.data() + 44, "PVR!", 4);
  for (size_t i = 52; i < b.size(); ++i) b[i] = static_cast<unsigned char>(i * 7);
  return b;
}

inline uint64_t channels(const char* letters, std::initializer_list<uint8_t> bits) {
  uint64_t v = 0;
  for (int i = 0; i < 4 && letters[i]; ++i) v |= uint64_t(uint8_t(letters[i])) << (8 * i);
  int i = 0;
  for (uint8_t bit : bits) v |= uint64_t(bit) << (32 + 8 * i++);
  return v;
}

// A version 3 file with `metadata` bytes of metadata and `data` bytes of levels.
inline Bytes pvr3(uint64_t format, uint32_t width, uint32_t height, uint32_t levels, uint32_t metadata, size_t data) {
  Bytes b(52 + metadata + data, 0);
  b[0] = 'P', b[1] = 'V', b[2] = 'R', b[3] = 3;
  putU32(b, 8, static_cast<uint32_t>(format));
  putU32(b, 12, static_cast<uint32_t>(format >> 32));
  putU32(b, 24, height);
  putU32(b, 28, width);
  putU32(b, 44, levels);
  putU32(b, 48, metadata);
  return b;
}

inline std::string asString(const Bytes& b) { return std::string(b.begin(), b.end()); }

inline Bytes deflated(const Bytes& in) {
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  Bytes out(size);
  EXPECT_EQ(compress(out.data(), &size, in.data(), static_cast<uLong>(in.size())), Z_OK);
  out.resize(size);
  return out;
}

inline Bytes ccz(const Bytes& body) {
  Bytes file = {'C', 'C', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0};
  const uint32_t length = static_cast<uint32_t>(body.size());
  for (int shift = 24; shift >= 0; shift -= 8) file.push_back((length >> shift) & 0xFF);
  const Bytes z = deflated(body);
  file.insert(file.end(), z.begin(), z.end());
  return file;
}

}  // namespace pvrfixtures
