/*
 * Tests for the converter that turns the string attributes and properties of a mock-up control
 * into positions, sizes, text sizes, alignments, colours and shown text. Each test builds a
 * control with makeControl and checks a table of inputs against the expected results, printing the
 * control's description when a case fails.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>

#include "BalsamiqControlData.h"
#include "BalsamiqLayoutConverter.h"
#include "platform/Ptr.h"

namespace {

using Converter = BalsamiqLayoutConverter;
using Strings = BalsamiqControlData::StringDictionary;

// Attributes carry geometry such as "x", "w" and "measuredW"; properties carry "size", "align",
// "color" and "backgroundAlpha".
platform::Ptr<BalsamiqControlData> makeControl(Strings attributes, Strings properties = {}) {
  auto control = platform::makeObject<BalsamiqControlData>();
  control->setAttributeDic(std::move(attributes));
  control->setPropertyDic(std::move(properties));
  return control;
}

struct MidCase {
  Strings attributes;
  CGPoint start;
  float layerHeight;
  CGPoint expected;
};

// The mid x is start.x + x + w/2; the mid y is flipped against the layer. For example, with x 10,
// y 20, w 100, h 50 and start (0, 44) in a layer of 568: x = 10 + 50 = 60 and y = 568 - 44 - (20 +
// 25) = 479.
TEST(BalsamiqLayoutConverterTest, MidPositionFlipsYAgainstTheLayer) {
  const MidCase cases[] = {
      {{{"x", "0"}, {"y", "0"}, {"w", "320"}, {"h", "480"}}, {0, 0}, 480, {160, 240}},
      {{{"x", "10"}, {"y", "20"}, {"w", "100"}, {"h", "50"}}, {0, 0}, 480, {60, 435}},
      {{{"x", "10"}, {"y", "20"}, {"w", "100"}, {"h", "50"}}, {0, 44}, 568, {60, 479}},
      {{{"x", "10"}, {"y", "20"}, {"w", "-1"}, {"measuredW", "100"}, {"h", "-1"}, {"measuredH", "50"}},
       {0, 0},
       480,
       {60, 435}},
  };
  for (const MidCase& c : cases) {
    auto control = makeControl(c.attributes);
    CGPoint mid = Converter::getMidPosition(*control, c.start, c.layerHeight);
    EXPECT_EQ(mid.x, c.expected.x) << control->description();
    EXPECT_EQ(mid.y, c.expected.y) << control->description();
  }
  // With a centre anchor the same conversion gives the top-left corner.
  CGPoint corner = Converter::convertToMidPosition({10, 20}, {100, 50}, {0.5f, 0.5f}, {0, 44}, 568);
  // The point comes back as the corner: x stays 10, and y is 568 - 44 - 20 = 504.
  EXPECT_EQ(corner, CGPointMake(10, 504));
}

struct SizeCase {
  Strings attributes;
  CGSize expected;
};

// "-1" takes the measured side, and a missing measured side gives 0. Other text is read as an
// integer from its leading digits, so "12px" gives 12 and "abc" gives 0. Out-of-range values clamp
// to the int limits.
TEST(BalsamiqLayoutConverterTest, SizeTakesTheMeasuredSideOnlyForMinusOne) {
  const SizeCase cases[] = {
      {{{"w", "-1"}, {"measuredW", "57"}, {"h", "30"}, {"measuredH", "9"}}, {57, 30}},
      {{{"w", "-2"}, {"measuredW", "57"}, {"h", "-1"}, {"measuredH", "9"}}, {-2, 9}},
      {{{"w", " -1"}, {"measuredW", "57"}}, {-1, 0}},  // only the exact text "-1" means measured
      {{{"w", "12px"}, {"h", "abc"}}, {12, 0}},
      {{{"w", "99999999999"}, {"h", "-99999999999"}}, {static_cast<float>(INT_MAX), static_cast<float>(INT_MIN)}},
      {{}, {0, 0}},
  };
  for (const SizeCase& c : cases) {
    auto control = makeControl(c.attributes);
    EXPECT_EQ(Converter::getBalsamiqControlSize(*control), c.expected) << control->description();
  }
  // Positions also parse as integers: the sign and leading space are accepted, and "-3.9" is cut
  // to -3.
  EXPECT_EQ(Converter::getBalsamiqControlPosition(*makeControl({{"x", " +7"}, {"y", "-3.9"}})), CGPointMake(7, -3));
}

struct TextSizeCase {
  Strings properties;
  float scale;
  int expected;
};

TEST(BalsamiqLayoutConverterTest, TextSizeIsScaledAndCut) {
  const TextSizeCase cases[] = {
      {{{"size", "15"}}, 1.1f, 16},         {{{"size", "15"}}, 0.9f, 13}, {{}, 1.0f, 13},
      {{{"size", "2000000000"}}, 2.0f, 13},  // beyond int: bad data, the default size
      {{{"size", "15"}}, -1.0f, -15},
  };
  for (const TextSizeCase& c : cases) {
    auto control = makeControl({}, c.properties);
    EXPECT_EQ(Converter::getBalsamiqControlTextSize(*control, c.scale), c.expected) << control->description();
  }
}

// Only lowercase "right" (2) and "center" (1) count; any other text, or none, gives 0.
TEST(BalsamiqLayoutConverterTest, AlignmentByExactName) {
  const std::map<std::string, int> cases{{"right", 2}, {"center", 1}, {"Center", 0}, {"Right", 0}, {"left", 0}};
  for (const auto& [align, expected] : cases) {
    EXPECT_EQ(Converter::getBalsamiqControlAlign(*makeControl({}, {{"align", align}})), expected) << align;
  }
  EXPECT_EQ(Converter::getBalsamiqControlAlign(*makeControl({})), 0);
}

TEST(BalsamiqLayoutConverterTest, Colours) {
  // The integer is split as 0xRRGGBB, so 256 sets green to 1.
  EXPECT_EQ(Converter::getColor(255), ccc3(0, 0, 255));
  EXPECT_EQ(Converter::getColor(256), ccc3(0, 1, 0));
  EXPECT_EQ(Converter::getColor(0x123456), ccc3(0x12, 0x34, 0x56));

  // The text needs exactly three comma-separated parts with spaces ignored, otherwise white. Each
  // part wraps into a byte (300 gives 44, -1 gives 255), and a non-number gives 0.
  const std::map<std::string, ccColor3B> texts{
      {"255, 128, 0", ccc3(255, 128, 0)}, {"255,128,0", ccc3(255, 128, 0)}, {" 1 , 2 ,3 ", ccc3(1, 2, 3)},
      {"255,128", ccc3(255, 255, 255)},   {"1,2,3,4", ccc3(255, 255, 255)}, {"", ccc3(255, 255, 255)},
      {"300,0,0", ccc3(44, 0, 0)},        {"-1,0,0", ccc3(255, 0, 0)},      {"a,2,3", ccc3(0, 2, 3)},
  };
  for (const auto& [text, expected] : texts) EXPECT_EQ(ccc3FromString(&text), expected) << text;
  EXPECT_EQ(ccc3FromString(nullptr), ccc3(255, 255, 255));

  struct BackgroundCase {
    Strings properties;
    platform::Color expected;
  };
  // "color" is a 0xRRGGBB integer (16711680 is red) and alpha defaults to 1.
  const BackgroundCase backgrounds[] = {
      {{}, {1, 1, 1, 1}},
      {{{"color", "16711680"}}, {1, 0, 0, 1}},
      {{{"color", "255"}, {"backgroundAlpha", "0.5"}}, {0, 0, 1, 0.5f}},
      {{{"backgroundAlpha", "7"}}, {1, 1, 1, 1}},    // the platform colour clamps to 0..1
      {{{"backgroundAlpha", "nan"}}, {1, 1, 1, 0}},  // no decimal number: 0
      {{{"backgroundAlpha", "1e999"}}, {1, 1, 1, 1}},
  };
  for (const BackgroundCase& c : backgrounds) {
    auto control = makeControl({}, c.properties);
    EXPECT_EQ(Converter::getUIBackgroundColor(*control), c.expected) << control->description();
  }
  // Each channel is divided by 255: 51 gives 0.2.
  EXPECT_EQ(Converter::getUIColor(ccc3(51, 102, 255), 0.25f), (platform::Color{0.2f, 0.4f, 1.0f, 0.25f}));
}

// Only five escapes are decoded; "%25" is not one of them, so "%2520" stays as it is.
TEST(BalsamiqLayoutConverterTest, ShownTextLosesOnlyTheFiveEscapes) {
  const std::map<std::string, std::string> cases{
      {"Play%20now%21", "Play now!"},
      {"Why%3F%20Time%3A%2010%26more", "Why? Time: 10&more"},
      {"100%2520", "100%2520"},  // an escaped percent sign followed by 20 stays
      {"a%2Cb", "a%2Cb"},        // other escapes stay
      {"", ""},
  };
  for (const auto& [escaped, shown] : cases) EXPECT_EQ(Converter::getClearText(escaped), shown) << escaped;
  EXPECT_EQ(Converter::charReplaceList().size(), 5u);

  // Every match is replaced in turn from left to right without overlap, so "aaa" gives "ba". An
  // empty pattern leaves the text unchanged.
  EXPECT_EQ(Converter::getNsstring("a,b,,c", ",", "; "), "a; b; ; c");
  EXPECT_EQ(Converter::getNsstring("aaa", "aa", "b"), "ba");
  EXPECT_EQ(Converter::getNsstring("abc", "", "x"), "abc");
}

}  // namespace
