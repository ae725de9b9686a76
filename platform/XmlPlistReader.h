#pragma once
// Reads the XML property-list form into a Value through libxml2's streaming
// reader, building the value with a stack of its own rather than recursion.
// libxml2 checks that the text is well-formed XML in a valid encoding (no NUL
// character references), refuses elements nested past its limit and never
// loads a network or external entity. The characters XML forbids that writers
// put into strings as they are (controls, U+0000, U+FFFE, U+FFFF) are carried
// past libxml2 and given back. Before libxml2 parses, an element with more
// than one attribute and a DOCTYPE with an internal subset are refused
// (libxml2 checks attributes and declarations in quadratic time), and so is
// text in an encoding whose markup is not ASCII (UTF-16, UTF-32, UTF-7), which
// those checks cannot read; this reader then refuses elements that are not property-list elements,
// entities other than XML's own, keys outside dictionaries or holding a NUL,
// and nesting past Value::kMaxDepth. Reals too small for a double read as 0,
// too large as infinities. Integers are kept from -2^63 to 2^64 - 1; past that
// one is dropped with its entry and a log line (see Value::fromPlistData).
// Input of any kind gives a value or nullopt with a log line.

#include <cstddef>
#include <optional>

#include "platform/Value.h"

namespace platform {

class XmlPlistReader {
 public:
  static std::optional<Value> read(const void* bytes, size_t length);
};

}  // namespace platform
