// The XML property-list reader: what libplist and other writers produce reads
// back exactly, and text that nests too deep, is not well-formed XML or is not
// a property list is refused with a log line.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Value.h"
#include "support/CpuTime.h"
#include "support/LogCapture.h"

using platform::Value;

namespace {

std::optional<Value> parse(const std::string& xml) { return Value::fromPlistData(xml.data(), xml.size()); }

const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

}  // namespace

TEST(XmlPlistReader, ReadsWhatWritersProduce) {
  const std::string xml =
      kHead +
      "<dict>\n"
      "\t<key>int</key><integer> -42 </integer>\n"
      "\t<key>big</key><integer>18446744073709551615</integer>\n"
      "\t<key>real</key><real>2.5e-3</real>\n"
      "\t<key>date</key><date>2001-01-02T00:00:01Z</date>\n"
      "\t<key>early</key><date>1999-12-31T23:59:59.5Z</date>\n"
      "\t<key>data</key><data>\n\tAAEC/w==\n\t</data>\n"
      "\t<key>yes</key><true/>\n"
      "\t<key>no</key><false></false>\n"
      "\t<key>&lt;&amp;&gt; &#233;</key><string><![CDATA[<raw>]]> &amp; \xE2\x9C\x93</string>\n"
      "\t<key>spaces</key><string>  two  </string>\n"
      "\t<key>empty</key><string/>\n"
      "\t<!-- a comment --><?pi ignored?>\n"
      "\t<key>list</key><array><dict/><array/><dict><key>CF$UID</key><integer>7</integer></dict></array>\n"
      "</dict>\n</plist>\n";
  auto v = parse(xml);
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)["int"], Value(-42));
  EXPECT_EQ((*v)["big"], Value(UINT64_MAX));  // unsigned, as the platform keeps it
  EXPECT_EQ((*v)["real"], Value(2.5e-3));
  EXPECT_EQ((*v)["date"], Value(Value::Date{86401}));
  EXPECT_EQ((*v)["early"], Value(Value::Date{-31622400.5}));
  EXPECT_EQ((*v)["data"], Value(Value::Data{0, 1, 2, 255}));
  EXPECT_EQ((*v)["yes"], Value(true));
  EXPECT_EQ((*v)["no"], Value(false));
  EXPECT_EQ((*v)["<&> \xC3\xA9"], Value("<raw> & \xE2\x9C\x93"));
  EXPECT_EQ((*v)["spaces"], Value("  two  "));
  EXPECT_EQ((*v)["empty"], Value(""));
  EXPECT_EQ((*v)["list"], Value(Value::Array{Value::Dictionary{}, Value::Array{}, Value::Uid{7}}));

  // A byte-order mark and white space before the declaration, as some writers
  // leave them, and a root value without <plist> around it.
  EXPECT_EQ(parse("\xEF\xBB\xBF \n" + xml), v);
  EXPECT_EQ(parse("<array><string>a</string></array>"), Value(Value::Array{"a"}));
  // Another encoding, when the declaration names it.
  EXPECT_EQ(parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>caf\xE9</string></plist>"),
            Value("caf\xC3\xA9"));
}

// Text that XML would change or refuse: carriage returns and control
// characters, which writers put into strings as they are, and text that is
// not UTF-8 at all.
TEST(XmlPlistReader, TextThatXmlCannotHoldSurvivesAWriteAndARead) {
  // With the private-use characters that carry control characters inside.
  const Value original(
      Value::Dictionary{{"name\x01", "line\r\nnext\ttab\x1F\x7F end"},
                        {"private \xEF\x9C\x80\xEF\x9C\x81\x01", "\xEF\x9C\x80\xEF\x9C\x80\xEF\x9C\x9F"}});
  const std::string xml = original.toXML();
  EXPECT_EQ(parse(xml), original) << xml;
  // U+0000, U+FFFE and U+FFFF are carried like the controls; text that is
  // not UTF-8 (only code can make it) is written as U+FFFD rather than making
  // the whole file unreadable.
  const Value unwritable(Value::Array{"bad \xFF\xC0 utf-8", "\xEF\xBF\xBF\xEF\xBF\xBE", std::string("a\0b", 3)});
  EXPECT_EQ(parse(unwritable.toXML()), Value(Value::Array{"bad \xEF\xBF\xBD\xEF\xBF\xBD utf-8",
                                                          "\xEF\xBF\xBF\xEF\xBF\xBE", std::string("a\0b", 3)}));
  // As another writer leaves them, raw.
  auto raw = parse(kHead +
                   "<dict><key>k\x02</key><string>a\x01"
                   "b</string></dict></plist>");
  ASSERT_TRUE(raw);
  EXPECT_EQ((*raw)["k\x02"], Value("a\x01"
                                   "b"));
}

TEST(XmlPlistReader, BadDocumentsAreRefusedWithALogLine) {
  std::string deep = kHead;
  for (int i = 0; i < 300000; ++i) deep += "<array>";
  for (int i = 0; i < 300000; ++i) deep += "</array>";
  deep += "</plist>";
  // libplist ends a tag at its first '>', quoted or not: a scan that skipped
  // quoted text would miss this nesting.
  std::string hidden = kHead + "<array a='>";
  for (int i = 0; i < 300000; ++i) hidden += "<array>";
  hidden += "'>";
  for (int i = 0; i <= 300000; ++i) hidden += "</array>";
  hidden += "</plist>";
  std::string justTooDeep = kHead;
  for (int i = 0; i <= Value::kMaxDepth; ++i) justTooDeep += "<array>";
  for (int i = 0; i <= Value::kMaxDepth; ++i) justTooDeep += "</array>";
  justTooDeep += "</plist>";
  const std::string key = kHead + "<dict><key>", value = "</key><true/></dict></plist>";
  struct Case {
    const char* what;
    std::string xml;
    const char* logged;
  };
  const std::string depth = platform::format("nested deeper than %d levels", Value::kMaxDepth);
  const std::vector<Case> cases = {
      {"300,000 nested arrays", deep, "not an XML property list"},
      {"one level too deep", justTooDeep, depth.c_str()},
      {"nesting inside a quoted attribute", hidden, "not an XML property list"},
      {"NUL character reference in a key", key + "a&#0;b" + value, "not an XML property list"},
      {"hexadecimal NUL reference in a key", key + "a&#x000;b" + value, "not an XML property list"},
      {"raw NUL in a key", key + std::string("a\0b", 3) + value, "a dictionary key holds a NUL character"},
      {"text that is not UTF-8", key + "CFBundle\xFF\xC0" + value, "not an XML property list"},
      {"UTF-8 of a surrogate", key + "\xED\xA0\x80" + value, "not an XML property list"},
      {"an entity of the document type",
       "<!DOCTYPE plist [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><plist><string>&e;</string></plist>",
       "not an XML property list: a DOCTYPE with an internal subset"},
      {"unclosed array", kHead + "<array><string>a</string></plist>", "not an XML property list"},
      {"key in an array", kHead + "<array><key>a</key></array></plist>", "misplaced <key>"},
      {"value without a key", kHead + "<dict><string>a</string></dict></plist>", "without a key"},
      {"key without a value", kHead + "<dict><key>a</key></dict></plist>", "without a value"},
      {"two top values", kHead + "<true/><false/></plist>", "more than one value"},
      {"unknown element", kHead + "<set/></plist>", "unknown element"},
      {"unknown element of a 40,000-byte name", kHead + "<" + std::string(40000, 's') + "/></plist>",
       "unknown element <sss"},
      {"element inside a string", kHead + "<string>a<b/></string></plist>", "markup inside"},
      {"text outside a value", kHead + "<array>loose</array></plist>", "text outside"},
      {"bad integer", kHead + "<integer>12x</integer></plist>", "bad <integer>"},
      {"integer past 64 bits, alone", kHead + "<integer>18446744073709551616</integer></plist>",
       "its only value was dropped"},
      {"bad real", kHead + "<real>one</real></plist>", "bad <real>"},
      {"bad date", kHead + "<date>2001-13-01T00:00:00Z</date></plist>", "bad <date>"},
      {"bad base64", kHead + "<data>AA*A</data></plist>", "bad base64"},
      {"text inside true", kHead + "<true>no</true></plist>", "text inside"},
      {"no value", kHead + "</plist>", "no complete value"},
  };
  for (const Case& c : cases) {
    testsupport::LogCapture log;
    EXPECT_FALSE(parse(c.xml)) << c.what;
    EXPECT_TRUE(log.contains(c.logged)) << c.what << "\n" << log.text();
    // A refusal quotes no more of the text than a short excerpt.
    for (const std::string& line : log.lines()) EXPECT_LE(line.size(), 300u) << c.what << "\n" << line.substr(0, 500);
  }
}

// An integer past what 64 bits hold (below -2^63 or from 2^64) cannot be kept:
// it is dropped with its entry and a log line, and the rest of the file reads.
TEST(XmlPlistReader, IntegersPast64BitsAreDroppedWithTheirEntry) {
  struct Case {
    const char* what;
    std::string body;
    Value expected;
  };
  const Case cases[] = {
      {"2^64 in a dictionary", "<dict><key>a</key><integer>18446744073709551616</integer><key>b</key><true/></dict>",
       Value::Dictionary{{"b", true}}},
      {"below -2^63 in an array", "<array><integer>-9223372036854775809</integer><string>x</string></array>",
       Value::Array{"x"}},
      {"a hundred digits, nested",
       "<array><dict><key>n</key><integer>" + std::string(100, '9') + "</integer></dict><integer>1</integer></array>",
       Value::Array{Value::Dictionary{}, 1}},
      {"the value of a CF$UID key",
       "<array><dict><key>CF$UID</key><integer>18446744073709551616</integer></dict></array>",
       Value::Array{Value::Dictionary{}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::LogCapture log;
    EXPECT_EQ(parse(kHead + c.body + "</plist>"), c.expected);
    EXPECT_EQ(log.countContaining("holds an <integer> past 64 bits"), 1) << log.text();
  }
}

// Past the range of a double, a real is 0 when its magnitude is below it and
// an infinity when above, each with its sign.
TEST(XmlPlistReader, RealsPastTheRangeOfADoubleReadAsZeroOrInfinity) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"0.000001e-400", 0.0},
      {"123456789e-420", 0.0},
      {"-0.5E-999999", -0.0},
      {"1e400", inf},
      {"-1e400", -inf},
      {"0.001e312", inf},
      {"5e-324", std::numeric_limits<double>::denorm_min()},
      {"+1e-99999999999999999999", 0.0},
      {"1e99999999999999999999", inf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = parse(kHead + "<real>" + c.text + "</real></plist>");
    ASSERT_TRUE(v);
    ASSERT_EQ(v->type(), Value::Type::Real);
    EXPECT_EQ(v->doubleValue(), c.value);
    EXPECT_EQ(std::signbit(v->doubleValue()), std::signbit(c.value));
  }
}

// An element of a property list has at most one attribute (<plist version>):
// more is refused before libxml2, which checks them pair by pair, parses the
// document. Attribute-like text elsewhere does not count.
TEST(XmlPlistReader, ElementsWithMoreThanOneAttributeAreRefusedBeforeParsing) {
  std::string many = kHead + "<dict";
  for (int i = 0; i < 40000; ++i) many += platform::format(" a%d=\"\"", i);
  many += "/></plist>";
  struct Case {
    const char* what;
    std::string xml;
    bool refused;
  };
  const Case cases[] = {
      {"40,000 attributes", many, true},
      {"two on <plist>", "<plist version=\"1.0\" a='1'><true/></plist>", true},
      {"two on a value", kHead + "<string a='1' b = \"x>y\">s</string></plist>", true},
      {"after a DOCTYPE whose identifier holds '>'",
       "<!DOCTYPE plist SYSTEM \"a>b\"><plist><array a=\"1\" b=\"2\"/></plist>", true},
      {"one on <plist>", kHead + "<true/></plist>", false},
      {"in text, a comment, CDATA and an instruction",
       kHead + "<array><string>a=1 b=2</string><!-- <x a='1' b='2'> --><?pi a='1' b='2'?>"
               "<string><![CDATA[<x a='1' b='2'>]]></string></array></plist>",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::LogCapture log;
    bool read = false;
    EXPECT_LT(testsupport::threadCpuTimeOf([&] { read = parse(c.xml).has_value(); }), std::chrono::seconds(1));
    EXPECT_EQ(read, !c.refused);
    EXPECT_EQ(log.contains("Value: not an XML property list: an element with more than 1 attribute"), c.refused)
        << log.text();
  }
}

// A property list never has a DOCTYPE with an internal subset, whose
// declarations libxml2 handles in time that grows with the square of their
// count: it is refused before parsing, wherever its '[' hides. The usual
// DOCTYPE line and its variants read. Text whose markup is not ASCII, which
// the checks before parsing cannot read, is refused too.
TEST(XmlPlistReader, ADoctypeWithAnInternalSubsetIsRefusedBeforeParsing) {
  std::string attributes = "<!DOCTYPE plist [<!ATTLIST plist";
  for (int i = 0; i < 20000; ++i) attributes += platform::format(" a%d CDATA \"\"", i);
  attributes += ">]><plist version=\"1.0\"><true/></plist>";
  auto utf16 = [](const std::string& text) {
    std::string out = "\xFF\xFE";
    for (char c : text) out += std::string{c, '\0'};
    return out;
  };
  const std::string kSubset = "not an XML property list: a DOCTYPE with an internal subset";
  const std::string kEncoding = "(a property list is read in UTF-8 or an ASCII-based encoding)";
  const std::string kBody = "<plist version=\"1.0\"><string>[x]</string></plist>";
  struct Case {
    const char* what;
    std::string xml;
    std::string logged;  // empty: read
  };
  const Case cases[] = {
      {"20,000 attribute declarations", attributes, kSubset},
      {"after the declaration, a comment and an instruction",
       "<?xml version=\"1.0\"?>\n<!-- <!DOCTYPE > --><?pi ?>\n<!DOCTYPE plist\n[\n]>" + kBody, kSubset},
      {"after the usual identifiers on two lines",
       "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\"\n\t'http://www.apple.com/DTDs/PropertyList-1.0.dtd' [ "
       "]>" +
           kBody,
       kSubset},
      {"after an identifier holding '>'", "<!DOCTYPE plist SYSTEM \"a>b\"[]>" + kBody, kSubset},
      {"in UTF-7", "<?xml version=\"1.0\" encoding=\"UTF-7\"?>+ADw-!DOCTYPE plist +AFsAXQA+-" + kBody,
       "not an XML property list: the encoding \"UTF-7\" " + kEncoding},
      {"in UTF-16", utf16("<!DOCTYPE plist []>" + kBody),
       "not an XML property list: text in UTF-16, UTF-32 or EBCDIC " + kEncoding},
      {"the usual DOCTYPE line", kHead + kBody.substr(kBody.find('>') + 1), ""},
      {"a DOCTYPE without identifiers", "<!DOCTYPE plist >" + kBody, ""},
      {"an identifier holding '['", "<!DOCTYPE plist PUBLIC '-//x//EN' \"a[b].dtd\">" + kBody, ""},
      {"a subset inside a comment", "<?xml version=\"1.0\"?><!-- <!DOCTYPE plist [ ]> --><!DOCTYPE plist>" + kBody, ""},
      {"an ASCII-based encoding", "<?xml version='1.0' encoding='windows-1252'?><!DOCTYPE plist>" + kBody, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::LogCapture log;
    std::optional<Value> read;
    EXPECT_LT(testsupport::threadCpuTimeOf([&] { read = parse(c.xml); }), std::chrono::seconds(1));
    if (c.logged.empty()) {
      EXPECT_EQ(read, Value("[x]"));
    } else {
      EXPECT_FALSE(read);
      EXPECT_TRUE(log.contains(c.logged)) << log.text();
    }
  }
}
