#pragma once
// A saved Ludo game: 432 little-endian bytes holding the board and throw in
// hand (LudoSaveRecord, bytes 0-71), the seat table (GameInfo, bytes 72-427)
// and the seat that had the first turn (bytes 428-431). On disk the bytes are
// the root data object of a keyed archive, and nothing else.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "GameInfo.h"
#include "LudoSaveRecord.h"

struct LudoGameFile {
  static constexpr size_t kByteSize = LudoSaveRecord::kByteSize + GameInfo::kByteSize + 4;
  static_assert(kByteSize == 432);

  LudoSaveRecord record;
  GameInfo gameInfo;
  int32_t indexPlayer = 0;

  std::array<uint8_t, kByteSize> toBytes() const;
  // The record in `bytes` when it is exactly 432 bytes and every field that
  // indexes a table or drives the game is in range; otherwise nullopt and a
  // log line saying why. A square off its piece's path is not checked here:
  // loading leaves such a piece on its base spot.
  static std::optional<LudoGameFile> fromBytes(const uint8_t* bytes, size_t length);

  // Archives the record and writes it through a temporary file that is
  // renamed over `path`, so the previous file survives any failure. Logs and
  // returns false when the write fails.
  bool writeToFile(const std::string& path) const;
  // Reads and validates the archive at `path`; nullopt (with a log line unless
  // the file is simply absent) when it is not a usable saved game.
  static std::optional<LudoGameFile> readFromFile(const std::string& path);
};
