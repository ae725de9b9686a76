// Label, font, character-map, sprite and image menu items: the press zoom run
// by real actions, disabled colours, which state node shows, and items built
// from generated image files.
#include <gtest/gtest.h>

#include <string>

#include "CCLabelAtlas.h"
#include "CCLabelTTF.h"
#include "CCMenu.h"
#include "CCMenuItem.h"
#include "CCScheduler.h"
#include "CCSprite.h"
#include "LayerTestFixture.h"
#include "Support/CGPointExtension.h"
#include "platform/Assert.h"
#include "platform/ImageIO.h"
#include "support/TempDir.h"

using platform::Ptr;

namespace {

// Adds a temporary directory for the generated images.
class MenuItemTest : public layertest::DirectorSceneTest {
 protected:
  // Steps the scheduler (and so every action) once.
  void tick(float dt) { director->scheduler()->update(dt); }

  // All four channels are 200, so the image is grey with partial alpha. On a failed write the path
  // is still returned, and the load that follows fails visibly.
  std::string writeImage(const std::string& name, int w, int h) {
    platform::Image image;
    image.width = w;
    image.height = h;
    image.rgba.assign(size_t(w) * h * 4, 200);
    const std::string path = dir.file(name);
    EXPECT_TRUE(platform::writePng(path, image));
    return path;
  }

  testsupport::TempDir dir;
};

}  // namespace

TEST_F(MenuItemTest, LabelItemZoomsWhilePressed) {
  Ptr<CCLabelTTF> label = CCLabelTTF::labelWithString("Play", "DejaVu Sans", 20);
  Ptr<CCMenuItemLabel> item = CCMenuItemLabel::itemWithLabel(label.get());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->contentSize(), label->contentSize());
  EXPECT_EQ(label->anchorPoint(), ccp(0, 0));
  Ptr<CCMenu> menu = CCMenu::menuWithItems({item.get()});
  scene->addChild(menu.get());
  run();

  item->setScale(2);
  item->selected();
  tick(0);  // an action's first step delivers progress 0
  tick(0.1f);
  // 2.4 = 2 x 1.2: the press zoom reaches its end after 0.1 seconds.
  EXPECT_FLOAT_EQ(item->scale(), 2.4f);
  // The scale from before the press is kept, so the release can return to it.
  EXPECT_EQ(item->originalScale(), 2);

  // Released halfway back and pressed again: it grows from where it got to.
  item->unselected();
  tick(0);
  tick(0.05f);
  // Shrinking for 0.05 seconds from 2.4 toward 2 ends halfway, at 2.2.
  EXPECT_FLOAT_EQ(item->scale(), 2.2f);
  item->selected();
  // The second press does not overwrite originalScale with 2.2, so the zoom target stays at 2.4.
  EXPECT_EQ(item->originalScale(), 2);
  tick(0);
  tick(0.1f);
  EXPECT_FLOAT_EQ(item->scale(), 2.4f);

  // Activation snaps back at once.
  item->activate();
  // Activation stops the running zoom and puts back originalScale.
  EXPECT_EQ(item->scale(), 2);
  EXPECT_EQ(item->numberOfRunningActions(), 0u);
}

TEST_F(MenuItemTest, DisabledLabelItemIsGreyAndDoesNothing) {
  Ptr<CCLabelTTF> label = CCLabelTTF::labelWithString("Play", "DejaVu Sans", 20);
  int runs = 0;
  Ptr<CCMenuItemLabel> item = CCMenuItemLabel::itemWithLabel(label.get(), [&](platform::Object*) { ++runs; });
  item->setIsEnabled(false);
  // Disabling saves the label's colour and shows grey.
  EXPECT_EQ(label->color(), ccc3(126, 126, 126));
  item->setIsEnabled(false);  // saves the colour only once
  item->setIsEnabled(true);
  // The restored colour is the one saved at the first disable (white), not the grey of the
  // repeated call.
  EXPECT_EQ(label->color(), ccWHITE);

  item->setIsEnabled(false);
  logCapture->clear();
  item->selected();
  item->activate();
  // A disabled item ignores selected(), so it never shows as pressed.
  EXPECT_FALSE(item->isSelected());
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(logCapture->lines().empty());  // neither logs nor acts
  item->setIsEnabled(true);
  item->activate();
  EXPECT_EQ(runs, 1);

  // The text changes through the item, which takes the new size.
  item->setString("Play again");
  // The item takes the label's new content size.
  EXPECT_EQ(item->contentSize(), label->contentSize());
  EXPECT_EQ(label->string(), "Play again");
}

TEST_F(MenuItemTest, FontAndCharacterMapItems) {
  EXPECT_EQ(CCMenuItemFont::defaultFontName(), "Marker Felt");
  EXPECT_EQ(CCMenuItemFont::defaultFontSize(), 32u);
  EXPECT_THROW(CCMenuItemFont::itemWithString(""), platform::AssertionFailure);

  CCMenuItemFont::setDefaultFontName("DejaVu Sans");
  CCMenuItemFont::setDefaultFontSize(16);
  Ptr<CCMenuItemFont> font = CCMenuItemFont::itemWithString("Options");
  // The defaults are shared statics. They are put back right after building the item, so other
  // tests still see the values checked above.
  CCMenuItemFont::setDefaultFontName("Marker Felt");
  CCMenuItemFont::setDefaultFontSize(32);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->fontName(), "DejaVu Sans");
  auto* first = static_cast<CCLabelTTF*>(font->label());
  EXPECT_EQ(first->fontSize(), 16);
  // A new size builds a new label that replaces the old child. The child count stays at 1.
  font->setFontSize(24);
  auto* second = static_cast<CCLabelTTF*>(font->label());
  EXPECT_NE(second, first);
  EXPECT_EQ(second->string(), "Options");
  EXPECT_EQ(second->fontSize(), 24);
  EXPECT_EQ(font->contentSize(), second->contentSize());
  EXPECT_EQ(font->children()->count(), 1u);

  platform::Image map;
  map.width = 240;
  map.height = 64;
  map.rgba.assign(size_t(map.width) * map.height * 4, 255);
  ASSERT_TRUE(platform::writePng(dir.file("digits.png"), map));
  // Items 12 x 32 from '0': "123" takes three items, 3 x 12 = 36 wide and 32 high.
  Ptr<CCMenuItemAtlasFont> atlas = CCMenuItemAtlasFont::itemWithString("123", dir.file("digits.png"), 12, 32, '0');
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->contentSize(), CGSizeMake(36, 32));
  EXPECT_THROW(CCMenuItemAtlasFont::itemWithString("", dir.file("digits.png"), 12, 32, '0'),
               platform::AssertionFailure);
}

TEST_F(MenuItemTest, SpriteItemShowsTheNodeOfItsState) {
  const std::string normalFile = writeImage("normal.png", 80, 40);
  Ptr<CCSprite> normal = CCSprite::spriteWithFile(normalFile);
  Ptr<CCSprite> selected = CCSprite::spriteWithFile(writeImage("selected.png", 80, 40));
  Ptr<CCSprite> disabled = CCSprite::spriteWithFile(writeImage("disabled.png", 80, 40));
  Ptr<CCMenuItemSprite> item =
      CCMenuItemSprite::itemWithNormalSprite(normal.get(), selected.get(), disabled.get(), CCMenuItem::Block{});
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->contentSize(), CGSizeMake(40, 20));  // 80 x 40 pixels at scale 2
  // The item sets the anchor of its state nodes to the corner.
  EXPECT_EQ(normal->anchorPoint(), ccp(0, 0));
  EXPECT_TRUE(normal->visible());
  EXPECT_FALSE(selected->visible());
  EXPECT_FALSE(disabled->visible());

  item->selected();
  EXPECT_FALSE(normal->visible());
  EXPECT_TRUE(selected->visible());
  item->unselected();
  EXPECT_TRUE(normal->visible());
  item->setIsEnabled(false);
  EXPECT_FALSE(normal->visible());
  EXPECT_TRUE(disabled->visible());

  item->setOpacity(100);
  // Opacity reaches every state node, hidden ones included.
  EXPECT_EQ(selected->opacity(), 100);
  EXPECT_EQ(disabled->opacity(), 100);
  EXPECT_EQ(item->opacity(), 100);

  // Without a selected and a disabled node the normal one stays in view.
  Ptr<CCMenuItemImage> image = CCMenuItemImage::itemWithNormalImage(normalFile, "");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->selectedImage(), nullptr);
  EXPECT_EQ(image->disabledImage(), nullptr);
  image->selected();
  EXPECT_TRUE(image->normalImage()->visible());
  image->unselected();
  image->setIsEnabled(false);
  EXPECT_TRUE(image->normalImage()->visible());

  // A new normal node replaces the old child and sets the size.
  Ptr<CCNode> old(image->normalImage());
  image->setNormalImage(CCSprite::spriteWithFile(writeImage("wide.png", 120, 40)).get());
  EXPECT_EQ(old->parent(), nullptr);
  // 120 x 40 pixels at scale 2 give 60 x 20 points.
  EXPECT_EQ(image->contentSize(), CGSizeMake(60, 20));

  // An unreadable normal image gives nil, not an item with no node.
  EXPECT_EQ(CCMenuItemImage::itemWithNormalImage(dir.file("missing.png"), ""), nullptr);
}
