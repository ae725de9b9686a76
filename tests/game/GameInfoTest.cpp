// The seat table's first-seat code, read from stored or received bytes: only
// 'fIs0' to 'fIs3' name a seat, whatever else the four bytes hold.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "GameInfo.h"
#include "LudoBytes.h"
#include "LudoGameFile.h"
#include "LudoRecordingScreen.h"
#include "support/LogCapture.h"

TEST(GameInfoFirstSeat, OnlyTheFourCodesNameASeat) {
  struct Case {
    uint32_t code;
    int seat;
  } cases[] = {
      {0x66497330, 0},  // 'fIs0'
      {0x66497333, 3},  // 'fIs3'
      {0x6649732F, -1},
      {0x66497334, -1},
      {0x00000000, -1},
      {0x7FFFFFFF, -1},
      // Negative codes so far below 'fIs0' that the difference leaves the int range.
      {0x80000000, -1},
      {0xA0000000, -1},
      {0xE649732F, -1},
      {0xE6497330, -1},
      {0xFFFFFFFF, -1},
  };
  for (const Case& c : cases) {
    GameInfo info = makeSeats({1, 2, 0, 0}, 0);
    std::array<uint8_t, GameInfo::kByteSize> bytes{};
    info.writeTo(bytes.data());
    ludo_bytes::putInt32(bytes.data() + GameInfo::kByteSize - 4, static_cast<int32_t>(c.code));
    GameInfo read = GameInfo::readFrom(bytes.data());
    EXPECT_EQ(read.firstSeatFromCode(), c.seat) << std::hex << c.code;
    EXPECT_EQ(read.isPlayable(), c.seat >= 0) << std::hex << c.code;
  }
}

TEST(GameInfoFirstSeat, SavedGameWithAForeignTopByteIsRefused) {
  // Byte 427 of a saved game is the top byte of the first-seat code.
  LudoGameFile file;
  for (int p = 1; p <= 4; ++p)
    for (int c = 1; c <= 4; ++c) file.record.positions[LudoSaveRecord::indexOf(p, c)] = 200 + 10 * p + c;
  file.gameInfo = makeSeats({1, 2, 0, 0}, 1);
  file.indexPlayer = 1;
  auto bytes = file.toBytes();
  ASSERT_TRUE(LudoGameFile::fromBytes(bytes.data(), bytes.size()).has_value());
  for (uint8_t top : {0x80, 0xA5, 0xE5, 0xE6, 0xFF}) {
    testsupport::LogCapture log;
    auto damaged = bytes;
    damaged[427] = top;
    EXPECT_FALSE(LudoGameFile::fromBytes(damaged.data(), damaged.size()).has_value()) << int(top);
    EXPECT_TRUE(log.contains("first-seat code")) << int(top);
  }
}
