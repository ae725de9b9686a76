// Property-list values: tolerant accessors, XML and binary conversion that
// writes back what was read, files, and refusal of broken input.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Value.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using platform::Value;

namespace {

Value sampleValue() {
  Value::Dictionary d;
  d["bool"] = true;
  d["negative"] = -7;
  d["min"] = std::numeric_limits<long long>::min();
  d["max"] = std::numeric_limits<long long>::max();
  d["real"] = 0.1;
  d["text"] = "h\xC3\xA9llo <&> \"q\"";
  d["empty"] = "";
  d["data"] = Value::Data{0, 1, 2, 255, 0};
  d["date"] = Value::Date{-100.5};
  d["later"] = Value::Date{12345.25};
  d["uid"] = Value::Uid{3};
  d["list"] = Value::Array{1, "two", Value::Array{}, Value::Dictionary{{"k", false}}};
  return Value(d);
}

}  // namespace

// Text converts from either kind of C string; any other pointer is refused at
// compile time rather than becoming the boolean true.
static_assert(std::is_constructible_v<Value, const char*>);
static_assert(std::is_constructible_v<Value, char*>);
static_assert(!std::is_constructible_v<Value, int*>);
static_assert(!std::is_constructible_v<Value, const platform::Value*>);

TEST(Value, TolerantAccessorsReadNumbersAndStringsLikeThePlatform) {
  struct Case {
    Value value;
    bool b;
    int64_t i;
    double d;
    std::string s;
  };
  const std::vector<Case> cases = {
      {Value(), false, 0, 0, ""},
      {Value(true), true, 1, 1, "1"},
      {Value(42), true, 42, 42, "42"},
      {Value(-3.75), true, -3, -3.75, "-3.75"},
      {Value("  17 apples"), true, 17, 17, "  17 apples"},
      {Value("-0012"), true, -12, -12, "-0012"},
      {Value("3.5e2"), true, 3, 350, "3.5e2"},
      {Value("YES"), true, 0, 0, "YES"},
      {Value("no"), false, 0, 0, "no"},
      {Value("000"), false, 0, 0, "000"},
      {Value("99999999999999999999"), true, std::numeric_limits<int64_t>::max(), 1e20, "99999999999999999999"},
      {Value(Value::Array{1}), false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    EXPECT_EQ(c.value.boolValue(), c.b);
    EXPECT_EQ(c.value.integerValue(), c.i);
    EXPECT_DOUBLE_EQ(c.value.doubleValue(), c.d);
    EXPECT_EQ(c.value.stringValue(), c.s);
  }
}

TEST(Value, LookupsOnTheWrongTypeGiveEmptyValues) {
  Value v = sampleValue();
  EXPECT_TRUE(v["missing"].isNull());
  EXPECT_TRUE(v["text"]["nested"].isNull());
  EXPECT_TRUE(v["list"][99].isNull());
  EXPECT_EQ(v["list"][1].asString(), "two");
  EXPECT_TRUE(v["text"].asArray().empty());
  EXPECT_TRUE(v["list"].asDictionary().empty());
  EXPECT_EQ(v.find("missing"), nullptr);
  EXPECT_EQ(v["list"].size(), 4u);
  EXPECT_EQ(v["text"].size(), 0u);

  Value made;
  made.dictionary()["a"].array().push_back(1);
  EXPECT_EQ(made["a"][0].intValue(), 1);
}

TEST(Value, XmlAndBinaryRoundTripEveryType) {
  Value original = sampleValue();
  Value::Data binary = original.toBinary();
  ASSERT_FALSE(binary.empty());
  auto fromBinary = Value::fromPlistData(binary.data(), binary.size());
  ASSERT_TRUE(fromBinary);
  EXPECT_EQ(*fromBinary, original);

  std::string xml = original.toXML();
  ASSERT_NE(xml.find("<integer>-7</integer>"), std::string::npos);  // signed, not 2^64 - 7
  auto fromXml = Value::fromPlistData(xml.data(), xml.size());
  ASSERT_TRUE(fromXml);
  // A UID goes out as {"CF$UID": n} and comes back as the UID.
  EXPECT_NE(xml.find("<key>CF$UID</key>"), std::string::npos);
  EXPECT_EQ(*fromXml, original);
}

// What a reader gives, either writer writes so that it reads back equal: text
// holding U+0000 and the characters XML forbids, all 64 bits of UIDs and
// integers, dates far from 2001 and their fractions of a second, reals to the
// last bit.
TEST(Value, WhatIsReadIsWrittenBackEqualInEitherForm) {
  const std::vector<std::pair<const char*, Value>> cases = {
      {"NUL inside text", std::string("before\0after", 12)},
      {"NUL alone and a key beside it", Value::Dictionary{{"k", std::string(1, '\0')}}},
      {"non-characters and controls", "\xEF\xBF\xBE\xEF\xBF\xBF\x01\x1F\r\n\t]]>&<"},
      {"text past the basic plane", "\xF0\x9F\x8E\xB2 \xC3\xA9"},
      {"largest UID", Value::Uid{UINT64_MAX}},
      {"UID past 32 bits", Value::Uid{uint64_t{1} << 32}},
      {"UID 2^63", Value::Uid{uint64_t{1} << 63}},
      {"integers", Value::Array{INT64_MIN, INT64_MAX, -1, 0, 255, 256, 65536, 4294967296LL}},
      {"date in 1900", Value::Date{-3187296000.0}},
      {"date in 2100", Value::Date{3124137600.25}},
      {"date before year 0", Value::Date{-70000000000.5}},
      {"date past year 9999", Value::Date{400000000000.0}},
      {"fractions of a second", Value::Array{Value::Date{0.1}, Value::Date{-0.75}, Value::Date{1e9 + 0.123456789},
                                             Value::Date{-86400.001}, Value::Date{4503599627370495.5}}},
      {"reals", Value::Array{0.1, -0.0, 5e-324, 1.7976931348623157e308, -2.5e-300}},
      {"data", Value::Data{0, 0xFF, 0, 1}},
  };
  for (const auto& [what, original] : cases) {
    SCOPED_TRACE(what);
    const Value::Data binary = original.toBinary();
    ASSERT_FALSE(binary.empty());
    EXPECT_EQ(Value::fromPlistData(binary.data(), binary.size()), original);
    const std::string xml = original.toXML();
    ASSERT_FALSE(xml.empty());
    EXPECT_EQ(Value::fromPlistData(xml.data(), xml.size()), original) << xml;
  }
  // XML cannot hold a date that is not a number or has no exact second: the
  // write fails rather than changing it.
  testsupport::LogCapture log;
  EXPECT_TRUE(Value(Value::Date{std::numeric_limits<double>::quiet_NaN()}).toXML().empty());
  EXPECT_TRUE(Value(Value::Date{1e300}).toXML().empty());
  EXPECT_TRUE(Value(Value::Date{-1e-300}).toXML().empty());  // its fraction of a second rounds to 1
  EXPECT_TRUE(log.contains("a date that XML cannot hold exactly"));
  const Value::Data binary = Value(Value::Date{1e300}).toBinary();
  EXPECT_EQ(Value::fromPlistData(binary.data(), binary.size()), Value(Value::Date{1e300}));
}

// Integers from -2^63 to 2^64 - 1 keep their value through either reader and
// writer: past INT64_MAX unsigned, as the formats keep them (XML as the
// decimal text, binary as a 16-byte integer), never as the negative number of
// the same 64 bits.
TEST(Value, IntegersUpTo2To64Minus1KeepTheirValueInEitherForm) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
  struct Case {
    std::string text;
    Value value;
    uint8_t binaryMarker;  // the first byte of the top object
  };
  const Case cases[] = {
      {"18446744073709551615", Value(UINT64_MAX), 0x14},
      {"9223372036854775808", Value(uint64_t{1} << 63), 0x14},
      {"9223372036854775807", Value(INT64_MAX), 0x13},
      {"-9223372036854775808", Value(INT64_MIN), 0x13},
      {"-1", Value(-1), 0x13},
      {"255", Value(uint64_t{255}), 0x10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value.stringValue(), c.text);
    EXPECT_EQ(c.value.type(), Value::Type::Integer);
    const std::string written = head + "<integer>" + c.text + "</integer>\n</plist>\n";
    auto fromXml = Value::fromPlistData(written.data(), written.size());
    ASSERT_TRUE(fromXml);
    EXPECT_EQ(*fromXml, c.value);
    const std::string xml = fromXml->toXML();
    EXPECT_NE(xml.find("<integer>" + c.text + "</integer>"), std::string::npos) << xml;
    EXPECT_EQ(Value::fromPlistData(xml.data(), xml.size()), c.value);
    const Value::Data binary = fromXml->toBinary();
    ASSERT_GT(binary.size(), 8u);
    EXPECT_EQ(binary[8], c.binaryMarker);
    const auto fromBinary = Value::fromPlistData(binary.data(), binary.size());
    ASSERT_TRUE(fromBinary);
    EXPECT_EQ(*fromBinary, c.value);
    EXPECT_EQ(fromBinary->toXML(), xml);
  }
  // The numeric views: the double its value, the signed view its 64 bits.
  EXPECT_EQ(Value(UINT64_MAX).doubleValue(), 18446744073709551615.0);
  EXPECT_EQ(Value(UINT64_MAX).integerValue(), -1);
  EXPECT_TRUE(Value(UINT64_MAX).boolValue());
  EXPECT_EQ(Value(UINT64_MAX).asUnsigned(), UINT64_MAX);
  EXPECT_FALSE(Value(-1).asUnsigned());
  EXPECT_NE(Value(UINT64_MAX), Value(-1));
}

TEST(Value, UidAcceptsOnlyTheExactCfUidDictionary) {
  EXPECT_EQ(Value(Value::Uid{9}).asUid(), 9u);
  EXPECT_EQ(Value(Value::Dictionary{{"CF$UID", 4}}).asUid(), 4u);
  EXPECT_EQ(Value(Value::Dictionary{{"CF$UID", UINT64_MAX}}).asUid(), UINT64_MAX);
  EXPECT_FALSE(Value(Value::Dictionary{{"CF$UID", -1}}).asUid());
  EXPECT_FALSE(Value(Value::Dictionary{{"CF$UID", "4"}}).asUid());
  EXPECT_FALSE(Value(Value::Dictionary{{"CF$UID", 4}, {"other", 1}}).asUid());
  EXPECT_FALSE(Value(4).asUid());
}

TEST(Value, BrokenInputIsRefusedWithALogLine) {
  testsupport::LogCapture log;
  Value::Data binary = sampleValue().toBinary();
  std::string xml = sampleValue().toXML();

  EXPECT_FALSE(Value::fromPlistData(nullptr, 0));
  EXPECT_FALSE(Value::fromPlistData("", 0));
  EXPECT_FALSE(Value::fromPlistData("garbage that is no plist", 24));
  const std::string deep = "<plist version=\"1.0\">" + std::string(100000, '\0');
  EXPECT_FALSE(Value::fromPlistData(deep.data(), deep.size()));
  // Every truncation of the binary form, and a selection of the XML form.
  for (size_t n = 1; n < binary.size(); ++n) {
    EXPECT_FALSE(Value::fromPlistData(binary.data(), n)) << "binary prefix " << n;
  }
  // (XML cut after the root's closing tag still reads; stop before it.)
  for (size_t n = 1; n < xml.rfind("</dict>"); n += 7) {
    EXPECT_FALSE(Value::fromPlistData(xml.data(), n)) << "xml prefix " << n;
  }
  // Flipped bytes may still parse, but never crash.
  for (size_t i = 8; i < binary.size(); ++i) {
    Value::Data bad = binary;
    bad[i] ^= 0xA5;
    (void)Value::fromPlistData(bad.data(), bad.size());
  }
  EXPECT_NE(log.text().find("Value: not a property list"), std::string::npos);
}

TEST(Value, ExcessiveNestingIsRefused) {
  testsupport::LogCapture log;
  std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
  for (int i = 0; i < 5000; ++i) xml += "<array>";
  for (int i = 0; i < 5000; ++i) xml += "</array>";
  xml += "</plist>";
  EXPECT_FALSE(Value::fromPlistData(xml.data(), xml.size()));
  EXPECT_NE(log.text().find("nested deeper"), std::string::npos);
}

TEST(Value, BothFormsWriteAndReadExactlyTheDeepestNesting) {
  auto nested = [](int levels) {
    Value v("leaf");
    for (int i = 0; i < levels; ++i) v = Value(Value::Array{v});
    return v;
  };
  const Value deepest = nested(Value::kMaxDepth);
  const Value::Data binary = deepest.toBinary();
  const std::string xml = deepest.toXML();
  EXPECT_EQ(Value::fromPlistData(binary.data(), binary.size()), deepest);
  EXPECT_EQ(Value::fromPlistData(xml.data(), xml.size()), deepest);

  testsupport::LogCapture log;
  EXPECT_TRUE(nested(Value::kMaxDepth + 1).toBinary().empty());
  EXPECT_TRUE(nested(Value::kMaxDepth + 1).toXML().empty());
  EXPECT_TRUE(log.contains("nested deeper"));
}

TEST(Value, FilesAreWrittenAtomicallyAndReadInEitherForm) {
  testsupport::TempDir dir;
  Value v = sampleValue();
  std::string xmlPath = dir.file("v.plist"), binPath = dir.file("v.bplist");
  ASSERT_TRUE(v.writeToFile(xmlPath));
  ASSERT_TRUE(v.writeToFile(binPath, Value::Format::Binary));
  EXPECT_EQ(Value::fromFile(binPath), v);
  ASSERT_TRUE(Value::fromFile(xmlPath));
  EXPECT_EQ((*Value::fromFile(xmlPath))["list"], v["list"]);
  EXPECT_EQ((*Value::fromFile(xmlPath))["data"], v["data"]);

  // A value holding a null cannot be written, and the old file stays.
  Value withNull(Value::Dictionary{{"n", Value()}});
  EXPECT_FALSE(withNull.isPropertyList());
  EXPECT_FALSE(withNull.writeToFile(binPath, Value::Format::Binary));
  EXPECT_EQ(Value::fromFile(binPath), v);
  // No temporary files are left behind by successful or refused writes.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 2u);

  EXPECT_FALSE(Value::fromFile(dir.file("missing.plist")));
  EXPECT_FALSE(Value::fromFile(dir.write("empty.plist", "")));
  EXPECT_FALSE(Value::fromFile(dir.path()));  // a folder
}
