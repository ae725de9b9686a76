#pragma once
// The set-up messages two devices exchange before a game: fixed-size blocks of
// little-endian fields, one block a send. Writers build a whole block with its
// padding and unused fields zero; the reader checks the length before it reads
// a field, so a short or hostile block is dropped and never read past its end.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MatchGameInfo.h"

// The message type at offset 0. Any other value is ignored by receivers.
enum MatchMessageType : int32_t {
  RandomNumberMessage = 0,   // the sender's election number
  CheckInfoMessage = 1,      // the sender's game identification, alias and device
  BoardGameInfoMessage = 2,  // the seat table both sides start with
  InviteInfoMessage = 7,     // the invited side asks for the inviting side's version
  InviteVersionMessage = 8,  // the answer to 7: the sender's game version
  PlayerInfoMessage = 9,     // the invited side's alias and device, versions matching
  VersionsErrMessage = 10,   // the versions differ: give up
};

class MatchMessage {
 public:
  using Bytes = std::vector<uint8_t>;

  // Lengths of the message types.
  static constexpr size_t kTypeSize = 4;
  static constexpr size_t kNumberLength = 8;                                            // types 0, 7, 8 and 10
  static constexpr size_t kInfoLength = 304;                                            // types 1 and 9
  static constexpr size_t kBoardGameInfoLength = kTypeSize + MatchGameInfo::kByteSize;  // 188
  // Type 2 as the Ludo seat set-up screen reads it: the type and a 356-byte
  // four-seat table.
  static constexpr size_t kLudoBoardGameInfoLength = 360;

  // The three text fields of types 1 and 9.
  static constexpr size_t kTextFieldSize = 100;
  static constexpr size_t kGameIdOffset = 4;
  static constexpr size_t kAliasOffset = 104;
  static constexpr size_t kDeviceIdOffset = 204;

  // What a received message holds; only the fields of its type are set.
  int32_t type = -1;
  uint32_t randomNumber = 0;  // type 0
  int32_t version = -1;       // types 7, 8 and 10: the number at offset 4
  std::string gameId;         // type 1: the game identification text
  std::string playerAlias;    // types 1 and 9: the sender's game-network alias
  std::string deviceId;       // types 1 and 9: the sender's device identifier
  MatchGameInfo gameInfo;     // type 2

  // Writers. Texts longer than their field allows are cut at a character
  // boundary (99 bytes here, 79 for a seat name).
  static Bytes randomNumberMessage(uint32_t number);
  static Bytes checkInfoMessage(std::string_view gameId, std::string_view alias, std::string_view deviceId);
  static Bytes boardGameInfoMessage(const MatchGameInfo& info);
  static Bytes inviteInfoMessage();
  static Bytes inviteVersionMessage(int32_t version);
  static Bytes playerInfoMessage(std::string_view alias, std::string_view deviceId);
  static Bytes versionsErrMessage();

  // A non-zero election number from the platform's random source, different
  // from `peerNumber` when that is given.
  static uint32_t drawElectionNumber(std::optional<uint32_t> peerNumber = std::nullopt);

  // The length of a message of `type`; 0 for a type the format does not define.
  static size_t lengthOfType(int32_t type);
  // The type at offset 0; nullopt with a log line when there are not four bytes.
  static std::optional<int32_t> typeOf(const uint8_t* bytes, size_t length);
  // Whether a message of `length` bytes holds the `needed` bytes its reader
  // reads; when not, logs that the message is dropped.
  static bool hasLength(int32_t type, size_t length, size_t needed);

  // Reads a received message. nullopt, with a log line, when it holds no type
  // or is shorter than its type's length. A type the format does not define
  // comes back with only `type` set, for the caller to ignore. Bytes beyond the
  // type's length are not read.
  static std::optional<MatchMessage> read(const uint8_t* bytes, size_t length);
  static std::optional<MatchMessage> read(const Bytes& bytes) { return read(bytes.data(), bytes.size()); }

  // The game identification text of type 1 as a number: leading white space
  // and zeros do not matter, a text that does not begin with a number is 0,
  // and a number beyond the 32-bit range is held at its end.
  int32_t gameIdVersion() const;
};
