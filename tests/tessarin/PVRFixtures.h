#pragma once
// PVR files of version 2 and 3 and the engine's ".ccz" wrapper, built in
// memory by the texture tests and the load-attack benchmark.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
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

// A zlib stream of the bytes (windowBits 15), or a gzip member (31); empty
// on failure.
inline Bytes deflated(const Bytes& in, int windowBits = 15) {
  z_stream s{};
  if (deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  Bytes out(deflateBound(&s, static_cast<uLong>(in.size())) + 32);
  s.next_in = const_cast<Bytef*>(in.data());
  s.avail_in = static_cast<uInt>(in.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  const bool done = deflate(&s, Z_FINISH) == Z_STREAM_END;
  out.resize(done ? s.total_out : 0);
  deflateEnd(&s);
  return out;
}

// Writes a gzip file of `head` followed by `zeros` zero bytes, the zeros as
// gzip members of at most 1 MiB (a reader inflates the members one after the
// other): hundreds of megabytes of pixels in a few hundred kilobytes, written
// in milliseconds.
inline bool writeGzipWithZeros(const std::string& path, const Bytes& head, uint64_t zeros) {
  constexpr uint64_t kMember = uint64_t{1} << 20;
  std::ofstream out(path, std::ios::binary);
  const auto put = [&out](const Bytes& member) {
    out.write(reinterpret_cast<const char*>(member.data()), std::streamsize(member.size()));
  };
  put(deflated(head, 31));
  const Bytes whole = deflated(Bytes(std::min(zeros, kMember)), 31);
  for (; zeros >= kMember; zeros -= kMember) put(whole);
  if (zeros > 0) put(deflated(Bytes(zeros), 31));
  return bool(out);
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
