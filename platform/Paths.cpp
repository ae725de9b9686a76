/*
 * Resolves the app's folders from an override root, QUORVIN_HOME or the XDG variables, creating
 * each folder on the way. It also holds the shared file helpers: bounded reads, atomic writes via
 * a temporary file, fsync and rename, cleanup of temporaries left by interrupted writes, and
 * moving damaged files aside without replacing one. Two atomics hold one-shot test faults; the
 * next write or move consumes them.
 */
#include "platform/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/Bundle.h"
#include "platform/Log.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// Function-local statics avoid depending on static initialisation order across files.
std::mutex& rootMutex() {
  static std::mutex m;
  return m;
}
std::string& overriddenRoot() {
  static std::string root;
  return root;
}

std::string envOrEmpty(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string userHome() {
  std::string home = envOrEmpty("HOME");
  return home.empty() ? std::string("/tmp") : home;
}

// The XDG base folder for `kind` ("data" or "config").
std::string baseFolder(bool config) {
  std::string root;
  {
    std::lock_guard<std::mutex> lock(rootMutex());
    // Copied under the lock, which is released before the environment is read.
    root = overriddenRoot();
  }
  // The override comes first; only an empty one falls through to QUORVIN_HOME.
  if (root.empty()) root = envOrEmpty("QUORVIN_HOME");
  // For example, root "/r" gives "/r/config" or "/r/data".
  if (!root.empty()) return root + (config ? "/config" : "/data");
  std::string xdg = envOrEmpty(config ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME");
  // The XDG rules ignore relative paths in these variables.
  if (!xdg.empty() && xdg[0] == '/') return xdg;
  // With HOME "/home/u" the data folder is "/home/u/.local/share"; an unset or empty HOME gives
  // "/tmp".
  return userHome() + (config ? "/.config" : "/.local/share");
}

// The bundle identifier as one safe path component.
std::string identifierComponent() {
  std::string id = Bundle::mainBundle().bundleIdentifier();
  // These values would not stay one path component: ".." or a slash would leave or nest the
  // folder, and a NUL would cut the C string short.
  if (id.empty() || id == "." || id == ".." || id.find('/') != std::string::npos ||
      id.find('\0') != std::string::npos) {
    return Bundle::kDefaultBundleIdentifier;
  }
  return id;
}

std::string ensureFolder(const std::string& path) {
  // The result of createDirectories is not checked; a failure is only logged there, and the path
  // is returned either way.
  createDirectories(path);
  return path;
}

std::atomic<AtomicWriteFault>& pendingFault() {
  // One-shot: writeFileAtomically exchanges it back to None, so one set affects exactly one write.
  static std::atomic<AtomicWriteFault> fault{AtomicWriteFault::None};
  return fault;
}

std::atomic<int>& pendingMoveAsideFault() {
  static std::atomic<int> error{0};
  return error;
}

// Whether `name` is what writeFileAtomically names its temporary files:
// "." + the file's name + ".tmp-" + six characters of mkostemp.
bool isInterruptedWrite(const std::string& name, const std::string& fileName) {
  // Example: fileName "a.plist" (7 characters) and name ".a.plist.tmp-Ab12Cd" (19): the size is at
  // least 1+5+6+7, at = 19-6-5 = 8, ".tmp-" sits at 8, and the 7 characters from 1 equal fileName.
  constexpr size_t kSuffix = 6;
  const std::string marker = ".tmp-";
  // With no fileName, at least one character must stand between the dot and the marker.
  if (name.size() < 1 + marker.size() + kSuffix + (fileName.empty() ? 1 : fileName.size()) || name[0] != '.')
    return false;
  const size_t at = name.size() - kSuffix - marker.size();
  if (name.compare(at, marker.size(), marker) != 0) return false;
  // The compare needs the part between the leading dot and the marker to equal fileName exactly,
  // length included.
  return fileName.empty() || name.compare(1, at - 1, fileName) == 0;
}

// Renames without replacing anything at `to`: false with errno EEXIST when
// something is there.
bool renameNoReplace(const std::string& from, const std::string& to) {
  // RENAME_NOREPLACE fails with EEXIST when `to` exists, atomically; EINVAL means the flag is not
  // supported.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL) return false;
  // A file system without the flag: a hard link cannot replace either.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

bool writeAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    // Short writes advance the pointer, and EINTR retries.
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

// Each call rebuilds the path and creates it, for example ~/.local/share/Quorvin/<id>.
std::string Paths::homeDirectory() { return ensureFolder(baseFolder(false) + "/Quorvin/" + identifierComponent()); }
std::string Paths::documentsDirectory() { return ensureFolder(homeDirectory() + "/Documents"); }
std::string Paths::cachesDirectory() { return ensureFolder(homeDirectory() + "/Library/Caches"); }
std::string Paths::temporaryDirectory() { return ensureFolder(homeDirectory() + "/tmp"); }

std::string Paths::userDefaultsFile() {
  std::string folder = ensureFolder(baseFolder(true) + "/Quorvin");
  return folder + "/" + identifierComponent() + ".plist";
}

std::vector<std::string> Paths::lockFiles() {
  const std::string name = "/" + identifierComponent() + ".lock";
  std::vector<std::string> files{ensureFolder(baseFolder(true) + "/Quorvin") + name};
  std::string data = ensureFolder(baseFolder(false) + "/Quorvin") + name;
  // The two paths are equal only when the config and data folders are the same; with an override
  // root they are "/r/config/..." and "/r/data/...".
  if (data != files.front()) files.push_back(std::move(data));
  return files;
}

void Paths::overrideRoot(const std::string& dir) {
  std::lock_guard<std::mutex> lock(rootMutex());
  overriddenRoot() = dir;
}

std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path, size_t maxBytes, bool quietIfMissing) {
  // Non-blocking, so that a FIFO in place of the file cannot stop the reader
  // before it sees that the path is not a regular file.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (!(quietIfMissing && errno == ENOENT))
      logLine(format("File: cannot open %s: %s", path.c_str(), std::strerror(errno)));
    return std::nullopt;
  }
  struct stat st {};
  // fstat on the open descriptor checks the very file that will be read, not whatever the path
  // names later.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    logLine(format("File: %s is not a regular file", path.c_str()));
    ::close(fd);
    return std::nullopt;
  }
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    logLine(format("File: %s is too large (%lld bytes)", path.c_str(), static_cast<long long>(st.st_size)));
    ::close(fd);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  // The size from fstat is only a hint; the loop below still enforces maxBytes, since the file can
  // grow after fstat.
  bytes.reserve(static_cast<size_t>(st.st_size));
  uint8_t chunk[65536];
  for (;;) {
    ssize_t r = ::read(fd, chunk, sizeof chunk);
    if (r < 0) {
      if (errno == EINTR) continue;
      logLine(format("File: cannot read %s: %s", path.c_str(), std::strerror(errno)));
      ::close(fd);
      return std::nullopt;
    }
    if (r == 0) break;
    // The check runs before the append, so the result never exceeds maxBytes.
    if (bytes.size() + static_cast<size_t>(r) > maxBytes) {
      logLine(format("File: %s grew past %zu bytes while reading", path.c_str(), maxBytes));
      ::close(fd);
      return std::nullopt;
    }
    bytes.insert(bytes.end(), chunk, chunk + r);
  }
  ::close(fd);
  return bytes;
}

std::string atomicWriteTemporaryPrefix(const std::string& path) {
  std::string prefix = ".";
  // For example, "/a/b/save.dat" gives ".save.dat.tmp-".
  prefix.append(fs::path(path).filename().string()).append(".tmp-");
  return prefix;
}

bool writeFileAtomically(const std::string& path, const void* bytes, size_t size) {
  AtomicWriteFault fault = pendingFault().exchange(AtomicWriteFault::None);
  const fs::path parent = fs::path(path).parent_path();
  // A path without a folder part writes its temporary file in the current directory.
  const std::string folder = parent.empty() ? std::string(".") : parent.string();
  std::string tmpl = folder;
  tmpl.append("/").append(atomicWriteTemporaryPrefix(path)).append("XXXXXX");
  // mkostemp fills in the six X characters and creates the file exclusively. Placing it beside the
  // target keeps the rename within one file system, which atomic rename needs.
  int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) {
    logLine(format("File: cannot create a temporary file for %s: %s", path.c_str(), std::strerror(errno)));
    return false;
  }
  // Keep the mode of the file being replaced; new files get the usual 0644.
  struct stat old {};
  ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);

  const auto* p = static_cast<const uint8_t*>(bytes);
  if (fault == AtomicWriteFault::StopAfterHalfWritten) {
    // The temporary file is left in place, as after a crash.
    writeAll(fd, p, size / 2);
    ::close(fd);
    logLine(format("File: write of %s stopped half-way (test fault)", path.c_str()));
    return false;
  }
  bool ok = writeAll(fd, p, size) && ::fsync(fd) == 0;
  // errno is saved before close can overwrite it. A close error counts only when everything before
  // it succeeded, so the first error is the one reported.
  int savedErrno = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    savedErrno = errno;
  }
  if (!ok) {
    logLine(format("File: cannot write %s: %s", path.c_str(), std::strerror(savedErrno)));
    ::unlink(tmpl.c_str());
    return false;
  }
  // Here the complete, synced temporary file stays behind and the old file is untouched.
  if (fault == AtomicWriteFault::StopBeforeRename) {
    logLine(format("File: write of %s stopped before the rename (test fault)", path.c_str()));
    return false;
  }
  // rename replaces the target atomically, so readers see either the old file or the new one.
  if (::rename(tmpl.c_str(), path.c_str()) != 0) {
    logLine(format("File: cannot replace %s: %s", path.c_str(), std::strerror(errno)));
    ::unlink(tmpl.c_str());
    return false;
  }
  // Make the rename itself durable.
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // If the folder cannot be opened, the write still reports success; the rename has already
  // happened.
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

void removeInterruptedWrites(const std::string& folder, const std::string& fileName) {
  std::error_code ec;
  auto removeIfLeftover = [&](const fs::directory_entry& entry) {
    // symlink_status does not follow links, so a link named like a temporary file is skipped.
    // Errors in ec just skip the entry.
    if (entry.symlink_status(ec).type() != fs::file_type::regular) return;
    if (!isInterruptedWrite(entry.path().filename().string(), fileName)) return;
    if (fs::remove(entry.path(), ec))
      logLine("File: removed " + entry.path().string() + ", left by an interrupted write");
  };
  // With a file name, only the folder itself is scanned; otherwise the scan is recursive and skips
  // folders it cannot enter.
  if (!fileName.empty()) {
    for (const auto& entry : fs::directory_iterator(folder, ec)) removeIfLeftover(entry);
    return;
  }
  for (const auto& entry : fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec))
    removeIfLeftover(entry);
}

std::optional<std::string> moveFileAside(const std::string& path) {
  // Read once. The same errno is then forced on every attempt: EEXIST runs through all 100 names
  // to the final log line, and any other value fails at ".corrupt".
  const int fault = pendingMoveAsideFault().exchange(0);
  constexpr int kMaxAside = 100;
  for (int n = 1; n <= kMaxAside; ++n) {
    // n = 1 gives "<path>.corrupt", and n = 2 gives "<path>.corrupt-2".
    std::string aside = path + ".corrupt" + (n == 1 ? std::string() : "-" + std::to_string(n));
    if (fault != 0) {
      errno = fault;
    } else if (renameNoReplace(path, aside)) {
      return aside;
    }
    if (errno == EEXIST) continue;
    logLine(format("File: cannot move %s aside to %s: %s", path.c_str(), aside.c_str(), std::strerror(errno)));
    return std::nullopt;
  }
  logLine(format("File: cannot move %s aside: %d damaged copies are already kept", path.c_str(), kMaxAside));
  return std::nullopt;
}

bool fileExists(const std::string& path) {
  struct stat st {};
  // True for any file type; stat follows links, so a dangling link gives false.
  return ::stat(path.c_str(), &st) == 0;
}

bool createDirectories(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // A folder that already existed counts as success.
  if (fs::is_directory(path, ec)) return true;
  logLine(format("File: cannot create folder %s: %s", path.c_str(), ec.message().c_str()));
  return false;
}

void setAtomicWriteFaultForTesting(AtomicWriteFault fault) { pendingFault().store(fault); }

void failNextMoveAsideForTesting(int errorNumber) { pendingMoveAsideFault().store(errorNumber); }

}  // namespace platform
