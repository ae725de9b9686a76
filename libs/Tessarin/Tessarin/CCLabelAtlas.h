#pragma once
// CCLabelAtlas: a text drawn from a character map, an image of equal cells in
// rows where a character's cell is its code minus the map's start code. Each
// character is one quad of the atlas node, laid left to right from the label's
// origin (its anchor point stays (0, 0)). The map is given directly or by a
// small property list ("version" 1, "textureFilename", "itemWidth" and
// "itemHeight" in pixels, "firstChar").
//
// The text is taken byte by byte: one cell per byte of its UTF-8 form.

#include <optional>
#include <string>

#include "CCAtlasNode.h"
#include "CCLabelProtocol.h"

class CCLabelAtlas : public CCAtlasNode, public CCLabelProtocol {
 public:
  OBJECT_DECLARE_CLASS(CCLabelAtlas)

  // Cell width and height in points; null when the map cannot be used.
  static platform::Ptr<CCLabelAtlas> labelWithString(const std::string& string, const std::string& charMapFile,
                                                     unsigned itemWidth, unsigned itemHeight, unsigned startCharMap);
  static platform::Ptr<CCLabelAtlas> labelWithString(const std::string& string, const std::string& fntFile);

  // False, after a log line, when the image cannot be loaded or a cell is
  // empty or larger than the image.
  virtual bool initWithString(const std::string& string, const std::string& charMapFile, unsigned itemWidth,
                              unsigned itemHeight, unsigned startCharMap);
  // From a character-map property list; a "version" other than 1 fails an
  // assertion, an unreadable list logs and fails.
  virtual bool initWithString(const std::string& string, const std::string& fntFile);

  // Nothing when the text equals the current one (the empty text counts as
  // none); otherwise rebuilds the quads and sets the content size to
  // (length x cell width, cell height).
  void setString(const std::string& string) override;
  std::string string() const override { return string_.value_or(std::string()); }
  bool hasString() const { return string_.has_value(); }
  unsigned mapStartChar() const { return mapStartChar_; }

  // Writes one quad per character; nothing without a text.
  void updateAtlasValues() override;

 protected:
  ~CCLabelAtlas() override = default;

  std::optional<std::string> string_;
  unsigned mapStartChar_ = 0;
};
