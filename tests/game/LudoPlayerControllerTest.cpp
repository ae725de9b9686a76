/*
 * Drives the Ludo player controller and rules singletons through a recording screen to check turn
 * order, captures, extra throws after a six, undo, deferred button events, command parsing and
 * seat-table checks. Each test either starts a game with gameStartWith or loads one through the
 * saved-game byte path. It then feeds throws and piece choices, directly or as text commands, and
 * compares the screen's recorded call strings, board map and counters with expected values. The
 * controller and rules objects live across tests, so the fixture detaches the screen after each
 * test and points file paths at a fresh temporary directory before each one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "LudoRecordingScreen.h"
#include "ReadWritRecord.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// Holds references to the two singletons, the recording screen that receives controller callbacks,
// a per-test home directory and a capture of log lines.
class LudoTurns : public ::testing::Test {
 protected:
  // This is a reference to a singleton, so any state one test leaves in it is seen by the next
  // test.
  LudoPlayerController& controller = *LudoPlayerController::instance();
  LudoController& rules = *LudoController::instance();
  LudoRecordingScreen screen;
  // A new directory is made for each test, so a save file written by one test is not found by
  // another once Paths points here.
  testsupport::TempDir home;
  testsupport::LogCapture log;

  // Redirects the platform root before any save or load runs, so the save-file path checked in the
  // deferred-event tests lies under this test's directory.
  void SetUp() override { platform::Paths::overrideRoot(home.path()); }
  void TearDown() override {
    // Without this reset, the next test's loadPosition would find a delegate left over from this
    // test and skip starting a game on its own screen.
    controller.setLayerDelegate(nullptr);
    platform::Paths::overrideRoot("");
  }

  // Loads a game at the given squares (other pieces at home) through the
  // saved-game path, as the load button would.
  void loadPosition(const GameInfo& seats, const std::map<int, int>& squares, int player, int dicePoint = 0) {
    // A game is started only when no screen is attached yet, so a test may call loadPosition after
    // its own gameStartWith without starting a second game.
    if (!controller.layerDelegate()) {
      ASSERT_TRUE(controller.gameStartWith(seats, &screen));
    }
    LudoGameFile file;
    // Every piece of seats 1 to 4 starts on its home code 200 + 10*p + c, e.g. piece 3 of seat 2
    // gets 223.
    for (int p = 1; p <= 4; ++p)
      for (int c = 1; c <= 4; ++c) file.record.positions[LudoSaveRecord::indexOf(p, c)] = 200 + 10 * p + c;
    // Each key is read as a seat digit and a piece digit: 213 gives tag/10%10 = 1 and tag%10 = 3,
    // so piece 3 of seat 1 is put on the given square.
    for (auto [tag, square] : squares) file.record.positions[LudoSaveRecord::indexOf(tag / 10 % 10, tag % 10)] = square;
    file.record.curPlayerID = player;
    file.record.dicePoint = dicePoint;
    file.gameInfo = seats;
    file.indexPlayer = seats.firstSeatFromCode();
    // The record is serialized and passed in as bytes, the same route a saved file takes, so the
    // load path's parsing runs too.
    auto bytes = file.toBytes();
    ASSERT_TRUE(controller.loadCurBoardPath(std::vector<uint8_t>(bytes.begin(), bytes.end())));
  }

  // Counts exact matches of one recorded call string, e.g. "loadChess:211>6".
  int count(const std::string& call) const {
    return static_cast<int>(std::count(screen.calls.begin(), screen.calls.end(), call));
  }
  // The calls made since the given index.
  std::vector<std::string> callsSince(size_t from) const {
    // The index is a call-list size taken earlier, so it must not exceed the current size; the
    // result holds only the calls made after that point.
    return std::vector<std::string>(screen.calls.begin() + static_cast<long>(from), screen.calls.end());
  }
};

TEST_F(LudoTurns, FourComputersPlayAWholeGameThroughCommandsAlone) {
  // A fixed seed makes the platform die give the same sequence on every run, so a failing game can
  // be replayed.
  platform::seedArc4randomForTesting(20261214);
  ASSERT_TRUE(controller.gameStartWith(makeSeats({2, 2, 2, 2}, 0), &screen));
  EXPECT_EQ(screen.turns.front(), 0);
  int rolls = 0;
  while (!screen.winner && rolls < 20000) rolls += screen.rollForComputer(platformDie);
  ASSERT_TRUE(screen.winner.has_value()) << "no winner after " << rolls << " rolls";
  int w = *screen.winner;
  // The board state reports the winner as seat plus one, e.g. 3 when seat 2 wins, and -1 once a
  // new game is running.
  EXPECT_EQ(rules.getBoardState(), w + 1);
  EXPECT_EQ(screen.winnerInfo.playerThemeID, w);
  EXPECT_EQ(controller.currentGameInfo().playerInfos[w].playerThemeID, w);
  // The board is keyed by home code and all four of the winner's pieces must be on finish codes,
  // e.g. for seat 0 key 211 holds 411.
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(screen.board[200 + 10 * (w + 1) + c], 400 + 10 * (w + 1) + c);
  EXPECT_EQ(screen.pendingRolls, 0) << "nobody rolls after the winner is reported";
  // Moves after the end are refused; a new game starts from the first seat again.
  EXPECT_FALSE(controller.executeCommand("move:3"));
  EXPECT_TRUE(controller.executeCommand("start"));
  EXPECT_EQ(rules.curPlayerID(), 0);
  EXPECT_EQ(rules.getBoardState(), -1);
}

TEST_F(LudoTurns, NobodySeatIsNeverGivenATurn) {
  platform::seedArc4randomForTesting(7);
  // Seat 0 person, seat 1 nobody, seat 2 person, seat 3 computer; 'fIs1' names the empty seat.
  ASSERT_TRUE(controller.gameStartWith(makeSeats({1, 0, 1, 2}, 1), &screen));
  // The empty seat 1 is skipped and the game opens at seat 2, even though seat 0 holds a person;
  // the drawn-seat table marks only seat 1 as absent.
  EXPECT_EQ(controller.firstSeat(), 2);
  EXPECT_EQ(screen.drawnSeats, (std::array<int, 4>{1, 0, 1, 1}));
  EXPECT_EQ(screen.turns, (std::vector<int>{2}));

  controller.onUserDicePoint(6);  // seat 2 brings 231 out and throws again
  ASSERT_EQ(screen.movable, (std::vector<int>{231, 232, 233, 234}));
  controller.onUserSelectChess(231);
  EXPECT_EQ(screen.board[231], 40);
  controller.onUserDicePoint(2);
  controller.onUserSelectChess(231);
  EXPECT_EQ(screen.turns, (std::vector<int>{2, 2, 3}));  // then the computer
  EXPECT_EQ(screen.pendingRolls, 1);
  // A forced 3 leaves the computer's pieces at home, so its turn passes with no move.
  screen.rollForComputer([] { return 3; });  // the computer cannot leave its base: seat 0 is next
  EXPECT_EQ(screen.turns.back(), 0);

  // After the scripted opening, the game is played on with the platform die for up to 400 throws;
  // seat 1 must never get a turn, a die or a moved piece.
  for (int i = 0; i < 400 && !screen.winner; ++i) screen.playOneThrow(platformDie);
  EXPECT_EQ(std::count(screen.turns.begin(), screen.turns.end(), 1), 0);
  EXPECT_EQ(std::count(screen.diceRegains.begin(), screen.diceRegains.end(), 1), 0);
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(screen.board[220 + c], 220 + c) << "seat 1's pieces never move";
}

TEST_F(LudoTurns, PersonCaptureReportsMoverThenVictimAndSounds) {
  // Seat 0's piece 213 stands on 24 and seat 1's piece 221 on 27, so a throw of 3 lands on the
  // other piece and only 213 can move.
  loadPosition(makeSeats({1, 1, 0, 0}, 0), {{213, 24}, {221, 27}}, 0);
  controller.onUserDicePoint(3);
  ASSERT_EQ(screen.movable, (std::vector<int>{213}));
  size_t from = screen.calls.size();
  controller.onUserSelectChess(213);
  // Expected order: the move sound, the mover's move, the victim sent back to its home code 221, a
  // second sound, then the hand-over to seat 1.
  EXPECT_EQ(callsSince(from),
            (std::vector<std::string>{"soundType:1", "moveChess:213>27", "moveChess:221>221", "soundType:2",
                                      "onGameEvent:0", "onTurnBegin:1", "onDiceRegain:1"}));
}

TEST_F(LudoTurns, SixOutOfTheBaseGivesTheSameSeatAnotherTurn) {
  ASSERT_TRUE(controller.gameStartWith(makeSeats({1, 1, 0, 0}, 0), &screen));
  controller.onUserDicePoint(6);
  EXPECT_EQ(screen.movable, (std::vector<int>{211, 212, 213, 214}));
  size_t from = screen.calls.size();
  controller.onUserSelectChess(213);
  // The six puts 213 on square 6, and the turn begins again for seat 0 instead of passing on.
  EXPECT_EQ(callsSince(from), (std::vector<std::string>{"soundType:1", "moveChess:213>6", "onGameEvent:0",
                                                        "onTurnBegin:0", "onDiceRegain:0"}));
}

TEST_F(LudoTurns, ThrowWithNothingToMovePassesAndIsRecordedForUndo) {
  ASSERT_TRUE(controller.gameStartWith(makeSeats({1, 2, 0, 1}, 0), &screen));
  size_t from = screen.calls.size();
  // All of seat 0's pieces are at home, so a 4 moves nothing; the pass still counts as one step.
  controller.onUserDicePoint(4);
  EXPECT_EQ(rules.stepCount(), 1);
  EXPECT_EQ(callsSince(from),
            (std::vector<std::string>{"onGameEvent:0", "onTurnBegin:1", "onDiceRegain:1", "onPlayerDiceRoll"}));
}

TEST_F(LudoTurns, UndoGoesBackToBeforeThePersonsThrowPastComputerTurns) {
  ASSERT_TRUE(controller.gameStartWith(makeSeats({1, 2, 2, 0}, 0), &screen));
  controller.onUserDicePoint(6);
  controller.onUserSelectChess(211);  // 6, throw again
  // This snapshot is taken after the first move but before the second throw; undo must return
  // exactly here, past the two computer turns.
  LudoSaveRecord beforeThrow = rules.saveData();
  controller.onUserDicePoint(3);
  controller.onUserSelectChess(211);  // 9: the computers follow
  screen.rollForComputer([] { return 2; });
  screen.rollForComputer([] { return 5; });
  ASSERT_EQ(rules.curPlayerID(), 0);
  // The six, the move from 6 to 9 and one step for each computer throw make 4.
  EXPECT_EQ(rules.stepCount(), 4);

  size_t from = screen.calls.size();
  ASSERT_TRUE(controller.executeCommand("undo"));
  EXPECT_EQ(rules.saveData(), beforeThrow);
  EXPECT_EQ(rules.stepCount(), 1);
  EXPECT_EQ(screen.board[211], 6);
  EXPECT_EQ(count("loadChess:211>6"), 1);
  auto since = callsSince(from);
  // 16 loadChess calls re-place every piece, then three calls hand the die back to seat 0.
  EXPECT_EQ(since.size(), 16u + 3u);  // every piece placed, then the person's turn
  EXPECT_EQ(since.back(), "onDiceRegain:0");
}

TEST_F(LudoTurns, BadCommandsAreRefusedWithoutAnyChange) {
  ASSERT_TRUE(controller.gameStartWith(makeSeats({1, 1, 0, 0}, 0), &screen));
  controller.onUserDicePoint(6);  // seat 0 has a choice pending: 211 to 214
  controller.onUserSelectChess(212);
  controller.onUserDicePoint(5);  // 212 may go from 6 to 11; the others are at home
  ASSERT_EQ(screen.movable, (std::vector<int>{212}));

  // The entries cover unknown verbs, missing or malformed numbers, extra parts, arguments on verbs
  // that take none, throws outside the accepted range, and pieces other than the one movable piece
  // 212: at home, another seat's, or not a piece code.
  const char* bad[] = {"",
                       "jump:3",
                       "move",
                       "move:",
                       "move:x",
                       "move:3x",
                       "move:3:4",
                       "move:0",
                       "move:7",
                       "move:-6",
                       "select",
                       "select:",
                       "select:ab",
                       "select:211",
                       "select:213",
                       "select:221",
                       "select:215",
                       "select:-1",
                       "select:1212",
                       "select:99999999999",
                       "start:1",
                       "undo:2",
                       "Start:",
                       "performSelector:3",
                       "moveCommandExecute:3",
                       "startCommandExecute"};
  // Snapshots of the rules record, the step count and the screen's call count; none may change
  // while the bad commands run.
  LudoSaveRecord before = rules.saveData();
  int steps = rules.stepCount();
  size_t calls = screen.calls.size();
  for (const char* command : bad) {
    size_t logged = log.lines().size();
    EXPECT_FALSE(controller.executeCommand(command)) << command;
    // Each refusal must write exactly one log line, so a silent refusal or a doubled log fails
    // here.
    EXPECT_EQ(log.lines().size(), logged + 1) << "one log line for \"" << command << "\"";
  }
  EXPECT_EQ(rules.saveData(), before);
  EXPECT_EQ(rules.stepCount(), steps);
  EXPECT_EQ(screen.calls.size(), calls);

  // A new throw while a piece choice is pending runs but changes nothing.
  EXPECT_TRUE(controller.executeCommand("move:3"));
  EXPECT_EQ(rules.saveData(), before);
  EXPECT_EQ(screen.calls.size(), calls);

  // The verb is read without blanks and case; the number may have blanks around it.
  EXPECT_TRUE(controller.executeCommand(" SeLeCt : 212 "));
  // 212 moves from 6 to 11 with the pending throw of 5, not the ignored 3.
  EXPECT_EQ(screen.board[212], 11);
}

TEST_F(LudoTurns, PeerDataMustBeUtf8) {
  ASSERT_TRUE(controller.gameStartWith(makeSeats({1, 1, 0, 0}, 0), &screen));
  size_t calls = screen.calls.size();
  // The bytes end in 0xff, which is not valid in UTF-8, so the data is dropped with no screen call
  // and only a log line.
  controller.onReceivedData({0x6d, 0x6f, 0x76, 0x65, 0x3a, 0xff}, "peer");
  EXPECT_EQ(screen.calls.size(), calls);
  ASSERT_FALSE(log.lines().empty());
  EXPECT_NE(log.lines().back().find("ConnectFourPlayerController#onReceivedData"), std::string::npos);
  // The log line carries the rejected bytes in base64.
  EXPECT_NE(log.lines().back().find("base64 = bW92ZTr/"), std::string::npos) << log.lines().back();
  std::string move = "move:6";
  // Valid text from the same peer runs as a command: a 6 with every piece at home makes all four
  // movable.
  controller.onReceivedData(std::vector<uint8_t>(move.begin(), move.end()), "peer");
  EXPECT_EQ(screen.movable.size(), 4u);
}

TEST_F(LudoTurns, ComputerFinishingWithASixThrowsOnceMoreBeforeTheWinnerIsReported) {
  // Seat 0 (the computer) has three pieces finished and 214 six steps from its finish spot.
  loadPosition(makeSeats({2, 1, 0, 0}, 0), {{211, 411}, {212, 412}, {213, 413}, {214, 311}}, 0);
  // Seat 0 is a computer and is to move after the load, so one computer roll is waiting.
  ASSERT_EQ(screen.pendingRolls, 1);

  size_t from = screen.calls.size();
  screen.rollForComputer([] { return 6; });
  // The finishing move is a six, so the computer rolls again before any winner is reported, even
  // though the rules already see the game as over.
  EXPECT_EQ(callsSince(from), (std::vector<std::string>{"soundType:1", "moveChess:214>414", "onPlayerDiceRoll"}));
  EXPECT_FALSE(screen.winner.has_value()) << "the win is seen when the computer's turn ends";
  EXPECT_TRUE(rules.isGameOver());

  from = screen.calls.size();
  screen.rollForComputer([] { return 2; });  // nothing can move: a pass ends the turn
  // The pass ends the turn, and only then is the game reported done for seat 0.
  EXPECT_EQ(callsSince(from), (std::vector<std::string>{"onGameEvent:0", "onGameDone:0"}));
  EXPECT_EQ(screen.winnerInfo.playerThemeID, 0);
}

TEST_F(LudoTurns, UndoOfTheWinningMovePlaysOnAndTheWinCanComeAgain) {
  // Seat 0 (a person) has three pieces finished and 214 six steps from its finish spot.
  loadPosition(makeSeats({1, 1, 0, 0}, 0), {{211, 411}, {212, 412}, {213, 413}, {214, 311}}, 0);
  // Captured before the person's winning throw; undo must restore this record and reopen the game.
  LudoSaveRecord beforeThrow = rules.saveData();
  controller.onUserDicePoint(6);
  controller.onUserSelectChess(214);
  ASSERT_TRUE(screen.winner.has_value());
  EXPECT_EQ(controller.currentGameInfo().playerInfos[0].playerThemeID, 0);
  EXPECT_FALSE(controller.executeCommand("move:3")) << "the game is over";

  size_t from = screen.calls.size();
  ASSERT_TRUE(controller.executeCommand("undo"));
  EXPECT_EQ(rules.saveData(), beforeThrow);
  EXPECT_FALSE(rules.isGameOver());
  EXPECT_EQ(callsSince(from).back(), "onDiceRegain:0");
  EXPECT_EQ(screen.board[214], 311);

  // The seat that was given the die can play it.
  screen.winner.reset();
  ASSERT_TRUE(controller.executeCommand("move:2"));
  EXPECT_EQ(screen.movable.back(), 214);
  EXPECT_TRUE(controller.executeCommand("select:214"));
  // A throw of 2 takes 214 from 311 to 313, short of the finish, so play passes to seat 1 with no
  // winner.
  EXPECT_EQ(screen.board[214], 313);
  EXPECT_FALSE(screen.winner.has_value());
  EXPECT_EQ(rules.curPlayerID(), 1);
}

TEST_F(LudoTurns, UndoClearsTheWinnersMarkFromTheSeatTable) {
  // Seat 1 wins; the mark written into its record goes with the undo.
  loadPosition(makeSeats({1, 1, 0, 0}, 0), {{221, 421}, {222, 422}, {223, 423}, {224, 321}}, 1);
  controller.onUserDicePoint(6);
  controller.onUserSelectChess(224);
  ASSERT_EQ(screen.winner, 1);
  // A win writes the seat's own index into its playerThemeID, and undo sets it back to 0.
  EXPECT_EQ(controller.currentGameInfo().playerInfos[1].playerThemeID, 1);
  ASSERT_TRUE(controller.executeCommand("undo"));
  EXPECT_EQ(controller.currentGameInfo().playerInfos[1].playerThemeID, 0);
  ASSERT_TRUE(controller.executeCommand("move:6"));
  EXPECT_TRUE(controller.executeCommand("select:224"));
  EXPECT_EQ(screen.winner, 1);
  EXPECT_EQ(controller.currentGameInfo().playerInfos[1].playerThemeID, 1);
}

TEST_F(LudoTurns, DeferredEventsRunAtTheComputersNextMove) {
  ASSERT_TRUE(controller.gameStartWith(makeSeats({2, 1, 0, 0}, 0), &screen));
  ASSERT_EQ(screen.pendingRolls, 1);
  // Save pressed during the computer's turn: saved before the move, then the move goes on.
  controller.onWaitExecution(kLudoEventSave);
  size_t from = screen.calls.size();
  screen.rollForComputer([] { return 6; });
  auto since = callsSince(from);
  ASSERT_GE(since.size(), 2u);
  EXPECT_EQ(since[0], "onGameEvent:1");
  EXPECT_EQ(since[1], "soundType:1");
  EXPECT_TRUE(platform::fileExists(ReadWritRecord::instance()->saveCurBoardFilePath()));
  EXPECT_EQ(controller.pendingButtonEvent(), 0);

  // New game pressed: it replaces the computer's move.
  controller.onWaitExecution(kLudoEventLoad);
  // Only one pending event is kept, so the later new game replaces the load.
  controller.onWaitExecution(kLudoEventNewGame);  // the last one pressed wins
  int starts = screen.gameStarts;
  LudoSaveRecord beforeRoll = rules.saveData();
  screen.rollForComputer([] { return 6; });
  // The new game takes the place of the roll: one more game start, a changed record and a step
  // count of 0.
  EXPECT_EQ(screen.gameStarts, starts + 1);
  EXPECT_NE(rules.saveData(), beforeRoll);
  EXPECT_EQ(rules.stepCount(), 0);
}

// Load pressed during the computer's turn with no saved game: nothing is
// loaded, so the computer's throw is still played and the game goes on.
TEST_F(LudoTurns, DeferredLoadWithoutASavedGameKeepsTheComputersThrow) {
  ASSERT_TRUE(controller.gameStartWith(makeSeats({2, 1, 0, 0}, 0), &screen));
  ASSERT_EQ(screen.pendingRolls, 1);
  ASSERT_FALSE(platform::fileExists(ReadWritRecord::instance()->saveCurBoardFilePath()));
  // With no save file present, the deferred load still reports event 2 but starts no game.
  controller.onWaitExecution(kLudoEventLoad);
  const int starts = screen.gameStarts;
  size_t from = screen.calls.size();
  screen.rollForComputer([] { return 6; });
  auto since = callsSince(from);
  ASSERT_FALSE(since.empty());
  EXPECT_EQ(since[0], "onGameEvent:2");
  EXPECT_EQ(screen.gameStarts, starts);
  EXPECT_EQ(rules.stepCount(), 1) << "the throw of 6 moved a piece out";
  EXPECT_EQ(screen.pendingRolls, 1) << "after a 6 the computer throws again";
  EXPECT_EQ(controller.pendingButtonEvent(), 0);
}

TEST_F(LudoTurns, NewGameEventAtATurnEndStartsOneGameOnly) {
  ASSERT_TRUE(controller.gameStartWith(makeSeats({1, 2, 0, 0}, 0), &screen));
  controller.onUserDicePoint(6);
  controller.onUserSelectChess(211);
  controller.onUserDicePoint(3);
  // The new game waits for seat 0's turn to end; selecting 211 with the 3 ends it.
  controller.onWaitExecution(kLudoEventNewGame);  // waits for the end of this turn
  size_t from = screen.calls.size();
  controller.onUserSelectChess(211);
  auto since = callsSince(from);
  ASSERT_FALSE(since.empty());
  EXPECT_EQ(since.back(), "onTurnBegin:0") << "the new game's first turn is the last word";
  // Exactly one game start is seen, and seat 1 never begins a turn, so the old game's hand-over is
  // not played.
  EXPECT_EQ(std::count(since.begin(), since.end(), "onGameStart"), 1);
  EXPECT_EQ(std::count(since.begin(), since.end(), "onTurnBegin:1"), 0);
  EXPECT_EQ(rules.stepCount(), 0);
  EXPECT_EQ(screen.pendingRolls, 0);
}

TEST_F(LudoTurns, UnplayableSeatTablesAreRefused) {
  // Three tables that must be refused: one occupied seat, a seat type of 5, and an exchange code
  // for seat 4.
  GameInfo oneSeat = makeSeats({0, 0, 1, 0}, 2);
  GameInfo badType = makeSeats({1, 5, 1, 0}, 0);
  GameInfo badCode = makeSeats({1, 1, 0, 0}, 0);
  badCode.exchangeModal = GameInfo::exchangeCodeForSeat(4);
  for (const GameInfo& table : {oneSeat, badType, badCode}) {
    EXPECT_FALSE(controller.gameStartWith(table, &screen));
  }
  // A refused table makes no screen call and leaves no delegate attached.
  EXPECT_TRUE(screen.calls.empty());
  EXPECT_EQ(controller.layerDelegate(), nullptr);
}

TEST_F(LudoTurns, ImagePathsFollowTheScreenRoot) {
  ASSERT_TRUE(controller.gameStartWith(makeSeats({1, 1, 0, 0}, 0), &screen));
  const std::string& root = controller.imageRootPath();
  // The piece image colour depends on the number passed (1 gives red, 9 gives blue), and win
  // pictures 0 and 7 map to the piece1 and piece4 images.
  EXPECT_EQ(controller.getPiecePath(1), root + "/4-Game/ludo-image-red.png");
  EXPECT_EQ(controller.getPiecePath(9), root + "/4-Game/ludo-image-blue.png");
  EXPECT_EQ(controller.getWinPicturePath(0), root + "/3-GameSetting/ludo-button-piece1-normal.png");
  EXPECT_EQ(controller.getWinPicturePath(7), root + "/3-GameSetting/ludo-button-piece4-normal.png");
  EXPECT_EQ(controller.getImagePath("/x.png"), root + "/x.png");
  // There is no seat 4, so getPlayerIndex returns -1 and logs the bad ID.
  EXPECT_EQ(controller.getPlayerIndex(4), -1);
  EXPECT_NE(log.lines().back().find("LudoPlayerController#getPlayerIndex: playerID = 4 is invalid!"),
            std::string::npos);
}

}  // namespace
