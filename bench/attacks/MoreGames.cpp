// The more-games list as an attacker's server can make it: the list is saved
// as it came (within its 1 MiB cap) and the More Games screen is built from
// it, with a button and a picture download for every game it shows, and each
// picture on the device turned into a texture.
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "AdMenuManager.h"
#include "BalsamiqLayerGlobals.h"
#include "CCDirector.h"
#include "CCScene.h"
#include "LoadAttack.h"
#include "MoreGamesLayer.h"
#include "platform/AutoreleasePool.h"
#include "platform/Bundle.h"
#include "platform/Paths.h"
#include "platform/TaskQueue.h"
#include "platform/UserDefaults.h"
#include "platform/Value.h"
#include "platform/headless/HeadlessDisplay.h"

namespace fs = std::filesystem;
using platform::Value;

namespace {

// The game's package, a home folder of the row's own and the screen kit's
// folders, as the app sets them up; the director on its headless surface.
void startTheApp() {
  attack::startDirector();
  platform::Paths::overrideRoot(attack::folder() + "/home");
  platform::UserDefaults::standardUserDefaults().reloadFromDisk();
  platform::Bundle::overrideResourcePath(std::string(QUORVIN_SOURCE_DIR) + "/Resources");
  BalsamiqLayerGlobals& globals = BalsamiqLayerGlobals::shared();
  globals.setBalsamiqCommonDir("UI-Common");
  globals.setBalsamiqRootDir("UI-Quorvin");
  globals.setBalsamiqConfigWithPropertyListFile("BalsamiqConfig.plist");
  fs::create_directories(platform::Paths::documentsDirectory() + "/" + AdMenuManager::moreGamesFamilyFolder());
}

// A list entry as the server writes one: name key, picture, (unused),
// identifier, picture address, NEW flag.
Value game(const std::string& stem, const std::string& address) {
  return Value::Array{"Game" + stem, stem + ".png", "", "com.plinvo." + stem, address, true};
}

void saveList(Value::Array games) {
  Value(Value::Dictionary{{"Version", 1}, {"CopyDir", "MoreGames"}, {"MoreGame", std::move(games)}})
      .writeToFile(AdMenuManager::savedMoreGamesListPath(), Value::Format::Binary);
}

// One frame of the director, 1/60 s after the last.
void frame() {
  static double clock = 0;
  platform::AutoreleasePool pool;
  clock += 1.0 / 60;
  platform::mainQueue().drain();
  platform::headless::tick(clock);
}

// More Games as the menu opens it: the screen built from the saved list, its
// first frame (where the picture downloads start) measured; then the rest of
// `frames` frames, whose drawing is the screen's own cost at any list (about
// 12 ms a frame on one core with the shipped list), for the peak.
void openMoreGames(int frames) {
  attack::measure([] {
    CCDirector* director = CCDirector::sharedDirector();
    director->runWithScene(MoreGamesLayer::scene().get());
    director->startAnimation();
    frame();
  });
  for (int i = 1; i < frames; ++i) frame();
}

// A 4096 x 2048 picture of one colour with a stripe of its own, written as
// the smallest PNG libpng makes of it (about 37 KB).
bool writeLargePicture(const std::string& path, int seed) {
  constexpr int kWidth = 4096, kHeight = 2048;
  std::vector<uint8_t> row(size_t(kWidth) * 4);
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    return false;
  }
  png_init_io(png, out);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool stripe = x / 16 == seed;
      uint8_t* p = &row[size_t(x) * 4];
      p[0] = stripe ? 255 : uint8_t(seed * 13);
      p[1] = uint8_t(y / 8);
      p[2] = 90;
      p[3] = 255;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(out) == 0;
}

}  // namespace

LOAD_ATTACK(
    MoreGamesLongList,
    "a saved more-games list of 7,000 games (994 KB): More Games built and drawn (CPU), then open for 240 frames") {
  startTheApp();
  // Every picture is missing and its address answers nothing: a spinner and a
  // download for every game the screen takes.
  Value::Array games;
  for (int g = 0; g < 7000; ++g) {
    const std::string stem = "games-" + std::to_string(10000 + g);
    games.push_back(game(stem, "http://127.0.0.1:1/pictures/" + stem + ".png"));
  }
  saveList(std::move(games));
  openMoreGames(240);
}

LOAD_ATTACK(MoreGamesLargePictures, "16 more games with distinct 4096x2048 pictures of 37 KB each, More Games open") {
  startTheApp();
  // The pictures lie where the client keeps those it downloaded.
  Value::Array games;
  for (int g = 0; g < 16; ++g) {
    const std::string stem = "large-" + std::to_string(g);
    games.push_back(game(stem, ""));
    writeLargePicture(platform::Paths::documentsDirectory() + "/" + AdMenuManager::resolutionName(stem + ".png"), g);
  }
  saveList(std::move(games));
  openMoreGames(10);
}
