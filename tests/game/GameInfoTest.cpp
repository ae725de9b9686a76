// The seat table read from stored or received bytes: only 'fIs0' to 'fIs3'
// name a seat, whatever else the four bytes hold, and a peer's table is taken
// only whole and usable.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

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

TEST(GameInfoFromPeer, OnlyAWholeUsableTableOfTypeTwoIsTaken) {
  // The Ludo form of the seat-table message: the type 2, then 356 bytes.
  auto message = [](const GameInfo& info, size_t length, int32_t type = 2) {
    std::vector<uint8_t> bytes(std::max<size_t>(length, 360), 0);
    ludo_bytes::putInt32(bytes.data(), type);
    info.writeTo(bytes.data() + 4);
    bytes.resize(length);
    return bytes;
  };
  // The third seat's name fills its field without a NUL.
  std::vector<uint8_t> unended = message(makeSeats({1, 3, 0, 0}, 1), 360);
  std::memset(unended.data() + 4 + 2 * PlayerInfo::kByteSize, 'x', PlayerInfo::kNameSize);
  GameInfo foreignType = makeSeats({1, 3, 0, 0}, 1);
  foreignType.playerInfos[3].playerType = 9;
  GameInfo noCode = makeSeats({1, 3, 0, 0}, 1);
  noCode.exchangeModal = 0x7FFFFFFF;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* refusal;  // null: taken
  } cases[] = {
      {"whole", message(makeSeats({1, 3, 0, 2}, 1), 360), nullptr},
      {"longer", message(makeSeats({1, 3, 0, 2}, 1), 4096), nullptr},
      {"two-seat table", message(makeSeats({1, 3, 0, 2}, 1), 188), "message of 188 bytes is shorter than its 360"},
      {"one byte short", message(makeSeats({1, 3, 0, 2}, 1), 359), "message of 359 bytes is shorter than its 360"},
      {"no type", message(makeSeats({1, 3, 0, 2}, 1), 3), "holds no type"},
      {"other type", message(makeSeats({1, 3, 0, 2}, 1), 360, 1), "a type 1 message holds no seat table"},
      {"no seat in play", message(makeSeats({0, 0, 0, 0}, 0), 360), "only 0 seats are in play"},
      {"one seat in play", message(makeSeats({0, 4, 0, 0}, 1), 360), "only 1 seats are in play"},
      {"name without end", unended, "the name of seat 2 has no end"},
      {"unknown player type", message(foreignType, 360), "seat 3 has player type 9"},
      {"no first-seat code", message(noCode, 360), "first-seat code 0x7FFFFFFF"},
  };
  for (const Case& c : cases) {
    // Read from a copy of exactly the received length.
    auto received = std::make_unique<uint8_t[]>(c.bytes.size());
    std::copy(c.bytes.begin(), c.bytes.end(), received.get());
    testsupport::LogCapture log;
    std::optional<GameInfo> info = GameInfo::readFromMessage(received.get(), c.bytes.size());
    EXPECT_EQ(info.has_value(), c.refusal == nullptr) << c.what;
    if (c.refusal) {
      EXPECT_TRUE(log.contains(c.refusal)) << c.what << ": " << log.text();
    } else {
      std::array<uint8_t, GameInfo::kByteSize> written{};
      info->writeTo(written.data());
      EXPECT_TRUE(std::equal(written.begin(), written.end(), c.bytes.begin() + 4)) << c.what;
    }
  }
}
