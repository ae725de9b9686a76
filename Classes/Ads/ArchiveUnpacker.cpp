/*
 * unpack opens the zip, makes a scratch folder beside the target with mkdtemp and runs an
 * Unpacking over it. Unpacking walks the central directory one entry at a time, checks each name
 * and type, creates folders and streams file data through a 64 KiB buffer. entries_ and
 * totalBytes_ build up across all entries, so the limits bound the whole archive and not each
 * file. Only after run() succeeds does replaceFolder remove the target and rename the scratch
 * folder into its place. On any failure the scratch folder is deleted.
 */
#include "ArchiveUnpacker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/Log.h"
#include "platform/LogExcerpt.h"

namespace fs = std::filesystem;

namespace {

// Whether an entry name stays inside the folder it is unpacked into: relative,
// forward slashes only, no "." or ".." parts, no empty part but a trailing one
// (a folder entry ends in "/").
bool isContainedName(const std::string& name) {
  // "/x" is refused at once; "a/../b" fails on its ".." part and "a//b" on its empty part. "dir/"
  // passes because the loop stops after its last slash.
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
  size_t start = 0;
  while (start < name.size()) {
    size_t slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    const std::string part = name.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = slash + 1;
  }
  return true;
}

// An entry as a log line names it: its name comes from the archive.
std::string theEntry(const std::string& name) { return "the entry \"" + platform::shownInLog(name) + "\""; }

// In zip entries made on Unix, the upper 16 bits of the external attributes hold the st_mode, so
// the file-type bits show a link.
bool isSymbolicLink(const unz_file_info64& info) { return ((info.external_fa >> 16) & S_IFMT) == S_IFLNK; }

class Unpacking {
 public:
  Unpacking(unzFile zip, std::string folder, const ArchiveUnpacker::Limits& limits)
      : zip_(zip), folder_(std::move(folder)), limits_(limits) {}

  bool run() {
    unz_global_info64 global{};
    // number_entry is checked here against the limit. The walk below also counts entries itself in
    // entries_.
    if (unzGetGlobalInfo64(zip_, &global) != UNZ_OK) return fail("the archive's directory cannot be read");
    if (global.number_entry > limits_.maxEntries) return fail("too many entries");
    // Any status other than OK or end-of-list fails the whole run.
    for (int status = unzGoToFirstFile(zip_); status != UNZ_END_OF_LIST_OF_FILE; status = unzGoToNextFile(zip_)) {
      if (status != UNZ_OK) return fail("the archive's directory is damaged");
      if (++entries_ > limits_.maxEntries) return fail("too many entries");
      if (!entry()) return false;
    }
    return true;
  }

 private:
  // It always returns false, so callers can write `return fail(...)` or `ok = fail(...)`.
  bool fail(const std::string& why) {
    platform::logLine("ArchiveUnpacker: " + why);
    return false;
  }

  bool entry() {
    unz_file_info64 info{};
    char name[1024];
    // size_filename reports the full length, so a name of 1024 bytes or more is refused rather
    // than cut short.
    if (unzGetCurrentFileInfo64(zip_, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.size_filename >= sizeof name) {
      return fail("an entry's name cannot be read");
    }
    const std::string entryName(name);
    // A string shorter than size_filename means the name holds a NUL byte. Without this check,
    // "a\0/../x" would be judged only by "a".
    if (entryName.size() != info.size_filename || !isContainedName(entryName)) {
      return fail(theEntry(entryName) + " would lead outside the folder");
    }
    if (isSymbolicLink(info)) return fail(theEntry(entryName) + " is a symbolic link");
    const fs::path path = fs::path(folder_) / entryName;
    std::error_code error;
    if (entryName.back() == '/') {
      fs::create_directories(path, error);
      // True on success; otherwise it logs and yields false.
      return !error || fail("cannot create " + platform::shownInLog(path.string()));
    }
    fs::create_directories(path.parent_path(), error);
    if (error) return fail("cannot create " + platform::shownInLog(path.parent_path().string()));
    return writeFile(entryName, path);
  }

  bool writeFile(const std::string& entryName, const fs::path& path) {
    if (unzOpenCurrentFile(zip_) != UNZ_OK) return fail(theEntry(entryName) + " cannot be opened");
    // 0644 before the umask: never executable.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    // No early return here: unzCloseCurrentFile below must still run for the entry just opened.
    if (!ok) fail("cannot write " + platform::shownInLog(path.string()));
    std::vector<char> buffer(64 * 1024);
    while (ok) {
      const int got = unzReadCurrentFile(zip_, buffer.data(), static_cast<unsigned>(buffer.size()));
      // 0 ends the entry's data; a negative value is a zip or inflate error.
      if (got == 0) break;
      if (got < 0) {
        ok = fail(theEntry(entryName) + " is damaged");
        break;
      }
      totalBytes_ += static_cast<uint64_t>(got);
      // Bytes are counted before they are written. The chunk that crosses the limit is never
      // written.
      if (totalBytes_ > limits_.maxTotalBytes) {
        ok = fail("the unpacked files would be too large");
        break;
      }
      // write may store fewer bytes than asked, so the loop resumes at the offset until all `got`
      // bytes are out.
      for (int written = 0; ok && written < got;) {
        const ssize_t n = ::write(fd, buffer.data() + written, static_cast<size_t>(got - written));
        if (n < 0) {
          ok = fail("cannot write " + platform::shownInLog(path.string()));
        } else {
          written += static_cast<int>(n);
        }
      }
    }
    // A close error counts only when nothing failed earlier, so the first reason is the one
    // logged.
    if (fd >= 0 && ::close(fd) != 0 && ok) ok = fail("cannot write " + platform::shownInLog(path.string()));
    // Also checks the CRC of an entry read to its end.
    const int closed = unzCloseCurrentFile(zip_);
    // This is reported only when the entry was otherwise fine, keeping one log line per failure.
    if (ok && closed != UNZ_OK) ok = fail(theEntry(entryName) + " is damaged");
    return ok;
  }

  unzFile zip_;
  std::string folder_;
  ArchiveUnpacker::Limits limits_;
  size_t entries_ = 0;
  uint64_t totalBytes_ = 0;
};

// Puts `unpacked` in the place of `target`, whose earlier contents go.
bool replaceFolder(const std::string& unpacked, const std::string& target) {
  std::error_code error;
  // remove_all on a missing path is not an error, so the first unpack into a new target works.
  fs::remove_all(target, error);
  if (error) {
    platform::logLine("ArchiveUnpacker: cannot remove " + target + ": " + error.message());
    return false;
  }
  fs::rename(unpacked, target, error);
  if (error) {
    platform::logLine("ArchiveUnpacker: cannot move the unpacked files to " + target + ": " + error.message());
    return false;
  }
  return true;
}

}  // namespace

ArchiveUnpacker::Outcome ArchiveUnpacker::unpack(const std::string& archivePath, const std::string& targetFolder,
                                                 const Limits& limits) {
  unzFile zip = unzOpen64(archivePath.c_str());
  if (!zip) return Outcome::CannotOpen;
  // mkdtemp rewrites the six X's in place, which is why the writable buffer of a std::string is
  // passed.
  std::string scratch = targetFolder + ".unpacking-XXXXXX";
  // mkdtemp creates the folder with mode 0700. chmod gives it 0755, since this folder becomes the
  // target itself.
  bool ok = ::mkdtemp(scratch.data()) != nullptr && ::chmod(scratch.c_str(), 0755) == 0;
  if (!ok) {
    platform::logLine("ArchiveUnpacker: cannot create a folder beside " + targetFolder);
  } else {
    // replaceFolder runs only after every entry was written.
    ok = Unpacking(zip, scratch, limits).run() && replaceFolder(scratch, targetFolder);
    std::error_code ignored;
    if (!ok) fs::remove_all(scratch, ignored);
  }
  // The archive is closed on every path after a successful open.
  unzClose(zip);
  return ok ? Outcome::Unpacked : Outcome::Failed;
}
