/*
 * Keeps the process-wide layout index in bmmlAndPathDic_, keyed by file name alone, with each
 * value the path relative to the folder that holds it. Each folder setter resolves a name under
 * the app package, checks that it is a folder, then walks it for ".bmml" files. adNames_ records
 * which keys came from the ad folder, so an app folder can take them over and deleteAdDir can drop
 * only those. The index exists only once setBalsamiqCommonDir succeeds; before that, indexing does
 * nothing and lookups find nothing. Lookups try the common, root and select folders in that order,
 * then the ad folder.
 */
#include "BalsamiqLayerGlobals.h"

#include <cmath>
#include <filesystem>
#include <functional>

#include "BalsamiqLayoutConverter.h"
#include "ccMacros.h"
#include "platform/Bundle.h"
#include "platform/LogExcerpt.h"
#include "platform/UserDefaults.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLayoutExtension = ".bmml";

// The canonical form of a path whose last parts may not exist yet; empty when
// it cannot be formed.
std::string canonicalPath(const std::string& path) {
  // weakly_canonical resolves links in the existing part of the path. On error the empty result
  // makes isInside false.
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(path, error);
  return error ? std::string() : canonical.string();
}

// A path component prefix test: with folder "/a/b", "/a/b/x" is inside, but "/a/bc/x" is not,
// because the character after the prefix is 'c'. The folder itself is not inside, since the
// candidate must be longer.
bool isInside(const std::string& canonicalFolder, const std::string& canonicalCandidate) {
  return !canonicalFolder.empty() && canonicalCandidate.size() > canonicalFolder.size() &&
         canonicalCandidate.compare(0, canonicalFolder.size(), canonicalFolder) == 0 &&
         (canonicalFolder.back() == '/' || canonicalCandidate[canonicalFolder.size()] == '/');
}

// A purely lexical test: any ".." part, even in "a/../b", counts as escaping.
bool escapesFolder(const fs::path& relative) {
  if (relative.is_absolute() || relative.has_root_name()) return true;
  for (const fs::path& part : relative) {
    if (part == "..") return true;
  }
  return false;
}

// Calls `visit(name, subPath)` for every layout file below `folder`, to any
// depth. Folders are not followed through links, and a file reached through a
// link that leads outside the folder is passed over. A missing folder lists
// nothing.
void forEachLayoutFile(const std::string& folder,
                       const std::function<void(const std::string&, const std::string&)>& visit) {
  std::error_code error;
  if (folder.empty() || !fs::is_directory(folder, error)) return;
  const std::string root = canonicalPath(folder);
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::path& path = it->path();
    std::error_code ignored;
    // The extension test is case-sensitive, so ".BMML" is skipped. is_regular_file follows links,
    // so a link to a file reaches the next test.
    if (path.extension() != kLayoutExtension || !it->is_regular_file(ignored)) continue;
    // Only linked entries are checked. The iterator does not descend into linked folders. If the
    // root could not be made canonical, every link is passed over.
    if (it->is_symlink(ignored) && !isInside(root, canonicalPath(path.string()))) {
      CCLOG("CCBalsamiqLayer#index %s leads outside %s, passed over", platform::shownInLog(path.string()).c_str(),
            folder.c_str());
      continue;
    }
    // The key is the file name only, so two same-named layouts in subfolders of one app folder
    // meet the duplicate assertion. The value uses '/' separators.
    visit(path.filename().string(), path.lexically_relative(folder).generic_string());
  }
  if (error) CCLOG("CCBalsamiqLayer#index listing %s stopped: %s", folder.c_str(), error.message().c_str());
}

std::string joined(const std::string& folder, const std::string& subPath) { return folder + "/" + subPath; }

}  // namespace

BalsamiqLayerGlobals& BalsamiqLayerGlobals::shared() {
  static BalsamiqLayerGlobals globals;
  return globals;
}

std::optional<std::string> BalsamiqLayerGlobals::packageFolder(const std::string& operation,
                                                               const std::string& name) const {
  std::string root = platform::Bundle::mainBundle().resourcePath();
  if (root.empty() || escapesFolder(name)) {
    CCLOG("CCBalsamiqLayer#%s folder name %s is not inside the app package, refused", operation.c_str(), name.c_str());
    return std::nullopt;
  }
  return joined(root, name);
}

void BalsamiqLayerGlobals::checkFolder(const std::string& operation, const std::string& path,
                                       const std::string& shownName) const {
  std::error_code error;
  // A missing folder passes silently. Only a path that exists and is not a folder reaches the
  // assertions.
  if (!fs::exists(path, error) || fs::is_directory(path, error)) return;
  // Gone between the two tests, or there and not a folder.
  CCAssert(fs::exists(path, error),
           platform::format("CCBalsamiqLayer#%s rootDir = %s is nil", operation.c_str(), shownName.c_str()));
  CCAssert(false, platform::format("CCBalsamiqLayer#%s rootDir = %s is not dir", operation.c_str(), shownName.c_str()));
}

void BalsamiqLayerGlobals::indexFolder(const std::string& operation, const std::string& folder, Origin origin) {
  // No index yet, because setBalsamiqCommonDir has not succeeded, so nothing is indexed.
  if (!bmmlAndPathDic_) return;
  LayoutIndex& index = *bmmlAndPathDic_;
  forEachLayoutFile(folder, [&](const std::string& name, const std::string& subPath) {
    auto found = index.find(name);
    bool heldByAd = adNames_.count(name) > 0;
    if (found != index.end() && origin == Origin::Ad && !heldByAd) {
      CCLOG("CCBalsamiqLayer#%s fileName = %s is already a layout of the app, the house-ad copy %s is skipped",
            operation.c_str(), platform::shownInLog(name).c_str(), platform::shownInLog(subPath).c_str());
      return;
    }
    // App over app asserts, while app over ad takes the name. For example, if the ad folder
    // indexed "shop.bmml" and a select folder later holds one, the select copy wins and the name
    // leaves adNames_. Ad over ad simply overwrites.
    if (found != index.end() && origin == Origin::App) {
      CCAssert(heldByAd, platform::format("CCBalsamiqLayer#%s fileName = %s is duplicate with %s", operation.c_str(),
                                          subPath.c_str(), found->second.c_str()));
      CCLOG("CCBalsamiqLayer#%s fileName = %s replaces the house-ad layout of that name", operation.c_str(),
            platform::shownInLog(name).c_str());
      adNames_.erase(name);
    }
    index[name] = subPath;
    if (origin == Origin::Ad) adNames_.insert(name);
  });
}

// Removal is by file name, so an entry of that name goes whichever folder indexed it.
void BalsamiqLayerGlobals::unindexFolder(const std::string& folder) {
  if (!bmmlAndPathDic_) return;
  forEachLayoutFile(folder, [&](const std::string& name, const std::string&) {
    bmmlAndPathDic_->erase(name);
    adNames_.erase(name);
  });
}

void BalsamiqLayerGlobals::setBalsamiqCommonDir(const std::string& name) {
  if (name.empty()) return;
  CCLOG("setBalsamiqCommonDir rootDir = %s", name.c_str());
  // Only the first accepted name builds the index; later calls log and return. A refused name
  // leaves no index, so a later call can try again.
  if (bmmlAndPathDic_) return;
  std::optional<std::string> folder = packageFolder("setBalsamiqCommonDir:", name);
  if (!folder) return;
  balsamiqCommonDirName_ = name;
  // The index is made before the folder check, so a missing common folder still leaves an empty
  // index.
  bmmlAndPathDic_.emplace();
  balsamiqCommonDir_ = *folder;
  CCLOG("setBalsamiqCommonDir balsamiqCommonDir = %s", balsamiqCommonDir_.c_str());
  // The message names the shared folder by its usual name, whatever was given.
  checkFolder("setBalsamiqCommonDir:", balsamiqCommonDir_, "UI-Common");
  indexFolder("setBalsamiqCommonDir:", balsamiqCommonDir_, Origin::App);
}

void BalsamiqLayerGlobals::setBalsamiqRootDir(const std::string& name) {
  if (name.empty()) return;
  CCLOG("setBalsamiqRootDir rootDir = %s", name.c_str());
  std::optional<std::string> folder = packageFolder("setBalsamiqRootDir:", name);
  if (!folder) return;
  balsamiqRootDir_ = *folder;
  checkFolder("setBalsamiqRootDir:", balsamiqRootDir_, name);
  // Layouts already indexed from an app folder meet the duplicate assertion, so each folder is set
  // only once.
  indexFolder("setBalsamiqRootDir:", balsamiqRootDir_, Origin::App);
}

void BalsamiqLayerGlobals::setBalsamiqSelectDir(const std::string& name) {
  if (name.empty()) return;
  std::optional<std::string> folder = packageFolder("setBalsamiqSelectDir:", name);
  if (!folder) return;
  balsamiqSelectDir_ = *folder;
  CCLOG("添加路径 : %s", balsamiqSelectDir_.c_str());
  // No folder check here; a missing folder just adds nothing.
  indexFolder("setBalsamiqSelectDir:", balsamiqSelectDir_, Origin::App);
}

void BalsamiqLayerGlobals::deleteBalsamiqSelectDir() {
  if (balsamiqSelectDir_.empty()) return;
  // The path is kept, but with its names gone from the index, lookups no longer reach it.
  unindexFolder(balsamiqSelectDir_);
}

void BalsamiqLayerGlobals::deleteAdDir(const std::string& path) {
  if (path.empty()) {
    CCLOG("CCBalsamiqLayer#deleteAdDir: no folder given");
    return;
  }
  // Unlike the other folders, this full path is taken as given, without the package check;
  // setBalsamiqAdDir must follow to index it.
  balsamiqAdDir_ = path;
  if (bmmlAndPathDic_) {
    for (const std::string& name : adNames_) bmmlAndPathDic_->erase(name);
  }
  adNames_.clear();
}

void BalsamiqLayerGlobals::setBalsamiqAdDir() {
  if (balsamiqAdDir_) indexFolder("setBalsamiqAdDir", *balsamiqAdDir_, Origin::Ad);
}

void BalsamiqLayerGlobals::setBalsamiqConfigWithPropertyListFile(const std::string& name) {
  // The same refusal rules as the folders apply, and a missing file is passed over silently.
  std::optional<std::string> path = packageFolder("setBalsamiqConfigWithPropertyListFile:", name);
  std::error_code error;
  if (!path || !fs::exists(*path, error)) return;
  std::optional<platform::Value> config = platform::Value::fromFile(*path);
  if (!config || !config->isDictionary()) {
    CCLOG("CCBalsamiqLayer#setBalsamiqConfigWithPropertyListFile: %s is not a dictionary, nothing applied",
          path->c_str());
    return;
  }
  setBalsamiqConfig(*config);
}

void BalsamiqLayerGlobals::setBalsamiqConfig(const platform::Value& config) {
  // The language is fixed by the first call that finds one, and later calls reuse it.
  if (!curLanguage_) {
    platform::Value::Array languages = platform::UserDefaults::standardUserDefaults().arrayForKey("AppleLanguages");
    if (!languages.empty() && languages[0].isString()) curLanguage_ = languages[0].asString();
  }
  // The entry of the current language, or null.
  auto languageEntry = [&](const char* key) -> const platform::Value* {
    const platform::Value* byLanguage = config.find(key);
    if (!byLanguage) return nullptr;
    CCAssert(byLanguage->isDictionary(),
             platform::format("CCBalsamiqLayer#setBalsamiqConfig: %s is not a dictionary", key));
    // Returns null when the key is missing, when there is no current language, or when the
    // language has no entry.
    return curLanguage_ ? byLanguage->find(*curLanguage_) : nullptr;
  };

  const platform::Value* font = languageEntry("FontName");
  if (font && font->isString() && !font->asString().empty()) {
    fontName_ = font->asString();
  } else {
    std::string localized = platform::Bundle::mainBundle().localizedStringForKey("FontName", "", "");
    // A localized string equal to its key means no translation, so fontName_ keeps its earlier
    // value, "arial" at first.
    if (!localized.empty() && localized != "FontName") fontName_ = localized;
  }

  auto colorText = [&](const char* key) -> std::optional<std::string> {
    const platform::Value* value = config.find(key);
    if (!value) return std::nullopt;
    return value->stringValue();
  };
  for (auto [key, field] :
       {std::pair{"ButtonNormalTextColor", &buttonNormalTextColor_},
        std::pair{"ButtonSelectTextColor", &buttonSelectTextColor_}, std::pair{"TextInputColor", &textInputColor_}}) {
    // Unlike the loop below, an empty text is not skipped here.
    if (auto text = colorText(key)) *field = ccc3FromString(&*text);
  }
  for (auto [key, field] :
       {std::pair{"LabelTextShadowColor", &labelTextShadowColor_},
        std::pair{"NormalTextShadowColor", &normalTextShadowColor_},
        std::pair{"SeleteTextShadowColor", &seleteTextShadowColor_}, std::pair{"LabelTextColor", &labelTextColor_}}) {
    auto text = colorText(key);
    if (!text || text->empty()) continue;
    ccColor3B rgb = ccc3FromString(&*text);
    *field = ccc4(rgb.r, rgb.g, rgb.b, 255);
  }

  if (const platform::Value* scale = languageEntry("LableFontScale")) {
    float value = scale->floatValue();
    // A key with no entry for the current language leaves the scale unchanged, as does a
    // non-finite value.
    if (std::isfinite(value)) {
      lableFontScale_ = value;
    } else {
      CCLOG("CCBalsamiqLayer#setBalsamiqConfig: LableFontScale %s is not a number, kept %f",
            platform::shownInLog(scale->stringValue()).c_str(), lableFontScale_);
    }
  }
}

bool BalsamiqLayerGlobals::isExistBmmlFile(const std::string& fileName) const {
  return bmmlAndPathDic_ && bmmlAndPathDic_->count(fileName) > 0;
}

std::optional<std::string> BalsamiqLayerGlobals::getBalsamiqFilePath(const std::string& fileName) const {
  if (!bmmlAndPathDic_) {
    CCLOG("CCBalsamiqLayer#getBalsamiqFilePath: bmmlAndPathDic is nil");
    return std::nullopt;
  }
  auto found = bmmlAndPathDic_->find(fileName);
  if (found == bmmlAndPathDic_->end()) return std::nullopt;
  // The first app folder where the file exists wins.
  for (const std::string* folder : appFolders()) {
    std::error_code error;
    if (!folder->empty() && fs::exists(joined(*folder, found->second), error)) return joined(*folder, found->second);
  }
  if (!balsamiqAdDir_) return std::nullopt;
  // The ad path is returned without an existence test.
  return joined(*balsamiqAdDir_, found->second);
}

std::optional<std::string> BalsamiqLayerGlobals::imagePathForSource(const std::string& layoutDirectory,
                                                                    const std::string& src) const {
  if (!src.empty() && !fs::path(src).is_absolute()) {
    // lexically_normal folds "..", then the canonical form resolves links, so a link leading out
    // is refused. For example, "/pkg/UI-Common/shop" with "../img/a.png" gives
    // "/pkg/UI-Common/img/a.png", which is inside. The normalized path, not the canonical one, is
    // returned.
    std::string path = (fs::path(layoutDirectory) / src).lexically_normal().string();
    std::string canonical = canonicalPath(path);
    for (const std::string* folder : appFolders()) {
      if (!folder->empty() && isInside(canonicalPath(*folder), canonical)) return path;
    }
    if (balsamiqAdDir_ && isInside(canonicalPath(*balsamiqAdDir_), canonical)) return path;
  }
  CCLOG("CCBalsamiqLayer#imagePath src = %s in %s is outside the layout folders, refused",
        platform::shownInLog(src).c_str(), platform::shownInLog(layoutDirectory).c_str());
  return std::nullopt;
}
