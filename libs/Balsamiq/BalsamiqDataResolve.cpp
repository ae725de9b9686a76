/*
 * Resolves one control's custom data in three steps: it parses the text, reloads the language
 * table, then runs a fixed list of key handlers over the XPath matches of each key. Each handler
 * either writes one field of `data` or forwards the element's text to the creation handler. The
 * version is a file-scope value shared by every caller. The table is reloaded before the parse
 * result is checked, so even a text that fails to parse refreshes languagePlist_.
 */
#include "BalsamiqDataResolve.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include "BalsamiqLayoutConverter.h"
#include "BalsamiqReaderDelegate.h"
#include "BalsamiqXmlDocument.h"
#include "ccMacros.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "platform/Value.h"

OBJECT_DEFINE_CLASS(BalsamiqDataResolve, CCNode)

namespace {

const char* const kCaller = "BalsamiqDataResolve#getResolveData";

// File scope, not per instance; 0 or below means no language table is read.
int versionValue = 0;

// The integer of an element's text, bounded to [0, max] with a log line.
int boundedValue(const std::string& key, const std::string& text, int max) {
  // A text such as "300" with max 256 gives 256 and logs a line, and "-5" gives 0.
  const int value = BalsamiqLayoutConverter::intValue(&text);
  const int bounded = std::clamp(value, 0, max);
  if (bounded != value) CCLOG("%s %s %d is out of 0..%d, %d used", kCaller, key.c_str(), value, max, bounded);
  return bounded;
}

// The text of the child element named `name`, if there is one.
std::optional<std::string> childText(xmlNode* element, const std::string& name) {
  // The loop keeps scanning, so with two matching children the last one wins. Only direct children
  // count, not deeper elements.
  std::optional<std::string> found;
  for (xmlNode* child = element->children; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE && balsamiqText(child->name) == name) {
      found = balsamiqOwnedText(xmlNodeGetContent(child));
    }
  }
  return found;
}

// Whether the table is a dictionary of dictionaries of strings.
bool isLanguageTableFile(const platform::Value& table) {
  // Every entry at both levels is checked, so one non-string text anywhere refuses the whole file.
  // An empty dictionary passes.
  if (!table.isDictionary()) return false;
  for (const auto& [language, texts] : table.asDictionary()) {
    if (!texts.isDictionary()) return false;
    for (const auto& [key, text] : texts.asDictionary()) {
      if (!text.isString()) return false;
    }
  }
  return true;
}

}  // namespace

BalsamiqDataResolve* BalsamiqDataResolve::instance() {
  // A function-local static, made on the first call and never released.
  static platform::Ptr<BalsamiqDataResolve> shared = platform::makeObject<BalsamiqDataResolve>();
  return shared.get();
}

void BalsamiqDataResolve::setVersion(int version) { versionValue = version; }

int BalsamiqDataResolve::version() { return versionValue; }

std::string BalsamiqDataResolve::getNsstring(const std::string& text, const std::string& search,
                                             const std::string& replacement) {
  return BalsamiqLayoutConverter::getNsstring(text, search, replacement);
}

std::string BalsamiqDataResolve::getrReplaceGarbled(const std::string& text) {
  static const std::array<std::pair<const char*, const char*>, 7> kEscapes{{
      {"%253C", "<"},
      {"%253E", ">"},
      {"%253A", ":"},
      {"%253F", "?"},
      {"%253D", "="},
      {"%252C", ","},
      {"%250D", ""},
  }};
  std::string result = text;
  // The passes run in array order, each over the result of the previous one.
  for (const auto& [escape, character] : kEscapes) result = getNsstring(result, escape, character);
  return result;
}

std::string BalsamiqDataResolve::languageTablePath(int version) {
  return platform::format("%s/AdVersion%d/resources/localizable.plist", platform::Paths::documentsDirectory().c_str(),
                          version);
}

void BalsamiqDataResolve::readLanguageTable() {
  // Returning here leaves the table from an earlier read in place, unlike the refusals below,
  // which reset it.
  if (versionValue <= 0) return;
  const std::string path = languageTablePath(versionValue);
  std::optional<std::vector<uint8_t>> bytes = platform::readFileBytes(path, kMaxLanguageTableBytes, true);
  // When no bytes come back, the earlier table stays as well.
  if (!bytes) return;
  std::optional<platform::Value> table = platform::Value::fromPlistData(bytes->data(), bytes->size());
  if (!table || !isLanguageTableFile(*table)) {
    CCLOG("%s %s is not a table of texts by language, refused", kCaller, path.c_str());
    languagePlist_.reset();
    return;
  }
  // Only the first preferred language is tried; there is no fallback to the others.
  const platform::Value::Array languages = platform::UserDefaults::standardUserDefaults().arrayForKey("AppleLanguages");
  const platform::Value* texts =
      !languages.empty() && languages[0].isString() ? table->find(languages[0].asString()) : nullptr;
  if (!texts) {
    languagePlist_.reset();
    return;
  }
  LanguageTable entries;
  // asString cannot meet a non-string here, because isLanguageTableFile checked every entry.
  for (const auto& [key, text] : texts->asDictionary()) entries[key] = text.asString();
  languagePlist_ = std::move(entries);
}

void BalsamiqDataResolve::getResolveData(BalsamiqResolveData* data, const std::string& customString,
                                         const std::string& customID, const std::optional<std::string>& curLanguage,
                                         BalsamiqReaderDelegate* createdHandle) {
  // With null data nothing happens, not even the table reload.
  if (!data) return;
  BalsamiqXmlDocument doc = balsamiqParseXml(customString, kCaller, "custom data");
  // This runs before the parse check, so the table is refreshed whatever the text holds.
  readLanguageTable();
  if (!doc) return;
  BalsamiqXPathContext context(xmlXPathNewContext(doc.get()));
  if (!context || balsamiqNodeCount(balsamiqEvaluate("//DATA", context.get())) == 0) return;

  // Each key, in order, over the whole document: the last element gives a
  // field, each LINK or ADMOBID element one callback.
  using Apply = std::function<void(xmlNode * element, const std::string& text)>;
  // The handler writes through a reference into `*data`, which outlives the loop below.
  auto into = [](std::optional<std::string>& field) {
    return [&field](xmlNode*, const std::string& text) { field = text; };
  };
  const std::pair<const char*, Apply> keys[] = {
      {"ANGLE", [&](xmlNode*, const std::string& text) { data->angle = BalsamiqLayoutConverter::intValue(&text); }},
      {"ANI", [&](xmlNode*, const std::string& text) { data->ani = boundedValue("ANI", text, kMaxAnimationFrames); }},
      {"MULITLANGUAGE",
       [&](xmlNode*, const std::string& text) {
         // The default iterator is never dereferenced, because the next line tests languagePlist_
         // first; a key absent from the table gives "".
         auto found = languagePlist_ ? languagePlist_->find(text) : LanguageTable::const_iterator();
         data->mulitLanguage = languagePlist_ && found != languagePlist_->end() ? found->second : std::string();
       }},
      {"FONTSIZE",
       [&](xmlNode*, const std::string& text) { data->fontSize = boundedValue("FONTSIZE", text, kMaxFontSize); }},
      {"FONTLOCALIZABLESIZE",
       [&](xmlNode* element, const std::string&) {
         // The element itself is used rather than its text, because its content joins the texts of
         // all the language children.
         std::optional<std::string> size = curLanguage ? childText(element, *curLanguage) : std::nullopt;
         if (size) data->fontLocalizableSize = boundedValue("FONTLOCALIZABLESIZE", *size, kMaxFontSize);
       }},
      {"LINK",
       [&](xmlNode*, const std::string& text) {
         if (createdHandle) createdHandle->onLinkPathData(text, customID);
       }},
      {"ADMOBID",
       [&](xmlNode*, const std::string& text) {
         if (createdHandle) createdHandle->onAdmobIDData(text, customID);
       }},
      {"COLOR", into(data->color)},
      {"SHADOWCOLOR", into(data->shadowColor)},
      {"SELECTEDCOLOR", into(data->selectedColor)},
      {"SELECTEDSHADOWCOLOR", into(data->selectedShadowColor)},
      {"DELAYTIME",
       [&](xmlNode*, const std::string& text) { data->delayTime = boundedValue("DELAYTIME", text, kMaxDelaySeconds); }},
  };
  // Keys run in array order, so all ANGLE matches are handled before any ANI match.
  for (const auto& [key, apply] : keys) {
    // "//KEY" matches elements of that name at any depth.
    BalsamiqXPathResult found = balsamiqEvaluate(("//" + std::string(key)).c_str(), context.get());
    for (int i = 0; i < balsamiqNodeCount(found); ++i) {
      xmlNode* element = balsamiqNodeAt(found, i);
      // xmlNodeGetContent joins the text of the element and all its descendants.
      apply(element, balsamiqOwnedText(xmlNodeGetContent(element)));
    }
  }
}
