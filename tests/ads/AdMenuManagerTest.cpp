// The configuration client against the loopback server: the request it sends,
// what the reply sets, and the failure paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "AdMenuManager.h"
#include "AdServerTestSupport.h"
#include "DeviceIdentifierFallback.h"
#include "StoreAppID.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Digest.h"
#include "platform/InterstitialAds.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "support/CpuTime.h"
#include "support/LogCapture.h"
#include "support/LogLineCheck.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"

namespace {

using platform::InterstitialAds;
using platform::UserDefaults;
using Query = std::vector<std::pair<std::string, std::string>>;

std::string percentDecoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A screen that answers downloadInfo: and records what it was told.
struct RecordingScreen : DownLoadLayerDelegate {
  bool respondsTo(Operation operation) const override { return operation == Operation::DownloadInfo; }
  void downloadInfo(int32_t kind) override { kinds.push_back(kind); }
  std::vector<int32_t> kinds;
};

class AdMenuManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.start(root_.path()));
    platform::mainQueue().setOwnerThread(std::this_thread::get_id());
    usePackage(server_.url());
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setString("DEVICE-1", "DEVICE_ID");
    defaults.setString("Quorvin Phone 1,1", "KEY_DEVICE_MODAL");
    defaults.setObject(platform::Value::Array{"en", "de"}, "AppleLanguages");
    InterstitialAds::shared().clearCalls();
    setStoreAppID(0);
    reply("<CONFIG/>");
  }
  void TearDown() override {
    AdMenuManager::purgeSharedManager();
    platform::Bundle::overrideResourcePath("");
    platform::Device::resetConfiguration();
  }

  // An app package whose Info.plist points the client at `baseAddress`.
  void usePackage(const std::string& baseAddress) { adstest::usePackagePointingAt(package_, baseAddress); }
  void reply(const std::string& xml) { root_.write("api/get.php", xml); }

  AdMenuManager* manager() {
    AdMenuManager* m = AdMenuManager::insert();
    m->setResourcesHook([this](AdMenuManager&) { ++resourceStarts_; });
    return m;
  }
  // Sends the configuration request and waits for its outcome.
  AdMenuManager* load() {
    AdMenuManager* m = manager();
    m->onStartLoadInfo();
    settle();
    return m;
  }
  void settle() {
    adstest::settle([this] { return manager(); });
  }
  // The query of the last request the server received, decoded.
  Query lastQuery() {
    const std::vector<std::string> lines = server_.requests();
    EXPECT_FALSE(lines.empty());
    Query query;
    if (lines.empty()) return query;
    const std::string& line = lines.back();
    EXPECT_EQ(line.rfind("/api/get.php?", 0), 0u) << line;
    std::string rest = line.substr(line.find('?') + 1);
    for (size_t start = 0; start <= rest.size();) {
      size_t end = rest.find('&', start);
      if (end == std::string::npos) end = rest.size();
      const std::string pair = rest.substr(start, end - start);
      const size_t equals = pair.find('=');
      query.emplace_back(pair.substr(0, equals),
                         equals == std::string::npos ? "" : percentDecoded(pair.substr(equals + 1)));
      start = end + 1;
    }
    return query;
  }
  static std::string valueOf(const Query& query, const std::string& key) {
    for (const auto& [k, v] : query)
      if (k == key) return v;
    return "<absent>";
  }
  std::vector<InterstitialAds::Call> homeScreenShows() {
    std::vector<InterstitialAds::Call> shows;
    for (const auto& call : InterstitialAds::shared().calls())
      if (call.operation == "showInterstitial") shows.push_back(call);
    return shows;
  }

  testsupport::ScopedAppHome home_;
  testsupport::TempDir root_;
  testsupport::TempDir package_;
  testsupport::LoopbackHttpServer server_;
  int resourceStarts_ = 0;
};

TEST_F(AdMenuManagerTest, RequestCarriesTheFourteenKeysInOrder) {
  struct Case {
    bool tablet;
    const char* interface;
    const char* screensize;
  };
  for (const Case c : {Case{false, "0", "640x960"}, Case{true, "1", "1536x2048"}}) {
    SCOPED_TRACE(c.interface);
    platform::Device::configure(c.tablet ? platform::UserInterfaceIdiom::Pad : platform::UserInterfaceIdiom::Phone);
    load();
    const Query query = lastQuery();
    std::vector<std::string> keys;
    for (const auto& [key, value] : query) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "uid", "device", "ios", "interface", "language", "app", "version",
                                              "code", "time", "action", "net", "screensize", "googlesdk"}));
    char today[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(today, sizeof today, "%Y-%m-%d", std::gmtime(&now));
    const Query expected = {{"id", "DEVICE-1"},
                            {"uid", UserDefaults::standardUserDefaults().stringForKey("UIDEVICE_STRING")},
                            {"device", "QuorvinPhone1,1"},  // the blanks removed
                            {"ios", "6.1"},
                            {"interface", c.interface},
                            {"language", "en"},
                            {"app", "com.plinvo.quorvin"},
                            {"version", "1.0"},
                            {"code", platform::md5Hex("qv7c2Lx"
                                                      "DEVICE-1")},
                            {"time", today},
                            {"action", c.tablet ? "2" : "1"},
                            {"net", "1"},
                            {"screensize", c.screensize},
                            {"googlesdk", "1"}};
    EXPECT_EQ(query, expected);
  }
}

TEST_F(AdMenuManagerTest, ValuesLoseTheirBlanksAndCannotAddKeys) {
  UserDefaults::standardUserDefaults().setString("a&b c=d?e#f", "DEVICE_ID");
  UserDefaults::standardUserDefaults().setString("Phone &net=0", "KEY_DEVICE_MODAL");
  AdMenuManager* m = load();
  const Query query = lastQuery();
  EXPECT_EQ(query.size(), 14u);
  EXPECT_EQ(valueOf(query, "id"), "a&bc=d?e#f");
  EXPECT_EQ(valueOf(query, "device"), "Phone&net=0");
  EXPECT_EQ(valueOf(query, "net"), "1");
  // The check code is of the device id as stored.
  EXPECT_EQ(valueOf(query, "code"), platform::md5Hex("qv7c2Lxa&b c=d?e#f"));
  EXPECT_EQ(m->getCheckcode(), valueOf(query, "code"));
  EXPECT_EQ(m->getCheckcode().size(), 32u);
}

TEST_F(AdMenuManagerTest, RequestCounterGrowsAcrossRequestsAndRestarts) {
  load();
  EXPECT_EQ(valueOf(lastQuery(), "action"), "1");
  usePackage(server_.url("/status/500"));  // an answered failure counts too
  load();
  ASSERT_TRUE(UserDefaults::standardUserDefaults().synchronize());
  // A new run of the app.
  AdMenuManager::purgeSharedManager();
  UserDefaults::standardUserDefaults().reloadFromDisk();
  usePackage(server_.url());
  load();
  EXPECT_EQ(valueOf(lastQuery(), "action"), "3");
}

TEST_F(AdMenuManagerTest, SecondDeviceIdentifierBySystemVersionMadeOnce) {
  struct Case {
    const char* version;
    bool vendor;
  };
  for (const Case c : {Case{"6.0", false}, Case{"6.0.1", true}, Case{"6.1", true}, Case{"5.1.1", false}}) {
    SCOPED_TRACE(c.version);
    UserDefaults::standardUserDefaults().removeObjectForKey("UIDEVICE_STRING");
    platform::Device::configure(platform::DeviceConfig{false, {}, c.version, {}});
    load();
    const std::string expected = c.vendor ? platform::Device::identifierForVendor() : deviceIdentifierFallback();
    EXPECT_EQ(valueOf(lastQuery(), "uid"), expected);
    platform::Device::configure(platform::DeviceConfig{false, {}, c.vendor ? "6.0" : "7.0", {}});
    load();
    EXPECT_EQ(valueOf(lastQuery(), "uid"), expected);
  }
  EXPECT_EQ(deviceIdentifierFallback().size(), 32u);
  EXPECT_NE(deviceIdentifierFallback(), platform::Device::identifierForVendor());
}

TEST_F(AdMenuManagerTest, BusyClientIgnoresTheMenuAndAnswersMinusOne) {
  // A first reply leaves the interstitial pop-up due (no screen to tell yet).
  reply("<R><SETTINGS><HOUSEADS><STATUS>2</STATUS></HOUSEADS></SETTINGS></R>");
  AdMenuManager* m = load();
  ASSERT_TRUE(m->isPopCustomAd());
  RecordingScreen screen;
  m->setDownLoadDelegate(&screen);
  usePackage(server_.url("/stall/1"));
  m->onStartLoadInfo();
  EXPECT_TRUE(m->isDownLoadStatus());
  EXPECT_EQ(m->getCustomAds(), -1);
  m->loadMenuAdSetting();
  EXPECT_TRUE(screen.kinds.empty());  // not even the pop-up report
  settle();
  EXPECT_EQ(server_.requests().size(), 2u);
  EXPECT_EQ(m->getCustomAds(), -1);  // no ENABLED received: house ads off
  m->setDownLoadDelegate(nullptr);
}

TEST_F(AdMenuManagerTest, BannerUnitsFillSlotsAcrossReplies) {
  reply(
      "<R><ADS><MODE>1</MODE><MODE>2</MODE><REFRESHRATE><SUCCESSFUL>30</SUCCESSFUL><FAIL>10</FAIL></REFRESHRATE>"
      "<ADMOB><A>unit-a</A><B>unit-b</B></ADMOB></ADS></R>");
  AdMenuManager* m = manager();
  EXPECT_EQ(m->ADMobDic().at("0"), "quorvin-placeholder-banner-unit");
  load();
  EXPECT_EQ(m->AdMobCountID(), 3);
  reply("<R><ADS><ADMOB><A>unit-c</A><B>unit-d</B></ADMOB></ADS></R>");
  load();
  EXPECT_EQ(m->AdMobCountID(), 5);
  EXPECT_EQ(m->ADMobDic(), (AdMenuManager::StringDictionary{{"MODE", "2"},
                                                            {"SUCCESSFUL", "30"},
                                                            {"FAIL", "10"},
                                                            {"0", "unit-a"},
                                                            {"1", "unit-b"},
                                                            {"2", "unit-c"},
                                                            {"3", "unit-d"}}));
}

// A reply of many ADS and MODE elements within the reply cap: each ADS used to
// look up every MODE again, work that grew with the square of the reply. The
// processor time of reading eight times as many sections grows about eight
// times, sixty-four when the work grows with the square (about forty-five
// measured, the small reply's work then fitting the caches better): the bound,
// twenty, lies more than twice away from each. Load on the machine makes some
// readings dearer (shared caches, memory bandwidth), and so do the first
// readings of a process under the address sanitizer (its allocator faults in
// fresh memory until its quarantine is full): the two sizes are read in turn,
// so that such a change falls on both, and the least reading of each counts.
TEST_F(AdMenuManagerTest, RepliesOfManySectionsAreReadInLinearTime) {
  AdMenuManager* m = manager();
  m->setResourcesHook([](AdMenuManager&) {});
  // `sections` ADS elements and as many MODE elements, the last "9".
  const auto replyOf = [](int sections) {
    std::string body = "<R>";
    for (int i = 0; i < sections; ++i) body += "<ADS/>";
    body += "<ADS><REFRESHRATE><MODE>rate</MODE></REFRESHRATE></ADS><ADS/>";
    for (int i = sections - 1; i >= 0; --i) body += "<MODE>" + std::to_string(9 - i % 10) + "</MODE>";
    body += "</R>";
    EXPECT_LT(body.size(), platform::HttpLimits::kReply);
    platform::HttpResult result;
    result.succeeded = true;
    result.status = 200;
    result.body = body;
    return result;
  };
  const auto reading = [m](const platform::HttpResult& result) {
    const auto spent = testsupport::threadCpuTimeOf([&] { m->settingInfoFinish(result); });
    // The last MODE of the reply, as from every ADS element in turn.
    EXPECT_EQ(m->ADMobDic().at("MODE"), "9");
    return spent;
  };
  constexpr int kSections = 250;
  const platform::HttpResult some = replyOf(kSections);
  const platform::HttpResult eightTimes = replyOf(8 * kSections);
  auto leastOfSome = std::chrono::nanoseconds::max();
  auto leastOfEightTimes = std::chrono::nanoseconds::max();
  for (int round = 0; round < 10; ++round) {
    leastOfSome = std::min(leastOfSome, reading(some));
    leastOfEightTimes = std::min(leastOfEightTimes, reading(eightTimes));
  }
  RecordProperty("growth",
                 platform::format("%.2f", static_cast<double>(leastOfEightTimes.count()) / leastOfSome.count()));
  EXPECT_LT(leastOfEightTimes, 20 * leastOfSome) << kSections << " sections: " << leastOfSome.count() << " ns, "
                                                 << 8 * kSections << ": " << leastOfEightTimes.count() << " ns";
}

// An element with thousands of attributes would hold libxml2 for seconds (it
// compares them pair by pair): the reply is refused before it is parsed, and
// the handler goes on with the settings it had.
TEST_F(AdMenuManagerTest, ReplyElementsWithThousandsOfAttributesAreRefusedBeforeParsing) {
  AdMenuManager* m = manager();
  m->setResourcesHook([](AdMenuManager&) {});
  platform::HttpResult result;
  result.succeeded = true;
  result.status = 200;
  for (int attributes : {64, 6000}) {
    SCOPED_TRACE(attributes);
    std::string body = "<R";
    for (int i = 0; i < attributes; ++i) body += platform::format(" a%d=''", i);
    body += "><ADS><MODE>" + std::to_string(attributes) + "</MODE></ADS></R>";
    ASSERT_LT(body.size(), platform::HttpLimits::kReply);
    result.body = body;
    testsupport::LogCapture log;
    const auto spent = testsupport::threadCpuTimeOf([&] { m->settingInfoFinish(result); });
    EXPECT_LT(spent, std::chrono::milliseconds(500));
    const bool refused = attributes > 64;
    EXPECT_EQ(log.contains("AdMenuManager settingInfoFinish: the reply has an element with more than 64 attributes"),
              refused);
    EXPECT_EQ(m->ADMobDic().at("MODE"), "64");  // the refused reply changed nothing
  }
}

TEST_F(AdMenuManagerTest, ReplySettingsAndStartPopUpByStatus) {
  struct Case {
    const char* status;
    bool popUpStillDue;
    std::vector<int32_t> told;
  };
  const Case cases[] = {{"0", false, {}}, {"2", false, {2}}, {"1", true, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    AdMenuManager::purgeSharedManager();
    InterstitialAds::shared().clearCalls();
    reply(std::string("<R><SETTINGS><HOUSEADS><ENABLED>1</ENABLED><STATUS>") + c.status +
          "12</STATUS><CHARTBOOSTID>cb-id</CHARTBOOSTID><CHARTBOOSTSIGNATURE>cb-sig</CHARTBOOSTSIGNATURE>"
          "</HOUSEADS><MOREGAMES><VERSION>4</VERSION><LINKS>http://x/list</LINKS></MOREGAMES></SETTINGS>"
          "<RATEID>123456</RATEID><LINK>http://x/app</LINK><LATESTVERSION>2.0</LATESTVERSION></R>");
    RecordingScreen screen;
    std::string latest;
    AdMenuManager* m = manager();
    m->setDownLoadDelegate(&screen);
    m->setLatestVersionHook([&](const std::string& text) { latest = text; });
    const int before = resourceStarts_;
    load();
    EXPECT_EQ(m->isPopCustomAd(), c.popUpStillDue);
    EXPECT_EQ(screen.kinds, c.told);
    EXPECT_EQ(m->getHouseAdSetting(1), c.status[0] - '0');
    EXPECT_EQ(m->getHouseAdSetting(3), 2);
    EXPECT_EQ(m->getHouseAdSetting(4), 0);
    EXPECT_TRUE(m->houseAdsSetting());
    EXPECT_EQ(m->moreGamesDic().at("LINKS"), "http://x/list");
    EXPECT_EQ(storeAppID(), 123456);
    EXPECT_EQ(m->updateVersionsURL(), "http://x/app");
    EXPECT_EQ(latest, "2.0");
    EXPECT_EQ(InterstitialAds::shared().calls(), (std::vector<InterstitialAds::Call>{{"start", {"cb-id", "cb-sig"}}}));
    EXPECT_EQ(resourceStarts_, before + 1);
    m->setDownLoadDelegate(nullptr);
  }
}

TEST_F(AdMenuManagerTest, FailedRequestShowsTheHomeScreenInterstitialOncePerRun) {
  const std::string cases[] = {
      "http://127.0.0.1:" + std::to_string(testsupport::LoopbackHttpServer::closedPort()),  // server down
      "",                                                                                   // the shipped setting
      server_.url("/cut/10"),                                                               // reply cut short
  };
  for (const std::string& base : cases) {
    SCOPED_TRACE(base);
    AdMenuManager::purgeSharedManager();
    InterstitialAds::shared().clearCalls();
    usePackage(base);
    reply("<R><SETTINGS><HOUSEADS><ENABLED>1</ENABLED></HOUSEADS></SETTINGS></R>");
    testsupport::LogCapture log;
    const size_t requestsBefore = server_.requests().size();
    AdMenuManager* m = load();
    m->setCustomAdsStatus(1);
    load();
    EXPECT_EQ(InterstitialAds::shared().calls(),
              (std::vector<InterstitialAds::Call>{
                  {"start", {"quorvin-placeholder-app-id", "quorvin-placeholder-app-signature"}},
                  {"showInterstitial", {"Home Screen"}}}));
    // A line for each failed attempt; that no server is set, once.
    EXPECT_EQ(log.countContaining("AdMenuManager settingInfoFail"), base.empty() ? 1 : 2);
    EXPECT_EQ(m->showAdsSetting(), "220");
    EXPECT_EQ(m->CustomAdsStatus(), 0);
    EXPECT_TRUE(m->isAlradyShowStartupAds());
    EXPECT_TRUE(m->houseADDic().empty());
    EXPECT_EQ(resourceStarts_, 0);
    if (base.empty()) {
      EXPECT_EQ(server_.requests().size(), requestsBefore);  // no traffic at all
    }
    EXPECT_FALSE(log.contains("qv7c2Lx"));  // the check prefix is never logged
  }
}

// A request that gets no usable answer leaves one line, which names the
// address asked for and why, so that a wrong address reads unlike a server
// that is down. The address is outside input: its query (the device's
// identifiers) and its user information (a password) are left out, in every
// shape an "@" could mark it, also when the address is refused before any
// request; each control character (C0, DEL, C1), U+2028 and U+2029 shows
// escaped; and a long one is cut after escaping. (A BaseURL cannot hold bytes
// outside UTF-8: the package's property-list readers refuse them.)
TEST_F(AdMenuManagerTest, FailedRequestLogsOneLineWithTheAddressAndTheReason) {
  const std::string closed = "http://127.0.0.1:" + std::to_string(testsupport::LoopbackHttpServer::closedPort());
  const std::string closedWithUser = "http://kim:s3cr3t@" + closed.substr(7);
  root_.write("big/api/get.php", "<R>" + std::string(70 * 1024, ' ') + "</R>");
  struct Case {
    std::string name;
    std::string base;
    std::string line;    // what the one line starts with
    std::string also{};  // what else it holds
  };
  const std::string fail = "AdMenuManager settingInfoFail: ";
  std::vector<Case> cases = {
      {"ftp", "ftp://127.0.0.1", fail + "ftp://127.0.0.1/api/get.php: not an http or https"},
      {"file", "file:///tmp", fail + "file:///tmp/api/get.php: not an http or https"},
      {"malformed", "http://127.0.0.1:99999",
       fail + "http://127.0.0.1:99999/api/get.php: URL using bad/illegal format"},
      {"closed port", closed, fail + closed + "/api/get.php: Failed to connect"},
      {"reply over the cap", server_.url("/big"),
       fail + server_.url("/big") + "/api/get.php: answer larger than 65536 bytes"},
      {"error status", server_.url("/status/503"),
       "AdMenuManager settingInfoFinish: " + server_.url("/status/503") + "/api/get.php: status 503"},
      {"the shipped setting", "", fail + "no configuration server is set"},
      {"user and password", closedWithUser, fail + "http://…@" + closed.substr(7) + "/api/get.php: Failed to connect"},
      {"@ in the user name and the path", "http://kim@home:s3cr3t@" + closed.substr(7) + "/x@y",
       fail + "http://…@y/api/get.php: "},
      {"user and password after one slash", "http:/kim:s3cr3t@" + closed.substr(7),
       fail + "http:/…@" + closed.substr(7) + "/api/get.php: not an http or https address"},
      {"user and password with a slash", "http://kim:s3cr3t/x@" + closed.substr(7),
       fail + "http://…@" + closed.substr(7) + "/api/get.php: "},
      {"user and password before a fragment mark", "http://kim:s3cr3t#x@" + closed.substr(7), fail + "http://…: "},
      {"user and password with a slash, no scheme", "kim:s3cr3t/x@" + closed.substr(7),
       fail + "…@" + closed.substr(7) + "/api/get.php: not an http or https address"},
      {"user and password, error status", "http://kim:s3cr3t@" + server_.url("/status/503").substr(7),
       "AdMenuManager settingInfoFinish: http://…@" + server_.url("/status/503").substr(7) +
           "/api/get.php: status 503"},
      {"user and password, no scheme", "kim:s3cr3t@127.0.0.1/x",
       fail + "…@127.0.0.1/x/api/get.php: not an http or https"},
      {"newline", closed + "/a\nb", fail + closed + "/a\\nb/api/get.php: "},
      {"carriage return", closed + "/a\rb", fail + closed + "/a\\rb/api/get.php: "},
      {"tab", closed + "/a\tb", fail + closed + "/a\\tb/api/get.php: "},
      {"escape sequence", closed + "/a\x1b[2J\x1b]0;title\ab",
       fail + closed + "/a\\x1b[2J\\x1b]0;title\\x07b/api/get.php: "},
      {"delete and backslash", closed + "/a\x7f\\nb", fail + closed + "/a\\x7f\\\\nb/api/get.php: "},
      // (The client takes the blanks out of the address.)
      {"C1 next line and U+2028 before a line of its own", closed + "/a\xc2\x85Quorvin:x\xe2\x80\xa8Quorvin:y",
       fail + closed + "/a\\u0085Quorvin:x\\u2028Quorvin:y/api/get.php: "},
      {"C1 control sequence introducer",
       closed + "/a\xc2\x9b"
                "2Jb",
       fail + closed + "/a\\u009b2Jb/api/get.php: "},
      {"paragraph separator", closed + "/a\xe2\x80\xa9Quorvin:y", fail + closed + "/a\\u2029Quorvin:y/api/get.php: "},
      {"300 ESC bytes", closed + "/" + std::string(300, '\x1b'), fail + closed + "/\\x1b\\x1b\\x1b",
       platform::format("…(cut, %zu bytes): ", closed.size() + 313)},
      {"100,000 characters", closed + "/" + std::string(100000, 'a'), fail + closed + "/" + std::string(100, 'a'),
       platform::format("…(cut, %zu bytes): Failed to connect", closed.size() + 100013)},
  };
  // Long addresses of three-byte characters, one byte further each time: a
  // cut after a fixed count of bytes splits a character in two of them.
  for (const std::string pad : {"", "a", "aa"}) {
    std::string base = closed + "/" + pad;
    for (int i = 0; i < 34000; ++i) base += "€";
    cases.push_back({"100,000 bytes of € after " + std::to_string(pad.size()), base, fail + closed + "/" + pad + "€€€",
                     platform::format("…(cut, %zu bytes): ", base.size() + 12)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdMenuManager::purgeSharedManager();
    adstest::usePackagePointingAt(package_, c.base, platform::Value::Format::Binary);
    testsupport::LogCapture log;
    load();
    std::vector<std::string> lines;
    for (const std::string& line : log.lines()) {
      if (line.starts_with("AdMenuManager settingInfo")) lines.push_back(line);
      // Each captured line is one line of the log and leaves the terminal as it was.
      EXPECT_EQ(testsupport::logLineFault(line), "") << line.substr(0, 300);
    }
    ASSERT_EQ(lines.size(), 1u) << log.text().substr(0, 2000);
    const std::string& line = lines[0];
    EXPECT_TRUE(line.starts_with(c.line)) << line.substr(0, 2000);
    EXPECT_NE(line.find(c.also), std::string::npos) << line.substr(0, 2000);
    EXPECT_LT(line.size(), 512u);
    EXPECT_EQ(line.find_first_of("?#"), std::string::npos) << line.substr(0, 2000);
    for (const char* secret : {"DEVICE-1", "kim", "s3cr3t"})
      EXPECT_FALSE(log.contains(secret)) << log.text().substr(0, 2000);
  }
}

TEST_F(AdMenuManagerTest, OversizedReplyTakesTheFailurePath) {
  reply("<R><SETTINGS><HOUSEADS><ENABLED>1</ENABLED></HOUSEADS></SETTINGS>" + std::string(70 * 1024, ' ') + "</R>");
  AdMenuManager* m = load();
  EXPECT_EQ(homeScreenShows().size(), 1u);
  EXPECT_TRUE(m->houseADDic().empty());
}

TEST_F(AdMenuManagerTest, UnusableReplyChangesNoSettingYetStartsTheRest) {
  const std::string good =
      "<R><SETTINGS><HOUSEADS><ENABLED>1</ENABLED><STATUS>1</STATUS><CHARTBOOSTID>i</CHARTBOOSTID>"
      "<CHARTBOOSTSIGNATURE>s</CHARTBOOSTSIGNATURE></HOUSEADS></SETTINGS><ADS><ADMOB><A>u</A></ADMOB></ADS></R>";
  struct Case {
    const char* name;
    std::string base;
    std::string body;
  };
  const Case cases[] = {
      {"status 500", "/status/500", good + "<!-- not read -->"},
      {"status 404", "/status/404", good},
      {"not well-formed", "", "<R><SETTINGS><HOUSEADS><ENABLED>0</ENABLED></HOUSEADS>"},
      {"declares a document type", "",
       "<!DOCTYPE R [<!ENTITY e \"0\">]><R><SETTINGS><HOUSEADS><ENABLED>&e;</ENABLED></HOUSEADS></SETTINGS></R>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdMenuManager::purgeSharedManager();
    usePackage(server_.url());
    reply(good);
    AdMenuManager* m = load();
    const auto houseAds = m->houseADDic();
    const auto banners = m->ADMobDic();
    InterstitialAds::shared().clearCalls();
    resourceStarts_ = 0;
    usePackage(server_.url(c.base));
    reply(c.body);
    load();
    EXPECT_EQ(m->houseADDic(), houseAds);
    EXPECT_EQ(m->ADMobDic(), banners);
    EXPECT_EQ(m->AdMobCountID(), 2);
    EXPECT_TRUE(m->houseAdsSetting());
    EXPECT_EQ(InterstitialAds::shared().calls(), (std::vector<InterstitialAds::Call>{{"start", {"i", "s"}}}));
    EXPECT_EQ(resourceStarts_, 1);
    EXPECT_FALSE(m->isAlradyShowStartupAds());
  }
}

TEST_F(AdMenuManagerTest, EmptyReplyOnlyClearsTheBusyFlag) {
  reply("");
  AdMenuManager* m = load();
  EXPECT_EQ(resourceStarts_, 0);
  EXPECT_TRUE(InterstitialAds::shared().calls().empty());
  EXPECT_EQ(m->showAdsSetting(), "");
}

TEST_F(AdMenuManagerTest, DelegateThatGoesAwayIsCleared) {
  reply("<R><SETTINGS><HOUSEADS><STATUS>2</STATUS></HOUSEADS></SETTINGS></R>");
  AdMenuManager* m = manager();
  auto screen = std::make_unique<RecordingScreen>();
  m->setDownLoadDelegate(screen.get());
  m->setButtonLinkDelegate(screen.get());
  RecordingScreen other;
  screen.reset();
  EXPECT_EQ(m->downLoadDelegate(), nullptr);
  EXPECT_EQ(m->buttonLinkDelegate(), nullptr);
  m->setDownLoadDelegate(&other);
  { RecordingScreen passing; }  // not the delegate: leaves it alone
  EXPECT_EQ(m->downLoadDelegate(), &other);
  load();
  EXPECT_EQ(other.kinds, (std::vector<int32_t>{2}));
  m->setDownLoadDelegate(nullptr);
}

TEST_F(AdMenuManagerTest, StopAssignLoadDownCancelsByRequestNumber) {
  usePackage(server_.url("/stall/1"));
  AdMenuManager* m = manager();
  m->onStartLoadInfo();
  m->stopAssignLoadDown(5000);
  EXPECT_EQ(m->netWorkQueue().unfinishedCount(), 1u);
  m->stopAssignLoadDown(0);
  EXPECT_EQ(m->netWorkQueue().unfinishedCount(), 0u);
}

}  // namespace
