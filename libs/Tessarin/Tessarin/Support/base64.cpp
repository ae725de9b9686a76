/*
 * Decodes base64 text four characters at a time. Each alphabet character adds six bits to an
 * accumulator, and every fourth character flushes three bytes. When "=" cuts the final group
 * short, the bytes flushed depend on how many characters that group held. The decode table is
 * built at compile time from the alphabet.
 */
#include "Support/base64.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of each alphabet byte, -1 for every other byte. Built at compile time,
// so concurrent decoders share it without writing it.
constexpr std::array<int8_t, 256> makeDecodeTable() {
  std::array<int8_t, 256> table{};
  for (auto& entry : table) entry = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}
constexpr auto kDecodeTable = makeDecodeTable();

}  // namespace

unsigned int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out) {
  // Three bytes for every four characters, plus one; computed in integers so
  // that long texts cannot round the size down.
  size_t capacity = size_t(inLength) * 3 / 4 + 1;
  auto* buffer = static_cast<unsigned char*>(malloc(capacity));
  *out = buffer;
  if (!buffer) return 0;

  // Holds up to 24 bits: after values v0..v3 it is v0<<18 | v1<<12 | v2<<6 | v3, and the high byte
  // is written first.
  uint32_t accumulator = 0;
  int pending = 0;
  size_t written = 0;
  bool sawPadding = false;
  for (unsigned int i = 0; i < inLength; ++i) {
    unsigned char c = in[i];
    if (c == '=') {
      sawPadding = true;
      break;
    }
    int value = kDecodeTable[c];
    // Skipped bytes do not count toward the group of four.
    if (value < 0) continue;
    accumulator += static_cast<uint32_t>(value);
    if (++pending == 4) {
      buffer[written++] = static_cast<unsigned char>(accumulator >> 16);
      buffer[written++] = static_cast<unsigned char>(accumulator >> 8);
      buffer[written++] = static_cast<unsigned char>(accumulator);
      accumulator = 0;
      pending = 0;
    } else {
      accumulator <<= 6;
    }
  }

  bool failed = false;
  if (sawPadding) {
    // A single leftover character carries only six bits, less than a byte, so it is the one padded
    // case that fails.
    switch (pending) {
      case 1:
        fprintf(stderr, "base64Decode: encoding incomplete: at least 2 bits missing\n");
        failed = true;
        break;
      case 2:
        // Two characters sit as v0<<12 | v1<<6; shifting by 10 leaves v0<<2 | v1>>4, the one whole
        // byte they carry.
        buffer[written++] = static_cast<unsigned char>(accumulator >> 10);
        break;
      case 3:
        buffer[written++] = static_cast<unsigned char>(accumulator >> 16);
        buffer[written++] = static_cast<unsigned char>(accumulator >> 8);
        break;
      default:
        break;
    }
  }

  if (failed) {
    printf("Base64Utils: error decoding");
    fflush(stdout);
    free(buffer);
    *out = nullptr;
    return 0;
  }
  return static_cast<unsigned int>(written);
}
