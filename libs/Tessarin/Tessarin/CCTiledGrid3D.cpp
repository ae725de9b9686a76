/*
 * Gives each grid tile four vertices of its own, so effects can move tiles independently of their
 * neighbours. calculateVertexPoints builds vertices, texture coordinates and indices from the
 * texture and step_, then keeps a copy as the original positions. tile, originalTile and setTile
 * reach a tile's four vertices through firstVertexOfTile, and blit draws six indices per tile.
 */
#include "CCTiledGrid3D.h"

#include "CCTexture2D.h"
#include "ccMacros.h"

OBJECT_DEFINE_CLASS(CCTiledGrid3D, CCGridBase)

size_t CCTiledGrid3D::firstVertexOfTile(ccGridSize pos) const {
  CCAssert(pos.x >= 0 && pos.x < gridSize_.x && pos.y >= 0 && pos.y < gridSize_.y,
           platform::format("CCTiledGrid3D: tile (%d,%d) is outside a grid of %dx%d tiles", pos.x, pos.y, gridSize_.x,
                            gridSize_.y));
  // Tiles are numbered column by column: with 5 tiles per column, (2, 3) is tile 13 and starts at
  // vertex 52.
  return (size_t(pos.x) * gridSize_.y + pos.y) * 4;
}

namespace {

ccQuad3 quadAt(const std::vector<ccVertex3F>& vertices, size_t first) {
  // Corners are read in the same bl, br, tl, tr order that setTile writes them.
  return ccQuad3{vertices[first], vertices[first + 1], vertices[first + 2], vertices[first + 3]};
}

}  // namespace

ccQuad3 CCTiledGrid3D::tile(ccGridSize pos) const { return quadAt(vertices_, firstVertexOfTile(pos)); }

ccQuad3 CCTiledGrid3D::originalTile(ccGridSize pos) const { return quadAt(originalVertices_, firstVertexOfTile(pos)); }

void CCTiledGrid3D::setTile(ccGridSize pos, const ccQuad3& coords) {
  const size_t first = firstVertexOfTile(pos);
  vertices_[first] = coords.bl;
  vertices_[first + 1] = coords.br;
  vertices_[first + 2] = coords.tl;
  vertices_[first + 3] = coords.tr;
}

void CCTiledGrid3D::blit() {
  drawMesh(vertices_.data(), texCoordinates_.data(), indices_.data(), gridSize_.x * gridSize_.y * 6);
}

void CCTiledGrid3D::reuse() { reuseVertices(vertices_, originalVertices_); }

void CCTiledGrid3D::calculateVertexPoints() {
  const float width = static_cast<float>(texture_->pixelsWide());
  const float height = static_cast<float>(texture_->pixelsHigh());
  const float imageHeight = texture_->contentSizeInPixels().height;
  const int gx = gridSize_.x;
  const int gy = gridSize_.y;
  const size_t tiles = size_t(gx) * gy;

  vertices_.assign(tiles * 4, ccVertex3F{});
  texCoordinates_.assign(tiles * 4, ccTex2F{});
  indices_.assign(tiles * 6, 0);

  for (int i = 0; i < gx; ++i) {
    for (int j = 0; j < gy; ++j) {
      // With a step of 32, tile (1, 0) spans x 32 to 64 and y 0 to 32. Its corners are not shared
      // with any neighbour.
      const size_t first = (size_t(i) * gy + j) * 4;
      const float x1 = i * step_.x;
      const float x2 = x1 + step_.x;
      const float y1 = j * step_.y;
      const float y2 = y1 + step_.y;
      const float xs[4] = {x1, x2, x1, x2};
      const float ys[4] = {y1, y1, y2, y2};
      for (int k = 0; k < 4; ++k) {
        vertices_[first + k] = ccVertex3F{xs[k], ys[k], 0};
        // A flipped texture measures rows down from the image's content height. Both axes are
        // divided by the texture's full pixel size, not by its content size.
        const float v = isTextureFlipped_ ? imageHeight - ys[k] : ys[k];
        texCoordinates_[first + k] = ccTex2F{xs[k] / width, v / height};
      }
    }
  }
  for (size_t k = 0; k < tiles; ++k) {
    const GLushort base = GLushort(4 * k);
    // Each tile is two triangles over its own four vertices: tile 2 gets 8, 9, 10 and 9, 10, 11.
    const GLushort tileIndices[6] = {
        base, GLushort(base + 1), GLushort(base + 2), GLushort(base + 1), GLushort(base + 2), GLushort(base + 3)};
    for (int n = 0; n < 6; ++n) indices_[k * 6 + n] = tileIndices[n];
  }
  // This copy holds the rest positions that originalTile and reuse read back.
  originalVertices_ = vertices_;
}
