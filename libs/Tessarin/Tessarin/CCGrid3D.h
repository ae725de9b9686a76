#pragma once
// CCGrid3D: a grid whose vertices are shared by the up to four tiles that meet
// there, so a deformation stays continuous. Vertex (i, j), i from 0 to gx and
// j from 0 to gy, is element i * (gy + 1) + j; tile (i, j) owns the six index
// slots from 6 * (j * gx + i): triangles (a, b, d) and (b, c, d) with
// a = (i, j), b = (i + 1, j), c = (i + 1, j + 1), d = (i, j + 1).

#include <GLES2/gl2.h>

#include <vector>

#include "CCGrid.h"

class CCGrid3D : public CCGridBase {
 public:
  OBJECT_DECLARE_CLASS(CCGrid3D)

  static platform::Ptr<CCGrid3D> gridWithSize(ccGridSize gridSize) { return ccGridWithSize<CCGrid3D>(gridSize); }
  static platform::Ptr<CCGrid3D> gridWithSize(ccGridSize gridSize, CCTexture2D* texture, bool flipped) {
    return ccGridWithSize<CCGrid3D>(gridSize, texture, flipped);
  }

  // The vertex at a grid position (0 to gx, 0 to gy); a position outside the
  // grid asserts.
  ccVertex3F vertex(ccGridSize pos) const;
  ccVertex3F originalVertex(ccGridSize pos) const;
  void setVertex(ccGridSize pos, ccVertex3F vertex);

  void blit() override;
  // While the reuse count is above 0: the current shape becomes the original
  // one, and the count drops by one.
  void reuse() override;
  void calculateVertexPoints() override;

  const std::vector<ccVertex3F>& vertices() const { return vertices_; }
  const std::vector<ccVertex3F>& originalVertices() const { return originalVertices_; }
  const std::vector<ccTex2F>& texCoordinates() const { return texCoordinates_; }
  const std::vector<GLushort>& indices() const { return indices_; }

 private:
  size_t vertexIndex(ccGridSize pos) const;

  std::vector<ccTex2F> texCoordinates_;
  std::vector<ccVertex3F> vertices_;
  std::vector<ccVertex3F> originalVertices_;
  std::vector<GLushort> indices_;
};
