#include "Support/CGGeometry.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Reads "{a, b}" where each element is a number or, when nested, another pair.
// The parser is strict about braces and commas so that a malformed string
// yields false instead of half-read values.
class PairParser {
 public:
  explicit PairParser(const std::string& text) : s_(text) {}

  bool number(float& out) {
    skipSpace();
    const char* begin = s_.c_str() + pos_;
    char* end = nullptr;
    out = std::strtof(begin, &end);
    if (end == begin) return false;
    pos_ += static_cast<size_t>(end - begin);
    return true;
  }
  bool expect(char c) {
    skipSpace();
    if (pos_ >= s_.size() || s_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  bool pair(float& a, float& b) { return expect('{') && number(a) && expect(',') && number(b) && expect('}'); }
  bool atEnd() {
    skipSpace();
    return pos_ == s_.size();
  }

 private:
  void skipSpace() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
  }
  const std::string& s_;
  size_t pos_ = 0;
};

std::string formatFloat(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
  return buffer;
}

// "{a, b}": the text form of a point, a size and a rectangle. Built by
// appending to one string, which also spares the temporaries of a + chain.
std::string braced(const std::string& a, const std::string& b) {
  std::string text;
  text.reserve(a.size() + b.size() + 4);
  text.append("{").append(a).append(", ").append(b).append("}");
  return text;
}

}  // namespace

CGPoint CGPointFromString(const std::string& text) {
  PairParser p(text);
  CGPoint r;
  if (p.pair(r.x, r.y) && p.atEnd()) return r;
  return CGPointZero;
}

CGSize CGSizeFromString(const std::string& text) {
  PairParser p(text);
  CGSize r;
  if (p.pair(r.width, r.height) && p.atEnd()) return r;
  return CGSizeZero;
}

CGRect CGRectFromString(const std::string& text) {
  PairParser p(text);
  CGRect r;
  if (p.expect('{') && p.pair(r.origin.x, r.origin.y) && p.expect(',') && p.pair(r.size.width, r.size.height) &&
      p.expect('}') && p.atEnd())
    return r;
  return CGRectZero;
}

std::string NSStringFromCGPoint(CGPoint p) { return braced(formatFloat(p.x), formatFloat(p.y)); }

std::string NSStringFromCGSize(CGSize s) { return braced(formatFloat(s.width), formatFloat(s.height)); }

std::string NSStringFromCGRect(const CGRect& r) {
  return braced(NSStringFromCGPoint(r.origin), NSStringFromCGSize(r.size));
}
