/*
 * Builds text labels whose characters are equal cells of one character-map image, with each
 * character drawn as one quad in the atlas node's texture atlas. Both factories end in the
 * five-argument initWithString. The property-list form first reads and checks the map's values and
 * turns the pixel cell size into points. The five-argument form loads the image through
 * initWithTileFile, refuses cells that do not fit, and sets the text. setString grows the atlas
 * when needed, and updateAtlasValues turns each byte into a cell's row and column and writes its
 * quad.
 */
#include "CCLabelAtlas.h"

#include <algorithm>
#include <optional>

#include "CCDirector.h"
#include "CCTexture2D.h"
#include "Support/CCFileUtils.h"
#include "Support/ccCheckedCast.h"
#include "ccMacros.h"
#include "platform/LogExcerpt.h"
#include "platform/Value.h"

OBJECT_DEFINE_CLASS(CCLabelAtlas, CCAtlasNode)

platform::Ptr<CCLabelAtlas> CCLabelAtlas::labelWithString(const std::string& string, const std::string& charMapFile,
                                                          unsigned itemWidth, unsigned itemHeight,
                                                          unsigned startCharMap) {
  auto label = platform::makeObject<CCLabelAtlas>();
  // Null whenever initialisation fails, so the caller never gets a half-built label.
  if (!label->initWithString(string, charMapFile, itemWidth, itemHeight, startCharMap)) return nullptr;
  return label;
}

platform::Ptr<CCLabelAtlas> CCLabelAtlas::labelWithString(const std::string& string, const std::string& fntFile) {
  auto label = platform::makeObject<CCLabelAtlas>();
  if (!label->initWithString(string, fntFile)) return nullptr;
  return label;
}

bool CCLabelAtlas::initWithString(const std::string& string, const std::string& charMapFile, unsigned itemWidth,
                                  unsigned itemHeight, unsigned startCharMap) {
  // An empty cell would give no cells per row and a division by zero later.
  if (itemWidth == 0 || itemHeight == 0) {
    CCLOG("CCLabelAtlas: the cells of %s must not be empty (%u x %u)", charMapFile.c_str(), itemWidth, itemHeight);
    return false;
  }
  // The atlas is asked for one slot per byte of the initial text.
  if (!initWithTileFile(charMapFile, itemWidth, itemHeight, static_cast<unsigned>(string.size()))) return false;
  // No whole cell fits across or down the image, and updateAtlasValues would divide by the zero
  // row length.
  if (itemsPerRow_ == 0 || itemsPerColumn_ == 0) {
    const CGSize size = texture()->contentSize();
    CCLOG("CCLabelAtlas: a cell of %u x %u is larger than the map %s (%.0f x %.0f)", itemWidth, itemHeight,
          charMapFile.c_str(), double(size.width), double(size.height));
    return false;
  }
  // This is set before setString, because its quad pass subtracts the start code from each byte.
  mapStartChar_ = startCharMap;
  setString(string);
  return true;
}

bool CCLabelAtlas::initWithString(const std::string& string, const std::string& fntFile) {
  const std::string path = CCFileUtils::sharedFileUtils()->fullPathFromRelativePath(fntFile);
  std::optional<platform::Value> dict = platform::Value::fromFile(path);
  if (!dict || !dict->isDictionary()) {
    CCLOG("CCLabelAtlas: could not read the character map %s", fntFile.c_str());
    return false;
  }
  // The map comes from a file: a version or a map image this label cannot
  // use is refused with a log line.
  const platform::Value& version = (*dict)["version"];
  if (version.integerValue() != 1) {
    CCLOG("CCLabelAtlas: Unsupported version %s of %s. Upgrade Tessarin version",
          platform::shownInLog(version.stringValue()).c_str(), fntFile.c_str());
    return false;
  }
  const std::string textureFilename = (*dict)["textureFilename"].stringValue();
  if (textureFilename.empty()) {
    CCLOG("CCLabelAtlas: the character map %s names no textureFilename", fntFile.c_str());
    return false;
  }
  // Pixels in the file, whole points here; a size no cell can have is refused.
  std::optional<unsigned> size[2];
  const char* const keys[2] = {"itemWidth", "itemHeight"};
  for (int i = 0; i < 2; ++i) {
    const platform::Value& pixels = (*dict)[keys[i]];
    // Pixels become points through a checked conversion, and no value means the size is refused.
    // With itemWidth 48 and a factor of 2 the cell is 24 points wide.
    size[i] = ccCheckedIntegerFromFloat<unsigned>(static_cast<float>(pixels.integerValue()) / ccPointsToPixelsFactor);
    if (!size[i]) {
      CCLOG("CCLabelAtlas: %s %s of %s is not a usable cell size", keys[i],
            platform::shownInLog(pixels.stringValue()).c_str(), fntFile.c_str());
      return false;
    }
  }
  const auto startChar = static_cast<unsigned>((*dict)["firstChar"].integerValue());
  // The cell sizes are already in points here, as the five-argument form expects.
  return initWithString(string, textureFilename, *size[0], *size[1], startChar);
}

void CCLabelAtlas::setString(const std::string& string) {
  // Compared by value; a label without text and the empty text are the same.
  if (string == string_.value_or(std::string())) return;

  const auto n = static_cast<unsigned>(string.size());
  // The atlas is grown before any quad is written and is never shrunk here for a shorter text.
  if (n > textureAtlas_->capacity()) textureAtlas_->resizeCapacity(n);
  string_ = string;
  updateAtlasValues();
  // The size is in points: five characters in 12-point cells make the label 60 wide and one cell
  // high.
  setContentSize(CGSizeMake(static_cast<float>(n * itemWidth_), static_cast<float>(itemHeight_)));
  // Only the slots written are drawn, even when the resize left fewer slots than characters.
  quadsToDraw_ = std::min(n, textureAtlas_->capacity());
}

void CCLabelAtlas::updateAtlasValues() {
  // No text (also a label never set up): no quads to write.
  if (!string_ || string_->empty()) return;
  const std::string& text = *string_;
  const auto n = static_cast<unsigned>(text.size());
  // A failed resize leaves fewer slots than characters: write what fits.
  const unsigned count = std::min(n, textureAtlas_->capacity());

  CCTexture2D* tex = textureAtlas_->texture();
  const float textureWide = static_cast<float>(tex->pixelsWide());
  const float textureHigh = static_cast<float>(tex->pixelsHigh());
  const float itemWidthInPixels = itemWidth_ * ccPointsToPixelsFactor;
  const float itemHeightInPixels = itemHeight_ * ccPointsToPixelsFactor;
  const auto w = static_cast<float>(itemWidth_);
  const auto h = static_cast<float>(itemHeight_);
  const ccColor4B colour{color_.r, color_.g, color_.b, opacity_};

  ccV3F_C4B_T2F_Quad quad;
  for (unsigned i = 0; i < count; ++i) {
    // Below the start code wraps around in 8 bits, as the map always has.
    const auto a = static_cast<uint8_t>(static_cast<uint8_t>(text[i]) - mapStartChar_);
    const unsigned row = a / itemsPerRow_;
    const unsigned col = a % itemsPerRow_;

    // Texture coordinates are fractions of the whole texture in pixels: column 7 of 24-pixel cells
    // in a 256-pixel texture starts at 168 / 256 = 0.656.
    const float left = col * itemWidthInPixels / textureWide;
    const float right = left + itemWidthInPixels / textureWide;
    const float top = row * itemHeightInPixels / textureHigh;
    const float bottom = top + itemHeightInPixels / textureHigh;

    quad.tl.texCoords = tex2(left, top);
    quad.tr.texCoords = tex2(right, top);
    quad.bl.texCoords = tex2(left, bottom);
    quad.br.texCoords = tex2(right, bottom);

    // Geometry is in points, one cell width per character from the origin, so quad i spans i * w
    // to (i + 1) * w.
    quad.bl.vertices = vertex3(i * w, 0, 0);
    quad.br.vertices = vertex3((i + 1) * w, 0, 0);
    quad.tl.vertices = vertex3(i * w, h, 0);
    quad.tr.vertices = vertex3((i + 1) * w, h, 0);

    quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = colour;
    // Slot i holds character i, so after a shorter text the old quads past quadsToDraw_ stay in
    // the atlas but are not drawn.
    textureAtlas_->updateQuad(&quad, i);
  }
}
