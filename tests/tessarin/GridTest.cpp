// The effect grids: vertex and index layouts, the grab texture, drawing a
// node through an undeformed grid, and the grabber's framebuffer.
#include <gtest/gtest.h>

#include <vector>

#include "CCCamera.h"
#include "CCDirector.h"
#include "CCGrabber.h"
#include "CCGrid3D.h"
#include "CCLayer.h"
#include "CCTexture2D.h"
#include "CCTiledGrid3D.h"
#include "GridTestSupport.h"
#include "Platforms/CCGLView.h"
#include "Support/CGPointExtension.h"
#include "platform/Assert.h"

using platform::Ptr;

namespace {

using GridLayoutTest = gridtest::GridTest;

// Flattens vertices into x, y, z triples so a whole array compares in one EXPECT_EQ and prints
// readably on failure.
std::vector<float> positionsOf(const std::vector<ccVertex3F>& vertices) {
  std::vector<float> out;
  for (const ccVertex3F& v : vertices) {
    out.push_back(v.x);
    out.push_back(v.y);
    out.push_back(v.z);
  }
  return out;
}

}  // namespace

TEST_F(GridLayoutTest, SharedGridStoresVerticesColumnByColumnAndTilesInRows) {
  Ptr<CCGrid3D> one = CCGrid3D::gridWithSize(ccg(1, 1));
  ASSERT_NE(one, nullptr);
  // One tile over the 320 x 480 point window: vertices run up column x = 0 first, and the indices
  // form triangles 0-2-1 and 2-3-1.
  EXPECT_EQ(positionsOf(one->vertices()), (std::vector<float>{0, 0, 0, 0, 480, 0, 320, 0, 0, 320, 480, 0}));
  EXPECT_EQ(one->indices(), (std::vector<GLushort>{0, 2, 1, 2, 3, 1}));

  // 2 x 3: vertex (i, j) is element i * 4 + j; tile (1, 2) owns slots 6 * 5 ..
  Ptr<CCGrid3D> grid = CCGrid3D::gridWithSize(ccg(2, 3));
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->vertices().size(), 12u);
  for (int i = 0; i <= 2; ++i) {
    for (int j = 0; j <= 3; ++j) {
      // With 3 rows of tiles there are 4 vertices per column, hence i * 4 + j; the step is 320 / 2
      // = 480 / 3 = 160 points.
      const ccVertex3F v = grid->vertices()[size_t(i) * 4 + j];
      EXPECT_FLOAT_EQ(v.x, i * 160.0f);
      EXPECT_FLOAT_EQ(v.y, j * 160.0f);
    }
  }
  const std::vector<GLushort> lastTile(grid->indices().begin() + 30, grid->indices().end());
  // Tile (1, 2)'s bottom-left is vertex 1 * 4 + 2 = 6, then (2, 2) is 10, (1, 3) is 7 and (2, 3)
  // is 11.
  EXPECT_EQ(lastTile, (std::vector<GLushort>{6, 10, 7, 10, 11, 7}));
  // A grid nobody has deformed has live vertices equal to its saved originals.
  EXPECT_EQ(grid->vertices(), grid->originalVertices());
}

TEST_F(GridLayoutTest, TiledGridGivesEveryTileFourVerticesOfItsOwn) {
  Ptr<CCTiledGrid3D> grid = CCTiledGrid3D::gridWithSize(ccg(2, 1));
  ASSERT_NE(grid, nullptr);
  // Each tile indexes only its own four vertices bl, br, tl, tr as triangles (0, 1, 2) and (1, 2,
  // 3), shifted by 4 per tile.
  EXPECT_EQ(grid->indices(), (std::vector<GLushort>{0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7}));
  EXPECT_EQ(positionsOf(grid->vertices()), (std::vector<float>{0,   0, 0, 160, 0, 0, 0,   480, 0, 160, 480, 0,
                                                               160, 0, 0, 320, 0, 0, 160, 480, 0, 320, 480, 0}));
  // tile(ccg(1, 0)) is the second column's quad, spanning x 160..320 and the full height.
  const ccQuad3 second = grid->tile(ccg(1, 0));
  EXPECT_EQ(second.bl.x, 160);
  EXPECT_EQ(second.tr.x, 320);
  EXPECT_EQ(second.tr.y, 480);
}

TEST_F(GridLayoutTest, GrabTextureIsThePowerOfTwoAboveTheWindowInPixels) {
  ASSERT_TRUE(retina);
  Ptr<CCGrid3D> grid = CCGrid3D::gridWithSize(ccg(4, 6));
  ASSERT_NE(grid, nullptr);
  CCTexture2D* texture = grid->texture();
  // The retina window is 640 x 960 pixels, and each side rounds up to the power of two 1024.
  EXPECT_EQ(texture->pixelsWide(), 1024u);
  EXPECT_EQ(texture->pixelsHigh(), 1024u);
  EXPECT_EQ(texture->contentSizeInPixels(), CGSizeMake(640, 960));
  EXPECT_EQ(texture->pixelFormat(), kCCTexture2DPixelFormat_RGBA8888);  // the fixture's view is RGBA8
  // The step is measured in points: 320 / 4 = 480 / 6 = 80.
  EXPECT_EQ(grid->step(), CGPointMake(80, 80));
  const ccTex2F farCorner = grid->texCoordinates().back();
  EXPECT_FLOAT_EQ(farCorner.u, 320.0f / 1024);
  EXPECT_FLOAT_EQ(farCorner.v, 480.0f / 1024);
  // A freshly made grid starts inactive with a reuse count of zero.
  EXPECT_FALSE(grid->active());
  EXPECT_EQ(grid->reuseGrid(), 0);

  // Flipping recomputes the rows of the texture coordinates from the image height.
  grid->setIsTextureFlipped(true);
  // Flipped rows are measured down from the image height 960: the far corner becomes (960 - 480) /
  // 1024 and the origin 960 / 1024.
  EXPECT_FLOAT_EQ(grid->texCoordinates().back().v, (960.0f - 480) / 1024);
  EXPECT_FLOAT_EQ(grid->texCoordinates().front().v, 960.0f / 1024);
}

TEST_F(GridLayoutTest, PositionsOutsideTheGridAssertInsteadOfWritingPastTheArrays) {
  Ptr<CCGrid3D> grid = CCGrid3D::gridWithSize(ccg(2, 2));
  Ptr<CCTiledGrid3D> tiled = CCTiledGrid3D::gridWithSize(ccg(2, 2));
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(tiled, nullptr);
  // (2, 2) is the last valid vertex of a 2 x 2 grid, while tiles of the same grid only reach (1,
  // 1).
  EXPECT_NO_THROW(grid->setVertex(ccg(2, 2), ccVertex3F{}));
  EXPECT_NO_THROW(tiled->setTile(ccg(1, 1), ccQuad3{}));
  // Vertex positions run 0..size inclusive, so 3 and -1 are outside; for tiles, 2 is already
  // outside.
  for (ccGridSize outside : {ccg(3, 0), ccg(0, 3), ccg(-1, 0), ccg(0, -1)}) {
    EXPECT_THROW(grid->vertex(outside), platform::AssertionFailure);
    EXPECT_THROW(grid->setVertex(outside, ccVertex3F{}), platform::AssertionFailure);
  }
  for (ccGridSize outside : {ccg(2, 0), ccg(0, 2), ccg(-1, 1)}) {
    EXPECT_THROW(tiled->tile(outside), platform::AssertionFailure);
    EXPECT_THROW(tiled->setTile(outside, ccQuad3{}), platform::AssertionFailure);
  }
}

TEST_F(GridLayoutTest, GridSizesWithoutTilesOrBeyondSixteenBitIndicesAreRefused) {
  // Sizes with zero or negative tiles are refused; a 200 x 200 tiled grid would need 4 * 40000 =
  // 160000 vertices, past what a GLushort index reaches, while 32 x 24 needs 3072.
  for (ccGridSize size : {ccg(0, 4), ccg(4, -1), ccg(200, 200)}) {
    EXPECT_EQ(CCTiledGrid3D::gridWithSize(size), nullptr) << size.x << "x" << size.y;
    EXPECT_EQ(CCGrid3D::gridWithSize(size), nullptr) << size.x << "x" << size.y;
  }
  EXPECT_NE(CCTiledGrid3D::gridWithSize(ccg(32, 24)), nullptr);
}

TEST_F(GridLayoutTest, BaseGridRaisesForItsAbstractOperations) {
  // The base grid is built directly so that its unimplemented operations raise the assertion with
  // the message checked below.
  Ptr<CCGridBase> base = platform::makeObject<CCGridBase>();
  try {
    base->blit();
    FAIL() << "blit did not raise";
  } catch (const platform::AssertionFailure& e) {
    EXPECT_STREQ(e.what(), "GridBase: Abstract class needs implementation");
  }
  EXPECT_THROW(base->reuse(), platform::AssertionFailure);
  EXPECT_THROW(base->calculateVertexPoints(), platform::AssertionFailure);
}

TEST_F(GridLayoutTest, GrabberRaisesForATextureThatCannotBeAttachedAndKeepsTheBinding) {
  // An alpha-only A8 texture is expected to fail as a framebuffer attachment; comparing the
  // binding before and after shows the grabber restores the previous framebuffer even when it
  // raises.
  const std::vector<unsigned char> alpha(16 * 16, 0);
  Ptr<CCTexture2D> mask =
      CCTexture2D::textureWithData(alpha.data(), kCCTexture2DPixelFormat_A8, 16, 16, CGSizeMake(16, 16));
  ASSERT_NE(mask, nullptr);
  GLint before = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &before);
  Ptr<CCGrabber> grabber = CCGrabber::grabber();
  try {
    grabber->grab(mask.get());
    FAIL() << "an alpha texture was attached";
  } catch (const platform::AssertionFailure& e) {
    EXPECT_STREQ(e.what(), "Frame Grabber: Could not attach texture to framebuffer");
  }
  GLint after = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
  EXPECT_EQ(after, before);
}

// ---------------------------------------------------------------------------
// Drawing through a grid

namespace {

// Four coloured quarters of the window, drawn by the scene.
class GridDrawTest : public gridtest::GridTest {
 protected:
  // Four 160 x 240 point layers tile the window: k % 2 picks the column and k / 2 the row, so red
  // is bottom-left, green bottom-right, blue top-left and white top-right.
  void buildQuarters() {
    const ccColor4B colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (int k = 0; k < 4; ++k) {
      Ptr<CCLayerColor> quarter = CCLayerColor::layerWithColor(colours[k], 160, 240);
      quarter->setPosition(ccp((k % 2) * 160, (k / 2) * 240));
      scene->addChild(quarter.get());
    }
  }
  // The colour at the centre of each quarter and near its corners, in pixels.
  std::vector<testsupport::Rgba> samples() {
    std::vector<testsupport::Rgba> out;
    for (int qx = 0; qx < 2; ++qx) {
      for (int qy = 0; qy < 2; ++qy) {
        // Offsets in pixels inside each 320 x 480 pixel quarter: its centre, near its bottom-left,
        // and near its top-right.
        for (auto [dx, dy] : {std::pair{160, 240}, std::pair{10, 10}, std::pair{310, 470}}) {
          out.push_back(readPixel(qx * 320 + dx, qy * 480 + dy));
        }
      }
    }
    return out;
  }
};

}  // namespace

TEST_F(GridDrawTest, UndeformedGridsDrawThePlainScene) {
  buildQuarters();
  run();
  draw();
  // The baseline is taken without a grid so that every grid draw below can be compared to it
  // exactly.
  const std::vector<testsupport::Rgba> plain = samples();
  EXPECT_EQ(plain[0], (testsupport::Rgba{255, 0, 0, 255}));

  for (bool tiled : {false, true}) {
    SCOPED_TRACE(tiled ? "tiled grid" : "shared grid");
    Ptr<CCGridBase> grid;
    if (tiled) {
      grid = CCTiledGrid3D::gridWithSize(ccg(4, 6));
    } else {
      grid = CCGrid3D::gridWithSize(ccg(4, 6));
    }
    ASSERT_NE(grid, nullptr);
    // The grid is attached first and only then activated, so the next draw goes through the grab
    // and mesh.
    scene->setGrid(grid.get());
    grid->setActive(true);
    // A changed camera is applied to the grid's picture (here one that looks
    // straight on from its default distance, so the picture stays put).
    scene->camera()->setEye(0, 0, CCCamera::getZEye());
    // A rising draw-call counter shows that the grid path really issued draws.
    const uint32_t drawsBefore = ccDrawCallCount;
    draw();
    EXPECT_GT(ccDrawCallCount, drawsBefore);
    // Drawing through the grid consumed the camera's dirty flag.
    EXPECT_FALSE(scene->camera()->dirty());
    EXPECT_EQ(samples(), plain);
    // The screen's viewport is back after the grid drew.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The full 640 x 960 pixel viewport is restored after the grid's own drawing.
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 960);

    // The picture really goes through the mesh: moved half a window to the
    // left, the green quarter shows where the red one was and the grab's
    // cleared background on the right.
    if (auto* shared = dynamic_cast<CCGrid3D*>(grid.get())) {
      // Shared-grid vertex positions run 0..4 by 0..6 inclusive; moving each by 160 points shifts
      // the picture by half of the 320-point width.
      for (int i = 0; i <= 4; ++i) {
        for (int j = 0; j <= 6; ++j) {
          ccVertex3F v = shared->originalVertex(ccg(i, j));
          v.x -= 160;
          shared->setVertex(ccg(i, j), v);
        }
      }
    } else {
      auto* tiles = static_cast<CCTiledGrid3D*>(grid.get());
      // Tiles run 0..3 by 0..5, and all four corners of every quad are moved so the tiles stay
      // joined.
      for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 6; ++j) {
          ccQuad3 q = tiles->originalTile(ccg(i, j));
          for (ccVertex3F* v : {&q.bl, &q.br, &q.tl, &q.tr}) v->x -= 160;
          tiles->setTile(ccg(i, j), q);
        }
      }
    }
    draw();
    // Pixel (160, 240) lies in the bottom-left pixel quarter, which was red and now shows the
    // green layer that sat at 160..320 points.
    expectPixel(160, 240, {0, 255, 0, 255});
    // The right half now shows the grab's cleared background, opaque black.
    expectPixel(480, 240, {0, 0, 0, 255});
  }
}

TEST_F(GridDrawTest, GrabFollowsAnRgb565ViewAndDrawsThePlainScene) {
  buildQuarters();
  run();
  draw();
  const std::vector<testsupport::Rgba> plain = samples();

  // A second view on the same surface with a 16-bit colour format; the grid is created after the
  // switch so its grab texture follows the new view.
  Ptr<CCGLView> view565 = CCGLView::viewWithSurface(&surface(), CGRectMake(0, 0, 320, 480), kEAGLColorFormatRGB565);
  ASSERT_NE(view565, nullptr);
  director->setView(view565.get());
  Ptr<CCGrid3D> grid = CCGrid3D::gridWithSize(ccg(4, 6));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->texture()->pixelFormat(), kCCTexture2DPixelFormat_RGB565);
  scene->setGrid(grid.get());
  grid->setActive(true);
  draw();
  // The quarters use only full or empty channels, which is what lets the 16-bit grab match the
  // RGBA8 baseline exactly.
  EXPECT_EQ(samples(), plain);
  // The extra view's first layout runs (and lets it go) while the surface lives.
  director->setView(view.get());
  stepFrames(1);
}
