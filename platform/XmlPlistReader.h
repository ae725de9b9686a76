#pragma once
// Reads the XML property-list form into a Value through libxml2's streaming
// reader, building the value with a stack of its own rather than recursion.
// libxml2 checks that the text is well-formed XML in a valid encoding (no NUL
// characters, raw or as references), refuses elements nested past its limit
// and never loads a network or external entity; this reader refuses elements
// that are not property-list elements, entities other than XML's own, keys
// outside dictionaries, and nesting past Value::kMaxDepth. Input of any kind
// gives a value or nullopt with a log line.

#include <cstddef>
#include <optional>

#include "platform/Value.h"

namespace platform {

class XmlPlistReader {
 public:
  static std::optional<Value> read(const void* bytes, size_t length);
};

}  // namespace platform
