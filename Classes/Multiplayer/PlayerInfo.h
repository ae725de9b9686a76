#pragma once
// One seat of a game set up on this device or with a peer: the name shown for
// it, its theme (the winner mark in Ludo) and who plays it. Stored and
// exchanged as 88 little-endian bytes (see writeTo/readFrom).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Who sits at a seat.
enum LudoPlayerType : int8_t {
  kLudoPlayerNobody = 0,       // the seat is not in play
  kLudoPlayerPerson = 1,       // a person on this device
  kLudoPlayerComputer = 2,     // the computer
  kLudoPlayerBluetooth = 3,    // the peer over a Bluetooth session
  kLudoPlayerGameNetwork = 4,  // the peer over the game network
};

struct PlayerInfo {
  static constexpr size_t kNameSize = 80;
  static constexpr size_t kByteSize = 88;

  char playerName[kNameSize] = {};  // UTF-8, NUL-terminated, zero-filled after the NUL
  int32_t playerThemeID = 0;        // 0, or the winner's seat index once the game is won
  int8_t playerType = kLudoPlayerNobody;

  // The name up to its first NUL (never beyond the field).
  std::string name() const;
  // Stores at most 79 bytes, cut at a character boundary, and zero-fills the rest.
  void setName(std::string_view name);
  // True when the name field holds a NUL.
  bool hasTerminatedName() const;
  bool isInPlay() const { return playerType != kLudoPlayerNobody; }

  // 88 bytes: name, theme id (LE), type, three zero bytes of padding.
  void writeTo(uint8_t* out) const;
  static PlayerInfo readFrom(const uint8_t* in);
};
