#pragma once
// CCGridBase: the effect grid a node is drawn through. While the grid is
// active, the node's visit sends beforeDraw before the node's transform, which
// redirects drawing into the grid's window-sized texture (the grab) under a 2D
// projection of one unit per framebuffer pixel, and afterDraw after the
// subtree, which restores the director's projection and draws the texture as
// the grid's mesh. Vertices are in points of the window; texture coordinates
// divide them by the texture's power-of-two size in pixels.
//
// CCGrid3D (shared vertices) and CCTiledGrid3D (four vertices per tile) give
// the mesh; this base raises "GridBase" for blit, reuse and
// calculateVertexPoints.

#include <string>
#include <vector>

#include "CCGrabber.h"
#include "CCTexture2D.h"
#include "Support/CGGeometry.h"
#include "ccTypes.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

class CCGLProgram;
class CCNode;

inline bool operator==(const ccGridSize& a, const ccGridSize& b) { return a.x == b.x && a.y == b.y; }

class CCGridBase : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCGridBase)

  CCGridBase() = default;
  ~CCGridBase() override;

  // The designated initialiser: inactive, reuse count 0, step = the texture's
  // size in points / grid size, a grabber attached to the texture (raises
  // "Frame Grabber" when it cannot be), the "ShaderPositionTexture" program,
  // then the vertex arrays. False for a missing texture or a grid size that
  // is not at least 1 x 1 or whose vertices do not fit 16-bit indices.
  bool initWithSize(ccGridSize gridSize, CCTexture2D* texture, bool flipped);
  // A zeroed grab texture of the window's size in pixels, as large as the
  // next powers of two, in the view's colour format (RGB565 or RGBA8888).
  bool initWithSize(ccGridSize gridSize);

  bool active() const { return active_; }
  // Switching off re-applies the director's projection.
  void setActive(bool active);
  int reuseGrid() const { return reuseGrid_; }
  void setReuseGrid(int reuseGrid) { reuseGrid_ = reuseGrid; }
  ccGridSize gridSize() const { return gridSize_; }
  CCTexture2D* texture() const { return texture_.get(); }
  void setTexture(CCTexture2D* texture);
  CCGrabber* grabber() const { return grabber_.get(); }
  void setGrabber(CCGrabber* grabber);
  CGPoint step() const { return step_; }
  void setStep(CGPoint step) { step_ = step; }
  bool isTextureFlipped() const { return isTextureFlipped_; }
  // Recomputes the vertex arrays when the value changes.
  void setIsTextureFlipped(bool flipped);
  CCGLProgram* shaderProgram() const { return shaderProgram_; }
  void setShaderProgram(CCGLProgram* program) { shaderProgram_ = program; }

  // Viewport and orthographic projection of one unit per framebuffer pixel,
  // identity model-view.
  void set2DProjection();
  // Saves the director's projection and starts grabbing.
  virtual void beforeDraw();
  // Ends the grab, restores the projection, applies the target's changed
  // camera and draws the grid.
  virtual void afterDraw(CCNode* target);

  virtual void blit();
  virtual void reuse();
  virtual void calculateVertexPoints();

  std::string description() const override;

 protected:
  // Draws a mesh of the grid texture with the grid's program: positions and
  // texture coordinates from client memory, `count` 16-bit indices.
  void drawMesh(const ccVertex3F* vertices, const ccTex2F* texCoordinates, const unsigned short* indices, int count);
  // The reuse step of both grid kinds: while the count is above 0 the current
  // shape becomes the original one and the count drops by one.
  void reuseVertices(const std::vector<ccVertex3F>& vertices, std::vector<ccVertex3F>& originalVertices);

  bool active_ = false;
  int reuseGrid_ = 0;
  ccGridSize gridSize_;
  platform::Ptr<CCTexture2D> texture_;
  CGPoint step_ = CGPointZero;
  platform::Ptr<CCGrabber> grabber_;
  bool isTextureFlipped_ = false;
  CCGLProgram* shaderProgram_ = nullptr;  // not retained: the shader cache keeps it
  int directorProjection_ = 0;
};

// A grid of class T from its initialiser (null on failure).
template <class T>
platform::Ptr<T> ccGridWithSize(ccGridSize gridSize) {
  auto grid = platform::makeObject<T>();
  if (!grid->initWithSize(gridSize)) return nullptr;
  return grid;
}

template <class T>
platform::Ptr<T> ccGridWithSize(ccGridSize gridSize, CCTexture2D* texture, bool flipped) {
  auto grid = platform::makeObject<T>();
  if (!grid->initWithSize(gridSize, texture, flipped)) return nullptr;
  return grid;
}
