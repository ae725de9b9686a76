// The configuration client's downloads against the loopback server: the
// house-ad resources, the more-games list and its images, and link answers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "AdMenuManager.h"
#include "AdServerTestSupport.h"
#include "BalsamiqLayerGlobals.h"
#include "CCDirector.h"
#include "ZipFixture.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Digest.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using platform::Value;
using Operation = DownLoadLayerDelegate::Operation;

// Reads the whole file as bytes; a file that cannot be opened reads as an empty string, which
// several checks compare against.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A screen that records what the client told it.
struct RecordingScreen : DownLoadLayerDelegate {
  // True only for the three operations this screen records.
  bool respondsTo(Operation operation) const override {
    return operation == Operation::DownloadInfo || operation == Operation::UpdatResources ||
           operation == Operation::LinkMoreGamesUrl;
  }
  void downloadInfo(int32_t kind) override { kinds.push_back(kind); }
  void updatResources() override { ++imagesArrived; }
  void linkMoreGamesUrl(const std::optional<std::string>& url) override { links.push_back(url); }
  std::vector<int32_t> kinds;
  int imagesArrived = 0;
  std::vector<std::optional<std::string>> links;
};

// Each test gets its own app home, a root folder the loopback server serves, and an app package
// folder whose Info.plist names the server.
class AdDownloadsTest : public ::testing::Test {
 protected:
  // The device id set here is the "DEVICE-1" that the link test finds in the request path.
  void SetUp() override {
    ASSERT_TRUE(server_.start(root_.path()));
    platform::mainQueue().setOwnerThread(std::this_thread::get_id());
    usePackage(server_.url());
    platform::UserDefaults::standardUserDefaults().setString("DEVICE-1", "DEVICE_ID");
    BalsamiqLayerGlobals::shared().reset();
  }
  // The scale factor and device configuration are reset because MoreGamesTest::use changes both;
  // purging the manager first keeps one test's manager out of the next.
  void TearDown() override {
    AdMenuManager::purgeSharedManager();
    BalsamiqLayerGlobals::shared().reset();
    platform::Bundle::overrideResourcePath("");
    platform::Device::resetConfiguration();
    ccPointsToPixelsFactor = 1.0f;
  }

  // An app package whose Info.plist points the client at `baseAddress`.
  void usePackage(const std::string& baseAddress) { adstest::usePackagePointingAt(package_, baseAddress); }
  // The configuration reply and the link answers are both served from this one file.
  void reply(const std::string& xml) { root_.write("api/get.php", xml); }
  // A reply that enables house ads of `version` from `files`.
  void houseAdsReply(int version, const std::string& files, const char* enabled = "1") {
    reply(
        platform::format("<R><SETTINGS><HOUSEADS><ENABLED>%s</ENABLED><STATUS>1</STATUS><VERSION>%d</VERSION>"
                         "<FILES>%s</FILES></HOUSEADS></SETTINGS></R>",
                         enabled, version, files.c_str()));
  }

  // After purgeSharedManager the next call yields a new manager, which the tests use as a new
  // start of the app.
  AdMenuManager* manager() { return AdMenuManager::insert(); }
  AdMenuManager* load() {
    manager()->onStartLoadInfo();
    settle();
    return manager();
  }
  void settle() {
    adstest::settle([this] { return manager(); });
  }
  // How many requests the server received for paths holding `part`.
  int requestsFor(const std::string& part) {
    // Each request line holding part adds one; the total covers every request since the server
    // started, not since the last check.
    int count = 0;
    for (const std::string& line : server_.requests()) count += line.find(part) != std::string::npos;
    return count;
  }
  static std::string documents(const std::string& name) { return platform::Paths::documentsDirectory() + "/" + name; }

  // Members are built in this order and destroyed in reverse, so the server stops before the
  // folders it serves go, and the app home outlives them all.
  testsupport::ScopedAppHome home_;
  testsupport::TempDir root_;
  testsupport::TempDir package_;
  testsupport::LoopbackHttpServer server_;
};

// ---------------------------------------------------------------------------
// House-ad resources

class HouseAdsTest : public AdDownloadsTest {
 protected:
  // The archive holds a portrait and a landscape layout and an image stored with mode 0755; its
  // MD5 is kept to compare the copy the client saves.
  void SetUp() override {
    AdDownloadsTest::SetUp();
    ASSERT_TRUE(
        testsupport::writeZip(root_.file("ads/res.zip"), {{"houseads-0.bmml", "<mockup/>"},
                                                          {"Landscape/houseads-Landscape-0.bmml", "<mockup/>"},
                                                          {"popup.png", testsupport::noise(3000), S_IFREG | 0755}}));
    archiveMd5_ = platform::md5Hex(readAll(root_.file("ads/res.zip")));
  }
  std::string folder(int version) { return documents("AdVersion" + std::to_string(version)); }

  std::string archiveMd5_;
};

// Version 7 is unpacked into AdVersion7/resources, the archive itself is kept as resources.zip,
// and ad_download_done marks the folder complete.
TEST_F(HouseAdsTest, ArchiveUnpacksOnceIntoTheVersionFolder) {
  houseAdsReply(7, server_.url("/ads/res.zip"));
  RecordingScreen screen;
  manager()->setDownLoadDelegate(&screen);
  AdMenuManager* m = load();
  EXPECT_EQ(m->curAdFolderRoot(), folder(7));
  EXPECT_EQ(readAll(folder(7) + "/resources/Landscape/houseads-Landscape-0.bmml"), "<mockup/>");
  EXPECT_EQ(platform::md5Hex(readAll(folder(7) + "/resources.zip")), archiveMd5_);
  EXPECT_TRUE(fs::exists(folder(7) + "/ad_download_done"));
  struct stat info {};
  ASSERT_EQ(::stat((folder(7) + "/resources/popup.png").c_str(), &info), 0);
  // The execute bits of 0755 are dropped on unpacking: mode & 0111 must be 0.
  EXPECT_EQ(info.st_mode & 0111, 0u);
  EXPECT_EQ(m->CustomAdsStatus(), 2);
  EXPECT_EQ(m->getCustomAds(), 2);
  // One DownloadInfo of kind 1 reaches the screen once the resources are ready.
  EXPECT_EQ(screen.kinds, (std::vector<int32_t>{1}));
  EXPECT_EQ(BalsamiqLayerGlobals::shared().balsamiqAdDir(), folder(7) + "/resources");
  EXPECT_EQ(requestsFor("/ads/res.zip"), 1);

  // A second run of the app finds the folder complete: no download.
  AdMenuManager::purgeSharedManager();
  // The purge makes this a second start: the complete folder is used as it is, still one request
  // in all, and the screen is told again.
  RecordingScreen next;
  manager()->setDownLoadDelegate(&next);
  load();
  EXPECT_EQ(requestsFor("/ads/res.zip"), 1);
  EXPECT_EQ(manager()->CustomAdsStatus(), 2);
  EXPECT_EQ(next.kinds, (std::vector<int32_t>{1}));
}

// With ENABLED 0 the version folder is still made, left empty, nothing is fetched, and
// getCustomAds stays -1.
TEST_F(HouseAdsTest, DisabledHouseAdsMakeTheFolderAndDownloadNothing) {
  houseAdsReply(8, server_.url("/ads/res.zip"), "0");
  AdMenuManager* m = load();
  EXPECT_TRUE(fs::is_directory(folder(8)));
  EXPECT_TRUE(fs::is_empty(folder(8)));
  EXPECT_EQ(requestsFor("/ads/res.zip"), 0);
  EXPECT_EQ(m->getCustomAds(), -1);
}

TEST_F(HouseAdsTest, FailedDownloadsRestartFromTheMenuToTheSameArchive) {
  struct Case {
    const char* first;
    bool partialKept;
  };
  // A cut transfer keeps its partial data and resumes; an error answer's body
  // is never written, so it cannot spoil the archive.
  const Case cases[] = {
      {"/cut/1000/ads/res.zip", true}, {"/status/404/ads/res.zip", false}, {"/status/500/ads/res.zip", false}};
  // Incremented before use, so the cases run as versions 11, 12 and 13, each in a fresh folder.
  int version = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    AdMenuManager::purgeSharedManager();
    houseAdsReply(++version, server_.url(c.first));
    testsupport::LogCapture log;
    AdMenuManager* m = load();
    EXPECT_EQ(m->CustomAdsStatus(), 1);
    EXPECT_EQ(m->getCustomAds(), 1);
    EXPECT_EQ(log.count("AdMenuManager adsResourcesFail"), 1);
    EXPECT_FALSE(fs::exists(folder(version) + "/resources.zip"));
    EXPECT_FALSE(fs::exists(folder(version) + "/resources"));
    const std::string partial = folder(version) + "/resources.download";
    // The cut case leaves exactly its 1000 bytes in resources.download; the 404 and 500 cases
    // leave no partial file.
    EXPECT_EQ(fs::exists(partial) ? fs::file_size(partial) : 0u, c.partialKept ? 1000u : 0u);

    // The retry swaps in a good address and asks again through the menu; for the cut case the
    // finished archive must still match the served one byte for byte.
    AdMenuManager::StringDictionary settings = m->houseADDic();
    settings["FILES"] = server_.url("/ads/res.zip");
    m->setHouseADDic(settings);
    m->loadMenuAdSetting();
    settle();
    EXPECT_EQ(platform::md5Hex(readAll(folder(version) + "/resources.zip")), archiveMd5_);
    EXPECT_EQ(m->CustomAdsStatus(), 2);
    EXPECT_EQ(readAll(folder(version) + "/resources/houseads-0.bmml"), "<mockup/>");
  }
}

// Four archives the client must not use: one whose entry climbs out of the folder, one with a
// symbolic-link entry, one with a damaged byte, and a web page.
TEST_F(HouseAdsTest, UnusableArchivesAreDeletedAndWriteNothing) {
  ASSERT_TRUE(testsupport::writeZip(root_.file("ads/escape.zip"),
                                    {{"houseads-0.bmml", "<mockup/>"}, {"../../escaped.bmml", "<evil/>"}}));
  ASSERT_TRUE(testsupport::writeZip(root_.file("ads/link.zip"),
                                    {{"houseads-0.bmml", "<mockup/>"}, {"banner.bmml", "/etc", S_IFLNK | 0777}}));
  std::string damaged = readAll(root_.file("ads/res.zip"));
  // XOR with 0x55 flips four bits of the middle byte.
  damaged[damaged.size() / 2] ^= 0x55;
  root_.write("ads/damaged.zip", damaged);
  root_.write("ads/page.zip", "<html>not an archive</html>");
  struct Case {
    const char* file;
    int status;  // an archive that cannot be opened fails the resources
    const char* logged;
  };
  // Only the web page cannot be opened at all, and it leaves status 1; the other three open but
  // fail while unpacking and leave status 0. Each case's log text is matched exactly as written.
  const Case cases[] = {{"page.zip", 1, "解压文件 UnzipOpenFile: 路径失败"},
                        {"damaged.zip", 0, "AdMenuManager unZipClick()"},
                        {"escape.zip", 0, "AdMenuManager unZipClick()"},
                        {"link.zip", 0, "AdMenuManager unZipClick()"}};
  int version = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    AdMenuManager::purgeSharedManager();
    houseAdsReply(++version, server_.url(std::string("/ads/") + c.file));
    testsupport::LogCapture log;
    AdMenuManager* m = load();
    EXPECT_EQ(log.count(c.logged), 1);
    EXPECT_EQ(m->CustomAdsStatus(), c.status);
    EXPECT_FALSE(m->isDownLoadStatus());
    EXPECT_FALSE(fs::exists(folder(version) + "/resources.zip"));
    EXPECT_FALSE(fs::exists(folder(version) + "/ad_download_done"));
    std::vector<std::string> left;
    // Every entry under the app home whose path holds this version's folder name is collected, so
    // the folder itself must be the only thing left.
    for (const auto& item : fs::recursive_directory_iterator(platform::Paths::homeDirectory())) {
      if (item.path().string().find("AdVersion" + std::to_string(version)) != std::string::npos)
        left.push_back(item.path().filename().string());
    }
    EXPECT_EQ(left, (std::vector<std::string>{"AdVersion" + std::to_string(version)}));
    // The climbing entry would land beside the version folders; it must not be written there.
    EXPECT_FALSE(fs::exists(documents("escaped.bmml")));
  }
}

// The app already has UI-Common/2-Main.bmml; a downloaded layout of the same name must not take
// over its path, while houseads-0.bmml is still found and the clash is logged once.
TEST_F(HouseAdsTest, DownloadedLayoutNamedLikeAnAppLayoutChangesNothing) {
  package_.write("UI-Common/2-Main.bmml", "<mockup/>");
  BalsamiqLayerGlobals::shared().setBalsamiqCommonDir("UI-Common");
  ASSERT_TRUE(testsupport::writeZip(root_.file("ads/clash.zip"),
                                    {{"2-Main.bmml", "<mockup/>"}, {"houseads-0.bmml", "<mockup/>"}}));
  houseAdsReply(30, server_.url("/ads/clash.zip"));
  testsupport::LogCapture log;
  AdMenuManager* m = load();
  EXPECT_EQ(m->CustomAdsStatus(), 2);
  const BalsamiqLayerGlobals& globals = BalsamiqLayerGlobals::shared();
  EXPECT_EQ(globals.getBalsamiqFilePath("2-Main.bmml"), package_.file("UI-Common/2-Main.bmml"));
  EXPECT_TRUE(globals.isExistBmmlFile("houseads-0.bmml"));
  EXPECT_EQ(log.countContaining("2-Main.bmml is already a layout of the app"), 1);
}

TEST_F(HouseAdsTest, CancelledDownloadsClearTheBusyFlag) {
  struct Case {
    const char* name;
    AdMenuManager::StringDictionary houseAds;
    AdMenuManager::StringDictionary moreGames;
    int32_t number;
  };
  const std::string stalled = server_.url("/stall/3/ads/res.zip");
  // Each request stalls on /stall/3 so the download is still running when cancelled; number is
  // what stopAssignLoadDown is told to stop, 5000 matching the house-ad version and 0 for the
  // list.
  const Case cases[] = {
      // The house-ad archive of version 5000 goes with the images of More Games.
      {"house ads", {{"ENABLED", "1"}, {"VERSION", "5000"}, {"FILES", stalled}}, {}, 5000},
      {"list", {}, {{"VERSION", "9"}, {"LINKS", stalled}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdMenuManager* m = manager();
    m->setHouseADDic(c.houseAds);
    m->setMoreGamesDic(c.moreGames);
    m->startDownLoadResources();
    ASSERT_TRUE(m->isDownLoadStatus());
    // Cancelling must leave no unfinished request in the queue and clear the busy flag.
    m->stopAssignLoadDown(c.number);
    EXPECT_EQ(m->netWorkQueue().unfinishedCount(), 0u);
    EXPECT_FALSE(m->isDownLoadStatus());
    AdMenuManager::purgeSharedManager();
  }
}

// A server that sends two bytes a second never trips the stall limit; each
// request's limit on the whole ends it, the busy flag clears, and the menu
// repeats what is missing. The limits are shortened to a second here.
TEST_F(HouseAdsTest, SlowServersEndAtTheTotalTimeLimitAndFreeTheManager) {
  struct Case {
    const char* name;
    std::function<void(AdMenuManager&)> start;
    int statusAfter;    // getCustomAds once the request ended
    const char* again;  // what the menu asks for next: the configuration, or the archive again
    // Where the client logs why a request ended, the start of that line: it
    // must end with the limit set here, as the reply's default limit (32 s)
    // would also end the request within settle()'s wait.
    std::string endedLine;
  };
  // Both bodies are padded to 400 bytes or more, so at two bytes a second each would take over
  // three minutes, far past settle()'s wait.
  root_.write("lists/LinkInfo.plist", Value(Value::Dictionary{{"Version", 9}, {"Pad", std::string(400, 'x')}}).toXML());
  reply("<R><SETTINGS><HOUSEADS><ENABLED>0</ENABLED></HOUSEADS></SETTINGS></R>" + std::string(400, ' '));
  const Case cases[] = {
      {"configuration reply",
       [&](AdMenuManager& m) {
         // Pointing the package at /drip/2 makes the configuration request itself drip.
         usePackage(server_.url("/drip/2"));
         m.onStartLoadInfo();
       },
       0, "get.php",
       "AdMenuManager settingInfoFail: " + server_.url("/drip/2/api/get.php") + ": Operation timed out after "},
      {"house-ad archive",
       [&](AdMenuManager& m) {
         m.setHouseADDic({{"ENABLED", "1"}, {"VERSION", "7"}, {"FILES", server_.url("/drip/2/ads/res.zip")}});
         m.startDownLoadResources();
       },
       1, "res.zip", ""},
      {"more-games list",
       [&](AdMenuManager& m) {
         usePackage(server_.url("/drip/2"));
         m.setHouseADDic({{"ENABLED", "1"}});
         m.setMoreGamesDic({{"VERSION", "9"}, {"LINKS", server_.url("/drip/2/lists/LinkInfo.plist")}});
         m.startDownLoadResources();
       },
       0, "get.php", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdMenuManager* m = manager();
    // Every request gets a whole-request limit of one second, whatever the argument.
    m->setTimeLimit([](size_t) { return 1.0; });
    testsupport::LogCapture log;
    c.start(*m);
    ASSERT_TRUE(m->isDownLoadStatus());
    // While the request runs, getCustomAds reads -1.
    EXPECT_EQ(m->getCustomAds(), -1);
    // At two bytes a second the padded files would take minutes: settled
    // within settle()'s limit, the request ended at its own.
    settle();
    EXPECT_EQ(m->getCustomAds(), c.statusAfter);
    // Only the configuration case checks the log: exactly one line must name its address and end
    // with the one-second limit.
    if (!c.endedLine.empty()) {
      int ended = 0;
      for (const std::string& line : log.lines())
        ended += line.starts_with(c.endedLine) && line.ends_with("(limit for the whole request: 1 s)");
      EXPECT_EQ(ended, 1) << log.text();
    }
    // loadMenuAdSetting must send exactly one more request for what is missing; the loop polls
    // every 20 ms for up to 60 s and stops as soon as it arrives.
    const int asked = requestsFor(c.again);
    m->loadMenuAdSetting();
    EXPECT_TRUE(m->isDownLoadStatus());
    // A hang limit only: the request goes out at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (requestsFor(c.again) <= asked && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(requestsFor(c.again), asked + 1);
    AdMenuManager::purgeSharedManager();
  }
}

// ---------------------------------------------------------------------------
// More-games list and images

struct Resolution {
  // Points-to-pixels factor set before installing.
  float scale;
  // Chooses the tablet idiom over the phone one.
  bool tablet;
  // Folder that the saved list must end up in.
  const char* family;
  const char* png;  // what ".png" becomes
};
// Scale 1 on a phone keeps ".png"; scale 2 gives "-hd.png" on a phone and "-ipadhd.png" on a
// tablet.
const Resolution kResolutions[] = {
    {1, false, "iPhone", ".png"}, {2, false, "iPhone", "-hd.png"}, {2, true, "iPad", "-ipadhd.png"}};

class MoreGamesTest : public AdDownloadsTest {
 protected:
  // The documents folder is emptied so each resolution starts with no saved list or images;
  // removal errors are ignored.
  void use(const Resolution& r) {
    ccPointsToPixelsFactor = r.scale;
    platform::Device::configure(r.tablet ? platform::UserInterfaceIdiom::Pad : platform::UserInterfaceIdiom::Phone);
    png_ = r.png;
    std::error_code ignored;
    for (const auto& item : fs::directory_iterator(platform::Paths::documentsDirectory()))
      fs::remove_all(item, ignored);
  }
  // With "-hd.png", image("a") is "a-hd.png".
  std::string image(const std::string& stem) { return stem + png_; }
  // A list whose first game is marked new (or not).
  Value list(const Value& version, bool firstIsNew = true) {
    return Value(Value::Dictionary{
        {"Version", version},
        {"CopyDir", "MoreGames"},
        {"MoreGame",
         Value::Array{Value::Array{"GameA", "a.png", "", "com.x.a", server_.url("/pics/a.png"), firstIsNew},
                      Value::Array{"GameB", "b.png", "", "com.x.b", ""}, Value::Array{"GameC", "", "", "com.x.c", ""},
                      Value::Array{"GameD", "../evil.png", "", "com.x.d", ""}}}});
  }
  // The package gets the list and images for a and b, plus an evil image one level up that D's
  // name would reach.
  void packageList(const Value& list) {
    fs::create_directories(package_.file(AdMenuManager::moreGamesFamilyFolder()));
    ASSERT_TRUE(list.writeToFile(AdMenuManager::packageMoreGamesListPath()));
    package_.write("MoreGames/" + image("a"), "package a");
    package_.write("MoreGames/" + image("b"), "package b");
    package_.write("evil" + png_, "outside");
  }
  void savedList(const Value& list) {
    fs::create_directories(documents(AdMenuManager::moreGamesFamilyFolder()));
    ASSERT_TRUE(list.writeToFile(AdMenuManager::savedMoreGamesListPath()));
  }
  // Gives an empty Value when the saved list is missing or unreadable.
  static Value saved() {
    auto list = Value::fromFile(AdMenuManager::savedMoreGamesListPath());
    return list ? *list : Value();
  }

  std::string png_ = ".png";
};

// The first start copies the list and the images for the current resolution, writes nothing
// outside the documents folder, and logs the given line once.
TEST_F(MoreGamesTest, FirstStartInstallsTheListAndImagesForTheResolution) {
  for (const Resolution& r : kResolutions) {
    SCOPED_TRACE(r.png);
    use(r);
    packageList(list(3));
    testsupport::LogCapture log;
    manager()->onCopyAppFile();
    EXPECT_EQ(saved(), list(3));
    EXPECT_EQ(AdMenuManager::savedMoreGamesListPath(), documents(std::string(r.family) + "/LinkInfo.plist"));
    EXPECT_EQ(readAll(documents(image("a"))), "package a");
    EXPECT_EQ(readAll(documents(image("b"))), "package b");
    EXPECT_FALSE(fs::exists(platform::Paths::homeDirectory() + "/evil" + png_));
    EXPECT_EQ(log.count("图片名字为空"), 1);
  }
}

TEST_F(MoreGamesTest, OnlyANewerPackageListReplacesTheSavedOne) {
  struct Case {
    Value savedVersion;
    int packageVersion;
    bool replaced;
  };
  // The saved list has the player's cleared NEW flag and its own first image.
  const Case cases[] = {{3, 3, false}, {3, 4, true}, {"5", 3, false}};
  // An equal version keeps the saved list, a higher one replaces it, and a saved "5" given as a
  // string still beats a package 3.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packageVersion);
    use(kResolutions[0]);
    packageList(list(c.packageVersion));
    savedList(list(c.savedVersion, false));
    // A saved image of a that the replacement must overwrite or leave alone.
    std::ofstream(documents("a.png")) << "saved a";
    manager()->onCopyAppFile();
    EXPECT_EQ(saved(), c.replaced ? list(c.packageVersion) : list(c.savedVersion, false));
    EXPECT_EQ(readAll(documents("a.png")), c.replaced ? "package a" : "saved a");
    EXPECT_EQ(readAll(documents("b.png")), "package b");  // a missing image is always copied
  }
}

// The configuration names version 3, then 4, then 4 again; the count is cumulative, so only the
// first 4 fetches the list and the repeat finds it already saved.
TEST_F(MoreGamesTest, ServerListFetchedOnlyWhenNewer) {
  packageList(list(3));
  manager()->onCopyAppFile();
  fs::create_directories(root_.file("lists"));
  const Value served(Value::Dictionary{{"Version", 1}, {"MoreGame", Value::Array{Value::Array{"GameZ", "z.png"}}}});
  ASSERT_TRUE(served.writeToFile(root_.file("lists/LinkInfo.plist")));
  const std::string links = server_.url("/lists/LinkInfo.plist");
  struct Case {
    const char* version;
    int fetches;
  };
  for (const Case c : {Case{"3", 0}, Case{"4", 1}, Case{"4", 1}}) {
    SCOPED_TRACE(c.version);
    reply(platform::format("<R><SETTINGS><MOREGAMES><VERSION>%s</VERSION><LINKS>%s</LINKS></MOREGAMES></SETTINGS></R>",
                           c.version, links.c_str()));
    load();
    EXPECT_EQ(requestsFor("/lists/"), c.fetches);
  }
  // The saved list is the served one with its Version replaced by the configuration's "4", a
  // string.
  Value::Dictionary expected = served.asDictionary();
  expected["Version"] = "4";
  EXPECT_EQ(saved(), Value(expected));
}

// Plain text, an array instead of a dictionary, an error answer and a cut transfer must each leave
// the saved list byte for byte as it was.
TEST_F(MoreGamesTest, UnusableServerListKeepsTheSavedOne) {
  packageList(list(3));
  manager()->onCopyAppFile();
  const std::string before = readAll(AdMenuManager::savedMoreGamesListPath());
  testsupport::LogCapture log;
  root_.write("lists/text.plist", "hello, not a list");
  ASSERT_TRUE(Value(Value::Array{1, 2}).writeToFile(root_.file("lists/array.plist")));
  ASSERT_TRUE(list(9).writeToFile(root_.file("lists/LinkInfo.plist")));
  const char* const paths[] = {"/lists/text.plist", "/lists/array.plist", "/status/404/lists/LinkInfo.plist",
                               "/cut/20/lists/LinkInfo.plist"};
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    AdMenuManager* m = manager();
    m->setMoreGamesDic({{"VERSION", "9"}, {"LINKS", server_.url(path)}});
    m->onDownloadMoregamesFile();
    settle();
    EXPECT_EQ(readAll(AdMenuManager::savedMoreGamesListPath()), before);
  }
  // Across the four paths, the 404 is logged once by its status and the list failure line appears
  // twice.
  EXPECT_EQ(log.count("responseStatusCode: 404"), 1);
  EXPECT_EQ(log.count("AdMenuManager downLoadPlistFail"), 2);
}

// With a already present, b served, c answered 404 and d without an address, only b is downloaded;
// a is never requested.
TEST_F(MoreGamesTest, MissingImagesDownloadedAndCounted) {
  for (const Resolution& r : kResolutions) {
    SCOPED_TRACE(r.png);
    AdMenuManager::purgeSharedManager();
    use(r);
    savedList(Value(Value::Dictionary{
        {"Version", 3},
        {"MoreGame", Value::Array{Value::Array{"GameA", "a.png", "", "com.x.a", server_.url("/pics/a.png")},
                                  Value::Array{"GameB", "b.png", "", "com.x.b", server_.url("/pics.png/b.png")},
                                  Value::Array{"GameC", "c.png", "", "com.x.c", server_.url("/status/404/c.png")},
                                  Value::Array{"GameD", "d.png", "", "com.x.d", ""}}}}));
    std::ofstream(documents(image("a"))) << "present";
    // Both ".png" of the address get the suffix.
    root_.write("pics" + png_ + "/" + image("b"), "served b");
    RecordingScreen screen;
    AdMenuManager* m = manager();
    m->setDownLoadDelegate(&screen);
    testsupport::LogCapture log;
    ASSERT_TRUE(m->getMoreGamesStatus());
    m->onDownloadMoregamesResources();
    settle();
    EXPECT_EQ(readAll(documents(image("b"))), "served b");
    EXPECT_FALSE(fs::exists(documents(image("c"))));
    // Two images are now present, a and b, and the screen hears of one arrival.
    EXPECT_EQ(m->traverseImage(), 2);
    EXPECT_EQ(screen.imagesArrived, 1);
    EXPECT_EQ(log.count("AdMenuManager downLoadImageFail"), 1);
    EXPECT_EQ(requestsFor("/pics/a"), 0);
    EXPECT_TRUE(m->getMoreGamesStatus());  // four games, two images
    // The delegate is cleared before this screen goes out of scope at the end of the pass.
    m->setDownLoadDelegate(nullptr);
  }
}

// ---------------------------------------------------------------------------
// Link resolution

TEST_F(AdDownloadsTest, LinkAnswerReachesTheDelegate) {
  struct Case {
    const char* name;
    std::string base;
    std::string body;
    std::optional<std::string> answer;
  };
  // The body is the answer as it stands, an empty body gives an empty string, and an error page, a
  // closed port or no server address give no answer at all.
  const Case cases[] = {
      {"answer", server_.url(), "https://store.example/app?id=1", "https://store.example/app?id=1"},
      {"empty answer", server_.url(), "", ""},
      {"error page", server_.url("/status/404"), "", std::nullopt},
      {"server down", "http://127.0.0.1:" + std::to_string(testsupport::LoopbackHttpServer::closedPort()), "",
       std::nullopt},
      {"no server address", "", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    usePackage(c.base);
    reply(c.body);
    RecordingScreen screen;
    AdMenuManager* m = manager();
    m->setButtonLinkDelegate(&screen);
    // The blank in the link name is removed before the request, as the final count of requests
    // checks.
    m->requestUrlData("com.x.game one");
    settle();
    EXPECT_EQ(screen.links, (std::vector<std::optional<std::string>>{c.answer}));
  }
  // The link name loses its blanks (the three cases that reached the server).
  EXPECT_EQ(requestsFor("/api/get.php?id=DEVICE-1&link=com.x.gameone&code="), 3);
}

// Deaf overrides only linkMoreGamesUrl, not respondsTo, and must never be called; a screen deleted
// before its answer arrives must not be called either, and the manager's delegate ends up null.
TEST_F(AdDownloadsTest, LinkAnswerForAGoneOrDeafDelegateIsDropped) {
  reply("https://store.example/app");
  struct Deaf : DownLoadLayerDelegate {
    void linkMoreGamesUrl(const std::optional<std::string>&) override { ++calls; }
    int calls = 0;
  } deaf;
  AdMenuManager* m = manager();
  m->setButtonLinkDelegate(&deaf);
  m->requestUrlData("com.x.a");
  settle();
  EXPECT_EQ(deaf.calls, 0);
  auto screen = std::make_unique<RecordingScreen>();
  m->setButtonLinkDelegate(screen.get());
  m->requestUrlData("com.x.a");
  screen.reset();
  settle();
  EXPECT_EQ(m->buttonLinkDelegate(), nullptr);
  // Both link requests reached the server, though neither answer was delivered.
  EXPECT_EQ(requestsFor("link=com.x.a"), 2);
}

}  // namespace
