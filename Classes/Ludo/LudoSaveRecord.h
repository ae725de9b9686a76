#pragma once
// The state of a Ludo game in 18 signed 32-bit numbers: the square of every
// piece, whose turn it is and the throw in hand. The rules' undo record and the
// first 72 bytes of a saved game.

#include <cstddef>
#include <cstdint>

struct LudoSaveRecord {
  static constexpr size_t kPieceCount = 16;
  static constexpr size_t kByteSize = (kPieceCount + 2) * 4;

  // Player-major: index (p - 1) * 4 + (c - 1) is the square of piece c of player p.
  int32_t positions[kPieceCount] = {};
  int32_t curPlayerID = 0;  // 0 to 3
  int32_t dicePoint = 0;    // 1 to 6 while a piece choice is pending, else 0

  static constexpr size_t indexOf(int player, int chess) { return (player - 1) * 4 + (chess - 1); }

  void writeTo(uint8_t* out) const;
  static LudoSaveRecord readFrom(const uint8_t* in);
  bool operator==(const LudoSaveRecord&) const = default;
};
