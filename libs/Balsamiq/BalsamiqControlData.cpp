/*
 * Turns a Balsamiq layout, given as a file path or as text, into a list of controls. Each control
 * keeps two string maps: one from the attributes of its XML element, and one from the child
 * elements of its "controlProperties". getBalsamiqControlData caps the file's size and checks that
 * it is UTF-8, then passes the text to parseData. parseData parses the text as hardened XML and
 * collects every "control" element in document order. A result of nullopt means the input was
 * refused, while an empty list means no controls could be read.
 */
#include "BalsamiqControlData.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "HardenedXmlDocument.h"
#include "ccMacros.h"
#include "platform/Paths.h"

OBJECT_DEFINE_CLASS(BalsamiqControlData, platform::Object)

namespace {

struct XPathContextDeleter {
  void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
};
struct XPathResultDeleter {
  void operator()(xmlXPathObject* result) const { xmlXPathFreeObject(result); }
};
using XPathResult = std::unique_ptr<xmlXPathObject, XPathResultDeleter>;

// A null libxml string becomes an empty string.
std::string text(const xmlChar* value) { return value ? reinterpret_cast<const char*>(value) : ""; }

// Copies the libxml-allocated string and then frees it, so callers never own libxml memory.
std::string ownedText(xmlChar* value) {
  std::string result = text(value);
  xmlFree(value);
  return result;
}

// Parses without network, substitution or external loading; no document when
// the text is not well-formed or declares a document type (with a log line).
HardenedXmlDocument parseLayout(std::string_view data) {
  HardenedXmlDocument doc(data, "layout.bmml");
  if (doc.outcome() == HardenedXmlDocument::Outcome::DeclaresDocumentType) {
    CCLOG("BalsamiqControlData#parseData layout declares a document type, refused");
  } else if (doc.outcome() == HardenedXmlDocument::Outcome::NotWellFormed) {
    CCLOG("BalsamiqControlData#parseData layout is not well-formed XML, no controls read");
  }
  return doc;
}

XPathResult evaluate(const char* expression, xmlXPathContext* context) {
  return XPathResult(xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression), context));
}

// A failed evaluation or a missing node set counts as zero nodes, which keeps the loops below from
// dereferencing null.
int nodeCount(const XPathResult& result) { return result && result->nodesetval ? result->nodesetval->nodeNr : 0; }

platform::Ptr<BalsamiqControlData> readControl(xmlNode* element, xmlXPathContext* context) {
  auto control = platform::makeObject<BalsamiqControlData>();
  BalsamiqControlData::StringDictionary attributes;
  // Each value joins the attribute's child text nodes, with entities substituted (the last
  // argument is 1).
  for (xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
    attributes[text(attribute->name)] = ownedText(xmlNodeListGetString(element->doc, attribute->children, 1));
  }
  BalsamiqControlData::StringDictionary properties;
  // The shared context is pointed at this element, so that the relative path below finds only this
  // control's properties.
  context->node = element;
  XPathResult found = evaluate("controlProperties/*", context);
  for (int i = 0; i < nodeCount(found); ++i) {
    xmlNode* property = found->nodesetval->nodeTab[i];
    // The value is the element's whole text content, descendants included. A repeated property
    // name keeps its last value.
    properties[text(property->name)] = ownedText(xmlNodeGetContent(property));
  }
  control->setAttributeDic(std::move(attributes));
  control->setPropertyDic(std::move(properties));
  return control;
}

bool isValidUtf8(const std::vector<uint8_t>& bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    uint8_t lead = bytes[i];
    // The sequence length comes from the lead byte. For example, 0xC3 >> 5 is 6, so the length is
    // 2. Continuation bytes and bytes from 0xF8 up give 0 and are refused.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    // Strips the length marker from the lead byte: for length 2, 0x7F >> 2 is 0x1F.
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
      code = code << 6 | (bytes[i + k] & 0x3F);
    }
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms (C0 80 decodes to 0, which is below 0x80), code points past 0x10FFFF
    // and surrogates.
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return false;
    i += length;
  }
  return true;
}

std::string describe(const BalsamiqControlData::StringDictionary& dictionary) {
  std::string out = "{\n";
  for (const auto& [key, value] : dictionary) out += "    " + key + " = " + value + ";\n";
  return out + "}";
}

}  // namespace

std::optional<BalsamiqControlData::List> BalsamiqControlData::parseData(std::string_view data) {
  if (data.size() > kMaxLayoutBytes) {
    CCLOG("BalsamiqControlData#parseData layout of %zu bytes is over the limit of %zu", data.size(), kMaxLayoutBytes);
    // Oversized text is cleared, so it takes the refusal path just below.
    data = {};
  }
  if (data.empty()) {
    CCLOG("BalsamiqControlData#parseData data is invalid");
    return std::nullopt;
  }
  List controls;
  HardenedXmlDocument doc = parseLayout(data);
  // A refused or malformed document gives an empty list rather than nullopt.
  if (!doc.doc()) return controls;
  std::unique_ptr<xmlXPathContext, XPathContextDeleter> context(xmlXPathNewContext(doc.doc()));
  if (!context) return controls;
  XPathResult found = evaluate("//control", context.get());
  size_t count = static_cast<size_t>(nodeCount(found));
  // Too many controls refuses the whole layout instead of truncating it.
  if (count > kMaxControls) {
    CCLOG("BalsamiqControlData#parseData layout has %zu controls, over the limit of %zu", count, kMaxControls);
    CCLOG("BalsamiqControlData#parseData data is invalid");
    return std::nullopt;
  }
  controls.reserve(count);
  for (size_t i = 0; i < count; ++i) controls.push_back(readControl(found->nodesetval->nodeTab[i], context.get()));
  return controls;
}

std::optional<BalsamiqControlData::List> BalsamiqControlData::getBalsamiqControlData(const std::string& path) {
  std::optional<std::vector<uint8_t>> bytes;
  std::error_code error;
  // If file_size fails (for example, the file is missing), the size check is skipped and the read
  // below runs.
  uintmax_t size = path.empty() ? 0 : std::filesystem::file_size(path, error);
  if (!path.empty() && !error && size > kMaxLayoutBytes) {
    CCLOG("BalsamiqControlData#getBalsamiqControlData %s is %ju bytes, over the limit of %zu", path.c_str(), size,
          kMaxLayoutBytes);
  } else if (!path.empty()) {
    bytes = platform::readFileBytes(path, kMaxLayoutBytes);
  }
  // Bytes that are not UTF-8 are dropped, so parseData sees empty data and returns nullopt.
  if (bytes && !isValidUtf8(*bytes)) {
    CCLOG("BalsamiqControlData#getBalsamiqControlData %s is not UTF-8 text", path.c_str());
    bytes.reset();
  }
  std::string_view data;
  if (bytes) data = std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  return parseData(data);
}

const std::string* BalsamiqControlData::attribute(const std::string& name) const {
  auto it = attributeDic_.find(name);
  // Null means the name is absent, which is distinct from an empty value.
  return it == attributeDic_.end() ? nullptr : &it->second;
}

const std::string* BalsamiqControlData::property(const std::string& name) const {
  auto it = propertyDic_.find(name);
  return it == propertyDic_.end() ? nullptr : &it->second;
}

std::string BalsamiqControlData::description() const {
  return "<attributes = " + describe(attributeDic_) + ",\n properties = " + describe(propertyDic_) + ">";
}
