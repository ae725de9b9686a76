#pragma once
// BalsamiqDataResolve: decodes the "customData" property of a layout control
// into a BalsamiqResolveData for the control creators, and hands the LINK and
// ADMOBID entries to the screen's creation handler.
//
// Custom data is a small XML text stored percent-escaped twice. Once unescaped
// (getrReplaceGarbled) it is read like a layout (no network, no entities, no
// document type). When it has at least one DATA element, each key is looked up
// once over the whole document, in this order, every element of that name
// counting wherever it stands: ANGLE, ANI, MULITLANGUAGE, FONTSIZE,
// FONTLOCALIZABLESIZE, LINK, ADMOBID, COLOR, SHADOWCOLOR, SELECTEDCOLOR,
// SELECTEDSHADOWCOLOR, DELAYTIME. For a field the last element wins; each LINK
// or ADMOBID element gives one callback. Without a DATA element nothing is
// read. Numbers are the leading integer of the text (0 without digits), then
// bounded: ANI to 0..kMaxAnimationFrames, DELAYTIME to 0..kMaxDelaySeconds,
// the two font sizes to 0..kMaxFontSize (a bounded value logs a line).
//
// FONTLOCALIZABLESIZE holds one element per language, named by the language
// code, whose text is the size for that language:
//   <FONTLOCALIZABLESIZE><en>14</en><de>12</de></FONTLOCALIZABLESIZE>
// The element named by the current language gives fontLocalizableSize; with no
// such element (or no current language) the field is left as it was.
//
// MULITLANGUAGE names a key of the downloaded house-ad language table
// "<Documents>/AdVersion<version>/resources/localizable.plist", read afresh for
// every control while version is above 0 and the file exists. The table must
// be a dictionary of dictionaries of strings (language code -> text key ->
// text), at most kMaxLanguageTableBytes; any other file is refused with a log
// line and leaves no table. The entry of the first preferred language
// ("AppleLanguages") becomes languagePlist. A key with no translation gives "".
//
// Main thread only.

#include <map>
#include <optional>
#include <string>

#include "BalsamiqResolveData.h"
#include "CCNode.h"

class BalsamiqReaderDelegate;

class BalsamiqDataResolve : public CCNode {
 public:
  OBJECT_DECLARE_CLASS(BalsamiqDataResolve)

  using LanguageTable = std::map<std::string, std::string>;

  static constexpr int kMaxAnimationFrames = 100;
  static constexpr int kMaxDelaySeconds = 60;
  static constexpr int kMaxFontSize = 256;
  static constexpr size_t kMaxLanguageTableBytes = 1u << 20;

  // The shared resolver, made on first use and kept for the process.
  static BalsamiqDataResolve* instance();

  // The house-ad resource version whose language table is read (0: none).
  static void setVersion(int version);
  static int version();

  // Undoes the double escaping of custom data: "%253C" "<", "%253E" ">",
  // "%253A" ":", "%253F" "?", "%253D" "=", "%252C" ",", and "%250D" removed.
  // Every other escape stays.
  static std::string getrReplaceGarbled(const std::string& text);
  // Every occurrence of `search` in `text` replaced by `replacement`.
  static std::string getNsstring(const std::string& text, const std::string& search, const std::string& replacement);

  // Fills `data` from the unescaped custom data of the control `customID` and
  // sends onLinkPathData / onAdmobIDData to `createdHandle` (may be null).
  void getResolveData(BalsamiqResolveData* data, const std::string& customString, const std::string& customID,
                      const std::optional<std::string>& curLanguage, BalsamiqReaderDelegate* createdHandle);

  // The language table of the current language, as read last.
  const std::optional<LanguageTable>& languagePlist() const { return languagePlist_; }
  void setLanguagePlist(std::optional<LanguageTable> table) { languagePlist_ = std::move(table); }

  // The language table file of a version.
  static std::string languageTablePath(int version);

 protected:
  ~BalsamiqDataResolve() override = default;

 private:
  // Reads the table of the current version when there is one.
  void readLanguageTable();

  std::optional<LanguageTable> languagePlist_;
};
