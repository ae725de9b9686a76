#pragma once
// Small zip archives for tests, written with minizip's zip API.

#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct ZipEntry {
  std::string name;
  std::string data;
  // Unix mode recorded for the entry (file type and permissions).
  unsigned mode = S_IFREG | 0644;
};

// Writes `entries` to a new archive at `path` (its folders are made); false
// when minizip fails.
inline bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  bool ok = true;
  for (const ZipEntry& entry : entries) {
    zip_fileinfo info{};
    info.external_fa = static_cast<uLong>(entry.mode) << 16;
    const uLong madeOnUnix = (3u << 8) | 30u;
    ok = ok &&
         zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                 Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                 madeOnUnix, 0, 0) == ZIP_OK &&
         zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) == ZIP_OK &&
         zipCloseFileInZip(zip) == ZIP_OK;
  }
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// Bytes that do not compress, so an archive is about as large as its data.
inline std::string noise(size_t size, unsigned seed = 1) {
  std::string out(size, '\0');
  for (char& c : out) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return out;
}

}  // namespace testsupport
