#pragma once
// CCTiledGrid3D: a grid whose tiles have four vertices of their own, so tiles
// can separate, shrink, jump or vanish. Tile (i, j) is tile number
// k = i * gy + j; its corners are vertices 4k to 4k + 3 in the order
// bottom-left, bottom-right, top-left, top-right, and it owns the index slots
// 6k to 6k + 5: 4k, 4k + 1, 4k + 2, 4k + 1, 4k + 2, 4k + 3.

#include <GLES2/gl2.h>

#include <vector>

#include "CCGrid.h"

class CCTiledGrid3D : public CCGridBase {
 public:
  OBJECT_DECLARE_CLASS(CCTiledGrid3D)

  static platform::Ptr<CCTiledGrid3D> gridWithSize(ccGridSize gridSize) {
    return ccGridWithSize<CCTiledGrid3D>(gridSize);
  }
  static platform::Ptr<CCTiledGrid3D> gridWithSize(ccGridSize gridSize, CCTexture2D* texture, bool flipped) {
    return ccGridWithSize<CCTiledGrid3D>(gridSize, texture, flipped);
  }

  // The quad of a tile position (below gx, below gy); a position outside the
  // grid asserts.
  ccQuad3 tile(ccGridSize pos) const;
  ccQuad3 originalTile(ccGridSize pos) const;
  void setTile(ccGridSize pos, const ccQuad3& coords);

  void blit() override;
  void reuse() override;
  void calculateVertexPoints() override;

  const std::vector<ccVertex3F>& vertices() const { return vertices_; }
  const std::vector<ccVertex3F>& originalVertices() const { return originalVertices_; }
  const std::vector<ccTex2F>& texCoordinates() const { return texCoordinates_; }
  const std::vector<GLushort>& indices() const { return indices_; }

 private:
  size_t firstVertexOfTile(ccGridSize pos) const;

  std::vector<ccTex2F> texCoordinates_;
  std::vector<ccVertex3F> vertices_;
  std::vector<ccVertex3F> originalVertices_;
  std::vector<GLushort> indices_;
};
