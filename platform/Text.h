#pragma once
// A small stand-in for the phone's system fonts and text drawing: a font is a
// face at a size (one unit a pixel), found by its exact family name among the
// installed fonts (fontconfig would always offer a substitute, so anything
// else counts as missing), else as a TrueType file of that name in the app
// package. DejaVu Sans is the system font. Text is measured on one line or
// laid out in a box with a line-break mode, and drawn as 8-bit coverage.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

struct TextSize {
  float width = 0;
  float height = 0;
};

// The same numbers as the engine's line-break modes and alignments.
enum class LineBreakMode : int {
  WordWrap = 0,
  CharacterWrap = 1,
  Clip = 2,
  HeadTruncation = 3,
  TailTruncation = 4,
  MiddleTruncation = 5,
};

enum class TextAlignment : int {
  Left = 0,
  Center = 1,
  Right = 2,
};

// An 8-bit coverage bitmap the caller owns; rows top-down, `stride` bytes apart.
struct CoverageBitmap {
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

class Font {
 public:
  // Null when no installed family has exactly this name and the package holds
  // no "<name>" or "<name>.ttf" font file.
  static std::shared_ptr<Font> fontWithName(const std::string& name, float size);
  // Only an installed face of exactly this family name; null otherwise.
  static std::shared_ptr<Font> installedFontWithName(const std::string& name, float size);
  // Only a TrueType file "<name>" or "<name>.ttf" in the app package; null otherwise.
  static std::shared_ptr<Font> packagedFontWithName(const std::string& name, float size);
  // DejaVu Sans (or the closest installed sans face).
  static std::shared_ptr<Font> systemFontOfSize(float size);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& familyName() const { return family_; }
  float pointSize() const { return size_; }
  // Whether the face came from a font file in the app package rather than from
  // the installed fonts.
  bool isPackaged() const { return packaged_; }
  // Distance between baselines.
  float lineHeight() const { return lineHeight_; }

  // The size of `text` on one line (newlines still break it).
  TextSize sizeWithText(const std::string& text) const;
  // The size of `text` laid out within `constrained`: the widest line and the
  // height of the whole lines that fit (at least one).
  TextSize sizeWithText(const std::string& text, TextSize constrained, LineBreakMode mode) const;
  // The lines `text` breaks into within `width`, as sizeWithText and
  // drawText break it (trailing spaces dropped).
  std::vector<std::string> linesOfText(const std::string& text, float width, LineBreakMode mode) const;
  // Lays `text` out in the box (x, y, width, height; y down from the top of the
  // bitmap) and adds its coverage to the bitmap, clipped to it. Lines that do
  // not fit the box's height are left out, the first one excepted.
  void drawText(const std::string& text, CoverageBitmap bitmap, float x, float y, float width, float height,
                LineBreakMode mode, TextAlignment alignment) const;

 private:
  struct Face;
  Font(std::unique_ptr<Face> face, std::string family, float size, bool packaged);
  static std::shared_ptr<Font> fromFile(const std::string& path, int index, const std::string& family, float size,
                                        bool packaged);
  float advance(char32_t c) const;
  // Whole lines of a block of `lines` that fit `height` (at least one).
  size_t linesFitting(float height, size_t lines) const;

  std::unique_ptr<Face> face_;
  std::string family_;
  float size_ = 0;
  bool packaged_ = false;
  float lineHeight_ = 0;
  float ascender_ = 0;
  mutable std::unordered_map<char32_t, float> advances_;
};

}  // namespace platform
