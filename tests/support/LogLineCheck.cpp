/*
 * Walks the line byte by byte and lets printable ASCII through. Each multi-byte sequence is
 * checked against the well-formed UTF-8 ranges, and then C1 controls and the two Unicode
 * separators are rejected. The first problem found is returned with its byte offset.
 */
#include "support/LogLineCheck.h"

namespace testsupport {

std::string logLineFault(std::string_view line) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(line[i]); };
  const auto where = [](size_t i) { return " at byte " + std::to_string(i); };
  for (size_t i = 0; i < line.size();) {
    const unsigned char lead = at(i);
    if (lead < 0x20 || lead == 0x7F) return "a control character" + where(i);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // The well-formed sequences, as the Unicode standard's table lists them:
    // the least and greatest second byte for each lead, and the length.
    unsigned char low = 0x80, high = 0xBF;
    size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    // Leads 0x80 to 0xC1 and above 0xF4 keep length 0 and fail. A sequence cut short by the end of
    // the line also fails, and the length test comes first, so no byte past the end is read.
    if (length == 0 || i + length > line.size() || at(i + 1) < low || at(i + 1) > high)
      return "bytes that are not UTF-8" + where(i);
    for (size_t k = 2; k < length; ++k) {
      if (at(i + k) < 0x80 || at(i + k) > 0xBF) return "bytes that are not UTF-8" + where(i);
    }
    // U+0080 to U+009F are encoded as C2 80 to C2 9F.
    if (lead == 0xC2 && at(i + 1) <= 0x9F) return "a C1 control character" + where(i);
    // U+2028 and U+2029 are encoded as E2 80 A8 and E2 80 A9.
    if (lead == 0xE2 && at(i + 1) == 0x80 && (at(i + 2) == 0xA8 || at(i + 2) == 0xA9))
      return "a line or paragraph separator" + where(i);
    i += length;
  }
  return {};
}

}  // namespace testsupport
