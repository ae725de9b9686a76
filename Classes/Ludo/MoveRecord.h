#pragma once
// The pieces moved by one command, in the order they moved: entry i says that
// piece moveTag[i] went to square reachTag[i]. A capture gives two entries, the
// mover first and then the captured piece on its base spot; a load gives all
// sixteen pieces.

#include <cstdint>

struct MoveRecord {
  static constexpr int kCapacity = 16;
  int32_t moveTag[kCapacity] = {};
  int32_t reachTag[kCapacity] = {};
  int32_t moveCount = 0;
};
