/*
 * Unit tests that pin down the 2D helper math: power-of-two rounding, clamping, interpolation,
 * rotation, segment intersection, widening a polyline into a triangle strip, and turning an affine
 * transform into a GL matrix. They also cover the CG-style rect, transform and string-parsing
 * helpers. Each test feeds hand-picked inputs and checks exact or near results, including zero, a
 * value whose next power of two is past 2^31, degenerate segments and malformed strings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Support/CGPointExtension.h"

namespace {

TEST(GeometryTest, NextPowerOfTwo) {
  // Zero maps to 0, and 0x80000001 maps to 0 because its next power of two, 2^32, does not fit in
  // 32 bits.
  const std::pair<uint32_t, unsigned> cases[] = {{1, 1},       {2, 2},       {3, 4}, {480, 512},
                                                 {1024, 1024}, {1025, 2048}, {0, 0}, {0x80000001u, 0}};
  for (auto [in, out] : cases) EXPECT_EQ(ccNextPowerOfTwo(in), out) << in;
}

TEST(GeometryTest, ClampLerpRotate) {
  EXPECT_FLOAT_EQ(ccClampFloat(5, 10, 0), 5);
  EXPECT_FLOAT_EQ(ccClampFloat(-1, 0, 10), 0);
  EXPECT_FLOAT_EQ(ccClampFloat(11, 0, 10), 10);
  // A quarter turn of (1, 0) about the origin lands on (0, 1); the tolerance covers float rounding
  // of pi/2.
  CGPoint r = ccPointRotateAround(ccp(1, 0), CGPointZero, std::numbers::pi_v<float> / 2);
  EXPECT_NEAR(r.x, 0, 1e-6);
  EXPECT_NEAR(r.y, 1, 1e-6);
  // At 0.25 the result is 0 + 0.25 * 10 = 2.5 and 0.25 * 20 = 5.
  EXPECT_EQ(ccPointLerp(ccp(0, 0), ccp(10, 20), 0.25f), ccp(2.5f, 5));
  EXPECT_EQ(ccPointClamp(ccp(-5, 50), ccp(0, 0), ccp(10, 10)), ccp(0, 10));
  // A zero vector has zero length, so the expectation is only that x comes out non-finite.
  CGPoint bad = ccPointNormalize(CGPointZero);
  EXPECT_FALSE(std::isfinite(bad.x));
}

TEST(GeometryTest, LineIntersections) {
  float s = -1, t = -1;
  // s and t are fractions along each segment: x = 1 is a quarter of the way along 0..4, and y = 0
  // is halfway along -1..1.
  EXPECT_TRUE(ccLinesIntersect(ccp(0, 0), ccp(4, 0), ccp(1, -1), ccp(1, 1), &s, &t));
  EXPECT_FLOAT_EQ(s, 0.25f);
  EXPECT_FLOAT_EQ(t, 0.5f);
  EXPECT_FALSE(ccLinesIntersect(ccp(0, 0), ccp(4, 0), ccp(0, 1), ccp(4, 1), &s, &t));  // parallel
  EXPECT_TRUE(ccLinesIntersect(ccp(0, 0), ccp(4, 0), ccp(5, 0), ccp(8, 0), &s, &t));   // same line
  s = t = 7;
  // A zero-length first segment returns false without writing s or t, which is why they are preset
  // to 7.
  EXPECT_FALSE(ccLinesIntersect(ccp(1, 1), ccp(1, 1), ccp(0, 0), ccp(1, 0), &s, &t));
  EXPECT_EQ(s, 7);  // degenerate: untouched

  float u = 0;
  EXPECT_TRUE(ccStrokeSegmentIntersect(0, 0, 4, 0, 1, -1, 1, 1, &u));
  EXPECT_FLOAT_EQ(u, 0.25f);
}

TEST(GeometryTest, StrokeAndMatrix) {
  const CGPoint points[] = {{0, 0}, {10, 0}};
  ccVertex2F v[4];
  // With the second argument 2 and two points, each point is pushed 1 to either side of the
  // horizontal segment, giving left/right pairs per point.
  ccStrokeLineToPolygon(points, 2, v, 0, 2);
  const float expected[4][2] = {{0, -1}, {0, 1}, {10, -1}, {10, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
  }
  // A corner keeps both sides of the strip apart (no fold).
  const CGPoint corner[] = {{0, 0}, {10, 0}, {10, 10}};
  ccVertex2F w[6];
  ccStrokeLineToPolygon(corner, 2, w, 0, 3);
  // At the middle point (10, 0), its pair of strip vertices stays the full width 2 apart.
  EXPECT_NEAR(std::hypot(w[2].x - w[3].x, w[2].y - w[3].y), 2.0f, 1e-4);

  float m[16];
  ccAffineToGLMatrix(&CGAffineTransformIdentity, m);
  // i % 5 == 0 picks indices 0, 5, 10 and 15, the diagonal of the 4 x 4 matrix.
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
  CGAffineTransform t = CGAffineTransformMake(1, 2, 3, 4, 5, 6);
  ccAffineToGLMatrix(&t, m);
  // a, b fill the first column, c, d the second, tx, ty the fourth, and z keeps the identity
  // column, in column-major order.
  EXPECT_EQ((std::vector<float>(m, m + 16)), (std::vector<float>{1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1}));
}

TEST(GeometryTest, PlatformGeometryHelpers) {
  CGRect r = CGRectMake(0, 0, 10, 10);
  EXPECT_TRUE(CGRectContainsPoint(r, ccp(0, 0)));
  // The far edge is exclusive, so x = 10 is outside a rect spanning 0..10.
  EXPECT_FALSE(CGRectContainsPoint(r, ccp(10, 5)));
  EXPECT_TRUE(CGRectIntersectsRect(r, CGRectMake(9, 9, 5, 5)));
  EXPECT_FALSE(CGRectIntersectsRect(r, CGRectMake(10, 0, 5, 5)));
  // The translation acts in the scaled frame: (1, 1) + (1, 0) = (2, 1), then times 2 gives (4, 2).
  CGAffineTransform t = CGAffineTransformTranslate(CGAffineTransformMakeScale(2, 2), 1, 0);
  EXPECT_EQ(CGPointApplyAffineTransform(ccp(1, 1), t), ccp(4, 2));
  CGAffineTransform inv = CGAffineTransformInvert(t);
  EXPECT_EQ(CGPointApplyAffineTransform(ccp(4, 2), inv), ccp(1, 1));
  // Corners (0, 0) and (10, 10) map to (2, 0) and (22, 20), so the box has origin (2, 0) and size
  // 20 x 20.
  EXPECT_EQ(CGRectApplyAffineTransform(r, t), CGRectMake(2, 0, 20, 20));
  EXPECT_EQ(CGRectFromString("{{1, 2}, {3.5, 4}}"), CGRectMake(1, 2, 3.5f, 4));
  EXPECT_EQ(CGPointFromString("{ -3,7 }"), ccp(-3, 7));
  // Malformed input and trailing text both give the zero value rather than a partial parse.
  EXPECT_EQ(CGSizeFromString("{3, 4"), CGSizeZero);  // malformed
  EXPECT_EQ(CGRectFromString("{{1, 2}, {3, 4}} trailing"), CGRectZero);
}

}  // namespace
