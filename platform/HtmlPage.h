#pragma once
// A help page read simply: its text as paragraphs (tags stripped, block tags
// and <br> break paragraphs, white space collapsed, common entities decoded,
// script and title contents left out) and its <img> images, decoded from
// files in the page's own folder, with a picture's "-hd" twin beside it when
// the folder has one. An image source that is an address, an absolute path or
// a path that climbs out of the folder (also through a symbolic link) is
// refused with a log line; nothing is fetched.
//
// The page's own style sheet (<style> elements) styles the blocks by element
// name: font-size, color, margin, margin-top and margin-bottom, a horizontal
// margin of auto centring an image; the body's margin is the page's margin.
// Other selectors and properties are ignored.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/Image.h"

namespace platform {

// How a block is shown; sizes in points.
struct HtmlStyle {
  float fontSize = 14;
  Color color{0, 0, 0, 1};
  float marginTop = 0;
  float marginBottom = 8;
  bool centred = false;
};

struct HtmlBlock {
  std::string text;                  // a paragraph, when there is no image
  std::shared_ptr<CGImage> image;    // an image
  std::shared_ptr<CGImage> imageHD;  // its "-hd" twin at twice the pixels, when there is one
  std::string element;               // the element it stands in ("h1", "p", "img"; "body" for loose text)
  HtmlStyle style;
};

class HtmlPage {
 public:
  // Images are looked for in `folder`; with no folder no image is shown.
  static HtmlPage fromString(const std::string& html, const std::string& folder);
  // Null (logged) when the file cannot be read.
  static std::optional<HtmlPage> fromFile(const std::string& path);

  const std::vector<HtmlBlock>& blocks() const { return blocks_; }
  // Around the page's content, in points.
  float margin() const { return margin_; }

 private:
  std::vector<HtmlBlock> blocks_;
  float margin_ = 8;
};

}  // namespace platform
