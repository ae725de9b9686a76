/*
 * Converts a seat's record to and from its fixed byte layout: the name field at offset 0, the
 * theme id as a 32-bit number at 80 and the player type as one byte at 84. The name field holds
 * NUL-padded text; name() and setName() convert between it and std::string.
 */
#include "PlayerInfo.h"

#include <algorithm>
#include <cstring>

#include "LudoBytes.h"

std::string PlayerInfo::name() const {
  // With no NUL in the field, the whole field is taken as the name.
  const void* end = std::memchr(playerName, 0, kNameSize);
  size_t length = end ? static_cast<const char*>(end) - playerName : kNameSize;
  return std::string(playerName, length);
}

void PlayerInfo::setName(std::string_view name) {
  // Capping at kNameSize - 1 leaves at least one NUL. If the cut lands just after the first byte
  // of a two-byte character, the byte at the cut is a continuation byte (top bits 10), so length
  // drops by one and the whole character is left out.
  size_t length = std::min(name.size(), kNameSize - 1);
  // Never leave half of a multi-byte character behind.
  while (length > 0 && length < name.size() && (static_cast<uint8_t>(name[length]) & 0xC0) == 0x80) --length;
  std::memset(playerName, 0, kNameSize);
  std::memcpy(playerName, name.data(), length);
}

bool PlayerInfo::hasTerminatedName() const { return std::memchr(playerName, 0, kNameSize) != nullptr; }

void PlayerInfo::writeTo(uint8_t* out) const {
  std::memset(out, 0, kByteSize);
  // Bytes after the name's NUL are written as zero whatever the field held.
  std::string text = name();
  std::memcpy(out, text.data(), std::min(text.size(), kNameSize - 1));
  ludo_bytes::putInt32(out + 80, playerThemeID);
  out[84] = static_cast<uint8_t>(playerType);
}

PlayerInfo PlayerInfo::readFrom(const uint8_t* in) {
  PlayerInfo info;
  std::memcpy(info.playerName, in, kNameSize);
  info.playerThemeID = ludo_bytes::getInt32(in + 80);
  info.playerType = static_cast<int8_t>(in[84]);
  return info;
}
