#pragma once
// Writes a Value in the XML property-list form so that XmlPlistReader gives
// back an equal value. XML cannot hold every character: a carriage return is
// written as a character reference, and the characters XML forbids that a
// string may hold (controls, U+0000, U+FFFE, U+FFFF) are written as they are,
// which the reader carries past libxml2. Dates keep their fractions of a
// second, integers in decimal (past INT64_MAX unsigned), UIDs are written as
// {"CF$UID": n} with n unsigned, reals in their shortest exact form. Fails (empty, with a log line) for a value that is
// not a property list, nests deeper than Value::kMaxDepth, or holds a date that is not finite or lies past 2^53
// seconds.

#include <string>

#include "platform/Value.h"

namespace platform {

class XmlPlistWriter {
 public:
  static std::string write(const Value& value);
};

}  // namespace platform
