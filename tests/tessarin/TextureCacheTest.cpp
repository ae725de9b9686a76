// The texture cache on a retina phone: one texture per device-independent
// key, asynchronous loads on the loader's shared context answered on the
// director's thread, and removal of textures nothing else holds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "CCSprite.h"
#include "CCTextureCache.h"
#include "TextureFixtures.h"
#include "platform/GLSurface.h"
#include "platform/Image.h"
#include "platform/LoadBudget.h"
#include "platform/TaskQueue.h"

using platform::Ptr;
using testsupport::Rgba;
using texturetest::LogCapture;

namespace {

// Receives asynchronous results by selector.
class TextureReceiver : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(TextureReceiver)
  void textureLoaded(CCTexture2D* texture) {
    received.emplace_back(texture);
    threads.push_back(std::this_thread::get_id());
  }
  std::vector<Ptr<CCTexture2D>> received;
  std::vector<std::thread::id> threads;
};

OBJECT_DEFINE_CLASS(TextureReceiver, platform::Object, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::Callback, "textureLoaded:", &TextureReceiver::textureLoaded);
})

// A loader context that can never be made current.
class DeadContext : public platform::GLSharedContext {
 public:
  bool makeCurrent() override { return false; }
  std::unique_ptr<platform::GLFence> insertFence() override { return nullptr; }
  void doneCurrent() override {}
};

// A loader context that forwards to a real one and tells whether a thread
// still has it current.
class WatchedContext : public platform::GLSharedContext {
 public:
  explicit WatchedContext(std::unique_ptr<platform::GLSharedContext> real) : real_(std::move(real)) {}
  bool makeCurrent() override {
    const bool made = real_->makeCurrent();
    if (made) current = true;
    return made;
  }
  std::unique_ptr<platform::GLFence> insertFence() override { return real_->insertFence(); }
  void doneCurrent() override {
    real_->doneCurrent();
    current = false;
  }
  std::atomic<bool> current{false};

 private:
  std::unique_ptr<platform::GLSharedContext> real_;
};

// What happened to one asynchronous request made with a target.
struct AsyncOutcome {
  std::atomic<bool> answered{false};
  CCTexture2D* texture = reinterpret_cast<CCTexture2D*>(1);
  std::thread::id answeredOn;
  std::atomic<bool> released{false};
  std::thread::id releasedOn;
};

// A target that reports into an AsyncOutcome, including when it goes.
class OutcomeReceiver : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(OutcomeReceiver)
  void textureLoaded(CCTexture2D* texture) {
    outcome->texture = texture;
    outcome->answeredOn = std::this_thread::get_id();
    outcome->answered = true;
  }
  AsyncOutcome* outcome = nullptr;

 protected:
  ~OutcomeReceiver() override {
    outcome->releasedOn = std::this_thread::get_id();
    outcome->released = true;
  }
};

OBJECT_DEFINE_CLASS(OutcomeReceiver, platform::Object, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::Callback, "textureLoaded:", &OutcomeReceiver::textureLoaded);
})

// A version 3 RGBA8888 PVR of 4 x 4 white pixels that claims `levels` mipmaps.
std::vector<uint8_t> pvrBytes(uint32_t levels) {
  std::vector<uint8_t> file(52 + 4 * 4 * 4, 255);
  const uint32_t header[13] = {0x03525650, 0, 0x61626772, 0x08080808, 0, 0, 4, 4, 1, 1, 1, levels, 0};
  std::memcpy(file.data(), header, sizeof header);
  return file;
}

class TextureCacheTest : public texturetest::DirectorFixture {
 protected:
  void SetUp() override {
    DirectorFixture::SetUp();
    platform::mainQueue().setOwnerThread(std::this_thread::get_id());
    cache = CCTextureCache::sharedTextureCache();
    ASSERT_NE(cache, nullptr);
  }
  void TearDown() override {
    CCTextureCache::purgeSharedTextureCache();
    platform::mainQueue().drain();
    DirectorFixture::TearDown();
  }
  // Runs the director thread's queue until `done`; the limit is reached only
  // by a hang, however busy the machine.
  template <class Done>
  bool pumpUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      platform::mainQueue().waitForTask(0.01);
      platform::mainQueue().drain();
    }
    return done();
  }

  CCTextureCache* cache = nullptr;
};

TEST_F(TextureCacheTest, PlainAndRetinaNamesShareOneTextureUnderThePlainKey) {
  writePng("x.png", texturetest::solidImage(4, 4, {255, 0, 0, 255}));
  writePng("x-hd.png", texturetest::solidImage(8, 8, {0, 255, 0, 255}));
  Ptr<CCTexture2D> hd = cache->addImage("x-hd.png");
  ASSERT_NE(hd, nullptr);
  EXPECT_EQ(hd->pixelsWide(), 8u);  // the retina file was chosen
  EXPECT_EQ(hd->resolutionType(), kCCResolutioniPhoneRetinaDisplay);
  EXPECT_EQ(cache->addImage("x.png"), hd);
  EXPECT_EQ(cache->textureForKey("x.png"), hd);
  EXPECT_EQ(cache->textureForKey("x-hd.png"), nullptr);  // keys are used as given
  EXPECT_NE(cache->description().find("num of textures =  1 | keys: (x.png)>"), std::string::npos);
}

TEST_F(TextureCacheTest, FilesThatCannotBeLoadedAreNotCached) {
  writePng("whole.png", texturetest::solidImage(32, 32, {1, 2, 3, 4}));
  std::vector<uint8_t> bytes = texturetest::readBytes(package.file("whole.png"));
  bytes.resize(bytes.size() / 2);
  texturetest::writeBytes(package.file("cut.png"), bytes);
  std::vector<uint8_t> jpeg = texturetest::jpegBytes(32, 32, 9, 9, 9);
  jpeg.resize(jpeg.size() / 2);
  texturetest::writeBytes(package.file("cut.jpg"), jpeg);
  for (const char* name : {"missing.png", "cut.png", "cut.jpg"}) {
    LogCapture log;
    EXPECT_EQ(cache->addImage(name), nullptr) << name;
    EXPECT_TRUE(log.contains(std::string("Tessarin: Couldn't add image:") + name + " in CCTextureCache")) << name;
    EXPECT_EQ(cache->textureForKey(name), nullptr);
  }
  // PVR names go to the PVR loader whatever their case.
  LogCapture log;
  EXPECT_EQ(cache->addImage("sheet.PVR.CCZ"), nullptr);
  EXPECT_TRUE(log.contains("Tessarin: Couldn't load PVR image: sheet.PVR.CCZ"));
  EXPECT_TRUE(log.contains("Tessarin: Couldn't add PVRImage:sheet.PVR.CCZ in CCTextureCache"));
}

TEST_F(TextureCacheTest, PVRFilesBecomeTexturesOfTheirOwn) {
  // A version 3 RGBA8888 file of 4 x 4 pixels, one level, all white.
  std::vector<uint8_t> file(52 + 4 * 4 * 4, 255);
  const uint32_t header[13] = {0x03525650, 0, 0x61626772, 0x08080808, 0, 0, 4, 4, 1, 1, 1, 1, 0};
  std::memcpy(file.data(), header, sizeof header);
  texturetest::writeBytes(package.file("white.pvr"), file);
  for (bool premultiplied : {false, true}) {
    CCTexture2D::PVRImagesHavePremultipliedAlpha(premultiplied);
    cache->removeAllTextures();
    Ptr<CCTexture2D> texture = cache->addImage("white.pvr");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->pixelFormat(), kCCTexture2DPixelFormat_RGBA8888);
    EXPECT_EQ(texture->pixelsWide(), 4u);
    EXPECT_FLOAT_EQ(texture->maxS(), 1);
    EXPECT_FLOAT_EQ(texture->maxT(), 1);
    EXPECT_EQ(texture->shaderProgram(), nullptr);
    EXPECT_EQ(texture->hasPremultipliedAlpha(), premultiplied);
    EXPECT_EQ(cache->textureForKey("white.pvr"), texture);
  }
  CCTexture2D::PVRImagesHavePremultipliedAlpha(false);
}

TEST_F(TextureCacheTest, OnlyPicturesNotYetCachedAreChargedToTheOpenLoadBudget) {
  writePng("a.png", texturetest::solidImage(16, 16, {0, 0, 255, 255}));
  writePng("b.png", texturetest::solidImage(16, 16, {0, 255, 0, 255}));
  texturetest::writeBytes(package.file("c.pvr"), pvrBytes(1));
  Ptr<CCTexture2D> cached = cache->addImage("a.png");
  ASSERT_NE(cached, nullptr);
  LogCapture log;
  platform::LoadBudget load("layout.bmml", 16 * 16 * 4 + 52 + 4 * 4 * 4);
  EXPECT_EQ(cache->addImage("a.png"), cached);
  EXPECT_NE(cache->addImage("b.png"), nullptr);
  EXPECT_NE(cache->addImage("c.pvr"), nullptr);
  EXPECT_EQ(load.used(), load.limit());
  // Spent: what is cached is still handed out, nothing else is read.
  EXPECT_EQ(cache->addImage("a.png"), cached);
  writePng("d.png", texturetest::solidImage(1, 1, {0, 0, 0, 255}));
  EXPECT_EQ(cache->addImage("d.png"), nullptr);
  EXPECT_TRUE(log.contains("would take layout.bmml over")) << log.text();
}

TEST_F(TextureCacheTest, AnAsynchronousLoadIsChargedToTheLoadThatAskedForIt) {
  const std::string small = writePng("small.png", texturetest::solidImage(4, 4, {0, 0, 255, 255}));
  writePng("large.png", texturetest::solidImage(16, 16, {0, 255, 0, 255}));
  std::vector<std::pair<std::string, Ptr<CCTexture2D>>> answers;
  LogCapture log;
  {
    // What the small picture costs: its file must fit before it is read, and
    // its pixels are what stays charged.
    platform::LoadBudget load("more-games list", 4 * 4 * 4 + texturetest::readBytes(small).size());
    for (const char* name : {"small.png", "large.png"})
      cache->addImageAsync(name, [&answers, name](CCTexture2D* texture) { answers.emplace_back(name, texture); });
  }
  ASSERT_TRUE(pumpUntil([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers[0].first, "small.png");
  EXPECT_NE(answers[0].second, nullptr);
  EXPECT_EQ(answers[1].second, nullptr);
  EXPECT_TRUE(log.contains("would take more-games list over")) << log.text();
}

TEST_F(TextureCacheTest, TwoAsynchronousRequestsLoadOnceAndAnswerOnTheDirectorThread) {
  writePng("async.png", texturetest::solidImage(16, 16, {0, 0, 255, 255}));
  std::vector<Ptr<CCTexture2D>> results;
  std::vector<std::thread::id> threads;
  auto collect = [&](CCTexture2D* texture) {
    results.emplace_back(texture);
    threads.push_back(std::this_thread::get_id());
  };
  auto receiver = platform::makeObject<TextureReceiver>();
  cache->addImageAsync("async.png", collect);
  cache->addImageAsync("async-hd.png", receiver.get(), "textureLoaded:");
  EXPECT_TRUE(results.empty());  // nothing answers before the director's thread runs its queue
  ASSERT_TRUE(pumpUntil([&] { return results.size() == 1 && receiver->received.size() == 1; }));
  ASSERT_NE(results[0], nullptr);
  EXPECT_EQ(results[0], receiver->received[0]);  // the second request found the first's texture
  EXPECT_EQ(threads[0], std::this_thread::get_id());
  EXPECT_EQ(receiver->threads[0], std::this_thread::get_id());
  EXPECT_EQ(cache->textureForKey("async.png"), results[0]);

  // The texture made on the loader's context draws in the view's context.
  drawTexture(results[0].get());
  expectPixel(3, 3, Rgba{0, 0, 255, 255});

  // Cached now: the answer comes at once, on the calling thread.
  cache->addImageAsync("async.png", collect);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1], results[0]);
}

TEST_F(TextureCacheTest, FailedAsynchronousLoadsStillAnswer) {
  bool answered = false;
  CCTexture2D* result = reinterpret_cast<CCTexture2D*>(1);
  cache->addImageAsync("nothing.png", [&](CCTexture2D* texture) {
    answered = true;
    result = texture;
  });
  ASSERT_TRUE(pumpUntil([&] { return answered; }));
  EXPECT_EQ(result, nullptr);

  // A loader context that cannot be made current answers with nil too.
  writePng("fine.png", texturetest::solidImage(2, 2, {1, 1, 1, 255}));
  cache->setLoaderContext(std::make_unique<DeadContext>());
  LogCapture log;
  answered = false;
  result = reinterpret_cast<CCTexture2D*>(1);
  cache->addImageAsync("fine.png", [&](CCTexture2D* texture) {
    answered = true;
    result = texture;
  });
  ASSERT_TRUE(pumpUntil([&] { return answered; }));
  EXPECT_EQ(result, nullptr);
  EXPECT_TRUE(log.contains("Tessarin: ERROR: TetureCache: Could not set EAGLContext"));
  EXPECT_EQ(cache->textureForKey("fine.png"), nullptr);
}

TEST_F(TextureCacheTest, RemovingKeepsTexturesStillInUse) {
  writePng("shown.png", texturetest::solidImage(2, 2, {9, 9, 9, 255}));
  writePng("unused.png", texturetest::solidImage(2, 2, {9, 9, 9, 255}));
  Ptr<CCSprite> sprite = CCSprite::spriteWithFile("shown.png");
  ASSERT_NE(sprite, nullptr);
  Ptr<CCTexture2D> shown(sprite->texture());
  ASSERT_EQ(cache->textureForKey("shown.png"), shown);
  shown = nullptr;  // only the cache and the sprite hold it now
  cache->addImage("unused.png");
  LogCapture log;
  cache->removeUnusedTextures();
  shown = cache->textureForKey("shown.png");
  EXPECT_EQ(shown.get(), sprite->texture());
  EXPECT_EQ(cache->textureForKey("unused.png"), nullptr);
  EXPECT_TRUE(log.contains("Tessarin: CCTextureCache: removing unused texture: unused.png"));
  EXPECT_FALSE(log.contains("removing unused texture: shown.png"));

  // Removing what is not there changes nothing.
  Ptr<CCTexture2D> stranger = CCTexture2D::textureWithData(nullptr, kCCTexture2DPixelFormat_A8, 2, 2, CGSizeMake(2, 2));
  cache->removeTexture(stranger.get());
  cache->removeTexture(nullptr);
  cache->removeTextureForKey("nothing.png");
  EXPECT_EQ(cache->textureForKey("shown.png"), shown);

  // A texture under two keys goes from both.
  auto image = platform::CGImage::imageWithRGBA(1, 1, {1, 2, 3, 255}, platform::CGImageAlphaInfo::NoneSkipLast);
  const std::string key = "inline";
  Ptr<CCTexture2D> inlineTexture = cache->addCGImage(image.get(), &key);
  EXPECT_EQ(cache->addCGImage(image.get(), &key), inlineTexture);
  cache->removeTexture(inlineTexture.get());
  EXPECT_EQ(cache->textureForKey("inline"), nullptr);
  cache->removeTextureForKey("shown.png");
  EXPECT_EQ(cache->textureForKey("shown.png"), nullptr);
  EXPECT_EQ(shown->retainCount(), 2u);  // still alive with the sprite and this test
}

TEST_F(TextureCacheTest, ImagesWithoutAKeyAreNotCached) {
  auto image = platform::CGImage::imageWithRGBA(1, 1, {1, 2, 3, 255}, platform::CGImageAlphaInfo::NoneSkipLast);
  LogCapture log;
  Ptr<CCTexture2D> a = cache->addCGImage(image.get(), nullptr);
  Ptr<CCTexture2D> b = cache->addCGImage(image.get(), nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  size_t lines = 0;
  for (const auto& line : log.lines()) lines += line.find("Tessarin: Couldn't add CGImage in CCTextureCache") == 0;
  EXPECT_EQ(lines, 2u);
}

TEST_F(TextureCacheTest, DumpCountsBytes) {
  auto image = platform::CGImage::imageWithRGBA(256, 256, std::vector<uint8_t>(256 * 256 * 4, 200),
                                                platform::CGImageAlphaInfo::Last);
  const std::string key = "big";
  Ptr<CCTexture2D> texture = cache->addCGImage(image.get(), &key);
  ASSERT_NE(texture, nullptr);
  LogCapture log;
  cache->dumpCachedTextureInfo();
  EXPECT_TRUE(log.contains(
      platform::format("Tessarin: \"big\" rc=2 id=%u 256 x 256 @ 32 bpp => 256 KB", unsigned(texture->name()))));
  EXPECT_TRUE(log.contains("Tessarin: CCTextureCache dumpDebugInfo: 1 textures, for 256 KB (0.25 MB)"));
}

// Loads whose loader throws: each request is still answered, with nil, on the
// director's thread; the loader's context is released every time, and the
// loader goes on to serve the next request.
TEST_F(TextureCacheTest, AsynchronousLoadsThatFailOrThrowAnswerNilAndReleaseTheLoaderContext) {
  auto watched = std::make_unique<WatchedContext>(view->context()->createSharedContext());
  WatchedContext* context = watched.get();
  cache->setLoaderContext(std::move(watched));
  texturetest::writeBytes(package.file("deep.pvr"), pvrBytes(20));
  writePng("alpha.png", texturetest::solidImage(2, 2, {10, 20, 30, 128}));
  writePng("fine.png", texturetest::solidImage(2, 2, {1, 1, 1, 255}));
  // A PVR file of too many levels is refused by its reader; a PNG asked to
  // become PVRTC throws inside the load.
  struct Case {
    const char* file;
    ccPixelFormat defaultAlphaFormat;
    std::string logged;
  };
  for (const Case& c :
       {Case{"deep.pvr", kCCTexture2DPixelFormat_RGBA8888, "TexturePVR: Maximum number of mimpaps reached"},
        Case{"alpha.png", kCCTexture2DPixelFormat_PVRTC4, "Tessarin: CCTextureCache: could not load alpha.png: "}}) {
    SCOPED_TRACE(c.file);
    CCTexture2D::setDefaultAlphaPixelFormat(c.defaultAlphaFormat);
    LogCapture log;
    bool answered = false;
    CCTexture2D* result = reinterpret_cast<CCTexture2D*>(1);
    std::thread::id answeredOn;
    cache->addImageAsync(c.file, [&](CCTexture2D* texture) {
      answered = true;
      result = texture;
      answeredOn = std::this_thread::get_id();
    });
    ASSERT_TRUE(pumpUntil([&] { return answered; }));
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
    EXPECT_FALSE(context->current);
    EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    EXPECT_EQ(cache->textureForKey(c.file), nullptr);
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888);

    bool loaded = false;
    Ptr<CCTexture2D> fine;
    cache->addImageAsync("fine.png", [&](CCTexture2D* texture) {
      loaded = true;
      fine = texture;
    });
    ASSERT_TRUE(pumpUntil([&] { return loaded; }));
    EXPECT_NE(fine, nullptr);
    EXPECT_FALSE(context->current);
    cache->removeAllTextures();
  }
}

// The cache keeps a request's target alive until it has answered, and lets it
// go on the director's thread, whether the load succeeded, failed or threw.
TEST_F(TextureCacheTest, AsynchronousTargetsAreReleasedOnTheDirectorThread) {
  texturetest::writeBytes(package.file("deep.pvr"), pvrBytes(20));
  writePng("fine.png", texturetest::solidImage(2, 2, {1, 1, 1, 255}));
  for (const char* file : {"deep.pvr", "missing.png", "fine.png"}) {
    SCOPED_TRACE(file);
    AsyncOutcome outcome;
    {
      auto target = platform::makeObject<OutcomeReceiver>();
      target->outcome = &outcome;
      cache->addImageAsync(file, target.get(), "textureLoaded:");
    }  // only the cache holds the target now
    cache->waitForAsyncLoads();
    ASSERT_TRUE(pumpUntil([&] { return outcome.answered && outcome.released; }));
    EXPECT_EQ(outcome.answeredOn, std::this_thread::get_id());
    EXPECT_EQ(outcome.releasedOn, std::this_thread::get_id());
    EXPECT_EQ(outcome.texture == nullptr, std::string(file) != "fine.png");
  }
}

}  // namespace
