#pragma once
// A help page read simply: its text as paragraphs (tags stripped, block tags
// and <br> break paragraphs, white space collapsed, common entities decoded,
// script, style and title contents left out) and its <img> images, decoded
// from files in the page's own folder. An image source that is an address, an
// absolute path or a path that climbs out of the folder (also through a
// symbolic link) is refused with a log line; nothing is fetched.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Image.h"

namespace platform {

struct HtmlBlock {
  std::string text;                // a paragraph, when there is no image
  std::shared_ptr<CGImage> image;  // an image
};

class HtmlPage {
 public:
  // Images are looked for in `folder`; with no folder no image is shown.
  static HtmlPage fromString(const std::string& html, const std::string& folder);
  // Null (logged) when the file cannot be read.
  static std::optional<HtmlPage> fromFile(const std::string& path);

  const std::vector<HtmlBlock>& blocks() const { return blocks_; }

 private:
  std::vector<HtmlBlock> blocks_;
};

}  // namespace platform
