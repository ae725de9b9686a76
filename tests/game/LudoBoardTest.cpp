/*
 * Checks the fixed Ludo board: the LudoBoardLayout table that places every square on a 23 by 23
 * grid, and each LudoBoard piece's path through it. A piece's tag is 200 + 10 × player + piece,
 * which is also its base square; ring squares run 1 to 68, home-column squares are 300 + 10 ×
 * player + 0..6, finish spots are 400 + 10 × player + piece and base centres are -player. The
 * tests walk every piece from base to finish with getNextPosition, check single steps at the
 * ring's turning points, and check that out-of-range numbers raise platform::AssertionFailure.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "LudoBoard.h"
#include "LudoBoardLayout.h"
#include "platform/Assert.h"
#include "platform/Ptr.h"

namespace {

// Every square number a piece can stand on, plus the four base centres.
std::set<int> expectedLayoutValues() {
  // 68 ring squares plus, per player, 7 home-column squares, 4 finish spots, 4 base spots and 1
  // base centre: 68 + 4 × 16 = 132 values.
  std::set<int> values;
  for (int s = 1; s <= 68; ++s) values.insert(s);
  for (int p = 1; p <= 4; ++p) {
    for (int k = 0; k <= 6; ++k) values.insert(10 * p + 300 + k);
    for (int c = 1; c <= 4; ++c) {
      values.insert(400 + 10 * p + c);
      values.insert(200 + 10 * p + c);
    }
    values.insert(-p);
  }
  return values;
}

// Linear search of the layout table; the index found is row × 23 + column, and -1 means the value
// does not appear.
int cellOf(int value) {
  for (size_t i = 0; i < kLudoBoardLayoutSize; ++i)
    if (LudoBoardLayout[i] == value) return static_cast<int>(i);
  return -1;
}

}  // namespace

TEST(LudoBoardLayout, HoldsEverySquareExactlyOnceAndZeroElsewhere) {
  std::set<int> expected = expectedLayoutValues();
  ASSERT_EQ(expected.size(), 132u);
  std::map<int, int> seen;
  int zeros = 0;
  for (size_t i = 0; i < kLudoBoardLayoutSize; ++i) {
    int v = LudoBoardLayout[i];
    if (v == 0)
      ++zeros;
    else
      ++seen[v];
  }
  // 132 occupied cells plus 397 zeros make 529 = 23 × 23, so no other value appears anywhere in
  // the table.
  EXPECT_EQ(zeros, 397);
  EXPECT_EQ(seen.size(), expected.size());
  for (int v : expected) EXPECT_EQ(seen[v], 1) << "value " << v;
}

TEST(LudoBoardLayout, RingRunsCounterClockwiseThroughNeighbouringCells) {
  // Consecutive ring squares are neighbours on screen, except at the corners
  // where the ring turns diagonally into the next arm.
  for (int s = 1; s <= 68; ++s) {
    // s % 68 + 1 wraps 68 back to 1, so the pair closing the ring is checked as well.
    int a = cellOf(s), b = cellOf(s % 68 + 1);
    // Row and column distances, compared by their larger one; a limit of 3 lets the ring jump
    // diagonally at the arm corners.
    int dr = std::abs(a / 23 - b / 23), dc = std::abs(a % 23 - b % 23);
    EXPECT_LE(std::max(dr, dc), 3) << "squares " << s << " and " << s % 68 + 1;
  }
  EXPECT_EQ(cellOf(1), 22 * 23 + 14);
  EXPECT_EQ(cellOf(17), 11 * 23 + 22);
  EXPECT_EQ(cellOf(68), 22 * 23 + 11);
  EXPECT_EQ(cellOf(-1), 19 * 23 + 19);  // player 1's base, bottom right
  EXPECT_EQ(cellOf(310), 21 * 23 + 11);
  EXPECT_EQ(cellOf(346), 11 * 23 + 7);
}

TEST(LudoBoard, PathFieldsAndTagConversions) {
  struct Case {
    int player, entry, lastRing, homeFirst;
  } cases[] = {{1, 1, 68, 310}, {2, 18, 17, 320}, {3, 35, 34, 330}, {4, 52, 51, 340}};
  for (const Case& c : cases) {
    for (int chess = 1; chess <= 4; ++chess) {
      auto piece = LudoBoard::boardWithPlayerID(c.player, chess);
      int tag = 200 + 10 * c.player + chess;
      EXPECT_EQ(piece->getChessTag(), tag);
      EXPECT_EQ(piece->getCurPosition(), tag);
      EXPECT_TRUE(piece->isInBase());
      EXPECT_EQ(piece->roadFirstPosition, c.entry);
      EXPECT_EQ(piece->roadLastPosition, c.lastRing);
      EXPECT_EQ(piece->targetRoadFirstPosition, c.homeFirst);
      EXPECT_EQ(piece->lastPosition, 400 + 10 * c.player + chess);
      EXPECT_EQ(LudoBoard::convertChessTagToPlayerID(tag), c.player);
      EXPECT_EQ(LudoBoard::convertChessTagToChessID(tag), chess);
    }
  }
  // -1 is not a piece tag: its player comes out as 0 and its piece number as -1.
  EXPECT_EQ(LudoBoard::convertChessTagToPlayerID(-1), 0);
  EXPECT_EQ(LudoBoard::convertChessTagToChessID(-1), -1);
  EXPECT_EQ(LudoBoard::getChessTagWithPlayerID(4, 3), 243);
}

TEST(LudoBoard, EveryPieceNeedsSeventySixStepsFromBaseToFinish) {
  for (int p = 1; p <= 4; ++p) {
    for (int c = 1; c <= 4; ++c) {
      auto piece = LudoBoard::boardWithPlayerID(p, c);
      int square = piece->getCurPosition(), steps = 0;
      std::set<int> visited{square};
      // The 200-step cap ends the walk if a path never reaches lastPosition, so a broken path
      // fails instead of looping forever.
      while (square != piece->lastPosition && steps < 200) {
        square = piece->getNextPosition(square);
        ++steps;
        EXPECT_TRUE(piece->isInRoad(square)) << square;
        EXPECT_TRUE(visited.insert(square).second) << "square " << square << " visited twice";
      }
      // 76 = 1 step out of the base onto the entry square + 67 around the ring to the last ring
      // square + 7 into and through the home column + 1 onto the finish spot.
      EXPECT_EQ(steps, 76) << "piece " << piece->getChessTag();
      EXPECT_EQ(piece->getNextPosition(piece->lastPosition), -1);
    }
  }
}

TEST(LudoBoard, NextSquareCases) {
  struct Case {
    int tag, from, next;
  } cases[] = {
      {211, 68, 310},  {221, 68, 1},    {231, 68, 1},    {241, 68, 1},   // after 68
      {221, 17, 320},  {211, 17, 18},   {231, 17, 18},   {241, 17, 18},  // after 17
      {231, 34, 330},  {221, 34, 35},   {241, 51, 340},  {211, 51, 52},  // 34 and 51
      {241, 346, 441}, {242, 346, 442}, {243, 346, 443}, {244, 346, 444},
      {213, 413, -1},  {223, 223, 18},  {223, 18, 19},   {211, 316, 411},
  };
  for (const Case& c : cases) {
    // The player and piece digits come from the tag, e.g. 243 gives player 4, piece 3.
    auto piece = LudoBoard::boardWithPlayerID(c.tag / 10 % 10, c.tag % 10);
    EXPECT_EQ(piece->getNextPosition(c.from), c.next) << "piece " << c.tag << " from " << c.from;
  }
  // A 6 out of the base: entry square + 5.
  auto piece = LudoBoard::boardWithPlayerID(2, 3);
  int square = piece->getCurPosition();
  for (int i = 0; i < 6; ++i) square = piece->getNextPosition(square);
  // Player 2 enters at 18: the first step leaves the base onto 18 and five more reach 23.
  EXPECT_EQ(square, 23);
}

TEST(LudoBoard, MovesOnlyAlongItsOwnPath) {
  auto piece = LudoBoard::boardWithPlayerID(1, 2);
  // moveToGridTag ignores squares that are not on this piece's own path, so the piece stays at its
  // base tag 212.
  piece->moveToGridTag(320);  // another player's home column
  EXPECT_EQ(piece->getCurPosition(), 212);
  piece->moveToGridTag(421);  // another player's finish spot
  EXPECT_EQ(piece->getCurPosition(), 212);
  piece->moveToGridTag(211);  // another piece's base spot
  EXPECT_EQ(piece->getCurPosition(), 212);
  piece->moveToGridTag(40);  // any ring square, no adjacency check
  EXPECT_EQ(piece->getCurPosition(), 40);
  piece->moveToGridTag(316);
  EXPECT_EQ(piece->getCurPosition(), 316);
  piece->moveToGridTag(412);
  EXPECT_TRUE(piece->isInLastPosition());
  piece->moveBackToBase();
  EXPECT_TRUE(piece->isInBase());
}

TEST(LudoBoard, InvalidNumbersAndPlainInitAreAssertions) {
  // Player and piece numbers are valid only from 1 to 4; each is tried just outside both ends.
  for (auto [p, c] : {std::pair{0, 1}, {5, 1}, {1, 0}, {1, 5}})
    EXPECT_THROW(LudoBoard::getChessTagWithPlayerID(p, c), platform::AssertionFailure) << p << "," << c;
  try {
    LudoBoard::getChessTagWithPlayerID(5, 1);
  } catch (const platform::AssertionFailure& e) {
    EXPECT_NE(std::string(e.what()).find("playerID = 5 is invalid!!"), std::string::npos);
  }
  // A piece built without a player must not initialise; the message names the class and points to
  // initWithPlayerID.
  auto piece = platform::makeObject<LudoBoard>();
  try {
    piece->init();
    ADD_FAILURE() << "plain init must assert";
  } catch (const platform::AssertionFailure& e) {
    EXPECT_NE(std::string(e.what()).find("Ludo/LudoBoard"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Please use initWithPlayerID to initialize"), std::string::npos);
  }
}
