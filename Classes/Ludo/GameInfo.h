#pragma once
// The seat table of a Ludo game: four seats (seat i plays the pieces of player
// i + 1) and the four-character code of the seat that moves first. Stored and
// exchanged as 356 little-endian bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "PlayerInfo.h"

struct GameInfo {
  static constexpr size_t kSeatCount = 4;
  static constexpr size_t kByteSize = kSeatCount * PlayerInfo::kByteSize + 4;
  // 'fIs0' to 'fIs3': the first seat is 0 to 3.
  static constexpr int32_t kFirstSeatCode = 0x66497330;

  std::array<PlayerInfo, kSeatCount> playerInfos{};
  int32_t exchangeModal = kFirstSeatCode;

  // The code naming `seat` as the first seat.
  static int32_t exchangeCodeForSeat(int seat) { return kFirstSeatCode + seat; }
  // The seat that `exchangeModal` names, or -1 when it is none of the four codes.
  int firstSeatFromCode() const;
  int seatsInPlay() const;

  // A table the game can play: every seat type 0 to 4, at least two seats in
  // play and a first-seat code 'fIs0' to 'fIs3'. Otherwise false, with the
  // reason in `why`. Without this the search for the first seat would not end.
  bool isPlayable(std::string* why = nullptr) const;
  // What a table from a saved game or a peer must be: every seat's name ends
  // within its field, and the table is playable.
  bool isUsable(std::string* why = nullptr) const;

  // The table of a set-up message of type 2 in the Ludo form: the type and
  // these 356 bytes. nullopt, with a log line, when the message is of another
  // type, shorter than 360 bytes or its table is not usable.
  static std::optional<GameInfo> readFromMessage(const uint8_t* bytes, size_t length);

  void writeTo(uint8_t* out) const;
  static GameInfo readFrom(const uint8_t* in);
};
