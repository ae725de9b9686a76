/*
 * Builds a deformable mesh over a texture: (gx + 1) x (gy + 1) shared vertices, their texture
 * coordinates and six triangle indices per tile. calculateVertexPoints fills all three arrays and
 * keeps a copy of the vertices as the originals. vertex, originalVertex and setVertex then reach
 * single points through one bounds-checked index, blit draws the current vertices with the fixed
 * index list, and reuse hands both vertex arrays to the base class.
 */
#include "CCGrid3D.h"

#include "CCTexture2D.h"
#include "ccMacros.h"

OBJECT_DEFINE_CLASS(CCGrid3D, CCGridBase)

size_t CCGrid3D::vertexIndex(ccGridSize pos) const {
  CCAssert(pos.x >= 0 && pos.x <= gridSize_.x && pos.y >= 0 && pos.y <= gridSize_.y,
           platform::format("CCGrid3D: vertex (%d,%d) is outside a grid of %dx%d tiles", pos.x, pos.y, gridSize_.x,
                            gridSize_.y));
  // Column-major order: in a grid of 2 x 3 tiles, vertex (1, 2) is element 1 * 4 + 2 = 6.
  return size_t(pos.x) * (gridSize_.y + 1) + pos.y;
}

ccVertex3F CCGrid3D::vertex(ccGridSize pos) const { return vertices_[vertexIndex(pos)]; }

ccVertex3F CCGrid3D::originalVertex(ccGridSize pos) const { return originalVertices_[vertexIndex(pos)]; }

void CCGrid3D::setVertex(ccGridSize pos, ccVertex3F vertex) { vertices_[vertexIndex(pos)] = vertex; }

void CCGrid3D::blit() {
  // Each tile draws two triangles, so a 3 x 2 grid passes 36 indices.
  drawMesh(vertices_.data(), texCoordinates_.data(), indices_.data(), gridSize_.x * gridSize_.y * 6);
}

void CCGrid3D::reuse() { reuseVertices(vertices_, originalVertices_); }

void CCGrid3D::calculateVertexPoints() {
  const float width = static_cast<float>(texture_->pixelsWide());
  const float height = static_cast<float>(texture_->pixelsHigh());
  const float imageHeight = texture_->contentSizeInPixels().height;
  const int gx = gridSize_.x;
  const int gy = gridSize_.y;
  const size_t count = size_t(gx + 1) * (gy + 1);

  vertices_.assign(count, ccVertex3F{});
  texCoordinates_.assign(count, ccTex2F{});
  indices_.assign(size_t(gx) * gy * 6, 0);

  for (int i = 0; i < gx; ++i) {
    for (int j = 0; j < gy; ++j) {
      const int tile = j * gx + i;
      const float x1 = i * step_.x;
      const float x2 = x1 + step_.x;
      const float y1 = j * step_.y;
      const float y2 = y1 + step_.y;

      const GLushort a = GLushort(i * (gy + 1) + j);
      const GLushort b = GLushort((i + 1) * (gy + 1) + j);
      const GLushort c = GLushort((i + 1) * (gy + 1) + (j + 1));
      const GLushort d = GLushort(i * (gy + 1) + (j + 1));
      const GLushort tileIndices[6] = {a, b, d, b, c, d};
      for (int k = 0; k < 6; ++k) indices_[size_t(tile) * 6 + k] = tileIndices[k];

      const GLushort corners[4] = {a, b, c, d};
      const float xs[4] = {x1, x2, x2, x1};
      const float ys[4] = {y1, y1, y2, y2};
      for (int k = 0; k < 4; ++k) {
        // A shared vertex is written once by each tile that touches it, each time from the same
        // grid step.
        vertices_[corners[k]] = ccVertex3F{xs[k], ys[k], 0};
        // When flipped, v counts down from the content height, not the texture height: content
        // 100, y 20 and texture height 128 give v = 80 / 128.
        const float v = isTextureFlipped_ ? imageHeight - ys[k] : ys[k];
        texCoordinates_[corners[k]] = ccTex2F{xs[k] / width, v / height};
      }
    }
  }
  // This copy is what originalVertex reads and what reuse works from.
  originalVertices_ = vertices_;
}
