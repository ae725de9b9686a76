/*
 * Tests saving and loading a Ludo game through LudoPlayerController and the 432-byte LudoGameFile
 * record it keeps inside a keyed archive. LudoRecordingScreen receives the controller's screen
 * calls and records them, so tests can see what was drawn and which pieces were offered. A game is
 * played up to a pending choice, then saved, reloaded, corrupted or saved under injected write
 * faults. A refused load must leave the rules, the screen and the offered pieces untouched and add
 * a log line. Each test gets a fresh temporary root, so saved and suspended file paths never carry
 * over between tests.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "LudoRecordingScreen.h"
#include "ReadWritRecord.h"
#include "platform/KeyedArchiver.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "support/LogCapture.h"
#include "support/Programs.h"
#include "support/TempDir.h"

namespace {

// An unreadable or missing file gives an empty vector, which the tests read as no save.
std::vector<uint8_t> fileBytes(const std::string& path) {
  auto bytes = platform::readFileBytes(path);
  return bytes ? *bytes : std::vector<uint8_t>{};
}

// Assembles four bytes least significant first, so 02 00 00 00 reads as 2 and ff ff ff ff as -1.
int32_t int32At(const std::array<uint8_t, 432>& b, size_t offset) {
  return static_cast<int32_t>(uint32_t{b[offset]} | uint32_t{b[offset + 1]} << 8 | uint32_t{b[offset + 2]} << 16 |
                              uint32_t{b[offset + 3]} << 24);
}

// Runs a shell command and returns what it printed.
std::string run(const std::string& command) {
  std::string out;
  // Only the printed text is returned; the command's exit status is not looked at.
  testsupport::runShell(command, out);
  return out;
}

class LudoSavedGames : public ::testing::Test {
 protected:
  LudoPlayerController& controller = *LudoPlayerController::instance();
  LudoController& rules = *LudoController::instance();
  LudoRecordingScreen screen;
  testsupport::TempDir home;
  testsupport::LogCapture log;
  std::string savedPath;

  void SetUp() override {
    platform::Paths::overrideRoot(home.path());
    // The path is taken after the root override so it points inside this test's directory.
    savedPath = ReadWritRecord::instance()->saveCurBoardFilePath();
  }
  void TearDown() override {
    // The controller comes from instance(), so the fault setting and the screen delegate are reset
    // here to keep them from reaching the next test.
    platform::setAtomicWriteFaultForTesting(platform::AtomicWriteFault::None);
    controller.setLayerDelegate(nullptr);
    platform::Paths::overrideRoot("");
  }

  // A game of two people and a computer, a few throws in, seat 0 holding a 6
  // with its pieces offered.
  void playIntoAPendingChoice() {
    // Seat 3 opens and moves piece 241 twice, once on a 6 that earns another throw and once on a
    // 4, so the turn reaches seat 0, whose 6 offers all four pieces from home.
    ASSERT_TRUE(controller.gameStartWith(makeSeats({1, 2, 0, 1}, 3), &screen));
    controller.onUserDicePoint(6);  // seat 3
    controller.onUserSelectChess(241);
    controller.onUserDicePoint(4);
    controller.onUserSelectChess(241);
    controller.onUserDicePoint(6);  // seat 0
    ASSERT_EQ(screen.movable.size(), 4u);
  }

  // A valid saved game's bytes, for corrupting.
  std::array<uint8_t, 432> validBytes() {
    // The record is the rules' current position, so these bytes form a game the loader accepts
    // until a test overwrites part of them.
    LudoGameFile file;
    file.record = rules.saveData();
    file.gameInfo = makeSeats({1, 2, 0, 1}, 0);
    file.indexPlayer = 0;
    return file.toBytes();
  }
};

TEST_F(LudoSavedGames, RecordIsLaidOutLittleEndianFieldByField) {
  LudoGameFile file;
  for (int i = 0; i < 16; ++i) file.record.positions[i] = 1000 + i;
  file.record.curPlayerID = 2;
  file.record.dicePoint = 5;
  file.gameInfo = makeSeats({1, 0, 2, 1}, 1);
  file.gameInfo.playerInfos[2].playerThemeID = -2;
  file.indexPlayer = 2;
  auto b = file.toBytes();
  // Sixteen int32 positions fill bytes 0 to 63, then the current player sits at 64 and the throw
  // at 68.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(int32At(b, 4 * i), 1000 + i);
  EXPECT_EQ(int32At(b, 64), 2);
  EXPECT_EQ(int32At(b, 68), 5);
  // Four seats of 88 bytes from offset 72: an 80-byte NUL-padded name, the theme int32 at +80, the
  // seat type byte at +84 and three zero bytes; 336 + 88 = 424 is where the first-seat code
  // begins.
  const int seat[] = {72, 160, 248, 336};
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[seat[0]])), "Player");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[seat[2]])), "Computer");
  for (int i = seat[2] + 8; i < seat[2] + 80; ++i) EXPECT_EQ(b[i], 0) << "name padding at " << i;
  EXPECT_EQ(int32At(b, seat[2] + 80), -2);
  EXPECT_EQ(b[seat[2] + 84], 2);
  EXPECT_EQ(b[seat[1] + 84], 0);
  for (int s : seat)
    for (int k = 85; k < 88; ++k) EXPECT_EQ(b[s + k], 0);
  EXPECT_EQ(b[424], 0x31);  // 'fIs1', least significant byte first
  EXPECT_EQ(b[425], 0x73);
  EXPECT_EQ(b[426], 0x49);
  EXPECT_EQ(b[427], 0x66);
  // The first seat at 428 closes the record: 428 + 4 = 432 bytes.
  EXPECT_EQ(int32At(b, 428), 2);

  auto back = LudoGameFile::fromBytes(b.data(), b.size());
  ASSERT_TRUE(back);
  // Decoding and encoding again must give back exactly the same bytes.
  EXPECT_EQ(back->toBytes(), b);
}

TEST_F(LudoSavedGames, SaveLoadSaveIsByteIdenticalAndOffersTheSameThrow) {
  playIntoAPendingChoice();
  std::vector<int> offered = screen.movable;
  ASSERT_TRUE(controller.saveGameData());
  std::vector<uint8_t> first = fileBytes(savedPath);
  ASSERT_FALSE(first.empty());

  // Playing past the save gives the load a different position to replace.
  controller.onUserSelectChess(offered.front());  // play on, then load back
  controller.onUserDicePoint(3);
  screen.calls.clear();
  ASSERT_TRUE(controller.loadGameData());
  EXPECT_EQ(screen.calls.front(), "cleanChessPiece");
  EXPECT_EQ(screen.movable, offered);
  EXPECT_EQ(rules.curDicePoint(), 6);
  // Loading rebuilds the position and replays the pending 6, so the offered pieces and the throw
  // match the save and that throw is the only undo record.
  EXPECT_EQ(rules.stepCount(), 1) << "the replayed throw is the only undo record";

  ASSERT_TRUE(controller.saveGameData());
  // A save made right after loading must equal the first save byte for byte.
  EXPECT_EQ(fileBytes(savedPath), first);

  // Python's plist reader sees a keyed archive whose root is the 432-byte record.
  std::string script =
      "import plistlib,sys\n"
      "d=plistlib.load(open(sys.argv[1],'rb'))\n"
      "r=d['$objects'][d['$top']['root'].data]\n"
      "print(d['$archiver'], type(r).__name__, len(r), r[64], r[68], r[428])\n";
  std::string scriptPath = home.write("read_archive.py", script);
  ASSERT_TRUE(testsupport::installed("python3"));
  // The script follows the root UID under $top into $objects and prints bytes 64, 68 and 428:
  // current player 0, throw 6 and first seat 3.
  std::string out = run("python3 '" + scriptPath + "' '" + savedPath + "' 2>&1");
  EXPECT_EQ(out, "NSKeyedArchiver bytes 432 0 6 3\n");
}

TEST_F(LudoSavedGames, UnusableFilesAreRefusedAndTheGameGoesOn) {
  playIntoAPendingChoice();
  auto valid = validBytes();
  using Bytes = std::vector<uint8_t>;
  // Copies the valid record and overwrites bytes from offset, e.g. offset 72 + 84 is seat 0's type
  // byte.
  auto corrupt = [&](size_t offset, std::vector<uint8_t> with) {
    Bytes b(valid.begin(), valid.end());
    std::copy(with.begin(), with.end(), b.begin() + static_cast<long>(offset));
    return b;
  };
  // Each root is a whole record with one field broken: 72 + 88 + 84 is seat 1's type byte, and 72
  // + 2 × 88 is seat 2's name, filled with 80 'x' so it has no terminating NUL.
  struct Case {
    const char* name;
    Bytes root;
  } cases[] = {
      {"431 bytes", Bytes(valid.begin(), valid.end() - 1)},
      {"433 bytes",
       [&] {
         Bytes b(valid.begin(), valid.end());
         b.push_back(0);
         return b;
       }()},
      {"current player 4", corrupt(64, {4, 0, 0, 0})},
      {"current player -1", corrupt(64, {0xff, 0xff, 0xff, 0xff})},
      {"throw 7", corrupt(68, {7, 0, 0, 0})},
      {"seat type 5", corrupt(72 + 88 + 84, {5})},
      {"seat type -1", corrupt(72 + 84, {0xff})},
      {"name without end", corrupt(72 + 2 * 88, Bytes(80, 'x'))},
      {"first-seat code 'fIs4'", corrupt(424, {0x34, 0x73, 0x49, 0x66})},
      {"first seat 4", corrupt(428, {4, 0, 0, 0})},
      {"first seat not in play", corrupt(428, {2, 0, 0, 0})},
      {"one seat in play", corrupt(72 + 84, {0})},
  };
  LudoSaveRecord before = rules.saveData();
  std::vector<int> offered = screen.movable;
  for (const Case& c : cases) {
    // The archive itself is well formed, so each refusal has to come from checking the record's
    // contents.
    ASSERT_TRUE(platform::KeyedArchiver::archiveRootObject(c.root, savedPath)) << c.name;
    // The call count and log length are taken per case, so each case is judged only by what it
    // adds.
    size_t calls = screen.calls.size(), logged = log.lines().size();
    EXPECT_FALSE(controller.loadGameData()) << c.name;
    EXPECT_EQ(screen.calls.size(), calls) << c.name << ": the screen was touched";
    EXPECT_EQ(rules.saveData(), before) << c.name;
    EXPECT_GT(log.lines().size(), logged) << c.name << ": no log line";
  }

  // Not an archive at all, and an archive cut short.
  Bytes archive = platform::KeyedArchiver::archivedDataWithRootObject(Bytes(valid.begin(), valid.end()));
  // Written raw, without the archiver: four bytes that are no archive at all, and the first half
  // of a valid archive.
  for (const Bytes& raw : {Bytes{'n', 'o', 'p', 'e'}, Bytes(archive.begin(), archive.begin() + archive.size() / 2)}) {
    ASSERT_TRUE(platform::writeFileAtomically(savedPath, raw.data(), raw.size()));
    EXPECT_FALSE(controller.loadGameData());
    EXPECT_EQ(rules.saveData(), before);
  }
  EXPECT_EQ(screen.movable, offered);
  // Choosing the offered piece uses up the 6, which shows the pending choice survived every
  // refused load.
  controller.onUserSelectChess(offered.front());  // the game in progress still plays
  EXPECT_EQ(rules.curDicePoint(), 0);
}

TEST_F(LudoSavedGames, SquareOffItsPathLeavesThePieceAtHome) {
  ASSERT_TRUE(controller.gameStartWith(makeSeats({1, 1, 0, 0}, 0), &screen));
  auto bytes = validBytes();
  LudoGameFile file = *LudoGameFile::fromBytes(bytes.data(), bytes.size());
  // Slot 0 is piece 211, put on a square off its own path; slot 1, piece 212, gets a ring square.
  file.record.positions[0] = 320;  // player 2's home column
  file.record.positions[1] = 30;
  auto b = file.toBytes();
  ASSERT_TRUE(controller.loadCurBoardPath(std::vector<uint8_t>(b.begin(), b.end())));
  // The off-path piece stays at its base tag while the other lands on 30, and a load like this
  // leaves no undo record.
  EXPECT_EQ(screen.board[211], 211);
  EXPECT_EQ(screen.board[212], 30);
  EXPECT_EQ(rules.stepCount(), 0);
}

TEST_F(LudoSavedGames, FailedWriteIsLoggedAndKeepsThePreviousSave) {
  playIntoAPendingChoice();
  ASSERT_TRUE(controller.saveGameData());
  std::vector<uint8_t> previous = fileBytes(savedPath);
  controller.onUserSelectChess(screen.movable.front());

  // One fault stops partway through writing the data, the other just before the final rename;
  // either way the save returns false, logs, and the earlier file stays as it was.
  for (auto fault : {platform::AtomicWriteFault::StopAfterHalfWritten, platform::AtomicWriteFault::StopBeforeRename}) {
    platform::setAtomicWriteFaultForTesting(fault);
    size_t logged = log.lines().size();
    EXPECT_FALSE(controller.saveGameData());
    EXPECT_GT(log.lines().size(), logged);
    EXPECT_NE(log.lines().back().find("could not be saved"), std::string::npos) << log.lines().back();
    EXPECT_EQ(fileBytes(savedPath), previous);
  }
  ASSERT_TRUE(controller.loadGameData());  // the old save still loads
}

TEST_F(LudoSavedGames, SavingAfterTheGameIsOverKeepsThePreviousSave) {
  ASSERT_TRUE(controller.gameStartWith(makeSeats({2, 1, 0, 0}, 0), &screen));
  ASSERT_TRUE(controller.saveGameData());
  std::vector<uint8_t> previous = fileBytes(savedPath);
  // Seeding arc4random makes the game repeatable, and the 5000-throw cap ends the loop if nobody
  // wins.
  platform::seedArc4randomForTesting(99);
  for (int i = 0; i < 5000 && !screen.winner; ++i) screen.playOneThrow(platformDie);
  ASSERT_TRUE(screen.winner);
  // A finished game is not saved, so the file still holds the save made when the game began.
  EXPECT_FALSE(controller.saveGameData());
  EXPECT_EQ(fileBytes(savedPath), previous);
}

TEST_F(LudoSavedGames, SuspendedGameLoadsOnceOrGivesANewGame) {
  playIntoAPendingChoice();
  controller.temporarySaveRequest();
  ASSERT_TRUE(controller.isTemporaryFile());
  LudoSaveRecord saved = rules.saveData();

  controller.onUserSelectChess(screen.movable.front());
  // Loading brings back the position from before the move and deletes the suspended file.
  controller.loadTemporaryFile();
  EXPECT_EQ(rules.saveData(), saved);
  EXPECT_FALSE(controller.isTemporaryFile()) << "a loaded suspended game is deleted";

  // An unusable suspended game gives a new game with the table's first seat.
  auto bad = validBytes();
  // A throw of 9 is out of range, so this record is refused; here the archive root is a
  // Value::Data built from the bytes.
  bad[68] = 9;
  ASSERT_TRUE(platform::KeyedArchiver::archiveRootObject(platform::Value::Data(bad.begin(), bad.end()),
                                                         ReadWritRecord::instance()->temporaryCurBoardFilePath()));
  int starts = screen.gameStarts;
  controller.loadTemporaryFile();
  EXPECT_EQ(screen.gameStarts, starts + 1);
  EXPECT_EQ(rules.stepCount(), 0);
  // The new game begins with seat 3, the first seat the table was set up with in
  // playIntoAPendingChoice, not seat 0 from the refused file.
  EXPECT_EQ(rules.curPlayerID(), 3);
  controller.deleteTemporaryFile();
  EXPECT_FALSE(controller.isTemporaryFile());
}

// Leaving the app keeps a game once it has a throw; a suspended game the
// player resumed is kept again from the start, since loading it removed its
// file: leaving again before the next throw must not lose it. A new game
// replaces it, and is itself not kept before its first throw.
TEST_F(LudoSavedGames, AResumedGameIsKeptOnLeavingUntilANewGameReplacesIt) {
  const std::string suspendedPath = ReadWritRecord::instance()->temporaryCurBoardFilePath();
  ASSERT_TRUE(controller.gameStartWith(makeSeats({1, 2, 0, 1}, 3), &screen));
  controller.temporarySaveRequest();
  EXPECT_FALSE(controller.isTemporaryFile()) << "a game with no throw yet";

  playIntoAPendingChoice();
  controller.onUserSelectChess(screen.movable.front());  // seat 0 moves its 6 and throws again
  controller.temporarySaveRequest();
  ASSERT_TRUE(controller.isTemporaryFile());
  const std::vector<uint8_t> kept = fileBytes(suspendedPath);

  controller.loadTemporaryFile();
  ASSERT_FALSE(controller.isTemporaryFile());
  ASSERT_EQ(rules.stepCount(), 0) << "no throw in hand: nothing played since the load";
  controller.temporarySaveRequest();
  EXPECT_EQ(fileBytes(suspendedPath), kept) << "the resumed game is kept again as it was";

  controller.loadTemporaryFile();
  controller.onUserClickNew();
  controller.temporarySaveRequest();
  EXPECT_FALSE(controller.isTemporaryFile()) << "the new game replaced the resumed one";
}

}  // namespace
