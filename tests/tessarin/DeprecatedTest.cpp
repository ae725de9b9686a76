// The old names reach the operations that replaced them.
#include <gtest/gtest.h>

#include <vector>

#include "CCActionInterval.h"
#include "CCActionManager.h"
#include "CCAnimation.h"
#include "CCLabelTTF.h"
#include "CCRenderTexture.h"
#include "CCScheduler.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "CCTexture2D.h"
#include "LayerTestFixture.h"
#include "Support/CCArray.h"
#include "Support/CGPointExtension.h"
#include "ccDeprecated.h"
#include "platform/Assert.h"
#include "platform/Image.h"
#include "platform/Paths.h"
#include "platform/UIImage.h"
#include "platform/Value.h"
#include "support/TempDir.h"

using platform::Ptr;

namespace {

// Each test gets the base fixture's director, view and scene, plus an opaque white 8 by 8 RGBA8888
// texture that the sprites, frames and batch node below share.
class DeprecatedTest : public layertest::DirectorSceneTest {
 protected:
  void SetUp() override {
    DirectorSceneTest::SetUp();
    // 8 * 8 pixels * 4 bytes = 256 bytes, all set to 255.
    std::vector<uint8_t> pixels(8 * 8 * 4, 255);
    texture = CCTexture2D::textureWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 8, 8, CGSizeMake(8, 8));
    ASSERT_NE(texture, nullptr);
  }
  void TearDown() override {
    // The fixture's texture reference is dropped before the base teardown runs.
    texture.reset();
    DirectorSceneTest::TearDown();
  }
  Ptr<CCTexture2D> texture;
};

// A sprite whose initialiser fails, as a subclass's may.
class RefusingSprite : public CCSprite {
 public:
  OBJECT_DECLARE_CLASS(RefusingSprite)
  bool initWithTexture(CCTexture2D*, CGRect, bool) override { return false; }
};

OBJECT_DEFINE_CLASS(RefusingSprite, CCSprite)

}  // namespace

// The deprecated singleton accessors must return the director's own scheduler, action manager and
// touch dispatcher.
TEST_F(DeprecatedTest, SingletonsDirectorAndNode) {
  EXPECT_EQ(CCSchedulerDeprecated::sharedScheduler(), director->scheduler());
  EXPECT_EQ(CCActionManagerDeprecated::sharedManager(), director->actionManager());
  EXPECT_EQ(CCTouchDispatcherDeprecated::sharedDispatcher(), director->touchDispatcher());
  EXPECT_NE(CCTouchDispatcherDeprecated::sharedDispatcher(), nullptr);

  CCDirectorDeprecated::setDisplayFPS(director, true);
  EXPECT_TRUE(director->displayStats());
  // FPS display is turned off again right after the check.
  CCDirectorDeprecated::setDisplayFPS(director, false);
  EXPECT_EQ(CCDirectorDeprecated::openGLView(director), view.get());

  Ptr<CCNode> node = CCNode::node();
  // The old flag is the inverse of the new one. Passing true means the anchor point is not ignored
  // for position, and false sets ignoreAnchorPointForPosition.
  CCNodeDeprecated::setIsRelativeAnchorPoint(node.get(), true);
  EXPECT_FALSE(node->ignoreAnchorPointForPosition());
  EXPECT_TRUE(CCNodeDeprecated::isRelativeAnchorPoint(node.get()));
  CCNodeDeprecated::setIsRelativeAnchorPoint(node.get(), false);
  EXPECT_TRUE(node->ignoreAnchorPointForPosition());
}

TEST_F(DeprecatedTest, SpritesAnimationsAndActions) {
  Ptr<CCSpriteBatchNode> batch = CCSpriteBatchNode::batchNodeWithTexture(texture.get());
  // spriteWithBatchNode gives the sprite the batch node's texture and records the batch node.
  // initWithBatchNode does the same for a sprite that was already allocated.
  Ptr<CCSprite> sprite = CCSpriteDeprecated::spriteWithBatchNode(batch.get(), CGRectMake(0, 0, 2, 2));
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->texture(), texture.get());
  EXPECT_EQ(sprite->batchNode(), batch.get());
  Ptr<CCSprite> assigned = platform::makeObject<CCSprite>();
  EXPECT_TRUE(CCSpriteDeprecated::initWithBatchNode(assigned.get(), batch.get(), CGRectMake(2, 0, 2, 2)));
  EXPECT_EQ(assigned->texture(), texture.get());
  EXPECT_EQ(assigned->batchNode(), batch.get());

  // Without a batch node the sprite has no texture and renders itself; a
  // failed initialiser leaves the sprite unassigned.
  Ptr<CCSprite> loose = CCSpriteDeprecated::spriteWithBatchNode(nullptr, CGRectMake(0, 0, 2, 2));
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->texture(), nullptr);
  EXPECT_EQ(loose->batchNode(), nullptr);
  assigned = platform::makeObject<CCSprite>();
  EXPECT_TRUE(CCSpriteDeprecated::initWithBatchNode(assigned.get(), nullptr, CGRectMake(0, 0, 2, 2)));
  EXPECT_EQ(assigned->batchNode(), nullptr);
  // RefusingSprite's initialiser returns false, so initWithBatchNode reports failure and the batch
  // node is never recorded.
  Ptr<RefusingSprite> refusing = platform::makeObject<RefusingSprite>();
  EXPECT_FALSE(CCSpriteDeprecated::initWithBatchNode(refusing.get(), batch.get(), CGRectMake(0, 0, 2, 2)));
  EXPECT_EQ(refusing->batchNode(), nullptr);

  Ptr<CCSpriteFrame> frame = CCSpriteDeprecated::displayedFrame(sprite.get());
  ASSERT_NE(frame, nullptr);

  Ptr<CCArray> frames = CCArray::array();
  // Four 1 by 1 frames, taken at x = 0, 1, 2 and 3 of the texture.
  for (int i = 0; i < 4; ++i)
    frames->addObject(CCSpriteFrame::frameWithTexture(texture.get(), CGRectMake(i, 0, 1, 1)).get());
  Ptr<CCAnimation> animation = CCAnimationDeprecated::animationWithFrames(frames.get(), 0.1f);
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->frames()->count(), 4u);
  // addFrameWithTexture appends one frame, so the count goes from 4 to 5.
  CCAnimationDeprecated::addFrameWithTexture(animation.get(), texture.get(), CGRectMake(0, 0, 1, 1));
  EXPECT_EQ(animation->frames()->count(), 5u);

  // The duration form spreads 2 s over the frames of a copy; the animation
  // handed in keeps its own delay and restore flag.
  Ptr<CCAnimation> four = CCAnimation::animationWithSpriteFrames(frames.get(), 0.1f);
  // Four frames over 2 s gives the copy a delay of 2 / 4 = 0.5 s per frame.
  Ptr<CCAnimate> animate = CCAnimateDeprecated::actionWithDuration(2, four.get(), true);
  ASSERT_NE(animate, nullptr);
  EXPECT_NE(animate->animation(), four.get());
  EXPECT_FLOAT_EQ(animate->animation()->delayPerUnit(), 0.5f);
  EXPECT_TRUE(animate->animation()->restoreOriginalFrame());
  EXPECT_FLOAT_EQ(animate->duration(), 2);
  EXPECT_FLOAT_EQ(four->delayPerUnit(), 0.1f);
  EXPECT_FALSE(four->restoreOriginalFrame());
  // Without a duration, the action lasts frames times delay: 4 * 0.1 = 0.4 s. The restore flag
  // still reaches the animation it plays.
  Ptr<CCAnimate> plain = CCAnimateDeprecated::actionWithAnimation(four.get(), true);
  EXPECT_FLOAT_EQ(plain->duration(), 0.4f);
  EXPECT_TRUE(plain->animation()->restoreOriginalFrame());

  std::vector<Ptr<CCFiniteTimeAction>> actions = {CCDelayTime::actionWithDuration(1),
                                                  CCDelayTime::actionWithDuration(2)};
  // A sequence lasts the sum of its actions, 1 + 2 = 3 s. A spawn runs them together and lasts as
  // long as the longest, 2 s.
  EXPECT_FLOAT_EQ(CCSequenceDeprecated::actionsWithArray(actions)->duration(), 3);
  EXPECT_FLOAT_EQ(CCSpawnDeprecated::actionsWithArray(actions)->duration(), 2);
}

TEST_F(DeprecatedTest, MenuItemsLabelsAndTextures) {
  Ptr<CCMenuItemFont> font = CCMenuItemFontDeprecated::itemFromString("Play");
  ASSERT_NE(font, nullptr);
  Ptr<CCSprite> normal = CCSprite::spriteWithTexture(texture.get()),
                selected = CCSprite::spriteWithTexture(texture.get());
  int clicks = 0;
  // The block becomes the item's action, so one activate call raises clicks from 0 to 1.
  Ptr<CCMenuItemSprite> item = CCMenuItemSpriteDeprecated::itemFromNormalSprite(
      normal.get(), selected.get(), [&clicks](platform::Object*) { ++clicks; });
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->normalImage(), normal.get());
  item->activate();
  EXPECT_EQ(clicks, 1);

  // The old text forms: the horizontal alignment passes on, vertical top.
  Ptr<CCLabelTTF> label =
      CCLabelTTFDeprecated::labelWithString("Hi", CGSizeMake(100, 40), kCCLabelHAlignRight, "DejaVu Sans", 12);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->horizontalAlignment(), kCCLabelHAlignRight);
  EXPECT_EQ(label->verticalAlignment(), kCCLabelVAlignTop);
  EXPECT_EQ(label->dimensions(), CGSizeMake(100, 40));
  EXPECT_FLOAT_EQ(label->fontSize(), 12);
  // The six-argument form also passes on the line break mode.
  Ptr<CCLabelTTF> wrapped = CCLabelTTFDeprecated::labelWithString("Hi", CGSizeMake(100, 40), kCCLabelHAlignCenter,
                                                                  kCCLabelLineBreakClip, "DejaVu Sans", 12);
  EXPECT_EQ(wrapped->lineBreakMode(), kCCLabelLineBreakClip);
  // labelWithStringVAlign takes the vertical alignment as an argument instead of setting it to
  // top.
  Ptr<CCLabelTTF> bottom = CCLabelTTFDeprecated::labelWithStringVAlign("Hi", CGSizeMake(100, 40), kCCLabelHAlignLeft,
                                                                       kCCLabelVAlignBottom, "DejaVu Sans", 12);
  EXPECT_EQ(bottom->verticalAlignment(), kCCLabelVAlignBottom);

  auto text = platform::makeObject<CCTexture2D>();
  // A texture initialised from a string comes out in AI88 format, not the RGBA8888 of the
  // fixture's texture.
  EXPECT_TRUE(CCTexture2DDeprecated::initWithString(text.get(), "Hi", CGSizeMake(64, 32), kCCLabelHAlignCenter,
                                                    "DejaVu Sans", 12));
  EXPECT_EQ(text->pixelFormat(), kCCTexture2DPixelFormat_AI88);
}

TEST_F(DeprecatedTest, RenderTextureFilesAndWithdrawnOperations) {
  testsupport::ScopedAppHome home;
  Ptr<CCRenderTexture> rt = CCRenderTexture::renderTextureWithWidth(4, 4);
  ASSERT_NE(rt, nullptr);
  // saveBuffer writes the named file into the documents directory, where the next check looks for
  // it.
  EXPECT_TRUE(CCRenderTextureDeprecated::saveBuffer(rt.get(), "old.png", kCCImageFormatPNG));
  EXPECT_TRUE(platform::fileExists(platform::Paths::documentsDirectory() + "/old.png"));
  auto image = CCRenderTextureDeprecated::getUIImageFromBuffer(rt.get());
  ASSERT_NE(image, nullptr);
  // The render texture was made 4 wide, yet its image reads back 8 wide: twice the width it was
  // given.
  EXPECT_EQ(image->CGImage()->width(), 8);
  // getUIImageAsDataFromBuffer is withdrawn, so calling it fails an assertion instead of returning
  // data.
  EXPECT_THROW(CCRenderTextureDeprecated::getUIImageAsDataFromBuffer(rt.get(), 0), platform::AssertionFailure);

  // The old removeSuffixFromFile must give exactly what the shared file utils give for the same
  // name.
  EXPECT_EQ(CCFileUtilsDeprecated::removeSuffixFromFile("a-hd.png"),
            CCFileUtils::sharedFileUtils()->removeSuffixFromFile("a-hd.png"));
  CCFileUtilsDeprecated::setRetinaDisplaySuffix("-retina");
  EXPECT_EQ(CCFileUtils::sharedFileUtils()->iPhoneRetinaDisplaySuffix(), "-retina");
  // The shared file utils outlive this test, so the suffix is set back to "-hd".
  CCFileUtilsDeprecated::setRetinaDisplaySuffix("-hd");

  // Loading sprite frames from a dictionary under the old name is also withdrawn. Even with an
  // empty Value, the call fails an assertion.
  EXPECT_THROW(CCSpriteFrameCacheDeprecated::addSpriteFramesWithDictionary(CCSpriteFrameCache::sharedSpriteFrameCache(),
                                                                           platform::Value(), "x.png"),
               platform::AssertionFailure);
}
