#include "Support/XMLAttributeScan.h"

#include <algorithm>

namespace {

// The position after `end` found from `from`, or the text's end.
size_t after(std::string_view xml, size_t from, std::string_view end) {
  const size_t found = xml.find(end, from);
  return found == std::string_view::npos ? xml.size() : found + end.size();
}

}  // namespace

size_t ccMostAttributesInATag(std::string_view xml) {
  size_t most = 0;
  size_t i = 0;
  while ((i = xml.find('<', i)) != std::string_view::npos) {
    const std::string_view rest = xml.substr(i);
    if (rest.starts_with("<!--")) {
      i = after(xml, i + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      i = after(xml, i + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      i = after(xml, i + 2, "?>");
    } else {
      // A tag: attributes are the '=' outside quoted values, up to its '>'.
      size_t count = 0;
      char quote = 0;
      for (++i; i < xml.size(); ++i) {
        const char c = xml[i];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '=') {
          ++count;
        } else if (c == '>') {
          break;
        }
      }
      most = std::max(most, count);
    }
  }
  return most;
}
