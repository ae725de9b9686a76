#include "platform/Value.h"

#include <plist/plist.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <ostream>
#include <string_view>

#include "platform/BinaryPlistReader.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/XmlPlistReader.h"

namespace platform {
namespace {

constexpr int kMaxDepth = Value::kMaxDepth;

const std::string kEmptyString;
const Value::Array kEmptyArray;
const Value::Dictionary kEmptyDictionary;
const Value::Data kEmptyData;
const Value kNullValue;

struct PlistDeleter {
  void operator()(plist_t p) const {
    if (p) plist_free(p);
  }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

size_t skipSpaces(const std::string& s, size_t i = 0) {
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

// Leading decimal integer of a string, as the platform's string objects read
// it: spaces skipped, optional sign, digits up to the first other character.
int64_t parseLeadingInteger(const std::string& s) {
  size_t i = skipSpaces(s);
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  uint64_t magnitude = 0;
  const uint64_t limit = negative ? uint64_t{1} << 63 : uint64_t(std::numeric_limits<int64_t>::max());
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    uint64_t digit = static_cast<uint64_t>(s[i] - '0');
    if (magnitude > (limit - digit) / 10) {
      magnitude = limit;  // saturate
      break;
    }
    magnitude = magnitude * 10 + digit;
  }
  if (negative) return magnitude == (uint64_t{1} << 63) ? std::numeric_limits<int64_t>::min() : -int64_t(magnitude);
  return static_cast<int64_t>(magnitude);
}

// Leading decimal number of a string, independent of the C locale.
double parseLeadingDouble(const std::string& s) {
  size_t i = skipSpaces(s);
  if (i < s.size() && s[i] == '+') ++i;
  double d = 0;
  auto result = std::from_chars(s.data() + i, s.data() + s.size(), d, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) return 0;
  return result.ec == std::errc() ? d : 0;
}

int64_t doubleToInteger(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

std::string doubleToString(double d) {
  char buf[64];
  auto result = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, result.ptr);
}

// The UTF-8 sequence at `s[i]`: its length, and whether XML can hold its code
// point in text (no surrogates, no U+FFFE or U+FFFF). Length 0 when it is not
// well-formed.
struct Utf8Sequence {
  size_t length = 0;
  bool allowed = false;
};
Utf8Sequence xmlCharacterAt(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  const size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
  if (extra == 4 || s.size() - i <= extra) return {};
  uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
  for (size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return {};
    code = code << 6 | (next & 0x3F);
  }
  constexpr uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (code < kLeast[extra] || code > 0x10FFFF) return {};
  return {extra + 1, !(code >= 0xD800 && code <= 0xDFFF) && code != 0xFFFE && code != 0xFFFF};
}

// libplist's XML as a reader will take it back: text that is not UTF-8, or a
// character XML cannot hold, becomes U+FFFD, and a carriage return a
// character reference, which a reader keeps where it would turn the raw one
// into a line feed. (libplist lays out with line feeds only, so every carriage
// return is inside a value.)
std::string readableXml(std::string_view xml) {
  std::string out;
  out.reserve(xml.size());
  for (size_t i = 0; i < xml.size();) {
    if (xml[i] == '\r') {
      out += "&#13;";
      ++i;
      continue;
    }
    const Utf8Sequence sequence = xmlCharacterAt(xml, i);
    if (sequence.allowed)
      out.append(xml, i, sequence.length);
    else
      out += "\xEF\xBF\xBD";
    i += std::max<size_t>(sequence.length, 1);
  }
  return out;
}

// Builds the libplist tree; null is not a property-list value and fails.
PlistPtr toPlist(const Value& value, int depth) {
  if (depth >= kMaxDepth && (value.isArray() || value.isDictionary())) {
    logLine(format("Value: value nested deeper than %d levels", kMaxDepth));
    return nullptr;
  }
  switch (value.type()) {
    case Value::Type::Null:
      logLine("Value: a null value cannot be written to a property list");
      return nullptr;
    case Value::Type::Boolean:
      return PlistPtr(plist_new_bool(value.boolValue() ? 1 : 0));
    case Value::Type::Integer:
      // libplist 2.2 has no signed constructor; the bits round-trip as signed.
      return PlistPtr(plist_new_uint(static_cast<uint64_t>(value.integerValue())));
    case Value::Type::Real:
      return PlistPtr(plist_new_real(value.doubleValue()));
    case Value::Type::String:
      return PlistPtr(plist_new_string(value.asString().c_str()));
    case Value::Type::Data: {
      const auto& d = value.asData();
      return PlistPtr(plist_new_data(reinterpret_cast<const char*>(d.data()), d.size()));
    }
    case Value::Type::Date: {
      double t = value.asDate().secondsSince2001;
      if (!std::isfinite(t)) t = 0;
      double sec = std::floor(t);
      sec = std::fmax(std::fmin(sec, 2147483647.0), -2147483648.0);
      int32_t usec = static_cast<int32_t>(std::lround((t - sec) * 1e6));
      if (usec >= 1000000) usec = 999999;
      if (usec < 0) usec = 0;
      return PlistPtr(plist_new_date(static_cast<int32_t>(sec), usec));
    }
    case Value::Type::Uid:
      return PlistPtr(plist_new_uid(*value.asUid()));
    case Value::Type::Array: {
      PlistPtr array(plist_new_array());
      for (const Value& item : value.asArray()) {
        PlistPtr child = toPlist(item, depth + 1);
        if (!child) return nullptr;
        plist_array_append_item(array.get(), child.release());
      }
      return array;
    }
    case Value::Type::Dictionary: {
      PlistPtr dict(plist_new_dict());
      for (const auto& [key, item] : value.asDictionary()) {
        PlistPtr child = toPlist(item, depth + 1);
        if (!child) return nullptr;
        plist_dict_set_item(dict.get(), key.c_str(), child.release());
      }
      return dict;
    }
  }
  return nullptr;
}

}  // namespace

bool Value::boolValue() const {
  switch (type()) {
    case Type::Boolean:
      return std::get<bool>(v_);
    case Type::Integer:
      return std::get<int64_t>(v_) != 0;
    case Type::Real:
      return std::get<double>(v_) != 0;
    case Type::String: {
      // As the platform reads a string: spaces, then an optional sign and
      // zeros, then "Y", "y", "T", "t" or a digit 1 to 9 mean true.
      const std::string& s = std::get<std::string>(v_);
      size_t i = skipSpaces(s);
      if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
      while (i < s.size() && s[i] == '0') ++i;
      if (i >= s.size()) return false;
      char c = s[i];
      return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    default:
      return false;
  }
}

int64_t Value::integerValue() const {
  switch (type()) {
    case Type::Boolean:
      return std::get<bool>(v_) ? 1 : 0;
    case Type::Integer:
      return std::get<int64_t>(v_);
    case Type::Real:
      return doubleToInteger(std::get<double>(v_));
    case Type::String:
      return parseLeadingInteger(std::get<std::string>(v_));
    default:
      return 0;
  }
}

double Value::doubleValue() const {
  switch (type()) {
    case Type::Boolean:
      return std::get<bool>(v_) ? 1.0 : 0.0;
    case Type::Integer:
      return static_cast<double>(std::get<int64_t>(v_));
    case Type::Real:
      return std::get<double>(v_);
    case Type::String:
      return parseLeadingDouble(std::get<std::string>(v_));
    default:
      return 0;
  }
}

std::string Value::stringValue() const {
  switch (type()) {
    case Type::String:
      return std::get<std::string>(v_);
    case Type::Boolean:
      return std::get<bool>(v_) ? "1" : "0";
    case Type::Integer:
      return std::to_string(std::get<int64_t>(v_));
    case Type::Real:
      return doubleToString(std::get<double>(v_));
    default:
      return {};
  }
}

const std::string& Value::asString() const { return isString() ? std::get<std::string>(v_) : kEmptyString; }
const Value::Array& Value::asArray() const { return isArray() ? std::get<Array>(v_) : kEmptyArray; }
const Value::Dictionary& Value::asDictionary() const {
  return isDictionary() ? std::get<Dictionary>(v_) : kEmptyDictionary;
}
const Value::Data& Value::asData() const { return isData() ? std::get<Data>(v_) : kEmptyData; }
Value::Date Value::asDate() const { return type() == Type::Date ? std::get<Date>(v_) : Date{}; }

std::optional<uint64_t> Value::asUid() const {
  if (type() == Type::Uid) return std::get<Uid>(v_).index;
  // XML has no UID element: {"CF$UID": n} stands for UID n.
  if (isDictionary()) {
    const auto& dict = std::get<Dictionary>(v_);
    auto it = dict.find("CF$UID");
    if (dict.size() == 1 && it != dict.end() && it->second.type() == Type::Integer && it->second.integerValue() >= 0) {
      return static_cast<uint64_t>(it->second.integerValue());
    }
  }
  return std::nullopt;
}

Value::Array& Value::array() {
  if (!isArray()) v_ = Array{};
  return std::get<Array>(v_);
}

Value::Dictionary& Value::dictionary() {
  if (!isDictionary()) v_ = Dictionary{};
  return std::get<Dictionary>(v_);
}

const Value* Value::find(const std::string& key) const {
  if (!isDictionary()) return nullptr;
  const auto& dict = std::get<Dictionary>(v_);
  auto it = dict.find(key);
  return it == dict.end() ? nullptr : &it->second;
}

const Value& Value::operator[](const std::string& key) const {
  const Value* v = find(key);
  return v ? *v : kNullValue;
}

const Value& Value::operator[](size_t index) const {
  if (!isArray()) return kNullValue;
  const auto& array = std::get<Array>(v_);
  return index < array.size() ? array[index] : kNullValue;
}

size_t Value::size() const {
  if (isArray()) return std::get<Array>(v_).size();
  if (isDictionary()) return std::get<Dictionary>(v_).size();
  return 0;
}

bool Value::isPropertyList() const {
  switch (type()) {
    case Type::Null:
      return false;
    case Type::Array:
      for (const Value& item : std::get<Array>(v_)) {
        if (!item.isPropertyList()) return false;
      }
      return true;
    case Type::Dictionary:
      for (const auto& entry : std::get<Dictionary>(v_)) {
        if (!entry.second.isPropertyList()) return false;
      }
      return true;
    default:
      return true;
  }
}

std::optional<Value> Value::fromPlistData(const void* bytes, size_t length) {
  if (!bytes || length == 0) {
    logLine("Value: empty property list");
    return std::nullopt;
  }
  if (length > std::numeric_limits<uint32_t>::max()) {
    logLine("Value: property list too large");
    return std::nullopt;
  }
  if (BinaryPlistReader::looksBinary(bytes, length)) {
    auto value = BinaryPlistReader::read(bytes, length);
    if (!value) logLine(format("Value: not a property list (%zu bytes)", length));
    return value;
  }
  auto value = XmlPlistReader::read(bytes, length);
  if (!value) logLine(format("Value: not a property list (%zu bytes)", length));
  return value;
}

Value Value::fromReadDictionary(Dictionary entries) {
  Value result(std::move(entries));
  // XML has no UID element and writes {"CF$UID": n}; read it back as the UID it
  // stands for, as the platform's own reader does, so that an archive read from
  // XML and written as binary keeps its UIDs.
  if (auto uid = result.asUid()) return Value(Value::Uid{*uid});
  return result;
}

std::optional<Value> Value::fromFile(const std::string& path) {
  auto bytes = readFileBytes(path);
  if (!bytes) return std::nullopt;
  auto value = fromPlistData(bytes->data(), bytes->size());
  if (!value) logLine(format("Value: cannot read the property list %s", path.c_str()));
  return value;
}

std::string Value::toXML() const {
  PlistPtr root = toPlist(*this, 0);
  if (!root) return {};
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(root.get(), &xml, &length);
  if (!xml) return {};
  std::string out = readableXml(std::string_view(xml, length));
  plist_to_xml_free(xml);
  return out;
}

Value::Data Value::toBinary() const {
  PlistPtr root = toPlist(*this, 0);
  if (!root) return {};
  char* bin = nullptr;
  uint32_t length = 0;
  plist_to_bin(root.get(), &bin, &length);
  if (!bin) return {};
  const auto* p = reinterpret_cast<const uint8_t*>(bin);
  Data out(p, p + length);
  plist_to_bin_free(bin);
  return out;
}

bool Value::writeToFile(const std::string& path, Format format) const {
  if (format == Format::XML) {
    std::string xml = toXML();
    if (xml.empty()) return false;
    return writeFileAtomically(path, xml.data(), xml.size());
  }
  Data bin = toBinary();
  if (bin.empty()) return false;
  return writeFileAtomically(path, bin.data(), bin.size());
}

std::ostream& operator<<(std::ostream& out, const Value& value) {
  switch (value.type()) {
    case Value::Type::Null:
      return out << "null";
    case Value::Type::Boolean:
      return out << (value.boolValue() ? "true" : "false");
    case Value::Type::Integer:
    case Value::Type::Real:
      return out << value.stringValue();
    case Value::Type::String:
      return out << '"' << value.asString() << '"';
    case Value::Type::Data:
      return out << "<" << value.asData().size() << " bytes>";
    case Value::Type::Date:
      return out << "date(" << doubleToString(value.asDate().secondsSince2001) << ")";
    case Value::Type::Uid:
      return out << "uid(" << *value.asUid() << ")";
    case Value::Type::Array: {
      out << "[";
      const char* sep = "";
      for (const Value& item : value.asArray()) {
        out << sep << item;
        sep = ", ";
      }
      return out << "]";
    }
    case Value::Type::Dictionary: {
      out << "{";
      const char* sep = "";
      for (const auto& [key, item] : value.asDictionary()) {
        out << sep << '"' << key << "\": " << item;
        sep = ", ";
      }
      return out << "}";
    }
  }
  return out;
}

}  // namespace platform
