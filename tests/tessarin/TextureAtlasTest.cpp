// The texture atlas: its index pattern, the quad moves and inserts, 16-bit or
// 32-bit indices by capacity, many quads in one draw call, and edits outside
// the drawn run reaching the GL.
#include <string>

#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "CCTextureAtlas.h"
#include "SpriteTestSupport.h"
#include "ccGLStateCache.h"
#include "platform/Assert.h"

using namespace spritetest;

namespace {

// A quad known by a letter (kept in its top-left x).
ccV3F_C4B_T2F_Quad tagged(char letter) {
  ccV3F_C4B_T2F_Quad q;
  q.tl.vertices.x = letter;
  return q;
}

// The letters of the used quads, in slot order.
std::string letters(CCTextureAtlas* atlas) {
  std::string s;
  for (unsigned i = 0; i < atlas->totalQuads(); ++i) s += static_cast<char>(atlas->quads()[i].tl.vertices.x);
  return s;
}

Ptr<CCTextureAtlas> atlasWith(const std::string& used, unsigned capacity) {
  Ptr<CCTextureAtlas> atlas = CCTextureAtlas::textureAtlasWithTexture(nullptr, capacity);
  for (unsigned i = 0; i < used.size(); ++i) {
    const ccV3F_C4B_T2F_Quad q = tagged(used[i]);
    atlas->updateQuad(&q, i);
  }
  return atlas;
}

// A square of `side` points at (x, y), one colour on all corners, over the
// whole texture.
ccV3F_C4B_T2F_Quad square(float x, float y, float side, ccColor4B color) {
  ccV3F_C4B_T2F_Quad q;
  q.bl = {vertex3(x, y, 0), color, tex2(0, 1)};
  q.br = {vertex3(x + side, y, 0), color, tex2(1, 1)};
  q.tl = {vertex3(x, y + side, 0), color, tex2(0, 0)};
  q.tr = {vertex3(x + side, y + side, 0), color, tex2(1, 0)};
  return q;
}

class TextureAtlasTest : public SpriteGLTest {
 protected:
  // Clears the frame and readies the textured program, as a batch node does.
  void beginDraw() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
    program->use();
    program->setUniformsForBuiltins();
    glStateBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  }
};

}  // namespace

TEST_F(TextureAtlasTest, IndexPatternCoversEverySlot) {
  Ptr<CCTextureAtlas> atlas = CCTextureAtlas::textureAtlasWithTexture(nullptr, 3);
  const unsigned expected[] = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5, 8, 9, 10, 11, 10, 9};
  for (unsigned i = 0; i < 18; ++i) EXPECT_EQ(atlas->indexAt(i), expected[i]) << "index " << i;
  EXPECT_EQ(atlas->indexType(), GLenum(GL_UNSIGNED_SHORT));
  EXPECT_EQ(atlas->description(),
            platform::format("<CCTextureAtlas = %p | totalQuads =  0>", static_cast<const void*>(atlas.get())));

  // Growing keeps the quads and rebuilds the pattern for the new slots.
  Ptr<CCTextureAtlas> grown = atlasWith("AB", 2);
  ASSERT_TRUE(grown->resizeCapacity(5));
  EXPECT_EQ(grown->capacity(), 5u);
  EXPECT_EQ(letters(grown.get()), "AB");
  EXPECT_EQ(grown->indexAt(4 * 6 + 5), 17u);
  // Shrinking below the used quads cuts them.
  ASSERT_TRUE(grown->resizeCapacity(1));
  EXPECT_EQ(letters(grown.get()), "A");
}

TEST_F(TextureAtlasTest, MovesAndInsertsFollowTheTables) {
  struct Case {
    const char* name;
    std::string before;
    std::function<void(CCTextureAtlas*)> edit;
    std::string after;
  };
  const ccV3F_C4B_T2F_Quad x = tagged('x'), y = tagged('y');
  const ccV3F_C4B_T2F_Quad xy[] = {x, y};
  const Case cases[] = {
      {"insert one in the middle", "ABCD", [&](CCTextureAtlas* a) { a->insertQuad(&x, 1); }, "AxBCD"},
      {"insert two at 1", "ABCD", [&](CCTextureAtlas* a) { a->insertQuads(xy, 1, 2); }, "AxyBCD"},
      {"remove the last", "ABCD", [](CCTextureAtlas* a) { a->removeQuadAtIndex(3); }, "ABC"},
      {"remove one inside", "ABCD", [](CCTextureAtlas* a) { a->removeQuadAtIndex(1); }, "ACD"},
      {"remove two inside", "ABCDE", [](CCTextureAtlas* a) { a->removeQuadsAtIndex(1, 2); }, "ADE"},
      {"one quad from 3 to 1", "ABCDE", [](CCTextureAtlas* a) { a->insertQuadFromIndex(3, 1); }, "ADBCE"},
      {"one quad from 1 to 3", "ABCDE", [](CCTextureAtlas* a) { a->insertQuadFromIndex(1, 3); }, "ACDBE"},
      {"run of 2 from 3 to 0", "ABCDEFG", [](CCTextureAtlas* a) { a->moveQuadsFromIndex(3, 2, 0); }, "DEABCFG"},
      {"run of 2 from 0 to 3", "ABCDEFG", [](CCTextureAtlas* a) { a->moveQuadsFromIndex(0, 2, 3); }, "CDEABFG"},
      {"tail from 2 to 4, then counted", "ABCD",
       [](CCTextureAtlas* a) {
         a->moveQuadsFromIndex(2, 4);
         a->fillWithEmptyQuadsFromIndex(2, 2);
         a->increaseTotalQuadsWith(2);
       },
       std::string("AB\0\0CD", 6)},
  };
  for (const Case& c : cases) {
    Ptr<CCTextureAtlas> atlas = atlasWith(c.before, 10);
    c.edit(atlas.get());
    EXPECT_EQ(letters(atlas.get()), c.after) << c.name;
  }

  // Past the used quads: update fills the gap's count, insert moves nothing.
  Ptr<CCTextureAtlas> atlas = atlasWith("AB", 10);
  atlas->updateQuad(&x, 5);
  EXPECT_EQ(atlas->totalQuads(), 6u);
  atlas->insertQuad(&y, 8);
  EXPECT_EQ(atlas->totalQuads(), 7u);
  EXPECT_EQ(atlas->quads()[8].tl.vertices.x, 'y');

  // Refused with the messages of the assertions, nothing changed.
  EXPECT_THROW(atlas->updateQuad(&x, 10), platform::AssertionFailure);
  EXPECT_THROW(atlas->removeQuadAtIndex(7), platform::AssertionFailure);
  EXPECT_THROW(atlas->moveQuadsFromIndex(5, 4, 0), platform::AssertionFailure);
  EXPECT_THROW(atlas->fillWithEmptyQuadsFromIndex(8, 3), platform::AssertionFailure);
  EXPECT_EQ(atlas->totalQuads(), 7u);
}

TEST_F(TextureAtlasTest, CapacityOver16384QuadsNeeds32BitIndices) {
  EXPECT_EQ(CCTextureAtlas::indexTypeForCapacity(16384, false), GLenum(GL_UNSIGNED_SHORT));
  EXPECT_EQ(CCTextureAtlas::indexTypeForCapacity(16385, false), 0u);
  EXPECT_EQ(CCTextureAtlas::indexTypeForCapacity(16385, true), GLenum(GL_UNSIGNED_INT));

  // Mesa offers GL_OES_element_index_uint: a big atlas draws its last quad.
  Ptr<CCTexture2D> white = solidTexture(2, 2, {255, 255, 255, 255});
  Ptr<CCTextureAtlas> atlas = CCTextureAtlas::textureAtlasWithTexture(white.get(), 16384);
  ASSERT_NE(atlas, nullptr);
  ASSERT_TRUE(atlas->resizeCapacity(20000));
  EXPECT_EQ(atlas->indexType(), GLenum(GL_UNSIGNED_INT));
  EXPECT_EQ(atlas->indexAt(19999 * 6 + 3), 19999u * 4 + 3);
  const ccV3F_C4B_T2F_Quad q = square(10, 10, 10, {255, 0, 0, 255});
  atlas->updateQuad(&q, 19999);
  beginDraw();
  atlas->drawNumberOfQuads(1, 19999);
  expectPixel(30, 30, {255, 0, 0, 255});
}

TEST_F(TextureAtlasTest, ManyQuadsDrawWithOneCall) {
  Ptr<CCTexture2D> white = solidTexture(2, 2, {255, 255, 255, 255});
  Ptr<CCTextureAtlas> atlas = CCTextureAtlas::textureAtlasWithTexture(white.get(), 100);
  for (unsigned i = 0; i < 100; ++i) {
    const uint8_t g = static_cast<uint8_t>(i * 2);
    const ccV3F_C4B_T2F_Quad q = square(float(i % 10) * 20, float(i / 10) * 20, 10, {255, g, 0, 255});
    atlas->updateQuad(&q, i);
  }
  EXPECT_TRUE(atlas->isDirty());
  beginDraw();
  const uint32_t calls = ccDrawCallCount;
  atlas->drawQuads();
  EXPECT_EQ(ccDrawCallCount - calls, 1u);
  EXPECT_FALSE(atlas->isDirty());
  // Quad i covers points (20 (i % 10), 20 (i / 10)) to +10: pixels x2.
  for (unsigned i : {0u, 9u, 45u, 99u}) {
    const int px = int(i % 10) * 40 + 10, py = int(i / 10) * 40 + 10;
    expectPixel(px, py, {255, uint8_t(i * 2), 0, 255});
    expectPixel(px + 25, py, {0, 0, 0, 255});
  }
  // An empty run still binds and counts its draw.
  atlas->drawNumberOfQuads(0, 5);
  EXPECT_EQ(ccDrawCallCount - calls, 2u);
}

TEST_F(TextureAtlasTest, EditsOutsideTheDrawnRunAreNotLost) {
  Ptr<CCTexture2D> white = solidTexture(2, 2, {255, 255, 255, 255});
  Ptr<CCTextureAtlas> atlas = CCTextureAtlas::textureAtlasWithTexture(white.get(), 30);
  for (unsigned i = 0; i < 30; ++i) {
    const ccV3F_C4B_T2F_Quad q = square(float(i) * 10, 100, 5, {0, 0, 255, 255});
    atlas->updateQuad(&q, i);
  }
  beginDraw();
  atlas->drawQuads();
  EXPECT_FALSE(atlas->isDirty());

  // Slots 20 to 29 turn red; only 0 to 9 are drawn in this frame.
  for (unsigned i = 20; i < 30; ++i) {
    const ccV3F_C4B_T2F_Quad q = square(float(i) * 10, 100, 5, {255, 0, 0, 255});
    atlas->updateQuad(&q, i);
  }
  atlas->drawNumberOfQuads(10, 0);
  EXPECT_FALSE(atlas->isDirty());
  // A later frame that draws them, with nothing changed since, shows the edit.
  beginDraw();
  atlas->drawNumberOfQuads(10, 20);
  expectPixel(2 * 250 + 4, 204, {255, 0, 0, 255});
  expectPixel(2 * 10 + 4, 204, {0, 0, 0, 255});

  // The run helpers that rearrange quads without a draw of their own count too.
  atlas->moveQuadsFromIndex(20, 0);  // the red run now sits in slots 0 to 9
  atlas->drawNumberOfQuads(1, 29);
  beginDraw();
  atlas->drawNumberOfQuads(10, 0);
  expectPixel(2 * 200 + 4, 204, {255, 0, 0, 255});
}
