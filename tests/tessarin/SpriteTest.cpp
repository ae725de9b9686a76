// Self-rendered sprites: texture coordinates of plain, flipped and rotated
// rects, trimmed frames, colour and opacity under both alpha rules, blend
// functions, frames, and the sprite drawn at the right pixels.
#include <cmath>

#include "CCSprite.h"
#include "CCSpriteFrame.h"
#include "SpriteTestSupport.h"
#include "Support/CGPointExtension.h"
#include "platform/Assert.h"

using namespace spritetest;

namespace {

// Sprites built outside withFactor use the fixture's points-to-pixels factor of 2. Inside
// withFactor, points and pixels are equal.
class SpriteTest : public SpriteGLTest {
 protected:
  // Runs `body` with the points-to-pixels factor set to `factor`.
  template <class F>
  void withFactor(float factor, F body) {
    // The global factor is saved and put back after the body, so later code in the test sees the
    // fixture's value again.
    const float saved = ccPointsToPixelsFactor;
    ccPointsToPixelsFactor = factor;
    body();
    ccPointsToPixelsFactor = saved;
  }
};

void expectTex(ccTex2F t, float u, float v, const char* what) {
  EXPECT_FLOAT_EQ(t.u, u) << what;
  EXPECT_FLOAT_EQ(t.v, v) << what;
}

void expectColor(const ccV3F_C4B_T2F_Quad& q, ccColor4B c) {
  // All four corners must carry the same colour.
  for (const ccV3F_C4B_T2F* corner : {&q.bl, &q.br, &q.tl, &q.tr}) {
    EXPECT_EQ(corner->colors.r, c.r);
    EXPECT_EQ(corner->colors.g, c.g);
    EXPECT_EQ(corner->colors.b, c.b);
    EXPECT_EQ(corner->colors.a, c.a);
  }
}

}  // namespace

TEST_F(SpriteTest, UntexturedSpriteDefaults) {
  Ptr<CCSprite> sprite = CCSprite::node();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->contentSize(), CGSizeZero);
  EXPECT_EQ(sprite->texture(), nullptr);
  // With no texture, the blend function and opacity rule default to the premultiplied pair: ONE,
  // ONE_MINUS_SRC_ALPHA, with opacity scaling the colour.
  EXPECT_EQ(sprite->blendFunc().src, GLenum(GL_ONE));
  EXPECT_EQ(sprite->blendFunc().dst, GLenum(GL_ONE_MINUS_SRC_ALPHA));
  EXPECT_TRUE(sprite->doesOpacityModifyRGB());
  EXPECT_EQ(sprite->color(), ccWHITE);
  EXPECT_EQ(sprite->opacity(), 255);
  EXPECT_EQ(sprite->anchorPoint(), ccp(0.5f, 0.5f));
  EXPECT_EQ(sprite->atlasIndex(), CCSpriteIndexNotInitialized);
  EXPECT_EQ(sprite->description(),
            platform::format("<CCSprite = %p | Rect = (0.00,0.00,0.00,0.00) | tag = -1 | atlasIndex = -1>",
                             static_cast<const void*>(sprite.get())));
  // A missing image file yields null, while a null texture fails the assertion.
  EXPECT_EQ(CCSprite::spriteWithFile("no-such-image.png"), nullptr);
  EXPECT_THROW(CCSprite::spriteWithTexture(nullptr), platform::AssertionFailure);
}

TEST_F(SpriteTest, TextureCoordinatesOfPlainFlippedAndRotatedRects) {
  Ptr<CCTexture2D> texture = solidTexture(512, 256, {255, 255, 255, 255});
  withFactor(1, [&] {
    Ptr<CCSprite> sprite = CCSprite::spriteWithTexture(texture.get(), CGRectMake(10, 20, 100, 50));
    ccV3F_C4B_T2F_Quad q = sprite->quad();
    // v is measured from the top of the texture, so the bottom edge is at y = 20 + 50 = 70, giving
    // 70/256.
    expectTex(q.bl.texCoords, 10 / 512.f, 70 / 256.f, "bl");
    expectTex(q.br.texCoords, 110 / 512.f, 70 / 256.f, "br");
    expectTex(q.tl.texCoords, 10 / 512.f, 20 / 256.f, "tl");
    expectTex(q.tr.texCoords, 110 / 512.f, 20 / 256.f, "tr");
    // Flipping X swaps the u values of the left and right corners and leaves v alone.
    sprite->setFlipX(true);
    q = sprite->quad();
    expectTex(q.bl.texCoords, 110 / 512.f, 70 / 256.f, "flipped bl");
    expectTex(q.br.texCoords, 10 / 512.f, 70 / 256.f, "flipped br");

    Ptr<CCSprite> rotated = CCSprite::node();
    rotated->setTexture(texture.get());
    // The rotated rect is stored turned on its side. u spans 10 to 10 + 50 = 60 and v spans 20 to
    // 20 + 100 = 120, while the content size and vertices stay 100 x 50.
    rotated->setTextureRect(CGRectMake(10, 20, 100, 50), true, CGSizeMake(100, 50));
    q = rotated->quad();
    expectTex(q.bl.texCoords, 10 / 512.f, 20 / 256.f, "rotated bl");
    expectTex(q.br.texCoords, 10 / 512.f, 120 / 256.f, "rotated br");
    expectTex(q.tl.texCoords, 60 / 512.f, 20 / 256.f, "rotated tl");
    expectTex(q.tr.texCoords, 60 / 512.f, 120 / 256.f, "rotated tr");
    EXPECT_EQ(rotated->contentSize(), CGSizeMake(100, 50));
    EXPECT_FLOAT_EQ(q.tr.vertices.x, 100);
    EXPECT_FLOAT_EQ(q.tr.vertices.y, 50);
  });
  // At factor 2 the same rect in points reads pixels (20, 40, 200, 100).
  Ptr<CCSprite> retina = CCSprite::spriteWithTexture(texture.get(), CGRectMake(10, 20, 100, 50));
  // At factor 2, the right edge is at 2 x (10 + 100) = 220 pixels and the top edge at 40 pixels.
  expectTex(retina->quad().tr.texCoords, 220 / 512.f, 40 / 256.f, "retina tr");
}

TEST_F(SpriteTest, TrimmedFrameSitsInsideItsUntrimmedBox) {
  Ptr<CCTexture2D> texture = solidTexture(256, 256, {255, 255, 255, 255});
  withFactor(1, [&] {
    Ptr<CCSpriteFrame> frame = CCSpriteFrame::frameWithTexture(texture.get(), CGRectMake(0, 0, 60, 40), false,
                                                               ccp(5, -3), CGSizeMake(100, 100));
    Ptr<CCSprite> sprite = CCSprite::spriteWithSpriteFrame(frame.get());
    EXPECT_EQ(sprite->contentSize(), CGSizeMake(100, 100));
    // The offset position is the centring gap plus the frame offset: x = (100 - 60) / 2 + 5 = 25
    // and y = (100 - 40) / 2 - 3 = 27.
    EXPECT_EQ(sprite->offsetPosition(), ccp(25, 27));
    ccV3F_C4B_T2F_Quad q = sprite->quad();
    EXPECT_FLOAT_EQ(q.bl.vertices.x, 25);
    EXPECT_FLOAT_EQ(q.bl.vertices.y, 27);
    // The top-right corner is at 25 + 60 = 85 and 27 + 40 = 67.
    EXPECT_FLOAT_EQ(q.tr.vertices.x, 85);
    EXPECT_FLOAT_EQ(q.tr.vertices.y, 67);
    sprite->setFlipX(true);
    // Flipping X negates the x offset, giving 20 - 5 = 15. Flipping Y negates the y offset, giving
    // 30 + 3 = 33.
    EXPECT_EQ(sprite->offsetPosition(), ccp(15, 27));
    sprite->setFlipX(false);
    sprite->setFlipY(true);
    EXPECT_EQ(sprite->offsetPosition(), ccp(25, 33));

    EXPECT_TRUE(sprite->isFrameDisplayed(frame.get()));
    Ptr<CCSpriteFrame> moved = frame->copy();
    moved->setOffset(ccp(6, -3));
    // A frame that differs only in its offset does not count as displayed.
    EXPECT_FALSE(sprite->isFrameDisplayed(moved.get()));
  });
  // On a factor-2 screen the displayed frame reports pixels.
  Ptr<CCSpriteFrame> frame =
      CCSpriteFrame::frameWithTexture(texture.get(), CGRectMake(0, 0, 60, 40), false, ccp(6, -4), CGSizeMake(100, 100));
  Ptr<CCSprite> sprite = CCSprite::spriteWithSpriteFrame(frame.get());
  // The frame built by displayFrame reports the same pixel rect, offset and untrimmed size that
  // this frame was made with.
  Ptr<CCSpriteFrame> shown = sprite->displayFrame();
  EXPECT_EQ(shown->rectInPixels(), CGRectMake(0, 0, 60, 40));
  EXPECT_EQ(shown->offsetInPixels(), ccp(6, -4));
  EXPECT_EQ(shown->originalSizeInPixels(), CGSizeMake(100, 100));
  EXPECT_EQ(shown->texture(), texture.get());
}

TEST_F(SpriteTest, ColourAndOpacityOnTheCorners) {
  // Premultiplied texture: the corners carry the colour times the opacity.
  Ptr<CCTexture2D> premultiplied = premultipliedTexture(4, 4, {255, 255, 255, 255});
  ASSERT_TRUE(premultiplied->hasPremultipliedAlpha());
  Ptr<CCSprite> sprite = CCSprite::spriteWithTexture(premultiplied.get());
  EXPECT_EQ(sprite->blendFunc().src, GLenum(GL_ONE));
  sprite->setOpacity(128);
  sprite->setColor(ccc3(100, 200, 255));
  // Each channel is scaled by 128/255: 100 becomes 50, 200 becomes 100 and 255 becomes 128. The
  // alpha byte is 128.
  expectColor(sprite->quad(), {50, 100, 128, 128});
  // color() returns the colour as set, before any scaling by opacity.
  EXPECT_EQ(sprite->color(), ccc3(100, 200, 255));
  sprite->setOpacityModifyRGB(false);
  expectColor(sprite->quad(), {100, 200, 255, 128});

  // Straight alpha: opacity changes the alpha byte only.
  Ptr<CCTexture2D> plain = solidTexture(4, 4, {255, 255, 255, 255});
  Ptr<CCSprite> straight = CCSprite::spriteWithTexture(plain.get());
  EXPECT_EQ(straight->blendFunc().src, GLenum(GL_SRC_ALPHA));
  // A straight-alpha texture gets SRC_ALPHA as its source factor and turns off scaling the colour
  // by opacity.
  EXPECT_FALSE(straight->doesOpacityModifyRGB());
  straight->setColor(ccc3(10, 20, 30));
  straight->setOpacity(77);
  expectColor(straight->quad(), {10, 20, 30, 77});

  // The same texture again keeps a chosen blend function; another recomputes it.
  straight->setBlendFunc(ccBlendFunc{GL_ONE, GL_ONE});
  // Setting the same texture again keeps the custom function. Switching to the premultiplied
  // texture recomputes both factors and turns the opacity rule on.
  straight->setTexture(plain.get());
  EXPECT_EQ(straight->blendFunc().dst, GLenum(GL_ONE));
  straight->setTexture(premultiplied.get());
  EXPECT_EQ(straight->blendFunc().src, GLenum(GL_ONE));
  EXPECT_EQ(straight->blendFunc().dst, GLenum(GL_ONE_MINUS_SRC_ALPHA));
  EXPECT_TRUE(straight->doesOpacityModifyRGB());
}

TEST_F(SpriteTest, DrawsAtTheRightPixelsFlippedAndRotated) {
  // 20 x 20 texels = 10 x 10 points at factor 2: one texel per pixel.
  Ptr<CCTexture2D> texture = quadrantTexture(20);
  Ptr<CCScene> scene = CCScene::node();
  Ptr<CCSprite> plain = CCSprite::spriteWithTexture(texture.get());
  plain->setPosition(ccp(50, 50));  // lower-left at points (45, 45): pixels 90..109
  Ptr<CCSprite> flipped = CCSprite::spriteWithTexture(texture.get());
  flipped->setPosition(ccp(100, 50));  // pixels 190..209
  flipped->setFlipX(true);
  Ptr<CCSprite> rotated = CCSprite::node();
  rotated->setTexture(texture.get());
  rotated->setTextureRect(CGRectMake(0, 0, 10, 10), true, CGSizeMake(10, 10));
  rotated->setPosition(ccp(150, 50));  // pixels 290..309
  Ptr<CCSprite> tinted = CCSprite::spriteWithTexture(solidTexture(2, 2, {255, 255, 255, 255}).get());
  tinted->setPosition(ccp(200, 50));
  tinted->setColor(ccc3(255, 0, 0));
  tinted->setOpacity(128);
  Ptr<CCSprite> faded = CCSprite::spriteWithTexture(premultipliedTexture(2, 2, {0, 255, 0, 255}).get());
  faded->setPosition(ccp(250, 50));
  faded->setOpacity(128);
  // Each sprite sits directly in the scene and draws itself, so five sprites cost five draw calls.
  for (CCSprite* s : {plain.get(), flipped.get(), rotated.get(), tinted.get(), faded.get()}) scene->addChild(s);

  const uint32_t calls = ccDrawCallCount;
  drawFrame(scene.get());
  EXPECT_EQ(ccDrawCallCount - calls, 5u);

  const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
  const Rgba black{0, 0, 0, 255};
  // GL rows count up from the bottom: y 105 is the sprite's top half.
  expectPixel(92, 105, red);
  expectPixel(105, 105, green);
  expectPixel(92, 92, blue);
  expectPixel(105, 92, white);
  // Pixel 89 lies just left of the plain sprite's first column at 90, so it shows the black
  // background.
  expectPixel(89, 92, black);
  expectPixel(110, 105, black);
  // Mirrored: left and right exchange.
  expectPixel(192, 105, green);
  expectPixel(205, 105, red);
  expectPixel(192, 92, white);
  // Stored a quarter turn clockwise: the stored top-left shows bottom-left.
  expectPixel(292, 92, red);
  expectPixel(292, 105, green);
  expectPixel(305, 92, blue);
  expectPixel(305, 105, white);
  // Half-opaque red over black, straight and premultiplied alpha alike (the
  // straight factors also scale the frame's own alpha: 0.5 x 0.5 + 0.5).
  expectPixel(400, 100, {128, 0, 0, 191}, 1);
  // With source factor ONE, the alpha is 128 plus half of the background's 255. That sum of 255.5
  // gives 255.
  expectPixel(500, 100, {0, 128, 0, 255}, 1);
}
