// Writes the starting corpus of the fuzz harnesses: from the app's own
// writers, property lists of every value type in both forms, a user-defaults
// file, the bundle's Info.plist, saved games, a peer's greeting and set-up
// messages, a configuration reply, the package's more-games lists and bitmap
// fonts; from the repository, the package's layouts and property lists and the
// test tile maps. Usage: fuzz_seeds <folder>; the seeds go to <folder>/plist,
// archive, peer, reply, moregames, font, layout, particle and tmx.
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

bool write(const std::string& path, const std::string& text) { return write(path, text.data(), text.size()); }

// Copies the files ending in `suffix` of each folder (not recursed) into `to`,
// each named after its folder and itself, since the phone's and the tablet's
// layouts share names. False when a copy fails or nothing was found.
bool copySeeds(const std::vector<std::string>& folders, const std::string& suffix, const std::string& to) {
  std::filesystem::create_directories(to);
  size_t copied = 0;
  for (const std::string& folder : folders) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      const std::string name = entry.path().filename().string();
      if (!entry.is_regular_file(ec) || !name.ends_with(suffix)) continue;
      const std::string target = to + "/" + std::filesystem::path(folder).filename().string() + "-" + name;
      if (!std::filesystem::copy_file(entry.path(), target, std::filesystem::copy_options::overwrite_existing, ec)) {
        std::fprintf(stderr, "fuzz_seeds: cannot copy %s\n", entry.path().c_str());
        return false;
      }
      ++copied;
    }
  }
  if (copied == 0) std::fprintf(stderr, "fuzz_seeds: no %s file for %s\n", suffix.c_str(), to.c_str());
  return copied > 0;
}

// The app's layout folders (UI-*) of the package.
std::vector<std::string> layoutFolders() {
  std::vector<std::string> folders;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(QUORVIN_SOURCE_DIR) + "/Resources", ec))
    if (entry.is_directory(ec) && entry.path().filename().string().starts_with("UI-"))
      folders.push_back(entry.path().string());
  return folders;
}

// Bitmap fonts: glyphs, a blank without an image, a kerning pair, lines ended
// in "\r\n" as files written on other systems are; and the shortest usable one.
bool writeFonts(const std::string& folder) {
  std::filesystem::create_directories(folder);
  const std::string full =
      "info face=\"Seed\" size=32 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
      "padding=1,2,3,4 spacing=1,1\r\n"
      "common lineHeight=32 base=26 scaleW=256 scaleH=256 pages=1 packed=0\r\n"
      "page id=0 file=\"seed.png\"\r\n"
      "chars count=3\r\n"
      "char id=65 x=10 y=20 width=30 height=40 xoffset=-1 yoffset=2 xadvance=28 page=0 chnl=0\r\n"
      "char id=86 x=50 y=20 width=20 height=40 xoffset=1 yoffset=2 xadvance=22 page=0 chnl=0\r\n"
      "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=16 page=0 chnl=0\r\n"
      "kernings count=1\r\n"
      "kerning first=65 second=86 amount=-3\r\n";
  const std::string shortest =
      "common lineHeight=10 base=8 scaleW=64 scaleH=64 pages=1 packed=0\npage id=0 file=\"a.png\"\n"
      "char id=49 x=0 y=0 width=5 height=10 xoffset=0 yoffset=0 xadvance=6 page=0 chnl=0\n";
  return write(folder + "/full.fnt", full) && write(folder + "/shortest.fnt", shortest);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
    return 2;
  }
  const std::string root = argv[1], source = QUORVIN_SOURCE_DIR;
  const std::string plist = root + "/plist", archive = root + "/archive";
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
  if (auto info = platform::readFileBytes(source + "/Resources/Info.plist"))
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
  const std::string peer = root + "/peer", reply = root + "/reply", moreGames = root + "/moregames";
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
  ok = ok && write(reply + "/reply.xml", configuration);
  for (const char* family : {"iPhone", "iPad"}) {
    const std::string list = source + "/Resources/" + family + "/LinkInfo.plist";
    if (auto value = Value::fromFile(list)) {
      ok = ok && value->writeToFile(moreGames + "/" + family + ".xml", Value::Format::XML) &&
           value->writeToFile(moreGames + "/" + family + ".bplist", Value::Format::Binary);
    }
  }
  ok = ok && writeFonts(root + "/font");
  ok = ok && copySeeds(layoutFolders(), ".bmml", root + "/layout");
  ok = ok && copySeeds({source + "/Resources"}, ".plist", root + "/particle");
  ok = ok && copySeeds({source + "/tests/data/tilemap"}, ".tmx", root + "/tmx");
  return ok ? 0 : 1;
}
