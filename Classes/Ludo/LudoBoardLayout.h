#pragma once
// Where every square number sits on the drawn board: 23 rows of 23 cells, row
// by row, row 0 at the top and column 0 at the left. Index i lies in row i / 23
// and column i % 23. 0 is an empty cell; -1 to -4 mark the centre of the base
// block of players 1 to 4; every other value is a square number (see
// LudoBoard.h), and every non-zero value occurs exactly once.

#include <cstddef>
#include <cstdint>

constexpr int kLudoBoardLayoutSide = 23;
constexpr size_t kLudoBoardLayoutSize = kLudoBoardLayoutSide * kLudoBoardLayoutSide;

extern const int32_t LudoBoardLayout[kLudoBoardLayoutSize];
