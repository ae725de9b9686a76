#include "platform/XmlAttributeScan.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace platform {
namespace {

// The text after a UTF-8 byte-order mark, which libxml2 steps over.
std::string_view afterByteOrderMark(std::string_view text) {
  return text.substr(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0);
}

// Where the text goes on after the first `end` from `from`; its end when none.
size_t skipPast(std::string_view text, size_t from, std::string_view end) {
  const size_t at = text.find(end, from);
  return at == std::string_view::npos ? text.size() : at + end.size();
}

}  // namespace

bool xmlHasElementWithMoreAttributesThan(std::string_view text, size_t limit) {
  auto skipTo = [&](size_t from, std::string_view end) { return skipPast(text, from, end); };
  size_t i = 0;
  while ((i = text.find('<', i)) != std::string_view::npos) {
    std::string_view rest = text.substr(i);
    if (rest.compare(0, 4, "<!--") == 0) {
      i = skipTo(i + 4, "-->");
    } else if (rest.compare(0, 9, "<![CDATA[") == 0) {
      i = skipTo(i + 9, "]]>");
    } else if (rest.compare(0, 2, "<?") == 0) {
      i = skipTo(i + 2, "?>");
    } else {
      // A start tag, an end tag or a declaration: up to the '>' outside
      // quotes (a declaration's internal subset in brackets included).
      const bool startTag = rest.size() > 1 && rest[1] != '/' && rest[1] != '!';
      size_t attributes = 0;
      int brackets = 0;
      char quote = 0;
      for (++i; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '<' && text.compare(i, 4, "<!--") == 0) {
          i = skipTo(i + 4, "-->") - 1;  // a comment inside a declaration's subset
        } else if (c == '<' && text.compare(i, 2, "<?") == 0) {
          i = skipTo(i + 2, "?>") - 1;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '[') {
          ++brackets;
        } else if (c == ']') {
          --brackets;
        } else if (c == '=' && startTag && ++attributes > limit) {
          return true;
        } else if (c == '>' && brackets <= 0) {
          ++i;
          break;
        }
      }
    }
  }
  return false;
}

bool xmlHasInternalSubset(std::string_view text) {
  text = afterByteOrderMark(text);
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n') {
      ++i;
    } else if (text.compare(i, 4, "<!--") == 0) {
      i = skipPast(text, i + 4, "-->");
    } else if (text.compare(i, 2, "<?") == 0) {
      i = skipPast(text, i + 2, "?>");
    } else if (text.compare(i, 9, "<!DOCTYPE") == 0) {
      // Its name and identifiers, then '[' opens the subset or '>' ends it.
      char quote = 0;
      for (i += 9; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '[' || c == '>') {
          return c == '[';
        }
      }
      return false;
    } else {
      return false;  // the first element, or text that libxml2 refuses
    }
  }
  return false;
}

std::string_view xmlDeclaredEncoding(std::string_view text) {
  text = afterByteOrderMark(text);
  if (text.compare(0, 5, "<?xml") != 0) return {};
  const std::string_view declaration = text.substr(0, text.find("?>"));
  size_t at = declaration.find("encoding");
  if (at != std::string_view::npos) at = declaration.find_first_of("\"'", at);
  if (at == std::string_view::npos) return {};
  const size_t end = declaration.find(declaration[at], at + 1);
  return declaration.substr(at + 1, end == std::string_view::npos ? end : end - at - 1);
}

bool xmlMarkupIsAscii(std::string_view text) {
  const std::string_view start = text.substr(0, 4);
  if (start.find('\0') != std::string_view::npos || start.compare(0, 2, "\xFE\xFF") == 0 ||
      start.compare(0, 2, "\xFF\xFE") == 0 || start == "\x4C\x6F\xA7\x94")
    return false;  // UTF-16 or UTF-32, with a mark or without; "<?xm" in EBCDIC
  std::string name(xmlDeclaredEncoding(text));
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  auto numbered = [&](std::string_view prefix, size_t maxDigits) {
    const size_t digits = name.size() - std::min(name.size(), prefix.size());
    return name.compare(0, prefix.size(), prefix) == 0 && digits > 0 && digits <= maxDigits &&
           std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                       [](unsigned char c) { return std::isdigit(c); });
  };
  return name.empty() || name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii" ||
         name == "latin1" || numbered("iso-8859-", 2) || numbered("windows-125", 1);
}

}  // namespace platform
