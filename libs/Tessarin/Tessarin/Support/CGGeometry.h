#pragma once
// The platform's float geometry, in points: CGPoint, CGSize, CGRect and the 2D
// affine transform, with the constructors, comparisons and transform helpers
// the engine calls. Rectangles may have negative sizes; the min/max accessors
// standardise them.

#include <algorithm>
#include <cmath>
#include <string>

struct CGPoint {
  float x = 0;
  float y = 0;
};

struct CGSize {
  float width = 0;
  float height = 0;
};

struct CGRect {
  CGPoint origin;
  CGSize size;
};

// [a b 0; c d 0; tx ty 1]: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct CGAffineTransform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

inline constexpr CGPoint CGPointZero{0, 0};
inline constexpr CGSize CGSizeZero{0, 0};
inline constexpr CGRect CGRectZero{{0, 0}, {0, 0}};
inline constexpr CGAffineTransform CGAffineTransformIdentity{1, 0, 0, 1, 0, 0};

inline CGPoint CGPointMake(float x, float y) { return CGPoint{x, y}; }
inline CGSize CGSizeMake(float width, float height) { return CGSize{width, height}; }
inline CGRect CGRectMake(float x, float y, float width, float height) { return CGRect{{x, y}, {width, height}}; }

inline bool CGPointEqualToPoint(CGPoint a, CGPoint b) { return a.x == b.x && a.y == b.y; }
inline bool CGSizeEqualToSize(CGSize a, CGSize b) { return a.width == b.width && a.height == b.height; }
inline bool CGRectEqualToRect(const CGRect& a, const CGRect& b) {
  return CGPointEqualToPoint(a.origin, b.origin) && CGSizeEqualToSize(a.size, b.size);
}
inline bool operator==(CGPoint a, CGPoint b) { return CGPointEqualToPoint(a, b); }
inline bool operator==(CGSize a, CGSize b) { return CGSizeEqualToSize(a, b); }
inline bool operator==(const CGRect& a, const CGRect& b) { return CGRectEqualToRect(a, b); }

inline float CGRectGetMinX(const CGRect& r) { return std::min(r.origin.x, r.origin.x + r.size.width); }
inline float CGRectGetMaxX(const CGRect& r) { return std::max(r.origin.x, r.origin.x + r.size.width); }
inline float CGRectGetMidX(const CGRect& r) { return r.origin.x + r.size.width * 0.5f; }
inline float CGRectGetMinY(const CGRect& r) { return std::min(r.origin.y, r.origin.y + r.size.height); }
inline float CGRectGetMaxY(const CGRect& r) { return std::max(r.origin.y, r.origin.y + r.size.height); }
inline float CGRectGetMidY(const CGRect& r) { return r.origin.y + r.size.height * 0.5f; }
inline float CGRectGetWidth(const CGRect& r) { return std::fabs(r.size.width); }
inline float CGRectGetHeight(const CGRect& r) { return std::fabs(r.size.height); }

// The same rectangle with a non-negative size.
inline CGRect CGRectStandardize(const CGRect& r) {
  return CGRectMake(CGRectGetMinX(r), CGRectGetMinY(r), CGRectGetWidth(r), CGRectGetHeight(r));
}
inline bool CGRectIsEmpty(const CGRect& r) { return r.size.width == 0 || r.size.height == 0; }

// Half-open on the far edges, as the platform's own test: min <= p < max.
inline bool CGRectContainsPoint(const CGRect& r, CGPoint p) {
  return p.x >= CGRectGetMinX(r) && p.x < CGRectGetMaxX(r) && p.y >= CGRectGetMinY(r) && p.y < CGRectGetMaxY(r);
}
inline bool CGRectContainsRect(const CGRect& outer, const CGRect& inner) {
  return CGRectGetMinX(inner) >= CGRectGetMinX(outer) && CGRectGetMaxX(inner) <= CGRectGetMaxX(outer) &&
         CGRectGetMinY(inner) >= CGRectGetMinY(outer) && CGRectGetMaxY(inner) <= CGRectGetMaxY(outer);
}
// True when the two rectangles share an area (touching edges do not count).
inline bool CGRectIntersectsRect(const CGRect& a, const CGRect& b) {
  if (CGRectIsEmpty(a) || CGRectIsEmpty(b)) return false;
  return CGRectGetMinX(a) < CGRectGetMaxX(b) && CGRectGetMinX(b) < CGRectGetMaxX(a) &&
         CGRectGetMinY(a) < CGRectGetMaxY(b) && CGRectGetMinY(b) < CGRectGetMaxY(a);
}
// The shared area, or CGRectZero when there is none.
inline CGRect CGRectIntersection(const CGRect& a, const CGRect& b) {
  if (!CGRectIntersectsRect(a, b)) return CGRectZero;
  float minX = std::max(CGRectGetMinX(a), CGRectGetMinX(b));
  float minY = std::max(CGRectGetMinY(a), CGRectGetMinY(b));
  float maxX = std::min(CGRectGetMaxX(a), CGRectGetMaxX(b));
  float maxY = std::min(CGRectGetMaxY(a), CGRectGetMaxY(b));
  return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}
// The smallest rectangle holding both; an empty rectangle adds nothing.
inline CGRect CGRectUnion(const CGRect& a, const CGRect& b) {
  if (CGRectIsEmpty(a)) return CGRectStandardize(b);
  if (CGRectIsEmpty(b)) return CGRectStandardize(a);
  float minX = std::min(CGRectGetMinX(a), CGRectGetMinX(b));
  float minY = std::min(CGRectGetMinY(a), CGRectGetMinY(b));
  float maxX = std::max(CGRectGetMaxX(a), CGRectGetMaxX(b));
  float maxY = std::max(CGRectGetMaxY(a), CGRectGetMaxY(b));
  return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}
inline CGRect CGRectOffset(const CGRect& r, float dx, float dy) {
  return CGRectMake(r.origin.x + dx, r.origin.y + dy, r.size.width, r.size.height);
}

inline CGAffineTransform CGAffineTransformMake(float a, float b, float c, float d, float tx, float ty) {
  return CGAffineTransform{a, b, c, d, tx, ty};
}
inline CGAffineTransform CGAffineTransformMakeTranslation(float tx, float ty) { return {1, 0, 0, 1, tx, ty}; }
inline CGAffineTransform CGAffineTransformMakeScale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
// Counter-clockwise for a positive angle in radians (y up).
inline CGAffineTransform CGAffineTransformMakeRotation(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  return {c, s, -s, c, 0, 0};
}
inline bool CGAffineTransformEqualToTransform(const CGAffineTransform& t1, const CGAffineTransform& t2) {
  return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx && t1.ty == t2.ty;
}
inline bool CGAffineTransformIsIdentity(const CGAffineTransform& t) {
  return CGAffineTransformEqualToTransform(t, CGAffineTransformIdentity);
}
// t1 followed by t2.
inline CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2) {
  return {t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,           t1.c * t2.a + t1.d * t2.c,
          t1.c * t2.b + t1.d * t2.d, t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}
// The translation applied first, then t.
inline CGAffineTransform CGAffineTransformTranslate(const CGAffineTransform& t, float tx, float ty) {
  return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}
inline CGAffineTransform CGAffineTransformScale(const CGAffineTransform& t, float sx, float sy) {
  return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}
inline CGAffineTransform CGAffineTransformRotate(const CGAffineTransform& t, float angle) {
  return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}
// The inverse; a singular transform is returned unchanged, as the platform does.
inline CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t) {
  float det = t.a * t.d - t.b * t.c;
  if (det == 0) return t;
  float k = 1.0f / det;
  return {k * t.d, -k * t.b, -k * t.c, k * t.a, k * (t.c * t.ty - t.d * t.tx), k * (t.b * t.tx - t.a * t.ty)};
}
inline CGPoint CGPointApplyAffineTransform(CGPoint p, const CGAffineTransform& t) {
  return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}
inline CGSize CGSizeApplyAffineTransform(CGSize s, const CGAffineTransform& t) {
  return {t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}
// The bounding box of the transformed corners.
inline CGRect CGRectApplyAffineTransform(const CGRect& r, const CGAffineTransform& t) {
  float top = CGRectGetMinY(r), left = CGRectGetMinX(r), right = CGRectGetMaxX(r), bottom = CGRectGetMaxY(r);
  CGPoint p1 = CGPointApplyAffineTransform({left, top}, t);
  CGPoint p2 = CGPointApplyAffineTransform({right, top}, t);
  CGPoint p3 = CGPointApplyAffineTransform({left, bottom}, t);
  CGPoint p4 = CGPointApplyAffineTransform({right, bottom}, t);
  float minX = std::min({p1.x, p2.x, p3.x, p4.x}), maxX = std::max({p1.x, p2.x, p3.x, p4.x});
  float minY = std::min({p1.y, p2.y, p3.y, p4.y}), maxY = std::max({p1.y, p2.y, p3.y, p4.y});
  return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

// Property-list forms "{x, y}", "{w, h}" and "{{x, y}, {w, h}}" (spaces
// optional). Malformed text gives zero values.
CGPoint CGPointFromString(const std::string& text);
CGSize CGSizeFromString(const std::string& text);
CGRect CGRectFromString(const std::string& text);
std::string NSStringFromCGPoint(CGPoint p);
std::string NSStringFromCGSize(CGSize s);
std::string NSStringFromCGRect(const CGRect& r);
