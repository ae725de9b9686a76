/*
 * Loads bitmap-font description files into shared, cached configurations, and lays out label text
 * as one sprite per glyph in a sprite batch. A configuration parses the file line by line into two
 * uthash tables: glyph definitions keyed by character code, and kerning amounts keyed by the
 * packed pair. Every new entry is charged against a load budget, and the defined codes become a
 * 65536-entry flag table. A label converts its UTF-8 text to UTF-16. setString with update keeps
 * that text as the unwrapped source, then updateLabel lays it out through createFontChars, wraps
 * it to the width and shifts each line for alignment. Sprites are tagged with their character
 * index, and wrapping and alignment find each glyph through that tag.
 */
#include "CCLabelBMFont.h"

#include <uthash.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

#include "CCConfiguration.h"
#include "CCDirector.h"
#include "CCSprite.h"
#include "CCTextureAtlas.h"
#include "CCTextureCache.h"
#include "Support/CCArray.h"
#include "Support/CCFileUtils.h"
#include "Support/CGPointExtension.h"
#include "ccMacros.h"
#include "platform/LoadBudget.h"
#include "platform/LogExcerpt.h"
#include "platform/Paths.h"

// A glyph table entry, allocated with calloc and released with free by purgeFontDefDictionary. Its
// key is 32 bits wide and is always looked up with sizeof(key).
struct _FontDefHashElement {
  uint32_t key;  // the character code
  ccBMFontDef fontDef;
  UT_hash_handle hh;
};

// A kerning table entry, stored and found through uthash's int-key macros.
struct _KerningHashElement {
  int key;  // first << 16 | (second & 0xffff)
  int amount;
  UT_hash_handle hh;
};

namespace {

// --- Text helpers

std::u16string utf16FromUtf8(const std::string& text) {
  // Decodes UTF-8 by hand. A bad lead byte, a sequence cut off by the end of the text, or a broken
  // continuation byte each yield U+FFFD, and decoding resumes at the first byte not consumed.
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    char32_t c = 0xFFFD;
    size_t length = 1;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      length = 2;
    } else if ((b & 0xF0) == 0xE0) {
      length = 3;
    } else if ((b & 0xF8) == 0xF0) {
      length = 4;
    }
    if (length > 1) {
      if (i + length > text.size()) {
        length = 1;
      } else {
        // Keeps only the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three and
        // 0x07 for four.
        c = b & (0xFF >> (length + 1));
        for (size_t k = 1; k < length; ++k) {
          const auto next = static_cast<unsigned char>(text[i + k]);
          if ((next & 0xC0) != 0x80) {
            c = 0xFFFD;
            length = k;
            break;
          }
          // For example, the bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9.
          c = (c << 6) | (next & 0x3F);
        }
      }
    }
    i += length;
    // Codes above the 16-bit range become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, which
    // gives 0xD83D and then 0xDE00.
    if (c >= 0x10000 && c <= 0x10FFFF) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      // A four-byte lead can encode values past 0x10FFFF, and these become U+FFFD.
      out.push_back(c > 0x10FFFF ? u'\uFFFD' : static_cast<char16_t>(c));
    }
  }
  return out;
}

// Standard UTF-8 encoding, chosen by the size of the code point: one byte below 0x80, two below
// 0x800, three below 0x10000, and four otherwise.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string utf8FromUtf16(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high unit followed by a low one recombines into one code point, for example D83D DE00 into
    // U+1F600. A surrogate without its partner becomes U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    appendUtf8(out, c);
  }
  return out;
}

// Used only to print a character in warnings; a lone surrogate prints as U+FFFD.
std::string utf8FromUnit(char16_t c) { return utf8FromUtf16(std::u16string(1, c)); }

// The platform's newline set: line feed, vertical tab, form feed, carriage
// return, next line, line and paragraph separators.
bool isNewline(char16_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

// The platform's whitespace set: blank, tab and the space separators.
bool isWhitespace(char16_t c) {
  return c == 0x20 || c == 0x09 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// Trims both ends, so text made only of blanks becomes empty.
std::u16string trimWhitespace(const std::u16string& s) {
  size_t begin = 0, end = s.size();
  while (begin < end && isWhitespace(s[begin])) ++begin;
  while (end > begin && isWhitespace(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

// --- Line pieces

// A line split at every "=": piece 1 is the text before the first "=", each
// later piece a value followed by the next key's name.
std::vector<std::string_view> splitPieces(std::string_view line) {
  // For the line "kerning first=121  second=44  amount=-7" the pieces are "kerning first", "121
  // second", "44  amount" and "-7". This is why piece 2 holds the first value.
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (true) {
    const size_t eq = line.find('=', start);
    if (eq == std::string_view::npos) {
      pieces.push_back(line.substr(start));
      return pieces;
    }
    pieces.push_back(line.substr(start, eq - start));
    start = eq + 1;
  }
}

// The platform's leading-integer parse: leading blanks skipped, an optional
// sign, digits up to the first other character; 0 when there are none.
int leadingInt(std::string_view piece) {
  // Examples: "121  second" reads 121, "-7" reads -7, and "abc" reads 0.
  size_t i = 0;
  while (i < piece.size() && (piece[i] == ' ' || piece[i] == '\t')) ++i;
  bool negative = false;
  if (i < piece.size() && (piece[i] == '-' || piece[i] == '+')) negative = piece[i++] == '-';
  long long value = 0;
  for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
    value = value * 10 + (piece[i] - '0');
    // The value saturates, so a longer run of digits reads as 2147483647 (or its negative) instead
    // of overflowing.
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  }
  return static_cast<int>(negative ? -value : value);
}

// Piece n (counted from 1) as an integer; the caller checked that it exists.
int pieceInt(const std::vector<std::string_view>& pieces, size_t n) { return leadingInt(pieces[n - 1]); }

// The kerning table's key of a pair: first << 16 | (second & 0xffff), in
// unsigned arithmetic so that any first code fits.
int kerningKey(int first, int second) {
  // With first 121 and second 44 the key is 121 * 65536 + 44 = 7929900. The mask keeps only the
  // low 16 bits of second.
  return static_cast<int>((static_cast<uint32_t>(first) << 16) | (static_cast<uint32_t>(second) & 0xffffu));
}

// Line heights and kerning amounts, in pixels, must fit the 16 bits the
// glyph's own offsets and advance are kept in; larger values are no font and
// would overflow the pen arithmetic of a layout.
bool isFontMetric(int pixels) { return pixels >= INT16_MIN && pixels <= INT16_MAX; }

// rfind from position 0 can only match at the start, so this is a prefix test.
bool startsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// What one table entry costs: the element, the heap's header of its block and
// its share of the bucket array (16 bytes a bucket, about one per entry).
constexpr uint64_t kGlyphEntryBytes = sizeof(_FontDefHashElement) + 32;
constexpr uint64_t kKerningEntryBytes = sizeof(_KerningHashElement) + 32;
// These are the labels passed with each budget charge: one for the raw text and one for each new
// table entry.
const std::string kFontTextItem = "the text of a font file";
const std::string kFontEntryItem = "a glyph or kerning pair";

std::unordered_map<std::string, platform::Ptr<CCBMFontConfiguration>>& configurations() {
  // A function-local static created on first use, with room for three fonts. It is keyed by the
  // file name exactly as passed.
  static std::unordered_map<std::string, platform::Ptr<CCBMFontConfiguration>> cache = [] {
    std::unordered_map<std::string, platform::Ptr<CCBMFontConfiguration>> map;
    map.reserve(3);
    return map;
  }();
  return cache;
}

}  // namespace

// --- Cache

CCBMFontConfiguration* bmFontConfigLoad(const std::string& fntFile) {
  // The returned pointer stays owned by the cache. A failed load is not cached, so the next call
  // parses the file again.
  auto& cache = configurations();
  auto found = cache.find(fntFile);
  if (found != cache.end()) return found->second.get();
  platform::Ptr<CCBMFontConfiguration> configuration = CCBMFontConfiguration::configurationWithFNTFile(fntFile);
  if (!configuration) return nullptr;
  CCBMFontConfiguration* result = configuration.get();
  cache.emplace(fntFile, std::move(configuration));
  return result;
}

// This drops the cache's references, so the next load of any font parses its file again.
void bmFontConfigPurgeCache() { configurations().clear(); }

// --- CCBMFontConfiguration

OBJECT_DEFINE_CLASS(CCBMFontConfiguration, platform::Object)

platform::Ptr<CCBMFontConfiguration> CCBMFontConfiguration::configurationWithFNTFile(const std::string& fntFile) {
  auto configuration = platform::makeObject<CCBMFontConfiguration>();
  if (!configuration->initWithFNTfile(fntFile)) return nullptr;
  return configuration;
}

bool CCBMFontConfiguration::initWithFNTfile(const std::string& fntFile) {
  // Both tables are emptied first, so parsing always starts from no glyphs and no kerning.
  purgeFontDefDictionary();
  purgeKerningDictionary();
  std::optional<std::u16string> characters = parseConfigFile(fntFile);
  if (!characters) return false;
  // One flag for every 16-bit code. The list of characters holds each code once, because addGlyph
  // adds only codes it has not seen before.
  characterSet_.assign(0x10000, false);
  for (char16_t c : *characters) characterSet_[c] = true;
  return true;
}

CCBMFontConfiguration::~CCBMFontConfiguration() {
  purgeFontDefDictionary();
  purgeKerningDictionary();
}

std::string CCBMFontConfiguration::description() const {
  return platform::format("<%s = %p | Glphys:%u Kernings:%u | Image = %s>", classInfo()->name().c_str(),
                          static_cast<const void*>(this), glyphCount(), kerningCount(), atlasName_.c_str());
}

void CCBMFontConfiguration::purgeFontDefDictionary() {
  _FontDefHashElement *current, *tmp;
  // HASH_ITER keeps the next element in tmp, so the current one can be deleted and freed inside
  // the loop.
  HASH_ITER(hh, fontDefDictionary_, current, tmp) {
    HASH_DEL(fontDefDictionary_, current);
    std::free(current);
  }
}

void CCBMFontConfiguration::purgeKerningDictionary() {
  _KerningHashElement *current, *tmp;
  HASH_ITER(hh, kerningDictionary_, current, tmp) {
    HASH_DEL(kerningDictionary_, current);
    std::free(current);
  }
}

const ccBMFontDef* CCBMFontConfiguration::fontDefForCharacter(uint16_t c) const {
  // The 16-bit code is widened to match the stored 32-bit key and the size it was added with.
  uint32_t key = c;
  _FontDefHashElement* element = nullptr;
  HASH_FIND(hh, fontDefDictionary_, &key, sizeof(key), element);
  return element ? &element->fontDef : nullptr;
}

int CCBMFontConfiguration::kerningAmount(uint16_t first, uint16_t second) const {
  int key = kerningKey(first, second);
  _KerningHashElement* element = nullptr;
  // A pair with no entry kerns by 0.
  HASH_FIND_INT(kerningDictionary_, &key, element);
  return element ? element->amount : 0;
}

unsigned CCBMFontConfiguration::glyphCount() const { return HASH_COUNT(fontDefDictionary_); }

unsigned CCBMFontConfiguration::kerningCount() const { return HASH_COUNT(kerningDictionary_); }

std::optional<std::u16string> CCBMFontConfiguration::parseConfigFile(const std::string& fntFile) {
  const std::string path = CCFileUtils::sharedFileUtils()->fullPathFromRelativePath(fntFile);
  // Missing files, folders, files beyond the cap and reads that fail midway
  // all come back empty.
  const std::optional<std::vector<uint8_t>> bytes = platform::readFileBytes(path, kCCBMFontMaxFileSize);
  if (!bytes) {
    CCLOG("Error parsing FNTfile %s: the file cannot be read", fntFile.c_str());
    return std::nullopt;
  }
  platform::LoadBudget budget(fntFile);
  const auto refusedByBudget = [&] {
    CCLOG("Error parsing FNTfile %s: the font would cost more than one load may", fntFile.c_str());
    return std::nullopt;
  };
  // The raw text is charged first, then each line's new entries below. Any refusal ends the whole
  // parse with no configuration.
  if (!platform::LoadBudget::charge(bytes->size(), kFontTextItem)) return refusedByBudget();
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());

  std::u16string characters;
  characters.reserve(512);
  bool hasPage = false;
  size_t lineNumber = 0;
  // The test uses <= so that a last line without a newline is read; the text "a\n" gives the lines
  // "a" and "". An empty line matches no prefix and is skipped.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // A carriage return from CRLF files stays at the end of the line, and leadingInt stops before
    // it.
    const std::string line(text.substr(start, end - start));
    start = end + 1;
    ++lineNumber;

    bool ok = true;
    const unsigned glyphsBefore = glyphCount();
    const unsigned kerningsBefore = kerningCount();
    // The order matters: "chars c" must be tested before "char", which is also a prefix of
    // "chars", or the count line would be parsed as a glyph.
    if (startsWith(line, "info face")) {
      // The padding of this line is not used.
    } else if (startsWith(line, "common lineHeight")) {
      ok = parseCommonArguments(line);
    } else if (startsWith(line, "page id")) {
      ok = parseImageFileName(line, fntFile);
      hasPage = true;
    } else if (startsWith(line, "chars c")) {
      // The glyph count is not needed.
    } else if (startsWith(line, "char")) {
      ccBMFontDef def;
      ok = parseCharacterDefinition(line, &def);
      if (ok) addGlyph(def, characters);
    } else if (startsWith(line, "kerning first")) {
      ok = parseKerningEntry(line);
    }
    if (!ok) {
      CCLOG("Error parsing FNTfile %s: line %zu is malformed: %s", fntFile.c_str(), lineNumber,
            platform::shownInLog(line).c_str());
      return std::nullopt;
    }
    // Only new entries cost: a character or pair defined again takes the
    // place of the earlier one.
    const uint64_t added =
        (glyphCount() - glyphsBefore) * kGlyphEntryBytes + (kerningCount() - kerningsBefore) * kKerningEntryBytes;
    // The cost comes from the change in table counts. A new char line costs kGlyphEntryBytes,
    // while a repeated code replaces its entry, costs 0 and is not charged.
    if (added > 0 && !platform::LoadBudget::charge(added, kFontEntryItem)) return refusedByBudget();
  }
  // Without a page line there is no atlas image name, so the font is refused even when its glyphs
  // parsed.
  if (!hasPage) {
    CCLOG("Error parsing FNTfile %s: no page line names the atlas image", fntFile.c_str());
    return std::nullopt;
  }
  return characters;
}

void CCBMFontConfiguration::addGlyph(const ccBMFontDef& def, std::u16string& characters) {
  // A code defined again overwrites its entry in place and is not added to the character list a
  // second time.
  uint32_t key = def.charID;
  _FontDefHashElement* element = nullptr;
  HASH_FIND(hh, fontDefDictionary_, &key, sizeof(key), element);
  if (element) {
    element->fontDef = def;
    return;
  }
  // calloc zeroes the whole element, including its hash handle, before HASH_ADD links it.
  element = static_cast<_FontDefHashElement*>(std::calloc(1, sizeof(_FontDefHashElement)));
  element->key = key;
  element->fontDef = def;
  HASH_ADD(hh, fontDefDictionary_, key, sizeof(element->key), element);
  characters.push_back(static_cast<char16_t>(def.charID));
}

bool CCBMFontConfiguration::parseCommonArguments(const std::string& line) {
  // common lineHeight=32 base=26 scaleW=256 scaleH=256 pages=1 packed=0
  const std::vector<std::string_view> pieces = splitPieces(line);
  // Six pieces are needed for lineHeight, base, scaleW, scaleH and pages. In the sample, pieces 2,
  // 4, 5 and 6 read 32, 256, 256 and 1.
  if (pieces.size() < 6) return false;
  commonHeight_ = pieceInt(pieces, 2);
  if (!isFontMetric(commonHeight_)) return false;
  // The font file comes from outside the code: what the label cannot show is
  // refused with a log line, never an assertion.
  const int maxSize = CCConfiguration::sharedConfiguration()->maxTextureSize();
  // scaleW and scaleH, the atlas size, must not exceed the device's largest texture.
  if (pieceInt(pieces, 4) > maxSize || pieceInt(pieces, 5) > maxSize) {
    CCLOG("CCLabelBMFont: page can't be larger than supported");
    return false;
  }
  if (pieceInt(pieces, 6) != 1) {
    CCLOG("CCBitfontAtlas: only supports 1 page");
    return false;
  }
  return true;
}

bool CCBMFontConfiguration::parseImageFileName(const std::string& line, const std::string& fntFile) {
  // page id=0 file="bitmapFontTest.png"
  const std::vector<std::string_view> pieces = splitPieces(line);
  if (pieces.size() < 3) return false;
  // Piece 2 is the page id, and only page 0 is accepted.
  if (pieceInt(pieces, 2) != 0) {
    CCLOG("LabelBMFont only supports 1 page");
    return false;
  }
  // Piece 3 holds the quoted name. Without a closing quote, the name runs to the end of the piece.
  const std::string_view value = pieces[2];
  const size_t open = value.find('"');
  if (open == std::string_view::npos) {
    CCLOG("LabelBMFont file could not be found");
    return false;
  }
  const size_t close = value.find('"', open + 1);
  const std::string name(value.substr(open + 1, close == std::string_view::npos ? close : close - open - 1));
  // The image name comes from the file: it stays inside the font's folder.
  if (!CCFileUtils::isSafeDataName(name)) return false;
  const size_t slash = fntFile.rfind('/');
  // The name is resolved beside the font file: "fonts/a.fnt" naming "a.png" gives "fonts/a.png",
  // and a font file with no folder gives the name alone.
  atlasName_ = slash == std::string::npos ? name : fntFile.substr(0, slash + 1) + name;
  return true;
}

bool CCBMFontConfiguration::parseCharacterDefinition(const std::string& line, ccBMFontDef* characterDefinition) {
  // char id=65 x=10 y=20 width=30 height=40 xoffset=-1 yoffset=2 xadvance=28 page=0 chnl=0
  const std::vector<std::string_view> pieces = splitPieces(line);
  // Pieces 2 to 9 are needed: id, x, y, width, height, xoffset, yoffset and xadvance. page and
  // chnl are ignored.
  if (pieces.size() < 9) return false;
  std::string_view id = pieces[1];
  // The id piece is cut at the first blank after its leading blanks, so "65 x" keeps "65".
  const size_t blank = id.find(' ', id.find_first_not_of(' '));
  if (blank != std::string_view::npos) id = id.substr(0, blank);
  // The id is kept in 16 bits, so an id of 65601 is stored as 65.
  characterDefinition->charID = static_cast<uint16_t>(leadingInt(id));
  characterDefinition->rect =
      CGRectMake(static_cast<float>(pieceInt(pieces, 3)), static_cast<float>(pieceInt(pieces, 4)),
                 static_cast<float>(pieceInt(pieces, 5)), static_cast<float>(pieceInt(pieces, 6)));
  characterDefinition->xOffset = static_cast<int16_t>(pieceInt(pieces, 7));
  characterDefinition->yOffset = static_cast<int16_t>(pieceInt(pieces, 8));
  characterDefinition->xAdvance = static_cast<int16_t>(pieceInt(pieces, 9));
  return true;
}

bool CCBMFontConfiguration::parseKerningEntry(const std::string& line) {
  // kerning first=121  second=44  amount=-7
  const std::vector<std::string_view> pieces = splitPieces(line);
  if (pieces.size() < 4) return false;
  // first and second are taken as read, while only the amount must pass isFontMetric.
  const int first = pieceInt(pieces, 2);
  const int second = pieceInt(pieces, 3);
  const int amount = pieceInt(pieces, 4);
  if (!isFontMetric(amount)) return false;
  int key = kerningKey(first, second);
  _KerningHashElement* element = nullptr;
  HASH_FIND_INT(kerningDictionary_, &key, element);
  // A pair given again keeps its entry and takes the later amount.
  if (!element) {
    element = static_cast<_KerningHashElement*>(std::calloc(1, sizeof(_KerningHashElement)));
    element->key = key;
    HASH_ADD_INT(kerningDictionary_, key, element);
  }
  element->amount = amount;
  return true;
}

bool CCBMFontConfiguration::parseInfoArguments(const std::string& line) {
  // info face="Arial" size=24 bold=0 italic=0 charset="" unicode=0 stretchH=100 smooth=1 aa=1 padding=1,2,3,4
  // spacing=0,0
  const std::vector<std::string_view> pieces = splitPieces(line);
  if (pieces.size() < 11) return false;
  std::string_view value = pieces[10];
  int numbers[4] = {0, 0, 0, 0};
  for (int& n : numbers) {
    n = leadingInt(value);
    const size_t comma = value.find(',');
    if (comma == std::string_view::npos) break;
    value = value.substr(comma + 1);
  }
  padding_.top = numbers[0];
  padding_.right = numbers[1];
  padding_.bottom = numbers[2];
  padding_.left = numbers[3];
  CCLOG("padding: %d,%d,%d,%d", padding_.left, padding_.top, padding_.right, padding_.bottom);
  return true;
}

// --- CCLabelBMFont

OBJECT_DEFINE_CLASS(CCLabelBMFont, CCSpriteBatchNode)

void CCLabelBMFont::purgeCachedData() { bmFontConfigPurgeCache(); }

platform::Ptr<CCLabelBMFont> CCLabelBMFont::labelWithString(const std::string& string, const std::string& fntFile) {
  // A width of -1 means no wrapping, because updateLabel wraps only when the width is above 0.
  return labelWithString(string, fntFile, -1, kCCLabelHAlignLeft, CGPointZero);
}

platform::Ptr<CCLabelBMFont> CCLabelBMFont::labelWithString(const std::string& string, const std::string& fntFile,
                                                            float width, CCLabelHAlign alignment) {
  return labelWithString(string, fntFile, width, alignment, CGPointZero);
}

platform::Ptr<CCLabelBMFont> CCLabelBMFont::labelWithString(const std::string& string, const std::string& fntFile,
                                                            float width, CCLabelHAlign alignment, CGPoint imageOffset) {
  auto label = platform::makeObject<CCLabelBMFont>();
  if (!label->initWithString(string, fntFile, width, alignment, imageOffset)) return nullptr;
  return label;
}

// The empty file name gives a label with a blank texture and no configuration.
bool CCLabelBMFont::init() { return initWithString("", "", -1, kCCLabelHAlignLeft, CGPointZero); }

bool CCLabelBMFont::initWithString(const std::string& string, const std::string& fntFile) {
  return initWithString(string, fntFile, -1, kCCLabelHAlignLeft, CGPointZero);
}

bool CCLabelBMFont::initWithString(const std::string& string, const std::string& fntFile, float width,
                                   CCLabelHAlign alignment) {
  return initWithString(string, fntFile, width, alignment, CGPointZero);
}

bool CCLabelBMFont::initWithString(const std::string& string, const std::string& fntFile, float width,
                                   CCLabelHAlign alignment, CGPoint imageOffset) {
  // Each label can be initialised only once.
  CCAssert(!initialised_, "re-init is no longer supported");
  // Text without a font file is rejected, because there would be no glyphs to draw it with.
  CCAssert(!fntFile.empty() || string.empty(), "Invalid params for CCLabelBMFont");
  initialised_ = true;

  platform::Ptr<CCTexture2D> texture;
  if (!fntFile.empty()) {
    CCBMFontConfiguration* newConf = bmFontConfigLoad(fntFile);
    if (!newConf) {
      CCLOG("CCLabelBMFont: Impossible to create font. Please check file: '%s'", fntFile.c_str());
      return false;
    }
    configuration_ = newConf;
    fntFile_ = fntFile;
    texture = CCTextureCache::sharedTextureCache()->addImage(configuration_->atlasName());
    if (!texture) {
      CCLOG("CCLabelBMFont: could not load the atlas image %s of %s", configuration_->atlasName().c_str(),
            fntFile.c_str());
      return false;
    }
  } else {
    // A fontless label still needs a texture for its batch, so it gets an empty one.
    texture = platform::makeObject<CCTexture2D>();
  }

  const std::u16string text = utf16FromUtf8(string);
  // The batch's capacity is one sprite per UTF-16 unit of the initial text.
  if (!CCSpriteBatchNode::initWithTexture(texture.get(), static_cast<unsigned>(text.size()))) return false;

  width_ = width;
  alignment_ = alignment;
  opacity_ = 255;
  color_ = ccWHITE;
  setContentSize(CGSizeZero);
  // The setting is taken from the atlas texture and passed to each glyph sprite as it is laid out.
  opacityModifyRGB_ = textureAtlas()->texture()->hasPremultipliedAlpha();
  setAnchorPoint(ccp(0.5f, 0.5f));
  imageOffset_ = imageOffset;
  // With update, the text becomes the unwrapped source and updateLabel lays it out, wraps it and
  // aligns it.
  setString(text, true);
  return true;
}

int CCLabelBMFont::kerningAmountForFirst(uint16_t first, uint16_t second) const {
  if (!configuration_ || !configuration_->hasKerning()) return 0;
  return configuration_->kerningAmount(first, second);
}

void CCLabelBMFont::createFontChars() {
  const size_t n = string_.size();
  // With no text or no font, nothing is laid out and the content size is left as it was.
  if (n == 0 || !configuration_) return;

  const float s = ccPointsToPixelsFactor;
  // Layout is done in pixels, with line height H from the font, and the result is divided by s
  // only at the end.
  const int H = configuration_->commonHeight();

  // The font's values fit 16 bits; a long text may still take the pen past
  // the range of int, so the pen is 64 bits wide.
  int64_t lines = 1;
  // The last character is not checked, so "ab\ncd" has 2 lines and "ab\n" has only 1.
  for (size_t i = 0; i + 1 < n; ++i) {
    if (string_[i] == u'\n') ++lines;
  }
  const int64_t totalHeight = H * lines;
  // The pen starts on the top line: with H 32 and 3 lines, the lines sit at y 64, 32 and 0.
  int64_t nextFontPositionY = H * lines - H;
  int64_t nextFontPositionX = 0;
  // 0xFFFF stands for no previous glyph, so the first glyph's kerning is looked up with the pair
  // (0xFFFF, c).
  uint16_t prev = 0xFFFF;
  int64_t longestLine = 0;
  CCTexture2D* atlasTexture = textureAtlas()->texture();

  for (size_t i = 0; i < n; ++i) {
    const char16_t c = string_[i];
    if (c == u'\n') {
      nextFontPositionX = 0;
      nextFontPositionY -= H;
      continue;
    }
    // A missing character gets no sprite under its tag, and prev is left unchanged, so the glyphs
    // on either side of it kern as a pair.
    if (!configuration_->hasCharacter(c)) {
      CCLOGWARN("-[CCLabelBMFont createFontChars]",
                "CCLabelBMFont: Attempted to use character not defined in this bitmap: %s", utf8FromUnit(c).c_str());
      continue;
    }
    const int kerningAmount = kerningAmountForFirst(prev, c);
    const ccBMFontDef* fontDef = configuration_->fontDefForCharacter(c);
    if (!fontDef) {
      CCLOGWARN("-[CCLabelBMFont createFontChars]", "LabelBMFont: characer not found %s", utf8FromUnit(c).c_str());
      continue;
    }

    // The atlas rectangle is in pixels: it is converted to points and then moved by imageOffset_,
    // which is already in points.
    CGRect rect = fontDef->rect;
    rect.origin.x /= s;
    rect.origin.y /= s;
    rect.size.width /= s;
    rect.size.height /= s;
    rect.origin = ccpAdd(rect.origin, imageOffset_);

    const int tag = static_cast<int>(i);
    // Sprites are reused by tag. setString hid them all, so a reused sprite gets its new rectangle
    // and is shown again at full opacity.
    auto* fontChar = static_cast<CCSprite*>(getChildByTag(tag));
    if (fontChar) {
      fontChar->setTextureRect(rect, false, rect.size);
      fontChar->setVisible(true);
      fontChar->setOpacity(255);
    } else {
      auto sprite = platform::makeObject<CCSprite>();
      sprite->initWithTexture(atlasTexture, rect);
      addChild(sprite.get(), 0, tag);
      fontChar = sprite.get();
    }

    // This places the glyph's centre in pixels. With H 32, yOffset 2, height 40 and the pen at (0,
    // 0), y is 30 - 20 = 10; with xoffset -1 and width 30, x is -1 + 15 = 14.
    const int yOffset = H - fontDef->yOffset;
    const CGPoint fontPos = ccp(static_cast<float>(nextFontPositionX + fontDef->xOffset) +
                                    fontDef->rect.size.width * 0.5f + static_cast<float>(kerningAmount),
                                static_cast<float>(nextFontPositionY + yOffset) - rect.size.height * 0.5f * s);
    fontChar->setPosition(ccp(fontPos.x / s, fontPos.y / s));

    // The pen moves by the advance plus the kerning, which carries the kerning into every later
    // glyph on the line.
    nextFontPositionX += fontDef->xAdvance + kerningAmount;
    prev = c;

    fontChar->setOpacityModifyRGB(opacityModifyRGB_);
    fontChar->setColor(color_);
    // Opacity is applied only when it is not 255, because a reused sprite was just reset to 255.
    if (opacity_ != 255) fontChar->setOpacity(opacity_);

    // The widest line is measured at the pen after the advance, not at the glyph's right edge.
    longestLine = std::max(longestLine, nextFontPositionX);
  }

  // The content size is converted from pixels to points.
  setContentSize(CGSizeMake(static_cast<float>(longestLine) / s, static_cast<float>(totalHeight) / s));
}

void CCLabelBMFont::setString(const std::string& string) { setString(utf16FromUtf8(string), true); }

std::string CCLabelBMFont::string() const { return utf8FromUtf16(string_); }

// With update, the text is stored as initialString_ for updateLabel to lay out. Without it, the
// text becomes string_ and is laid out as given.
void CCLabelBMFont::setString(const std::u16string& string, bool update) {
  if (update) {
    initialString_ = string;
  } else {
    string_ = string;
  }
  // Every sprite is hidden first, so glyphs left over from a longer text stay hidden, and
  // createFontChars shows only those it uses.
  if (children_) {
    for (platform::Object* child : *children_) static_cast<CCNode*>(child)->setVisible(false);
  }
  createFontChars();
  if (update) updateLabel();
}

void CCLabelBMFont::updateLabel() {
  // The unwrapped text is laid out first, so the sprite positions that wrapping measures exist.
  setString(initialString_, false);

  if (width_ > 0 && children_) {
    // Character i of the unwrapped text has the visible glyph tagged i, if any:
    // line breaks and characters the font lacks have none, yet every
    // character goes into the wrapped text.
    const std::u16string text = string_;
    std::u16string multilineString, lastWord;
    // -1 marks a start that no glyph has set yet.
    float startOfLine = -1, startOfWord = -1;
    // Whether a word already stands on the current line: only then can the
    // word in progress move to a new one. A word wider than the width stands
    // alone on its line instead of breaking again at every glyph.
    bool lineHasWord = false;

    for (size_t i = 0; i < text.size(); ++i) {
      const char16_t character = text[i];
      auto* characterSprite = static_cast<CCSprite*>(getChildByTag(static_cast<int>(i)));
      // A hidden sprite is left over from an earlier text and counts as no glyph.
      if (characterSprite && !characterSprite->visible()) characterSprite = nullptr;
      if (characterSprite) {
        // A word starts at the left edge of its first glyph: its centre x minus half its width.
        if (startOfWord == -1) startOfWord = characterSprite->position().x - characterSprite->contentSize().width / 2;
        if (startOfLine == -1) startOfLine = startOfWord;
      }

      // A line break ends the word and the line.
      if (isNewline(character)) {
        // The word loses its surrounding blanks and keeps the break, and the next line starts with
        // no word.
        lastWord = trimWhitespace(lastWord) + character;
        multilineString += lastWord;
        lastWord.clear();
        startOfWord = -1;
        startOfLine = -1;
        lineHasWord = false;
        continue;
      }

      // A blank ends the word on the current line.
      if (isWhitespace(character)) {
        // A blank after a non-empty word marks the line as holding a word, and the blank itself
        // stays in the text.
        if (!lastWord.empty()) lineHasWord = true;
        lastWord += character;
        multilineString += lastWord;
        lastWord.clear();
        startOfWord = -1;
        continue;
      }

      // Past the width: the word in progress moves to a new line.
      if (characterSprite && lineHasWord &&
          characterSprite->position().x + characterSprite->contentSize().width / 2 - startOfLine > width_) {
        // This is reached when the glyph's right edge is more than width_ past the line start:
        // with width 100 and the line starting at 0, a right edge at 104 moves the word down.
        lastWord += character;
        // multilineString holds only finished words. Its trailing blank is trimmed before the
        // break, while the moving word stays in lastWord, and its start becomes the start of the
        // new line.
        multilineString = trimWhitespace(multilineString) + u'\n';
        startOfLine = -1;
        lineHasWord = false;
        continue;
      }

      lastWord += character;
    }

    // The result is laid out without update, so initialString_ stays unwrapped and a later
    // setWidth wraps it again from the source.
    multilineString += lastWord;
    setString(multilineString, false);
  }

  if (alignment_ != kCCLabelHAlignLeft) {
    int i = 0;
    int lineNumber = 0;
    const std::u16string text = string_;
    for (size_t start = 0; start <= text.size();) {
      size_t end = start;
      while (end < text.size() && !isNewline(text[end])) ++end;
      const int lineLength = static_cast<int>(end - start);
      start = end + 1;

      const int index = i + lineLength - 1 + lineNumber;
      if (index < 0) continue;
      // Whole points, truncated as integers would be, without an int's range.
      float lineWidth = 0;
      if (auto* lastChar = static_cast<CCSprite*>(getChildByTag(index))) {
        // The line's width is the right edge of its last glyph, truncated; a line whose last
        // character has no sprite counts as width 0.
        lineWidth = std::trunc(lastChar->position().x + lastChar->contentSize().width / 2);
      }
      float shift = 0;
      if (alignment_ == kCCLabelHAlignCenter) {
        // Centring: with a content width of 200 and a line of 120, the shift is 100 - 60 = 40.
        shift = contentSize_.width / 2 - std::trunc(lineWidth / 2);
      } else if (alignment_ == kCCLabelHAlignRight) {
        // Right alignment: with the same sizes, the shift is 200 - 120 = 80.
        shift = contentSize_.width - lineWidth;
      }
      if (shift != 0) {
        for (int j = 0; j < lineLength; ++j) {
          const int tag = i + j + lineNumber;
          if (tag < 0) continue;
          // Characters without a sprite, such as ones the font lacks, are skipped.
          if (CCNode* characterSprite = getChildByTag(tag)) {
            characterSprite->setPosition(ccpAdd(characterSprite->position(), ccp(shift, 0)));
          }
        }
      }
      i += lineLength;
      ++lineNumber;
    }
  }
}

void CCLabelBMFont::setWidth(float width) {
  width_ = width;
  // The label is wrapped again from the unwrapped source text.
  updateLabel();
}

void CCLabelBMFont::setAlignment(CCLabelHAlign alignment) {
  alignment_ = alignment;
  updateLabel();
}

void CCLabelBMFont::setFntFile(const std::string& fntFile) {
  // The same name does nothing, and a font or image that fails to load leaves the current font in
  // place.
  if (fntFile == fntFile_) return;
  CCBMFontConfiguration* newConf = bmFontConfigLoad(fntFile);
  if (!newConf) {
    // The label keeps the font it has.
    CCLOG("CCLabelBMFont: Impossible to create font. Please check file: '%s'", fntFile.c_str());
    return;
  }
  platform::Ptr<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(newConf->atlasName());
  if (!texture) {
    CCLOG("CCLabelBMFont: could not load the atlas image %s of %s", newConf->atlasName().c_str(), fntFile.c_str());
    return;
  }
  fntFile_ = fntFile;
  configuration_ = newConf;
  // The current text is laid out again with the new glyphs; wrapping and alignment are not rerun
  // here.
  setTexture(texture.get());
  createFontChars();
}

void CCLabelBMFont::setColor(ccColor3B color) {
  color_ = color;
  if (!children_) return;
  // The colour goes to every child, hidden ones included, and is kept for sprites that
  // createFontChars makes later.
  for (platform::Object* child : *children_) static_cast<CCSprite*>(child)->setColor(color);
}

void CCLabelBMFont::setOpacity(uint8_t opacity) {
  opacity_ = opacity;
  if (!children_) return;
  // The opacity is kept as well, and createFontChars applies it to new or reused sprites whenever
  // it is not 255.
  for (platform::Object* child : *children_) static_cast<CCSprite*>(child)->setOpacity(opacity);
}

void CCLabelBMFont::setOpacityModifyRGB(bool modify) {
  opacityModifyRGB_ = modify;
  if (!children_) return;
  for (platform::Object* child : *children_) static_cast<CCSprite*>(child)->setOpacityModifyRGB(modify);
}

void CCLabelBMFont::setAnchorPoint(CGPoint anchorPoint) {
  // An unchanged anchor skips the relayout; a changed anchor lays out the glyphs again.
  if (anchorPoint == anchorPoint_) return;
  CCSpriteBatchNode::setAnchorPoint(anchorPoint);
  createFontChars();
}
