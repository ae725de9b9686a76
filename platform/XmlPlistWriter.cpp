#include "platform/XmlPlistWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/Log.h"
#include "platform/Utf.h"

namespace platform {
namespace {

// Seconds from 1970-01-01 to the platform's reference date, 2001-01-01 UTC.
constexpr int64_t kReferenceDateOffset = 978307200;
// Dates further from the reference date have no exact whole second.
constexpr double kLargestDate = 9007199254740992.0;  // 2^53

constexpr int kMaxIndent = 8;

constexpr char kHeader[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

// Text as element content: markup characters as entities, a carriage return
// as a reference (a reader turns a raw one into a line feed), a byte that is
// not UTF-8 as U+FFFD; every other character as it is.
void appendText(std::string& out, std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const Utf8Sequence sequence = utf8SequenceAt(text, i);
    const char c = text[i];
    if (!sequence.valid) {
      out += "\xEF\xBF\xBD";
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '\r') {
      out += "&#13;";
    } else {
      out.append(text, i, sequence.length);
    }
    i += sequence.length;
  }
}

void appendBase64(std::string& out, const Value::Data& data) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  size_t i = 0;
  for (; i + 2 < data.size(); i += 3) {
    const uint32_t bits = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8 | data[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out += kDigits[(bits >> shift) & 0x3F];
  }
  if (i + 1 == data.size()) {
    const uint32_t bits = uint32_t{data[i]} << 16;
    out += kDigits[bits >> 18];
    out += kDigits[(bits >> 12) & 0x3F];
    out += "==";
  } else if (i + 2 == data.size()) {
    const uint32_t bits = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8;
    out += kDigits[bits >> 18];
    out += kDigits[(bits >> 12) & 0x3F];
    out += kDigits[(bits >> 6) & 0x3F];
    out += '=';
  }
}

// The year, month and day of a day counted from 1970-01-01 (proleptic
// Gregorian calendar).
void civilFromDays(int64_t z, int64_t& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2);
}

// "YYYY-MM-DDTHH:MM:SS.fffZ": the fraction only when there is one, in the
// fewest digits that read back as the same number; a year past 9999 or
// before 0 with more digits or a sign. The reader adds the fraction to the
// whole seconds; a date for which that sum would differ is not written.
bool appendDate(std::string& out, double secondsSince2001) {
  if (!(std::fabs(secondsSince2001) < kLargestDate)) {
    logLine("Value: a date that XML cannot hold exactly cannot be written");
    return false;
  }
  const double whole = std::floor(secondsSince2001);
  const double fraction = secondsSince2001 - whole;
  const int64_t since1970 = static_cast<int64_t>(whole) + kReferenceDateOffset;
  const int64_t days = (since1970 >= 0 ? since1970 : since1970 - 86399) / 86400;
  const int64_t second = since1970 - days * 86400;
  int64_t year;
  int month, day;
  civilFromDays(days, year, month, day);
  char text[96];
  std::snprintf(text, sizeof text, "%s%04lld-%02d-%02dT%02d:%02d:%02d", year < 0 ? "-" : "",
                static_cast<long long>(year < 0 ? -year : year), month, day, static_cast<int>(second / 3600),
                static_cast<int>(second / 60 % 60), static_cast<int>(second % 60));
  out += text;
  if (fraction > 0) {
    // Exact for every date but those less than half a second before the
    // reference date, whose fraction (1 - a tiny amount) rounds to 1.
    char digits[400];
    auto result = std::to_chars(digits, digits + sizeof digits, fraction, std::chars_format::fixed);
    double back = 0;
    std::from_chars(digits, result.ptr, back);
    if (result.ec != std::errc() || whole + back != secondsSince2001) {
      logLine("Value: a date that XML cannot hold exactly cannot be written");
      return false;
    }
    out.append(digits + 1, result.ptr);  // ".ddd" without the leading 0
  }
  out += 'Z';
  return true;
}

class Writer {
 public:
  // Two passes: the first counts the bytes, the second writes them into a
  // string of that size, so that a large value is not copied as the string
  // grows (which would hold up to three times its size at once).
  std::string run(const Value& value) {
    if (!pass(value)) return {};
    const size_t size = size_;
    counting_ = false;
    out_.reserve(size);
    pass(value);
    return std::move(out_);
  }

 private:
  bool pass(const Value& value) {
    put(kHeader);
    if (!add(value, 0)) return false;
    put("</plist>\n");
    return true;
  }

  void put(std::string_view text) {
    if (counting_)
      size_ += text.size();
    else
      out_ += text;
  }

  // One tab a level, up to a few: a deep value would otherwise spend more on
  // indentation than on its contents.
  void indent(int depth) {
    put(std::string_view("\t\t\t\t\t\t\t\t", static_cast<size_t>(std::min(depth, kMaxIndent))));
  }

  void element(const char* name, std::string_view content, int depth) {
    indent(depth);
    put("<");
    put(name);
    put(">");
    put(content);
    put("</");
    put(name);
    put(">\n");
  }

  bool tooDeep(int depth) {
    if (depth < Value::kMaxDepth) return false;
    logLine(format("Value: value nested deeper than %d levels", Value::kMaxDepth));
    return true;
  }

  bool add(const Value& value, int depth) {
    std::string text;
    switch (value.type()) {
      case Value::Type::Null:
        logLine("Value: a null value cannot be written to a property list");
        return false;
      case Value::Type::Boolean:
        indent(depth);
        put(value.boolValue() ? "<true/>\n" : "<false/>\n");
        return true;
      case Value::Type::Integer:
        element("integer", value.stringValue(), depth);  // past INT64_MAX unsigned
        return true;
      case Value::Type::Real: {
        char digits[64];
        auto result = std::to_chars(digits, digits + sizeof digits, value.doubleValue());
        element("real", std::string_view(digits, static_cast<size_t>(result.ptr - digits)), depth);
        return true;
      }
      case Value::Type::String:
        appendText(text, value.asString());
        element("string", text, depth);
        return true;
      case Value::Type::Data:
        appendBase64(text, value.asData());
        element("data", text, depth);
        return true;
      case Value::Type::Date:
        if (!appendDate(text, value.asDate().secondsSince2001)) return false;
        element("date", text, depth);
        return true;
      case Value::Type::Uid:
        // XML has no UID element: {"CF$UID": n}, n written unsigned.
        if (tooDeep(depth)) return false;
        indent(depth);
        put("<dict>\n");
        element("key", "CF$UID", depth + 1);
        element("integer", std::to_string(*value.asUid()), depth + 1);
        indent(depth);
        put("</dict>\n");
        return true;
      case Value::Type::Array:
      case Value::Type::Dictionary:
        return addContainer(value, depth);
    }
    return false;
  }

  bool addContainer(const Value& value, int depth) {
    if (tooDeep(depth)) return false;
    const char* name = value.isArray() ? "array" : "dict";
    indent(depth);
    if (value.size() == 0) {
      put("<");
      put(name);
      put("/>\n");
      return true;
    }
    put("<");
    put(name);
    put(">\n");
    if (value.isArray()) {
      for (const Value& item : value.asArray())
        if (!add(item, depth + 1)) return false;
    } else {
      std::string key;
      for (const auto& [entryKey, item] : value.asDictionary()) {
        key.clear();
        appendText(key, entryKey);
        element("key", key, depth + 1);
        if (!add(item, depth + 1)) return false;
      }
    }
    indent(depth);
    put("</");
    put(name);
    put(">\n");
    return true;
  }

  bool counting_ = true;
  size_t size_ = 0;
  std::string out_;
};

}  // namespace

std::string XmlPlistWriter::write(const Value& value) { return Writer().run(value); }

}  // namespace platform
