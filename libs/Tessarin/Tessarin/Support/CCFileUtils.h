#pragma once
// Resolving resource names to the file made for the running device. The app
// package may hold several variants of one image, told apart by a suffix at
// the end of the name's stem: "-hd" (retina phone), "-ipad" (tablet),
// "-ipadhd" (retina tablet) and the plain name (phone). CCFileUtils finds the
// variant for the running device, reports which one it found, and removes the
// device suffix from a name so that a texture is cached under one key whatever
// the device. Both answers are cached per name; the caches are guarded, since
// the texture loader's thread resolves names too.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/Bundle.h"

// The variant a name resolved to.
typedef int CCFileResolution;
enum : int {
  kCCResolutionUnknown = 0,
  kCCResolutioniPhone = 1,               // plain name
  kCCResolutioniPhoneRetinaDisplay = 2,  // retina-phone suffix
  kCCResolutioniPad = 3,                 // tablet suffix
  kCCResolutioniPadRetinaDisplay = 4,    // retina-tablet suffix
};

// The running device, as runningDevice() answers it.
enum : int {
  kCCDeviceiPhone = 0,
  kCCDeviceiPhoneRetinaDisplay = 1,
  kCCDeviceiPad = 2,
  kCCDeviceiPadRetinaDisplay = 3,
};

// One cached resolution.
struct CCCacheValue {
  std::string fullpath;
  CCFileResolution resolutionType = kCCResolutioniPhone;
};

class CCFileUtils {
 public:
  static CCFileUtils* sharedFileUtils();

  // The full path of the variant of `relPath` made for the running device;
  // the plain file is the last resort, and a file found in no variant is
  // logged once and answered with `relPath` itself (kind 1). Never empty for a
  // non-empty name.
  std::string fullPathFromRelativePath(const std::string& relPath, CCFileResolution* resolutionType);
  std::string fullPathFromRelativePath(const std::string& relPath);

  // For names read from data files (a sheet's texture name, a layout's image,
  // a zip entry): true for a relative name without ".." components; anything
  // else is logged and refused, so that data never reaches outside the folder
  // it is resolved against.
  static bool isSafeDataName(const std::string& name);
  // `name` from a data file, taken relative to `baseDirectory` (the data
  // file's folder, may be empty) and resolved as above; nullopt when refused.
  std::optional<std::string> fullPathFromDataName(const std::string& name, const std::string& baseDirectory,
                                                  CCFileResolution* resolutionType = nullptr);

  // `path` without the running device's suffix (cached).
  std::string removeSuffixFromFile(const std::string& path);
  // `path` without `suffix` at the end of its stem; `path` for an empty
  // suffix; nullopt when the stem does not end with the suffix.
  std::optional<std::string> removeSuffix(const std::string& suffix, const std::string& path);
  // The full path of the `suffix` variant of `path`, or nullopt.
  std::optional<std::string> getPath(const std::string& path, const std::string& suffix);
  // The package's file `name` (with `type` as extension when not empty) in
  // `directory`, or nullopt.
  std::optional<std::string> pathForResource(const std::string& name, const std::string& type,
                                             const std::string& directory);

  bool fileExistsAtPath(const std::string& path, const std::string& suffix);
  bool iPhoneRetinaDisplayFileExistsAtPath(const std::string& path);
  bool iPadFileExistsAtPath(const std::string& path);
  bool iPadRetinaDisplayFileExistsAtPath(const std::string& path);

  // 0 phone, 1 retina phone, 2 tablet, 3 retina tablet.
  int runningDevice() const;

  // Empties both caches.
  void purgeCachedEntries();

  platform::Bundle& bundle() const { return *bundle_; }

  bool enableFallbackSuffixes() const;
  void setEnableFallbackSuffixes(bool enable);
  std::string iPhoneRetinaDisplaySuffix() const;
  void setiPhoneRetinaDisplaySuffix(const std::string& suffix);
  std::string iPadSuffix() const;
  void setiPadSuffix(const std::string& suffix);
  std::string iPadRetinaDisplaySuffix() const;
  void setiPadRetinaDisplaySuffix(const std::string& suffix);

 private:
  CCFileUtils();

  platform::Bundle* bundle_;  // not owned: the main bundle lives for the process

  mutable std::mutex mutex_;  // guards every field below
  std::unordered_map<std::string, CCCacheValue> fullPathCache_;
  std::unordered_map<std::string, std::string> removeSuffixCache_;
  bool enableFallbackSuffixes_ = false;
  std::string iPhoneRetinaDisplaySuffix_ = "-hd";
  std::string iPadSuffix_ = "-ipad";
  std::string iPadRetinaDisplaySuffix_ = "-ipadhd";
};

// Reads a whole file, or its first `maxBytes` bytes when it is longer, into a
// new buffer (*out, freed with free()). Returns the size read, or -1 with *out
// NULL when the file cannot be opened or fully read.
long ccLoadFileIntoMemory(const char* filename, unsigned char** out, size_t maxBytes = SIZE_MAX);
