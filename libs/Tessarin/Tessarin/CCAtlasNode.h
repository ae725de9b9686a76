#pragma once
// CCAtlasNode: the base of nodes that draw many equal cells cut from one image
// (characters of a character map, tiles of a tile set) in one call. The image
// is a grid of items of a fixed size; the node keeps one quad per visible cell
// in a texture atlas, knows how many items fit in a row and a column, keeps
// colour, opacity and blending, and draws the first quadsToDraw() quads tinted
// by a uniform colour. Which quads exist is the subclass's business: it
// overrides updateAtlasValues().

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>

#include "CCNode.h"
#include "CCProtocols.h"
#include "CCTextureAtlas.h"

class CCAtlasNode : public CCNode, public CCRGBAProtocol, public CCTextureProtocol {
 public:
  OBJECT_DECLARE_CLASS(CCAtlasNode)

  // Item width and height in points; null when the image cannot be loaded.
  static platform::Ptr<CCAtlasNode> atlasWithTileFile(const std::string& tile, unsigned tileWidth, unsigned tileHeight,
                                                      unsigned itemsToRender);

  // Not supported: asserts. Use initWithTileFile.
  bool init() override;
  // False (after a log line) when the image cannot be loaded.
  virtual bool initWithTileFile(const std::string& tile, unsigned tileWidth, unsigned tileHeight,
                                unsigned itemsToRender);

  // Rebuilds the quads; every subclass overrides it (this one throws).
  virtual void updateAtlasValues();
  // Items per row and column from the texture's size in points (whole items only).
  void calculateMaxItems();
  void draw() override;

  // --- CCRGBAProtocol: the drawing colour is premultiplied by the opacity
  // while opacityModifyRGB is on; color() answers the colour as set.
  ccColor3B color() const override;
  void setColor(ccColor3B color) override;
  uint8_t opacity() const override { return opacity_; }
  void setOpacity(uint8_t opacity) override;
  void setOpacityModifyRGB(bool modify) override;
  bool doesOpacityModifyRGB() const override { return opacityModifyRGB_; }
  void updateOpacityModifyRGB();

  // --- CCTextureProtocol.
  CCTexture2D* texture() const override;
  void setTexture(CCTexture2D* texture) override;
  ccBlendFunc blendFunc() const override { return blendFunc_; }
  void setBlendFunc(ccBlendFunc blendFunc) override { blendFunc_ = blendFunc; }
  void updateBlendFunc();

  CCTextureAtlas* textureAtlas() const { return textureAtlas_.get(); }
  void setTextureAtlas(CCTextureAtlas* atlas) { textureAtlas_ = atlas; }
  unsigned quadsToDraw() const { return quadsToDraw_; }
  void setQuadsToDraw(unsigned count) { quadsToDraw_ = count; }
  unsigned itemsPerRow() const { return itemsPerRow_; }
  unsigned itemsPerColumn() const { return itemsPerColumn_; }
  unsigned itemWidth() const { return itemWidth_; }
  unsigned itemHeight() const { return itemHeight_; }
  // The colour the next draw sends to the program (premultiplied when asked).
  ccColor3B drawColor() const { return color_; }

 protected:
  ~CCAtlasNode() override = default;

  platform::Ptr<CCTextureAtlas> textureAtlas_;
  unsigned itemsPerRow_ = 0;
  unsigned itemsPerColumn_ = 0;
  unsigned itemWidth_ = 0;
  unsigned itemHeight_ = 0;
  unsigned quadsToDraw_ = 0;
  ccBlendFunc blendFunc_{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  uint8_t opacity_ = 255;
  ccColor3B color_ = ccWHITE;
  ccColor3B colorUnmodified_ = ccWHITE;
  bool opacityModifyRGB_ = true;
  GLint uniformColor_ = -1;
};
