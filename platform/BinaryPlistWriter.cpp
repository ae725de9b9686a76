/*
 * Turns a Value into binary property-list bytes in two passes. Writer::run walks the value depth
 * first through add. Each object gets the next index in objects_ in the order it is visited, and a
 * container takes its slot before its children, so the top object is index 0. Leaves are encoded
 * at once by leafBytes, and small ones are shared through leaves_. layOut then writes the header,
 * the objects in index order, the offset table and the trailer. If add fails on a null value or on
 * nesting that is too deep, run returns an empty vector.
 */
#include "platform/BinaryPlistWriter.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/Log.h"
#include "platform/Utf.h"

namespace platform {
namespace {

// Leaves up to this size are written once however often they occur: keys and
// class names repeat throughout an archive, long texts seldom do.
constexpr size_t kSharedLeafBytes = 256;

// The fewest of 1, 2, 4 or 8 bytes that hold `value`.
size_t widthOf(uint64_t value) {
  // Example: 300 is over 0xFF but not over 0xFFFF, so it takes 2 bytes.
  if (value <= 0xFF) return 1;
  if (value <= 0xFFFF) return 2;
  if (value <= 0xFFFFFFFF) return 4;
  return 8;
}

// Turns a byte width into the exponent kept in an integer marker's low nibble: 1→0, 2→1, 4→2, and
// any other width→3.
size_t log2Of(size_t width) { return width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3; }

void appendBigEndian(std::string& out, uint64_t value, size_t width) {
  // Most significant byte first, keeping only the low `width` bytes: 0x1234 at width 2 gives 0x12
  // 0x34.
  for (size_t i = width; i-- > 0;) out += static_cast<char>(value >> (8 * i));
}

// A marker of `kind` with its count: in the marker up to 14, else an integer
// object after it.
void appendMarker(std::string& out, uint8_t kind, uint64_t count) {
  // Example: a 20-byte ASCII string does not fit in the nibble, so it gets marker 0x5F, then
  // integer marker 0x10 and the byte 0x14.
  if (count < 15) {
    out += static_cast<char>(kind << 4 | count);
    return;
  }
  out += static_cast<char>(kind << 4 | 0x0F);
  const size_t width = widthOf(count);
  out += static_cast<char>(0x10 | log2Of(width));
  appendBigEndian(out, count, width);
}

void appendDouble(std::string& out, uint8_t marker, double value) {
  uint64_t bits;
  // Copies the double's bit pattern into an integer, so the value is written bit for bit, NaN
  // payloads included.
  std::memcpy(&bits, &value, sizeof bits);
  out += static_cast<char>(marker);
  appendBigEndian(out, bits, 8);
}

// ASCII text as it is; any other as UTF-16 (a byte that is not UTF-8 becomes
// U+FFFD), so a NUL or any other character survives.
void appendString(std::string& out, const std::string& text) {
  bool ascii = true;
  // A single byte of 0x80 or more sends the whole string to UTF-16.
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    appendMarker(out, 0x5, text.size());
    out += text;
    return;
  }
  std::u16string units;
  units.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Utf8Sequence sequence = utf8SequenceAt(text, i);
    const uint32_t c = sequence.valid ? sequence.codePoint : 0xFFFD;
    i += sequence.length;
    if (c >= 0x10000) {
      // Code points past the BMP become surrogate pairs. U+1F600 gives 0xF600, which splits into
      // 0xD83D and 0xDE00.
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(c);
    }
  }
  // The count in the marker is UTF-16 units, not bytes.
  appendMarker(out, 0x6, units.size());
  for (char16_t unit : units) appendBigEndian(out, unit, 2);
}

std::string leafBytes(const Value& value) {
  std::string out;
  switch (value.type()) {
    case Value::Type::Boolean:
      out += static_cast<char>(value.boolValue() ? 0x09 : 0x08);
      break;
    case Value::Type::Integer: {
      const int64_t i = value.integerValue();
      // Values above INT64_MAX can be held only as unsigned. The reader is documented to accept
      // them up to 2^64 − 1.
      if (auto u = value.asUnsigned(); u && *u > static_cast<uint64_t>(INT64_MAX)) {
        // Past INT64_MAX: 16 bytes, a signed 128-bit number whose high half is 0.
        out += static_cast<char>(0x14);
        appendBigEndian(out, 0, 8);
        appendBigEndian(out, *u, 8);
        break;
      }
      // 1, 2 and 4 bytes are unsigned; 8 bytes signed.
      const size_t width = i < 0 ? 8 : widthOf(static_cast<uint64_t>(i));
      out += static_cast<char>(0x10 | log2Of(width));
      appendBigEndian(out, static_cast<uint64_t>(i), width);
      break;
    }
    case Value::Type::Real:
      appendDouble(out, 0x23, value.doubleValue());
      break;
    case Value::Type::Date:
      appendDouble(out, 0x33, value.asDate().secondsSince2001);
      break;
    case Value::Type::Data: {
      const Value::Data& data = value.asData();
      appendMarker(out, 0x4, data.size());
      out.append(reinterpret_cast<const char*>(data.data()), data.size());
      break;
    }
    case Value::Type::String:
      appendString(out, value.asString());
      break;
    case Value::Type::Uid: {
      // A UID marker's low nibble is the byte count minus one, not a log2 as with integers. Index
      // 5 gives 0x80 0x05.
      const uint64_t index = *value.asUid();
      const size_t width = widthOf(index);
      out += static_cast<char>(0x80 | (width - 1));
      appendBigEndian(out, index, width);
      break;
    }
    // Null and containers produce no bytes here, because add deals with them before calling
    // leafBytes.
    default:
      break;
  }
  return out;
}

// The Writer is built fresh by write() for each call, because objects_ and leaves_ only grow.
class Writer {
 public:
  std::vector<uint8_t> run(const Value& value) {
    if (!add(value, 0)) return {};
    return layOut();
  }

 private:
  struct Object {
    std::string leaf;            // a leaf's bytes, or empty for a container
    bool isDictionary = false;   // containers: keys' references, then the values'
    std::vector<uint64_t> refs;  // containers: the objects they hold
    bool isContainer = false;
  };

  // Returns the index of the object in objects_, or nullopt after logging why the value cannot be
  // written.
  std::optional<uint64_t> add(const Value& value, int depth) {
    switch (value.type()) {
      case Value::Type::Null:
        logLine("Value: a null value cannot be written to a property list");
        return std::nullopt;
      case Value::Type::Array:
      case Value::Type::Dictionary:
        return addContainer(value, depth);
      default:
        return addLeaf(leafBytes(value));
    }
  }

  uint64_t addLeaf(std::string bytes) {
    // Leaves are matched on their exact encoded bytes. A key and a string value with the same text
    // therefore share one object, while 1 and true do not.
    const bool shared = bytes.size() <= kSharedLeafBytes;
    if (shared) {
      auto found = leaves_.find(bytes);
      if (found != leaves_.end()) return found->second;
    }
    const uint64_t index = objects_.size();
    if (shared) leaves_.emplace(bytes, index);
    objects_.push_back(Object{std::move(bytes), false, {}, false});
    return index;
  }

  std::optional<uint64_t> addContainer(const Value& value, int depth) {
    // The top container is depth 0, so at most kMaxDepth container levels are accepted.
    if (depth >= Value::kMaxDepth) {
      logLine(format("Value: value nested deeper than %d levels", Value::kMaxDepth));
      return std::nullopt;
    }
    // The parent's slot is taken before its children's. The refs are stored by index only at the
    // end, because the recursive adds may reallocate objects_.
    const uint64_t index = objects_.size();
    objects_.push_back(Object{{}, value.isDictionary(), {}, true});
    std::vector<uint64_t> refs;
    if (value.isArray()) {
      refs.reserve(value.size());
      for (const Value& item : value.asArray()) {
        auto ref = add(item, depth + 1);
        if (!ref) return std::nullopt;
        refs.push_back(*ref);
      }
    } else {
      // A dictionary holds all key refs first and then all value refs: key i is at i and its value
      // at size + i.
      refs.resize(value.size() * 2);
      size_t i = 0;
      for (const auto& [key, item] : value.asDictionary()) {
        std::string keyBytes;
        // Keys go through addLeaf like any other string, so a key that repeats across dictionaries
        // is written once.
        appendString(keyBytes, key);
        refs[i] = addLeaf(std::move(keyBytes));
        auto ref = add(item, depth + 1);
        if (!ref) return std::nullopt;
        refs[value.size() + i] = *ref;
        ++i;
      }
    }
    objects_[index].refs = std::move(refs);
    return index;
  }

  std::vector<uint8_t> layOut() {
    // objects_ is not empty here because add succeeded. The largest index sets the ref width: 300
    // objects give index 299, so 2 bytes.
    const size_t refSize = widthOf(objects_.size() - 1);
    std::string out = "bplist00";
    std::vector<uint64_t> offsets;
    offsets.reserve(objects_.size());
    for (const Object& object : objects_) {
      offsets.push_back(out.size());
      if (!object.isContainer) {
        out += object.leaf;
        continue;
      }
      const uint64_t count = object.isDictionary ? object.refs.size() / 2 : object.refs.size();
      appendMarker(out, object.isDictionary ? 0xD : 0xA, count);
      for (uint64_t ref : object.refs) appendBigEndian(out, ref, refSize);
    }
    const uint64_t table = out.size();
    // Every offset is below the table's own position, so its width fits them all.
    const size_t offsetSize = widthOf(table);
    for (uint64_t offset : offsets) appendBigEndian(out, offset, offsetSize);
    // Writes the 32-byte trailer: six unused bytes, then the offset width, the ref width, the
    // object count, the top index and the table's offset, the last three as 8 bytes each.
    out.append(6, '\0');
    out += static_cast<char>(offsetSize);
    out += static_cast<char>(refSize);
    appendBigEndian(out, objects_.size(), 8);
    appendBigEndian(out, 0, 8);  // the top object is the first
    appendBigEndian(out, table, 8);
    return std::vector<uint8_t>(out.begin(), out.end());
  }

  std::vector<Object> objects_;
  std::unordered_map<std::string, uint64_t> leaves_;
};

}  // namespace

std::vector<uint8_t> BinaryPlistWriter::write(const Value& value) { return Writer().run(value); }

}  // namespace platform
