#pragma once
// One value type for property-list data: null, booleans, integers, reals,
// strings, data, dates, arrays, dictionaries and keyed-archive UIDs, read and
// written in the XML and binary forms by our own readers and writers, so that
// what is read writes back equal. Integers run from -2^63 to 2^64 - 1, as
// property lists keep them: past INT64_MAX they are unsigned. Accessors are
// tolerant the way the platform's number and string objects are: asking a
// string for its integer value parses it, asking a missing key gives a null
// value.

#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

class Value {
 public:
  // Arrays and dictionaries nested more than this many levels deep are
  // refused, in reading and in writing: no property list of
  // the app comes near it, and a hostile one would exhaust the stack. (XML
  // readers stop at 256 elements, so both forms share this smaller bound.)
  static constexpr int kMaxDepth = 200;

  enum class Type { Null, Boolean, Integer, Real, String, Data, Date, Array, Dictionary, Uid };
  using Array = std::vector<Value>;
  using Dictionary = std::map<std::string, Value>;
  using Data = std::vector<uint8_t>;
  struct Date {
    double secondsSince2001 = 0;  // the platform's reference date, 2001-01-01 UTC
    bool operator==(const Date&) const = default;
  };
  struct Uid {
    uint64_t index = 0;
    bool operator==(const Uid&) const = default;
  };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(int64_t{i}) {}
  Value(long i) : v_(int64_t{i}) {}
  Value(long long i) : v_(int64_t{i}) {}
  Value(unsigned i) : v_(int64_t{i}) {}
  // Past INT64_MAX the value is kept unsigned.
  Value(unsigned long i) : Value(static_cast<unsigned long long>(i)) {}
  Value(unsigned long long i);
  Value(double d) : v_(d) {}
  Value(float f) : v_(double{f}) {}
  Value(const char* s) : v_(std::string(s ? s : "")) {}
  Value(char* s) : Value(static_cast<const char*>(s)) {}
  // Any other pointer would silently become the boolean true.
  template <typename T>
  Value(T*) = delete;
  Value(std::string s) : v_(std::move(s)) {}
  Value(Data d) : v_(std::move(d)) {}
  Value(Date d) : v_(d) {}
  Value(Uid u) : v_(u) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Dictionary d) : v_(std::move(d)) {}

  Type type() const { return v_.index() == kUnsignedIndex ? Type::Integer : static_cast<Type>(v_.index()); }
  bool isNull() const { return type() == Type::Null; }
  bool isNumber() const { return type() == Type::Boolean || type() == Type::Integer || type() == Type::Real; }
  bool isString() const { return type() == Type::String; }
  bool isArray() const { return type() == Type::Array; }
  bool isDictionary() const { return type() == Type::Dictionary; }
  bool isData() const { return type() == Type::Data; }

  // Numeric views of numbers and numeric strings; 0 / false otherwise. An
  // integer past INT64_MAX gives integerValue() its 64 bits as a signed number,
  // as the platform's number objects do.
  bool boolValue() const;
  int intValue() const { return static_cast<int>(integerValue()); }
  int64_t integerValue() const;
  double doubleValue() const;
  float floatValue() const { return static_cast<float>(doubleValue()); }
  // The string itself, or the decimal text of a number; empty otherwise.
  std::string stringValue() const;

  // Typed access; an empty static value when the type differs.
  const std::string& asString() const;
  const Array& asArray() const;
  const Dictionary& asDictionary() const;
  const Data& asData() const;
  Date asDate() const;
  // A UID, also in the dictionary form {"CF$UID": n} that XML gives back.
  std::optional<uint64_t> asUid() const;
  // An integer that is not negative, all 64 bits of it; nullopt for a negative
  // integer and anything but an integer.
  std::optional<uint64_t> asUnsigned() const;

  // Mutable access; a value of another type (null included) becomes an empty
  // array or dictionary first.
  Array& array();
  Dictionary& dictionary();

  // Dictionary look-up: the value, or null when missing or not a dictionary.
  const Value* find(const std::string& key) const;
  const Value& operator[](const std::string& key) const;
  const Value& operator[](size_t index) const;
  // Elements of an array or entries of a dictionary; 0 otherwise.
  size_t size() const;
  // Whether the value can be written as a property list: no null anywhere in it.
  bool isPropertyList() const;

  bool operator==(const Value& other) const { return v_ == other.v_; }

  // Property-list (de)serialisation. Reading auto-detects XML and binary;
  // bad input gives nullopt and a log line, never a crash. The readers check
  // everything (BinaryPlistReader, XmlPlistReader); the writers
  // (BinaryPlistWriter, XmlPlistWriter) give back what they read. In XML a
  // dictionary that is exactly {"CF$UID": n} (XML's way of writing a UID) is
  // read as UID n; the binary form has a UID type, and its dictionaries stay
  // dictionaries. An integer outside -2^63 to 2^64 - 1 cannot be kept: either
  // reader drops it with its entry (a dictionary's key with it, an array's
  // element, the later ones moving up) and a log line, and refuses a file whose
  // top value it is.
  static std::optional<Value> fromPlistData(const void* bytes, size_t length);
  static std::optional<Value> fromFile(const std::string& path);
  // A dictionary just read from an XML property list: {"CF$UID": n} becomes UID n.
  static Value fromReadDictionary(Dictionary entries);
  std::string toXML() const;
  Data toBinary() const;
  enum class Format { XML, Binary };
  // Writes to a temporary file beside `path` and renames it into place, so an
  // interrupted write leaves the previous file intact.
  bool writeToFile(const std::string& path, Format format = Format::XML) const;

 private:
  // The last alternative holds only integers past INT64_MAX, so that each
  // integer has one form and equal integers compare equal.
  std::variant<std::monostate, bool, int64_t, double, std::string, Data, Date, Array, Dictionary, Uid, uint64_t> v_;
  static constexpr size_t kUnsignedIndex = 10;
};

// A compact one-line rendering for logs and test failures.
std::ostream& operator<<(std::ostream& out, const Value& value);

}  // namespace platform
