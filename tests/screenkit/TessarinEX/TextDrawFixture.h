#pragma once
// The director on a headless retina phone screen with a running scene, for
// the kit's text: nodes are shown with their lower-left corner on a whole
// pixel, so that a texture's texels land one to one on screen pixels and can
// be read back; and the coverage a font gives a text, drawn on the CPU, to
// compare with.

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "CCNode.h"
#include "CCScene.h"
#include "Support/CGPointExtension.h"
#include "platform/Bundle.h"
#include "platform/Text.h"
#include "support/DirectorTestFixture.h"
#include "support/TempDir.h"

namespace screenkittest {

constexpr const char* kFont = "DejaVu Sans";

// Pixels read back from the frame, rows bottom-up as GL gives them.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* at(int px, int py) const { return &rgba[(size_t(py) * size_t(width) + size_t(px)) * 4]; }
};

// Bounds of the pixels that pass a test, in the rectangle's own pixels.
struct Bounds {
  int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;
  bool empty() const { return right < 0; }
};

template <class Pass>
Bounds boundsOf(const PixelRect& r, Pass pass) {
  Bounds b;
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      if (!pass(r.at(x, y))) continue;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.bottom = std::min(b.bottom, y);
      b.top = std::max(b.top, y);
    }
  }
  return b;
}

class TextDrawTest : public testsupport::DirectorTestFixture {
 protected:
  void SetUp() override {
    DirectorTestFixture::SetUp();
    if (HasFatalFailure()) return;
    scene = CCScene::node();
    director->runWithScene(scene.get());
  }
  void TearDown() override {
    scene.reset();
    DirectorTestFixture::TearDown();
  }

  // Adds the node with its lower-left corner at pixel (x, y) and draws a frame.
  void show(CCNode* node, int x, int y) {
    node->setAnchorPoint(ccp(0, 0));
    node->setPosition(ccp(float(x) / 2, float(y) / 2));
    if (!node->parent()) scene->addChild(node);
    director->drawScene();
  }

  PixelRect read(int x, int y, int width, int height) {
    PixelRect r{x, y, width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4)};
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, r.rgba.data());
    return r;
  }

  // The coverage the platform draws for `text` in a box (y down), as a
  // width x height bitmap.
  static std::vector<uint8_t> coverage(const platform::Font& font, const std::string& text, int width, int height,
                                       float x, float y, float boxWidth, float boxHeight,
                                       platform::TextAlignment alignment = platform::TextAlignment::Center) {
    std::vector<uint8_t> bitmap(size_t(width) * size_t(height), 0);
    font.drawText(text, platform::CoverageBitmap{bitmap.data(), width, height, width}, x, y, boxWidth, boxHeight,
                  platform::LineBreakMode::WordWrap, alignment);
    return bitmap;
  }

  platform::Ptr<CCScene> scene;
};

// An app package holding only a copy of DejaVu Sans Mono named "Scoreboard",
// a name no installed family has, for as long as the object lives.
class PackagedFont {
 public:
  static constexpr const char* kName = "Scoreboard";
  PackagedFont() {
    package_.write("Info.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
    std::ofstream out(package_.file("Scoreboard.ttf"), std::ios::binary);
    out << in.rdbuf();
    platform::Bundle::overrideResourcePath(package_.path());
  }
  ~PackagedFont() { platform::Bundle::overrideResourcePath(""); }

 private:
  testsupport::TempDir package_;
};

}  // namespace screenkittest
