// The drop-shadow string textures of CCTexture2DEx: the text's coverage is
// drawn into an 8-bit bitmap, a blurred copy moved by the offset becomes the
// shadow, and both are composed into premultiplied RGBA.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "CCLabelFX/CCTexture2DEx.h"
#include "ccMacros.h"
#include "platform/Text.h"

// One margin is shared by all textures: transformDimensions writes it and the rendering core reads
// it, so the core uses whatever margin the latest transformDimensions call left, even if that call
// was for another box.
float CCTexture2DEx::blurMargin_ = 0;

namespace {

float unit(const float* colour, int i) {
  const float c = colour ? colour[i] : 0.f;
  return c >= 0.f ? std::min(c, 1.f) : 0.f;  // NaN counts as 0
}

// Gaussian weights of a blur radius as the platform's shadows take it (a
// standard deviation of half the radius), reaching out three deviations but
// never further than `limit` pixels.
std::vector<float> gaussianKernel(float blur, int limit) {
  // A blur of 4 gives sigma 2 and a reach of ceil(6) = 6, so 13 weights; a blur of 0 or less, or
  // NaN, yields the single weight {1}, which leaves the shadow unblurred.
  const double sigma = double(blur) / 2.0;
  if (!(sigma > 0)) return {1.f};
  const int reach = int(std::min(std::ceil(3.0 * sigma), double(limit)));
  std::vector<float> weights(size_t(2 * reach + 1));
  double sum = 0;
  for (int i = -reach; i <= reach; ++i)
    sum += weights[size_t(i + reach)] = float(std::exp(-0.5 * i * i / (sigma * sigma)));
  // Normalising makes the weights sum to 1, so blurring spreads the coverage without brightening
  // or darkening it.
  for (float& w : weights) w = float(double(w) / sum);
  return weights;
}

// The coverage moved by (dx, dy) pixels (y down) and blurred, 0 to 1 a pixel.
std::vector<float> shadowCoverage(const std::vector<uint8_t>& coverage, int width, int height, int dx, int dy,
                                  float blur) {
  // The kernel is capped at the larger side, since taps further out would fall outside the bitmap
  // on every row and column.
  const std::vector<float> kernel = gaussianKernel(blur, std::max(width, height));
  const int reach = int(kernel.size() / 2);
  std::vector<float> across(coverage.size(), 0.f);
  for (int y = 0; y < height; ++y) {
    // The shift happens in this first pass: a row whose source lies off the bitmap stays 0, so an
    // offset pushes the shadow off the edge instead of wrapping it.
    const int sy = y - dy;
    if (sy < 0 || sy >= height) continue;
    for (int x = 0; x < width; ++x) {
      float sum = 0;
      for (int k = -reach; k <= reach; ++k) {
        const int sx = x - dx + k;
        if (sx >= 0 && sx < width) sum += kernel[size_t(k + reach)] * float(coverage[size_t(sy) * width + sx]);
      }
      // Dividing by 255 turns byte coverage into the 0 to 1 range that the composition below
      // expects.
      across[size_t(y) * width + x] = sum / 255.f;
    }
  }
  // A zero reach means the kernel is {1}, and a second pass would only copy the first.
  if (reach == 0) return across;
  std::vector<float> blurred(coverage.size(), 0.f);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float sum = 0;
      for (int k = -reach; k <= reach; ++k) {
        const int sy = y + k;
        // Taps outside the bitmap count as zero, so the blurred shadow fades out toward the
        // borders.
        if (sy >= 0 && sy < height) sum += kernel[size_t(k + reach)] * across[size_t(sy) * width + x];
      }
      blurred[size_t(y) * width + x] = sum;
    }
  }
  return blurred;
}

// The value is clamped and rounded to the nearest byte, so 0.5 becomes round(127.5) = 128.
uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

}  // namespace

CGSize CCTexture2DEx::transformDimensions(CGSize dimensions, CGSize offset, float blur) {
  // A blur of 10 gives a margin of 13 × 2.303 + 1.4 ≈ 31.33; a blur of exactly 1 gives 0.14.
  const double margin = double(blur) < 1.0 ? 0.0 : 13.0 * std::log(double(blur)) + 0.14 * double(blur);
  blurMargin_ = float(margin);
  // A 100 × 20 box with offset (2, -3) and blur 10 grows to about 133.33 × 54.33.
  return CGSizeMake(float(double(dimensions.width) + std::fabs(double(offset.width)) + margin),
                    float(double(dimensions.height) + std::fabs(double(offset.height)) + margin));
}

float CCTexture2DEx::blurMargin() { return blurMargin_; }

bool CCTexture2DEx::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                   CGSize shadowOffset, float shadowBlur, const float* shadowColor,
                                   const float* fillColor) {
  const std::shared_ptr<platform::Font> font = platform::Font::installedFontWithName(fontName, fontSize);
  if (!font) {
    CCLOG("Unable to load font %s", fontName.c_str());
    return false;
  }
  const platform::TextSize size = font->sizeWithText(string);
  // The box is grown here, once, and the core below uses it as given.
  const CGSize box = transformDimensions(CGSizeMake(size.width, size.height), shadowOffset, shadowBlur);
  return initWithString(string, box, kCCLabelHAlignCenter, font.get(), shadowOffset, shadowBlur, shadowColor,
                        fillColor);
}

bool CCTexture2DEx::initWithString(const std::string& string, CGSize dimensions, CCLabelHAlign alignment,
                                   const std::string& fontName, float fontSize, CGSize shadowOffset, float shadowBlur,
                                   const float* shadowColor, const float* fillColor) {
  const std::shared_ptr<platform::Font> font = platform::Font::installedFontWithName(fontName, fontSize);
  if (!font) {
    CCLOG("Texture2d: Invalid Font: %s. Verify the .ttf name", fontName.c_str());
    return false;
  }
  const CGSize box = transformDimensions(dimensions, shadowOffset, shadowBlur);
  return initWithString(string, box, alignment, font.get(), shadowOffset, shadowBlur, shadowColor, fillColor);
}

bool CCTexture2DEx::initWithString(const std::string& string, CGSize dimensions, CCLabelHAlign alignment,
                                   const platform::Font* font, CGSize shadowOffset, float shadowBlur,
                                   const float* shadowColor, const float* fillColor) {
  CCAssert(font != nullptr, "Invalid font");
  unsigned int width = 0, height = 0;
  // width and height receive the power-of-two texture sides, and the coverage and RGBA bitmaps are
  // allocated at that pixel size.
  if (!powerOfTwoSizeForBox(dimensions, width, height)) return false;
  if (!std::isfinite(shadowOffset.width) || !std::isfinite(shadowOffset.height)) return false;
  // An offset past the bitmap moves the shadow out whole; a margin that is not
  // a number counts as none.
  const float offsetX = std::clamp(shadowOffset.width, -float(width), float(width));
  const float offsetY = std::clamp(shadowOffset.height, -float(height), float(height));
  // The margin is capped at the bitmap height.
  const float margin = blurMargin_ >= 0 ? std::min(blurMargin_, float(height)) : 0.f;

  std::vector<uint8_t> coverage(size_t(width) * height, 0);
  if (!font->isPackaged()) {
    // The text sits half the offset and half the margin inside the grown box,
    // so that text and shadow both fit.
    const float x = -offsetX * 0.5f;
    // With a margin of 31.33, an offset height of -3 gives y = (3 - 3 + 31.33) / 2 ≈ 15.67 and +3
    // gives ≈ 18.67; an offset width of 2 gives x = -1.
    const float y = (std::fabs(offsetY) + offsetY + margin) * 0.5f;
    font->drawText(string, platform::CoverageBitmap{coverage.data(), int(width), int(height), int(width)}, x, y,
                   dimensions.width, dimensions.height, platform::LineBreakMode::WordWrap,
                   static_cast<platform::TextAlignment>(std::clamp(alignment, 0, 2)));
  }

  // A positive offset height moves the shadow up, against the bitmap's rows.
  const int dx = int(std::lround(offsetX));
  // An offset height of 3 gives dy = -3, so the shadow is taken from rows three lower and appears
  // three rows up.
  const int dy = -int(std::lround(offsetY));
  std::vector<float> shadow;
  // With no shadow colour the vector stays empty, and the composition below adds no shadow term.
  if (shadowColor) shadow = shadowCoverage(coverage, int(width), int(height), dx, dy, shadowBlur);

  const float fill[4] = {unit(fillColor, 0), unit(fillColor, 1), unit(fillColor, 2), unit(fillColor, 3)};
  const float shade[4] = {unit(shadowColor, 0), unit(shadowColor, 1), unit(shadowColor, 2), unit(shadowColor, 3)};
  std::vector<uint8_t> rgba(coverage.size() * 4, 0);
  for (size_t i = 0; i < coverage.size(); ++i) {
    const float text = float(coverage[i]) / 255.f * fill[3];
    // The shadow shows only where the text does not cover it: with text coverage 0, shadow 0.5 and
    // shadow alpha 0.8, under is 0.4, which gives an alpha byte of 102.
    const float under = shadow.empty() ? 0.f : shadow[i] * shade[3] * (1.f - text);
    uint8_t* out = &rgba[i * 4];
    // The colour channels are premultiplied, as each colour is weighted by its own coverage, so
    // full text coverage with fill alpha 1 writes the fill colour exactly.
    for (int c = 0; c < 3; ++c) out[c] = toByte(fill[c] * text + shade[c] * under);
    out[3] = toByte(text + under);
  }
  // The grown box becomes the content size, while the pixel size is the power of two, so the
  // texture may hold unused space to the right and below.
  return initWithData(rgba.data(), kCCTexture2DPixelFormat_RGBA8888, width, height, dimensions);
}

platform::Ptr<CCTexture2DEx> CCTexture2DEx::textureWithString(const std::string& string, const std::string& fontName,
                                                              float fontSize, CGSize shadowOffset, float shadowBlur,
                                                              const float* shadowColor, const float* fillColor) {
  auto texture = platform::makeObject<CCTexture2DEx>();
  return texture->initWithString(string, fontName, fontSize, shadowOffset, shadowBlur, shadowColor, fillColor)
             ? texture
             : nullptr;
}

platform::Ptr<CCTexture2DEx> CCTexture2DEx::textureWithString(const std::string& string, CGSize dimensions,
                                                              CCLabelHAlign alignment, const std::string& fontName,
                                                              float fontSize, CGSize shadowOffset, float shadowBlur,
                                                              const float* shadowColor, const float* fillColor) {
  auto texture = platform::makeObject<CCTexture2DEx>();
  return texture->initWithString(string, dimensions, alignment, fontName, fontSize, shadowOffset, shadowBlur,
                                 shadowColor, fillColor)
             ? texture
             : nullptr;
}
