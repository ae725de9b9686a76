#pragma once
// Shared set-up of the sprite, batch, atlas, frame and animation tests: the
// director on a headless retina view (320 x 480 points, 640 x 960 pixels) with
// the 2D projection, the log captured, textures made from pixels in code, and
// every cache purged afterwards.

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CCAnimationCache.h"
#include "CCDirector.h"
#include "CCScene.h"
#include "CCSpriteFrameCache.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "Platforms/CCDirectorIOS.h"
#include "Platforms/CCGLView.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "support/DirectorTestFixture.h"

namespace spritetest {

using platform::Ptr;
using testsupport::Rgba;

class SpriteGLTest : public testsupport::DirectorTestFixture {
 protected:
  void SetUp() override {
    DirectorTestFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_FLOAT_EQ(ccPointsToPixelsFactor, 2);
  }

  int countLogged(const std::string& prefix) const {
    int n = 0;
    for (const std::string& l : logCapture->lines()) n += l.rfind(prefix, 0) == 0;
    return n;
  }

  // Draws one frame of the scene (the first call runs it).
  void drawFrame(CCScene* scene) {
    if (director->runningScene() != scene) {
      director->runWithScene(scene);
      return;
    }
    director->drawScene();
  }
};

// An RGBA8888 texture, straight alpha, from a function of the texel (column
// x, row y counted from the first row, which is the top of a sprite).
inline Ptr<CCTexture2D> textureFrom(unsigned w, unsigned h, const std::function<Rgba(unsigned, unsigned)>& texel) {
  std::vector<uint8_t> pixels(size_t(w) * h * 4);
  for (unsigned y = 0; y < h; ++y) {
    for (unsigned x = 0; x < w; ++x) {
      const Rgba c = texel(x, y);
      std::copy(c.begin(), c.end(), pixels.begin() + (size_t(y) * w + x) * 4);
    }
  }
  return CCTexture2D::textureWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, w, h,
                                      CGSizeMake(float(w), float(h)));
}

inline Ptr<CCTexture2D> solidTexture(unsigned w, unsigned h, Rgba c) {
  return textureFrom(w, h, [c](unsigned, unsigned) { return c; });
}

// Four quadrants: top-left red, top-right green, bottom-left blue, bottom-right white.
inline Ptr<CCTexture2D> quadrantTexture(unsigned side) {
  return textureFrom(side, side, [side](unsigned x, unsigned y) -> Rgba {
    const bool right = x >= side / 2, bottom = y >= side / 2;
    if (!bottom) return right ? Rgba{0, 255, 0, 255} : Rgba{255, 0, 0, 255};
    return right ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 255, 255};
  });
}

// A texture with premultiplied alpha, as decoded images are.
inline Ptr<CCTexture2D> premultipliedTexture(int w, int h, Rgba c) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), c.begin(), c.end());
  auto image = platform::CGImage::imageWithRGBA(w, h, std::move(pixels), platform::CGImageAlphaInfo::PremultipliedLast);
  return CCTexture2D::textureWithCGImage(image.get());
}

}  // namespace spritetest
