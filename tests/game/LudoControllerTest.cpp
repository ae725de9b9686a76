#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "LudoController.h"
#include "support/LogCapture.h"

namespace {

class LudoRules : public ::testing::Test {
 protected:
  LudoController& rules = *LudoController::instance();

  // A game at the given squares (other pieces at home), `player` to throw.
  void startAt(const std::map<int, int>& squares, int player) {
    LudoSaveRecord record;
    for (int p = 1; p <= 4; ++p)
      for (int c = 1; c <= 4; ++c) record.positions[LudoSaveRecord::indexOf(p, c)] = 200 + 10 * p + c;
    for (auto [tag, square] : squares) record.positions[LudoSaveRecord::indexOf(tag / 10 % 10, tag % 10)] = square;
    record.curPlayerID = player;
    rules.gameStart(player);
    rules.gameStartWithSaveData(&record);
    rules.cleanMoveData();
  }

  std::vector<std::pair<int, int>> moves() {
    MoveRecord record;
    rules.getMoveData(record);
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < record.moveCount; ++i) out.emplace_back(record.moveTag[i], record.reachTag[i]);
    return out;
  }

  std::vector<int> movable() {
    DrawUpdate update;
    rules.getScaleData(update);
    return std::vector<int>(update.chessTag, update.chessTag + update.chessCount);
  }

  int squareOf(int tag) { return rules.getLudoChess(tag)->getCurPosition(); }
};

using Moves = std::vector<std::pair<int, int>>;

TEST_F(LudoRules, NewGameHasEveryPieceAtHomeAndTheFirstPlayerToThrow) {
  rules.gameStart(2);
  EXPECT_EQ(rules.curPlayerID(), 2);
  EXPECT_EQ(rules.curDicePoint(), 0);
  EXPECT_EQ(rules.stepCount(), 0);
  EXPECT_EQ(rules.getBoardState(), -1);
  EXPECT_EQ(moves().size(), 16u);  // the load lists every piece for drawing
  for (int p = 1; p <= 4; ++p)
    for (int c = 1; c <= 4; ++c) EXPECT_TRUE(rules.isInBase(200 + 10 * p + c));
}

TEST_F(LudoRules, OnlyASixBringsAPieceOutAndItGivesAnotherThrow) {
  startAt({}, 0);
  rules.setDicePoint(4);  // nothing can leave: the turn passes at once
  EXPECT_EQ(rules.curPlayerID(), 1);
  EXPECT_EQ(rules.curDicePoint(), 0);
  EXPECT_EQ(rules.stepCount(), 1);
  EXPECT_TRUE(movable().empty());

  startAt({}, 0);
  rules.setDicePoint(6);
  EXPECT_EQ(movable(), (std::vector<int>{211, 212, 213, 214}));
  rules.moveDice(3);
  EXPECT_EQ(moves(), (Moves{{213, 6}}));  // entry square 1, plus five
  EXPECT_EQ(rules.curPlayerID(), 0);      // a 6 throws again
  EXPECT_EQ(rules.curDicePoint(), 0);

  rules.cleanMoveData();
  rules.setDicePoint(2);
  rules.moveDice(3);
  EXPECT_EQ(squareOf(213), 8);
  EXPECT_EQ(rules.curPlayerID(), 1);  // any other throw passes the turn after the move
}

TEST_F(LudoRules, MovableListHoldsAtMostFourPiecesWhenNotEmptiedBetweenThrows) {
  // A 6 lists four pieces; after the move a second 6 lists 211 again, with
  // nobody emptying the list in between.
  testsupport::LogCapture log;
  startAt({}, 0);
  rules.setDicePoint(6);
  rules.moveDice(1);
  rules.setDicePoint(6);
  EXPECT_EQ(movable(), (std::vector<int>{211, 212, 213, 214}));
  EXPECT_TRUE(log.contains("movable list full"));
  EXPECT_EQ(rules.getMovableChessTag(), 211);
  rules.moveDice(1);  // the rules still play on
  EXPECT_EQ(squareOf(211), 12);
}

TEST_F(LudoRules, CaptureSendsTheVictimHomeAsTheSecondMoveEntry) {
  startAt({{212, 10}, {231, 13}}, 0);
  rules.setDicePoint(3);
  EXPECT_EQ(movable(), (std::vector<int>{212}));
  rules.moveDice(2);
  EXPECT_EQ(moves(), (Moves{{212, 13}, {231, 231}}));
  EXPECT_TRUE(rules.isInBase(231));

  // Leaving the base onto another player's piece captures it; onto one's own is blocked.
  startAt({{231, 23}}, 1);
  rules.setDicePoint(6);
  rules.moveDice(1);
  EXPECT_EQ(moves(), (Moves{{221, 23}, {231, 231}}));

  startAt({{221, 23}, {241, 2}}, 1);
  rules.setDicePoint(6);
  EXPECT_EQ(movable(), (std::vector<int>{221}));  // 222-224 are blocked by 221
}

TEST_F(LudoRules, ASixWithNoLegalMovePassesWithoutAnExtraThrow) {
  // 211 lands on its own 212 and blocks the exit of 213 and 214: only 212 may move.
  startAt({{211, 6}, {212, 12}}, 0);
  rules.setDicePoint(6);
  EXPECT_EQ(movable(), (std::vector<int>{212}));

  // Blocked by own pieces or too close to the finish: nothing moves.
  startAt({{211, 60}, {212, 66}, {213, 315}, {214, 313}}, 0);
  rules.setDicePoint(6);
  EXPECT_TRUE(movable().empty());
  EXPECT_EQ(rules.curPlayerID(), 1);
  EXPECT_EQ(rules.curDicePoint(), 0);
}

TEST_F(LudoRules, AHomeColumnPieceFinishesOnlyWithTheExactThrow) {
  struct Case {
    int dice;
    bool moves;
  } cases[] = {{1, true}, {2, true}, {3, true}, {4, false}, {5, false}, {6, false}};
  for (const Case& c : cases) {
    startAt({{211, 314}, {212, 412}, {213, 413}, {214, 414}}, 0);
    rules.setDicePoint(c.dice);
    EXPECT_EQ(!movable().empty(), c.moves) << "throw " << c.dice;
    if (!c.moves) {
      EXPECT_EQ(rules.curPlayerID(), 1) << "a throw that moves nothing passes";
    }
  }
  startAt({{211, 314}, {212, 412}, {213, 413}, {214, 414}}, 0);
  rules.setDicePoint(3);
  rules.moveDice(1);
  EXPECT_EQ(moves(), (Moves{{211, 411}}));
  EXPECT_EQ(rules.getBoardState(), 1);
  EXPECT_TRUE(rules.isGameOver());
}

TEST_F(LudoRules, APendingThrowIgnoresFurtherThrowsAndUndoRestoresThePositionBeforeIt) {
  startAt({{231, 40}}, 2);
  LudoSaveRecord before = rules.saveData();
  rules.setDicePoint(5);
  EXPECT_EQ(rules.curDicePoint(), 5);
  rules.setDicePoint(2);  // ignored: a piece must be chosen first
  rules.setDicePoint(0);  // out of range: ignored
  rules.setDicePoint(7);
  EXPECT_EQ(rules.curDicePoint(), 5);
  EXPECT_EQ(rules.stepCount(), 1);
  rules.moveDice(2);  // piece 232 is at home: not movable, nothing happens
  EXPECT_EQ(squareOf(231), 40);
  rules.moveDice(1);
  EXPECT_EQ(squareOf(231), 45);
  rules.undoMove();
  EXPECT_EQ(rules.saveData(), before);
  EXPECT_EQ(rules.stepCount(), 0);
  rules.undoMove();  // empty stack: nothing
  EXPECT_EQ(rules.saveData(), before);

  // Undo right after a pass brings the passing player back with throw 0.
  rules.cleanMoveData();  // the turn controller empties the record before every command
  rules.setDicePoint(1);  // player 3 moves 231, then player 4 (all at home) passes
  rules.moveDice(1);
  LudoSaveRecord beforePass = rules.saveData();
  rules.setDicePoint(3);  // player 4 is all at home
  EXPECT_EQ(rules.curPlayerID(), 0);
  rules.undoMove();
  EXPECT_EQ(rules.saveData(), beforePass);
}

TEST_F(LudoRules, ComputerMovesItsLowestNumberedMovablePiece) {
  startAt({{211, 20}}, 0);
  rules.getBestMoveDicePoint(6);
  EXPECT_EQ(moves(), (Moves{{211, 26}}));
  EXPECT_TRUE(rules.isInBase(212));

  startAt({{241, 345}, {242, 30}}, 3);  // 241 cannot move 4 (needs exactly 2)
  rules.getBestMoveDicePoint(4);
  EXPECT_EQ(moves(), (Moves{{242, 34}}));
}

TEST_F(LudoRules, TagsThatNameNoPieceChangeNothing) {
  startAt({}, 0);
  testsupport::LogCapture capture;
  LudoSaveRecord before = rules.saveData();
  EXPECT_EQ(rules.getLudoChess(215), nullptr);
  EXPECT_FALSE(rules.isInBase(215));
  EXPECT_FALSE(rules.isInLastPosition(-1));
  EXPECT_EQ(rules.moveChess(999, 5), -1);
  EXPECT_EQ(rules.getTargetGridTag(250, 1), -1);
  EXPECT_EQ(rules.getChessStayGridTag(4, 0), -1);
  EXPECT_EQ(rules.getStayChessTag(5), -1);
  EXPECT_EQ(rules.saveData(), before);
  EXPECT_TRUE(moves().empty());
  const std::vector<std::string> log = capture.lines();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "error: isInBase chessTag = 215");
  EXPECT_EQ(log[2], "error: moveChess: 999, toGridTag: 5");
}

TEST_F(LudoRules, ASquareOffThePieceSPathLeavesItWhereItStood) {
  startAt({{211, 320}, {212, 441}, {213, 50}}, 1);  // 320 and 441 belong to other players
  EXPECT_TRUE(rules.isInBase(211));
  EXPECT_TRUE(rules.isInBase(212));
  EXPECT_EQ(squareOf(213), 50);
}

TEST_F(LudoRules, ChessPointRecordsWhereTheMovedPieceStarted) {
  startAt({{221, 30}}, 1);
  rules.setChessPoint();
  EXPECT_EQ(rules.getChessPoint(), 0);
  rules.setDicePoint(2);
  rules.moveDice(1);
  EXPECT_EQ(rules.getChessPoint(), 30);
  EXPECT_FALSE(rules.isChessBase());  // player 3 to play now, all at home
}

}  // namespace
