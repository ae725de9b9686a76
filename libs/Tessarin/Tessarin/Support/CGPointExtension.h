#pragma once
// Plain geometry helpers on points and 2D vertices, all in 32-bit floats,
// angles in radians: point arithmetic, clamping, lerp and rotation, line
// intersection, the triangle strip of a stroked polyline, power-of-two
// rounding and the expansion of an affine transform into a GL matrix.

#include <cmath>
#include <cstdint>

#include "Support/CGGeometry.h"
#include "ccTypes.h"

inline CGPoint ccp(float x, float y) { return CGPoint{x, y}; }
inline CGPoint ccpAdd(CGPoint a, CGPoint b) { return ccp(a.x + b.x, a.y + b.y); }
inline CGPoint ccpSub(CGPoint a, CGPoint b) { return ccp(a.x - b.x, a.y - b.y); }
inline CGPoint ccpMult(CGPoint v, float s) { return ccp(v.x * s, v.y * s); }
inline CGPoint ccpNeg(CGPoint v) { return ccp(-v.x, -v.y); }
// A quarter turn counter-clockwise.
inline CGPoint ccpPerp(CGPoint v) { return ccp(-v.y, v.x); }
// A quarter turn clockwise.
inline CGPoint ccpRPerp(CGPoint v) { return ccp(v.y, -v.x); }
inline CGPoint ccpMidpoint(CGPoint a, CGPoint b) { return ccpMult(ccpAdd(a, b), 0.5f); }
inline float ccpDot(CGPoint a, CGPoint b) { return a.x * b.x + a.y * b.y; }
inline float ccpCross(CGPoint a, CGPoint b) { return a.x * b.y - a.y * b.x; }
inline float ccpLengthSQ(CGPoint v) { return ccpDot(v, v); }
inline CGPoint ccpFromSize(CGSize s) { return ccp(s.width, s.height); }
inline CGPoint ccpCompMult(CGPoint a, CGPoint b) { return ccp(a.x * b.x, a.y * b.y); }
inline bool ccpFuzzyEqual(CGPoint a, CGPoint b, float variance) {
  return a.x - variance <= b.x && b.x <= a.x + variance && a.y - variance <= b.y && b.y <= a.y + variance;
}
// The angle of v in radians.
inline float ccpToAngle(CGPoint v) { return std::atan2(v.y, v.x); }
inline CGPoint ccpForAngle(float a) { return ccp(std::cos(a), std::sin(a)); }

// sqrt(v . v) in single precision.
float ccPointLength(CGPoint v);
inline float ccpLength(CGPoint v) { return ccPointLength(v); }
inline float ccpDistance(CGPoint a, CGPoint b) { return ccPointLength(ccpSub(a, b)); }
// v / |v|; (0, 0) gives non-finite coordinates.
CGPoint ccPointNormalize(CGPoint v);
inline CGPoint ccpNormalize(CGPoint v) { return ccPointNormalize(v); }
// a * (1 - t) + b * t.
CGPoint ccPointLerp(CGPoint a, CGPoint b, float t);
inline CGPoint ccpLerp(CGPoint a, CGPoint b, float t) { return ccPointLerp(a, b, t); }
// Bounds given the wrong way round are exchanged first.
float ccClampFloat(float value, float minInclusive, float maxInclusive);
CGPoint ccPointClamp(CGPoint p, CGPoint minInclusive, CGPoint maxInclusive);
inline CGPoint ccpClamp(CGPoint p, CGPoint minInclusive, CGPoint maxInclusive) {
  return ccPointClamp(p, minInclusive, maxInclusive);
}
// Rotates v about pivot, counter-clockwise for a positive angle.
CGPoint ccPointRotateAround(CGPoint v, CGPoint pivot, float angle);
inline CGPoint ccpRotateByAngle(CGPoint v, CGPoint pivot, float angle) { return ccPointRotateAround(v, pivot, angle); }

// Intersection of lines AB and CD: the crossing is A + S(B - A) = C + T(D - C).
// False for a degenerate line (S, T untouched) or parallel distinct lines;
// coincident lines answer true with S and T undivided.
bool ccLinesIntersect(CGPoint A, CGPoint B, CGPoint C, CGPoint D, float* S, float* T);
inline bool ccpLineIntersect(CGPoint A, CGPoint B, CGPoint C, CGPoint D, float* S, float* T) {
  return ccLinesIntersect(A, B, C, D, S, T);
}

// The parameter t (0 at A, 1 at B) of the crossing of line CD with line AB.
bool ccStrokeSegmentIntersect(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy, float* t);
// Writes two vertices per point for points offset .. offset + count - 1, at
// half the width on either side, and untwists the strip; earlier vertices are kept.
void ccStrokeLineToPolygon(const CGPoint* points, float strokeWidth, ccVertex2F* vertices, unsigned offset,
                           unsigned count);

// The smallest power of two >= x (0 for 0 and above 2^31).
unsigned ccNextPowerOfTwo(uint32_t x);

// Column-major 4x4 from an affine transform.
void ccAffineToGLMatrix(const CGAffineTransform* t, float* m);
// The affine part of a column-major 4x4.
void ccGLToAffineMatrix(const float* m, CGAffineTransform* t);
