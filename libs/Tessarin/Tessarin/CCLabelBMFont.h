#pragma once
// Bitmap fonts: a text description file (the AngelCode BMFont text format,
// usually ".fnt") beside one atlas image holding the glyphs.
//
// CCBMFontConfiguration reads such a file into a glyph table and a kerning
// table (uthash, keyed by integer), the common line height, the atlas image's
// path and the set of characters the font defines. Values are read by their
// position on each line, not by key name; a line that lacks a piece it must
// read, a line height or kerning amount beyond 16 bits, or a file without a
// page line refuses the whole file. A character or kerning pair defined again
// takes the later line's values, so the tables hold at most one glyph per
// UTF-16 unit and one amount per pair. Reading a font is one load
// (platform/LoadBudget.h): its text and table entries are charged, and a font
// that would cost more than one load may is refused. Configurations are cached
// by file name for the process (bmFontConfigLoad), so every label of one file
// shares one.
//
// CCLabelBMFont shows a text in such a font as one sprite per character, all
// drawn in one call (the label is a sprite batch node). Glyph sprites are
// tagged with the index of their character and reused between texts. The
// label supports kerning, a wrapping width, left, centre or right alignment of
// its lines, an offset of the glyph rectangles in the atlas, and passes colour
// and opacity to every glyph. Texts are UTF-8 outside and UTF-16 units inside
// (tags count UTF-16 units).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CCLabelProtocol.h"
#include "CCProtocols.h"
#include "CCSpriteBatchNode.h"
#include "CCTexture2D.h"

// One glyph.
struct _BMFontDef {
  uint16_t charID = 0;  // UTF-16 unit
  CGRect rect;          // in the atlas image, pixels, origin top-left
  int16_t xOffset = 0;  // from the pen position, pixels
  int16_t yOffset = 0;  // from the line top, pixels
  int16_t xAdvance = 0;
};
typedef _BMFontDef ccBMFontDef;

struct _BMFontPadding {
  int left = 0, top = 0, right = 0, bottom = 0;
};
typedef _BMFontPadding ccBMFontPadding;

struct _FontDefHashElement;
struct _KerningHashElement;

// The largest font file the reader takes. A font file is a few kilobytes to
// a few hundred (a glyph line is about 90 bytes, a kerning line about 40);
// 4 MiB hold some 45,000 glyph lines, more than the one page of the largest
// texture can show legibly, and read in about 35 ms.
inline constexpr size_t kCCBMFontMaxFileSize = size_t(4) << 20;

class CCBMFontConfiguration : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCBMFontConfiguration)

  // Null when the file cannot be read or is malformed (with a log line).
  static platform::Ptr<CCBMFontConfiguration> configurationWithFNTFile(const std::string& fntFile);
  bool initWithFNTfile(const std::string& fntFile);
  // "<CCBMFontConfiguration = 0x... | Glphys:n Kernings:n | Image = name>".
  std::string description() const override;

  bool hasCharacter(char16_t c) const { return c < characterSet_.size() && characterSet_[c]; }
  const std::string& atlasName() const { return atlasName_; }
  void setAtlasName(const std::string& name) { atlasName_ = name; }
  // Line height in pixels.
  int commonHeight() const { return commonHeight_; }
  ccBMFontPadding padding() const { return padding_; }
  // The glyph of a character, or null.
  const ccBMFontDef* fontDefForCharacter(uint16_t c) const;
  bool hasKerning() const { return kerningDictionary_ != nullptr; }
  // The kerning amount of a pair in pixels, 0 when the pair has none.
  int kerningAmount(uint16_t first, uint16_t second) const;
  unsigned glyphCount() const;
  unsigned kerningCount() const;

  // The reader's steps. parseConfigFile returns every character code read, in
  // file order (each once), or nothing for an unreadable or malformed file or
  // one refused by its budget.
  std::optional<std::u16string> parseConfigFile(const std::string& fntFile);
  // Each returns false when the line lacks a piece it reads.
  bool parseCommonArguments(const std::string& line);
  bool parseImageFileName(const std::string& line, const std::string& fntFile);
  bool parseCharacterDefinition(const std::string& line, ccBMFontDef* characterDefinition);
  // A pair read again takes the later amount.
  bool parseKerningEntry(const std::string& line);
  // The padding of an "info face" line (the reader skips those lines).
  bool parseInfoArguments(const std::string& line);

 protected:
  ~CCBMFontConfiguration() override;
  void purgeFontDefDictionary();
  void purgeKerningDictionary();
  // Adds the glyph, or gives a character read again the later line's glyph;
  // a new character is appended to `characters`.
  void addGlyph(const ccBMFontDef& def, std::u16string& characters);

  std::vector<bool> characterSet_;
  std::string atlasName_;
  _FontDefHashElement* fontDefDictionary_ = nullptr;  // owned
  int commonHeight_ = 0;
  ccBMFontPadding padding_;
  _KerningHashElement* kerningDictionary_ = nullptr;  // owned
};

// The process-wide configuration of a font file, read on first request; a
// failed file is not remembered. Null when it cannot be read.
CCBMFontConfiguration* bmFontConfigLoad(const std::string& fntFile);
// Empties the cache; labels keep the configurations they hold.
void bmFontConfigPurgeCache();

class CCLabelBMFont : public CCSpriteBatchNode, public CCLabelProtocol, public CCRGBAProtocol {
 public:
  OBJECT_DECLARE_CLASS(CCLabelBMFont)

  // Width in points (not above 0: no wrapping), alignment 0 left, 1 centre,
  // 2 right, image offset in points.
  static platform::Ptr<CCLabelBMFont> labelWithString(const std::string& string, const std::string& fntFile);
  static platform::Ptr<CCLabelBMFont> labelWithString(const std::string& string, const std::string& fntFile,
                                                      float width, CCLabelHAlign alignment);
  static platform::Ptr<CCLabelBMFont> labelWithString(const std::string& string, const std::string& fntFile,
                                                      float width, CCLabelHAlign alignment, CGPoint imageOffset);
  // Empties the configuration cache (memory warnings and the director's end).
  static void purgeCachedData();

  // No text and no font.
  bool init() override;
  bool initWithString(const std::string& string, const std::string& fntFile);
  bool initWithString(const std::string& string, const std::string& fntFile, float width, CCLabelHAlign alignment);
  // The designated initialiser. A file that cannot be read fails the
  // assertion "CCLabelBMFont: Impossible to create font. ..."; an atlas image
  // that cannot be loaded logs and fails.
  virtual bool initWithString(const std::string& string, const std::string& fntFile, float width,
                              CCLabelHAlign alignment, CGPoint imageOffset);

  // CCLabelProtocol: lays the text out again (wrapping and alignment).
  void setString(const std::string& string) override;
  // The text as laid out: after wrapping it holds the inserted line feeds.
  std::string string() const override;
  void setCString(const char* string) { setString(string ? std::string(string) : std::string()); }
  // `update` true: the text as the caller sets it, then a full layout; false:
  // the laid-out text itself, placed without wrapping or alignment.
  void setString(const std::u16string& string, bool update);

  void setWidth(float width);
  float width() const { return width_; }
  void setAlignment(CCLabelHAlign alignment);
  CCLabelHAlign alignment() const { return alignment_; }
  void setFntFile(const std::string& fntFile);
  const std::string& fntFile() const { return fntFile_; }
  CCBMFontConfiguration* configuration() const { return configuration_.get(); }
  CGPoint imageOffset() const { return imageOffset_; }

  // 0 without a kerning table or for a pair without an amount; pixels.
  int kerningAmountForFirst(uint16_t first, uint16_t second) const;

  // Places the glyph sprites of the laid-out text.
  void createFontChars();
  // Lays out the caller's text: unwrapped, wrapped to the width, aligned.
  void updateLabel();

  // CCRGBAProtocol: stored and given to every glyph.
  void setColor(ccColor3B color) override;
  ccColor3B color() const override { return color_; }
  void setOpacity(uint8_t opacity) override;
  uint8_t opacity() const override { return opacity_; }
  void setOpacityModifyRGB(bool modify) override;
  bool doesOpacityModifyRGB() const override { return opacityModifyRGB_; }

  // A different anchor point places the glyphs again.
  void setAnchorPoint(CGPoint anchorPoint) override;

 protected:
  ~CCLabelBMFont() override = default;

  std::u16string string_;
  std::string fntFile_;
  std::u16string initialString_;
  float width_ = -1;
  CCLabelHAlign alignment_ = kCCLabelHAlignLeft;
  platform::Ptr<CCBMFontConfiguration> configuration_;
  uint8_t opacity_ = 255;
  ccColor3B color_ = ccWHITE;
  bool opacityModifyRGB_ = false;
  CGPoint imageOffset_;
  bool initialised_ = false;
};
