/*
 * Checks and converts the Ludo seat table. Bytes hold the four seat records in order and then the
 * first-seat code. readFromMessage checks the type and the length, decodes the table and refuses
 * it unless isUsable passes. isUsable checks the name ends first, then isPlayable checks player
 * types, seats in play and the code, in that order, keeping the first reason found.
 */
#include "GameInfo.h"

#include "LudoBytes.h"
#include "MatchMessage.h"
#include "platform/Log.h"

int GameInfo::firstSeatFromCode() const {
  // In 64 bits: a code from a file or a peer may lie anywhere in the int range,
  // and one far below 'fIs0' would overflow a 32-bit difference.
  const int64_t seat = int64_t{exchangeModal} - kFirstSeatCode;
  // Example: kFirstSeatCode + 2 gives seat 2; kFirstSeatCode + 4 gives -1.
  return seat >= 0 && seat < static_cast<int64_t>(kSeatCount) ? static_cast<int>(seat) : -1;
}

int GameInfo::seatsInPlay() const {
  int count = 0;
  for (const PlayerInfo& seat : playerInfos) count += seat.isInPlay() ? 1 : 0;
  return count;
}

bool GameInfo::isPlayable(std::string* why) const {
  std::string reason;
  // The loop stops at the first bad seat, whose reason is kept.
  for (size_t i = 0; i < kSeatCount && reason.empty(); ++i) {
    int type = playerInfos[i].playerType;
    if (type < kLudoPlayerNobody || type > kLudoPlayerGameNetwork)
      reason = platform::format("seat %zu has player type %d", i, type);
  }
  if (reason.empty() && seatsInPlay() < 2) reason = platform::format("only %d seats are in play", seatsInPlay());
  if (reason.empty() && firstSeatFromCode() < 0)
    reason =
        platform::format("first-seat code 0x%08X is none of 'fIs0' to 'fIs3'", static_cast<uint32_t>(exchangeModal));
  if (why) *why = reason;
  return reason.empty();
}

// The message length must equal its type field plus the table, or this fails to build.
static_assert(MatchMessage::kLudoBoardGameInfoLength == MatchMessage::kTypeSize + GameInfo::kByteSize);

bool GameInfo::isUsable(std::string* why) const {
  for (size_t i = 0; i < kSeatCount; ++i) {
    if (playerInfos[i].hasTerminatedName()) continue;
    if (why) *why = platform::format("the name of seat %zu has no end", i);
    return false;
  }
  return isPlayable(why);
}

std::optional<GameInfo> GameInfo::readFromMessage(const uint8_t* bytes, size_t length) {
  std::optional<int32_t> type = MatchMessage::typeOf(bytes, length);
  if (!type) return std::nullopt;
  if (*type != BoardGameInfoMessage) {
    platform::logLine(platform::format("GameInfo: a type %d message holds no seat table", *type));
    return std::nullopt;
  }
  if (!MatchMessage::hasLength(*type, length, MatchMessage::kLudoBoardGameInfoLength)) return std::nullopt;
  // The table starts after the type field.
  GameInfo info = readFrom(bytes + MatchMessage::kTypeSize);
  std::string why;
  if (!info.isUsable(&why)) {
    platform::logLine("GameInfo: the peer's seat table is refused: " + why);
    return std::nullopt;
  }
  return info;
}

void GameInfo::writeTo(uint8_t* out) const {
  for (size_t i = 0; i < kSeatCount; ++i) playerInfos[i].writeTo(out + i * PlayerInfo::kByteSize);
  // The code follows the four seat records.
  ludo_bytes::putInt32(out + kSeatCount * PlayerInfo::kByteSize, exchangeModal);
}

GameInfo GameInfo::readFrom(const uint8_t* in) {
  GameInfo info;
  for (size_t i = 0; i < kSeatCount; ++i) info.playerInfos[i] = PlayerInfo::readFrom(in + i * PlayerInfo::kByteSize);
  info.exchangeModal = ludo_bytes::getInt32(in + kSeatCount * PlayerInfo::kByteSize);
  return info;
}
