// Particle-designer files: the settings a file gives, where the texture comes
// from (a named image before embedded data, embedded base64 of a gzipped
// PNG), embedded data that is not compressed, and numbers from outside that
// cannot make a sound system.
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "CCTextureCache.h"
#include "ParticleTestSupport.h"
#include "platform/Assert.h"
#include "support/ParticleFixtures.h"

using namespace particletest;
using platform::Value;
using testsupport::base64Encode;
using testsupport::gzipBytes;
using testsupport::particleList;

namespace {

// Two images of different sizes, blue 4 x 4 and red 2 x 3, so a texture's width tells which one
// was used; the returned bytes are what the tests gzip and base64 as embedded data.
class ParticleLoaderTest : public ParticleGLTest {
 protected:
  void SetUp() override {
    ParticleGLTest::SetUp();
    // The base SetUp failed, so nothing is written.
    if (HasFatalFailure()) return;
    blue = package.writeImage("blue.png", 4, 4, {0, 0, 255, 255});
    red = package.writeImage("red.png", 2, 3, {255, 0, 0, 255});
  }
  Ptr<CCParticleSystemQuad> load(const Value::Dictionary& list) {
    package.writeList("effect.plist", Value(list));
    return keep(CCParticleSystem::particleWithFile<CCParticleSystemQuad>("effect.plist"));
  }
  // The assertion message of loading the list, or "" when it loads.
  std::string assertionOf(const Value::Dictionary& list) {
    try {
      load(list);
    } catch (const platform::AssertionFailure& e) {
      return e.what();
    }
    return "";
  }

  testsupport::ParticlePackage package;
  std::vector<uint8_t> blue, red;
};

TEST_F(ParticleLoaderTest, SettingsFromTheFile) {
  struct Case {
    const char* name;
    Value::Dictionary keys;
    std::function<void(CCParticleSystemQuad*)> check;
  };
  const Case cases[] = {
      {"maxParticles 300 over a life of 2 s",
       {{"maxParticles", 300}, {"particleLifespan", 2.0}},
       [](CCParticleSystemQuad* s) {
         EXPECT_EQ(s->totalParticles(), 300u);
         // The emission rate is maxParticles over the lifespan: 300 / 2 s = 150 per second.
         EXPECT_FLOAT_EQ(s->emissionRate(), 150);
       }},
      {"maxParticles at the limit",
       {{"maxParticles", int64_t(CCParticleSystem::kMaxParticlesFromFile)}, {"particleLifespan", 2.0}},
       [](CCParticleSystemQuad* s) { EXPECT_EQ(s->totalParticles(), 16384u); }},
      {"the source position moves the node",
       {{"sourcePositionx", 12.0}, {"sourcePositiony", "34"}, {"sourcePositionVariancex", 5.0}},
       [](CCParticleSystemQuad* s) {
         EXPECT_EQ(s->position().x, 12);
         EXPECT_EQ(s->position().y, 34);
         // The file's source position becomes the node's position, leaving the source position
         // itself at the origin.
         EXPECT_EQ(s->sourcePosition().x, 0);
         EXPECT_EQ(s->sourcePosition().y, 0);
         EXPECT_EQ(s->posVar().x, 5);
       }},
      {"radius mode ignores the gravity keys",
       {{"emitterType", 1},
        {"gravityx", 5.0},
        {"speed", 7.0},
        {"maxRadius", 40.0},
        {"minRadius", 3.0},
        {"rotatePerSecond", 30.0}},
       [](CCParticleSystemQuad* s) {
         // maxRadius sets the start radius and minRadius the end radius, with no end variance.
         EXPECT_EQ(s->startRadius(), 40);
         EXPECT_EQ(s->endRadius(), 3);
         EXPECT_EQ(s->endRadiusVar(), 0);
         EXPECT_EQ(s->rotatePerSecond(), 30);
         s->setEmitterMode(kCCParticleModeGravity);
         // Switching to gravity mode afterwards shows the gravity and speed keys were never read
         // in radius mode.
         EXPECT_EQ(s->gravity().x, 0);
         EXPECT_EQ(s->speed(), 0);
       }},
      {"the blend function and colours",
       {{"blendFuncSource", 1}, {"blendFuncDestination", 1}, {"finishColorAlpha", 0.25}},
       [](CCParticleSystemQuad* s) {
         // Both blend factors are taken as given, here 1 for each.
         EXPECT_EQ(s->blendFunc().src, 1u);
         EXPECT_EQ(s->blendFunc().dst, 1u);
         EXPECT_EQ(s->endColor().a, 0.25f);
         EXPECT_EQ(s->startColor().r, 1.0f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value::Dictionary list = particleList("blue.png");
    // A case's keys replace the base list's keys of the same name.
    for (const auto& [key, value] : c.keys) list[key] = value;
    Ptr<CCParticleSystemQuad> s = load(list);
    ASSERT_TRUE(s);
    c.check(s.get());
  }
}

TEST_F(ParticleLoaderTest, NamedImageWinsOverEmbeddedData) {
  Value::Dictionary list = particleList("blue.png");
  list["textureImageData"] = base64Encode(gzipBytes(red));
  Ptr<CCParticleSystemQuad> s = load(list);
  ASSERT_TRUE(s);
  // The named blue image is used and is the cache's own texture, not the embedded red one.
  EXPECT_EQ(s->texture(), CCTextureCache::sharedTextureCache()->addImage("blue.png").get());
  EXPECT_EQ(s->texture()->pixelsWide(), 4u);
}

TEST_F(ParticleLoaderTest, EmbeddedGzippedImageLoads) {
  // packed.png is not in the package, so the embedded red image is used, 2 x 3.
  Value::Dictionary list = particleList("packed.png");
  list["textureImageData"] = base64Encode(gzipBytes(red));
  Ptr<CCParticleSystemQuad> s = load(list);
  ASSERT_TRUE(s);
  ASSERT_NE(s->texture(), nullptr);
  EXPECT_EQ(s->texture()->pixelsWide(), 2u);
  EXPECT_EQ(s->texture()->pixelsHigh(), 3u);
}

TEST_F(ParticleLoaderTest, BrokenFilesAssert) {
  struct Case {
    const char* name;
    Value::Dictionary keys;
    std::string message;
  };
  const Case cases[] = {
      {"an uncompressed embedded image",
       {{"textureFileName", "packed.png"}, {"textureImageData", base64Encode(red)}},
       "CCParticleSystem: error ungzipping textureImageData"},
      {"neither an image nor embedded data",
       {{"textureFileName", "packed.png"}},
       "CCParticleSystem: Couldn't load texture"},
      {"an unknown emitter type", {{"emitterType", 2}}, "Invalid emitterType in config file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value::Dictionary list = particleList("blue.png");
    for (const auto& [key, value] : c.keys) list[key] = value;
    // The second assertionOf call runs only when the expectation fails, to show the message that
    // was found.
    EXPECT_NE(assertionOf(list).find(c.message), std::string::npos) << assertionOf(list);
  }
  try {
    // A missing file asserts instead of returning null.
    CCParticleSystem::particleWithFile<CCParticleSystemQuad>("missing.plist");
    ADD_FAILURE() << "a missing file loaded";
  } catch (const platform::AssertionFailure& e) {
    EXPECT_NE(std::string(e.what()).find("Particles: file not found"), std::string::npos);
  }
}

TEST_F(ParticleLoaderTest, NumbersThatCannotMakeASystemAreRefused) {
  struct Case {
    const char* key;
    Value value;
  };
  // Counts below zero, too big for 32 bits, one over the limit and far over it, a NaN lifespan, an
  // infinite angle, an enormous size, and embedded text one character over its limit.
  const Case cases[] = {
      {"maxParticles", -1},
      {"maxParticles", 5000000000.0},
      {"maxParticles", int64_t(CCParticleSystem::kMaxParticlesFromFile) + 1},
      {"maxParticles", 1 << 20},  // a 2 KB file asking for 410 MB
      {"particleLifespan", std::nan("")},
      {"angle", std::numeric_limits<double>::infinity()},
      {"startParticleSize", 1e300},
      {"textureImageData", std::string(CCParticleSystem::kMaxEmbeddedImageText + 1, 'A')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    logCapture->clear();
    // Only without a loadable named image is the embedded text read at all, so that case names
    // packed.png.
    Value::Dictionary list = particleList(c.key == std::string("textureImageData") ? "packed.png" : "blue.png");
    list[c.key] = c.value;
    // A refused system is not left in the scheduler, so nothing else holds it.
    Ptr<CCParticleSystemQuad> s = platform::makeObject<CCParticleSystemQuad>();
    EXPECT_FALSE(s->initWithDictionary(Value(list)));
    // Only s holds the refused system: a retain count of 1.
    EXPECT_EQ(s->retainCount(), 1u);
    EXPECT_TRUE(logCapture->contains("refusing the file"));
  }
}

}  // namespace
