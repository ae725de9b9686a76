// Set-up messages as bytes on the wire: the exact blocks the writers build,
// texts cut where a character ends, and a reader that drops short or hostile
// blocks without reading a byte past what was received (every received block
// here is a heap copy of exactly its length, so the address sanitizer sees any
// read beyond it).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "LudoBytes.h"
#include "MatchMessage.h"
#include "platform/Random.h"
#include "support/LogCapture.h"

namespace {

using Bytes = MatchMessage::Bytes;

// Every value is meant to be one byte, 0 to 255, so expected blocks read like dumps.
Bytes hex(std::initializer_list<int> values) { return Bytes(values.begin(), values.end()); }

// Reads a copy of the first `length` bytes held in an allocation of exactly that size.
std::optional<MatchMessage> readExactly(const Bytes& bytes, size_t length) {
  // For length 0, a one-byte buffer still makes a valid allocation, but the reader is given
  // nullptr, so the empty case also checks a null pointer with zero length.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[length == 0 ? 1 : length]);
  // Never copies more than bytes holds, and the allocation has exactly length bytes, so any read
  // past length lands outside it.
  std::copy(bytes.begin(), bytes.begin() + std::min(length, bytes.size()), copy.get());
  return MatchMessage::read(length == 0 ? nullptr : copy.get(), length);
}

// Checks the half-open range [from, to).
bool allZero(const Bytes& bytes, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

// Gives both seats, the level and the first-player choice non-default values, so each can be found
// at its own offset; a level of -2 also checks that the sign is kept.
MatchGameInfo sampleTable() {
  MatchGameInfo info;
  info.playerInfos[0].setName("Ann");
  info.playerInfos[0].playerThemeID = 1;
  info.playerInfos[0].playerType = kLudoPlayerPerson;
  info.playerInfos[1].setName("Bo");
  info.playerInfos[1].playerThemeID = 0;
  info.playerInfos[1].playerType = kLudoPlayerBluetooth;
  info.level = -2;
  info.exchangeModal = MatchGameInfo::kExchange;
  return info;
}

}  // namespace

// Each short block is a little-endian 32-bit type followed by a 32-bit value. Types with no value
// carry all ones. Version 7005 is 0x1B5D, so its low byte 0x5D comes first, then 0x1B.
TEST(MatchMessageBytes, ShortMessagesAreTheGoldenBlocks) {
  struct Case {
    const char* what;
    Bytes built;
    Bytes expected;
  } cases[] = {
      {"election number 1", MatchMessage::randomNumberMessage(1), hex({0, 0, 0, 0, 1, 0, 0, 0})},
      {"election number 2^31, unsigned", MatchMessage::randomNumberMessage(0x80000000u),
       hex({0, 0, 0, 0, 0, 0, 0, 0x80})},
      {"invitation", MatchMessage::inviteInfoMessage(), hex({7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"version 7005", MatchMessage::inviteVersionMessage(7005), hex({8, 0, 0, 0, 0x5D, 0x1B, 0, 0})},
      {"no version", MatchMessage::inviteVersionMessage(-1), hex({8, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"versions differ", MatchMessage::versionsErrMessage(), hex({10, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.expected) << c.what;
}

// Layout of the 188 bytes: the type at 0, seat 0 at 4, seat 1 at 92, the game fields from 172, and
// the first-seat code at 184. Each seat is an 80-byte name plus 8 further bytes.
TEST(MatchMessageBytes, SeatTableCarriesTheFirstSeatCodeReversedAndZeroPadding) {
  Bytes fresh = MatchMessage::boardGameInfoMessage(MatchGameInfo{});
  ASSERT_EQ(fresh.size(), 188u);
  // A default table has only the type, 2, and the default first-seat code set; every other byte is
  // zero.
  Bytes expected(188, 0);
  expected[0] = 2;
  // 'fIs0' = 0x66497330, little-endian.
  expected[184] = 0x30, expected[185] = 0x73, expected[186] = 0x49, expected[187] = 0x66;
  EXPECT_EQ(fresh, expected);

  Bytes table = MatchMessage::boardGameInfoMessage(sampleTable());
  ASSERT_EQ(table.size(), 188u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&table[4]), 3), "Ann");
  EXPECT_TRUE(allZero(table, 4 + 3, 4 + 80));
  // The level takes two bytes, FE FF, followed by two zero bytes.
  EXPECT_EQ(Bytes(table.begin() + 84, table.begin() + 92), hex({1, 0, 0, 0, 1, 0, 0, 0}));  // theme, type, padding
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&table[92]), 2), "Bo");
  EXPECT_TRUE(allZero(table, 92 + 2, 92 + 80));
  EXPECT_EQ(Bytes(table.begin() + 172, table.begin() + 188),
            hex({0, 0, 0, 0, 3, 0, 0, 0, 0xFE, 0xFF, 0, 0, 0x68, 0x63, 0x78, 0x65}));  // level -2, 'exch'

  std::optional<MatchMessage> read = MatchMessage::read(table);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->type, BoardGameInfoMessage);
  EXPECT_EQ(read->gameInfo.playerInfos[0].name(), "Ann");
  EXPECT_EQ(read->gameInfo.playerInfos[1].playerType, kLudoPlayerBluetooth);
  EXPECT_EQ(read->gameInfo.level, -2);
  EXPECT_EQ(read->gameInfo.exchangeModal, MatchGameInfo::kExchange);
  // Writing the read table back gives the same bytes, so no field is lost or changed on the way
  // through.
  EXPECT_EQ(MatchMessage::boardGameInfoMessage(read->gameInfo), table);
}

// 304 bytes are a 4-byte type plus three 100-byte text fields, in the order game id, alias and
// device id.
TEST(MatchMessageBytes, InfoMessagesHoldThreeZeroFilledTexts) {
  struct Case {
    Bytes built;
    int32_t type;
    std::string gameId, alias, device;
  } cases[] = {
      {MatchMessage::checkInfoMessage("7005", "Ann", "8A3F-01"), CheckInfoMessage, "7005", "Ann", "8A3F-01"},
      {MatchMessage::checkInfoMessage("7005", "", "8A3F-01"), CheckInfoMessage, "7005", "", "8A3F-01"},
      {MatchMessage::playerInfoMessage("Bo", "77"), PlayerInfoMessage, "", "Bo", "77"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.built.size(), 304u);
    EXPECT_EQ(ludo_bytes::getInt32(c.built.data()), c.type);
    size_t offset = 4;
    for (const std::string& text : {c.gameId, c.alias, c.device}) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(&c.built[offset]), text.size()), text);
      // Each text is followed by zeros up to the end of its 100-byte field.
      EXPECT_TRUE(allZero(c.built, offset + text.size(), offset + 100)) << text;
      offset += 100;
    }
    std::optional<MatchMessage> read = MatchMessage::read(c.built);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->type, c.type);
    EXPECT_EQ(read->gameId, c.gameId);
    EXPECT_EQ(read->playerAlias, c.alias);
    EXPECT_EQ(read->deviceId, c.device);
  }
}

// Every defined type is tried at every length shorter than its own. Below 4 bytes the type itself
// is missing, so a different log line is expected.
TEST(MatchMessageRead, EveryTypeShorterThanItsLengthIsDroppedWithALogLine) {
  struct Case {
    Bytes whole;
    size_t needed;
  } cases[] = {
      {MatchMessage::randomNumberMessage(5), 8},
      {MatchMessage::checkInfoMessage("7005", "Ann", "id"), 304},
      {MatchMessage::boardGameInfoMessage(sampleTable()), 188},
      {MatchMessage::inviteInfoMessage(), 8},
      {MatchMessage::inviteVersionMessage(7005), 8},
      {MatchMessage::playerInfoMessage("Ann", "id"), 304},
      {MatchMessage::versionsErrMessage(), 8},
  };
  for (const Case& c : cases) {
    const int32_t type = ludo_bytes::getInt32(c.whole.data());
    ASSERT_EQ(c.whole.size(), c.needed);
    // lengthOfType gives exactly the size the writer builds for that type.
    EXPECT_EQ(MatchMessage::lengthOfType(type), c.needed);
    for (size_t length = 0; length < c.needed; ++length) {
      testsupport::LogCapture log;
      EXPECT_FALSE(readExactly(c.whole, length)) << "type " << type << ", " << length << " bytes";
      EXPECT_TRUE(log.contains(length < 4 ? "holds no type; dropped" : "shorter than its")) << type << " " << length;
    }
    testsupport::LogCapture log;
    std::optional<MatchMessage> whole = readExactly(c.whole, c.needed);
    ASSERT_TRUE(whole) << type;
    EXPECT_EQ(whole->type, type);
    // A block of the right length is read without writing any log line.
    EXPECT_TRUE(log.lines().empty()) << log.text();
  }
}

// hasLength checks against a caller-given minimum, here the Ludo table length of 360, so a
// 188-byte table that is whole for the plain reader is short by this rule; longer blocks pass.
TEST(MatchMessageRead, LudoSeatTableNeedsAllOfItsBytes) {
  struct Case {
    size_t length;
    bool whole;
  } cases[] = {{0, false}, {4, false}, {188, false}, {359, false}, {360, true}, {4096, true}};
  for (const Case& c : cases) {
    testsupport::LogCapture log;
    EXPECT_EQ(MatchMessage::hasLength(BoardGameInfoMessage, c.length, MatchMessage::kLudoBoardGameInfoLength), c.whole)
        << c.length;
    EXPECT_EQ(log.contains("a type 2 message of " + std::to_string(c.length) + " bytes is shorter than its 360"),
              !c.whole);
  }
}

// A 100-byte field holds at most 99 bytes of text plus a NUL. A character that would cross that
// limit is dropped whole: 98 'a' plus a 2-byte é makes 100 bytes, so only the 98 'a' are sent,
// while 97 plus é makes 99 and fits.
TEST(MatchMessageText, LongTextsAreCutWhereACharacterEnds) {
  const std::string e = "\xC3\xA9", euro = "\xE2\x82\xAC", smile = "\xF0\x9F\x98\x80";
  struct Case {
    std::string text;
    size_t sent;  // bytes that go out in a 100-byte field
  } cases[] = {
      {std::string(99, 'a'), 99},         {std::string(100, 'a'), 99},
      {std::string(500, 'a'), 99},        {std::string(98, 'a') + e, 98},
      {std::string(97, 'a') + e, 99},     {std::string(97, 'a') + euro, 97},
      {std::string(96, 'a') + euro, 99},  {std::string(96, 'a') + smile, 96},
      {std::string(98, 'a') + smile, 98}, {std::string(95, 'a') + smile + "b", 99},
  };
  for (const Case& c : cases) {
    // The same text goes into all three fields, so each field is checked to be cut the same way.
    Bytes bytes = MatchMessage::checkInfoMessage(c.text, c.text, c.text);
    std::optional<MatchMessage> read = MatchMessage::read(bytes);
    ASSERT_TRUE(read);
    for (const std::string* got : {&read->gameId, &read->playerAlias, &read->deviceId})
      EXPECT_EQ(*got, c.text.substr(0, c.sent)) << c.text.size();
  }
  // Seat names: 79 bytes of text in an 80-byte field.
  struct NameCase {
    std::string name;
    size_t sent;
  } names[] = {
      {std::string(79, 'n'), 79},         {std::string(80, 'n'), 79},         {std::string(78, 'n') + e, 78},
      {std::string(77, 'n') + e, 79},     {std::string(76, 'n') + euro, 79},  {std::string(77, 'n') + euro, 77},
      {std::string(75, 'n') + smile, 79}, {std::string(76, 'n') + smile, 76},
  };
  for (const NameCase& c : names) {
    MatchGameInfo info;
    info.playerInfos[1].setName(c.name);
    Bytes bytes = MatchMessage::boardGameInfoMessage(info);
    // Seat 1's name starts at 4 + 88, so this is the byte just after the sent text.
    EXPECT_EQ(bytes[4 + 88 + c.sent], 0) << c.name.size();
    std::optional<MatchMessage> read = MatchMessage::read(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->gameInfo.playerInfos[1].name(), c.name.substr(0, c.sent)) << c.name.size();
  }
}

// Fields with no NUL are read as their full width, 100 bytes for texts and 80 for names, and never
// beyond it.
TEST(MatchMessageText, FieldsWithoutAnEndAreReadWithinTheField) {
  Bytes full = MatchMessage::checkInfoMessage("", "", "");
  std::fill(full.begin() + 4, full.begin() + 104, 'x');
  std::fill(full.begin() + 104, full.begin() + 204, 'y');
  std::fill(full.begin() + 204, full.end(), 'z');
  std::optional<MatchMessage> info = readExactly(full, full.size());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->gameId, std::string(100, 'x'));
  EXPECT_EQ(info->playerAlias, std::string(100, 'y'));
  EXPECT_EQ(info->deviceId, std::string(100, 'z'));

  Bytes table = MatchMessage::boardGameInfoMessage(MatchGameInfo{});
  std::fill(table.begin() + 4, table.begin() + 84, 'p');
  std::fill(table.begin() + 92, table.begin() + 172, 'q');
  std::optional<MatchMessage> seats = readExactly(table, table.size());
  ASSERT_TRUE(seats);
  EXPECT_EQ(seats->gameInfo.playerInfos[0].name(), std::string(80, 'p'));
  EXPECT_EQ(seats->gameInfo.playerInfos[1].name(), std::string(80, 'q'));
  // Sent on, each name is cut to 79 bytes and ends in a NUL.
  Bytes again = MatchMessage::boardGameInfoMessage(seats->gameInfo);
  EXPECT_EQ(again[4 + 79], 0);
  EXPECT_EQ(again[92 + 79], 0);
}

// Leading spaces and a sign are accepted, digits are read until the first non-digit, no digits
// gives 0, and values outside 32 bits are clamped to the int32 limits.
TEST(MatchMessageText, GameIdentificationIsComparedByItsNumber) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    std::string text;
    int32_t version;
  } cases[] = {
      {"7005", 7005},
      {"007005", 7005},
      {"  7005", 7005},
      {"7005abc", 7005},
      {"+12", 12},
      {"-1", -1},
      {"Quorvin", 0},
      {"", 0},
      {"-", 0},
      {"2147483647", kMax},
      {"2147483648", kMax},
      {"99999999999999999999999", kMax},
      {"-2147483648", kMin},
      {"-2147483649", kMin},
      {std::string(99, '9'), kMax},
  };
  for (const Case& c : cases) {
    std::optional<MatchMessage> read = MatchMessage::read(MatchMessage::checkInfoMessage(c.text, "", ""));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->gameIdVersion(), c.version) << c.text;
  }
}

// Every byte except the type is set to the fill value. Types the format does not define are read
// with only their type once four bytes are present. A defined type one byte short, like the
// 187-byte table, is dropped.
TEST(MatchMessageRead, HostileBlocksAreReadWithinTheirBytes) {
  // Extreme numbers in every field and types the format does not define.
  struct Case {
    int32_t type;
    size_t length;
    uint8_t fill;
    std::optional<int32_t> readType;  // nullopt: dropped
  } cases[] = {
      {RandomNumberMessage, 8, 0xFF, RandomNumberMessage},
      {InviteVersionMessage, 8, 0x80, InviteVersionMessage},
      {CheckInfoMessage, 4096, 0xFF, CheckInfoMessage},
      {PlayerInfoMessage, 304, 0x80, PlayerInfoMessage},
      {BoardGameInfoMessage, 4096, 0xFF, BoardGameInfoMessage},
      {BoardGameInfoMessage, 187, 0xFF, std::nullopt},
      {3, 4, 0xFF, 3},
      {6, 4096, 0, 6},
      {11, 4, 0, 11},
      {-1, 4, 0xFF, -1},
      {std::numeric_limits<int32_t>::min(), 5, 0x7F, std::numeric_limits<int32_t>::min()},
      {std::numeric_limits<int32_t>::max(), 9, 0x7F, std::numeric_limits<int32_t>::max()},
  };
  for (const Case& c : cases) {
    Bytes bytes(c.length, c.fill);
    ludo_bytes::putInt32(bytes.data(), c.type);
    testsupport::LogCapture log;
    std::optional<MatchMessage> read = readExactly(bytes, bytes.size());
    ASSERT_EQ(read.has_value(), c.readType.has_value()) << c.type << " " << c.length;
    if (read) {
      EXPECT_EQ(read->type, *c.readType);
    }
  }
  // The same all-ones value is read as -1 for a signed version and as 0xFFFFFFFF for an unsigned
  // election number.
  Bytes ones(8, 0xFF);
  ludo_bytes::putInt32(ones.data(), InviteVersionMessage);
  EXPECT_EQ(MatchMessage::read(ones)->version, -1);
  ludo_bytes::putInt32(ones.data(), RandomNumberMessage);
  EXPECT_EQ(MatchMessage::read(ones)->randomNumber, 0xFFFFFFFFu);

  // Random blocks of random lengths, mostly of the defined types.
  std::mt19937 random(22);
  // Includes 3 and -7, which the format does not define, alongside the defined types.
  const int32_t types[] = {0, 1, 2, 7, 8, 9, 10, 3, -7};
  // Keeps the many drop lines out of the test output.
  testsupport::LogCapture quiet;
  for (int i = 0; i < 2000; ++i) {
    Bytes bytes(random() % 400);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    if (bytes.size() >= 4) ludo_bytes::putInt32(bytes.data(), types[random() % std::size(types)]);
    std::optional<MatchMessage> read = readExactly(bytes, bytes.size());
    if (read) {
      // Whatever is read came from a block at least as long as its type needs, and no text is
      // longer than its field.
      EXPECT_GE(bytes.size(), MatchMessage::lengthOfType(read->type));
      EXPECT_LE(read->gameId.size(), 100u);
      EXPECT_LE(read->playerAlias.size(), 100u);
      EXPECT_LE(read->deviceId.size(), 100u);
    }
  }
}

TEST(MatchMessageElection, NumbersAreNeverZeroNorThePeers) {
  platform::seedArc4randomForTesting(9);
  const uint32_t first = platform::arc4random();
  // Reseeding makes drawElectionNumber see the same first draw as `first`. Passing that value as
  // the peer's number forces it to draw again, and the result must also not be zero.
  platform::seedArc4randomForTesting(9);
  const uint32_t drawn = MatchMessage::drawElectionNumber(first);
  EXPECT_NE(drawn, first);
  EXPECT_NE(drawn, 0u);
  platform::seedArc4randomForTesting(9);
  // With no peer number given, the first draw is returned as it is.
  EXPECT_EQ(MatchMessage::drawElectionNumber(), first);
}
