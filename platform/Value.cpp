/*
 * Value holds one property-list value in a variant. Typed readers convert between kinds in the
 * platform's tolerant way, and the reference accessors fall back to shared static empties. Parsing
 * goes through fromPlistData, which picks the binary or the XML reader. Writing goes through the
 * matching writer and an atomic file write. XML dictionaries of the form {"CF$UID": n} are read as
 * UIDs.
 */
#include "platform/Value.h"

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
#include "platform/BinaryPlistWriter.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/XmlPlistReader.h"
#include "platform/XmlPlistWriter.h"

namespace platform {
namespace {

// The as... accessors return references to these when the type does not match, so a caller always
// gets an object that lives for the whole program.
const std::string kEmptyString;
const Value::Array kEmptyArray;
const Value::Dictionary kEmptyDictionary;
const Value::Data kEmptyData;
const Value kNullValue;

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
  // A negative number may reach 2^63 because INT64_MIN has that magnitude; a positive one stops at
  // INT64_MAX.
  const uint64_t limit = negative ? uint64_t{1} << 63 : uint64_t(std::numeric_limits<int64_t>::max());
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    uint64_t digit = static_cast<uint64_t>(s[i] - '0');
    // This checks before multiplying, so "99999999999999999999" saturates to INT64_MAX instead of
    // wrapping.
    if (magnitude > (limit - digit) / 10) {
      magnitude = limit;  // saturate
      break;
    }
    magnitude = magnitude * 10 + digit;
  }
  // -int64_t(2^63) cannot be formed, so the minimum is returned directly.
  if (negative) return magnitude == (uint64_t{1} << 63) ? std::numeric_limits<int64_t>::min() : -int64_t(magnitude);
  return static_cast<int64_t>(magnitude);
}

// Leading decimal number of a string, independent of the C locale.
double parseLeadingDouble(const std::string& s) {
  size_t i = skipSpaces(s);
  // from_chars does not accept a leading '+', so it is skipped here; "  +2.5kg" reads as 2.5.
  if (i < s.size() && s[i] == '+') ++i;
  double d = 0;
  auto result = std::from_chars(s.data() + i, s.data() + s.size(), d, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) return 0;
  // Text with no leading number, and a number out of range, both give 0.
  return result.ec == std::errc() ? d : 0;
}

int64_t doubleToInteger(double d) {
  if (std::isnan(d)) return 0;
  // As a double, the bound rounds to 2^63, so anything at or beyond that saturates; casting an
  // out-of-range double to an integer is undefined.
  if (d >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

std::string doubleToString(double d) {
  char buf[64];
  // to_chars writes the shortest text that reads back as the same double, which is well under 64
  // characters.
  auto result = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, result.ptr);
}

}  // namespace

Value::Value(unsigned long long i) {
  // Only values above INT64_MAX use the unsigned alternative, so every other integer has a single,
  // signed form.
  if (i > static_cast<unsigned long long>(std::numeric_limits<int64_t>::max()))
    v_.emplace<kUnsignedIndex>(i);
  else
    v_ = static_cast<int64_t>(i);
}

bool Value::boolValue() const {
  switch (type()) {
    case Type::Boolean:
      return std::get<bool>(v_);
    case Type::Integer:
      // A value in the unsigned alternative is always above INT64_MAX and so is never zero.
      return v_.index() == kUnsignedIndex || std::get<int64_t>(v_) != 0;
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
      // For example, " -007" is true, while "0", "" and "no" are false.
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
      if (v_.index() == kUnsignedIndex) return static_cast<int64_t>(std::get<kUnsignedIndex>(v_));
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
      if (v_.index() == kUnsignedIndex) return static_cast<double>(std::get<kUnsignedIndex>(v_));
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
      // A boolean reads as "1" or "0", not as a word.
      return std::get<bool>(v_) ? "1" : "0";
    case Type::Integer:
      if (v_.index() == kUnsignedIndex) return std::to_string(std::get<kUnsignedIndex>(v_));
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
    // This holds only when the dictionary has that single key and a non-negative integer;
    // otherwise asUnsigned gives nullopt and the dictionary stays an ordinary dictionary.
    if (dict.size() == 1 && it != dict.end()) return it->second.asUnsigned();
  }
  return std::nullopt;
}

std::optional<uint64_t> Value::asUnsigned() const {
  if (v_.index() == kUnsignedIndex) return std::get<kUnsignedIndex>(v_);
  // A negative integer has no unsigned form.
  if (type() == Type::Integer && std::get<int64_t>(v_) >= 0) return static_cast<uint64_t>(std::get<int64_t>(v_));
  return std::nullopt;
}

Value::Array& Value::array() {
  // Any other content is discarded and replaced with an empty array, so a caller can build in
  // place on a fresh Value.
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
  // A missing key, or a value that is not a dictionary, yields the shared null, so lookups like
  // v["a"]["b"] can be chained without checks.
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

// This recurses through containers, so a null anywhere in the tree makes the whole value
// unwritable.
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
  // Inputs larger than 4 GiB are refused before either reader sees them.
  if (length > std::numeric_limits<uint32_t>::max()) {
    logLine("Value: property list too large");
    return std::nullopt;
  }
  // The binary reader is used only when the bytes look binary; everything else is handed to the
  // XML reader.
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

std::string Value::toXML() const { return XmlPlistWriter::write(*this); }

Value::Data Value::toBinary() const { return BinaryPlistWriter::write(*this); }

bool Value::writeToFile(const std::string& path, Format format) const {
  if (format == Format::XML) {
    std::string xml = toXML();
    // An empty result means the writer failed; then nothing is written and any existing file stays
    // as it was.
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
      // Strings are shown quoted but unescaped, and data only by its size, so this output is for
      // logs and cannot be read back.
      return out << '"' << value.asString() << '"';
    case Value::Type::Data:
      return out << "<" << value.asData().size() << " bytes>";
    case Value::Type::Date:
      return out << "date(" << doubleToString(value.asDate().secondsSince2001) << ")";
    case Value::Type::Uid:
      // Dereferencing is valid here, since a Uid-typed value always has an index.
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
