/*
 * Converts one seat between the struct and its 88 bytes: the name at 0, the theme at 80 and the
 * type at 84. The name goes through the ludo_bytes text helpers, so the 80-byte field is never
 * read past.
 */
#include "PlayerInfo.h"

#include <cstring>

#include "LudoBytes.h"

std::string PlayerInfo::name() const {
  return ludo_bytes::getText(reinterpret_cast<const uint8_t*>(playerName), kNameSize);
}

void PlayerInfo::setName(std::string_view name) {
  ludo_bytes::putText(reinterpret_cast<uint8_t*>(playerName), kNameSize, name);
}

bool PlayerInfo::hasTerminatedName() const { return std::memchr(playerName, 0, kNameSize) != nullptr; }

void PlayerInfo::writeTo(uint8_t* out) const {
  std::memset(out, 0, kByteSize);
  // Bytes after the name's NUL are written as zero whatever the field held.
  ludo_bytes::putText(out, kNameSize, name());
  ludo_bytes::putInt32(out + 80, playerThemeID);
  out[84] = static_cast<uint8_t>(playerType);
}

PlayerInfo PlayerInfo::readFrom(const uint8_t* in) {
  PlayerInfo info;
  // The name is copied as is, so a received name may lack a NUL. name() then returns all 80 bytes,
  // and hasTerminatedName() reports false.
  std::memcpy(info.playerName, in, kNameSize);
  info.playerThemeID = ludo_bytes::getInt32(in + 80);
  info.playerType = static_cast<int8_t>(in[84]);
  return info;
}
