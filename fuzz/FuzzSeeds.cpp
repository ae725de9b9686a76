// Writes the starting corpus of the fuzz harnesses from the app's own writers:
// property lists of every value type in both forms, a user-defaults file, the
// bundle's Info.plist, and saved games. Usage: fuzz_seeds <folder>; the seeds go
// to <folder>/plist and <folder>/archive.
#include <cstdio>
#include <filesystem>
#include <string>

#include "LudoGameFile.h"
#include "platform/KeyedArchiver.h"
#include "platform/Paths.h"
#include "platform/Value.h"

using platform::Value;

namespace {

Value everyType() {
  Value::Dictionary d;
  d["bool"] = true;
  d["negative"] = -7;
  d["big"] = 1LL << 40;
  d["real"] = 0.1;
  d["text"] = "h\xC3\xA9llo <&> \"q\" \xF0\x9F\x98\x80";
  d["data"] = Value::Data{0, 1, 2, 255, 0};
  d["date"] = Value::Date{-100.5};
  d["uid"] = Value::Uid{3};
  d["list"] = Value::Array{1, "two", Value::Array{}, Value::Dictionary{{"k", false}}};
  return Value(d);
}

LudoGameFile savedGame(int curPlayer, int dice) {
  LudoGameFile file;
  const int8_t types[4] = {1, 2, 0, 1};
  for (int seat = 0; seat < 4; ++seat) {
    file.gameInfo.playerInfos[seat].playerType = types[seat];
    file.gameInfo.playerInfos[seat].setName(types[seat] == 2 ? "Computer" : "Player");
    for (int piece = 0; piece < 4; ++piece) file.record.positions[seat * 4 + piece] = 211 + seat * 10 + piece;
  }
  file.record.positions[0] = 7;
  file.record.curPlayerID = curPlayer;
  file.record.dicePoint = dice;
  file.gameInfo.exchangeModal = GameInfo::exchangeCodeForSeat(3);
  file.indexPlayer = 3;
  return file;
}

bool write(const std::string& path, const void* bytes, size_t size) {
  bool ok = platform::writeFileAtomically(path, bytes, size);
  if (!ok) std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
    return 2;
  }
  const std::string plist = std::string(argv[1]) + "/plist", archive = std::string(argv[1]) + "/archive";
  std::filesystem::create_directories(plist);
  std::filesystem::create_directories(archive);
  bool ok = everyType().writeToFile(plist + "/every-type.bplist", Value::Format::Binary) &&
            everyType().writeToFile(plist + "/every-type.xml", Value::Format::XML);
  Value defaults(Value::Dictionary{{"soundOn", true},
                                   {"musicVolume", 0.8},
                                   {"playerName", "Player"},
                                   {"launches", 12},
                                   {"seats", Value::Array{1, 2, 0, 1}}});
  ok = ok && defaults.writeToFile(plist + "/defaults.plist", Value::Format::XML);
  if (auto info = platform::readFileBytes(std::string(QUORVIN_SOURCE_DIR) + "/Resources/Info.plist"))
    ok = ok && write(plist + "/Info.plist", info->data(), info->size());
  for (auto [player, dice] : {std::pair{0, 0}, std::pair{3, 6}}) {
    auto bytes = savedGame(player, dice).toBytes();
    Value::Data data(bytes.begin(), bytes.end());
    std::string name = archive + "/saved-game-" + std::to_string(player) + "-" + std::to_string(dice);
    ok = ok && platform::KeyedArchiver::archiveRootObject(data, name);
    if (player == 0)
      ok = ok && Value(Value::Dictionary{{"$archiver", "NSKeyedArchiver"},
                                         {"$version", 100000},
                                         {"$top", Value::Dictionary{{"root", Value::Uid{1}}}},
                                         {"$objects", Value::Array{"$null", data}}})
                     .writeToFile(name + ".xml", Value::Format::XML);
  }
  return ok ? 0 : 1;
}
