// Writes the starting corpus of the fuzz harnesses from the app's own writers:
// property lists of every value type in both forms, a user-defaults file, the
// bundle's Info.plist, saved games, a peer's greeting and set-up messages, a
// configuration reply and the package's more-games lists. Usage: fuzz_seeds
// <folder>; the seeds go to <folder>/plist, archive, peer, reply and moregames.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "LudoGameFile.h"
#include "MatchMessage.h"
#include "platform/KeyedArchiver.h"
#include "platform/Paths.h"
#include "platform/PeerConnection.h"
#include "platform/PeerFrameReader.h"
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
  // A peer's stream: the piece size byte the harness reads first, the
  // greeting, then set-up messages.
  const std::string peer = std::string(argv[1]) + "/peer", reply = std::string(argv[1]) + "/reply",
                    moreGames = std::string(argv[1]) + "/moregames";
  for (const std::string& folder : {peer, reply, moreGames}) std::filesystem::create_directories(folder);
  std::vector<uint8_t> stream{7};
  auto frame = [&](const std::vector<uint8_t>& bytes) {
    auto encoded = platform::PeerFrameReader::encode(bytes.data(), bytes.size());
    if (encoded) stream.insert(stream.end(), encoded->begin(), encoded->end());
  };
  for (std::string part : {std::string("MgawhiQzhvntq"), std::string(platform::PeerConnection::kPeerSessionService),
                           std::string("Player")})
    frame({part.begin(), part.end()});
  frame(MatchMessage::randomNumberMessage(12345));
  frame(MatchMessage::checkInfoMessage("3", "Player", "DEVICE-1"));
  frame(MatchMessage::inviteVersionMessage(3));
  ok = ok && write(peer + "/greeting-and-set-up", stream.data(), stream.size());
  const std::string configuration =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R><ADS><MODE>1</MODE><REFRESHRATE><SUCCESSFUL>30</SUCCESSFUL>"
      "<FAIL>10</FAIL></REFRESHRATE><ADMOB><A>unit-a</A><B>unit-b</B></ADMOB></ADS><SETTINGS><HOUSEADS>"
      "<ENABLED>1</ENABLED><STATUS>120</STATUS><VERSION>3</VERSION><FILES>http://127.0.0.1/res.zip</FILES>"
      "<CHARTBOOSTID>id</CHARTBOOSTID><CHARTBOOSTSIGNATURE>sig</CHARTBOOSTSIGNATURE></HOUSEADS><MOREGAMES>"
      "<VERSION>4</VERSION><LINKS>http://127.0.0.1/LinkInfo.plist</LINKS></MOREGAMES></SETTINGS>"
      "<RATEID>123</RATEID><LINK>http://127.0.0.1/update</LINK><LATESTVERSION>2.0</LATESTVERSION></R>";
  ok = ok && write(reply + "/reply.xml", configuration.data(), configuration.size());
  for (const char* family : {"iPhone", "iPad"}) {
    const std::string list = std::string(QUORVIN_SOURCE_DIR) + "/Resources/" + family + "/LinkInfo.plist";
    if (auto value = Value::fromFile(list)) {
      ok = ok && value->writeToFile(moreGames + "/" + family + ".xml", Value::Format::XML) &&
           value->writeToFile(moreGames + "/" + family + ".bplist", Value::Format::Binary);
    }
  }
  return ok ? 0 : 1;
}
