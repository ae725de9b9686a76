#pragma once
// The pieces of the current player that may move with the current throw, in
// ascending piece number.

#include <cstdint>

struct DrawUpdate {
  static constexpr int kCapacity = 4;
  int32_t chessTag[kCapacity] = {};
  int32_t chessCount = 0;
};
