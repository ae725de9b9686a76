/*
 * Loads fonts through fontconfig and FreeType and lays text out with them. A Font wraps one
 * FreeType face set to a pixel size and caches glyph advances. It breaks UTF-8 text first into
 * paragraphs at newlines, then into lines by word or by character. sizeWithText and linesOfText
 * share that line breaking; drawText adds truncation with an ellipsis and renders grey glyph
 * coverage into a caller's 8-bit bitmap. Every FreeType and fontconfig call, including freeing a
 * face, runs under one process-wide mutex: the public methods lock it, and the helpers they call
 * assume it is held.
 */
#include "platform/Text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Utf.h"

namespace platform {

namespace {

// FreeType's library object and fontconfig are used from one thread at a time.
std::mutex& textMutex() {
  static std::mutex mutex;
  return mutex;
}

// Initialised once; a failure leaves it null for good, which fromFile checks before opening any
// face.
FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) {
      logLine("Text: FreeType cannot be initialised");
      return FT_Library(nullptr);
    }
    return l;
  }();
  return lib;
}

std::u32string decodeUtf8(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte picks the sequence length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives
    // 3, 11110xxx gives 4, and anything else gives 0, which is invalid.
    int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    bool valid = length > 0 && i + size_t(length) <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto cont = static_cast<unsigned char>(text[i + size_t(k)]);
      valid = (cont & 0xC0) == 0x80;
      c = (c << 6) | (cont & 0x3F);
    }
    // A bad lead byte, a truncated sequence or a wrong continuation byte becomes U+FFFD, and only
    // that one byte is consumed, so decoding resumes at the next byte.
    if (!valid) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(c);
    i += size_t(length);
  }
  return out;
}

// Whether an installed face has exactly this family (or PostScript) name.
std::optional<std::pair<std::string, int>> findInstalled(const std::string& name) {
  // Every caller holds textMutex around this.
  if (!FcInit()) return std::nullopt;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return std::nullopt;
  // fontconfig returns its nearest face even for an unknown name, so the match counts only when
  // one of its family names, or else its PostScript name, equals the request ignoring case.
  bool exact = false;
  FcChar8* value = nullptr;
  for (int n = 0; !exact && FcPatternGetString(match, FC_FAMILY, n, &value) == FcResultMatch; ++n) {
    exact = strcasecmp(reinterpret_cast<const char*>(value), name.c_str()) == 0;
  }
  if (!exact && FcPatternGetString(match, FC_POSTSCRIPT_NAME, 0, &value) == FcResultMatch) {
    exact = strcasecmp(reinterpret_cast<const char*>(value), name.c_str()) == 0;
  }
  std::optional<std::pair<std::string, int>> found;
  FcChar8* file = nullptr;
  int index = 0;
  if (exact && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    found.emplace(reinterpret_cast<const char*>(file), index);
  }
  FcPatternDestroy(match);
  return found;
}

// One broken line: its code points and the sum of their advances.
struct Line {
  std::u32string text;
  float width = 0;
};

}  // namespace

struct Font::Face {
  FT_Face face = nullptr;
  ~Face() {
    std::lock_guard<std::mutex> lock(textMutex());
    if (face) FT_Done_Face(face);
  }
};

Font::Font(std::unique_ptr<Face> face, std::string family, float size, bool packaged)
    : face_(std::move(face)), family_(std::move(family)), size_(size), packaged_(packaged) {
  // FreeType metrics are 26.6 fixed point, hence the division by 64; the line height is rounded up
  // to whole pixels.
  const FT_Size_Metrics& metrics = face_->face->size->metrics;
  ascender_ = float(metrics.ascender) / 64.f;
  lineHeight_ = std::ceil(float(metrics.height) / 64.f);
}

Font::~Font() = default;

std::shared_ptr<Font> Font::fromFile(const std::string& path, int index, const std::string& family, float size,
                                     bool packaged) {
  // The negated test also rejects NaN.
  if (!(size > 0) || size > 4096) {
    logLine(format("Text: unsupported font size %g", double(size)));
    return nullptr;
  }
  auto face = std::make_unique<Face>();
  {
    std::lock_guard<std::mutex> lock(textMutex());
    if (library() == nullptr || FT_New_Face(library(), path.c_str(), index, &face->face) != 0) {
      logLine(format("Text: cannot open font file %s", path.c_str()));
      face->face = nullptr;
      return nullptr;
    }
    // At 72 dpi a point is a pixel, so the face is sized at size pixels, given in 26.6 as size *
    // 64; a size of 12.5 becomes 800.
    if (FT_Set_Char_Size(face->face, 0, FT_F26Dot6(std::lround(size * 64.f)), 72, 72) != 0) {
      logLine(format("Text: font %s has no size %g", path.c_str(), double(size)));
      return nullptr;
    }
  }
  return std::shared_ptr<Font>(new Font(std::move(face), family, size, packaged));
}

std::shared_ptr<Font> Font::fontWithName(const std::string& name, float size) {
  // An installed face is preferred over a packaged file of the same name.
  if (auto installed = installedFontWithName(name, size)) return installed;
  return packagedFontWithName(name, size);
}

std::shared_ptr<Font> Font::installedFontWithName(const std::string& name, float size) {
  if (name.empty()) return nullptr;
  std::optional<std::pair<std::string, int>> installed;
  {
    std::lock_guard<std::mutex> lock(textMutex());
    installed = findInstalled(name);
  }
  if (!installed) return nullptr;
  return fromFile(installed->first, installed->second, name, size, false);
}

std::shared_ptr<Font> Font::packagedFontWithName(const std::string& name, float size) {
  if (name.empty()) return nullptr;
  // A font file shipped in the package; the bundle refuses names that leave it.
  const Bundle& bundle = Bundle::mainBundle();
  // "<name>.ttf" first, then the name as it is (a file without an extension, or
  // a name that already ends in ".ttf").
  std::string path = bundle.pathForResource(name, "ttf");
  if (path.empty()) path = bundle.pathForResource(name);
  if (path.empty()) return nullptr;
  return fromFile(path, 0, name, size, true);
}

std::shared_ptr<Font> Font::systemFontOfSize(float size) {
  // Without DejaVu Sans, whatever fontconfig picks for sans-serif is used, at face index 0.
  if (auto font = fontWithName("DejaVu Sans", size)) return font;
  std::optional<std::pair<std::string, int>> any;
  {
    std::lock_guard<std::mutex> lock(textMutex());
    if (FcInit()) {
      FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
      FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      FcResult result = FcResultNoMatch;
      if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
          any.emplace(reinterpret_cast<const char*>(file), 0);
        }
        FcPatternDestroy(match);
      }
      FcPatternDestroy(pattern);
    }
  }
  return any ? fromFile(any->first, any->second, "sans-serif", size, false) : nullptr;
}

size_t Font::linesFitting(float height, size_t lines) const {
  // In double: an unbounded height (FLT_MAX) must not overflow the count.
  const double fit = lineHeight_ > 0 ? std::floor(double(height) / double(lineHeight_)) : double(lines);
  return std::min(lines, size_t(std::clamp(fit, 1.0, double(lines == 0 ? 1 : lines))));
}

float Font::advance(char32_t c) const {
  // Advances are cached per code point; a glyph FreeType cannot load counts as width 0, and that 0
  // stays cached.
  auto it = advances_.find(c);
  if (it != advances_.end()) return it->second;
  float width = 0;
  if (FT_Load_Char(face_->face, c, FT_LOAD_DEFAULT) == 0) width = float(face_->face->glyph->advance.x) / 64.f;
  advances_.emplace(c, width);
  return width;
}

namespace {

// Breaks a paragraph into lines no wider than maxWidth.
template <class Advance>
void breakParagraph(const std::u32string& paragraph, float maxWidth, bool byWord, const Advance& advance,
                    std::vector<Line>& lines) {
  size_t start = 0;
  const size_t linesBefore = lines.size();
  while (start < paragraph.size()) {
    float width = 0;
    size_t end = start;
    size_t lastSpace = std::u32string::npos;
    while (end < paragraph.size()) {
      const float w = advance(paragraph[end]);
      // The end > start test always takes one character, however wide, so the loop advances even
      // when maxWidth is narrower than a glyph.
      if (width + w > maxWidth && end > start) break;
      if (paragraph[end] == U' ') lastSpace = end;
      width += w;
      ++end;
    }
    size_t next = end;
    // Word wrap backs up to the last space when the line was cut: with every glyph 10 wide and
    // maxWidth 25, "a bc" breaks at b, backs up to the space and yields "a" then "bc".
    if (end < paragraph.size() && byWord && lastSpace != std::u32string::npos && lastSpace > start) {
      end = lastSpace;  // the space ends the line and is not drawn
      next = lastSpace + 1;
    }
    Line line;
    line.text = paragraph.substr(start, end - start);
    while (!line.text.empty() && line.text.back() == U' ') line.text.pop_back();
    for (char32_t c : line.text) line.width += advance(c);
    // Blanks cut off alone by a narrow width are not a line of their own.
    if (!line.text.empty()) lines.push_back(std::move(line));
    start = next;
    if (byWord) {
      while (start < paragraph.size() && paragraph[start] == U' ') ++start;
    }
  }
  // An empty or blank paragraph is still one (empty) line.
  if (lines.size() == linesBefore) lines.push_back(Line{});
}

// Every paragraph of `text` broken into lines no wider than `width`.
template <class Advance>
std::vector<Line> breakLines(const std::string& text, float width, LineBreakMode mode, const Advance& advance) {
  std::vector<Line> lines;
  const std::u32string all = decodeUtf8(text);
  size_t start = 0;
  // The <= runs one more pass after the last newline, so a trailing newline adds an empty last
  // line and empty text gives one empty line.
  while (start <= all.size()) {
    size_t end = all.find(U'\n', start);
    if (end == std::u32string::npos) end = all.size();
    // Every mode but CharacterWrap breaks at spaces, the truncation modes included.
    breakParagraph(all.substr(start, end - start), width, mode != LineBreakMode::CharacterWrap, advance, lines);
    start = end + 1;
  }
  return lines;
}

}  // namespace

TextSize Font::sizeWithText(const std::string& text) const {
  // Measures without limits: each paragraph stays on one line and every line is counted.
  constexpr float kUnbounded = 3.0e38f;
  return sizeWithText(text, TextSize{kUnbounded, kUnbounded}, LineBreakMode::WordWrap);
}

std::vector<std::string> Font::linesOfText(const std::string& text, float width, LineBreakMode mode) const {
  std::lock_guard<std::mutex> lock(textMutex());
  std::vector<std::string> texts;
  for (const Line& line : breakLines(text, width, mode, [this](char32_t c) { return advance(c); })) {
    std::string utf8;
    for (char32_t c : line.text) appendUtf8(utf8, uint32_t(c));
    texts.push_back(std::move(utf8));
  }
  return texts;
}

TextSize Font::sizeWithText(const std::string& text, TextSize constrained, LineBreakMode mode) const {
  std::lock_guard<std::mutex> lock(textMutex());
  const std::vector<Line> lines = breakLines(text, constrained.width, mode, [this](char32_t c) { return advance(c); });
  const size_t fit = linesFitting(constrained.height, lines.size());
  TextSize size;
  // A line wider than the constraint (a single glyph too wide) is reported at the constraint's
  // width.
  for (size_t i = 0; i < fit; ++i) size.width = std::max(size.width, std::min(lines[i].width, constrained.width));
  size.width = std::ceil(size.width);
  size.height = float(fit) * lineHeight_;
  return size;
}

void Font::drawText(const std::string& text, CoverageBitmap bitmap, float x, float y, float width, float height,
                    LineBreakMode mode, TextAlignment alignment) const {
  if (bitmap.pixels == nullptr || bitmap.width <= 0 || bitmap.height <= 0) return;
  std::lock_guard<std::mutex> lock(textMutex());
  std::vector<Line> lines = breakLines(text, width, mode, [this](char32_t c) { return advance(c); });
  const size_t shown = linesFitting(height, lines.size());

  // Truncation marks the last shown line when text was cut off or it is too wide.
  const bool truncates = mode == LineBreakMode::HeadTruncation || mode == LineBreakMode::TailTruncation ||
                         mode == LineBreakMode::MiddleTruncation;
  // Truncation applies when lines were cut off below the last shown one, or when that line is
  // itself wider than the box.
  if (truncates && shown > 0 && (shown < lines.size() || lines[shown - 1].width > width)) {
    Line& last = lines[shown - 1];
    const float ellipsis = advance(U'\u2026');
    std::u32string kept = last.text;
    float keptWidth = last.width;
    const bool cutOff = shown < lines.size();
    // Characters go from the head, middle or tail until the ellipsis fits; when text was cut off,
    // at least one goes even if it already fits. Example, tail mode, 10-wide glyphs, ellipsis 10,
    // width 45: "hello" (50) loses o and l and becomes "hel" plus the ellipsis, at 40.
    while (!kept.empty() && (keptWidth + ellipsis > width || (cutOff && kept.size() == last.text.size()))) {
      size_t drop = mode == LineBreakMode::HeadTruncation     ? 0
                    : mode == LineBreakMode::MiddleTruncation ? kept.size() / 2
                                                              : kept.size() - 1;
      keptWidth -= advance(kept[drop]);
      kept.erase(drop, 1);
    }
    // The ellipsis goes where the characters were removed.
    size_t at = mode == LineBreakMode::HeadTruncation     ? 0
                : mode == LineBreakMode::MiddleTruncation ? kept.size() / 2
                                                          : kept.size();
    kept.insert(at, 1, U'\u2026');
    last.text = kept;
    last.width = keptWidth + ellipsis;
  }

  FT_Face face = face_->face;
  for (size_t i = 0; i < shown; ++i) {
    const Line& line = lines[i];
    float pen = x;
    // Centre and right alignment shift the pen by the unused width, which is negative when the
    // line is wider than the box.
    if (alignment == TextAlignment::Center) pen += (width - line.width) / 2.f;
    if (alignment == TextAlignment::Right) pen += width - line.width;
    // Each line's baseline sits ascender below the line's top, with lines lineHeight apart,
    // rounded to a pixel row.
    const int baseline = int(std::lround(y + float(i) * lineHeight_ + ascender_));
    for (char32_t c : line.text) {
      if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
      const FT_Bitmap& glyph = face->glyph->bitmap;
      const int left = int(std::lround(pen)) + face->glyph->bitmap_left;
      const int top = baseline - face->glyph->bitmap_top;
      // Only 8-bit grey glyph images are copied; other pixel modes draw nothing but still advance
      // the pen.
      if (glyph.pixel_mode == FT_PIXEL_MODE_GRAY) {
        for (unsigned row = 0; row < glyph.rows; ++row) {
          const int py = top + int(row);
          if (py < 0 || py >= bitmap.height) continue;
          const uint8_t* src = glyph.buffer + ptrdiff_t(row) * glyph.pitch;
          uint8_t* dst = bitmap.pixels + ptrdiff_t(py) * bitmap.stride;
          for (unsigned col = 0; col < glyph.width; ++col) {
            const int px = left + int(col);
            if (px < 0 || px >= bitmap.width) continue;
            // Overlapping glyphs keep the higher coverage instead of overwriting each other.
            dst[px] = std::max(dst[px], src[col]);
          }
        }
      }
      // The pen moves by the same cached advance the line breaking measured with, so the drawn
      // width matches line.width.
      pen += advance(c);
    }
  }
}

}  // namespace platform
