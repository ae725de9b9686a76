// Resolving names to device variants against a fixture package, removing the
// device suffix, refusing names from data that leave their folder, and
// reading whole files.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "CCDirector.h"
#include "Support/CCFileUtils.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// The four devices runOn can simulate: the two tablet kinds set the tablet flag, and the two
// retina kinds set the points-to-pixels factor to 2.
enum class Dev { Phone, RetinaPhone, Tablet, RetinaTablet };

// Each test starts from a temporary package and the shared CCFileUtils with empty caches and
// fallback off. TearDown resets the same shared state, the resource path, the device configuration
// and the global factor, so the next test starts clean.
class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the presence of these files matters, so they are empty. The set gives bg only an -hd
    // variant, and icon -ipad and -ipadhd variants but no -hd. That lets the cases tell fallback
    // from a direct match.
    for (const char* name : {"bg.png", "bg-hd.png", "icon.png", "icon-ipad.png", "icon-ipadhd.png", "x-hdr.png",
                             "sheet.pvr.gz", "sheet-ipad.pvr.gz", "atlas.pvr.ccz", "atlas-hd.pvr.ccz", "ui/btn.png",
                             "ui/btn-hd.png", "map.gz", "map-hd.gz", "empty.bin"})
      package_.write(name, "");
    package_.write("Info.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
    platform::Bundle::overrideResourcePath(package_.path());
    // runOn overwrites the global factor, so it is saved here and put back in TearDown.
    savedFactor_ = ccPointsToPixelsFactor;
    utils_ = CCFileUtils::sharedFileUtils();
    // The file utils are a shared singleton whose cached resolutions would otherwise carry over
    // from an earlier test.
    utils_->purgeCachedEntries();
    utils_->setEnableFallbackSuffixes(false);
  }
  void TearDown() override {
    utils_->purgeCachedEntries();
    utils_->setEnableFallbackSuffixes(false);
    platform::Bundle::overrideResourcePath("");
    platform::Device::resetConfiguration();
    ccPointsToPixelsFactor = savedFactor_;
  }
  void runOn(Dev device) {
    platform::DeviceConfig config;
    config.tablet = device == Dev::Tablet || device == Dev::RetinaTablet;
    platform::Device::configure(config);
    ccPointsToPixelsFactor = (device == Dev::RetinaPhone || device == Dev::RetinaTablet) ? 2.0f : 1.0f;
    // Cached answers were worked out for the previous device, so they are purged after each
    // switch.
    utils_->purgeCachedEntries();
  }
  std::string full(const std::string& name) { return package_.file(name); }

  testsupport::TempDir package_;
  CCFileUtils* utils_ = nullptr;
  float savedFactor_ = 1;
};

}  // namespace

TEST_F(FileUtilsTest, ResolvesEachNameToTheVariantOfTheRunningDevice) {
  struct Case {
    Dev device;
    bool fallback;
    std::string name;
    std::string file;
    CCFileResolution kind;
  };
  // The kind follows the suffix found, as the table shows: none gives 1, -hd gives 2, -ipad gives
  // 3 and -ipadhd gives 4. For example, a retina tablet without fallback finds no bg-ipadhd and
  // returns bg.png with kind 1; with fallback it takes bg-hd.png with kind 2.
  const std::vector<Case> cases = {
      {Dev::Phone, false, "bg.png", "bg.png", 1},
      {Dev::Phone, true, "icon.png", "icon.png", 1},
      {Dev::RetinaPhone, false, "bg.png", "bg-hd.png", 2},
      {Dev::RetinaPhone, true, "bg.png", "bg-hd.png", 2},
      {Dev::RetinaPhone, false, "icon.png", "icon.png", 1},
      {Dev::RetinaPhone, true, "icon.png", "icon.png", 1},
      {Dev::RetinaPhone, false, "ui/btn.png", "ui/btn-hd.png", 2},
      {Dev::RetinaPhone, false, "atlas.pvr.ccz", "atlas-hd.pvr.ccz", 2},
      {Dev::RetinaPhone, false, "map.gz", "map-hd.gz", 2},  // a compressed name with one extension
      // Only a suffix at the end of the stem counts: "x-hdr" is a plain name.
      {Dev::RetinaPhone, false, "x-hdr.png", "x-hdr.png", 1},
      {Dev::RetinaTablet, false, "bg.png", "bg.png", 1},
      {Dev::RetinaTablet, true, "bg.png", "bg-hd.png", 2},
      {Dev::RetinaTablet, false, "icon.png", "icon-ipadhd.png", 4},
      {Dev::RetinaTablet, true, "sheet.pvr.gz", "sheet-ipad.pvr.gz", 3},
      {Dev::RetinaTablet, false, "sheet.pvr.gz", "sheet.pvr.gz", 1},
      {Dev::Tablet, false, "sheet.pvr.gz", "sheet-ipad.pvr.gz", 3},
      {Dev::Tablet, false, "icon.png", "icon-ipad.png", 3},
      {Dev::Tablet, false, "bg.png", "bg.png", 1},
      {Dev::Tablet, true, "bg.png", "bg-hd.png", 2},
      {Dev::Tablet, true, "ui/btn.png", "ui/btn-hd.png", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " on device " + std::to_string(int(c.device)) + (c.fallback ? " with fallback" : ""));
    runOn(c.device);
    utils_->setEnableFallbackSuffixes(c.fallback);
    // Preset to 0, a value no case expects, so a call that never writes the kind fails the check.
    CCFileResolution kind = 0;
    EXPECT_EQ(utils_->fullPathFromRelativePath(c.name, &kind), full(c.file));
    EXPECT_EQ(kind, c.kind);
  }
}

TEST_F(FileUtilsTest, ANameThatHasTheSuffixIsUsedAsItIsAfterAWarning) {
  runOn(Dev::RetinaPhone);
  for (const char* name : {"bg-hd.png", "atlas-hd.pvr.ccz"}) {
    testsupport::LogCapture log;
    CCFileResolution kind = 0;
    EXPECT_EQ(utils_->fullPathFromRelativePath(name, &kind), full(name));
    EXPECT_EQ(kind, 2);
    // The expected stem is the name up to its first dot, so "atlas-hd.pvr.ccz" gives "atlas-hd".
    EXPECT_EQ(log.countContaining("Tessarin: -[CCFileUtils getPath:forSuffix:] : WARNING Filename(" +
                                  std::string(name).substr(0, std::string(name).find('.')) +
                                  ") already has the suffix -hd. Using it."),
              1)
        << name;
  }
}

TEST_F(FileUtilsTest, AMissingFileWarnsOnceUntilTheCachesArePurged) {
  runOn(Dev::RetinaPhone);
  testsupport::LogCapture log;
  const std::string warning =
      "Tessarin: -[CCFileUtils fullPathFromRelativePath:resolutionType:] : Warning: File not found: nope.png";
  CCFileResolution kind = 0;
  // A missing file resolves to the name as given, with kind 1.
  EXPECT_EQ(utils_->fullPathFromRelativePath("nope.png", &kind), "nope.png");
  EXPECT_EQ(kind, 1);
  // The second lookup comes from the cache, which is why the warning is counted only once.
  EXPECT_EQ(utils_->fullPathFromRelativePath("nope.png"), "nope.png");
  EXPECT_EQ(log.countContaining(warning), 1);

  // A file added later stays "missing" until the purge.
  package_.write("nope.png", "");
  // The earlier miss is cached, so a file written afterwards is not seen yet.
  EXPECT_EQ(utils_->fullPathFromRelativePath("nope.png"), "nope.png");
  utils_->purgeCachedEntries();
  EXPECT_EQ(utils_->fullPathFromRelativePath("nope.png"), full("nope.png"));
  // The purged lookup finds the file, so it adds no second warning.
  EXPECT_EQ(log.countContaining(warning), 1);
}

TEST_F(FileUtilsTest, RemovesOnlyTheRunningDevicesSuffixAtTheEndOfTheStem) {
  runOn(Dev::RetinaPhone);
  EXPECT_EQ(utils_->removeSuffixFromFile("ui/bg-hd.png"), "ui/bg.png");
  EXPECT_EQ(utils_->removeSuffixFromFile("ui/bg.png"), "ui/bg.png");
  EXPECT_EQ(utils_->removeSuffixFromFile("sheet-hd.pvr.ccz"), "sheet.pvr.ccz");
  EXPECT_EQ(utils_->removeSuffixFromFile("x-hdr.png"), "x-hdr.png");
  // Only the last suffix is removed: "a-hd-hd" becomes "a-hd". A folder name ending in -hd is left
  // alone.
  EXPECT_EQ(utils_->removeSuffixFromFile("a-hd-hd.png"), "a-hd.png");
  EXPECT_EQ(utils_->removeSuffixFromFile("dir-hd/b-hd.png"), "dir-hd/b.png");
  runOn(Dev::Phone);
  EXPECT_EQ(utils_->removeSuffixFromFile("ui/bg-hd.png"), "ui/bg-hd.png");
  runOn(Dev::Tablet);
  EXPECT_EQ(utils_->removeSuffixFromFile("bg-ipad.png"), "bg.png");
  // A tablet's own suffix is -ipad, so -hd stays on the name until fallback is enabled.
  EXPECT_EQ(utils_->removeSuffixFromFile("bg-hd.png"), "bg-hd.png");
  utils_->setEnableFallbackSuffixes(true);
  utils_->purgeCachedEntries();
  EXPECT_EQ(utils_->removeSuffixFromFile("bg-hd.png"), "bg.png");

  // An empty suffix returns the name unchanged, while a suffix the name lacks gives nullopt.
  EXPECT_EQ(utils_->removeSuffix("", "a-hd.png"), "a-hd.png");
  EXPECT_EQ(utils_->removeSuffix("-ipad", "a-hd.png"), std::nullopt);
}

TEST_F(FileUtilsTest, VariantExistenceIsAskedOfThePackage) {
  // No runOn: these checks ask only whether the variant file exists, and they accept a full path
  // as well as a package-relative one.
  EXPECT_TRUE(utils_->iPhoneRetinaDisplayFileExistsAtPath("bg.png"));
  EXPECT_FALSE(utils_->iPadFileExistsAtPath("bg.png"));
  EXPECT_TRUE(utils_->iPadRetinaDisplayFileExistsAtPath("icon.png"));
  EXPECT_TRUE(utils_->iPhoneRetinaDisplayFileExistsAtPath("ui/btn.png"));
  EXPECT_TRUE(utils_->iPhoneRetinaDisplayFileExistsAtPath(full("ui/btn.png")));
}

TEST_F(FileUtilsTest, NamesFromDataStayInsideTheirFolder) {
  runOn(Dev::Phone);
  // A parent step, an absolute path, or a path that climbs out through "ui/..": each is refused
  // and logged.
  for (const char* bad : {"../secret.png", "/etc/passwd", "ui/../../x.png", "..", "ui/.."}) {
    testsupport::LogCapture log;
    EXPECT_FALSE(CCFileUtils::isSafeDataName(bad)) << bad;
    EXPECT_EQ(utils_->fullPathFromDataName(bad, "ui"), std::nullopt) << bad;
    EXPECT_GE(log.countContaining("Tessarin: Refusing file name from data"), 1) << bad;
  }
  // Dots inside a name, or a leading dot, are not parent steps and pass.
  for (const char* good : {"btn.png", "sub/a..b.png", "..png", ".hidden"})
    EXPECT_TRUE(CCFileUtils::isSafeDataName(good));
  EXPECT_EQ(utils_->fullPathFromDataName("btn.png", "ui"), full("ui/btn.png"));
}

TEST_F(FileUtilsTest, LoadsWholeFiles) {
  // A non-null junk value shows that the call overwrites the pointer. An empty file still yields a
  // non-null buffer that must be freed.
  unsigned char* bytes = reinterpret_cast<unsigned char*>(1);
  EXPECT_EQ(ccLoadFileIntoMemory(full("empty.bin").c_str(), &bytes), 0);
  EXPECT_NE(bytes, nullptr);
  free(bytes);
  std::string path = package_.write("five.bin", "12345");
  EXPECT_EQ(ccLoadFileIntoMemory(path.c_str(), &bytes), 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 5), "12345");
  free(bytes);
  EXPECT_EQ(ccLoadFileIntoMemory(full("missing.bin").c_str(), &bytes), -1);
  EXPECT_EQ(bytes, nullptr);
  // A folder fails like a missing file: -1 and a null pointer.
  EXPECT_EQ(ccLoadFileIntoMemory(package_.path().c_str(), &bytes), -1);  // a folder
  EXPECT_EQ(bytes, nullptr);
}

TEST_F(FileUtilsTest, CachesAreSafeWhileTheLoaderThreadResolvesToo) {
  runOn(Dev::RetinaPhone);
  std::atomic<bool> wrong{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        if (utils_->fullPathFromRelativePath("bg.png") != full("bg-hd.png")) wrong = true;
        if (utils_->removeSuffixFromFile("f" + std::to_string(t * 1000 + i) + "-hd.png") !=
            "f" + std::to_string(t * 1000 + i) + ".png")
          wrong = true;
        if (i % 50 == 0) utils_->purgeCachedEntries();
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(wrong);
}
