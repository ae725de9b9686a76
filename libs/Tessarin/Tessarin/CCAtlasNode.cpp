/*
 * Sets up, tints and draws a node whose image is a grid of equal items held in a texture atlas.
 * initWithTileFile must load the atlas before anything else, since the item counts, blend function
 * and opacity mode are all read from the atlas's texture. draw() then sends the colour through the
 * u_color uniform found at init. color_ is the colour drawn, and colorUnmodified_ is the colour as
 * set.
 */
#include "CCAtlasNode.h"

#include <stdexcept>

#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "CCTexture2D.h"
#include "ccGLStateCache.h"
#include "ccMacros.h"

OBJECT_DEFINE_CLASS(CCAtlasNode, CCNode)

platform::Ptr<CCAtlasNode> CCAtlasNode::atlasWithTileFile(const std::string& tile, unsigned tileWidth,
                                                          unsigned tileHeight, unsigned itemsToRender) {
  auto node = platform::makeObject<CCAtlasNode>();
  // The init result decides: a node whose image failed to load is dropped and the caller gets
  // null.
  if (!node->initWithTileFile(tile, tileWidth, tileHeight, itemsToRender)) return nullptr;
  return node;
}

bool CCAtlasNode::init() {
  CCAssert(false, "Not supported - Use initWtihTileFile instead");
  return false;
}

bool CCAtlasNode::initWithTileFile(const std::string& tile, unsigned tileWidth, unsigned tileHeight,
                                   unsigned itemsToRender) {
  if (!CCNode::init()) return false;
  itemWidth_ = tileWidth;
  itemHeight_ = tileHeight;
  opacity_ = 255;
  color_ = colorUnmodified_ = ccWHITE;
  opacityModifyRGB_ = true;
  blendFunc_ = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};

  auto atlas = platform::makeObject<CCTextureAtlas>();
  // setTextureAtlas runs only when initWithFile succeeds, so textureAtlas_ stays null and the
  // check below fails otherwise.
  if (atlas->initWithFile(tile, itemsToRender)) setTextureAtlas(atlas.get());
  if (!textureAtlas_) {
    CCLOG("Could not initialize CCAtlasNode. Invalid Texture");
    return false;
  }

  // These three read textureAtlas_->texture(), so they come only after the atlas check. The blend
  // set above is replaced only for a texture without premultiplied alpha.
  updateBlendFunc();
  updateOpacityModifyRGB();
  calculateMaxItems();
  setQuadsToDraw(itemsToRender);

  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture_uColor));
  uniformColor_ = glGetUniformLocation(shaderProgram_->program(), "u_color");
  return true;
}

void CCAtlasNode::updateAtlasValues() {
  throw std::logic_error("CCAtlasNode:Abstract: updateAtlasValue not overriden");
}

void CCAtlasNode::calculateMaxItems() {
  const CGSize size = textureAtlas_->texture()->contentSize();
  // Whole items only, and a zero item size gives zero instead of dividing: a 256 x 64 texture cut
  // into 12 x 32 items gives 2 per column and 21 per row (21.33 truncated).
  itemsPerColumn_ = itemHeight_ ? static_cast<unsigned>(size.height / itemHeight_) : 0;
  itemsPerRow_ = itemWidth_ ? static_cast<unsigned>(size.width / itemWidth_) : 0;
}

void CCAtlasNode::draw() {
  glStateEnableServerState(glServerState_);
  CCAssert(shaderProgram_ != nullptr, platform::format("No shader program set for node: %s", description().c_str()));
  shaderProgram_->use();
  shaderProgram_->setUniformsForBuiltins();

  glStateBlendFunc(blendFunc_.src, blendFunc_.dst);
  // Channels are scaled to 0..1 and the opacity rides in the alpha; color_ already carries it in
  // RGB when opacityModifyRGB is on.
  const GLfloat colors[4] = {color_.r / 255.0f, color_.g / 255.0f, color_.b / 255.0f, opacity_ / 255.0f};
  shaderProgram_->setUniformLocationWith4fv(uniformColor_, colors, 1);

  textureAtlas_->drawNumberOfQuads(quadsToDraw_, 0);
}

ccColor3B CCAtlasNode::color() const { return opacityModifyRGB_ ? colorUnmodified_ : color_; }

void CCAtlasNode::setColor(ccColor3B color) {
  color_ = colorUnmodified_ = color;
  if (opacityModifyRGB_) {
    // Example: red 200 at opacity 128 becomes 200 * 128 / 255 = 100 (integer division), while
    // colorUnmodified_ keeps 200.
    color_.r = static_cast<uint8_t>(color.r * opacity_ / 255);
    color_.g = static_cast<uint8_t>(color.g * opacity_ / 255);
    color_.b = static_cast<uint8_t>(color.b * opacity_ / 255);
  }
}

void CCAtlasNode::setOpacity(uint8_t opacity) {
  opacity_ = opacity;
  // Premultiplies the drawing colour again for the new opacity.
  if (opacityModifyRGB_) setColor(colorUnmodified_);
}

void CCAtlasNode::setOpacityModifyRGB(bool modify) {
  // The colour as set is read under the old mode, then reapplied so color_ matches the new one.
  const ccColor3B current = color();
  opacityModifyRGB_ = modify;
  setColor(current);
}

void CCAtlasNode::updateOpacityModifyRGB() { opacityModifyRGB_ = textureAtlas_->texture()->hasPremultipliedAlpha(); }

CCTexture2D* CCAtlasNode::texture() const { return textureAtlas_ ? textureAtlas_->texture() : nullptr; }

void CCAtlasNode::setTexture(CCTexture2D* texture) {
  textureAtlas_->setTexture(texture);
  updateBlendFunc();
  updateOpacityModifyRGB();
}

void CCAtlasNode::updateBlendFunc() {
  if (!textureAtlas_->texture()->hasPremultipliedAlpha())
    blendFunc_ = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}
