#pragma once
// Unpacks a downloaded zip archive into a folder, all or nothing. Entries are
// written into a fresh temporary folder beside the target, which replaces the
// target only when every entry came out whole; so a damaged or hostile
// archive leaves the target as it was. An archive holding an absolute name, a
// ".." part, a backslash or a symbolic link is refused as a whole, as is one
// with more entries or more unpacked bytes than the limits allow. Files are
// written without execute permission, whatever the archive records.

#include <cstddef>
#include <cstdint>
#include <string>

class ArchiveUnpacker {
 public:
  struct Limits {
    size_t maxEntries = 4096;
    uint64_t maxTotalBytes = 128ull * 1024 * 1024;
  };
  enum class Outcome {
    Unpacked,
    CannotOpen,  // not a zip archive (or missing)
    Failed,      // opened, but refused or damaged: the target is untouched
  };

  static Outcome unpack(const std::string& archivePath, const std::string& targetFolder, const Limits& limits);
  static Outcome unpack(const std::string& archivePath, const std::string& targetFolder) {
    return unpack(archivePath, targetFolder, Limits{});
  }
};
