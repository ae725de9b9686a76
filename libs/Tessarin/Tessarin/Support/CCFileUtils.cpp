/*
 * Resolves resource names to the file variant made for the running device, and strips device
 * suffixes back off. Small path helpers and SuffixSlot split a name where a suffix goes. getPath
 * builds one suffixed candidate and looks it up in the bundle or on disk. fullPathFromRelativePath
 * and removeSuffixFromFile try the suffixes in device order and cache each answer. The suffix
 * settings and both caches sit under mutex_; they are copied out first, so no bundle or disk
 * lookup runs while the lock is held. ccLoadFileIntoMemory reads a file into a malloc'd buffer.
 */
#include "Support/CCFileUtils.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "CCDirector.h"
#include "ccMacros.h"
#include "platform/Device.h"
#include "platform/LogExcerpt.h"
#include "platform/Paths.h"

namespace {

// Path pieces with the usual rules: the last component follows the last "/",
// the extension follows the last "." of the last component.
std::string lastPathComponent(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "a/b.png" gives "a", "/b.png" gives "/", and "b.png" gives "".
std::string deletingLastPathComponent(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string pathExtension(const std::string& path) {
  std::string last = lastPathComponent(path);
  auto dot = last.rfind('.');
  // A name that starts with its only dot, such as ".hidden", has no extension.
  if (dot == std::string::npos || dot == 0) return "";
  return last.substr(dot + 1);
}

std::string deletingPathExtension(const std::string& path) {
  std::string ext = pathExtension(path);
  // Cuts the extension and its dot: "a/b.png" becomes "a/b". "a.b/c" stays whole, because only the
  // last component is searched.
  return ext.empty() ? path : path.substr(0, path.size() - ext.size() - 1);
}

std::string appendingPathComponent(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

// A name split where a device suffix goes: the stem (folders included) and
// the extension. A compressed name ("sheet.pvr.ccz", "map.tmx.gz") keeps both
// of its extensions, so its suffix goes before the inner one.
struct SuffixSlot {
  std::string stem;
  std::string extension;  // without the leading "."; may be empty

  // "sheet.pvr.ccz" gives stem "sheet" and extension "pvr.ccz". "map.gz" has no inner extension,
  // so it keeps stem "map" and extension "gz".
  explicit SuffixSlot(const std::string& path) : stem(deletingPathExtension(path)), extension(pathExtension(path)) {
    if (extension == "ccz" || extension == "gz") {
      std::string inner = pathExtension(stem);
      if (!inner.empty()) {
        extension = inner + "." + extension;
        stem = deletingPathExtension(stem);
      }
    }
  }
  bool hasSuffix(const std::string& suffix) const {
    // Only the last component of the stem is checked, so a folder such as "art-hd/" does not count
    // as carrying the suffix.
    std::string name = lastPathComponent(stem);
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
  }
  std::string join(const std::string& stemPart) const {
    return extension.empty() ? stemPart : stemPart + "." + extension;
  }
};

}  // namespace

CCFileUtils* CCFileUtils::sharedFileUtils() {
  // Made once, safely across threads, and kept for the life of the process.
  static CCFileUtils* shared = new CCFileUtils();
  return shared;
}

CCFileUtils::CCFileUtils() : bundle_(&platform::Bundle::mainBundle()) {
  fullPathCache_.reserve(30);
  removeSuffixCache_.reserve(30);
}

std::optional<std::string> CCFileUtils::pathForResource(const std::string& name, const std::string& type,
                                                        const std::string& directory) {
  std::string found = bundle_->pathForResource(name, type, directory);
  if (found.empty()) return std::nullopt;
  return found;
}

// With suffix "-hd", "sheet.pvr.ccz" is tried as "sheet-hd.pvr.ccz". A name whose stem already
// ends with the suffix is used as it stands, after a warning.
std::optional<std::string> CCFileUtils::getPath(const std::string& path, const std::string& suffix) {
  std::string candidate = path;
  if (!suffix.empty()) {
    SuffixSlot slot(path);
    if (slot.hasSuffix(suffix)) {
      CCLOGWARN("-[CCFileUtils getPath:forSuffix:]", "WARNING Filename(%s) already has the suffix %s. Using it.",
                lastPathComponent(slot.stem).c_str(), suffix.c_str());
    } else {
      candidate = slot.join(slot.stem + suffix);
    }
  }

  // A relative name is looked up in the bundle by its last component, inside the folder of the
  // given path. An absolute candidate only has to exist on disk.
  if (!isAbsolutePath(path)) return pathForResource(lastPathComponent(candidate), "", deletingLastPathComponent(path));
  if (platform::fileExists(candidate)) return candidate;
  return std::nullopt;
}

std::string CCFileUtils::fullPathFromRelativePath(const std::string& relPath, CCFileResolution* resolutionType) {
  {
    // The lock is released before resolving, so two threads may resolve the same name at once. The
    // emplace below keeps whichever entry arrived first.
    std::lock_guard<std::mutex> lock(mutex_);
    auto cached = fullPathCache_.find(relPath);
    if (cached != fullPathCache_.end()) {
      if (resolutionType) *resolutionType = cached->second.resolutionType;
      return cached->second.fullpath;
    }
  }

  const int device = runningDevice();
  bool fallback;
  std::string phoneRetina, pad, padRetina;
  {
    // The settings are copied under the lock, so one resolution sees a consistent set even while a
    // setter runs.
    std::lock_guard<std::mutex> lock(mutex_);
    fallback = enableFallbackSuffixes_;
    phoneRetina = iPhoneRetinaDisplaySuffix_;
    pad = iPadSuffix_;
    padRetina = iPadRetinaDisplaySuffix_;
  }

  // Most specific variant first; on a tablet with fallback on, the variants
  // of smaller devices follow; the plain name is always the last resort.
  std::optional<std::string> result;
  CCFileResolution kind = kCCResolutioniPhone;
  bool tried = false;
  // An attempt runs when it matches the device, or when fallback is on and an earlier attempt ran
  // and found nothing. On a retina tablet with fallback, "-ipadhd" is tried first, then "-ipad",
  // then "-hd". Without fallback, only the device's own suffix is tried.
  auto attempt = [&](bool wanted, const std::string& suffix, CCFileResolution variant) {
    if (!(wanted || (fallback && tried && !result))) return;
    tried = true;
    result = getPath(relPath, suffix);
    kind = variant;
  };
  attempt(device == kCCDeviceiPadRetinaDisplay, padRetina, kCCResolutioniPadRetinaDisplay);
  attempt(device == kCCDeviceiPad, pad, kCCResolutioniPad);
  attempt(device == kCCDeviceiPhoneRetinaDisplay, phoneRetina, kCCResolutioniPhoneRetinaDisplay);
  // The plain name is tried on a phone, and on any device where no suffixed variant was found. It
  // then reports kind iPhone.
  if (device == kCCDeviceiPhone || !result) {
    result = getPath(relPath, "");
    kind = kCCResolutioniPhone;
  }
  if (!result) {
    CCLOGWARN("-[CCFileUtils fullPathFromRelativePath:resolutionType:]", "Warning: File not found: %s",
              relPath.c_str());
    // The unresolved name is cached as well, so the warning appears once per name until
    // purgeCachedEntries.
    result = relPath;
  }

  std::lock_guard<std::mutex> lock(mutex_);
  // emplace leaves an existing entry untouched; this call still answers with its own result.
  fullPathCache_.emplace(relPath, CCCacheValue{*result, kind});
  if (resolutionType) *resolutionType = kind;
  return *result;
}

std::string CCFileUtils::fullPathFromRelativePath(const std::string& relPath) {
  return fullPathFromRelativePath(relPath, nullptr);
}

bool CCFileUtils::isSafeDataName(const std::string& name) {
  bool safe = !isAbsolutePath(name);
  // The loop visits each "/"-separated component, the last one included: end becomes size, and
  // start then passes it. "a/../b" is refused, while "a/..b" and "..x" pass.
  for (size_t start = 0; safe && start <= name.size();) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) safe = false;
    start = end + 1;
  }
  if (!safe) CCLOG("Refusing file name from data (absolute or with \"..\"): %s", platform::shownInLog(name).c_str());
  return safe;
}

std::optional<std::string> CCFileUtils::fullPathFromDataName(const std::string& name, const std::string& baseDirectory,
                                                             CCFileResolution* resolutionType) {
  if (!isSafeDataName(name)) return std::nullopt;
  // The joined name goes through the same resolution and cache as any relative path.
  return fullPathFromRelativePath(appendingPathComponent(baseDirectory, name), resolutionType);
}

// "bg-hd.png" with "-hd" gives "bg.png". "bg.png" with "-hd" gives nullopt.
std::optional<std::string> CCFileUtils::removeSuffix(const std::string& suffix, const std::string& path) {
  if (suffix.empty()) return path;
  SuffixSlot slot(path);
  if (!slot.hasSuffix(suffix)) return std::nullopt;
  // Only the suffix at the end of the stem goes; the same letters elsewhere in
  // the name stay.
  return slot.join(slot.stem.substr(0, slot.stem.size() - suffix.size()));
}

std::string CCFileUtils::removeSuffixFromFile(const std::string& path) {
  std::string phoneRetina, pad, padRetina;
  bool fallback;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The cache check and the settings copy share one lock section.
    auto cached = removeSuffixCache_.find(path);
    if (cached != removeSuffixCache_.end()) return cached->second;
    fallback = enableFallbackSuffixes_;
    phoneRetina = iPhoneRetinaDisplaySuffix_;
    pad = iPadSuffix_;
    padRetina = iPadRetinaDisplaySuffix_;
  }

  const int device = runningDevice();
  std::optional<std::string> result;
  bool tried = false;
  // Same rule for running as in fullPathFromRelativePath. With fallback on a retina tablet,
  // "bg-hd.png" fails on "-ipadhd" and "-ipad", then "-hd" yields "bg.png".
  auto attempt = [&](bool wanted, const std::string& suffix) {
    if (!(wanted || (fallback && tried && !result))) return;
    tried = true;
    result = removeSuffix(suffix, path);
  };
  attempt(device == kCCDeviceiPadRetinaDisplay, padRetina);
  attempt(device == kCCDeviceiPad, pad);
  attempt(device == kCCDeviceiPhoneRetinaDisplay, phoneRetina);
  // A phone, or a name carrying none of the tried suffixes, answers the path unchanged.
  if (device == kCCDeviceiPhone || !result) result = path;

  std::lock_guard<std::mutex> lock(mutex_);
  removeSuffixCache_.emplace(path, *result);
  return *result;
}

bool CCFileUtils::fileExistsAtPath(const std::string& path, const std::string& suffix) {
  std::string fullpath = path;
  // A relative path is first resolved to the plain file's bundle path, so the suffixed variant is
  // then checked on disk beside it. If the plain file is missing, the path stays relative and
  // getPath searches the bundle for the variant.
  if (!isAbsolutePath(path)) {
    auto found = pathForResource(lastPathComponent(path), "", deletingLastPathComponent(path));
    if (found) fullpath = *found;
  }
  return getPath(fullpath, suffix).has_value();
}

bool CCFileUtils::iPhoneRetinaDisplayFileExistsAtPath(const std::string& path) {
  return fileExistsAtPath(path, iPhoneRetinaDisplaySuffix());
}

bool CCFileUtils::iPadFileExistsAtPath(const std::string& path) { return fileExistsAtPath(path, iPadSuffix()); }

bool CCFileUtils::iPadRetinaDisplayFileExistsAtPath(const std::string& path) {
  return fileExistsAtPath(path, iPadRetinaDisplaySuffix());
}

int CCFileUtils::runningDevice() const {
  // Idiom 1 counts as a tablet, and retina means a points-to-pixels factor of exactly 2.
  const bool tablet = platform::deviceUserInterfaceIdiom() == 1;
  const bool retina = ccPointsToPixelsFactor == 2.0f;
  if (tablet) return retina ? kCCDeviceiPadRetinaDisplay : kCCDeviceiPad;
  return retina ? kCCDeviceiPhoneRetinaDisplay : kCCDeviceiPhone;
}

// The setters leave cached answers in place; calling this makes later lookups use changed suffixes
// or a changed fallback flag.
void CCFileUtils::purgeCachedEntries() {
  std::lock_guard<std::mutex> lock(mutex_);
  fullPathCache_.clear();
  removeSuffixCache_.clear();
}

bool CCFileUtils::enableFallbackSuffixes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return enableFallbackSuffixes_;
}
void CCFileUtils::setEnableFallbackSuffixes(bool enable) {
  std::lock_guard<std::mutex> lock(mutex_);
  enableFallbackSuffixes_ = enable;
}
std::string CCFileUtils::iPhoneRetinaDisplaySuffix() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return iPhoneRetinaDisplaySuffix_;
}
void CCFileUtils::setiPhoneRetinaDisplaySuffix(const std::string& suffix) {
  std::lock_guard<std::mutex> lock(mutex_);
  iPhoneRetinaDisplaySuffix_ = suffix;
}
std::string CCFileUtils::iPadSuffix() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return iPadSuffix_;
}
void CCFileUtils::setiPadSuffix(const std::string& suffix) {
  std::lock_guard<std::mutex> lock(mutex_);
  iPadSuffix_ = suffix;
}
std::string CCFileUtils::iPadRetinaDisplaySuffix() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return iPadRetinaDisplaySuffix_;
}
void CCFileUtils::setiPadRetinaDisplaySuffix(const std::string& suffix) {
  std::lock_guard<std::mutex> lock(mutex_);
  iPadRetinaDisplaySuffix_ = suffix;
}

long ccLoadFileIntoMemory(const char* filename, unsigned char** out, size_t maxBytes) {
  CCAssert(out, "ccLoadFileIntoMemory: invalid 'out' parameter");
  *out = nullptr;
  FILE* file = fopen(filename, "rb");
  if (!file) return -1;

  // Only regular files have a size to read (a folder opens too).
  struct stat info;
  long size = -1;
  if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && fseek(file, 0, SEEK_END) == 0) size = ftell(file);
  if (size < 0 || fseek(file, 0, SEEK_SET) != 0) {
    fclose(file);
    return -1;
  }
  // The clamp means a longer file answers only its first maxBytes bytes, with no error.
  if (static_cast<unsigned long>(size) > maxBytes) size = static_cast<long>(maxBytes);
  // An empty file still gets a one-byte buffer, so success answers 0 with a non-null *out.
  auto* buffer = static_cast<unsigned char*>(malloc(size ? size : 1));
  size_t read = buffer ? fread(buffer, 1, size, file) : 0;
  fclose(file);
  // A short read counts as failure; the buffer is freed and *out stays null.
  if (!buffer || read < static_cast<size_t>(size)) {
    free(buffer);
    return -1;
  }
  *out = buffer;
  return size;
}
