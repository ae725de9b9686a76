#include <gtest/gtest.h>

#include <limits>

#include "BoardPieceManager.h"

namespace {

// Eight rows and three columns whose corner cells are centred at (100, 50)
// and (160, 190): cells 30 wide and 20 high.
platform::Ptr<BoardPieceManager> armOfEightByThree() {
  auto grid = platform::makeObject<BoardPieceManager>();
  grid->setRows(8);
  grid->setCols(3);
  grid->setLeftBottomPoint(CGPointMake(100, 50));
  grid->setRightTopPoint(CGPointMake(160, 190));
  return grid;
}

TEST(BoardPieceManager, CellSizeAndCentresSpanTheCornerCells) {
  auto grid = armOfEightByThree();
  EXPECT_EQ(grid->pieceSize(), CGSizeMake(30, 20));
  struct Case {
    int row, col;
    CGPoint centre;
  };
  for (const Case& c : {Case{0, 0, {100, 50}}, Case{7, 2, {160, 190}}, Case{1, 1, {130, 70}},
                        Case{-1, 3, {190, 30}}}) {  // outside the grid the formula extends it
    EXPECT_EQ(grid->getPositionAtRow(c.row, c.col), c.centre) << c.row << "," << c.col;
  }
}

TEST(BoardPieceManager, CellUnderAPoint) {
  auto grid = armOfEightByThree();
  constexpr float kHuge = std::numeric_limits<float>::max();
  struct Case {
    CGPoint point;
    BoardPosition cell;
  } cases[] = {
      {{130, 70}, {1, 1}},        {{86, 40}, {0, 0}},  // within half a cell of the corner cell
      {{86, 39}, {-1, -1}},                            // below the grid
      {{84, 50}, {-1, -1}},                            // left of the grid
      {{176, 50}, {-1, -1}},                           // column 3 is outside
      {{160, 199}, {7, 2}},                            // last cell, top edge half open
      {{160, 200}, {-1, -1}},                          // row 8 is outside
      {{kHuge, kHuge}, {-1, -1}}, {{std::numeric_limits<float>::quiet_NaN(), 50}, {-1, -1}},
  };
  for (const Case& c : cases) {
    BoardPosition found = grid->getBoardPosition(c.point);
    EXPECT_EQ(found, c.cell) << "(" << c.point.x << ", " << c.point.y << ") gave {" << found.row << ", " << found.col
                             << "}";
  }
}

TEST(BoardPieceManager, AGridOfOneRowHasNoCellsInsteadOfDividingByZero) {
  auto grid = armOfEightByThree();
  grid->setRows(1);
  EXPECT_EQ(grid->pieceSize(), CGSizeMake(30, 0));
  EXPECT_EQ(grid->getBoardPosition(CGPointMake(100, 50)), BoardPosition{});
}

}  // namespace
