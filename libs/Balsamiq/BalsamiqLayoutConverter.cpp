/*
 * Turns the attribute and property strings of a layout control into numbers, engine positions,
 * text sizes, alignments, colours and display texts. Every number is read through intValue or
 * floatValue, which scan the text by hand, so a null or unreadable string gives 0 instead of an
 * error. Positions come from the x, y, w and h attributes, and convertToMidPosition moves them
 * from the mock-up's top-left, y-down frame into the layer's y-up frame. Texts are cleaned by
 * running replaceAll once for each pair in the fixed escape list.
 */
#include "BalsamiqLayoutConverter.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "BalsamiqControlData.h"
#include "ccMacros.h"

namespace {

// Used when a control has no size property, and as the fallback when the scaled size does not fit
// in int.
constexpr int kDefaultTextSize = 13;

// These are the six white-space characters of the C locale, tested directly so the result does not
// depend on the current locale.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A component of the platform's colour object: below 0 counts as 0, above 1
// as 1, and a value that is no number as 0.
float clampedComponent(float value) { return value >= 0 ? std::min(value, 1.0f) : 0.0f; }

// Each search resumes just after the inserted text, so a `to` that contains `from` is not replaced
// again and the loop ends. For example, replacing "a" by "aa" in "aa" gives "aaaa". An empty
// `from` would match everywhere, so the text is returned unchanged.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

// A null text gives 0. The running value is capped at INT_MAX + 1 so that a long digit run cannot
// overflow int64_t. That cap lets a negative text reach INT_MIN exactly, while a positive one is
// clamped to INT_MAX: "  -42px" gives -42, "99999999999" gives INT_MAX and "-99999999999" gives
// INT_MIN.
int BalsamiqLayoutConverter::intValue(const std::string* text) {
  if (!text) return 0;
  size_t i = 0;
  while (i < text->size() && isBlank((*text)[i])) ++i;
  bool negative = false;
  if (i < text->size() && ((*text)[i] == '-' || (*text)[i] == '+')) negative = (*text)[i++] == '-';
  int64_t value = 0;
  for (; i < text->size() && std::isdigit(static_cast<unsigned char>((*text)[i])); ++i) {
    value = std::min<int64_t>(value * 10 + ((*text)[i] - '0'), int64_t{INT_MAX} + 1);
  }
  if (negative) return static_cast<int>(-value);
  return static_cast<int>(std::min<int64_t>(value, INT_MAX));
}

float BalsamiqLayoutConverter::floatValue(const std::string* text) {
  if (!text) return 0;
  // Only the decimal form is taken: no hexadecimal, "nan" or "inf" texts.
  const std::string& s = *text;
  size_t i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  // The accepted prefix is measured first and only that substring goes to strtof. An exponent is
  // kept only when digits follow it: " -.5e+x" reads as "-.5", giving -0.5, and "1e3" gives 1000.
  size_t start = i;
  auto digits = [&] {
    size_t from = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    return i > from;
  };
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  bool any = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    any = digits() || any;
  }
  // A sign or a dot with no digit on either side, such as "-.", gives 0.
  if (!any) return 0;
  size_t mantissaEnd = i;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    if (!digits()) i = mantissaEnd;
  }
  return std::strtof(s.substr(start, i - start).c_str(), nullptr);
}

CGPoint BalsamiqLayoutConverter::getBalsamiqControlPosition(const BalsamiqControlData& control) {
  return CGPointMake(static_cast<float>(intValue(control.attribute("x"))),
                     static_cast<float>(intValue(control.attribute("y"))));
}

CGSize BalsamiqLayoutConverter::getBalsamiqControlSize(const BalsamiqControlData& control) {
  auto side = [&](const char* given, const char* measured) {
    const std::string* value = control.attribute(given);
    // Only a side given as exactly "-1" is replaced. A missing measured attribute then yields 0
    // through intValue(null).
    if (value && *value == "-1") value = control.attribute(measured);
    return static_cast<float>(intValue(value));
  };
  return CGSizeMake(side("w", "measuredW"), side("h", "measuredH"));
}

// Example: point (10, 20), size 100x40, anchor (0, 1), start (0, 0), layer height 480. Then x = 10
// and y = 480 - 20 = 460, the flipped top edge, and the result is (10 + 50, 460 - 20) = (60, 440),
// the rectangle's centre.
CGPoint BalsamiqLayoutConverter::convertToMidPosition(CGPoint point, CGSize nodeSize, CGPoint anchorPoint,
                                                      CGPoint startCoordinate, float layerHeight) {
  float x = point.x + startCoordinate.x;
  float y = layerHeight - point.y - startCoordinate.y;
  return CGPointMake(x + nodeSize.width * (0.5f - anchorPoint.x), y + nodeSize.height * (0.5f - anchorPoint.y));
}

CGPoint BalsamiqLayoutConverter::getMidPosition(const BalsamiqControlData& control, CGPoint startCoordinate,
                                                float layerHeight) {
  // Anchor (0, 1) is used because the mock-up point is the rectangle's top-left corner, which is
  // anchor (0, 1) once y points up.
  return convertToMidPosition(getBalsamiqControlPosition(control), getBalsamiqControlSize(control), CGPointMake(0, 1),
                              startCoordinate, layerHeight);
}

// A size of "12" with scale 1.5 gives 18, and with scale 0.7 gives 8.4, cut to 8. A missing size
// with scale 2 gives 26.
int BalsamiqLayoutConverter::getBalsamiqControlTextSize(const BalsamiqControlData& control, float fontScale) {
  const std::string* size = control.property("size");
  float scaled = static_cast<float>(size ? intValue(size) : kDefaultTextSize) * fontScale;
  // Only values inside int survive the cut; anything else is bad data.
  if (!(scaled > static_cast<float>(INT_MIN) && scaled < static_cast<float>(INT_MAX))) {
    // A NaN product fails both comparisons and also lands here. Because the bounds are compared as
    // floats, any value that passes converts to int without leaving its range.
    CCLOG("CCBalsamiqLayer#getBalsamiqControlTextSize size %d x scale %f is out of range, using %d",
          size ? intValue(size) : kDefaultTextSize, fontScale, kDefaultTextSize);
    return kDefaultTextSize;
  }
  return static_cast<int>(scaled);
}

int BalsamiqLayoutConverter::getBalsamiqControlAlign(const BalsamiqControlData& control) {
  const std::string* align = control.property("align");
  if (!align) return 0;
  // Only the exact lower-case words match, so "Right" gives 0.
  if (*align == "right") return 2;
  if (*align == "center") return 1;
  return 0;
}

ccColor3B BalsamiqLayoutConverter::getColor(int rgb) {
  // The value goes through uint32_t so the shifts act on the bit pattern, and the top byte is
  // dropped. For example, 0x112233 gives (0x11, 0x22, 0x33) and -1 gives white.
  auto bits = static_cast<uint32_t>(rgb);
  return ccc3(static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits));
}

platform::Color BalsamiqLayoutConverter::getUIColor(ccColor3B color, float alpha) {
  return platform::Color::colorWithRed(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, clampedComponent(alpha));
}

platform::Color BalsamiqLayoutConverter::getUIBackgroundColor(const BalsamiqControlData& control) {
  const std::string* rgb = control.property("color");
  const std::string* alpha = control.property("backgroundAlpha");
  // The colour is read as a decimal integer, so "16711680" gives red, while "0xFF0000" reads only
  // its leading "0" and gives black.
  return getUIColor(rgb ? getColor(intValue(rgb)) : ccc3(255, 255, 255), alpha ? floatValue(alpha) : 1.0f);
}

const std::vector<std::pair<std::string, std::string>>& BalsamiqLayoutConverter::charReplaceList() {
  // Built once on first use and shared by every later call.
  static const std::vector<std::pair<std::string, std::string>> list{
      {"%20", " "}, {"%21", "!"}, {"%3F", "?"}, {"%3A", ":"}, {"%26", "&"}};
  return list;
}

std::string BalsamiqLayoutConverter::getClearText(const std::string& text) {
  std::string clear = text;
  // None of the replacement characters is '%', a digit or a letter, so no pass can form an escape
  // for a later one, and the order of the list does not change the result.
  for (const auto& [escaped, shown] : charReplaceList()) clear = replaceAll(std::move(clear), escaped, shown);
  return clear;
}

std::string BalsamiqLayoutConverter::getNsstring(const std::string& text, const std::string& separator,
                                                 const std::string& joiner) {
  // Uses the same replaceAll, so an empty separator returns the text unchanged.
  return replaceAll(text, separator, joiner);
}

// Only space characters are removed before the text is split on commas. An empty part reads as 0.
// For example, "300,-1,0" gives (44, 255, 0), "1,,2" gives (1, 0, 2), and "1,2" gives white.
ccColor3B ccc3FromString(const std::string* text) {
  const ccColor3B white = ccc3(255, 255, 255);
  if (!text) return white;
  std::string compact;
  for (char c : *text) {
    if (c != ' ') compact += c;
  }
  std::vector<std::string> parts{""};
  for (char c : compact) {
    if (c == ',') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  if (parts.size() != 3) return white;
  auto component = [&](size_t i) { return static_cast<uint8_t>(BalsamiqLayoutConverter::intValue(&parts[i]) & 0xFF); };
  return ccc3(component(0), component(1), component(2));
}
