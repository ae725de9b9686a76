#pragma once
// BalsamiqLayerGlobals: what every screen built from a layout file shares, kept
// once per process for the CCBalsamiqLayer class, whose class methods forward
// here: the layout folders (shared, game root, selected game, house ad), the
// index from a layout file's name to its path below the folder that holds it,
// the style configuration of BalsamiqConfig.plist and the language code.
// Main thread only; not locked.
//
// Folder names are taken below the app package. Layout names are unique across
// the app's own folders (a duplicate is a packaging error and asserts). A
// downloaded house-ad folder never replaces a name the app's folders already
// index: such a name is skipped with a log line, and removing the ad folder
// removes only the names it added. Image paths named by a layout are resolved
// only inside the indexed folders.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "ccTypes.h"
#include "platform/Value.h"

class BalsamiqLayerGlobals {
 public:
  using LayoutIndex = std::map<std::string, std::string>;

  // The process-wide record that CCBalsamiqLayer owns.
  static BalsamiqLayerGlobals& shared();

  // Folders. Names are below the app package; absolute names and names with
  // ".." are refused with a log line.
  void setBalsamiqCommonDir(const std::string& name);
  void setBalsamiqRootDir(const std::string& name);
  void setBalsamiqSelectDir(const std::string& name);
  void deleteBalsamiqSelectDir();
  // Remembers the ad folder's full path and removes the names the ad folder
  // added to the index.
  void deleteAdDir(const std::string& path);
  // Indexes the ad folder remembered by deleteAdDir.
  void setBalsamiqAdDir();

  // Style configuration: the property list `name` in the app package's root
  // folder (nothing happens when it is missing), or a dictionary.
  void setBalsamiqConfigWithPropertyListFile(const std::string& name);
  void setBalsamiqConfig(const platform::Value& config);

  bool isExistBmmlFile(const std::string& fileName) const;
  // Full path of an indexed layout file, or nullopt.
  std::optional<std::string> getBalsamiqFilePath(const std::string& fileName) const;
  // The path of an image named by a layout (`src`, relative to the layout's
  // folder), or nullopt with a log line when it is absolute, empty or leads
  // outside the indexed folders.
  std::optional<std::string> imagePathForSource(const std::string& layoutDirectory, const std::string& src) const;

  const std::string& balsamiqCommonDirName() const { return balsamiqCommonDirName_; }
  const std::string& balsamiqCommonDir() const { return balsamiqCommonDir_; }
  const std::string& balsamiqRootDir() const { return balsamiqRootDir_; }
  const std::string& balsamiqSelectDir() const { return balsamiqSelectDir_; }
  const std::optional<std::string>& balsamiqAdDir() const { return balsamiqAdDir_; }
  const std::optional<LayoutIndex>& bmmlAndPathDic() const { return bmmlAndPathDic_; }
  const std::optional<std::string>& curLanguage() const { return curLanguage_; }
  const std::string& fontName() const { return fontName_; }
  ccColor3B buttonNormalTextColor() const { return buttonNormalTextColor_; }
  ccColor3B buttonSelectTextColor() const { return buttonSelectTextColor_; }
  ccColor3B textInputColor() const { return textInputColor_; }
  ccColor4B labelTextColor() const { return labelTextColor_; }
  ccColor4B labelTextShadowColor() const { return labelTextShadowColor_; }
  ccColor4B normalTextShadowColor() const { return normalTextShadowColor_; }
  ccColor4B seleteTextShadowColor() const { return seleteTextShadowColor_; }
  float lableFontScale() const { return lableFontScale_; }

  // What building one layout may cost in all, its pictures decoded (the
  // budget CCBalsamiqLayer opens for each build). The app's own layouts take
  // at most 5.6 MiB (the help screen, its pictures not yet cached), while 32
  // distinct 4096 x 2048 pictures of 37 KB each would take 1 GiB. One picture
  // of the largest size (32 MiB) still fits with room for others; each costs
  // about three times its pixels while it becomes a texture, and a layout
  // comes from outside while the game's own screens are loaded, so the bound
  // stays below a load's default.
  static constexpr uint64_t kMaxLayoutLoadBytes = uint64_t{48} << 20;
  // Tests lower it.
  uint64_t maxLayoutLoadBytes() const { return maxLayoutLoadBytes_; }
  void setMaxLayoutLoadBytes(uint64_t bytes) { maxLayoutLoadBytes_ = bytes; }

  // A fresh record: no folders, no index, default styles (tests).
  void reset() { *this = BalsamiqLayerGlobals(); }

 private:
  enum class Origin { App, Ad };

  // The app's own folders in the order a lookup tries them.
  std::array<const std::string*, 3> appFolders() const {
    return {&balsamiqCommonDir_, &balsamiqRootDir_, &balsamiqSelectDir_};
  }

  std::optional<std::string> packageFolder(const std::string& operation, const std::string& name) const;
  void checkFolder(const std::string& operation, const std::string& path, const std::string& shownName) const;
  void indexFolder(const std::string& operation, const std::string& folder, Origin origin);
  void unindexFolder(const std::string& folder);

  std::string balsamiqCommonDirName_;
  std::string balsamiqCommonDir_;
  std::string balsamiqRootDir_;
  std::string balsamiqSelectDir_;
  std::optional<std::string> balsamiqAdDir_;
  std::optional<LayoutIndex> bmmlAndPathDic_;
  // Names the house-ad folder added to the index (and only those).
  std::set<std::string> adNames_;
  std::optional<std::string> curLanguage_;
  std::string fontName_ = "arial";
  ccColor3B buttonNormalTextColor_ = ccc3(255, 255, 255);
  ccColor3B buttonSelectTextColor_ = ccc3(200, 200, 200);
  ccColor3B textInputColor_ = ccc3(200, 200, 200);
  ccColor4B labelTextColor_ = ccc4(255, 255, 255, 0);
  ccColor4B labelTextShadowColor_ = ccc4(0, 0, 0, 0);
  ccColor4B normalTextShadowColor_ = ccc4(0, 0, 0, 0);
  ccColor4B seleteTextShadowColor_ = ccc4(0, 0, 0, 0);
  float lableFontScale_ = 1.0f;
  uint64_t maxLayoutLoadBytes_ = kMaxLayoutLoadBytes;
};
