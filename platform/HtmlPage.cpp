/*
 * Turns a help page's HTML into styled blocks in one pass. fromString walks the text character by
 * character and gathers words into a paragraph, which becomes a block whenever a block tag or an
 * image interrupts it. Along the way it reads each style element into a sheet and skips script and
 * title contents. Images go through imagePath, which keeps every source inside the page's folder,
 * and load with their "-hd" twin when one exists. After the walk, applyStyles gives every block
 * its size, colour and margins, with the body's rule as the base.
 */
#include "platform/HtmlPage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/Log.h"
#include "platform/LogExcerpt.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// fromFile refuses a page larger than this, 4 MiB, before reading it.
constexpr size_t kMaxPageBytes = 4 << 20;

// Each byte goes through unsigned char, so bytes above 127 never reach tolower as negative values.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// Where `needle` (lower case) starts in `text` at or after `from`, letters
// compared without case; text.size() when it does not.
size_t findNoCase(const std::string& text, const std::string& needle, size_t from) {
  // Only the text side is folded, so the needle must already be lower case: "</STYLE" in the text
  // matches the needle "</style".
  const auto at = std::search(text.begin() + std::ptrdiff_t(from), text.end(), needle.begin(), needle.end(),
                              [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
  return size_t(at - text.begin());
}

void appendUtf8(std::string& out, unsigned long code) {
  // A zero, a surrogate or a value past U+10FFFF appends nothing. For example U+00E9 (233) takes
  // the two-byte branch: 0xC0|3 gives 0xC3, and 0x80|41 gives 0xA9.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return;
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xF0 | (code >> 18));
    out += char(0x80 | ((code >> 12) & 0x3F));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

// Decodes the entity starting at html[i] ('&') into `out`; returns the index
// after it, or i + 1 (the '&' kept) when it is not one we know.
size_t decodeEntity(const std::string& html, size_t i, std::string& out) {
  const size_t semi = html.find(';', i);
  // The ';' must come within 10 characters of the '&' ("&amp;" spans 4). Otherwise the '&' stays
  // literal, and the text after it is read as ordinary text.
  if (semi == std::string::npos || semi - i > 10) {
    out += '&';
    return i + 1;
  }
  const std::string name = html.substr(i + 1, semi - i - 1);
  static const std::pair<const char*, const char*> named[] = {{"amp", "&"},   {"lt", "<"},   {"gt", ">"},
                                                              {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}};
  for (const auto& [key, value] : named) {
    if (name == key) {
      out += value;
      return semi + 1;
    }
  }
  // Numeric forms: "&#65;" reads "65" in decimal and "&#x41;" reads "41" in hex, and both append
  // 'A'.
  if (name.size() > 1 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string digits = name.substr(hex ? 2 : 1);
    if (!digits.empty() && std::all_of(digits.begin(), digits.end(),
                                       [hex](unsigned char c) { return hex ? std::isxdigit(c) : std::isdigit(c); })) {
      appendUtf8(out, std::stoul(digits, nullptr, hex ? 16 : 10));
      return semi + 1;
    }
  }
  out += '&';
  return i + 1;
}

// The value of attribute `name` inside a tag's text, or empty.
std::string attribute(const std::string& tag, const std::string& name) {
  const std::string low = lower(tag);
  // Names are found in the lower-case copy, but the value is cut from the original tag, so its
  // case is kept. The indices agree because lowering keeps the length.
  for (size_t at = low.find(name); at != std::string::npos; at = low.find(name, at + 1)) {
    // A match must follow white space, so "data-src" and the tag's own name never count as "src".
    if (at == 0 || !std::isspace(static_cast<unsigned char>(low[at - 1]))) continue;
    size_t i = at + name.size();
    while (i < low.size() && std::isspace(static_cast<unsigned char>(low[i]))) ++i;
    // A longer name sharing the prefix, such as "srcset", has no '=' right after "src" and is
    // passed over.
    if (i >= low.size() || low[i] != '=') continue;
    ++i;
    while (i < low.size() && std::isspace(static_cast<unsigned char>(low[i]))) ++i;
    if (i >= low.size()) return {};
    if (tag[i] == '"' || tag[i] == '\'') {
      // A quoted value runs to the matching quote, or to the end of the tag when that quote is
      // missing.
      const size_t end = tag.find(tag[i], i + 1);
      return tag.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
    }
    size_t end = i;
    while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end]))) ++end;
    // The slash of a self-closing tag is not part of a value it touches.
    if (end == tag.size() && end > i && tag[end - 1] == '/') --end;
    return tag.substr(i, end - i);
  }
  return {};
}

// The file an image source names inside `folder`, or empty (logged) when it
// names anything else.
std::string imagePath(const std::string& src, const std::string& folder) {
  const fs::path relative(src);
  // Refused are an absolute path, anything with a colon (a scheme such as "http:") or a backslash,
  // any ".." part, and a page with no folder.
  bool refused = relative.is_absolute() || src.find(':') != std::string::npos || src.find('\\') != std::string::npos;
  for (const auto& part : relative) refused = refused || part == "..";
  std::error_code error;
  refused = refused || folder.empty();
  // weakly_canonical resolves symbolic links in the parts that exist, so a link inside the folder
  // that leads out yields a target outside base.
  const fs::path base = fs::weakly_canonical(fs::path(folder.empty() ? "." : folder), error);
  fs::path target;
  if (!refused && !error) {
    target = fs::weakly_canonical(base / relative, error);
    // The target must begin with every component of base: with base /help, /help/img/a.png passes,
    // and anything leaving /help fails.
    const auto [end, ignored] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
    refused = error || end != base.end();
  }
  if (refused) {
    logLine(format("UIWebView: refused image \"%s\": not a file in the page's folder", shownInLog(src).c_str()));
    return {};
  }
  return target.string();
}

// ---------------------------------------------------------------------------
// The page's style sheet

// A length as written: a number and its unit ("px", "pt", "em", "%", or none).
struct Length {
  // A Length holds the number as written and its unit; it is resolved to points only in resolve.
  float value = 0;
  std::string unit;
  // Set only for "auto"; value and unit are then unused.
  bool automatic = false;
};

// What a rule of the style sheet sets for one element name.
struct Declared {
  std::optional<Length> fontSize;
  std::optional<Color> color;
  // marginSide keeps only the right-hand value of the margin shorthand; it is used only to see
  // whether it is auto.
  std::optional<Length> marginTop, marginBottom, marginSide;
};

using StyleSheet = std::map<std::string, Declared>;

// Lengths past this (points) are taken as this; a page cannot ask for more.
constexpr float kMaxLength = 512;
// Style sheet text read from one page, at most.
constexpr size_t kMaxStyleBytes = 64 << 10;

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::optional<Length> parseLength(const std::string& text) {
  const std::string t = lower(trim(text));
  if (t == "auto") return Length{0, "", true};
  char* end = nullptr;
  // The leading number is parsed and the rest is the unit: "12px" gives 12 and "px". A bare number
  // is accepted only when it is 0, and a negative or non-finite value is refused.
  const float value = std::strtof(t.c_str(), &end);
  if (end == t.c_str() || !std::isfinite(value) || value < 0) return std::nullopt;
  const std::string unit(end);
  if (unit != "px" && unit != "pt" && unit != "em" && unit != "%" && !(unit.empty() && value == 0)) {
    return std::nullopt;
  }
  // The value is capped at 100 times kMaxLength here, and resolve clamps the points to kMaxLength
  // after scaling.
  return Length{std::min(value, kMaxLength * 100), unit, false};
}

// In points; em and % count from `fontSize`.
float resolve(const Length& length, float fontSize) {
  float points = length.value;
  if (length.unit == "pt") points = length.value * 4 / 3;  // CSS's pt: 1/72 in against 1/96 in
  if (length.unit == "em") points = length.value * fontSize;
  if (length.unit == "%") points = length.value * fontSize / 100;
  return std::clamp(points, 0.0f, kMaxLength);
}

std::optional<Color> parseColor(const std::string& text) {
  const std::string t = lower(trim(text));
  static const std::pair<const char*, Color> named[] = {{"black", {0, 0, 0, 1}},        {"white", {1, 1, 1, 1}},
                                                        {"red", {1, 0, 0, 1}},          {"green", {0, 0.5f, 0, 1}},
                                                        {"blue", {0, 0, 1, 1}},         {"gray", {0.5f, 0.5f, 0.5f, 1}},
                                                        {"grey", {0.5f, 0.5f, 0.5f, 1}}};
  for (const auto& [name, colour] : named) {
    if (t == name) return colour;
  }
  if (t.size() >= 2 && t[0] == '#' &&
      std::all_of(t.begin() + 1, t.end(), [](unsigned char c) { return std::isxdigit(c); })) {
    const std::string hex = t.substr(1);
    auto channel = [&](size_t at, size_t digits) {
      const unsigned long v = std::stoul(hex.substr(at, digits), nullptr, 16);
      // A one-digit channel is doubled by multiplying by 17: "#f00" gives f=15, then 255, which is
      // full red.
      return digits == 1 ? float(v * 17) / 255 : float(v) / 255;
    };
    if (hex.size() == 3) return Color{channel(0, 1), channel(1, 1), channel(2, 1), 1};
    if (hex.size() == 6) return Color{channel(0, 2), channel(2, 2), channel(4, 2), 1};
    return std::nullopt;
  }
  // Needs exactly three comma-separated numbers, each clamped to 0–255 and scaled. "rgb(255, 128,
  // 0)" gives 1, about 0.5 and 0, and a fourth part refuses the colour.
  if (t.rfind("rgb(", 0) == 0 && t.back() == ')') {
    std::stringstream parts(t.substr(4, t.size() - 5));
    float rgb[3];
    std::string part;
    for (float& c : rgb) {
      if (!std::getline(parts, part, ',')) return std::nullopt;
      char* end = nullptr;
      const std::string number = trim(part);
      c = std::strtof(number.c_str(), &end);
      if (end == number.c_str() || *end != '\0' || !std::isfinite(c)) return std::nullopt;
      c = std::clamp(c, 0.0f, 255.0f) / 255;
    }
    if (std::getline(parts, part, ',')) return std::nullopt;
    return Color{rgb[0], rgb[1], rgb[2], 1};
  }
  return std::nullopt;
}

void declare(Declared& into, const std::string& property, const std::string& value) {
  if (property == "font-size") {
    // An automatic font size is ignored, because a font size needs a number.
    if (auto length = parseLength(value); length && !length->automatic) into.fontSize = length;
  } else if (property == "color") {
    if (auto colour = parseColor(value)) into.color = colour;
  } else if (property == "margin-top") {
    if (auto length = parseLength(value)) into.marginTop = length;
  } else if (property == "margin-bottom") {
    if (auto length = parseLength(value)) into.marginBottom = length;
  } else if (property == "margin") {
    // One to four lengths: top, then right, bottom and left as CSS counts them.
    std::vector<Length> values;
    std::stringstream words(value);
    std::string word;
    // At most five words are read, enough for the size check to refuse a fifth. One word that is
    // not a length drops the whole declaration.
    while (words >> word && values.size() < 5) {
      auto length = parseLength(word);
      if (!length) return;
      values.push_back(*length);
    }
    if (values.empty() || values.size() > 4) return;
    into.marginTop = values[0];
    // Two values such as "0 auto" give top 0, side auto and bottom 0, which later centres an
    // image.
    into.marginSide = values.size() > 1 ? values[1] : values[0];
    into.marginBottom = values.size() > 2 ? values[2] : values[0];
  }
}

// Reads simple rules ("h1, h2 { font-size: 20px; color: #e8383f }") into the
// sheet; a rule for anything but element names is skipped.
void readStyleSheet(std::string text, StyleSheet& sheet) {
  // Comments are erased first. The search restarts at the same index because erasing shifted the
  // text, and an unclosed comment erases the rest.
  for (size_t open = text.find("/*"); open != std::string::npos; open = text.find("/*", open)) {
    const size_t close = text.find("*/", open + 2);
    text.erase(open, close == std::string::npos ? std::string::npos : close + 2 - open);
  }
  size_t at = 0;
  while (at < text.size()) {
    const size_t open = text.find('{', at);
    if (open == std::string::npos) break;
    const size_t close = text.find('}', open);
    const std::string selectors = text.substr(at, open - at);
    const std::string body = text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    at = close == std::string::npos ? text.size() : close + 1;
    std::vector<std::string> names;
    std::stringstream list(selectors);
    std::string name;
    bool simple = true;
    while (std::getline(list, name, ',')) {
      name = lower(trim(name));
      // One part that is not a plain name (".note", "div p", "a:hover") skips the whole rule, even
      // when the other parts are plain.
      simple = simple && !name.empty() &&
               std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c); });
      names.push_back(name);
    }
    if (!simple || names.empty()) continue;
    std::stringstream declarations(body);
    std::string declaration;
    while (std::getline(declarations, declaration, ';')) {
      const size_t colon = declaration.find(':');
      if (colon == std::string::npos) continue;
      const std::string property = lower(trim(declaration.substr(0, colon)));
      const std::string value = trim(declaration.substr(colon + 1));
      // declare overwrites, so a later declaration of the same property wins, across rules too.
      for (const std::string& element : names) declare(sheet[element], property, value);
    }
  }
}

// An element's font size against the body's when the sheet does not set it:
// headings larger, as browsers draw them.
float defaultFontSize(const std::string& element, float body) {
  // Factors of the body size: with a body of 14, h1 is 28 and h6 is about 9.4.
  static const std::pair<const char*, float> headings[] = {{"h1", 2.0f}, {"h2", 1.5f},  {"h3", 1.17f},
                                                           {"h4", 1.0f}, {"h5", 0.83f}, {"h6", 0.67f}};
  for (const auto& [name, factor] : headings) {
    if (element == name) return body * factor;
  }
  return body;
}

// Gives each block the style of its element, inheriting the body's font size
// and colour; the body's margin becomes the page's.
void applyStyles(const StyleSheet& sheet, std::vector<HtmlBlock>& blocks, float& pageMargin) {
  const auto rule = [&](const std::string& element) {
    const auto found = sheet.find(element);
    return found == sheet.end() ? Declared{} : found->second;
  };
  const Declared body = rule("body");
  HtmlStyle base;
  // The body's size counts from the default of 14 and is at least 1 point.
  if (body.fontSize) base.fontSize = std::max(1.0f, resolve(*body.fontSize, base.fontSize));
  if (body.color) base.color = *body.color;
  // Only the body's top margin becomes the page's margin: "margin: 20px" gives 20.
  if (body.marginTop && !body.marginTop->automatic) pageMargin = resolve(*body.marginTop, base.fontSize);
  for (HtmlBlock& block : blocks) {
    // Loose text takes only the base, so the body's own margins are not applied to it again as a
    // block's.
    const Declared own = block.element == "body" ? Declared{} : rule(block.element);
    HtmlStyle style = base;
    style.fontSize = defaultFontSize(block.element, base.fontSize);
    // An element's em or % size counts from the body's size, not the heading default: for h1 at
    // 1.5em with a body of 16, the size is 24.
    if (own.fontSize) style.fontSize = std::max(1.0f, resolve(*own.fontSize, base.fontSize));
    if (own.color) style.color = *own.color;
    // An em margin counts from the block's final font size.
    if (own.marginTop && !own.marginTop->automatic) style.marginTop = resolve(*own.marginTop, style.fontSize);
    if (own.marginBottom && !own.marginBottom->automatic) {
      style.marginBottom = resolve(*own.marginBottom, style.fontSize);
    }
    // Centring is set only through the margin shorthand, whose second value must be auto.
    style.centred = own.marginSide && own.marginSide->automatic;
    block.style = style;
  }
}

// ---------------------------------------------------------------------------

bool isBlockTag(const std::string& name) {
  // Each of these tags ends the current paragraph; "body" is among them so loose text gets its
  // element.
  static const char* const blocks[] = {"p",  "br", "div", "h1", "h2",    "h3", "h4",   "h5",        "h6",
                                       "li", "ul", "ol",  "tr", "table", "hr", "body", "blockquote"};
  return std::any_of(std::begin(blocks), std::end(blocks), [&](const char* b) { return name == b; });
}

}  // namespace

HtmlPage HtmlPage::fromString(const std::string& html, const std::string& folder) {
  HtmlPage page;
  StyleSheet sheet;
  size_t styleBytes = 0;
  std::string paragraph;
  std::string element = "body";  // what the text being read stands in
  // A pending space before the next character. It is set only when the paragraph has text, so
  // leading white space is dropped, and flush clears it, so trailing white space is dropped.
  bool space = false;
  const auto flush = [&] {
    if (!paragraph.empty()) page.blocks_.push_back({paragraph, nullptr, nullptr, element, {}});
    paragraph.clear();
    space = false;
  };
  size_t i = 0;
  while (i < html.size()) {
    const char c = html[i];
    if (c == '<') {
      if (html.compare(i, 4, "<!--") == 0) {
        const size_t end = html.find("-->", i + 4);
        i = end == std::string::npos ? html.size() : end + 3;
        continue;
      }
      const size_t close = html.find('>', i);
      // A '<' with no '>' ends the walk, and the text after it is dropped.
      if (close == std::string::npos) break;
      const std::string tag = html.substr(i + 1, close - i - 1);
      // n is 1 for a closing tag. The name is the letters and digits after it in lower case, so
      // "<H1 class=x>" gives "h1".
      const size_t n = !tag.empty() && tag[0] == '/' ? 1 : 0;
      size_t e = n;
      while (e < tag.size() && std::isalnum(static_cast<unsigned char>(tag[e]))) ++e;
      const std::string name = lower(tag.substr(n, e - n));
      i = close + 1;
      if (n == 0 && (name == "script" || name == "style" || name == "title")) {
        // When no closing tag follows, end is html.size(), and the rest of the page is skipped.
        const size_t end = findNoCase(html, "</" + name, i);
        // A style element that would take the total past kMaxStyleBytes is skipped whole and
        // logged. A later, smaller one can still fit.
        if (name == "style" && styleBytes + (end - i) <= kMaxStyleBytes) {
          styleBytes += end - i;
          readStyleSheet(html.substr(i, end - i), sheet);
        } else if (name == "style") {
          logLine("UIWebView: the page's style sheet is too large, the rest of it is ignored");
        }
        i = end;
      } else if (n == 0 && name == "img") {
        // The image ends the paragraph even when it is refused or fails to load; then it adds no
        // block.
        flush();
        const std::string src = attribute(tag, "src");
        const std::string path = src.empty() ? std::string() : imagePath(src, folder);
        if (!path.empty()) {
          if (auto image = CGImage::imageWithContentsOfFile(path)) {
            std::shared_ptr<CGImage> twin;
            const size_t dot = src.rfind('.');
            // "pics/logo.png" becomes "pics/logo-hd.png". With no extension, or with the last dot
            // in a folder name ("v1.2/logo"), "-hd" is appended to the whole source.
            const std::string hd = dot == std::string::npos || src.find('/', dot) != std::string::npos
                                       ? src + "-hd"
                                       : src.substr(0, dot) + "-hd" + src.substr(dot);
            std::error_code error;
            if (fs::exists(fs::path(folder) / hd, error)) {
              // The twin is loaded only when it exists, and it still goes through imagePath, so it
              // too must stay inside the folder.
              const std::string twinPath = imagePath(hd, folder);
              if (!twinPath.empty()) twin = CGImage::imageWithContentsOfFile(twinPath);
            }
            page.blocks_.push_back({{}, std::move(image), std::move(twin), "img", {}});
          }
        }
      } else if (isBlockTag(name)) {
        flush();
        // Text after a block's end belongs to the body again.
        element = n == 0 && name != "br" && name != "body" ? name : (name == "br" ? element : "body");
      }
      continue;
    }
    // Each run of white space collapses into at most one space.
    if (std::isspace(static_cast<unsigned char>(c))) {
      space = !paragraph.empty();
      ++i;
      continue;
    }
    if (space) paragraph += ' ';
    space = false;
    if (c == '&') {
      i = decodeEntity(html, i, paragraph);
    } else {
      paragraph += c;
      ++i;
    }
  }
  flush();
  // Styles are applied only after the walk, since a style element may follow the content it
  // styles.
  applyStyles(sheet, page.blocks_, page.margin_);
  return page;
}

std::optional<HtmlPage> HtmlPage::fromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::error_code error;
  // The size is checked before any byte is read, and a page over kMaxPageBytes is refused and
  // logged.
  const auto size = fs::file_size(path, error);
  if (!in || error || size > kMaxPageBytes) {
    logLine(format("UIWebView: cannot read the page %s", path.c_str()));
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const std::string folder = fs::path(path).parent_path().string();
  // A bare file name has an empty parent, so its images are looked for in ".".
  return fromString(text.str(), folder.empty() ? "." : folder);
}

}  // namespace platform
