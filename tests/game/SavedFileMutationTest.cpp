// A saved game and a user-defaults file written by the game, then damaged in
// every way a bounded run can try: every truncation, every single-bit flip and
// every byte set to 0x00 and to 0xFF, and a fixed-seed set of flips at several
// places at once. Each damaged file is read or refused without a crash, and a
// refused one leaves the game as it was and its bytes on disk.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "GameSound.h"
#include "LudoRecordingScreen.h"
#include "ReadWritRecord.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// The damaged copies of `original`, in a fixed order.
std::vector<Bytes> mutationsOf(const Bytes& original) {
  std::vector<Bytes> out;
  for (size_t n = 0; n < original.size(); ++n) out.emplace_back(original.begin(), original.begin() + long(n));
  for (size_t at = 0; at < original.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      out.push_back(original);
      out.back()[at] ^= static_cast<uint8_t>(1 << bit);
    }
    for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}}) {
      if (original[at] == value) continue;
      out.push_back(original);
      out.back()[at] = value;
    }
  }
  std::mt19937 random(20261214);
  std::uniform_int_distribution<size_t> place(0, original.size() - 1), count(2, 6);
  std::uniform_int_distribution<int> bit(0, 7);
  for (int i = 0; i < 2000; ++i) {
    Bytes damaged = original;
    std::set<size_t> places;
    for (size_t k = count(random); places.size() < k;) places.insert(place(random));
    for (size_t at : places) damaged[at] ^= static_cast<uint8_t>(1 << bit(random));
    out.push_back(std::move(damaged));
  }
  return out;
}

// Written plainly: the atomic writer's flushes would make thousands of files slow.
void writePlainly(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes fileBytes(const std::string& path) {
  auto bytes = platform::readFileBytes(path);
  return bytes ? *bytes : Bytes{};
}

class SavedFileMutation : public ::testing::Test {
 protected:
  LudoPlayerController& controller = *LudoPlayerController::instance();
  LudoController& rules = *LudoController::instance();
  LudoRecordingScreen screen;
  testsupport::ScopedAppHome home;
  testsupport::LogCapture log;

  void TearDown() override {
    controller.setLayerDelegate(nullptr);
    GameSound::resetSwitches();
  }

  // Everything the game shows of a loaded game.
  struct Snapshot {
    LudoSaveRecord record;
    std::vector<int> movable;
    std::array<uint8_t, GameInfo::kByteSize> seats{};
    int firstSeat = 0;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot snapshot() const {
    Snapshot s{rules.saveData(), screen.movable, {}, controller.firstSeat()};
    controller.currentGameInfo().writeTo(s.seats.data());
    return s;
  }
};

}  // namespace

TEST_F(SavedFileMutation, DamagedSavedGamesLoadOrLeaveTheGameAsItWas) {
  // A game of two people and a computer, saved with a 6 in hand.
  ASSERT_TRUE(controller.gameStartWith(makeSeats({1, 2, 0, 1}, 3), &screen));
  controller.onUserDicePoint(6);
  controller.onUserSelectChess(241);
  controller.onUserDicePoint(4);
  controller.onUserSelectChess(241);
  controller.onUserDicePoint(6);
  ASSERT_TRUE(controller.saveGameData());
  const std::string path = ReadWritRecord::instance()->saveCurBoardFilePath();
  const Bytes original = fileBytes(path);
  ASSERT_GT(original.size(), 432u);
  ASSERT_TRUE(controller.loadGameData());
  const Snapshot loaded = snapshot();

  size_t refused = 0, accepted = 0;
  for (const Bytes& damaged : mutationsOf(original)) {
    writePlainly(path, damaged);
    const size_t calls = screen.calls.size();
    if (controller.loadGameData()) {
      ++accepted;
      writePlainly(path, original);
      ASSERT_TRUE(controller.loadGameData());
      ASSERT_EQ(snapshot(), loaded);
      continue;
    }
    ++refused;
    ASSERT_EQ(screen.calls.size(), calls) << "a refused file touched the screen";
    ASSERT_EQ(snapshot(), loaded) << "a refused file changed the game";
    ASSERT_EQ(fileBytes(path), damaged) << "a refused file was changed on disk";
  }
  EXPECT_GT(refused, 0u);
  EXPECT_GT(accepted, 0u);                               // flips inside the squares still make a game
  controller.onUserSelectChess(screen.movable.front());  // and it plays on
}

TEST_F(SavedFileMutation, DamagedDefaultsFilesAreReadOrKeptAside) {
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  GameSound::instance()->setPlaySound();  // writes "PlaySoundKey" as the game does
  defaults.setInteger(0, GameSound::kBackgroundKey);
  defaults.setInteger(2, "KEY_PLAYER_MODAL");
  ASSERT_TRUE(defaults.synchronize());
  const std::string path = platform::Paths::userDefaultsFile();
  const Bytes original = fileBytes(path);
  ASSERT_GT(original.size(), 100u);

  size_t refused = 0;
  for (const Bytes& damaged : mutationsOf(original)) {
    writePlainly(path, damaged);
    log.clear();
    defaults.reloadFromDisk();
    if (!log.contains("moved to")) continue;
    ++refused;
    ASSERT_TRUE(defaults.dictionaryRepresentation().empty());
    ASSERT_FALSE(fs::exists(path));
    ASSERT_EQ(fileBytes(path + ".corrupt"), damaged) << "the damaged file was not kept as it was";
    fs::remove(path + ".corrupt");
  }
  EXPECT_GT(refused, 0u);

  writePlainly(path, original);
  defaults.reloadFromDisk();
  EXPECT_EQ(defaults.integerForKey("KEY_PLAYER_MODAL"), 2);
}
