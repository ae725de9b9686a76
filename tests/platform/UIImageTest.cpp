// UIImage: a CGImage with its scale and orientation, measured in points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/UIImage.h"

using platform::CGImage;
using platform::UIImage;
using platform::UIImageOrientation;

TEST(UIImageTest, SizeInPointsFollowsScaleAndOrientation) {
  std::shared_ptr<CGImage> pixels = CGImage::imageWithRGBA(40, 20, std::vector<uint8_t>(40 * 20 * 4, 255),
                                                           platform::CGImageAlphaInfo::PremultipliedLast);
  ASSERT_NE(pixels, nullptr);
  struct Case {
    float scale;
    UIImageOrientation orientation;
    float width, height;
  } cases[] = {
      {1, UIImageOrientation::Up, 40, 20},
      {2, UIImageOrientation::Up, 20, 10},
      {2, UIImageOrientation::DownMirrored, 20, 10},
      {2, UIImageOrientation::Left, 10, 20},
      {2, UIImageOrientation::RightMirrored, 10, 20},
  };
  for (const Case& c : cases) {
    std::shared_ptr<UIImage> image = UIImage::imageWithCGImage(pixels, c.scale, c.orientation);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->CGImage(), pixels);
    EXPECT_EQ(image->scale(), c.scale);
    EXPECT_EQ(image->imageOrientation(), c.orientation);
    EXPECT_EQ(image->width(), c.width) << int(c.orientation);
    EXPECT_EQ(image->height(), c.height) << int(c.orientation);
  }
  // No pixels, or a scale that is not a positive number: no image.
  EXPECT_EQ(UIImage::imageWithCGImage(nullptr, 2, UIImageOrientation::Up), nullptr);
  for (float scale : {0.0f, -1.0f, std::nanf("")})
    EXPECT_EQ(UIImage::imageWithCGImage(pixels, scale, UIImageOrientation::Up), nullptr) << scale;
}
