#pragma once
// The two-seat table of the two-player set-up screen: two seats, the chosen
// level and a four-character code of who moves first. Exchanged as 184
// little-endian bytes in a set-up message (see MatchMessage).

#include <array>
#include <cstddef>
#include <cstdint>

#include "LudoBytes.h"
#include "PlayerInfo.h"

struct MatchGameInfo {
  static constexpr size_t kSeatCount = 2;
  // Two seats, the level, two bytes of padding and the code.
  static constexpr size_t kByteSize = kSeatCount * PlayerInfo::kByteSize + 2 + 2 + 4;

  // The first-player choices the screen offers.
  static constexpr int32_t kSeat1First = ludo_bytes::fourCharCode("fIs0");
  static constexpr int32_t kSeat2First = ludo_bytes::fourCharCode("fIs1");
  static constexpr int32_t kExchange = ludo_bytes::fourCharCode("exch");

  std::array<PlayerInfo, kSeatCount> playerInfos{};
  int16_t level = 0;  // 0-based
  int32_t exchangeModal = kSeat1First;

  void writeTo(uint8_t* out) const;
  static MatchGameInfo readFrom(const uint8_t* in);
};
