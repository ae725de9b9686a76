#include "platform/BinaryPlistReader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Utf.h"

namespace platform {
namespace {

constexpr char kMagic[] = "bplist00";
constexpr size_t kMagicSize = sizeof kMagic - 1;
constexpr size_t kTrailerSize = 32;

// Shared references let a small file name the same container many times over;
// expanded into a tree, each use is a copy. A tree has fewer values than its
// file has bytes, and reuse within these bounds covers every file the app
// reads, while a hostile file cannot make millions of values.
constexpr size_t kMinValueBudget = size_t{1} << 16;
constexpr size_t kMaxValueBudget = size_t{1} << 20;
// Counting values does not bound the bytes: one 32 KB string named 32,768
// times by a 65 KB file would read as 1 GB. The bytes a read produces (each
// value's own size, and the characters and bytes of its strings, keys and
// data) stay under this. An unshared file of 1 MiB, the largest download,
// produces at most about 10 MiB; and a value of this size still writes back as
// XML (where an escaped character takes up to five bytes) within 80 MiB.
constexpr size_t kMaxProducedBytes = size_t{16} << 20;

class Reader {
 public:
  Reader(const uint8_t* bytes, size_t length) : p_(bytes), n_(length) {}

  std::optional<Value> run() {
    if (!readTrailer()) return std::nullopt;
    onPath_.assign(static_cast<size_t>(objectCount_), 0);
    budget_ = std::max(std::clamp(n_ * 16, kMinValueBudget, kMaxValueBudget), n_);
    std::optional<Value> top = object(top_, 0);
    if (top && top->isNull()) return fail("its only value was dropped");
    return top;
  }

 private:
  std::nullopt_t fail(const std::string& why) {
    logLine("Value: damaged binary property list: " + why);
    return std::nullopt;
  }

  uint64_t bigEndian(size_t pos, size_t width) const {
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i) v = (v << 8) | p_[pos + i];
    return v;
  }

  // Whether `bytes` bytes from `pos` lie inside the object area.
  bool fits(size_t pos, uint64_t bytes) const { return pos <= objectsEnd_ && bytes <= objectsEnd_ - pos; }

  bool readTrailer() {
    if (n_ < kMagicSize + 1 + kTrailerSize || std::memcmp(p_, kMagic, kMagicSize) != 0) {
      fail("too short or no header");
      return false;
    }
    const size_t t = n_ - kTrailerSize;
    offsetSize_ = p_[t + 6];
    refSize_ = p_[t + 7];
    objectCount_ = bigEndian(t + 8, 8);
    top_ = bigEndian(t + 16, 8);
    const uint64_t table = bigEndian(t + 24, 8);
    objectsEnd_ = t;
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) {
      fail("bad offset or reference size");
      return false;
    }
    if (objectCount_ == 0 || top_ >= objectCount_) {
      fail("bad object count or top object");
      return false;
    }
    if (table < kMagicSize || table > t || objectCount_ > (t - table) / offsetSize_) {
      fail("the offset table lies outside the file");
      return false;
    }
    table_ = static_cast<size_t>(table);
    return true;
  }

  // The start of object `ref`, or nullopt when the reference or its offset
  // points outside the objects.
  std::optional<size_t> offsetOf(uint64_t ref) {
    if (ref >= objectCount_) return fail("an object reference is out of range");
    uint64_t offset = bigEndian(table_ + static_cast<size_t>(ref) * offsetSize_, offsetSize_);
    if (offset < kMagicSize || offset >= objectsEnd_) return fail("an object offset is out of range");
    return static_cast<size_t>(offset);
  }

  // The element or byte count of the object whose marker is at `pos`; moves
  // `pos` past the marker and any extended count.
  std::optional<uint64_t> countAt(size_t& pos) {
    uint8_t info = p_[pos] & 0x0F;
    ++pos;
    if (info != 0x0F) return info;
    if (!fits(pos, 1) || (p_[pos] & 0xF0) != 0x10 || (p_[pos] & 0x0F) > 3) return fail("bad extended count");
    size_t width = size_t{1} << (p_[pos] & 0x0F);
    ++pos;
    if (!fits(pos, width)) return fail("truncated count");
    uint64_t count = bigEndian(pos, width);
    pos += width;
    return count;
  }

  // Whether `count` references from `pos` fit inside the object area.
  bool refsFit(size_t pos, uint64_t count) const { return count <= (objectsEnd_ - pos) / refSize_; }

  std::optional<std::string> text(size_t pos, uint8_t kind, uint64_t count) {
    if (kind == 0x5) {
      if (!fits(pos, count)) return fail("truncated string");
      if (!spendBytes(count)) return std::nullopt;
      std::string ascii(reinterpret_cast<const char*>(p_ + pos), static_cast<size_t>(count));
      // Other text is written as UTF-16; a byte over 127 here is damage.
      for (char c : ascii)
        if (static_cast<unsigned char>(c) > 0x7F) return fail("an ASCII string holds a byte over 127");
      return ascii;
    }
    if (count > (objectsEnd_ - pos) / 2) return fail("truncated string");
    if (!spendBytes(count * 3)) return std::nullopt;  // a unit gives at most 3 bytes of UTF-8
    return utf16ToUtf8(p_ + pos, static_cast<size_t>(count), /*bigEndian=*/true);
  }

  std::optional<std::string> key(uint64_t ref) {
    if (!spend()) return std::nullopt;
    auto pos = offsetOf(ref);
    if (!pos) return std::nullopt;
    uint8_t kind = p_[*pos] >> 4;
    if (kind != 0x5 && kind != 0x6) return fail("a dictionary key is not a string");
    auto count = countAt(*pos);
    if (!count) return std::nullopt;
    auto k = text(*pos, kind, *count);
    if (k && k->find('\0') != std::string::npos) return fail("a dictionary key holds a NUL character");
    return k;
  }

  bool spend() {
    if (budget_ == 0) {
      fail("shared references expand to too many values");
      return false;
    }
    --budget_;
    return spendBytes(sizeof(Value));
  }

  // Charges `bytes` of what the read produces before they are made.
  bool spendBytes(uint64_t bytes) {
    if (bytes > bytesLeft_) {
      fail(format("its values would take more than %zu MiB", kMaxProducedBytes >> 20));
      bytesLeft_ = 0;
      return false;
    }
    bytesLeft_ -= static_cast<size_t>(bytes);
    return true;
  }

  std::optional<Value> object(uint64_t ref, int depth) {
    if (!spend()) return std::nullopt;
    auto start = offsetOf(ref);
    if (!start) return std::nullopt;
    size_t pos = *start;
    const uint8_t marker = p_[pos];
    const uint8_t kind = marker >> 4, info = marker & 0x0F;
    switch (kind) {
      case 0x0:
        if (marker == 0x08 || marker == 0x09) return Value(marker == 0x09);
        return fail("unsupported simple object");
      case 0x1: {  // integer of 1, 2, 4 bytes (unsigned), 8 (signed) or 16 (signed, 128 bits)
        if (info > 4) return fail("bad integer size");
        size_t width = size_t{1} << info;
        if (!fits(pos + 1, width)) return fail("truncated integer");
        if (width <= 8) return Value(static_cast<long long>(static_cast<int64_t>(bigEndian(pos + 1, width))));
        return wideInteger(bigEndian(pos + 1, 8), bigEndian(pos + 9, 8));
      }
      case 0x2: {  // real: 4 or 8 bytes
        if (info != 2 && info != 3) return fail("bad real size");
        auto real = realAt(pos + 1, info);
        if (!real) return std::nullopt;
        return Value(*real);
      }
      case 0x3: {
        if (marker != 0x33) return fail("bad date");
        auto seconds = realAt(pos + 1, 3);
        if (!seconds) return std::nullopt;
        return Value(Value::Date{*seconds});
      }
      case 0x4: {
        auto count = countAt(pos);
        if (!count) return std::nullopt;
        if (!fits(pos, *count)) return fail("truncated data");
        if (!spendBytes(*count)) return std::nullopt;
        return Value(Value::Data(p_ + pos, p_ + pos + *count));
      }
      case 0x5:
      case 0x6: {
        auto count = countAt(pos);
        if (!count) return std::nullopt;
        auto s = text(pos, kind, *count);
        if (!s) return std::nullopt;
        return Value(std::move(*s));
      }
      case 0x8: {
        size_t width = size_t{info} + 1;
        if (width > 8) return fail("UID too wide");
        if (!fits(pos + 1, width)) return fail("truncated UID");
        return Value(Value::Uid{bigEndian(pos + 1, width)});
      }
      case 0xA:
      case 0xC:  // a set reads as an array
      case 0xD:
        return container(ref, pos, kind == 0xD, depth);
      default:
        return fail("unknown object type");
    }
  }

  // A 128-bit integer, as the format writes one past INT64_MAX: kept from
  // -2^63 to 2^64 - 1 (unsigned past INT64_MAX). Anything else cannot be kept:
  // a null value, which the container holding it drops.
  Value wideInteger(uint64_t high, uint64_t low) {
    if (high == 0) return Value(static_cast<unsigned long long>(low));
    if (high == UINT64_MAX && low >> 63) return Value(static_cast<long long>(static_cast<int64_t>(low)));
    logLine(
        format("Value: a binary property list holds an integer past 64 bits (0x%016llx%016llx); its entry is "
               "dropped",
               static_cast<unsigned long long>(high), static_cast<unsigned long long>(low)));
    return Value();
  }

  std::optional<double> realAt(size_t pos, uint8_t info) {
    size_t width = size_t{1} << info;
    if (!fits(pos, width)) return fail("truncated real");
    uint64_t bits = bigEndian(pos, width);
    if (width == 4) {
      uint32_t b32 = static_cast<uint32_t>(bits);
      float f;
      std::memcpy(&f, &b32, sizeof f);
      return double{f};
    }
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }

  // A container `depth` containers down (the top one is at 0).
  std::optional<Value> container(uint64_t ref, size_t pos, bool isDictionary, int depth) {
    if (depth >= Value::kMaxDepth) {
      logLine(format("Value: property list nested deeper than %d levels", Value::kMaxDepth));
      return std::nullopt;
    }
    auto count = countAt(pos);
    if (!count) return std::nullopt;
    const uint64_t refs = isDictionary ? *count * 2 : *count;
    if (*count > objectsEnd_ || !refsFit(pos, refs)) return fail("truncated container");
    // A container that holds itself, directly or further down, never ends.
    uint8_t& visiting = onPath_[static_cast<size_t>(ref)];
    if (visiting) return fail("an object contains itself");
    visiting = 1;
    std::optional<Value> result = isDictionary ? dictionary(pos, *count, depth) : array(pos, *count, depth);
    visiting = 0;
    return result;
  }

  std::optional<Value> array(size_t pos, uint64_t count, int depth) {
    Value::Array items;
    items.reserve(static_cast<size_t>(std::min<uint64_t>({count, budget_, bytesLeft_ / sizeof(Value)})));
    for (uint64_t i = 0; i < count; ++i) {
      auto item = object(bigEndian(pos + static_cast<size_t>(i) * refSize_, refSize_), depth + 1);
      if (!item) return std::nullopt;
      if (!item->isNull()) items.push_back(std::move(*item));
    }
    return Value(std::move(items));
  }

  std::optional<Value> dictionary(size_t pos, uint64_t count, int depth) {
    Value::Dictionary entries;
    const size_t values = pos + static_cast<size_t>(count) * refSize_;
    for (uint64_t i = 0; i < count; ++i) {
      auto k = key(bigEndian(pos + static_cast<size_t>(i) * refSize_, refSize_));
      if (!k) return std::nullopt;
      auto item = object(bigEndian(values + static_cast<size_t>(i) * refSize_, refSize_), depth + 1);
      if (!item) return std::nullopt;
      if (!item->isNull()) entries.insert_or_assign(std::move(*k), std::move(*item));
    }
    // A UID has a type of its own here: {"CF$UID": n} is a dictionary.
    return Value(std::move(entries));
  }

  const uint8_t* p_;
  size_t n_;
  size_t offsetSize_ = 0, refSize_ = 0;
  uint64_t objectCount_ = 0, top_ = 0;
  size_t table_ = 0, objectsEnd_ = 0;
  std::vector<uint8_t> onPath_;
  size_t budget_ = 0;
  size_t bytesLeft_ = kMaxProducedBytes;
};

}  // namespace

bool BinaryPlistReader::looksBinary(const void* bytes, size_t length) {
  return bytes && length >= kMagicSize && std::memcmp(bytes, kMagic, kMagicSize) == 0;
}

std::optional<Value> BinaryPlistReader::read(const void* bytes, size_t length) {
  if (!bytes) return std::nullopt;
  return Reader(static_cast<const uint8_t*>(bytes), length).run();
}

}  // namespace platform
