/*
 * Writes the record as 18 consecutive 32-bit fields through ludo_bytes and reads them back in the
 * same layout: the sixteen piece squares at offsets 0 to 60, the current player at 64 and the
 * throw at 68.
 */
#include "LudoSaveRecord.h"

#include "LudoBytes.h"

void LudoSaveRecord::writeTo(uint8_t* out) const {
  for (size_t i = 0; i < kPieceCount; ++i) ludo_bytes::putInt32(out + 4 * i, positions[i]);
  ludo_bytes::putInt32(out + 64, curPlayerID);
  ludo_bytes::putInt32(out + 68, dicePoint);
}

LudoSaveRecord LudoSaveRecord::readFrom(const uint8_t* in) {
  LudoSaveRecord record;
  for (size_t i = 0; i < kPieceCount; ++i) record.positions[i] = ludo_bytes::getInt32(in + 4 * i);
  record.curPlayerID = ludo_bytes::getInt32(in + 64);
  record.dicePoint = ludo_bytes::getInt32(in + 68);
  return record;
}
