#pragma once
// The app package: the repository's Resources/ folder with its Info.plist.
// The folder is QUORVIN_RESOURCES when set; else the "Resources" folder beside
// the executable (where the build stages it), else the installed package in
// ../share/quorvin from the executable's folder (where `cmake --install` puts
// it). Tests point it elsewhere with overrideResourcePath.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Value.h"

namespace platform {

class Bundle {
 public:
  // Used for folder names when Info.plist has no usable identifier.
  static constexpr const char* kDefaultBundleIdentifier = "com.plinvo.quorvin";
  static constexpr const char* kDefaultExecutableName = "Quorvin";

  static Bundle& mainBundle();
  // Roots the main bundle at `dir` and reads its Info.plist again (tests). An
  // empty string goes back to the automatic search.
  static void overrideResourcePath(const std::string& dir);

  // The package folder (absolute); empty when none was found.
  std::string resourcePath() const;
  std::string bundlePath() const { return resourcePath(); }

  // The whole Info.plist (an empty dictionary when it is missing or broken).
  // References stay valid for the life of the process, overrides included.
  const Value& infoDictionary() const;
  // One Info.plist entry; null when absent.
  const Value& objectForInfoDictionaryKey(const std::string& key) const;

  // "CFBundleIdentifier", "CFBundleExecutable" ("Quorvin" when absent),
  // "CFBundleVersion" and "CFBundleShortVersionString".
  std::string bundleIdentifier() const;
  std::string executableName() const;
  std::string version() const;
  std::string shortVersion() const;

  // The languages the app is shown in, most preferred first, as a phone
  // resolves an app's localizations: the user's languages
  // (Device::preferredLanguages) that the package has a "<code>.lproj" folder
  // for, in the user's order, then the package's development region
  // ("CFBundleDevelopmentRegion") when it is not among them. A package without
  // any language folder keeps the user's whole list (then the development
  // region), as does one without a development region that has none of the
  // user's languages. So a language the package lacks gives the development
  // region's texts instead of none.
  std::vector<std::string> preferredLocalizations() const;

  // Path of the resource `name` (with `type` as extension when not empty) in
  // `directory` below the package, or, failing that, in the folder
  // "<language>.lproj" of a preferred localization (preferredLocalizations),
  // then in "Base.lproj". Empty when it does not exist.
  // Absolute names and ".." components are refused, and a path that resolves
  // (through links) outside the package is never returned.
  std::string pathForResource(const std::string& name, const std::string& type = "",
                              const std::string& directory = "") const;

  // The text for `key` in the string table `table` ("Localizable" when empty):
  // the file "<table>.strings" found as pathForResource finds it, so in the
  // folder of the most preferred language that has one. Falls back to `value`
  // when not empty, else to the key itself.
  std::string localizedStringForKey(const std::string& key, const std::string& value = "",
                                    const std::string& table = "") const;
  // The table's own entry for `key`, or nullopt when it has none.
  std::optional<std::string> localizedStringEntry(const std::string& key, const std::string& table = "") const;

  // Parses a string table: a property-list dictionary of strings, or the text
  // form `"key" = "value";` with comments (UTF-8, or UTF-16 with a byte-order
  // mark). nullopt with a log line when it is neither.
  static std::optional<Value::Dictionary> parseStringsFile(const std::vector<uint8_t>& bytes);

  struct State;

 private:
  Bundle() = default;
  std::shared_ptr<const State> state() const;
};

}  // namespace platform
