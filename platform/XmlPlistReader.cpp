#include "platform/XmlPlistReader.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Log.h"
#include "platform/LogExcerpt.h"
#include "platform/XmlAttributeScan.h"

namespace platform {
namespace {

// Seconds from 1970-01-01 to the platform's reference date, 2001-01-01 UTC.
constexpr int64_t kReferenceDateOffset = 978307200;

std::string_view trimmed(std::string_view s) {
  const char* spaces = " \t\r\n";
  size_t first = s.find_first_not_of(spaces);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(spaces) - first + 1);
}

// A decimal integer, optionally signed, from -2^63 to 2^64 - 1 (past
// INT64_MAX unsigned), as the platform keeps them. Text that is no integer
// gives nullopt; an integer past that range cannot be kept and gives a null
// value, which the reader drops with its entry.
std::optional<Value> parseInteger(std::string_view s) {
  s = trimmed(s);
  bool negative = !s.empty() && s[0] == '-';
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
  if (end != s.data() + s.size() || (ec != std::errc() && ec != std::errc::result_out_of_range)) return std::nullopt;
  if (ec == std::errc::result_out_of_range || (negative && magnitude > uint64_t{1} << 63)) return Value();
  if (!negative) return Value(static_cast<unsigned long long>(magnitude));
  return Value(static_cast<long long>(~magnitude + 1));
}

// Whether a decimal number too far from 1 for a double lies below 1 in
// magnitude (it underflows) rather than above (it overflows): the place of
// its first significant digit, moved by its exponent.
bool underflows(std::string_view s) {
  size_t i = s[0] == '-' ? 1 : 0;
  int64_t place = 0;  // the power of ten of the first significant digit
  int64_t fractionDigits = 0;
  bool found = false, pastPoint = false;
  for (; i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.'); ++i) {
    if (s[i] == '.') {
      pastPoint = true;
    } else if (!pastPoint) {
      if (found)
        ++place;
      else if (s[i] != '0')
        found = true;
    } else {
      ++fractionDigits;
      if (!found && s[i] != '0') {
        found = true;
        place = -fractionDigits;
      }
    }
  }
  if (!found) return true;
  int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    const bool negative = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
      exponent = std::min<int64_t>(exponent * 10 + (s[i] - '0'), int64_t{1} << 40);
    if (negative) exponent = -exponent;
  }
  return place + exponent < 0;
}

std::optional<double> parseReal(std::string_view s) {
  s = trimmed(s);
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  double d = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d, std::chars_format::general);
  if (end != s.data() + s.size() || (ec != std::errc() && ec != std::errc::result_out_of_range)) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Too small a magnitude is 0, too large an infinity, each with its sign.
    const bool negative = s[0] == '-';
    if (underflows(s)) return negative ? -0.0 : 0.0;
    return negative ? -HUGE_VAL : HUGE_VAL;
  }
  return d;
}

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// "YYYY-MM-DDTHH:MM:SSZ", with an optional fraction of a second; a year
// before 0 or after 9999 has a sign or more digits (up to nine). The whole
// seconds are counted exactly before the fraction is added, so a date written
// with its fraction reads back as the same number.
std::optional<Value::Date> parseDate(std::string_view s) {
  s = trimmed(s);
  const bool negativeYear = !s.empty() && s[0] == '-';
  size_t pos = negativeYear ? 1 : 0;
  size_t yearDigits = 0;
  while (pos + yearDigits < s.size() && std::isdigit(static_cast<unsigned char>(s[pos + yearDigits]))) ++yearDigits;
  if (yearDigits < 4 || yearDigits > 9) return std::nullopt;
  int64_t fields[6] = {};
  const char separators[] = "--T::";
  for (int i = 0; i < 6; ++i) {
    size_t width = i == 0 ? yearDigits : 2;
    if (s.size() < pos + width) return std::nullopt;
    auto [end, ec] = std::from_chars(s.data() + pos, s.data() + pos + width, fields[i]);
    if (ec != std::errc() || end != s.data() + pos + width) return std::nullopt;
    pos += width;
    if (i < 5) {
      if (pos >= s.size() || s[pos] != separators[i]) return std::nullopt;
      ++pos;
    }
  }
  double fraction = 0;
  if (pos < s.size() && s[pos] == '.') {
    size_t digits = s.find_first_not_of("0123456789", pos + 1);
    if (digits == std::string_view::npos || digits == pos + 1) return std::nullopt;
    std::from_chars(s.data() + pos, s.data() + digits, fraction);
    pos = digits;
  }
  if (pos + 1 != s.size() || s[pos] != 'Z') return std::nullopt;
  if (fields[1] < 1 || fields[1] > 12 || fields[2] < 1 || fields[2] > 31 || fields[3] > 23 || fields[4] > 59 ||
      fields[5] > 60)
    return std::nullopt;
  const int64_t days = daysFromCivil(negativeYear ? -fields[0] : fields[0], fields[1], fields[2]);
  const int64_t whole = days * 86400 + fields[3] * 3600 + fields[4] * 60 + fields[5] - kReferenceDateOffset;
  return Value::Date{static_cast<double>(whole) + fraction};
}

std::optional<Value::Data> parseBase64(std::string_view s) {
  Value::Data out;
  out.reserve(s.size() / 4 * 3);
  uint32_t bits = 0;
  int count = 0, padding = 0;
  for (char c : s) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    else if (c == '=') {
      ++padding;
      continue;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
      continue;
    else
      return std::nullopt;
    if (padding > 0) return std::nullopt;  // data after the padding
    bits = bits << 6 | static_cast<uint32_t>(v);
    if (++count == 4) {
      out.push_back(static_cast<uint8_t>(bits >> 16));
      out.push_back(static_cast<uint8_t>(bits >> 8));
      out.push_back(static_cast<uint8_t>(bits));
      bits = 0;
      count = 0;
    }
  }
  if (count == 1 || padding > 2) return std::nullopt;
  if (count == 2) out.push_back(static_cast<uint8_t>(bits >> 4));
  if (count == 3) {
    out.push_back(static_cast<uint8_t>(bits >> 10));
    out.push_back(static_cast<uint8_t>(bits >> 2));
  }
  return out;
}

// XML forbids most control characters, U+0000, U+FFFE and U+FFFF, yet
// property-list writers (ours among them) put them into text as they are.
// They travel through libxml2 as a private-use escape, U+F700, followed by
// U+F700 + c for a control c, U+F720 for U+0000, U+F7FE or U+F7FF; an escape
// character that was there already is doubled. The text of values gets them
// back.
constexpr char kEscape[] = "\xEF\x9C\x80";  // U+F700 in UTF-8
constexpr unsigned char kNulMark = 0xA0;    // U+F720: last byte in UTF-8

bool isForbiddenControl(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

bool escapeAt(std::string_view text, size_t i) { return text.compare(i, 3, kEscape) == 0; }

// Whether U+FFFE or U+FFFF starts at `i`.
bool nonCharacterAt(std::string_view text, size_t i) {
  return text.compare(i, 2, "\xEF\xBF") == 0 && i + 2 < text.size() &&
         (static_cast<unsigned char>(text[i + 2]) == 0xBE || static_cast<unsigned char>(text[i + 2]) == 0xBF);
}

// Whether the XML declaration names no encoding but UTF-8.
bool declaresUtf8(std::string_view text) {
  std::string name(xmlDeclaredEncoding(text));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name.empty() || name == "utf-8" || name == "utf8";
}

// The text with its control characters carried, or empty when it has none or
// is in another encoding, where these bytes may mean something else.
std::string carryControls(std::string_view text) {
  if (!declaresUtf8(text)) return {};
  bool any = false;
  for (size_t i = 0; i < text.size() && !any; ++i)
    any = isForbiddenControl(static_cast<unsigned char>(text[i])) || nonCharacterAt(text, i);
  if (!any) return {};
  std::string out;
  out.reserve(text.size() + 64);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (isForbiddenControl(c)) {
      out += kEscape;
      out += "\xEF\x9C";
      out += static_cast<char>(c == 0 ? kNulMark : 0x80 + c);
    } else if (nonCharacterAt(text, i)) {
      out += kEscape;
      out += "\xEF\x9F";
      out += text[i + 2];
      i += 2;
    } else if (escapeAt(text, i)) {
      out += kEscape;
      out += kEscape;
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

void restoreControls(std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (escapeAt(text, i) && i + 5 < text.size() && text[i + 3] == '\xEF') {
      const auto second = static_cast<unsigned char>(text[i + 4]);
      const auto next = static_cast<unsigned char>(text[i + 5]);
      if (second == 0x9C && next == 0x80) {
        out += kEscape;
        i += 5;
        continue;
      }
      if (second == 0x9C && (next == kNulMark || (next > 0x80 && next < 0xA0))) {
        out += static_cast<char>(next == kNulMark ? 0 : next - 0x80);
        i += 5;
        continue;
      }
      if (second == 0x9F && (next == 0xBE || next == 0xBF)) {
        out += "\xEF\xBF";
        out += static_cast<char>(next);
        i += 5;
        continue;
      }
    }
    out += text[i];
  }
  text = std::move(out);
}

// The most attributes an element of a property list has: <plist version>.
// More is refused before libxml2 parses the text (XmlAttributeScan.h).
constexpr size_t kMaxAttributes = 1;

// libxml2 reports some failures (an encoding that cannot be converted) to its
// generic error channel, stderr by default, besides failing the read, which
// is logged. While a reader runs, this thread's channel is silenced.
class QuietGenericErrors {
  static void ignore(void*, const char*, ...) {}

 public:
  QuietGenericErrors()
      : handler_(xmlGenericError),
        context_(xmlGenericErrorContext),
        structured_(xmlStructuredError),
        structuredContext_(xmlStructuredErrorContext) {
    xmlSetGenericErrorFunc(nullptr, &ignore);
    xmlSetStructuredErrorFunc(nullptr, [](void*, xmlErrorPtr) {});
  }
  ~QuietGenericErrors() {
    xmlSetGenericErrorFunc(context_, handler_);
    xmlSetStructuredErrorFunc(structuredContext_, structured_);
  }
  QuietGenericErrors(const QuietGenericErrors&) = delete;
  QuietGenericErrors& operator=(const QuietGenericErrors&) = delete;

 private:
  xmlGenericErrorFunc handler_;
  void* context_;
  xmlStructuredErrorFunc structured_;
  void* structuredContext_;
};

struct ReaderDeleter {
  void operator()(xmlTextReaderPtr r) const { xmlFreeTextReader(r); }
};

class Reader {
 public:
  explicit Reader(bool carriesControls) : carriesControls_(carriesControls) {}

  std::optional<Value> run(const char* text, size_t length) {
    if (length > static_cast<size_t>(INT_MAX)) return fail("too large");
    // Refused before libxml2 parses, each in time that grows with the square
    // of its count: declarations of a document type's internal subset (a
    // property list has none; the external DOCTYPE line is fine) and elements
    // with many attributes. The scans see the markup in ASCII-based text only.
    const std::string_view document(text, length);
    if (!xmlMarkupIsAscii(document)) {
      const std::string_view named = xmlDeclaredEncoding(document);
      return fail((named.empty() ? "text in UTF-16, UTF-32 or EBCDIC" : "the encoding \"" + std::string(named) + "\"") +
                  " (a property list is read in UTF-8 or an ASCII-based encoding)");
    }
    if (xmlHasInternalSubset(document))
      return fail("a DOCTYPE with an internal subset (a property list never has one)");
    if (xmlHasElementWithMoreAttributesThan(document, kMaxAttributes))
      return fail(format("an element with more than %zu attribute", kMaxAttributes));
    reader_.reset(xmlReaderForMemory(text, static_cast<int>(length), "plist.xml", nullptr, XML_PARSE_NONET));
    if (!reader_) return fail("cannot start the XML reader");
    xmlTextReaderSetErrorHandler(reader_.get(), &Reader::onError, this);
    int status;
    while ((status = xmlTextReaderRead(reader_.get())) == 1) {
      if (!node()) return std::nullopt;
    }
    if (status < 0) return fail(error_.empty() ? "not well-formed XML" : error_);
    if (!stack_.empty() || !root_) return fail("no complete value");
    return std::move(root_);
  }

 private:
  struct Frame {
    Value value;
    bool isDictionary = false;
    std::optional<std::string> key;
    bool unsignedUid = false;  // a dictionary's "CF$UID" integer had no sign
  };

  static void onError(void* self, const char* message, xmlParserSeverities severity, xmlTextReaderLocatorPtr) {
    auto* reader = static_cast<Reader*>(self);
    if (severity != XML_PARSER_SEVERITY_ERROR && severity != XML_PARSER_SEVERITY_VALIDITY_ERROR) return;
    if (reader->error_.empty() && message) reader->error_ = std::string(trimmed(message));
  }

  // The reason may quote a name from the text (libxml2 takes names of 50,000
  // bytes): the log keeps a reason of a usual length whole and cuts the rest.
  std::nullopt_t fail(const std::string& why) {
    logLine("Value: not an XML property list: " + logExcerpt(why, 200));
    return std::nullopt;
  }
  bool refuse(const std::string& why) {
    fail(why);
    return false;
  }

  std::string name() const {
    const xmlChar* n = xmlTextReaderConstName(reader_.get());
    return n ? reinterpret_cast<const char*>(n) : "";
  }

  bool node() {
    switch (xmlTextReaderNodeType(reader_.get())) {
      case XML_READER_TYPE_ELEMENT:
        return element();
      case XML_READER_TYPE_END_ELEMENT:
        return endElement();
      case XML_READER_TYPE_TEXT:
      case XML_READER_TYPE_CDATA:
        if (trimmed(value()).empty()) return true;
        return refuse("text outside a value");
      case XML_READER_TYPE_ENTITY_REFERENCE:
        return refuse("an entity reference");
      default:  // white space, comments, processing instructions, the document type
        return true;
    }
  }

  std::string_view value() const {
    const xmlChar* v = xmlTextReaderConstValue(reader_.get());
    return v ? reinterpret_cast<const char*>(v) : "";
  }

  bool element() {
    const std::string n = name();
    const bool empty = xmlTextReaderIsEmptyElement(reader_.get()) == 1;
    if (n == "plist") {
      if (seenPlist_ || root_ || !stack_.empty()) return refuse("a misplaced <plist>");
      seenPlist_ = true;
      return true;
    }
    if (n == "dict" || n == "array") {
      if (static_cast<int>(stack_.size()) >= Value::kMaxDepth) {
        logLine(format("Value: property list nested deeper than %d levels", Value::kMaxDepth));
        return false;
      }
      Frame frame;
      frame.isDictionary = n == "dict";
      frame.value = frame.isDictionary ? Value(Value::Dictionary{}) : Value(Value::Array{});
      if (empty) return deliver(std::move(frame.value));
      stack_.push_back(std::move(frame));
      return true;
    }
    std::string text;
    if (!empty && !leafText(n, text)) return false;
    if (carriesControls_) restoreControls(text);
    if (n == "key") {
      if (stack_.empty() || !stack_.back().isDictionary || stack_.back().key) return refuse("a misplaced <key>");
      // As in the binary form: a key is a name, and the platform's names end at a NUL.
      if (text.find('\0') != std::string::npos) return refuse("a dictionary key holds a NUL character");
      stack_.back().key = std::move(text);
      return true;
    }
    std::optional<Value> leaf = leafValue(n, text);
    if (!leaf) return false;
    if (leaf->isNull()) return dropEntry();
    // {"CF$UID": n} with n written without a sign stands for UID n, all 64
    // bits of it.
    if (n == "integer" && !stack_.empty() && stack_.back().isDictionary && stack_.back().key == "CF$UID")
      stack_.back().unsignedUid = trimmed(text).substr(0, 1) != "-";
    return deliver(std::move(*leaf));
  }

  // Collects the text of the leaf element just opened, up to its end.
  bool leafText(const std::string& element, std::string& text) {
    for (;;) {
      int status = xmlTextReaderRead(reader_.get());
      if (status != 1) return refuse(error_.empty() ? "the document ends inside <" + element + ">" : error_);
      switch (xmlTextReaderNodeType(reader_.get())) {
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
          text += value();
          break;
        case XML_READER_TYPE_END_ELEMENT:
          return true;
        case XML_READER_TYPE_COMMENT:
        case XML_READER_TYPE_PROCESSING_INSTRUCTION:
          break;
        default:
          return refuse("markup inside <" + element + ">");
      }
    }
  }

  std::optional<Value> leafValue(const std::string& element, const std::string& text) {
    if (element == "string") return Value(text);
    if (element == "true" || element == "false") {
      if (!trimmed(text).empty()) return fail("text inside <" + element + "/>");
      return Value(element == "true");
    }
    if (element == "integer") {
      auto i = parseInteger(text);
      if (!i) return fail("a bad <integer>");
      if (i->isNull())
        logLine("Value: an XML property list holds an <integer> past 64 bits (" + shownInLog(trimmed(text), 40) +
                "); its entry is dropped");
      return i;
    }
    if (element == "real") {
      if (auto d = parseReal(text)) return Value(*d);
      return fail("a bad <real>");
    }
    if (element == "date") {
      if (auto d = parseDate(text)) return Value(*d);
      return fail("a bad <date>");
    }
    if (element == "data") {
      if (auto d = parseBase64(text)) return Value(std::move(*d));
      return fail("bad base64 in <data>");
    }
    return fail("an unknown element <" + element + ">");
  }

  // Drops the entry of a leaf that cannot be kept: in a dictionary its key too.
  bool dropEntry() {
    if (stack_.empty()) return refuse("its only value was dropped");
    if (stack_.back().isDictionary && !stack_.back().key) return refuse("a value without a key");
    stack_.back().key.reset();
    return true;
  }

  bool endElement() {
    const std::string n = name();
    if (n == "plist") return true;
    if (stack_.empty() || (n == "dict") != stack_.back().isDictionary) return refuse("a misplaced </" + n + ">");
    Frame frame = std::move(stack_.back());
    stack_.pop_back();
    if (frame.key) return refuse("a key without a value");
    if (frame.isDictionary) {
      const Value& uid = frame.value["CF$UID"];
      if (frame.unsignedUid && frame.value.size() == 1 && uid.type() == Value::Type::Integer)
        return deliver(Value(Value::Uid{static_cast<uint64_t>(uid.integerValue())}));
      return deliver(Value::fromReadDictionary(std::move(frame.value.dictionary())));
    }
    return deliver(std::move(frame.value));
  }

  bool deliver(Value v) {
    if (stack_.empty()) {
      if (root_) return refuse("more than one value at the top");
      root_ = std::move(v);
      return true;
    }
    Frame& top = stack_.back();
    if (!top.isDictionary) {
      top.value.array().push_back(std::move(v));
      return true;
    }
    if (!top.key) return refuse("a value without a key");
    top.value.dictionary().insert_or_assign(std::move(*top.key), std::move(v));
    top.key.reset();
    return true;
  }

  QuietGenericErrors quiet_;  // outlives the reader, which reports while it is freed too
  std::unique_ptr<xmlTextReader, ReaderDeleter> reader_;
  std::vector<Frame> stack_;
  std::optional<Value> root_;
  bool seenPlist_ = false;
  std::string error_;
  const bool carriesControls_;
};

}  // namespace

std::optional<Value> XmlPlistReader::read(const void* bytes, size_t length) {
  if (!bytes) return std::nullopt;
  static const bool initialised = [] {
    xmlInitParser();
    return true;
  }();
  (void)initialised;
  const char* text = static_cast<const char*>(bytes);
  // Writers put white space or a byte-order mark before the declaration at
  // times; XML allows neither, libplist took both.
  size_t skip = length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
  while (skip < length && std::strchr(" \t\r\n", text[skip]) && text[skip] != '\0') ++skip;
  const std::string_view document(text + skip, length - skip);
  const std::string carried = carryControls(document);
  if (!carried.empty()) return Reader(true).run(carried.data(), carried.size());
  return Reader(false).run(document.data(), document.size());
}

}  // namespace platform
