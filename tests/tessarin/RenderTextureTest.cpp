// The render texture: drawing into it, showing it through its sprite, the
// screen's viewport and matrices after end(), and saved image files.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <utility>

#include "CCConfiguration.h"
#include "CCDrawNode.h"
#include "CCRenderTexture.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "LayerTestFixture.h"
#include "Support/CCArray.h"
#include "Support/CGPointExtension.h"
#include "Support/kmGL.h"
#include "platform/Assert.h"
#include "platform/ImageIO.h"
#include "platform/Paths.h"
#include "platform/UIImage.h"
#include "support/TempDir.h"

using platform::Ptr;

namespace {

class RenderTextureTest : public layertest::DirectorSceneTest {
 protected:
  void viewport(GLint out[4]) { glGetIntegerv(GL_VIEWPORT, out); }
  testsupport::ScopedAppHome home;
};

// A dot of the given colour, 5 points across, at (x, y) window points.
Ptr<CCDrawNode> dotAt(float x, float y, ccColor4F color) {
  Ptr<CCDrawNode> dot = CCDrawNode::node();
  dot->drawDot(ccp(x, y), 5, color);
  return dot;
}

}  // namespace

TEST_F(RenderTextureTest, DrawnRedAndShownBySprite) {
  Ptr<CCRenderTexture> rt = CCRenderTexture::renderTextureWithWidth(100, 50);
  ASSERT_NE(rt, nullptr);
  ASSERT_NE(rt->sprite(), nullptr);
  CCTexture2D* texture = rt->sprite()->texture();
  EXPECT_EQ(texture->contentSizeInPixels(), CGSizeMake(200, 100));
  EXPECT_EQ(texture->contentSize(), CGSizeMake(100, 50));
  EXPECT_EQ(rt->sprite()->scaleY(), -1);
  EXPECT_EQ(rt->sprite()->blendFunc().src, static_cast<unsigned>(GL_ONE));
  EXPECT_EQ(rt->children()->count(), 1u);

  GLint before[4];
  viewport(before);
  kmMat4 modelViewBefore;
  kmGLGetMatrix(KM_GL_MODELVIEW, &modelViewBefore);

  rt->beginWithClear(1, 0, 0, 1);
  GLint inside[4];
  viewport(inside);
  EXPECT_EQ(inside[2], 200);
  EXPECT_EQ(inside[3], 100);
  // A green dot at window point (10, 10) lands on texture pixel (20, 20).
  Ptr<CCDrawNode> dot = dotAt(10, 10, ccColor4F{0, 1, 0, 1});
  dot->visit();
  rt->end();

  GLint after[4];
  viewport(after);
  EXPECT_EQ(after[2], 640);
  EXPECT_EQ(after[3], 960);
  kmMat4 modelViewAfter;
  kmGLGetMatrix(KM_GL_MODELVIEW, &modelViewAfter);
  EXPECT_TRUE(kmMat4AreEqual(&modelViewBefore, &modelViewAfter));
  GLint clear[4];
  glGetIntegerv(GL_COLOR_CLEAR_VALUE, clear);

  // The sprite shows it centred on the node: pixels 220..420 x 430..530.
  rt->setPosition(ccp(160, 240));
  scene->addChild(rt.get());
  run();
  draw();
  expectPixel(320, 480, {255, 0, 0, 255});
  expectPixel(410, 520, {255, 0, 0, 255});
  expectPixel(215, 480, {0, 0, 0, 255});
  // The dot shows at the lower left of the picture, as drawn (not mirrored).
  expectPixel(240, 450, {0, 255, 0, 255});
  expectPixel(240, 510, {255, 0, 0, 255});
}

TEST_F(RenderTextureTest, UIImageCarriesTheContentScaleAndIsUpright) {
  Ptr<CCRenderTexture> rt = CCRenderTexture::renderTextureWithWidth(20, 10);
  ASSERT_NE(rt, nullptr);
  rt->beginWithClear(0, 0, 1, 1);
  dotAt(5, 7, ccColor4F{1, 1, 1, 1})->visit();  // upper left
  rt->end();

  std::shared_ptr<platform::UIImage> image = rt->getUIImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->scale(), ccPointsToPixelsFactor);
  EXPECT_EQ(image->scale(), 2.0f);
  EXPECT_EQ(image->imageOrientation(), platform::UIImageOrientation::Up);
  ASSERT_NE(image->CGImage(), nullptr);
  EXPECT_EQ(image->CGImage()->width(), 40);
  EXPECT_EQ(image->CGImage()->height(), 20);
  EXPECT_EQ(image->width(), 20.0f);  // points
  EXPECT_EQ(image->height(), 10.0f);
  const uint8_t* upperLeft = image->CGImage()->data() + (6 * 40 + 10) * 4;
  EXPECT_EQ(upperLeft[0], 255);
  EXPECT_EQ(upperLeft[2], 255);
  const uint8_t* lowerLeft = image->CGImage()->data() + (16 * 40 + 10) * 4;
  EXPECT_EQ(lowerLeft[0], 0);
  EXPECT_EQ(lowerLeft[2], 255);
}

TEST_F(RenderTextureTest, SavedPngIsUprightAndJpegIsJpeg) {
  Ptr<CCRenderTexture> rt = CCRenderTexture::renderTextureWithWidth(20, 20);
  ASSERT_NE(rt, nullptr);
  rt->beginWithClear(0, 0, 1, 1);
  dotAt(5, 15, ccColor4F{1, 1, 1, 1})->visit();  // top-left quarter
  rt->end();

  ASSERT_TRUE(rt->saveToFile("shot.png", kCCImageFormatPNG));
  const std::string documents = platform::Paths::documentsDirectory();
  std::optional<platform::Image> png = platform::readPng(documents + "/shot.png");
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 40);
  EXPECT_EQ(png->height, 40);
  const uint8_t* topLeft = png->pixel(10, 10);
  EXPECT_EQ(topLeft[0], 255);
  EXPECT_EQ(topLeft[1], 255);
  EXPECT_EQ(topLeft[3], 255);
  const uint8_t* bottomLeft = png->pixel(10, 30);
  EXPECT_EQ(bottomLeft[0], 0);
  EXPECT_EQ(bottomLeft[2], 255);

  // JPEG whatever the name says, written under a temporary name and renamed.
  ASSERT_TRUE(rt->saveToFile("shot.png"));
  std::optional<std::vector<uint8_t>> bytes = platform::readFileBytes(documents + "/shot.png");
  ASSERT_TRUE(bytes && bytes->size() > 3);
  EXPECT_EQ((*bytes)[0], 0xFF);
  EXPECT_EQ((*bytes)[1], 0xD8);
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(documents)) ++files;
  EXPECT_EQ(files, 1u);

  // Folders that exist inside the documents folder work; none is created,
  // and no name leads out of it.
  std::filesystem::create_directories(documents + "/shots");
  EXPECT_TRUE(rt->saveToFile("shots/a.jpg"));
  EXPECT_TRUE(platform::fileExists(documents + "/shots/a.jpg"));
  EXPECT_FALSE(rt->saveToFile("missing/a.jpg"));
  EXPECT_FALSE(std::filesystem::exists(documents + "/missing"));
  std::filesystem::create_directories(home.path() + "/outside");
  std::filesystem::create_directory_symlink(home.path() + "/outside", documents + "/link");
  for (const char* name :
       {"../escape.png", "/tmp/escape.png", "shots/../../escape.png", "link/escape.png", "", "shots/"})
    EXPECT_FALSE(rt->saveToFile(name, kCCImageFormatPNG)) << name;
  EXPECT_TRUE(std::filesystem::is_empty(home.path() + "/outside"));
  EXPECT_THROW(rt->saveToFile("x.bmp", 2), platform::AssertionFailure);
}

TEST_F(RenderTextureTest, FormatsAndDepthStencil) {
  EXPECT_THROW(CCRenderTexture::renderTextureWithWidth(8, 8, kCCTexture2DPixelFormat_A8), platform::AssertionFailure);
  Ptr<CCRenderTexture> rgb565 = CCRenderTexture::renderTextureWithWidth(8, 8, kCCTexture2DPixelFormat_RGB565);
  ASSERT_NE(rgb565, nullptr);
  EXPECT_THROW(rgb565->newCGImage(), platform::AssertionFailure);

  Ptr<CCRenderTexture> packed = CCRenderTexture::renderTextureWithWidth(8, 8, kCCTexture2DPixelFormat_RGBA8888,
                                                                        0x88F0 /* GL_DEPTH24_STENCIL8_OES */);
  ASSERT_NE(packed, nullptr);
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_FRAMEBUFFER, packed->framebuffer());
  GLint depthName = 0, stencilName = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                        &depthName);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                        &stencilName);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  EXPECT_NE(depthName, 0);
  EXPECT_EQ(depthName, stencilName);
  EXPECT_EQ(static_cast<GLuint>(depthName), packed->depthRenderbuffer());

  // Clears restore the clear values they changed.
  glClearColor(0.25f, 0.5f, 0.75f, 1);
  packed->beginWithClear(1, 0, 0, 1, 0.5f, 3);
  packed->end();
  packed->clearDepth(0.25f);
  GLfloat color[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, color);
  EXPECT_FLOAT_EQ(color[0], 0.25f);
  GLfloat depth = 0;
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
  EXPECT_FLOAT_EQ(depth, 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // Nested pairs: the inner end binds the outer render texture again.
  Ptr<CCRenderTexture> inner = CCRenderTexture::renderTextureWithWidth(4, 4);
  GLint bound = 0;
  packed->begin();
  inner->begin();
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), inner->framebuffer());
  inner->end();
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), packed->framebuffer());
  packed->end();
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(bound, previous);
}

// A size that gives no pixels, or more pixels a side than a texture can have
// (also beyond any int once in pixels), is refused with a log line before any
// memory is asked for.
TEST_F(RenderTextureTest, SizesWithoutAUsableTextureAreRefused) {
  const int most = CCConfiguration::sharedConfiguration()->maxTextureSize();
  const std::pair<int, int> sizes[] = {{0, 10},       {-5, 10},   {10, 0},   {INT_MAX, 10},
                                       {10, INT_MIN}, {most, 10}, {10, most}};
  for (const auto& [w, h] : sizes) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    logCapture->clear();
    EXPECT_EQ(CCRenderTexture::renderTextureWithWidth(w, h), nullptr);
    EXPECT_TRUE(logged(platform::format(
        "Tessarin: CCRenderTexture: invalid size %dx%d points (at most %d pixels a side)", w, h, most)));
  }
  // On this retina view half the largest side in points is the largest in pixels.
  EXPECT_NE(CCRenderTexture::renderTextureWithWidth(most / 2, 1), nullptr);
}
