// The binary property-list reader: files laid out by hand with one fault
// each, nesting far past the stack, damaged archives, and every reader of
// property lists fed with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/KeyedArchiver.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "platform/Value.h"
#include "support/CpuTime.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using platform::KeyedArchiver;
using platform::KeyedUnarchiver;
using platform::Value;

namespace {

std::string bigEndian(uint64_t v, int width) {
  std::string out(static_cast<size_t>(width), '\0');
  for (int i = width - 1; i >= 0; --i, v >>= 8) out[static_cast<size_t>(i)] = static_cast<char>(v & 0xFF);
  return out;
}

// Lays out a binary property list by hand: the header, the encoded objects in
// order, the offset table and the trailer, so that a test can put one fault
// anywhere in it.
struct Bplist {
  std::vector<std::string> objects;
  int refSize = 1;
  int offsetSize = 2;
  uint64_t top = 0;
  // Trailer fields that a test may falsify.
  std::optional<uint64_t> objectCount, tableOffset;

  std::string ref(uint64_t r) const { return bigEndian(r, refSize); }
  static std::string marker(int kind, uint64_t count) {
    if (count < 15) return std::string(1, static_cast<char>(kind << 4 | static_cast<int>(count)));
    return std::string(1, static_cast<char>(kind << 4 | 0xF)) + "\x13" + bigEndian(count, 8);
  }
  uint64_t add(std::string encoded) {
    objects.push_back(std::move(encoded));
    return objects.size() - 1;
  }
  uint64_t ascii(const std::string& s) { return add(marker(0x5, s.size()) + s); }
  uint64_t array(const std::vector<uint64_t>& refs) {
    std::string o = marker(0xA, refs.size());
    for (uint64_t r : refs) o += ref(r);
    return add(o);
  }
  uint64_t dict(const std::vector<std::pair<uint64_t, uint64_t>>& entries) {
    std::string o = marker(0xD, entries.size());
    for (const auto& e : entries) o += ref(e.first);
    for (const auto& e : entries) o += ref(e.second);
    return add(o);
  }
  std::string build() const {
    std::string out = "bplist00";
    std::vector<uint64_t> offsets;
    for (const std::string& o : objects) {
      offsets.push_back(out.size());
      out += o;
    }
    const uint64_t table = out.size();
    for (uint64_t offset : offsets) out += bigEndian(offset, offsetSize);
    out += std::string(6, '\0');
    out += static_cast<char>(offsetSize);
    out += static_cast<char>(refSize);
    out += bigEndian(objectCount.value_or(objects.size()), 8);
    out += bigEndian(top, 8);
    out += bigEndian(tableOffset.value_or(table), 8);
    return out;
  }
};

std::optional<Value> parse(const std::string& bytes) { return Value::fromPlistData(bytes.data(), bytes.size()); }

// Arrays nested `depth` deep, each holding the next: about 9 bytes a level.
std::string nestedArrays(uint64_t depth) {
  Bplist p;
  p.refSize = 4;
  p.offsetSize = 4;
  for (uint64_t i = 0; i < depth; ++i) p.add(Bplist::marker(0xA, 1) + p.ref(i + 1));
  p.add(Bplist::marker(0xA, 0));
  return p.build();
}

}  // namespace

TEST(BinaryPlistReader, ReadsEveryKindOfObjectLaidOutByHand) {
  Bplist p;
  const uint64_t k1 = p.ascii("n"), k2 = p.ascii("u"), k3 = p.ascii("w"), k4 = p.ascii("r");
  const uint64_t big = p.add("\x14" + bigEndian(uint64_t(-1), 8) + bigEndian(uint64_t(-5), 8));  // 128-bit -5
  const uint64_t uid = p.add(std::string("\x81\x01\x02", 3));
  const uint64_t wide = p.add(Bplist::marker(0x6, 3) + std::string("\x00\xE9\xD8\x3D\xDE\x00", 6));  // é😀
  const uint64_t real = p.add("\x22" + bigEndian(0x3FC00000, 4));                                    // 1.5f
  p.top = p.dict({{k1, big}, {k2, uid}, {k3, wide}, {k4, real}});
  auto v = parse(p.build());
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)["n"], Value(-5));
  EXPECT_EQ((*v)["u"], Value(Value::Uid{0x102}));
  EXPECT_EQ((*v)["w"], Value("\xC3\xA9\xF0\x9F\x98\x80"));
  EXPECT_EQ((*v)["r"], Value(1.5));
}

// A 16-byte integer is a signed 128-bit number, which the format writes for
// values past INT64_MAX: kept from -2^63 to 2^64 - 1, dropped with its entry
// and a log line past that, while the rest of the file reads.
TEST(BinaryPlistReader, SixteenByteIntegersKeepTheirValueOrAreDropped) {
  struct Case {
    const char* what;  // the value in decimal, when it is kept
    uint64_t high, low;
    std::optional<Value> expected;  // nullopt: dropped
  };
  const Case cases[] = {
      {"18446744073709551615", 0, UINT64_MAX, Value(UINT64_MAX)},
      {"9223372036854775808", 0, uint64_t{1} << 63, Value(uint64_t{1} << 63)},
      {"5", 0, 5, Value(5)},
      {"-5", UINT64_MAX, uint64_t(-5), Value(-5)},
      {"-9223372036854775808", UINT64_MAX, uint64_t{1} << 63, Value(INT64_MIN)},
      {"2^64", 1, 0, std::nullopt},
      {"-2^63 - 1", UINT64_MAX, uint64_t(INT64_MAX), std::nullopt},
      {"-2^127", uint64_t{1} << 63, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bplist p;
    const uint64_t number = p.add("\x14" + bigEndian(c.high, 8) + bigEndian(c.low, 8));
    const uint64_t key = p.ascii("n"), other = p.ascii("x");
    const uint64_t list = p.array({number, other});
    p.top = p.dict({{key, number}, {other, list}});
    testsupport::LogCapture log;
    auto v = parse(p.build());
    ASSERT_TRUE(v);
    if (c.expected) {
      EXPECT_EQ(*v, Value(Value::Dictionary{{"n", *c.expected}, {"x", Value::Array{*c.expected, "x"}}}));
      EXPECT_EQ((*v)["n"].stringValue(), c.what);
    } else {
      EXPECT_EQ(*v, Value(Value::Dictionary{{"x", Value::Array{"x"}}}));
    }
    EXPECT_EQ(log.countContaining("holds an integer past 64 bits"), c.expected ? 0 : 2) << log.text();
    // Alone at the top, a value that cannot be kept leaves nothing to read.
    p.top = number;
    EXPECT_EQ(parse(p.build()).has_value(), c.expected.has_value());
  }
}

// The binary form has a UID type of its own: a dictionary whose one key is
// "CF$UID" stays a dictionary, written back as one; the archive readers still
// take it for the UID it stands for, as they take XML's.
TEST(BinaryPlistReader, ADictionaryOfOneCfUidKeyStaysADictionary) {
  Bplist p;
  const uint64_t key = p.ascii("CF$UID"), one = p.add("\x10\x01");
  p.top = p.dict({{key, one}});
  auto v = parse(p.build());
  ASSERT_TRUE(v);
  EXPECT_EQ(v->type(), Value::Type::Dictionary);
  EXPECT_EQ(v->asUid(), 1u);
  const Value dictionary(Value::Dictionary{{"CF$UID", 7}});
  const Value::Data written = dictionary.toBinary();
  EXPECT_EQ(Value::fromPlistData(written.data(), written.size()), dictionary);
}

TEST(BinaryPlistReader, DamagedLayoutsAreRefusedWithALogLine) {
  struct Case {
    const char* what;
    std::function<void(Bplist&)> damage;
  };
  // Each case starts from {"k": ["v"]} and breaks one thing.
  const std::vector<Case> cases = {
      {"object count past the offset table", [](Bplist& p) { p.objectCount = 1000; }},
      {"object count of zero", [](Bplist& p) { p.objectCount = 0; }},
      {"top object out of range", [](Bplist& p) { p.top = 99; }},
      {"offset table past the end", [](Bplist& p) { p.tableOffset = 1u << 30; }},
      {"offset table inside the header", [](Bplist& p) { p.tableOffset = 3; }},
      {"offset size of zero", [](Bplist& p) { p.offsetSize = 0; }},
      {"reference to a missing object", [](Bplist& p) { p.objects[2] = Bplist::marker(0xA, 1) + p.ref(77); }},
      {"array longer than the file", [](Bplist& p) { p.objects[2] = Bplist::marker(0xA, 200) + p.ref(1); }},
      {"extended count with a 16-byte integer",
       [](Bplist& p) { p.objects[2] = std::string("\xAF\x14", 2) + std::string(16, '\xFF'); }},
      {"string longer than the file", [](Bplist& p) { p.objects[1] = Bplist::marker(0x5, 1u << 20) + "v"; }},
      {"UTF-16 string longer than the file",
       [](Bplist& p) { p.objects[1] = Bplist::marker(0x6, uint64_t(1) << 62) + "v"; }},
      {"key that is a number", [](Bplist& p) { p.objects[0] = "\x10\x07"; }},
      {"key with a NUL inside", [](Bplist& p) { p.objects[0] = Bplist::marker(0x5, 3) + std::string("a\0b", 3); }},
      {"key with a NUL inside, UTF-16",
       [](Bplist& p) { p.objects[0] = Bplist::marker(0x6, 2) + std::string("\0a\0\0", 4); }},
      {"array holding itself", [](Bplist& p) { p.objects[2] = Bplist::marker(0xA, 1) + p.ref(2); }},
      {"dictionary holding itself", [](Bplist& p) { p.objects[2] = Bplist::marker(0xA, 1) + p.ref(3); }},
      {"ASCII string with a byte over 127", [](Bplist& p) { p.objects[1] = Bplist::marker(0x5, 2) + "v\xFF"; }},
      {"null object", [](Bplist& p) { p.objects[1] = std::string(1, '\0'); }},
      {"unknown type", [](Bplist& p) { p.objects[1] = "\x70"; }},
      {"UID wider than 8 bytes", [](Bplist& p) { p.objects[1] = "\x8F" + std::string(16, '\1'); }},
      {"real of 2 bytes", [](Bplist& p) { p.objects[1] = "\x21\x00\x00"; }},
      {"date of 4 bytes", [](Bplist& p) { p.objects[1] = "\x32\x00\x00\x00\x00"; }},
  };
  for (const Case& c : cases) {
    Bplist p;
    p.ascii("k");
    p.ascii("v");
    p.array({1});
    p.top = p.dict({{0, 2}});
    ASSERT_TRUE(parse(p.build())) << "undamaged";
    c.damage(p);
    testsupport::LogCapture log;
    EXPECT_FALSE(parse(p.build())) << c.what;
    EXPECT_TRUE(log.contains("Value: ")) << c.what;
  }
}

TEST(BinaryPlistReader, SharedReferencesCannotExpandWithoutBound) {
  // Each array holds the next one twice: 2^60 arrays once expanded.
  Bplist p;
  for (uint64_t i = 0; i < 60; ++i) p.array({i + 1, i + 1});
  p.add(Bplist::marker(0xA, 0));
  testsupport::LogCapture log;
  EXPECT_FALSE(parse(p.build()));
  EXPECT_TRUE(log.contains("too many values"));
}

// A 65 KB file that names one 32 KB string or data object 32,768 times would
// read as 1 GB: the read stops at the byte budget, at once. Shared objects
// within it still read, each copy whole.
TEST(BinaryPlistReader, SharedReferencesCannotExpandPastTheByteBudget) {
  for (int kind : {0x5, 0x4}) {
    SCOPED_TRACE(kind == 0x5 ? "string" : "data");
    Bplist p;
    p.refSize = 2;
    p.offsetSize = 4;
    const uint64_t big = p.add(Bplist::marker(kind, 32768) + std::string(32768, 'x'));
    p.top = p.array(std::vector<uint64_t>(32768, big));
    const std::string file = p.build();
    ASSERT_LT(file.size(), 100000u);
    testsupport::LogCapture log;
    bool expanded = true;
    // A generous bound on this thread's processor time: 1 GB took minutes.
    EXPECT_LT(testsupport::threadCpuTimeOf([&] { expanded = parse(file).has_value(); }), std::chrono::seconds(10));
    EXPECT_FALSE(expanded);
    EXPECT_TRUE(log.contains("its values would take more than 16 MiB")) << log.text();

    Bplist within;
    within.refSize = 2;
    within.offsetSize = 4;
    const uint64_t shared = within.add(Bplist::marker(kind, 32768) + std::string(32768, 'x'));
    within.top = within.array(std::vector<uint64_t>(400, shared));  // 12.5 MiB
    auto read = parse(within.build());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 400u);
    EXPECT_EQ((*read)[399], (*read)[0]);
  }
}

// 100,000 nested arrays in about 900 KB: deep enough that following the
// nesting recursively overflows the stack.
TEST(BinaryPlistReader, NestingFarPastTheStackIsRefusedByEveryReader) {
  const std::string deep = nestedArrays(100000);
  ASSERT_GT(deep.size(), 800000u);
  testsupport::LogCapture log;
  EXPECT_FALSE(parse(deep));
  EXPECT_TRUE(log.contains(platform::format("nested deeper than %d levels", Value::kMaxDepth)));

  testsupport::TempDir dir;
  EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithFile(dir.write("archive", deep)));

  testsupport::ScopedAppHome home;
  const std::string defaults = platform::Paths::userDefaultsFile();
  ASSERT_TRUE(platform::writeFileAtomically(defaults, deep.data(), deep.size()));
  auto& userDefaults = platform::UserDefaults::standardUserDefaults();
  userDefaults.reloadFromDisk();
  EXPECT_TRUE(userDefaults.dictionaryRepresentation().empty());
  // The damaged file is kept aside, byte for byte.
  auto aside = platform::readFileBytes(defaults + ".corrupt");
  ASSERT_TRUE(aside);
  EXPECT_EQ(std::string(aside->begin(), aside->end()), deep);
}

// A saved game's archive with any byte of its offset table changed in any way:
// read or refused, never a crash or an abort.
TEST(BinaryPlistReader, EveryChangeToAnArchiveOffsetTableIsReadOrRefused) {
  // Laid out as a saved game is: sixteen squares, player and throw, four seats
  // of a NUL-terminated name, theme and player type, first-seat code and seat.
  Value::Data record(432);
  for (size_t piece = 0; piece < 16; ++piece)
    record[piece * 4] = static_cast<uint8_t>(211 + piece / 4 * 10 + piece % 4);
  for (size_t seat = 0; seat < 4; ++seat) {
    const std::string name = "Player " + std::to_string(seat + 1);
    std::copy(name.begin(), name.end(), record.begin() + 72 + static_cast<long>(seat * 88));
    record[72 + seat * 88 + 84] = seat == 0 ? 1 : 2;
  }
  std::copy_n("0sIf", 4, record.begin() + 424);
  const Value::Data archive = KeyedArchiver::archivedDataWithRootObject(record);
  const size_t trailer = archive.size() - 32;
  const int offsetSize = archive[trailer + 6];
  uint64_t table = 0, count = 0;
  for (int i = 0; i < 8; ++i) {
    count = count << 8 | archive[trailer + 8 + static_cast<size_t>(i)];
    table = table << 8 | archive[trailer + 24 + static_cast<size_t>(i)];
  }
  testsupport::LogCapture log;
  size_t refused = 0;
  for (size_t at = table; at < table + count * static_cast<uint64_t>(offsetSize); ++at) {
    for (int x = 1; x < 256; ++x) {
      Value::Data damaged = archive;
      damaged[at] ^= static_cast<uint8_t>(x);
      if (!KeyedUnarchiver::unarchiveObjectWithData(damaged)) ++refused;
    }
  }
  EXPECT_GT(refused, 0u);
}
