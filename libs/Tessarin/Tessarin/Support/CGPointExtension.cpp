/*
 * Point helpers built on the header's inline arithmetic. The stroke code uses normalise to place
 * two vertices per polyline point, then uses the rotated-segment intersection to swap pairs that
 * would cross the strip over itself. The rest clamp, interpolate, rotate, intersect lines, round
 * to powers of two and copy affine transforms into and out of 4x4 float matrices.
 */
#include "Support/CGPointExtension.h"

#include <cstring>

float ccPointLength(CGPoint v) { return std::sqrt(ccpDot(v, v)); }

CGPoint ccPointNormalize(CGPoint v) { return ccpMult(v, 1.0f / ccPointLength(v)); }

CGPoint ccPointLerp(CGPoint a, CGPoint b, float t) { return ccpAdd(ccpMult(a, 1.0f - t), ccpMult(b, t)); }

float ccClampFloat(float value, float minInclusive, float maxInclusive) {
  if (minInclusive > maxInclusive) std::swap(minInclusive, maxInclusive);
  // A NaN value fails both tests and comes back as the upper bound.
  return value < minInclusive ? minInclusive : value < maxInclusive ? value : maxInclusive;
}

CGPoint ccPointClamp(CGPoint p, CGPoint minInclusive, CGPoint maxInclusive) {
  return ccp(ccClampFloat(p.x, minInclusive.x, maxInclusive.x), ccClampFloat(p.y, minInclusive.y, maxInclusive.y));
}

CGPoint ccPointRotateAround(CGPoint v, CGPoint pivot, float angle) {
  CGPoint r = ccpSub(v, pivot);
  float c = std::cos(angle), s = std::sin(angle);
  return ccp(r.x * c - r.y * s + pivot.x, r.x * s + r.y * c + pivot.y);
}

bool ccLinesIntersect(CGPoint A, CGPoint B, CGPoint C, CGPoint D, float* S, float* T) {
  if ((A.x == B.x && A.y == B.y) || (C.x == D.x && C.y == D.y)) return false;
  const float BAx = B.x - A.x, BAy = B.y - A.y;
  const float DCx = D.x - C.x, DCy = D.y - C.y;
  const float ACx = A.x - C.x, ACy = A.y - C.y;
  // The cross product of the two directions, zero exactly when they are parallel.
  const float denom = DCy * BAx - DCx * BAy;
  *S = DCx * ACy - DCy * ACx;
  *T = BAx * ACy - BAy * ACx;
  if (denom == 0) {
    // Parallel: only coincident lines meet.
    return *S == 0 || *T == 0;
  }
  *S = *S / denom;
  *T = *T / denom;
  return true;
}

bool ccStrokeSegmentIntersect(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy,
                              float* t) {
  if ((ax == bx && ay == by) || (cx == dx && cy == dy)) return false;
  // Moves A to the origin and turns the plane so AB lies on the x axis; CD then crosses AB where
  // its rotated y is zero. Example: A(0,0), B(2,0), C(1,-1), D(1,1) give rc (1,-1) and rd (1,1), a
  // crossing at x 1, and t 0.5.
  bx -= ax;
  by -= ay;
  cx -= ax;
  cy -= ay;
  dx -= ax;
  dy -= ay;
  const float distAB = std::sqrt(bx * bx + by * by);
  const float cosTheta = bx / distAB, sinTheta = by / distAB;
  const float rcx = cx * cosTheta + cy * sinTheta, rcy = cy * cosTheta - cx * sinTheta;
  const float rdx = dx * cosTheta + dy * sinTheta, rdy = dy * cosTheta - dx * sinTheta;
  if (rcy == rdy) return false;
  *t = (rdx + (rcx - rdx) * rdy / (rdy - rcy)) / distAB;
  return true;
}

void ccStrokeLineToPolygon(const CGPoint* points, float strokeWidth, ccVertex2F* vertices, unsigned offset,
                           unsigned count) {
  // Vertices go at absolute indices, so the buffer must hold 2 * (offset + count) entries.
  const unsigned n = offset + count;
  if (n <= 1) return;
  const float half = strokeWidth * 0.5f;
  const unsigned last = n - 1;
  for (unsigned i = offset; i < n; ++i) {
    const CGPoint p1 = points[i];
    CGPoint d;
    if (i == 0) {
      d = ccpPerp(ccPointNormalize(ccpSub(p1, points[1])));
    } else if (i == last) {
      d = ccpPerp(ccPointNormalize(ccpSub(points[i - 1], p1)));
    } else {
      const CGPoint p0 = points[i - 1], p2 = points[i + 1];
      const CGPoint u = ccPointNormalize(ccpSub(p2, p1));
      const CGPoint v = ccPointNormalize(ccpSub(p0, p1));
      const float angle = std::acos(ccpDot(u, v));
      if (angle < 1.2217305f) {  // sharper than 70 degrees
        d = ccpPerp(ccPointNormalize(ccpMidpoint(u, v)));
      } else if (angle < 2.9670596f) {  // up to 170 degrees
        d = ccPointNormalize(ccpMidpoint(u, v));
      } else {
        // Near a straight run u and v almost cancel, so the chord from p0 to p2 gives the
        // direction instead; a NaN angle from a dot product rounded past 1 lands here too.
        d = ccpPerp(ccPointNormalize(ccpSub(p2, p0)));
      }
    }
    const CGPoint outer = ccpAdd(p1, ccpMult(d, half)), inner = ccpSub(p1, ccpMult(d, half));
    vertices[2 * i] = vertex2(outer.x, outer.y);
    vertices[2 * i + 1] = vertex2(inner.x, inner.y);
  }
  // Untwist: where the segment from one pair's first vertex to the next pair's
  // second does not cross the other diagonal within [0, 1], the next pair is
  // the wrong way round.
  for (unsigned i = offset == 0 ? 0 : offset - 1; i < last; ++i) {
    // Starting one pair before offset also checks the join to the vertices written by an earlier
    // call.
    const ccVertex2F a = vertices[2 * i], b = vertices[2 * i + 1];
    const ccVertex2F c = vertices[2 * i + 2], e = vertices[2 * i + 3];
    float t = 0;
    const bool crosses = ccStrokeSegmentIntersect(a.x, a.y, e.x, e.y, b.x, b.y, c.x, c.y, &t);
    if (!crosses || t < 0 || t > 1) {
      vertices[2 * i + 2] = e;
      vertices[2 * i + 3] = c;
    }
  }
}

unsigned ccNextPowerOfTwo(uint32_t x) {
  // Subtracting one keeps an exact power in place; the shifts copy the top set bit into every
  // lower bit. Example: 5 gives 4, then 7, then 8.
  uint32_t y = x - 1;
  y |= y >> 1;
  y |= y >> 2;
  y |= y >> 4;
  y |= y >> 8;
  y |= y >> 16;
  return y + 1;
}

void ccAffineToGLMatrix(const CGAffineTransform* t, float* m) {
  // m must hold 16 floats; everything but the affine entries and the unit z and w diagonal stays
  // zero.
  std::memset(m, 0, sizeof(float) * 16);
  m[0] = t->a;
  m[1] = t->b;
  m[4] = t->c;
  m[5] = t->d;
  m[12] = t->tx;
  m[13] = t->ty;
  m[10] = 1;
  m[15] = 1;
}

void ccGLToAffineMatrix(const float* m, CGAffineTransform* t) {
  t->a = m[0];
  t->b = m[1];
  t->c = m[4];
  t->d = m[5];
  t->tx = m[12];
  t->ty = m[13];
}
