/*
 * Gives the test set-up screen and its package. The subclass logs each hook it is handed, prefixed
 * with kLogPrefix. A file-level pointer tracks the screen made last so commands can reach it.
 * preparePackage rebuilds a package directory from the game's resources and the fixture layouts,
 * then points the bundle and the screen kit at it. releasePackage undoes that pointing and drops
 * cached paths, so it belongs after every screen built from the package is gone.
 */
#include "MatchSetupScreen.h"

#include <filesystem>
#include <fstream>

#include "BalsamiqLayerGlobals.h"
#include "CCLabelFX/CCShadowLabel.h"
#include "Support/CCFileUtils.h"
#include "platform/Bundle.h"
#include "platform/Log.h"

OBJECT_DEFINE_CLASS(MatchSetupSettingLayer, GameSettingLayer)

namespace fs = std::filesystem;

namespace {

// Set by init and cleared only by the destructor of the screen it still names.
MatchSetupSettingLayer* currentScreen = nullptr;

void record(const std::string& event) { platform::logLine(MatchSetupSettingLayer::kLogPrefix + event); }

// Receives the match once the game runs.
struct GameRecorder : GameMatchManagerDelegate {
  void onMatchFound() override {}
  void onUserCancleMatch() override {}
  void onUserInviteMatch() override {}
  void onPlayerConnected(const std::string&) override {}
  void onPlayerDisconnected(const std::string&) override { record("game disconnected"); }
  void onReceivedData(const std::vector<uint8_t>& data, const std::string&) override {
    record("game received " + std::string(data.begin(), data.end()));
  }
};

// Packs the 32-bit code into four characters, most significant byte first, so 0x41424344 gives
// "ABCD"; zero bytes stay in the string as NUL characters.
std::string codeText(int32_t code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>((code >> shift) & 0xff);
  return text;
}

}  // namespace

MatchSetupSettingLayer* MatchSetupSettingLayer::current() { return currentScreen; }

bool MatchSetupSettingLayer::init() {
  // Set before the base init runs, so current() already returns this screen while the base builds
  // it.
  currentScreen = this;
  return GameSettingLayer::init();
}

MatchSetupSettingLayer::~MatchSetupSettingLayer() {
  // A screen made later keeps its pointer when an older one is destroyed.
  if (currentScreen == this) currentScreen = nullptr;
}

void MatchSetupSettingLayer::startGame() {
  const PlayerInfo& one = gameInfo_.playerInfos[0];
  const PlayerInfo& two = gameInfo_.playerInfos[1];
  record(platform::format("startGame types %d %d themes %d %d names %s|%s first %s", one.playerType, two.playerType,
                          one.playerThemeID, two.playerThemeID, one.name().c_str(), two.name().c_str(),
                          codeText(gameInfo_.exchangeModal).c_str()));
}

GameMatchManagerDelegate* MatchSetupSettingLayer::matchDelegate() {
  // One function-local recorder is shared by every screen and lives for the whole process, so the
  // manager may keep the pointer after the screen that returned it is gone.
  static GameRecorder recorder;
  return &recorder;
}

void MatchSetupSettingLayer::onLabelCreated(CCShadowLabel* label, const std::optional<std::string>& name) {
  // rfind at position 0 is a prefix test. Unnamed labels and names not starting with "Alert" are
  // not logged, but every label still reaches the base.
  if (name && name->rfind("Alert", 0) == 0) record("alert label " + *name);
  GameSettingLayer::onLabelCreated(label, name);
}

void MatchSetupSettingLayer::logSeatLabels() const { record("labels " + seatLabelText(0) + "|" + seatLabelText(1)); }

namespace matchsetup {

std::string preparePackage(const std::string& dir, int version) {
  const fs::path resources = fs::path(QUORVIN_SOURCE_DIR) / "Resources";
  const fs::path package = fs::path(dir) / "package";
  // Clearing first keeps files from an earlier run out of the new copy.
  fs::remove_all(package);
  fs::create_directories(package);
  // A copy: the bundle finds nothing that lies outside its package.
  fs::copy(resources, package, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::copy(fs::path(QUORVIN_SOURCE_DIR) / "tests/data/matchsetup", package / "UI-MatchSetup",
           fs::copy_options::recursive);
  // The package names the executable after the program, so the set-up screen
  // is found by its name.
  std::ifstream in(package / "Info.plist");
  std::string info{std::istreambuf_iterator<char>(in), {}};
  in.close();
  const std::string executable = "<key>CFBundleExecutable</key>\n\t<string>Quorvin</string>";
  // When this exact text, whitespace included, is absent, Info.plist is written back unchanged.
  if (size_t at = info.find(executable); at != std::string::npos)
    info.replace(at, executable.size(), "<key>CFBundleExecutable</key>\n\t<string>MatchSetup</string>");
  fs::remove(package / "Info.plist");
  std::ofstream(package / "Info.plist") << info;
  std::ofstream(package / "RemoteConnectionVersion.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>"
      << "MatchSetup"
      << "</key>\n\t<integer>" << version << "</integer>\n</dict>\n</plist>\n";
  platform::Bundle::overrideResourcePath(package.string());
  BalsamiqLayerGlobals& globals = BalsamiqLayerGlobals::shared();
  // Reset before the folders are set, so no setting from an earlier package survives.
  globals.reset();
  globals.setBalsamiqCommonDir("UI-Common");
  globals.setBalsamiqRootDir("UI-Quorvin");
  globals.setBalsamiqSelectDir("UI-MatchSetup");
  globals.setBalsamiqConfigWithPropertyListFile("BalsamiqConfig.plist");
  return package.string();
}

void releasePackage() {
  // Mirrors the last steps of preparePackage in reverse.
  BalsamiqLayerGlobals::shared().reset();
  // Paths found in the package go with it.
  CCFileUtils::sharedFileUtils()->purgeCachedEntries();
  platform::Bundle::overrideResourcePath("");
}

}  // namespace matchsetup
