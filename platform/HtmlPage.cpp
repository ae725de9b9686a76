#include "platform/HtmlPage.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxPageBytes = 4 << 20;

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// Where `needle` (lower case) starts in `text` at or after `from`, letters
// compared without case; text.size() when it does not.
size_t findNoCase(const std::string& text, const std::string& needle, size_t from) {
  const auto at = std::search(text.begin() + std::ptrdiff_t(from), text.end(), needle.begin(), needle.end(),
                              [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
  return size_t(at - text.begin());
}

void appendUtf8(std::string& out, unsigned long code) {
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
  for (size_t at = low.find(name); at != std::string::npos; at = low.find(name, at + 1)) {
    if (at == 0 || !std::isspace(static_cast<unsigned char>(low[at - 1]))) continue;
    size_t i = at + name.size();
    while (i < low.size() && std::isspace(static_cast<unsigned char>(low[i]))) ++i;
    if (i >= low.size() || low[i] != '=') continue;
    ++i;
    while (i < low.size() && std::isspace(static_cast<unsigned char>(low[i]))) ++i;
    if (i >= low.size()) return {};
    if (tag[i] == '"' || tag[i] == '\'') {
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
  bool refused = relative.is_absolute() || src.find(':') != std::string::npos || src.find('\\') != std::string::npos;
  for (const auto& part : relative) refused = refused || part == "..";
  std::error_code error;
  refused = refused || folder.empty();
  const fs::path base = fs::weakly_canonical(fs::path(folder.empty() ? "." : folder), error);
  fs::path target;
  if (!refused && !error) {
    target = fs::weakly_canonical(base / relative, error);
    const auto [end, ignored] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
    refused = error || end != base.end();
  }
  if (refused) {
    logLine(format("UIWebView: refused image \"%s\": not a file in the page's folder", src.c_str()));
    return {};
  }
  return target.string();
}

bool isBlockTag(const std::string& name) {
  static const char* const blocks[] = {"p",  "br", "div", "h1", "h2",    "h3", "h4",   "h5",        "h6",
                                       "li", "ul", "ol",  "tr", "table", "hr", "body", "blockquote"};
  return std::any_of(std::begin(blocks), std::end(blocks), [&](const char* b) { return name == b; });
}

}  // namespace

HtmlPage HtmlPage::fromString(const std::string& html, const std::string& folder) {
  HtmlPage page;
  std::string paragraph;
  bool space = false;
  const auto flush = [&] {
    if (!paragraph.empty()) page.blocks_.push_back({paragraph, nullptr});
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
      if (close == std::string::npos) break;
      const std::string tag = html.substr(i + 1, close - i - 1);
      const size_t n = !tag.empty() && tag[0] == '/' ? 1 : 0;
      size_t e = n;
      while (e < tag.size() && std::isalnum(static_cast<unsigned char>(tag[e]))) ++e;
      const std::string name = lower(tag.substr(n, e - n));
      i = close + 1;
      if (n == 0 && (name == "script" || name == "style" || name == "title")) {
        i = findNoCase(html, "</" + name, i);
      } else if (n == 0 && name == "img") {
        flush();
        const std::string src = attribute(tag, "src");
        const std::string path = src.empty() ? std::string() : imagePath(src, folder);
        if (!path.empty()) {
          if (auto image = CGImage::imageWithContentsOfFile(path)) page.blocks_.push_back({{}, std::move(image)});
        }
      } else if (isBlockTag(name)) {
        flush();
      }
      continue;
    }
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
  return page;
}

std::optional<HtmlPage> HtmlPage::fromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (!in || error || size > kMaxPageBytes) {
    logLine(format("UIWebView: cannot read the page %s", path.c_str()));
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const std::string folder = fs::path(path).parent_path().string();
  return fromString(text.str(), folder.empty() ? "." : folder);
}

}  // namespace platform
