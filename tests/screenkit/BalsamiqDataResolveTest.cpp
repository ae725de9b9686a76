// Custom data of layout controls: unescaping, the record and callbacks it
// gives, bounded counts and delays, per-language font sizes, and the
// downloaded language table (read only for a version above 0, refused unless
// it is a table of texts by language).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "BalsamiqControlData.h"
#include "BalsamiqDataResolve.h"
#include "BalsamiqReaderDelegate.h"
#include "CCBalsamiqLayer.h"
#include "LayoutPackage.h"
#include "platform/Paths.h"
#include "platform/Value.h"
#include "support/LogCapture.h"

using platform::Value;

namespace {

// Records each delegate callback as one text line, "link <link> <name>" or "ad <id> <name>", so a
// test can compare both the calls and their order as a vector.
class Screen : public BalsamiqReaderDelegate {
 public:
  void onLinkPathData(const std::string& link, const std::string& name) override {
    calls.push_back("link " + link + " " + name);
  }
  void onAdmobIDData(const std::string& admobID, const std::string& name) override {
    calls.push_back("ad " + admobID + " " + name);
  }
  std::vector<std::string> calls;
};

// Writes the language table of a version into the documents folder.
void writeLanguageTable(int version, const std::string& xml) {
  // languageTablePath gives where the resolver looks for a version's table; the test creates the
  // folders above that path and writes the text there.
  const std::string path = BalsamiqDataResolve::languageTablePath(version);
  // The folder is everything before the last '/'; with no '/', find_last_of gives npos and
  // substr(0, npos) returns the whole path.
  const std::string folder = path.substr(0, path.find_last_of('/'));
  std::filesystem::create_directories(folder);
  // The temporary ofstream is flushed and closed at the end of the statement, so the file is
  // complete before the resolver reads it.
  std::ofstream(path) << xml;
}

// Serialises a Value as property-list XML, the form in which the tests write language table files.
std::string plist(const Value& value) { return value.toXML(); }

class BalsamiqDataResolveTest : public ::testing::Test {
 protected:
  // The version and the loaded language table belong to one shared instance, so they are reset
  // before and after every test; otherwise a table loaded in one test could answer for another.
  void SetUp() override {
    package.emplace(std::vector<std::string>{"de", "en"});
    BalsamiqDataResolve::setVersion(0);
    BalsamiqDataResolve::instance()->setLanguagePlist(std::nullopt);
  }
  // Resets the same shared state as SetUp, then drops the package last.
  void TearDown() override {
    BalsamiqDataResolve::setVersion(0);
    BalsamiqDataResolve::instance()->setLanguagePlist(std::nullopt);
    package.reset();
  }

  // Resolves text for a control named button_play with this test's Screen as delegate, so every
  // callback carries that name; the language defaults to "de".
  BalsamiqResolveData resolve(const std::string& text, const std::optional<std::string>& language = "de") {
    BalsamiqResolveData data;
    BalsamiqDataResolve::instance()->getResolveData(&data, text, "button_play", language, &screen);
    return data;
  }

  std::optional<screenkittest::LayoutPackage> package;
  // Lives for the whole test, so a case table must clear its calls between cases.
  Screen screen;
};

TEST_F(BalsamiqDataResolveTest, UnescapesOnlyTheSevenDoubleEscapes) {
  // From the pairs, %253C, %253E, %253A, %253F, %253D and %252C become < > : ? = , and %250D is
  // dropped; the last pair shows that single escapes, %2520 and lower-case %253c pass through
  // untouched.
  const std::pair<const char*, const char*> cases[] = {
      {"%253CDATA%253E%253C/DATA%253E", "<DATA></DATA>"},
      {"a%253Ab%253Fc%253Dd%252Ce", "a:b?c=d,e"},
      {"line%250D", "line"},
      {"%2520 %253c %20", "%2520 %253c %20"},  // anything else stays
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(BalsamiqDataResolve::getrReplaceGarbled(text), expected) << text;
  }
}

// Each case lists the record fields it expects, where 0 and an empty optional mean the field was
// never set.
TEST_F(BalsamiqDataResolveTest, FillsTheRecordFromKeysAnywhereOnceThereIsData) {
  struct Case {
    const char* what;
    std::string text;
    int angle, ani, fontSize, fontLocalizableSize, delayTime;
    std::optional<std::string> color;
    std::vector<std::string> calls;
  };
  // Keys count only once some DATA element exists, but then they may sit anywhere, even outside
  // DATA, and a later key overrides an earlier one. Numbers take their leading integer: 90.5 gives
  // 90, " 3s" gives 3, and "x12" gives 0. ANI and DELAYTIME are capped at their constants, and a
  // FONTSIZE of -4 gives 0. Every LINK callback comes before every ADMOBID callback, across both
  // DATA elements.
  const Case cases[] = {
      {"no DATA element", "<R><ANI>4</ANI><LINK>x</LINK></R>", 0, 0, 0, 0, 0, {}, {}},
      {"not XML", "<DATA><ANI>4</DATA>", 0, 0, 0, 0, 0, {}, {}},
      {"document type refused", "<!DOCTYPE DATA><DATA><ANI>4</ANI></DATA>", 0, 0, 0, 0, 0, {}, {}},
      {"key outside DATA", "<R><DATA/><ANI>3</ANI></R>", 0, 3, 0, 0, 0, {}, {}},
      {"second ANI wins", "<DATA><ANI>3</ANI><ANI>5</ANI></DATA>", 0, 5, 0, 0, 0, {}, {}},
      {"leading integers",
       "<DATA><ANGLE>90.5</ANGLE><FONTSIZE>x12</FONTSIZE><DELAYTIME> 3s</DELAYTIME></DATA>",
       90,
       0,
       0,
       0,
       3,
       {},
       {}},
      {"bounded counts and sizes",
       "<DATA><ANI>99999</ANI><FONTSIZE>-4</FONTSIZE><DELAYTIME>2147483647</DELAYTIME></DATA>",
       0,
       BalsamiqDataResolve::kMaxAnimationFrames,
       0,
       0,
       BalsamiqDataResolve::kMaxDelaySeconds,
       {},
       {}},
      {"size for the current language",
       "<DATA><FONTLOCALIZABLESIZE><en>14</en><de>12</de></FONTLOCALIZABLESIZE></DATA>",
       0,
       0,
       0,
       12,
       0,
       {},
       {}},
      {"no size for the current language",
       "<DATA><FONTLOCALIZABLESIZE><en>14</en></FONTLOCALIZABLESIZE></DATA>",
       0,
       0,
       0,
       0,
       0,
       {},
       {}},
      {"colours as text", "<DATA><COLOR>1, 2, 3</COLOR></DATA>", 0, 0, 0, 0, 0, "1, 2, 3", {}},
      {"one callback per link over two DATA",
       "<R><DATA><LINK>a</LINK></DATA><DATA><ADMOBID>b</ADMOBID><LINK>c</LINK></DATA></R>",
       0,
       0,
       0,
       0,
       0,
       {},
       {"link a button_play", "link c button_play", "ad b button_play"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // screen outlives each case, so the calls from the previous case are cleared first.
    screen.calls.clear();
    BalsamiqResolveData data = resolve(c.text);
    EXPECT_EQ(data.angle, c.angle);
    EXPECT_EQ(data.ani, c.ani);
    EXPECT_EQ(data.fontSize, c.fontSize);
    EXPECT_EQ(data.fontLocalizableSize, c.fontLocalizableSize);
    EXPECT_EQ(data.delayTime, c.delayTime);
    EXPECT_EQ(data.color, c.color);
    // No case here has a MULITLANGUAGE key, so the translation stays nullopt; in the translation
    // test such a key gives an empty text when nothing is found.
    EXPECT_EQ(data.mulitLanguage, std::nullopt);
    EXPECT_EQ(screen.calls, c.calls);
  }
}

// resolveCustomData takes the control's customData property, still escaped as in the layout file,
// unescapes it and resolves it; the delegate is the info's createdHandle.
TEST_F(BalsamiqDataResolveTest, ControlCreatorsDecodeAControlsEscapedCustomData) {
  auto control = platform::makeObject<BalsamiqControlData>();
  BalsamiqCreateInfo info;
  info.createdHandle = &screen;
  EXPECT_EQ(CCBalsamiqLayer::resolveCustomData(*control, info).ani, 0);  // none

  control->setPropertyDic({{"customData",
                            "%253CDATA%253E%253CANI%253E4%253C/ANI%253E%253CLINK%253Ehttp%253A//x"
                            "%253C/LINK%253E%253C/DATA%253E"}});
  BalsamiqResolveData data = CCBalsamiqLayer::resolveCustomData(*control, info);
  EXPECT_EQ(data.ani, 4);
  EXPECT_EQ(screen.calls, (std::vector<std::string>{"link http://x "}));  // no customID: the empty name
}

// Version 0 never reads a table, version 2 reads its file, and a key missing from the table gives
// an empty text. Switching to version 3, which has no file, keeps the table read for version 2.
TEST_F(BalsamiqDataResolveTest, TranslatesFromTheDownloadedTableOfTheCurrentVersionOnly) {
  const std::string text = "<DATA><MULITLANGUAGE>play</MULITLANGUAGE></DATA>";
  Value::Dictionary german{{"play", Value("Spielen")}};
  const std::string table = plist(Value(Value::Dictionary{{"de", Value(german)}}));
  // The same table is written for versions 0 and 2, so any difference in the results comes from
  // the version alone.
  writeLanguageTable(0, table);
  writeLanguageTable(2, table);

  EXPECT_EQ(resolve(text).mulitLanguage, "");  // version 0: never read
  BalsamiqDataResolve::setVersion(2);
  EXPECT_EQ(resolve(text).mulitLanguage, "Spielen");
  EXPECT_EQ(resolve("<DATA><MULITLANGUAGE>quit</MULITLANGUAGE></DATA>").mulitLanguage, "");
  BalsamiqDataResolve::setVersion(3);  // no file: the table read last stays
  EXPECT_EQ(resolve(text).mulitLanguage, "Spielen");
}

// The table must be a dictionary of language to a dictionary of key to text; one bad entry in any
// language, even one that is not in use, refuses the whole table.
TEST_F(BalsamiqDataResolveTest, RefusesALanguageTableOfTheWrongShape) {
  const std::string text = "<DATA><MULITLANGUAGE>play</MULITLANGUAGE></DATA>";
  const std::pair<const char*, std::string> cases[] = {
      {"an array", plist(Value(Value::Array{Value("de")}))},
      {"a language that is a text", plist(Value(Value::Dictionary{{"de", Value("Spielen")}}))},
      {"a text that is a number",
       plist(Value(Value::Dictionary{{"de", Value(Value::Dictionary{{"play", Value(int64_t{7})}})}}))},
      {"another language with a bad entry",
       plist(Value(Value::Dictionary{{"de", Value(Value::Dictionary{{"play", Value("Spielen")}})},
                                     {"en", Value(Value::Array{})}}))},
      {"not a property list", "<plist><dict><key>de</key>"},
  };
  BalsamiqDataResolve::setVersion(4);
  for (const auto& [what, table] : cases) {
    SCOPED_TRACE(what);
    // A stale table is loaded before each case, so the later nullopt check shows that a refused
    // file clears it instead of leaving the old table in use.
    BalsamiqDataResolve::instance()->setLanguagePlist(BalsamiqDataResolve::LanguageTable{{"play", "stale"}});
    writeLanguageTable(4, table);
    testsupport::LogCapture log;
    // Even though the stale table held "play", the result is empty once the file has been refused.
    EXPECT_EQ(resolve(text).mulitLanguage, "");
    EXPECT_EQ(BalsamiqDataResolve::instance()->languagePlist(), std::nullopt);
    EXPECT_TRUE(log.contains("is not a table of texts by language, refused"));
  }
}

}  // namespace
