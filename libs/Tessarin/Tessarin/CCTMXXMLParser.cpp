#include "CCTMXXMLParser.h"

#include <endian.h>
#include <libxml/parser.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

#include "Support/CCFileUtils.h"
#include "Support/ZipUtils.h"
#include "Support/base64.h"
#include "ccMacros.h"
#include "platform/LoadBudget.h"
#include "platform/LogExcerpt.h"
#include "platform/XmlAttributeScan.h"

OBJECT_DEFINE_CLASS(CCTMXTilesetInfo, platform::Object)
OBJECT_DEFINE_CLASS(CCTMXLayerInfo, platform::Object)
OBJECT_DEFINE_CLASS(CCTMXMapInfo, platform::Object)

namespace {

using Attributes = std::map<std::string, std::string>;

enum ParentElement { kNone = 0, kMap = 1, kLayer = 2, kObjectGroup = 3, kObject = 4, kTile = 5 };
enum LayerAttribs { kAttribNone = 1, kAttribBase64 = 2, kAttribGzip = 4, kAttribZlib = 8 };

// libxml2's messages quote names from the map, which may be long; this keeps
// every message about names of a usual length whole.
constexpr size_t kLoggedParseErrorBytes = 200;

const std::string* attribute(const Attributes& attributes, const char* key) {
  auto found = attributes.find(key);
  return found == attributes.end() ? nullptr : &found->second;
}

// The leading decimal integer of the text, clamped to int; 0 when missing.
int intAttribute(const Attributes& attributes, const char* key) {
  const std::string* text = attribute(attributes, key);
  if (!text) return 0;
  const long long value = strtoll(text->c_str(), nullptr, 10);
  return static_cast<int>(
      std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The leading decimal fraction of the text; 0 when missing or not finite.
double floatAttribute(const Attributes& attributes, const char* key) {
  const std::string* text = attribute(attributes, key);
  if (!text) return 0;
  const double value = strtod(text->c_str(), nullptr);
  return std::isfinite(value) ? value : 0;
}

// Truncation to int that clamps values outside its range instead of
// overflowing (sizes and offsets come from the file).
int truncatedInt(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(
      std::clamp<double>(std::trunc(value), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A layer's opacity: 255 x the attribute, truncated, of which the low 8 bits count.
uint8_t opacityFromAttribute(double fraction) {
  double value = std::fmod(std::trunc(255.0 * fraction), 4294967296.0);
  if (value < 0) value += 4294967296.0;
  return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFF);
}

std::optional<std::string> readFileCapped(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  if (size > kCCTMXMaxFileSize) {
    CCLOG("TMX: %s is larger than %zu bytes; not read", path.c_str(), kCCTMXMaxFileSize);
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  if (static_cast<size_t>(in.gcount()) != bytes.size()) return std::nullopt;
  return bytes;
}

// --- What the pieces of a map cost, for the load's budget

// What the heap adds to each block it hands out (its header and rounding).
constexpr uint64_t kHeapBlockBytes = 16;
// A node of a std::map beside its value: colour and three links, one block.
constexpr uint64_t kMapNodeBytes = 32 + kHeapBlockBytes;

// The heap bytes of a string beyond the string itself (short ones fit inside).
uint64_t heapBytes(const std::string& text) {
  return text.size() < sizeof(std::string) ? 0 : text.size() + 1 + kHeapBlockBytes;
}

uint64_t attributesBytes(const Attributes& attributes) {
  uint64_t bytes = 0;
  for (const auto& [name, value] : attributes) bytes += ccTMXPropertyBytes(name, value);
  return bytes;
}

// The text of a map or tileset file, and the parser's own copy of it.
uint64_t textBytes(const std::string& text) { return 2 * uint64_t(text.size()); }

const std::string kMapTextItem = "the text of a map or tileset file";
const std::string kTilesetItem = "a tileset";
const std::string kTileItem = "a tile's properties";
const std::string kPropertyItem = "a property";
const std::string kLayerItem = "a layer";
const std::string kTilesetFileItem = "the tags of a tileset file";

// --- SAX glue: libxml2 calls these C functions; no exception may cross them.

struct SaxState {
  CCTMXMapInfo* reader;
  xmlParserCtxtPtr context;
  std::exception_ptr failure;
  bool refusedDocumentType = false;
};

template <typename F>
void guarded(void* user, F&& body) {
  auto* state = static_cast<SaxState*>(user);
  if (state->failure) return;
  try {
    body(state->reader);
    // What the budget refused ends the parse: the map is refused whole.
    if (state->reader->refused()) xmlStopParser(state->context);
  } catch (...) {
    state->failure = std::current_exception();
    xmlStopParser(state->context);
  }
}

void onStartElement(void* user, const xmlChar* name, const xmlChar** attrs) {
  guarded(user, [&](CCTMXMapInfo* reader) {
    Attributes attributes;
    for (int i = 0; attrs && attrs[i]; i += 2)
      attributes[reinterpret_cast<const char*>(attrs[i])] =
          attrs[i + 1] ? reinterpret_cast<const char*>(attrs[i + 1]) : "";
    reader->startElement(reinterpret_cast<const char*>(name), attributes);
  });
}

void onEndElement(void* user, const xmlChar* name) {
  guarded(user, [&](CCTMXMapInfo* reader) { reader->endElement(reinterpret_cast<const char*>(name)); });
}

void onCharacters(void* user, const xmlChar* text, int length) {
  guarded(user, [&](CCTMXMapInfo* reader) {
    reader->foundCharacters(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
  });
}

// A map has no use for a document type; refusing it keeps every entity
// declaration (and with it any file or network access) out of the parse.
void onInternalSubset(void* user, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* state = static_cast<SaxState*>(user);
  state->refusedDocumentType = true;
  xmlStopParser(state->context);
}

xmlParserInputPtr refuseEntity(void*, const xmlChar*, const xmlChar* systemId) {
  CCLOG("TMX: external entity %s refused",
        systemId ? platform::logExcerpt(reinterpret_cast<const char*>(systemId)).c_str() : "(none)");
  return nullptr;
}

xmlEntityPtr noEntity(void*, const xmlChar*) { return nullptr; }

void quiet(void*, const char*, ...) {}

}  // namespace

// --- CCTMXTilesetInfo

CGRect CCTMXTilesetInfo::rectForGID(uint32_t gid) const {
  const uint32_t id = (gid & kCCTMXTileGIDMask) - firstGid_;
  const float columnsF =
      (imageSize_.width - 2.0f * float(margin_) + float(spacing_)) / (tileSize_.width + float(spacing_));
  // An image narrower than one tile (or no tile width at all) has no column to
  // take the tile from.
  if (!std::isfinite(columnsF) || columnsF < 1.0f) {
    if (!warnedNoColumns_) {
      CCLOG("TMX: the image of tileset '%s' (%.0f pixels wide) is narrower than one tile; its tiles are empty",
            platform::logExcerpt(name_).c_str(), double(imageSize_.width));
      warnedNoColumns_ = true;
    }
    return CGRectZero;
  }
  const auto columns = static_cast<uint32_t>(std::min(columnsF, 4294967295.0f));
  const float x = float(id % columns) * (tileSize_.width + float(spacing_)) + float(margin_);
  const float y = float(id / columns) * (tileSize_.height + float(spacing_)) + float(margin_);
  return CGRectMake(x, y, tileSize_.width, tileSize_.height);
}

// --- Costs

uint64_t ccTMXPropertyBytes(const std::string& name, const std::string& value) {
  return kMapNodeBytes + sizeof(CCTMXProperties::value_type) + heapBytes(name) + heapBytes(value);
}

uint64_t ccTMXPropertiesBytes(const CCTMXProperties& properties) {
  uint64_t bytes = 0;
  for (const auto& [name, value] : properties) bytes += ccTMXPropertyBytes(name, value);
  return bytes;
}

// --- CCTMXLayerInfo

CCTMXLayerInfo::~CCTMXLayerInfo() {
  if (ownTiles_) free(tiles_);
}

uint64_t CCTMXLayerInfo::cellCount() const { return uint64_t(layerSize_.width) * uint64_t(layerSize_.height); }

// --- CCTMXMapInfo: creation and parsing

platform::Ptr<CCTMXMapInfo> CCTMXMapInfo::formatWithTMXFile(const std::string& tmxFile) {
  auto info = platform::makeObject<CCTMXMapInfo>();
  if (!info->initWithTMXFile(tmxFile)) return nullptr;
  return info;
}

platform::Ptr<CCTMXMapInfo> CCTMXMapInfo::formatWithXML(const std::string& tmxString, const std::string& resourcePath) {
  auto info = platform::makeObject<CCTMXMapInfo>();
  if (!info->initWithXML(tmxString, resourcePath)) return nullptr;
  return info;
}

bool CCTMXMapInfo::initWithTMXFile(const std::string& tmxFile) {
  platform::LoadBudget budget(tmxFile);
  internalInit(tmxFile, std::string());
  parseXMLFile(filename_);
  return acceptedWithinBudget();
}

bool CCTMXMapInfo::initWithXML(const std::string& tmxString, const std::string& resourcePath) {
  platform::LoadBudget budget("a TMX map text");
  internalInit(std::string(), resourcePath);
  parseXMLData(tmxString);
  return acceptedWithinBudget();
}

bool CCTMXMapInfo::acceptedWithinBudget() const {
  if (!refused_) return true;
  CCLOG("TMX: map %s is refused: it would cost more than one load may",
        filename_.empty() ? "(text)" : filename_.c_str());
  return false;
}

bool CCTMXMapInfo::charge(uint64_t bytes, const std::string& item) {
  if (refused_) return false;
  if (platform::LoadBudget::charge(bytes, item)) return true;
  refused_ = true;
  return false;
}

void CCTMXMapInfo::internalInit(const std::string& tmxFileName, const std::string& resourcePath) {
  layers_.reserve(4);
  tilesets_.reserve(4);
  objectGroups_.reserve(4);
  filename_ = tmxFileName;
  resources_ = resourcePath;
  currentString_.reserve(1024);
  storingCharacters_ = false;
  layerAttribs_ = kAttribNone;
  parentElement_ = kNone;
}

void CCTMXMapInfo::parseXMLFile(const std::string& path) {
  const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathFromRelativePath(path);
  std::optional<std::string> bytes = readFileCapped(fullPath);
  if (!bytes) {
    CCLOG("TMX: cannot read %s", path.c_str());
    return;
  }
  parseXMLData(*bytes);
}

void CCTMXMapInfo::parseXMLData(const std::string& data) {
  if (data.size() > kCCTMXMaxFileSize) {
    CCLOG("TMX: a map text of %zu bytes is larger than %zu bytes; not read", data.size(), kCCTMXMaxFileSize);
    return;
  }
  // The attribute scan reads bytes as ASCII; libxml2 follows the text's byte
  // order mark and declared encoding, in which a crowded tag may hide from it
  // (UTF-7 spells '<' "+ADw-"). Maps are written in UTF-8.
  if (!platform::xmlMarkupIsAscii(data)) {
    const std::string named(platform::xmlDeclaredEncoding(data));
    const std::string encoding = named.empty() ? "UTF-16, UTF-32 or EBCDIC" : "the encoding \"" + named + "\"";
    CCLOG("TMX: a map text in %s, not an ASCII-based encoding; not read", platform::logExcerpt(encoding).c_str());
    return;
  }
  if (platform::xmlHasElementWithMoreAttributesThan(data, kCCTMXMaxAttributesPerTag)) {
    CCLOG("TMX: a map text with a tag of more than %zu attributes; not read", kCCTMXMaxAttributesPerTag);
    return;
  }
  if (!charge(textBytes(data), kMapTextItem)) return;
  xmlSAXHandler handler{};
  handler.startElement = onStartElement;
  handler.endElement = onEndElement;
  handler.characters = onCharacters;
  handler.internalSubset = onInternalSubset;
  handler.resolveEntity = refuseEntity;
  handler.getEntity = noEntity;
  handler.getParameterEntity = noEntity;
  handler.warning = quiet;
  handler.error = quiet;
  handler.fatalError = quiet;

  SaxState state{this, nullptr, nullptr};
  xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&handler, &state, nullptr, 0, nullptr);
  CCAssert(context != nullptr, "TMX: cannot create the XML parser");
  state.context = context;
  // NONET only: NOENT and DTDLOAD would load file entities.
  xmlCtxtUseOptions(context, XML_PARSE_NONET);
  xmlParseChunk(context, data.data(), static_cast<int>(data.size()), 1);

  const bool wellFormed = context->wellFormed != 0;
  std::string message;
  if (const xmlError* error = xmlCtxtGetLastError(context); error && error->message) message = error->message;
  while (!message.empty() && message.back() == '\n') message.pop_back();
  xmlFreeParserCtxt(context);

  if (state.failure) std::rethrow_exception(state.failure);
  // A parse the budget stopped is no parse error: the map is refused.
  if (refused_) return;
  if (state.refusedDocumentType) message = "a document type declaration is not accepted in a map";
  if (!wellFormed || state.refusedDocumentType) {
    // The log and the assertion quote the map, which may be megabytes long.
    CCLOG("Error on XML Parse: %s", platform::logExcerpt(message, kLoggedParseErrorBytes).c_str());
    CCAssert(false, platform::format("Error parsing TMX data: %s.", platform::logExcerpt(data).c_str()));
  }
}

std::string CCTMXMapInfo::mapDirectory() const {
  if (filename_.empty()) return resources_;
  return std::filesystem::path(filename_).parent_path().string();
}

std::string CCTMXMapInfo::resolveDataName(const std::string& name) const {
  std::optional<std::string> path = CCFileUtils::sharedFileUtils()->fullPathFromDataName(name, mapDirectory());
  return path.value_or(std::string());
}

// --- Element callbacks

void CCTMXMapInfo::startElement(const std::string& name, const Attributes& attributes) {
  if (refused_) return;
  if (recording_) {
    // A tileset file is kept for its tileset and what belongs to a tileset;
    // the elements are applied once the file is parsed, for each reference.
    if (name == "tileset" || name == "image" || name == "tile" || name == "property") {
      if (!charge(sizeof(TilesetFileElement) + heapBytes(name) + attributesBytes(attributes), kTilesetFileItem)) return;
      recording_->push_back(TilesetFileElement{name, attributes});
    }
    return;
  }
  if (name == "map") {
    startMap(attributes);
  } else if (name == "tileset") {
    startTileset(attributes);
  } else if (name == "tile") {
    if (tilesets_.empty()) return;
    parentGID_ = tilesets_.back()->firstGid_ + static_cast<uint32_t>(intAttribute(attributes, "id"));
    if (!charge(kMapNodeBytes + sizeof(decltype(tileProperties_)::value_type), kTileItem)) return;
    tileProperties_[parentGID_] = CCTMXProperties();
    parentElement_ = kTile;
  } else if (name == "layer") {
    startLayer(attributes);
  } else if (name == "objectgroup") {
    auto group = platform::makeObject<CCTMXObjectGroup>();
    if (const std::string* groupName = attribute(attributes, "name")) group->setGroupName(*groupName);
    group->setPositionOffset(CGPointMake(float(intAttribute(attributes, "x")) * tileSize_.width,
                                         float(intAttribute(attributes, "y")) * tileSize_.height));
    objectGroups_.push_back(group);
    parentElement_ = kObjectGroup;
  } else if (name == "image") {
    if (tilesets_.empty()) return;
    const std::string* source = attribute(attributes, "source");
    tilesets_.back()->sourceImage_ = source ? resolveDataName(*source) : std::string();
    charge(heapBytes(tilesets_.back()->sourceImage_), kTilesetItem);
  } else if (name == "data") {
    startData(attributes);
  } else if (name == "object") {
    startObject(attributes);
  } else if (name == "property") {
    startProperty(attributes);
  } else if (name == "polygon" || name == "polyline") {
    if (objectGroups_.empty() || objectGroups_.back()->objects().empty()) return;
    const std::string* points = attribute(attributes, "points");
    objectGroups_.back()->objects().back()[name + "Points"] = points ? *points : std::string();
  }
}

void CCTMXMapInfo::startMap(const Attributes& attributes) {
  const std::string* version = attribute(attributes, "version");
  if (!version || *version != "1.0")
    CCLOG("TMXFormat: Unsupported TMX version: %s", version ? platform::logExcerpt(*version).c_str() : "(null)");
  const std::string* orientation = attribute(attributes, "orientation");
  if (orientation && *orientation == "orthogonal")
    orientation_ = kCCTMXOrientationOrthogonal;
  else if (orientation && *orientation == "isometric")
    orientation_ = kCCTMXOrientationIsometric;
  else if (orientation && *orientation == "hexagonal")
    orientation_ = kCCTMXOrientationHexagonal;
  else
    CCLOG("TMXFomat: Unsupported orientation: %d", orientation_);
  mapSize_ = CGSizeMake(float(intAttribute(attributes, "width")), float(intAttribute(attributes, "height")));
  tileSize_ = CGSizeMake(float(intAttribute(attributes, "tilewidth")), float(intAttribute(attributes, "tileheight")));
  parentElement_ = kMap;
}

void CCTMXMapInfo::startTileset(const Attributes& attributes) {
  if (const std::string* source = attribute(attributes, "source")) {
    // External tilesets nest one level: a tileset file refers to no other.
    if (tilesetFileDepth_ > 0) {
      CCLOG("TMX: tileset file refers to another tileset file %s; not read", platform::logExcerpt(*source).c_str());
      return;
    }
    const std::string path = resolveDataName(*source);
    if (path.empty()) return;
    addTilesetFile(path, *source, static_cast<uint32_t>(intAttribute(attributes, "firstgid")));
    return;
  }
  const std::string* name = attribute(attributes, "name");
  if (!charge(sizeof(CCTMXTilesetInfo) + kHeapBlockBytes + sizeof(platform::Ptr<CCTMXTilesetInfo>) +
                  (name ? heapBytes(*name) : 0),
              kTilesetItem))
    return;
  auto tileset = platform::makeObject<CCTMXTilesetInfo>();
  if (name) tileset->name_ = *name;
  tileset->firstGid_ =
      tilesetFileDepth_ > 0 ? externalFirstGid_ : static_cast<uint32_t>(intAttribute(attributes, "firstgid"));
  tileset->spacing_ = static_cast<uint32_t>(intAttribute(attributes, "spacing"));
  tileset->margin_ = static_cast<uint32_t>(intAttribute(attributes, "margin"));
  tileset->tileSize_ =
      CGSizeMake(float(intAttribute(attributes, "tilewidth")), float(intAttribute(attributes, "tileheight")));
  tilesets_.push_back(tileset);
}

void CCTMXMapInfo::addTilesetFile(const std::string& path, const std::string& source, uint32_t firstGid) {
  // While a tileset file is parsed or applied, a tileset element in it that
  // names another file is refused (see startTileset).
  struct Nested {
    CCTMXMapInfo& reader;
    explicit Nested(CCTMXMapInfo& r) : reader(r) { ++reader.tilesetFileDepth_; }
    ~Nested() {
      --reader.tilesetFileDepth_;
      reader.recording_ = nullptr;
    }
  };
  auto file = tilesetFiles_.find(path);
  if (file == tilesetFiles_.end()) {
    std::optional<std::string> bytes = readFileCapped(path);
    if (!bytes) {
      CCLOG("TMX: cannot read the tileset file %s", platform::logExcerpt(source).c_str());
      return;
    }
    std::vector<TilesetFileElement> elements;
    {
      Nested nested(*this);
      recording_ = &elements;
      parseXMLData(*bytes);
    }
    if (refused_) return;
    file = tilesetFiles_.emplace(path, std::move(elements)).first;
  }
  // Each reference makes its own tileset and tile properties from the file's
  // elements, with its own first GID.
  Nested nested(*this);
  externalFirstGid_ = firstGid;
  for (const TilesetFileElement& element : file->second) {
    startElement(element.name, element.attributes);
    if (refused_) return;
  }
}

void CCTMXMapInfo::startLayer(const Attributes& attributes) {
  auto layer = platform::makeObject<CCTMXLayerInfo>();
  if (const std::string* name = attribute(attributes, "name")) layer->name_ = *name;
  const int width = intAttribute(attributes, "width");
  const int height = intAttribute(attributes, "height");
  // Sizes come from the file: refused before anything is allocated for them.
  // A side is bounded too: a layer of 0 x 2,000,000,000 cells has no cells,
  // but its rows would still be walked.
  const bool sidesFit =
      width >= 0 && height >= 0 && uint64_t(width) <= kCCTMXMaxLayerCells && uint64_t(height) <= kCCTMXMaxLayerCells;
  const uint64_t cells = sidesFit ? uint64_t(width) * uint64_t(height) : UINT64_MAX;
  if (cells > kCCTMXMaxLayerCells || mapCells_ + cells > kCCTMXMaxMapCells) {
    CCLOG("TMX: layer '%s' of %d x %d cells is refused; it is left empty", platform::logExcerpt(layer->name_).c_str(),
          width, height);
  } else {
    layer->layerSize_ = CGSizeMake(float(width), float(height));
    mapCells_ += cells;
  }
  // The record and the cells it will hold.
  if (!charge(sizeof(CCTMXLayerInfo) + kHeapBlockBytes + sizeof(platform::Ptr<CCTMXLayerInfo>) +
                  heapBytes(layer->name_) + std::max<uint64_t>(layer->cellCount(), 1) * 4,
              kLayerItem))
    return;
  const std::string* visible = attribute(attributes, "visible");
  layer->visible_ = !(visible && *visible == "0");
  layer->opacity_ =
      attribute(attributes, "opacity") ? opacityFromAttribute(floatAttribute(attributes, "opacity")) : 255;
  layer->offset_ = CGPointMake(float(intAttribute(attributes, "x")), float(intAttribute(attributes, "y")));
  layers_.push_back(layer);
  parentElement_ = kLayer;
}

void CCTMXMapInfo::startObject(const Attributes& attributes) {
  parentElement_ = kObject;
  if (objectGroups_.empty()) return;
  CCTMXObjectGroup* group = objectGroups_.back().get();
  platform::Value::Dictionary object;
  for (const char* key : {"name", "type", "width", "height", "gid"})
    if (const std::string* value = attribute(attributes, key)) object[key] = *value;
  const CGPoint offset = group->positionOffset();
  if (attribute(attributes, "x")) object["x"] = truncatedInt(double(float(intAttribute(attributes, "x")) + offset.x));
  if (attribute(attributes, "y")) {
    // The file measures from the top edge down; stored is the object's bottom
    // edge measured up from the map's bottom edge.
    const int y0 = truncatedInt(double(float(intAttribute(attributes, "y")) + offset.y));
    const double mapHeight = double(mapSize_.height) * double(tileSize_.height);
    object["y"] = truncatedInt(mapHeight - y0 - intAttribute(attributes, "height"));
  }
  group->objects().push_back(std::move(object));
}

void CCTMXMapInfo::startProperty(const Attributes& attributes) {
  const std::string* key = attribute(attributes, "name");
  const std::string* valueText = attribute(attributes, "value");
  const std::string value = valueText ? *valueText : std::string();
  if (!key) {
    CCLOG("TMX tile map: a property without a name is dropped (value '%s')", platform::logExcerpt(value).c_str());
    return;
  }
  if (parentElement_ != kNone && !charge(ccTMXPropertyBytes(*key, value), kPropertyItem)) return;
  switch (parentElement_) {
    case kMap:
      properties_[*key] = value;
      break;
    case kLayer:
      if (!layers_.empty()) layers_.back()->properties_[*key] = value;
      break;
    case kObjectGroup:
      if (!objectGroups_.empty()) objectGroups_.back()->properties()[*key] = value;
      break;
    case kObject:
      if (!objectGroups_.empty() && !objectGroups_.back()->objects().empty())
        objectGroups_.back()->objects().back()[*key] = value;
      break;
    case kTile:
      tileProperties_[parentGID_][*key] = value;
      break;
    default:
      CCLOG("TMX tile map: Parent element is unsupported. Cannot add property named '%s' with value '%s'",
            platform::logExcerpt(*key).c_str(), platform::logExcerpt(value).c_str());
      break;
  }
}

void CCTMXMapInfo::startData(const Attributes& attributes) {
  layerAttribs_ = kAttribNone;
  const std::string* encoding = attribute(attributes, "encoding");
  if (encoding && *encoding == "base64") {
    layerAttribs_ |= kAttribBase64;
    storingCharacters_ = true;
    if (const std::string* compression = attribute(attributes, "compression")) {
      if (*compression == "gzip")
        layerAttribs_ |= kAttribGzip;
      else if (*compression == "zlib")
        layerAttribs_ |= kAttribZlib;
      CCAssert(*compression == "gzip" || *compression == "zlib", "TMX: unsupported compression method");
    }
  }
  CCAssert(layerAttribs_ != kAttribNone, "TMX tile map: Only base64 and/or gzip/zlib maps are supported");
}

void CCTMXMapInfo::foundCharacters(const char* text, size_t length) {
  if (storingCharacters_ && !recording_) currentString_.append(text, length);
}

void CCTMXMapInfo::endElement(const std::string& name) {
  if (recording_ || refused_) return;
  if (name == "data") {
    endData();
  } else if (name == "layer") {
    endLayer();
  } else if (name == "map" || name == "objectgroup" || name == "object") {
    parentElement_ = kNone;
  }
}

void CCTMXMapInfo::endData() {
  if (!(layerAttribs_ & kAttribBase64)) return;
  storingCharacters_ = false;
  // The text is emptied whatever happens, so that a failed layer's text never
  // runs into the next layer's.
  std::string text;
  text.swap(currentString_);
  if (layers_.empty()) return;
  CCTMXLayerInfo* layer = layers_.back().get();
  if (layer->cellCount() == 0) return;

  unsigned char* decoded = nullptr;
  const unsigned decodedLength =
      base64Decode(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned>(text.size()), &decoded);
  if (!decoded) {
    CCLOG("TiledMap: decode data error");
    return;
  }
  storeCells(layer, decoded, decodedLength);
}

bool CCTMXMapInfo::storeCells(CCTMXLayerInfo* layer, unsigned char* decoded, unsigned decodedLength) {
  const uint64_t cells = layer->cellCount();
  const size_t bytes = static_cast<size_t>(cells) * 4;
  unsigned char* data = nullptr;
  if (layerAttribs_ & (kAttribGzip | kAttribZlib)) {
    const auto hint = static_cast<unsigned>(float(layer->layerSize_.width) * float(layer->layerSize_.height) * 4);
    // The output may not grow past the layer's size: compressed data cannot
    // make the reader allocate more than the cells need.
    const unsigned inflatedLength = ccInflateBufferWithHintAndLimit(decoded, decodedLength, &data, hint, bytes);
    free(decoded);
    if (!data) {
      CCLOG("TiledMap: inflate data error");
      return false;
    }
    if (inflatedLength != hint) free(data);
    CCAssert(inflatedLength == hint, "CCTMXXMLParser: Hint failed!");
  } else {
    // A shorter array must not be read past its end: the missing cells are empty.
    data = static_cast<unsigned char*>(calloc(cells, 4));
    if (!data) {
      free(decoded);
      CCLOG("TiledMap: no memory for the cells of layer '%s'", platform::logExcerpt(layer->name_).c_str());
      return false;
    }
    memcpy(data, decoded, std::min<size_t>(decodedLength, bytes));
    if (decodedLength < bytes)
      CCLOG("TiledMap: layer '%s' has %u of %zu cell bytes; the missing cells are empty",
            platform::logExcerpt(layer->name_).c_str(), decodedLength, bytes);
    free(decoded);
  }
  auto* tiles = reinterpret_cast<uint32_t*>(data);
  for (size_t i = 0; i < cells; ++i) tiles[i] = le32toh(tiles[i]);
  if (layer->ownTiles_) free(layer->tiles_);
  layer->tiles_ = tiles;
  return true;
}

void CCTMXMapInfo::endLayer() {
  parentElement_ = kNone;
  if (layers_.empty()) return;
  CCTMXLayerInfo* layer = layers_.back().get();
  if (layer->tiles_) return;
  // Missing or undecodable data: an empty layer rather than one without cells,
  // so that nothing later reads a cell array that is not there.
  CCLOG("TiledMap: layer '%s' has no cell data; it is empty", platform::logExcerpt(layer->name_).c_str());
  layer->tiles_ = static_cast<uint32_t*>(calloc(std::max<uint64_t>(layer->cellCount(), 1), 4));
  CCAssert(layer->tiles_ != nullptr, "TMX: no memory for an empty layer");
}
