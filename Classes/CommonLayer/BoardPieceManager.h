#pragma once
// The geometry of a regular grid of cells on screen, given by the centres of
// its bottom-left and top-right cells and its numbers of rows and columns.
// Rows count upward and columns rightward. The game screen keeps one per arm
// of the Ludo board.

#include "Support/CGGeometry.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"

// A cell of the grid: {row, column}, {-1, -1} for none.
struct BoardPosition {
  int row = -1;
  int col = -1;
  bool operator==(const BoardPosition&) const = default;
};

class BoardPieceManager : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(BoardPieceManager)

  int rows() const { return rows_; }
  void setRows(int rows) { rows_ = rows; }
  int cols() const { return cols_; }
  void setCols(int cols) { cols_ = cols; }
  // Centre of the cell in row 0, column 0.
  CGPoint leftBottomPoint() const { return leftBottomPoint_; }
  void setLeftBottomPoint(CGPoint point) { leftBottomPoint_ = point; }
  // Centre of the cell in the last row and the last column.
  CGPoint rightTopPoint() const { return rightTopPoint_; }
  void setRightTopPoint(CGPoint point) { rightTopPoint_ = point; }

  // The size of one cell. A grid of one row or one column has no size along
  // that axis (0 there, rather than a division by zero).
  CGSize pieceSize() const;
  // The centre of a cell; rows and columns outside the grid extend it.
  CGPoint getPositionAtRow(int row, int col) const;
  // The cell under a point: within half a cell of a cell's centre, {-1, -1}
  // outside the grid.
  BoardPosition getBoardPosition(CGPoint point) const;

 private:
  int rows_ = 0;
  int cols_ = 0;
  CGPoint leftBottomPoint_;
  CGPoint rightTopPoint_;
};
