/*
 * Lays the two-seat table out as 184 bytes: seat 0 at 0, seat 1 at 88, the level at 176, two
 * padding bytes, then the first-player code at 180.
 */
#include "MatchGameInfo.h"

#include <cstring>

namespace {
constexpr size_t kLevelOffset = MatchGameInfo::kSeatCount * PlayerInfo::kByteSize;
constexpr size_t kCodeOffset = kLevelOffset + 4;
}  // namespace

void MatchGameInfo::writeTo(uint8_t* out) const {
  // Zeroing first keeps the padding at bytes 178 and 179 zero on the wire.
  std::memset(out, 0, kByteSize);
  for (size_t i = 0; i < kSeatCount; ++i) playerInfos[i].writeTo(out + i * PlayerInfo::kByteSize);
  ludo_bytes::putInt16(out + kLevelOffset, level);
  ludo_bytes::putInt32(out + kCodeOffset, exchangeModal);
}

MatchGameInfo MatchGameInfo::readFrom(const uint8_t* in) {
  MatchGameInfo info;
  for (size_t i = 0; i < kSeatCount; ++i) info.playerInfos[i] = PlayerInfo::readFrom(in + i * PlayerInfo::kByteSize);
  info.level = ludo_bytes::getInt16(in + kLevelOffset);
  info.exchangeModal = ludo_bytes::getInt32(in + kCodeOffset);
  return info;
}
