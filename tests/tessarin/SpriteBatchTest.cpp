// Sprites in a batch node: one draw call for all of them, atlas growth,
// re-sorting by z into drawing order, removal renumbering the quads, batched
// transforms and visibility, and the blend function following the texture.
#include <string>

#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCTextureAtlas.h"
#include "SpriteTestSupport.h"
#include "Support/CCArray.h"
#include "Support/CGPointExtension.h"
#include "platform/Assert.h"

using namespace spritetest;

namespace {

class SpriteBatchTest : public SpriteGLTest {
 protected:
  void SetUp() override {
    SpriteGLTest::SetUp();
    white = solidTexture(4, 4, {255, 255, 255, 255});
    scene = CCScene::node();
    batch = CCSpriteBatchNode::batchNodeWithTexture(white.get());
    scene->addChild(batch.get());
  }
  void TearDown() override {
    scene.reset();
    batch.reset();
    white.reset();
    SpriteGLTest::TearDown();
  }

  // A 2 x 2 point sprite of the batch's texture.
  Ptr<CCSprite> sprite(CGPoint position = CGPointZero) {
    Ptr<CCSprite> s = CCSprite::spriteWithTexture(white.get());
    s->setPosition(position);
    return s;
  }
  // "name:index" of every descendant, in list order.
  std::string descendants() {
    std::string s;
    for (platform::Object* o : *batch->descendants()) {
      auto* d = static_cast<CCSprite*>(o);
      s += std::to_string(d->tag()) + ":" + std::to_string(d->atlasIndex()) + " ";
    }
    return s;
  }
  // The x of each used quad's bottom-left corner.
  std::vector<float> quadXs() {
    std::vector<float> xs;
    for (unsigned i = 0; i < batch->textureAtlas()->totalQuads(); ++i)
      xs.push_back(batch->textureAtlas()->quads()[i].bl.vertices.x);
    return xs;
  }

  Ptr<CCTexture2D> white;
  Ptr<CCScene> scene;
  Ptr<CCSpriteBatchNode> batch;
};

}  // namespace

TEST_F(SpriteBatchTest, ThirtySpritesDrawWithOneCall) {
  EXPECT_EQ(batch->textureAtlas()->capacity(), 29u);
  std::vector<Ptr<CCSprite>> sprites;
  for (int i = 0; i < 30; ++i) {
    sprites.push_back(sprite(ccp(10 + 10 * (i % 10), 10 + 10 * (i / 10))));
    sprites.back()->setColor(ccc3(uint8_t(i * 8), 255, 0));
    batch->addChild(sprites.back().get(), 0, i);
  }
  EXPECT_TRUE(logged("Tessarin: CCSpriteBatchNode: resizing TextureAtlas capacity from [29] to [40]."));
  EXPECT_EQ(batch->textureAtlas()->capacity(), 40u);

  const uint32_t calls = ccDrawCallCount;
  drawFrame(scene.get());
  EXPECT_EQ(ccDrawCallCount - calls, 1u);
  // Sprite i is centred on points (10 + 10 (i % 10), 10 + 10 (i / 10)): pixels x2.
  for (int i : {0, 13, 29}) {
    const int px = 2 * (10 + 10 * (i % 10)), py = 2 * (10 + 10 * (i / 10));
    expectPixel(px, py, {uint8_t(i * 8), 255, 0, 255});
    expectPixel(px + 5, py, {0, 0, 0, 255});
  }

  // Moving one sprite rewrites only its quad at the next draw.
  sprites[13]->setPosition(ccp(200, 200));
  EXPECT_TRUE(sprites[13]->dirty());
  drawFrame(scene.get());
  EXPECT_FALSE(sprites[13]->dirty());
  expectPixel(400, 400, {13 * 8, 255, 0, 255});
  expectPixel(2 * 40, 2 * 20, {0, 0, 0, 255});

  // An empty batch makes no GL call at all.
  batch->removeAllChildrenWithCleanup(true);
  EXPECT_EQ(batch->descendants()->count(), 0u);
  EXPECT_EQ(batch->textureAtlas()->totalQuads(), 0u);
  EXPECT_EQ(sprites[5]->batchNode(), nullptr);
  const uint32_t before = ccDrawCallCount;
  batch->draw();
  EXPECT_EQ(ccDrawCallCount, before);
}

TEST_F(SpriteBatchTest, ReorderingByZPutsTheAtlasInDrawingOrder) {
  Ptr<CCSprite> a = sprite(ccp(100, 100)), b = sprite(ccp(101, 100));
  a->setColor(ccc3(255, 0, 0));
  b->setColor(ccc3(0, 0, 255));
  batch->addChild(a.get(), 0, 1);
  batch->addChild(b.get(), 0, 2);
  EXPECT_EQ(descendants(), "1:0 2:1 ");
  // Overlapping: the later quad is drawn on top.
  drawFrame(scene.get());
  expectPixel(201, 200, {0, 0, 255, 255});

  batch->reorderChild(b.get(), -1);
  drawFrame(scene.get());
  EXPECT_EQ(descendants(), "2:0 1:1 ");
  EXPECT_EQ(batch->children()->objectAtIndex(0), b.get());
  EXPECT_EQ(quadXs(), (std::vector<float>{100, 99}));
  expectPixel(201, 200, {255, 0, 0, 255});

  // A batched sprite with children below and above it.
  Ptr<CCSprite> p = sprite(ccp(20, 20)), c1 = sprite(), c2 = sprite();
  p->setTag(3);
  c1->setTag(4);
  c2->setTag(5);
  batch->addChild(p.get(), 5, 3);
  p->addChild(c1.get(), -1, 4);
  p->addChild(c2.get(), 1, 5);
  EXPECT_EQ(descendants(), "2:0 1:1 3:2 4:3 5:4 ");
  drawFrame(scene.get());
  EXPECT_EQ(descendants(), "2:0 1:1 4:2 3:3 5:4 ");
  for (unsigned i = 0; i < 5; ++i) {
    auto* d = static_cast<CCSprite*>(batch->descendants()->objectAtIndex(i));
    EXPECT_EQ(batch->textureAtlas()->quads()[i].bl.vertices.x, d->quad().bl.vertices.x) << "slot " << i;
  }

  // Children of a sprite sort by z, then by arrival.
  Ptr<CCSprite> parent = CCSprite::node();
  Ptr<CCSprite> ka = CCSprite::node(), kb = CCSprite::node(), kc = CCSprite::node(), kd = CCSprite::node();
  parent->addChild(ka.get(), 1);
  parent->addChild(kb.get(), -1);
  parent->addChild(kc.get(), 0);
  parent->addChild(kd.get(), 0);
  parent->sortAllChildren();
  const CCSprite* expected[] = {kb.get(), kc.get(), kd.get(), ka.get()};
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(parent->children()->objectAtIndex(i), expected[i]);
}

TEST_F(SpriteBatchTest, RemovalRenumbersTheQuads) {
  Ptr<CCSprite> first = sprite(ccp(1, 0)), p = sprite(ccp(2, 0)), c1 = sprite(ccp(3, 0)), c2 = sprite(ccp(4, 0));
  Ptr<CCSprite> last = sprite(ccp(5, 0)), after = sprite(ccp(6, 0));
  batch->addChild(first.get(), 0, 1);
  batch->addChild(p.get(), 0, 2);
  p->addChild(c1.get(), 0, 3);
  p->addChild(c2.get(), 0, 4);
  batch->addChild(last.get(), 0, 5);
  batch->addChild(after.get(), 0, 6);
  drawFrame(scene.get());
  EXPECT_EQ(descendants(), "1:0 2:1 3:2 4:3 5:4 6:5 ");

  batch->removeChild(p.get(), true);
  EXPECT_EQ(descendants(), "1:0 5:1 6:2 ");
  EXPECT_EQ(batch->textureAtlas()->totalQuads(), 3u);
  for (CCSprite* gone : {p.get(), c1.get(), c2.get()}) {
    EXPECT_EQ(gone->batchNode(), nullptr);
    EXPECT_EQ(gone->atlasIndex(), CCSpriteIndexNotInitialized);
  }
  // Back in self-render: local corners with z = 0.
  EXPECT_FLOAT_EQ(p->quad().bl.vertices.x, 0);
  EXPECT_FLOAT_EQ(p->quad().tr.vertices.x, 2);
  drawFrame(scene.get());
  EXPECT_EQ(quadXs(), (std::vector<float>{0, 4, 5}));

  EXPECT_THROW(batch->removeChild(p.get(), true), platform::AssertionFailure);
}

TEST_F(SpriteBatchTest, BatchedCornersFollowTheTransformAndVisibility) {
  Ptr<CCSprite> s = CCSprite::spriteWithTexture(solidTexture(40, 20, {255, 255, 255, 255}).get());
  // Another texture object with another GL name is refused.
  EXPECT_THROW(batch->addChild(s.get()), platform::AssertionFailure);
  s = sprite();
  s->setTextureRect(CGRectMake(0, 0, 20, 10));
  s->setPosition(ccp(100, 50));
  s->setVertexZ(3);
  Ptr<CCSprite> child = sprite(ccp(0, 0));
  s->addChild(child.get());
  batch->addChild(s.get());
  drawFrame(scene.get());
  const ccV3F_C4B_T2F_Quad q = batch->textureAtlas()->quads()[s->atlasIndex()];
  EXPECT_EQ(ccp(q.bl.vertices.x, q.bl.vertices.y), ccp(90, 45));
  EXPECT_EQ(ccp(q.br.vertices.x, q.br.vertices.y), ccp(110, 45));
  EXPECT_EQ(ccp(q.tl.vertices.x, q.tl.vertices.y), ccp(90, 55));
  EXPECT_EQ(ccp(q.tr.vertices.x, q.tr.vertices.y), ccp(110, 55));
  EXPECT_FLOAT_EQ(q.tr.vertices.z, 3);

  // Moved twice before a draw: the last position lands.
  s->setPosition(ccp(0, 0));
  s->setPosition(ccp(200, 50));
  drawFrame(scene.get());
  EXPECT_FLOAT_EQ(batch->textureAtlas()->quads()[s->atlasIndex()].bl.vertices.x, 190);

  // Hidden: the sprite and its child become zero-area quads, indices unchanged.
  s->setVisible(false);
  drawFrame(scene.get());
  for (CCSprite* x : {s.get(), child.get()}) {
    const ccV3F_C4B_T2F_Quad hidden = batch->textureAtlas()->quads()[x->atlasIndex()];
    EXPECT_FLOAT_EQ(hidden.tr.vertices.x, 0);
    EXPECT_FLOAT_EQ(hidden.tr.vertices.y, 0);
  }
  s->setVisible(true);
  drawFrame(scene.get());
  EXPECT_FLOAT_EQ(batch->textureAtlas()->quads()[s->atlasIndex()].tr.vertices.x, 210);

  // Batch-only operations refuse the wrong mode.
  EXPECT_THROW(sprite()->updateTransform(), platform::AssertionFailure);
  EXPECT_THROW(s->setIgnoreAnchorPointForPosition(true), platform::AssertionFailure);
  EXPECT_THROW(s->addChild(CCNode::node().get()), platform::AssertionFailure);
  Ptr<CCSpriteBatchNode> orphan = CCSpriteBatchNode::batchNodeWithTexture(white.get());
  EXPECT_THROW(orphan->visit(), platform::AssertionFailure);
}

TEST_F(SpriteBatchTest, TileMapPlacementHelpers) {
  Ptr<CCSprite> tile = sprite(ccp(4, 4));
  batch->addQuadFromSprite(tile.get(), 100);
  EXPECT_EQ(batch->textureAtlas()->capacity(), 132u);
  for (const char* resize : {"[29] to [40]", "[40] to [54]", "[54] to [73]", "[73] to [98]", "[98] to [132]"})
    EXPECT_TRUE(
        logged(std::string("Tessarin: CCSpriteBatchNode: resizing TextureAtlas capacity from ") + resize + "."));
  EXPECT_EQ(tile->atlasIndex(), 100u);
  EXPECT_FLOAT_EQ(batch->textureAtlas()->quads()[100].bl.vertices.x, 3);
  EXPECT_EQ(batch->descendants()->count(), 0u);

  Ptr<CCSpriteBatchNode> layer = CCSpriteBatchNode::batchNodeWithTexture(white.get());
  std::vector<Ptr<CCSprite>> tiles;
  for (unsigned z : {0u, 1u, 5u}) {
    tiles.push_back(sprite());
    tiles.back()->setBatchNode(layer.get());
    layer->addSpriteWithoutQuad(tiles.back().get(), z, int(z));
  }
  Ptr<CCSprite> third = sprite();
  third->setBatchNode(layer.get());
  EXPECT_EQ(layer->addSpriteWithoutQuad(third.get(), 3, 3), layer.get());
  EXPECT_EQ(layer->descendants()->objectAtIndex(2), third.get());
}

TEST_F(SpriteBatchTest, BlendFunctionFollowsTheTexture) {
  EXPECT_EQ(batch->blendFunc().src, GLenum(GL_SRC_ALPHA));
  EXPECT_EQ(batch->blendFunc().dst, GLenum(GL_ONE_MINUS_SRC_ALPHA));
  Ptr<CCTexture2D> premultiplied = premultipliedTexture(4, 4, {255, 255, 255, 255});
  Ptr<CCSpriteBatchNode> other = CCSpriteBatchNode::batchNodeWithTexture(premultiplied.get());
  EXPECT_EQ(other->blendFunc().src, GLenum(GL_ONE));
  // A premultiplied texture in place of a plain one switches the factors, so
  // alpha is not applied twice.
  batch->setTexture(premultiplied.get());
  EXPECT_EQ(batch->blendFunc().src, GLenum(GL_ONE));
  EXPECT_EQ(batch->blendFunc().dst, GLenum(GL_ONE_MINUS_SRC_ALPHA));
  other->setTexture(white.get());
  EXPECT_EQ(other->blendFunc().src, GLenum(GL_SRC_ALPHA));
}

TEST_F(SpriteBatchTest, SpritesOutlivingTheirBatchReturnToSelfRender) {
  Ptr<CCSprite> parent = sprite(ccp(10, 10)), child = sprite(ccp(1, 1)), loose = sprite(ccp(20, 0));
  // A tile map's kind of sprite: a quad in the atlas, neither child nor descendant.
  Ptr<CCSprite> quadOnly = sprite(ccp(30, 0));
  Ptr<CCSpriteBatchNode> shortLived = CCSpriteBatchNode::batchNodeWithTexture(white.get());
  parent->addChild(child.get());
  shortLived->addChild(parent.get());
  shortLived->addChild(loose.get());
  shortLived->addQuadFromSprite(quadOnly.get(), 0);
  scene->addChild(shortLived.get());
  drawFrame(scene.get());
  scene->removeChild(shortLived.get(), true);
  shortLived.reset();  // the batch and its atlas are gone; the sprites are not

  for (CCSprite* s : {parent.get(), child.get(), loose.get(), quadOnly.get()}) {
    EXPECT_EQ(s->batchNode(), nullptr);
    EXPECT_EQ(s->textureAtlas(), nullptr);
    EXPECT_EQ(s->atlasIndex(), CCSpriteIndexNotInitialized);
    // Colour and transform changes now stay with the sprite itself.
    s->setColor(ccRED);
    s->setPosition(ccp(5, 5));
    EXPECT_FALSE(s->dirty());
    EXPECT_EQ(s->quad().tr.colors, ccc4(255, 0, 0, 255));
    EXPECT_FLOAT_EQ(s->quad().tr.vertices.x, 2);  // local corners again
  }
  // A surviving sprite can join another batch and draw there.
  batch->addChild(loose.get());
  drawFrame(scene.get());
  EXPECT_EQ(loose->batchNode(), batch.get());
  EXPECT_FLOAT_EQ(batch->textureAtlas()->quads()[0].bl.vertices.x, 4);
}

TEST_F(SpriteBatchTest, QuadSpritesLeaveWithTheQuadsAndStayWithTheirNewBatch) {
  // Removing every child removes every quad: quad sprites return to self-render too.
  Ptr<CCSprite> tile = sprite(ccp(4, 4));
  batch->addQuadFromSprite(tile.get(), 0);
  batch->removeAllChildrenWithCleanup(true);
  EXPECT_EQ(tile->batchNode(), nullptr);
  EXPECT_EQ(tile->textureAtlas(), nullptr);

  // A quad sprite that moved to another batch is not taken from it when the first goes.
  Ptr<CCSpriteBatchNode> first = CCSpriteBatchNode::batchNodeWithTexture(white.get());
  first->addQuadFromSprite(tile.get(), 0);
  batch->addChild(tile.get());
  first.reset();
  EXPECT_EQ(tile->batchNode(), batch.get());
  tile->setColor(ccBLUE);
  EXPECT_EQ(batch->textureAtlas()->quads()[0].tr.colors, ccc4(0, 0, 255, 255));
}

TEST_F(SpriteBatchTest, SubtreesWithNodesThatAreNotSpritesAreRefused) {
  // A self-rendered sprite may hold any node; such a sprite cannot enter a batch,
  // whose walks treat every descendant as a sprite.
  auto withPlainNode = [this](int depth) {
    Ptr<CCSprite> top = sprite();
    CCNode* holder = top.get();
    for (int i = 1; i < depth; ++i) {
      Ptr<CCSprite> below = sprite();
      holder->addChild(below.get());
      holder = below.get();
    }
    holder->addChild(CCNode::node().get());
    return top;
  };
  Ptr<CCSprite> member = sprite();
  batch->addChild(member.get());
  const std::string before = descendants();

  struct Case {
    const char* name;
    std::function<void(CCSprite*)> add;
  };
  const Case cases[] = {
      {"batch addChild", [this](CCSprite* s) { batch->addChild(s); }},
      {"batched sprite addChild", [&member](CCSprite* s) { member->addChild(s); }},
      {"appendChild", [this](CCSprite* s) { batch->appendChild(s); }},
      {"insertChild", [this](CCSprite* s) { batch->insertChild(s, 0); }},
      {"addQuadFromSprite", [this](CCSprite* s) { batch->addQuadFromSprite(s, 0); }},
  };
  for (const Case& c : cases) {
    for (int depth : {1, 3}) {
      SCOPED_TRACE(testing::Message() << c.name << ", plain node at depth " << depth);
      Ptr<CCSprite> refused = withPlainNode(depth);
      try {
        c.add(refused.get());
        ADD_FAILURE() << "accepted";
      } catch (const platform::AssertionFailure& e) {
        EXPECT_NE(std::string(e.what()).find("CCSpriteBatchNode only supports CCSprites as children"),
                  std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("<CCNode"), std::string::npos) << e.what();
      }
      // Nothing changed: the refused sprite is not batched, the batch is as it was.
      EXPECT_EQ(refused->batchNode(), nullptr);
      EXPECT_EQ(refused->parent(), nullptr);
      EXPECT_EQ(descendants(), before);
      EXPECT_EQ(batch->textureAtlas()->totalQuads(), 1u);
      EXPECT_EQ(batch->children()->count(), 1u);
      EXPECT_FALSE(member->children() && member->children()->count() > 0);
    }
  }
  drawFrame(scene.get());
}
