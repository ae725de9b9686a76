#include "platform/XmlAttributeScan.h"

namespace platform {

bool xmlHasElementWithMoreAttributesThan(std::string_view text, size_t limit) {
  auto skipTo = [&](size_t from, std::string_view end) {
    size_t at = text.find(end, from);
    return at == std::string_view::npos ? text.size() : at + end.size();
  };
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

}  // namespace platform
