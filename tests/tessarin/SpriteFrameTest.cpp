// Sprite frames and the frame cache: sheets of formats 0 to 3 generated here,
// their rects, offsets, untrimmed sizes and rotated flags, aliases, the
// texture a sheet names, reading each sheet once, and sheets that cannot be
// read or that name files outside their folder.
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>

#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "SpriteTestSupport.h"
#include "Support/CGPointExtension.h"
#include "platform/Assert.h"
#include "support/TempDir.h"

using namespace spritetest;
using platform::Value;

namespace {

// Adds sheet builders and a temporary folder to the GL fixture: sheet() builds a sheet in memory
// for addSpriteFramesWithDictionary, and writeSheet() writes one to disk so that
// addSpriteFramesWithFile gets real paths whose folder decides the texture name.
class SpriteFrameTest : public SpriteGLTest {
 protected:
  // Every call returns the one shared cache, so frames added in one part of a test are still there
  // in the next part unless removed.
  CCSpriteFrameCache* cache() { return CCSpriteFrameCache::sharedSpriteFrameCache(); }

  // A sheet of one format holding the frames given.
  static Value sheet(int format, Value::Dictionary frames, Value::Dictionary metadata = {}) {
    // The "frames" key is always present; only the metadata is optional.
    Value::Dictionary root{{"frames", Value(std::move(frames))}};
    // A negative format leaves out the whole metadata dictionary, along with any metadata passed
    // in. The first test uses -1 for a sheet with no format key, and its format-0 keys still load.
    if (format >= 0) {
      // The format argument overwrites any "format" the caller put into the metadata.
      metadata["format"] = format;
      root["metadata"] = Value(std::move(metadata));
    }
    return Value(std::move(root));
  }
  std::string writeSheet(const std::string& name, const Value& value) {
    const std::string path = dir.file(name);
    // Creates the parent folders so that names such as "sheets/hero.plist" can be written. A
    // failed write is only recorded as a test failure, and the path is still returned.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    EXPECT_TRUE(value.writeToFile(path));
    return path;
  }

  testsupport::TempDir dir;
};

// The format-0 keys of one frame. The negative originalWidth is read as 12, so the untrimmed size
// is 12 x 22.
Value::Dictionary formatZeroFrame() {
  return {{"x", 2},       {"y", 4},        {"width", 10},          {"height", 20},
          {"offsetX", 1}, {"offsetY", -1}, {"originalWidth", -12}, {"originalHeight", 22}};
}

}  // namespace

TEST_F(SpriteFrameTest, SheetFormatsGiveRectsOffsetsAndRotation) {
  Ptr<CCTexture2D> texture = solidTexture(4, 4, {255, 255, 255, 255});
  // Formats 1 and 2 read their rect, offset and size from brace strings. The table below shows
  // that only format 2 honours "rotated".
  const Value::Dictionary pairFrame{
      {"frame", "{{5,6},{7,8}}"}, {"rotated", true}, {"offset", "{1.5,-2}"}, {"sourceSize", "{9,10}"}};
  // The format-3 rect takes its origin from textureRect and its size from spriteSize: 5, 6 with 10
  // x 20, while textureRect's 99 x 99 is ignored. Both aliases resolve to this frame.
  const Value::Dictionary f3{{"spriteSize", "{10,20}"},       {"spriteOffset", "{3,4}"},
                             {"spriteSourceSize", "{30,40}"}, {"textureRect", "{{5,6},{99,99}}"},
                             {"textureRotated", true},        {"aliases", Value::Array{"hero", "walk-0"}}};
  ASSERT_TRUE(cache()->addSpriteFramesWithDictionary(sheet(-1, {{"f0", formatZeroFrame()}}), texture.get()));
  ASSERT_TRUE(cache()->addSpriteFramesWithDictionary(sheet(1, {{"f1", pairFrame}}), texture.get()));
  // Passing a file name instead of a texture object is kept on the frame as textureFilename,
  // checked below.
  ASSERT_TRUE(cache()->addSpriteFramesWithDictionary(sheet(2, {{"f2", pairFrame}}), "atlas.png"));
  ASSERT_TRUE(cache()->addSpriteFramesWithDictionary(sheet(3, {{"f3", f3}}), texture.get()));

  struct Expected {
    const char* name;
    CGRect rect;
    CGPoint offset;
    CGSize original;
    bool rotated;
  };
  const Expected table[] = {
      {"f0", CGRectMake(2, 4, 10, 20), CGPointMake(1, -1), CGSizeMake(12, 22), false},
      {"f1", CGRectMake(5, 6, 7, 8), CGPointMake(1.5f, -2), CGSizeMake(9, 10), false},  // format 1 never rotates
      {"f2", CGRectMake(5, 6, 7, 8), CGPointMake(1.5f, -2), CGSizeMake(9, 10), true},
      {"f3", CGRectMake(5, 6, 10, 20), CGPointMake(3, 4), CGSizeMake(30, 40), true},
      {"hero", CGRectMake(5, 6, 10, 20), CGPointMake(3, 4), CGSizeMake(30, 40), true},
  };
  for (const Expected& e : table) {
    CCSpriteFrame* frame = cache()->spriteFrameByName(e.name);
    ASSERT_NE(frame, nullptr) << e.name;
    EXPECT_EQ(frame->rectInPixels(), e.rect) << e.name;
    EXPECT_EQ(frame->offsetInPixels(), e.offset) << e.name;
    EXPECT_EQ(frame->originalSizeInPixels(), e.original) << e.name;
    EXPECT_EQ(frame->rotated(), e.rotated) << e.name;
  }
  // Pixels are authoritative; points follow the factor (2 here).
  EXPECT_EQ(cache()->spriteFrameByName("f0")->rect(), CGRectMake(1, 2, 5, 10));
  EXPECT_EQ(cache()->spriteFrameByName("f0")->texture(), texture.get());
  EXPECT_EQ(cache()->spriteFrameByName("f2")->textureFilename(), "atlas.png");
  // An alias returns the very same frame object, not a copy.
  EXPECT_EQ(cache()->spriteFrameByName("walk-0"), cache()->spriteFrameByName("f3"));

  // Missing untrimmed size and a second alias of one name are warnings only.
  logCapture->clear();
  Value::Dictionary untrimmed = formatZeroFrame();
  untrimmed.erase("originalHeight");
  // Re-registering "hero" only logs a warning, and the alias then moves to g3.
  Value::Dictionary again = f3;
  again["aliases"] = Value::Array{"hero"};
  cache()->addSpriteFramesWithDictionary(sheet(0, {{"g0", untrimmed}}), texture.get());
  cache()->addSpriteFramesWithDictionary(sheet(3, {{"g3", again}}), texture.get());
  const std::string method = "Tessarin: -[CCSpriteFrameCache addSpriteFramesWithDictionary:textureReference:] : ";
  EXPECT_TRUE(logged(method + "WARNING: originalWidth/Height not found on the CCSpriteFrame. AnchorPoint won't work as "
                              "expected. Regenerate the .plist"));
  EXPECT_TRUE(logged(method + "WARNING: an alias with name hero already exists"));
  EXPECT_EQ(cache()->spriteFrameByName("hero"), cache()->spriteFrameByName("g3"));

  // An unknown name logs and answers null; an unsupported format is refused.
  EXPECT_EQ(cache()->spriteFrameByName("nobody"), nullptr);
  EXPECT_TRUE(logged("Tessarin: CCSpriteFrameCache: Frame 'nobody' not found"));
  // Format 4 makes the whole call fail, and none of its frames are added.
  EXPECT_FALSE(cache()->addSpriteFramesWithDictionary(sheet(4, {{"f4", formatZeroFrame()}}), texture.get()));
  EXPECT_EQ(cache()->spriteFrameByName("f4"), nullptr);
  // Six frames: f0, f1, f2, f3, g0 and g3. The aliases are not counted, and f4 was refused.
  EXPECT_EQ(cache()->description(), platform::format("<CCSpriteFrameCache = %p | num of sprite frames =  6>",
                                                     static_cast<const void*>(cache())));
}

TEST_F(SpriteFrameTest, SheetFilesNameTheirTextureAndLoadOnce) {
  // With no textureFileName, the texture is the sheet path with ".plist" replaced by ".png", in
  // the same folder.
  const std::string hero = writeSheet("sheets/hero.plist", sheet(0, {{"a", formatZeroFrame()}}));
  logCapture->clear();
  ASSERT_TRUE(cache()->addSpriteFramesWithFile(hero));
  const std::string png = dir.file("sheets/hero.png");
  EXPECT_TRUE(logged("Tessarin: CCSpriteFrameCache: Trying to use file '" + png + "' as texture"));
  EXPECT_EQ(cache()->spriteFrameByName("a")->textureFilename(), png);

  // A given textureFileName is resolved against the sheet's folder, not the working directory.
  const std::string named =
      writeSheet("sheets/named.plist", sheet(0, {{"b", formatZeroFrame()}}, {{"textureFileName", "hero-atlas.png"}}));
  ASSERT_TRUE(cache()->addSpriteFramesWithFile(named));
  EXPECT_EQ(cache()->spriteFrameByName("b")->textureFilename(), dir.file("sheets/hero-atlas.png"));

  // Read once: a second load of the same name does not see the new content.
  writeSheet("sheets/hero.plist", sheet(0, {{"c", formatZeroFrame()}}));
  // Success is reported because the path is already recorded as loaded, yet the file is not read
  // again.
  EXPECT_TRUE(cache()->addSpriteFramesWithFile(hero));
  EXPECT_EQ(cache()->spriteFrameByName("c"), nullptr);
  // Forgetting the file clears its loaded record, so the next call reads the new content and finds
  // "c".
  cache()->removeSpriteFramesFromFile(hero);
  EXPECT_FALSE(cache()->isLoaded(hero));
  EXPECT_TRUE(cache()->addSpriteFramesWithFile(hero));
  EXPECT_NE(cache()->spriteFrameByName("c"), nullptr);

  // Frames only the cache holds go; held ones stay.
  Ptr<CCSpriteFrame> held = cache()->spriteFrameByName("c");
  // At this point the cache holds "b" and "c". Only "b" is referenced by nothing but the cache, so
  // it is logged and dropped. Afterwards hero no longer counts as loaded, although its frame "c"
  // stays.
  cache()->removeUnusedSpriteFrames();
  EXPECT_TRUE(logged("Tessarin: CCSpriteFrameCache: removing unused frame: b"));
  EXPECT_EQ(cache()->frameCount(), 1u);
  EXPECT_FALSE(cache()->isLoaded(hero));
}

TEST_F(SpriteFrameTest, UnreadableOrEscapingSheetsAreRefused) {
  // A truncated file is not remembered as read, so a fixed one loads later.
  const std::string broken = dir.write("broken.plist", "<?xml version=\"1.0\"?><plist><dict><key>frames");
  logCapture->clear();
  // The truncated plist fails with a single log line and leaves no loaded record behind.
  EXPECT_FALSE(cache()->addSpriteFramesWithFile(broken));
  EXPECT_FALSE(cache()->isLoaded(broken));
  EXPECT_EQ(countLogged("Tessarin: CCSpriteFrameCache: could not read sprite sheet"), 1);
  // The same path is rewritten as a valid format-1 sheet. Because the failure was not remembered,
  // the next load reads it.
  writeSheet("broken.plist", sheet(1, {{"fixed", Value(Value::Dictionary{{"frame", "{{0,0},{1,1}}"}})}}));
  EXPECT_TRUE(cache()->addSpriteFramesWithFile(broken));
  EXPECT_NE(cache()->spriteFrameByName("fixed"), nullptr);

  // A texture name that leaves the sheet's folder is refused with the sheet.
  for (const char* escape : {"../outside.png", "/etc/passwd", "a/../../b.png"}) {
    // Three escapes are tried: a parent-folder path, an absolute path, and a path that climbs out
    // only after first entering a subfolder.
    const std::string path =
        writeSheet("evil.plist", sheet(0, {{"evil", formatZeroFrame()}}, {{"textureFileName", escape}}));
    EXPECT_FALSE(cache()->addSpriteFramesWithFile(path)) << escape;
    EXPECT_FALSE(cache()->isLoaded(path));
  }
  // Only "fixed" remains. None of the refused sheets added a frame.
  EXPECT_EQ(cache()->frameCount(), 1u);
}

TEST_F(SpriteFrameTest, FrameUnitsAndCopies) {
  Ptr<CCTexture2D> texture = solidTexture(4, 4, {255, 255, 255, 255});
  // This overload takes the rect in points. At the fixture's factor of 2, (1, 2, 3, 4) becomes
  // pixels (2, 4, 6, 8), and the untrimmed size defaults to the rect's pixel size.
  Ptr<CCSpriteFrame> frame = CCSpriteFrame::frameWithTexture(texture.get(), CGRectMake(1, 2, 3, 4));
  EXPECT_EQ(frame->rectInPixels(), CGRectMake(2, 4, 6, 8));
  EXPECT_EQ(frame->originalSizeInPixels(), CGSizeMake(6, 8));
  frame->setOriginalSize(CGSizeMake(50, 50));
  // The untrimmed size in pixels is unchanged by setOriginalSize.
  EXPECT_EQ(frame->originalSizeInPixels(), CGSizeMake(6, 8));
  frame->setRect(CGRectMake(5, 5, 5, 5));
  EXPECT_EQ(frame->rectInPixels(), CGRectMake(10, 10, 10, 10));
  frame->setOffsetInPixels(ccp(4, -2));
  // An offset of (4, -2) pixels reads back as (2, -1) points.
  EXPECT_EQ(frame->offset(), ccp(2, -1));

  Ptr<CCSpriteFrame> copy = frame->copy();
  EXPECT_NE(copy.get(), frame.get());
  EXPECT_EQ(copy->texture(), texture.get());
  EXPECT_EQ(copy->rectInPixels(), frame->rectInPixels());
  EXPECT_EQ(copy->offsetInPixels(), frame->offsetInPixels());

  // The && first makes sure the shared cache exists, so building a second cache object must hit
  // the assertion.
  EXPECT_THROW(CCSpriteFrameCache::sharedSpriteFrameCache() && platform::makeObject<CCSpriteFrameCache>(),
               platform::AssertionFailure);
}

// A format-0 untrimmed size is an integer (fraction dropped) taken positive; a
// number no integer holds refuses its frame with a log line, and the other
// frames of the sheet still load.
TEST_F(SpriteFrameTest, UntrimmedSizesNoIntegerHoldsRefuseTheirFrame) {
  Ptr<CCTexture2D> texture = solidTexture(4, 4, {255, 255, 255, 255});
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    Value width;
    std::optional<float> expected;  // nothing: refused
  };
  const Case cases[] = {
      {"minimum", Value(-2147483648.0), 2147483648.0f},
      {"maximum", Value(2147483647.9), 2147483647.0f},
      {"negative fraction", Value(-12.7), 12.0f},
      {"just beyond", Value(2147483648.0), std::nullopt},
      {"huge", Value(1e20), std::nullopt},
      {"huge text", Value("1e20"), std::nullopt},
      {"huge integer", Value(1LL << 40), std::nullopt},
      {"infinite", Value(inf), std::nullopt},
      {"minus infinite", Value(-inf), std::nullopt},
      {"not a number", Value(std::nan("")), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value::Dictionary frame = formatZeroFrame();
    // Only the width changes, so an accepted case keeps the height of 22.
    frame["originalWidth"] = c.width;
    logCapture->clear();
    // The sheet still counts as loaded when one of its frames is refused.
    EXPECT_TRUE(cache()->addSpriteFramesWithDictionary(sheet(0, {{"odd", frame}, {"plain", formatZeroFrame()}}),
                                                       texture.get()));
    EXPECT_NE(cache()->spriteFrameByName("plain"), nullptr);
    CCSpriteFrame* odd = cache()->spriteFrameByName("odd");
    if (c.expected) {
      ASSERT_NE(odd, nullptr);
      EXPECT_EQ(odd->originalSizeInPixels(), CGSizeMake(*c.expected, 22));
    } else {
      EXPECT_EQ(odd, nullptr);
      EXPECT_EQ(countLogged("Tessarin: CCSpriteFrameCache: frame 'odd' has an untrimmed size no integer holds"), 1);
    }
    // Clearing the cache between cases matters. Without it, an "odd" accepted by an earlier case
    // would still be found, and a later refused case would fail its null check.
    cache()->removeSpriteFrames();
  }
}
