#pragma once
// Image fixtures made by the tests (PNG through the platform's writer, JPEG
// through libjpeg) and a director on the headless surface of a retina phone
// with a package folder of its own, for the texture and texture-cache tests.

#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "CCTexture2D.h"
#include "JpegFixtures.h"
#include "Platforms/CCDirectorIOS.h"
#include "Platforms/CCGLView.h"
#include "Support/CCFileUtils.h"
#include "Support/kmGL.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/ImageIO.h"
#include "platform/Log.h"
#include "support/GLTestFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace texturetest {

// A w x h image of one RGBA colour.
inline platform::Image solidImage(int w, int h, std::array<uint8_t, 4> rgba) {
  platform::Image image;
  image.width = w;
  image.height = h;
  for (int i = 0; i < w * h; ++i) image.rgba.insert(image.rgba.end(), rgba.begin(), rgba.end());
  return image;
}

inline std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// An opaque PNG without an alpha channel (colour type RGB).
inline bool writeRgbPng(const std::string& path, int w, int h, std::array<uint8_t, 3> rgb) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), rgb.begin(), rgb.end());
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(w);
  png.height = png_uint_32(h);
  png.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

// Collects log lines while alive.
using testsupport::LogCapture;

// The director on the fixture's surface of a retina phone, a package folder
// for image files, and the texture default format restored afterwards.
class DirectorFixture : public testsupport::GLTestFixture {
 protected:
  void SetUp() override {
    GLTestFixture::SetUp();
    package.write("Info.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
    platform::Bundle::overrideResourcePath(package.path());
    platform::Device::resetConfiguration();
    CCDirector::purgeSharedDirector();
    director = static_cast<CCDirectorIOS*>(CCDirector::sharedDirector());
    view = CCGLView::viewWithSurface(&surface(), CGRectMake(0, 0, 320, 480), kEAGLColorFormatRGBA8);
    ASSERT_NE(view, nullptr);
    director->setView(view.get());
    director->setProjection(CCProjectionKindOrtho2D);
    ASSERT_TRUE(director->enableRetinaDisplay(true));
    view->layoutIfNeeded();
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
  }
  void TearDown() override {
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888);
    CCDirector::purgeSharedDirector();
    view.reset();
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    platform::Bundle::overrideResourcePath("");
    GLTestFixture::TearDown();
  }

  // Writes a PNG into the package; returns its full path.
  std::string writePng(const std::string& name, const platform::Image& image) {
    const std::string path = package.file(name);
    EXPECT_TRUE(platform::writePng(path, image));
    return path;
  }

  // Clears to transparent black and draws the texture with its lower-left
  // corner at the origin, one unit a pixel, blending off.
  void drawTexture(CCTexture2D* texture, CGPoint at = CGPointZero) {
    surface().makeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, surface().defaultFramebuffer());
    glViewport(0, 0, surface().pixelWidth(), surface().pixelHeight());
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_BLEND);
    director->setProjection(CCProjectionKindOrtho2D);
    // One GL unit a pixel: the projection is in points, so scale by 1/2.
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPushMatrix();
    kmGLLoadIdentity();
    kmGLScalef(0.5f, 0.5f, 1);
    texture->drawAtPoint(at);
    kmGLPopMatrix();
    glFinish();
  }

  testsupport::TempDir package;
  CCDirectorIOS* director = nullptr;
  platform::Ptr<CCGLView> view;
};

}  // namespace texturetest
