#pragma once
// Reads the binary property-list format ("bplist00") straight into a Value,
// checking everything as it goes: the trailer, the offset table and every
// offset, every object reference, each object's type and length, ASCII
// strings with bytes over 127, keys that are not strings or hold a NUL, nesting depth and reference cycles, and the
// number of values and bytes that shared references may expand to. Input of any kind
// gives a value or nullopt with a log line; nothing is trusted, so a damaged
// file or a hostile peer can neither crash the process nor exhaust its memory.
// A 16-byte integer is kept from -2^63 to 2^64 - 1; past that it is dropped
// with its entry and a log line (see Value::fromPlistData).

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/Value.h"

namespace platform {

class BinaryPlistReader {
 public:
  // Whether the bytes start like a binary property list.
  static bool looksBinary(const void* bytes, size_t length);
  static std::optional<Value> read(const void* bytes, size_t length);
};

}  // namespace platform
