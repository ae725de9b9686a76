#include "BoardPieceManager.h"

#include <cmath>

OBJECT_DEFINE_CLASS(BoardPieceManager, platform::Object)

namespace {

// The step between `count` cells whose end centres are `span` apart.
float cellStep(float span, int count) { return count > 1 ? span / float(count - 1) : 0.0f; }

}  // namespace

CGSize BoardPieceManager::pieceSize() const {
  return CGSizeMake(cellStep(rightTopPoint_.x - leftBottomPoint_.x, cols_),
                    cellStep(rightTopPoint_.y - leftBottomPoint_.y, rows_));
}

CGPoint BoardPieceManager::getPositionAtRow(int row, int col) const {
  CGSize size = pieceSize();
  return CGPointMake(leftBottomPoint_.x + size.width * float(col), leftBottomPoint_.y + size.height * float(row));
}

BoardPosition BoardPieceManager::getBoardPosition(CGPoint point) const {
  CGSize size = pieceSize();
  // Measured from the bottom-left corner of the bottom-left cell.
  float gx = point.x + size.width / 2 - leftBottomPoint_.x;
  float gy = point.y + size.height / 2 - leftBottomPoint_.y;
  if (!(gx >= 0) || !(gy >= 0) || !(size.width > 0) || !(size.height > 0)) return {};
  float row = std::trunc(gy / size.height);
  float col = std::trunc(gx / size.width);
  // Compared as floats first: a huge point must not overflow the conversion.
  if (row >= float(rows_) || col >= float(cols_)) return {};
  return {int(row), int(col)};
}
