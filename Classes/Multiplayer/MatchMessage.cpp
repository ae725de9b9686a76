/*
 * Builds and parses the set-up messages. Writers start from a zero-filled block of the type's full
 * length and fill fields at fixed offsets. read() takes the type from the first four bytes and
 * checks the length through lengthOfType and hasLength before it decodes only that type's fields.
 * drawElectionNumber supplies the numbers type 0 carries, and gameIdVersion turns the text of type
 * 1 into the number compared against the local version.
 */
#include "MatchMessage.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/Log.h"
#include "platform/Random.h"

namespace {

// A zero-filled block of `length` bytes with `type` at offset 0.
MatchMessage::Bytes block(int32_t type, size_t length) {
  MatchMessage::Bytes bytes(length, 0);
  ludo_bytes::putInt32(bytes.data(), type);
  return bytes;
}

// Types 0, 7, 8 and 10: the type and one 32-bit number.
MatchMessage::Bytes numberMessage(int32_t type, int32_t number) {
  MatchMessage::Bytes bytes = block(type, MatchMessage::kNumberLength);
  ludo_bytes::putInt32(bytes.data() + 4, number);
  return bytes;
}

// Types 1 and 9: the type and three text fields.
MatchMessage::Bytes infoMessage(int32_t type, std::string_view gameId, std::string_view alias,
                                std::string_view deviceId) {
  MatchMessage::Bytes bytes = block(type, MatchMessage::kInfoLength);
  ludo_bytes::putText(bytes.data() + MatchMessage::kGameIdOffset, MatchMessage::kTextFieldSize, gameId);
  ludo_bytes::putText(bytes.data() + MatchMessage::kAliasOffset, MatchMessage::kTextFieldSize, alias);
  ludo_bytes::putText(bytes.data() + MatchMessage::kDeviceIdOffset, MatchMessage::kTextFieldSize, deviceId);
  return bytes;
}

}  // namespace

MatchMessage::Bytes MatchMessage::randomNumberMessage(uint32_t number) {
  // The number keeps its bit pattern in the signed field, and read() casts it back, so 4294967295
  // travels as -1 and comes back as 4294967295.
  return numberMessage(RandomNumberMessage, static_cast<int32_t>(number));
}

MatchMessage::Bytes MatchMessage::checkInfoMessage(std::string_view gameId, std::string_view alias,
                                                   std::string_view deviceId) {
  return infoMessage(CheckInfoMessage, gameId, alias, deviceId);
}

MatchMessage::Bytes MatchMessage::boardGameInfoMessage(const MatchGameInfo& info) {
  Bytes bytes = block(BoardGameInfoMessage, kBoardGameInfoLength);
  // The table fills the 184 bytes after the four-byte type, which is exactly the rest of the
  // 188-byte block.
  info.writeTo(bytes.data() + kTypeSize);
  return bytes;
}

// The -1 at offset 4 carries nothing, but read() still puts it into version.
MatchMessage::Bytes MatchMessage::inviteInfoMessage() { return numberMessage(InviteInfoMessage, -1); }

MatchMessage::Bytes MatchMessage::inviteVersionMessage(int32_t version) {
  return numberMessage(InviteVersionMessage, version);
}

MatchMessage::Bytes MatchMessage::playerInfoMessage(std::string_view alias, std::string_view deviceId) {
  // The game id field stays all zeros, so the receiver reads an empty gameId.
  return infoMessage(PlayerInfoMessage, "", alias, deviceId);
}

MatchMessage::Bytes MatchMessage::versionsErrMessage() { return numberMessage(VersionsErrMessage, -1); }

uint32_t MatchMessage::drawElectionNumber(std::optional<uint32_t> peerNumber) {
  uint32_t number = 0;
  while (number == 0 || number == peerNumber) number = platform::arc4random();
  return number;
}

size_t MatchMessage::lengthOfType(int32_t type) {
  switch (type) {
    case RandomNumberMessage:
    case InviteInfoMessage:
    case InviteVersionMessage:
    case VersionsErrMessage:
      return kNumberLength;
    case CheckInfoMessage:
    case PlayerInfoMessage:
      return kInfoLength;
    case BoardGameInfoMessage:
      return kBoardGameInfoLength;
    default:
      // Zero lets hasLength pass any length, so an undefined type still comes back with just its
      // type set.
      return 0;
  }
}

std::optional<int32_t> MatchMessage::typeOf(const uint8_t* bytes, size_t length) {
  if (!bytes || length < kTypeSize) {
    platform::logLine(platform::format("MatchMessage: a message of %zu bytes holds no type; dropped", length));
    return std::nullopt;
  }
  return ludo_bytes::getInt32(bytes);
}

bool MatchMessage::hasLength(int32_t type, size_t length, size_t needed) {
  if (length >= needed) return true;
  platform::logLine(platform::format("MatchMessage: a type %d message of %zu bytes is shorter than its %zu; dropped",
                                     type, length, needed));
  return false;
}

std::optional<MatchMessage> MatchMessage::read(const uint8_t* bytes, size_t length) {
  std::optional<int32_t> type = typeOf(bytes, length);
  if (!type) return std::nullopt;
  MatchMessage message;
  message.type = *type;
  if (!hasLength(*type, length, lengthOfType(*type))) return std::nullopt;
  switch (*type) {
    case RandomNumberMessage:
      message.randomNumber = static_cast<uint32_t>(ludo_bytes::getInt32(bytes + 4));
      break;
    case InviteInfoMessage:
    case InviteVersionMessage:
    case VersionsErrMessage:
      // Types 7 and 10 carry -1, yet their number lands in version just as type 8's does.
      message.version = ludo_bytes::getInt32(bytes + 4);
      break;
    case CheckInfoMessage:
    case PlayerInfoMessage:
      message.gameId = ludo_bytes::getText(bytes + kGameIdOffset, kTextFieldSize);
      message.playerAlias = ludo_bytes::getText(bytes + kAliasOffset, kTextFieldSize);
      message.deviceId = ludo_bytes::getText(bytes + kDeviceIdOffset, kTextFieldSize);
      break;
    case BoardGameInfoMessage:
      // The length check above required 188 bytes: the four of the type plus the 184 that readFrom
      // reads.
      message.gameInfo = MatchGameInfo::readFrom(bytes + kTypeSize);
      break;
    default:
      break;
  }
  return message;
}

int32_t MatchMessage::gameIdVersion() const {
  size_t i = 0;
  while (i < gameId.size() && std::isspace(static_cast<unsigned char>(gameId[i]))) ++i;
  bool negative = false;
  // A lone sign with no digits after it gives 0.
  if (i < gameId.size() && (gameId[i] == '+' || gameId[i] == '-')) negative = gameId[i++] == '-';
  // In 64 bits, held at the 32-bit ends once past them, so no digit count overflows.
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  int64_t value = 0;
  for (; i < gameId.size() && gameId[i] >= '0' && gameId[i] <= '9'; ++i)
    value = std::min(value * 10 + (gameId[i] - '0'), kMax + 1);
  if (negative) return static_cast<int32_t>(-value);
  return static_cast<int32_t>(std::min(value, kMax));
}
