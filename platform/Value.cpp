#include "platform/Value.h"

#include <plist/plist.h>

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

namespace platform {
namespace {

constexpr int kMaxDepth = Value::kMaxDepth;
// XML elements around the deepest value: <plist> outside, a leaf inside.
constexpr int kMaxXmlElementDepth = kMaxDepth + 2;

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

std::optional<Value> fromPlist(plist_t node, int depth) {
  if (depth > kMaxDepth) {
    logLine(format("Value: property list nested deeper than %d levels", kMaxDepth));
    return std::nullopt;
  }
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return Value(b != 0);
    }
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(node, &u);
      // Integers are signed 64-bit on the platform; libplist stores them as the
      // same bits in an unsigned field.
      return Value(static_cast<long long>(static_cast<int64_t>(u)));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return Value(d);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
      uint64_t length = 0;
      const char* p = plist_get_string_ptr(node, &length);
      return Value(p ? std::string(p, static_cast<size_t>(length)) : std::string());
    }
    case PLIST_DATA: {
      uint64_t length = 0;
      const char* p = plist_get_data_ptr(node, &length);
      const auto* bytes = reinterpret_cast<const uint8_t*>(p);
      return Value(p ? Value::Data(bytes, bytes + length) : Value::Data());
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      // libplist splits the stored seconds into a truncated whole part and the
      // magnitude of the fraction, so the fraction of a date before the
      // reference date counts backwards. (Between -1 and 0 s the sign is lost.)
      double fraction = std::fabs(double(usec)) / 1e6;
      return Value(Value::Date{sec < 0 ? double(sec) - fraction : double(sec) + fraction});
    }
    case PLIST_UID: {
      uint64_t u = 0;
      plist_get_uid_val(node, &u);
      return Value(Value::Uid{u});
    }
    case PLIST_ARRAY: {
      Value::Array array;
      uint32_t n = plist_array_get_size(node);
      array.reserve(n);
      for (uint32_t i = 0; i < n; ++i) {
        auto item = fromPlist(plist_array_get_item(node, i), depth + 1);
        if (!item) return std::nullopt;
        array.push_back(std::move(*item));
      }
      return Value(std::move(array));
    }
    case PLIST_DICT: {
      Value::Dictionary dict;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      if (!it) return Value(std::move(dict));
      bool ok = true;
      for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, it, &key, &item);
        if (!item) {
          std::free(key);
          break;
        }
        auto converted = fromPlist(item, depth + 1);
        if (converted && key) dict.insert_or_assign(std::string(key), std::move(*converted));
        std::free(key);
        if (!converted) {
          ok = false;
          break;
        }
      }
      std::free(it);
      if (!ok) return std::nullopt;
      return Value::fromReadDictionary(std::move(dict));
    }
    default:
      logLine("Value: unsupported property-list node");
      return std::nullopt;
  }
}

// Where `token` ends in `s` from `from`, or npos.
size_t endOf(std::string_view s, size_t from, std::string_view token) {
  size_t at = s.find(token, from);
  return at == std::string_view::npos ? at : at + token.size();
}

// Whether a character reference at `s[i]` ("&#0;", "&#x000;", ...) names NUL.
bool isNulReference(std::string_view s, size_t i) {
  if (s.compare(i, 2, "&#") != 0) return false;
  i += 2;
  if (i < s.size() && (s[i] == 'x' || s[i] == 'X')) ++i;
  size_t zeros = 0;
  while (i < s.size() && s[i] == '0') ++i, ++zeros;
  return zeros > 0 && i < s.size() && s[i] == ';';
}

// The end of the tag that starts at `s[i]`, quoted attribute values skipped.
size_t tagEnd(std::string_view s, size_t i) {
  char quote = 0;
  for (; i < s.size(); ++i) {
    if (quote) {
      if (s[i] == quote) quote = 0;
    } else if (s[i] == '"' || s[i] == '\'') {
      quote = s[i];
    } else if (s[i] == '>') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// Whether `s` is well-formed UTF-8: no stray continuation bytes, overlong
// forms, surrogates or code points past U+10FFFF.
bool isUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
    if (extra == 4 || s.size() - i <= extra) return false;
    uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
    for (size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(s[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    constexpr uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (code < kLeast[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// libplist's XML reader builds any depth of elements and frees them again
// recursively, and its key accessor aborts the process on a NUL inside a key.
// This scan refuses both before libplist sees the text: elements nested past
// what the values allow, and NUL characters (raw or as character references),
// which XML does not allow anywhere, and text that is not UTF-8. Comments, CDATA sections, processing
// instructions and the document type are skipped; what is left unterminated is
// libplist's to refuse.
bool xmlIsSafeToParse(std::string_view s) {
  if (s.find('\0') != std::string_view::npos) {
    logLine("Value: the XML property list holds a NUL character");
    return false;
  }
  // libplist takes any bytes as text, and text that is not UTF-8 would not
  // survive being written again.
  if (!isUtf8(s)) {
    logLine("Value: the XML property list is not UTF-8");
    return false;
  }
  int depth = 0;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '&') {
      if (isNulReference(s, i)) {
        logLine("Value: the XML property list holds a NUL character reference");
        return false;
      }
      ++i;
      continue;
    }
    if (s[i] != '<') {
      ++i;
      continue;
    }
    size_t next;
    if (s.compare(i, 4, "<!--") == 0) {
      next = endOf(s, i + 4, "-->");
    } else if (s.compare(i, 9, "<![CDATA[") == 0) {
      next = endOf(s, i + 9, "]]>");
    } else if (s.compare(i, 2, "<?") == 0) {
      next = endOf(s, i + 2, "?>");
    } else if (s.compare(i, 2, "<!") == 0) {
      size_t subset = s.find_first_of("[>", i);
      next = subset != std::string_view::npos && s[subset] == '[' ? endOf(s, subset, "]>") : tagEnd(s, i);
    } else {
      next = tagEnd(s, i);
      if (next == std::string_view::npos) return true;
      if (s[i + 1] == '/') {
        --depth;
      } else if (s[next - 2] != '/' && ++depth > kMaxXmlElementDepth) {
        logLine(format("Value: property list nested deeper than %d levels", kMaxDepth));
        return false;
      }
    }
    if (next == std::string_view::npos) return true;
    i = next;
  }
  return true;
}

// Builds the libplist tree; null is not a property-list value and fails.
PlistPtr toPlist(const Value& value, int depth) {
  if (depth > kMaxDepth) {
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
  const std::string_view text(static_cast<const char*>(bytes), length);
  if (!xmlIsSafeToParse(text)) return std::nullopt;
  plist_t raw = nullptr;
  plist_from_xml(text.data(), static_cast<uint32_t>(length), &raw);
  PlistPtr root(raw);
  if (!root) {
    logLine(format("Value: not a property list (%zu bytes)", length));
    return std::nullopt;
  }
  return fromPlist(root.get(), 0);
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
  std::string out(xml, length);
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
