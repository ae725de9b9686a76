/*
 * Converts a saved game to a fixed 432-byte layout and back, and reads it back only when every
 * field passes a check. toBytes writes the board record, the seat table and the first seat at
 * consecutive offsets, and fromBytes reads them at the same offsets. The file functions wrap those
 * bytes as the single data value of a keyed archive. Every rejection goes through refuse, which
 * logs the reason and yields nullopt.
 */
#include "LudoGameFile.h"

#include "LudoBytes.h"
#include "platform/KeyedArchiver.h"
#include "platform/Log.h"

namespace {

std::optional<LudoGameFile> refuse(const std::string& why) {
  platform::logLine("LudoGameFile: not a usable saved game: " + why);
  return std::nullopt;
}

}  // namespace

std::array<uint8_t, LudoGameFile::kByteSize> LudoGameFile::toBytes() const {
  // The array is zero-filled, so no byte is left unset even where the writers skip padding.
  std::array<uint8_t, kByteSize> bytes{};
  record.writeTo(bytes.data());
  gameInfo.writeTo(bytes.data() + LudoSaveRecord::kByteSize);
  ludo_bytes::putInt32(bytes.data() + LudoSaveRecord::kByteSize + GameInfo::kByteSize, indexPlayer);
  return bytes;
}

std::optional<LudoGameFile> LudoGameFile::fromBytes(const uint8_t* bytes, size_t length) {
  // The length is checked before any read, so the fixed offsets below never run past the buffer.
  if (length != kByteSize) return refuse(platform::format("%zu bytes instead of %zu", length, kByteSize));
  LudoGameFile file;
  file.record = LudoSaveRecord::readFrom(bytes);
  file.gameInfo = GameInfo::readFrom(bytes + LudoSaveRecord::kByteSize);
  file.indexPlayer = ludo_bytes::getInt32(bytes + LudoSaveRecord::kByteSize + GameInfo::kByteSize);

  if (file.record.curPlayerID < 0 || file.record.curPlayerID > 3)
    return refuse(platform::format("current player %d", file.record.curPlayerID));
  // 0 is allowed: it means no throw in hand.
  if (file.record.dicePoint < 0 || file.record.dicePoint > 6)
    return refuse(platform::format("throw in hand %d", file.record.dicePoint));
  std::string why;
  if (!file.gameInfo.isUsable(&why)) return refuse(why);
  // The seat index is range-checked before it indexes playerInfos. The seat it names must also be
  // in play.
  if (file.indexPlayer < 0 || file.indexPlayer > 3 || !file.gameInfo.playerInfos[file.indexPlayer].isInPlay())
    return refuse(platform::format("first seat %d is not a seat in play", file.indexPlayer));
  return file;
}

bool LudoGameFile::writeToFile(const std::string& path) const {
  auto bytes = toBytes();
  if (!platform::KeyedArchiver::archiveRootObject(platform::Value::Data(bytes.begin(), bytes.end()), path)) {
    platform::logLine("LudoGameFile: the game could not be saved to " + path);
    return false;
  }
  return true;
}

std::optional<LudoGameFile> LudoGameFile::readFromFile(const std::string& path) {
  auto data = platform::KeyedUnarchiver::unarchiveObjectWithFile(path);
  // An absent or unreadable archive yields nullopt without reaching fromBytes.
  if (!data) return std::nullopt;
  return fromBytes(data->data(), data->size());
}
