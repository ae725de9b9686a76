#pragma once
// Writes a Value in the binary property-list form ("bplist00") so that
// BinaryPlistReader gives back an equal value: strings keep every character
// (U+0000 included), integers all 64 bits (past INT64_MAX unsigned, in 16
// bytes as the format writes them), reals and dates their exact bits,
// UIDs all 64 bits. Equal small leaves (keys, class names, numbers) are
// written once and shared. Fails (empty, with a log line) for a value that is
// not a property list or nests deeper than Value::kMaxDepth.

#include <cstdint>
#include <vector>

#include "platform/Value.h"

namespace platform {

class BinaryPlistWriter {
 public:
  static std::vector<uint8_t> write(const Value& value);
};

}  // namespace platform
