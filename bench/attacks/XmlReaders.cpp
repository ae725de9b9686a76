// The readers of outside XML other than property lists: a downloaded layout,
// a TMX map and the configuration reply, each given a document type whose
// internal subset declares attribute defaults up to the reader's byte cap
// (libxml2 takes seconds over 65,500 of them), and each given markup in UTF-7,
// where '<' is spelled "+ADw-" and a byte scan for crowded tags sees none.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "AdMenuManager.h"
#include "BalsamiqControlData.h"
#include "CCBalsamiqLayer.h"
#include "CCTMXTiledMap.h"
#include "LoadAttack.h"
#include "platform/Assert.h"
#include "platform/Bundle.h"
#include "platform/HttpClient.h"
#include "platform/ImageIO.h"
#include "platform/Paths.h"

using platform::Ptr;

namespace {

// The temporary stream closes at the end of the statement, so the file is complete before it is
// read.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// "<!DOCTYPE root [<!ATTLIST root a0 CDATA "" a1 CDATA "" ...>]>", `bytes` long
// at most.
std::string attributeDefaults(const std::string& root, size_t bytes) {
  std::string subset = "<!DOCTYPE " + root + " [<!ATTLIST " + root;
  const std::string end = ">]>";
  int count = 0;
  for (;; ++count) {
    const std::string declaration = " a" + std::to_string(count) + " CDATA \"\"";
    // The closing ">]>" is counted before each declaration is added, so the result never exceeds
    // `bytes`. For example, with root "R" and 100 bytes, the 24-byte head plus six 12-byte
    // declarations plus 3 gives 99, and a seventh would give 111, so the loop stops at six.
    if (subset.size() + declaration.size() + end.size() > bytes) break;
    subset += declaration;
  }
  // The loop breaks before the increment, so `count` is the number of declarations actually added.
  std::fprintf(stderr, "the internal subset: %d attributes in %zu bytes\n", count, subset.size() + end.size());
  return subset + end;
}

// ` a0="1" a1="1" ...`, `bytes` long at most.
std::string manyAttributes(size_t bytes) {
  std::string attributes;
  int count = 0;
  for (;; ++count) {
    const std::string attribute = " a" + std::to_string(count) + "=\"1\"";
    // Each attribute with a one-digit index is 7 bytes, as in ` a0="1"`. The stop check leaves the
    // string at or under `bytes`.
    if (attributes.size() + attribute.size() > bytes) break;
    attributes += attribute;
  }
  std::fprintf(stderr, "one tag of %d attributes\n", count);
  return attributes;
}

// Markup written after this declaration spells '<' as "+ADw-", so the rest of the document must
// use that spelling wherever a tag should be seen only by a UTF-7 reader.
constexpr char kUtf7Declaration[] = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n";

// --- A downloaded layout, built as a layer the way the ad screen builds it.

void buildDownloadedLayout(const std::string& text) {
  attack::startDirector();
  const std::string root = attack::folder();
  const std::string ad = root + "/ad";
  std::filesystem::create_directories(ad);
  // These folders match the common and root directory names set below, so the resource lookups
  // have places to look.
  std::filesystem::create_directories(root + "/Resources/UI-Common/0-Common");
  std::filesystem::create_directories(root + "/Resources/Ludo");
  writeText(ad + "/layout.bmml", text);
  // The size is printed next to the reader's cap so each run shows how close the layout comes to
  // it.
  std::fprintf(stderr, "the layout: %zu bytes (cap %zu)\n", text.size(), BalsamiqControlData::kMaxLayoutBytes);
  platform::Bundle::overrideResourcePath(root + "/Resources");
  CCBalsamiqLayer::setBalsamiqCommonDir("UI-Common");
  CCBalsamiqLayer::setBalsamiqRootDir("Ludo");
  CCBalsamiqLayer::deleteAdDir(ad);
  CCBalsamiqLayer::setBalsamiqAdDir();
  // The parent node is made outside the measured call.
  auto screen = platform::makeObject<CCNode>();
  attack::measure([&] {
    Ptr<CCBalsamiqLayer> layer = CCBalsamiqLayer::layerWithBalsamiqFile("layout.bmml", screen.get(), nullptr);
    // A null layer means the layout was refused.
    std::fprintf(stderr, "layer %s\n", layer ? "built" : "not built");
  });
}

// One plain label control, so that the layout has a real control to build besides the crowded
// markup.
constexpr char kLabel[] =
    "<control controlTypeID=\"com.balsamiq.mockups::Label\" x=\"0\" y=\"0\" w=\"100\" h=\"20\" zOrder=\"1\">"
    "<controlProperties><text>x</text></controlProperties></control>";

// --- A TMX map, loaded from its file.

void loadMap(const std::string& text) {
  attack::startDirector();
  platform::writePng(attack::folder() + "/tiles.png",
                     platform::Image{32, 16, std::vector<uint8_t>(size_t(32) * 16 * 4, 200)});
  const std::string path = attack::folder() + "/map.tmx";
  writeText(path, text);
  // kCCTMXMaxFileSize is the map reader's byte cap, which the DTD row fills up to 4096 bytes
  // short.
  std::fprintf(stderr, "the map: %zu bytes (cap %zu)\n", text.size(), kCCTMXMaxFileSize);
  attack::measure([&] {
    // A refused map can come back null or as an engine assertion, and both are reported instead of
    // ending the run.
    try {
      Ptr<CCTMXTiledMap> map = CCTMXTiledMap::tiledMapWithTMXFile(path);
      std::fprintf(stderr, "map %s\n", map ? "built" : "not built");
    } catch (const platform::AssertionFailure& failure) {
      std::fprintf(stderr, "refused: %.120s\n", failure.what());
    }
  });
}

// A 1 x 1 orthogonal map of 8 x 8 tiles, matching the tiles.png written above.
constexpr char kMapStart[] =
    "<map version=\"1.0\" orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">";
constexpr char kTilesetAttributes[] = "firstgid=\"1\" name=\"tiles\" tilewidth=\"8\" tileheight=\"8\"";

// --- A configuration reply, handed to the client as the download ends.

void handReply(const std::string& body) {
  platform::Paths::overrideRoot(attack::folder());
  std::fprintf(stderr, "the reply: %zu bytes (cap %zu)\n", body.size(), platform::HttpLimits::kReply);
  AdMenuManager* manager = AdMenuManager::insert();
  manager->setResourcesHook([](AdMenuManager&) {});  // no resource downloads: the reply alone
  // The result looks like a finished download with status 200, so settingInfoFinish reads the body
  // as a complete reply.
  platform::HttpResult result;
  result.succeeded = true;
  result.status = 200;
  result.body = body;
  attack::measure([&] { manager->settingInfoFinish(result); });
  // The count of house-ad settings shows whether the reply was read at all.
  std::fprintf(stderr, "house-ad settings read: %zu\n", manager->houseADDic().size());
}

// A minimal reply that enables house ads, appended after the crowded document type.
constexpr char kReplyBody[] = "<R><SETTINGS><HOUSEADS><ENABLED>1</ENABLED></HOUSEADS></SETTINGS></R>";

}  // namespace

LOAD_ATTACK(LayoutDtdAttributes,
            "a downloaded layout whose DTD internal subset declares 129,654 attributes (2 MiB), built as a layer") {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const std::string body = "\n<mockup><controls>" + std::string(kLabel) + "</controls></mockup>\n";
  // Subtracting 4096 from the cap leaves room for the XML declaration and the body, so the whole
  // layout stays within kMaxLayoutBytes.
  buildDownloadedLayout(head + attributeDefaults("mockup", BalsamiqControlData::kMaxLayoutBytes - 4096) + body);
}

LOAD_ATTACK(LayoutUtf7CrowdedTag,
            "a downloaded layout in UTF-7 whose control spells '<' \"+ADw-\" and has 183,680 attributes (2 MiB)") {
  // Only this control's '<' is in UTF-7, so the tag and its attributes are visible only to a
  // reader that decodes UTF-7.
  const std::string control = "+ADw-control controlTypeID=\"com.balsamiq.mockups::Label\"" +
                              manyAttributes(BalsamiqControlData::kMaxLayoutBytes - 4096) + "/>";
  buildDownloadedLayout(kUtf7Declaration + std::string("<mockup><controls>") + control + "</controls></mockup>\n");
}

LOAD_ATTACK(TmxDtdAttributes, "a TMX map whose DTD internal subset declares 253,016 attributes (4 MiB), loaded") {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const std::string body = "\n" + std::string(kMapStart) + "<tileset " + kTilesetAttributes +
                           "><image source=\"tiles.png\"/></tileset></map>\n";
  // As with the layout, 4096 bytes are kept back so that the head and the map body also fit under
  // the map cap.
  loadMap(head + attributeDefaults("map", kCCTMXMaxFileSize - 4096) + body);
}

// This row's size is set by time rather than by the cap.
LOAD_ATTACK(TmxUtf7CrowdedTag,
            "a TMX map in UTF-7 whose tileset spells '<' \"+ADw-\" and has 79,191 attributes (0.86 MB), loaded") {
  // 79,191 rather than the 4 MiB cap's 350,000: these already take seconds.
  loadMap(kUtf7Declaration + std::string(kMapStart) + "+ADw-tileset " + kTilesetAttributes +
          manyAttributes(860 * 1000) + "><image source=\"tiles.png\"/></tileset></map>\n");
}

LOAD_ATTACK(ReplyDtdAttributes,
            "a configuration reply whose DTD internal subset declares 4,373 attributes (64 KB), handed to the client") {
  // 1024 bytes are kept back, which is enough for the 69-byte kReplyBody, so the reply stays
  // within HttpLimits::kReply.
  handReply(attributeDefaults("R", platform::HttpLimits::kReply - 1024) + kReplyBody);
}

LOAD_ATTACK(ReplyUtf7CrowdedTag,
            "a configuration reply in UTF-7 whose element spells '<' \"+ADw-\" and has 6,562 attributes (64 KB)") {
  // The attribute run is sized to the cap minus 1024, which leaves room for the declaration and
  // the surrounding elements.
  handReply(kUtf7Declaration + std::string("<R><SETTINGS>+ADw-HOUSEADS") +
            manyAttributes(platform::HttpLimits::kReply - 1024) + "><ENABLED>1</ENABLED></HOUSEADS></SETTINGS></R>");
}
