// The engine's GL paths that ask the platform about the current context, run
// in the SDL window (GLX) under a private Xvfb: a view made without a surface
// draws into the app's window, and a draw node or texture released with the
// window's context current deletes its GL objects at once.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CCDirector.h"
#include "CCDrawNode.h"
#include "CCLayer.h"
#include "CCScene.h"
#include "CCTexture2D.h"
#include "Platforms/CCDirectorIOS.h"
#include "Platforms/CCGLView.h"
#include "Support/CGPointExtension.h"
#include "ccGLStateCache.h"
#include "platform/Application.h"
#include "platform/sdl/SdlWindowSurface.h"
#include "support/DirectorTestFixture.h"
#include "support/XvfbDisplay.h"

using platform::Ptr;

namespace {

// Colour of a pixel counted from the lower left, as GL counts.
std::vector<int> rgbAt(const platform::Image& frame, int x, int y) {
  if (frame.empty()) return {};
  const uint8_t* p = frame.pixel(x, frame.height - 1 - y);
  return {p[0], p[1], p[2]};
}

// The director on the window of the phone's screen (640 x 960 pixels), each
// presented frame kept for reading back.
class WindowDirectorTest : public testsupport::DirectorTestFixture {
 protected:
  void SetUp() override {
    xvfb_ = std::make_unique<testsupport::XvfbDisplay>();
    ASSERT_TRUE(xvfb_->running()) << xvfb_->error();
    DirectorTestFixture::SetUp();
    if (HasFatalFailure()) return;
    surface().setKeepLastFrame(true);
  }
  void TearDown() override {
    if (!xvfb_) return;
    DirectorTestFixture::TearDown();
    xvfb_.reset();
  }
  std::unique_ptr<platform::GLSurface> createSurface() const override {
    return platform::sdl::SdlWindowSurface::create(surfaceConfig());
  }

  std::unique_ptr<testsupport::XvfbDisplay> xvfb_;
};

}  // namespace

TEST_F(WindowDirectorTest, DrawNodeAndTextureReleasedWithTheWindowsContextDeleteTheirObjectsAtOnce) {
  ASSERT_TRUE(platform::hasCurrentGLContext());
  Ptr<CCScene> scene = CCScene::node();
  Ptr<CCDrawNode> node = CCDrawNode::node();
  ASSERT_NE(node, nullptr);
  node->drawDot(ccp(160, 240), 40, ccc4f(1, 0, 0, 1));
  scene->addChild(node.get());
  director->runWithScene(scene.get());
  director->drawScene();
  // Its vertex array, reached through the platform's entry-point lookup, draws.
  EXPECT_EQ(rgbAt(surface().lastFrame(), 320, 480), (std::vector<int>{255, 0, 0}));

  scene->removeChild(node.get(), true);
  node->visit();  // leaves the node's vertex array bound
  GLint vao = 0, vbo = 0;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &vao);
  glGetVertexAttribiv(kCCVertexAttrib_Position, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &vbo);
  ASSERT_NE(vao, 0);
  ASSERT_TRUE(glIsBuffer(GLuint(vbo)));
  const auto isVertexArray = platform::glFunction<PFNGLISVERTEXARRAYOESPROC>("glIsVertexArrayOES");
  ASSERT_NE(isVertexArray, nullptr);

  std::vector<uint8_t> pixels(4 * 4 * 4, 0);
  Ptr<CCTexture2D> texture =
      CCTexture2D::textureWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 4, 4, CGSizeMake(4, 4));
  ASSERT_NE(texture, nullptr);
  const GLuint textureName = texture->name();
  ASSERT_TRUE(glIsTexture(textureName));

  logCapture->clear();
  node.reset();
  texture.reset();
  EXPECT_FALSE(logCapture->contains("No GL context set!")) << logCapture->text();
  // Deleted now, not at the director's next pass.
  EXPECT_FALSE(glIsBuffer(GLuint(vbo)));
  EXPECT_FALSE(isVertexArray(GLuint(vao)));
  EXPECT_FALSE(glIsTexture(textureName));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

namespace {

// Launches as the game does, but with a view made without a surface, and
// shows a red layer for a few frames.
class RedScreenApp : public platform::ApplicationDelegate {
 public:
  platform::GLSurface* window = nullptr;
  platform::GLSurface* viewContext = nullptr;
  platform::Image lastFrame;

  bool didFinishLaunching(platform::Application& app) override {
    window = app.openWindow(platform::ColorFormat::RGB565, platform::DepthFormat::None);
    if (!window) return false;
    window->setKeepLastFrame(true);
    view_ = CCGLView::viewWithFrame(CGRectMake(0, 0, window->pointWidth(), window->pointHeight()));
    if (!view_) return false;
    viewContext = view_->context();
    CCDirector::purgeSharedDirector();
    auto* director = static_cast<CCDirectorIOS*>(CCDirector::sharedDirector());
    director->setView(view_.get());
    director->setProjection(CCProjectionKindOrtho2D);
    director->enableRetinaDisplay(true);
    view_->layoutIfNeeded();
    Ptr<CCScene> scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(ccc4(255, 0, 0, 255)).get());
    director->runWithScene(scene.get());
    director->startAnimation();
    return true;
  }

  void willTerminate(platform::Application& app) override {
    app.window()->makeCurrent();
    lastFrame = app.window()->lastFrame();
    CCDirector::purgeSharedDirector();
    view_.reset();
  }

 private:
  Ptr<CCGLView> view_;
};

}  // namespace

TEST(WindowBackend, ViewMadeWithoutASurfaceDrawsIntoTheAppsWindow) {
  auto xvfb = std::make_unique<testsupport::XvfbDisplay>();
  ASSERT_TRUE(xvfb->running()) << xvfb->error();
  RedScreenApp app;
  platform::RunOptions options;
  options.backend = platform::Backend::Window;
  options.frames = 3;
  ASSERT_EQ(platform::Application::shared().run(app, options), 0);
  ASSERT_NE(app.window, nullptr);
  EXPECT_EQ(app.viewContext, app.window) << "the view draws into the window, not offscreen";
  ASSERT_EQ(app.lastFrame.width, 640);
  ASSERT_EQ(app.lastFrame.height, 960);
  for (auto [x, y] : {std::pair{0, 0}, {320, 480}, {639, 959}}) {
    EXPECT_EQ(rgbAt(app.lastFrame, x, y), (std::vector<int>{255, 0, 0})) << "at " << x << ", " << y;
  }
}
