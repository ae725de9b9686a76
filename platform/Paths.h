#pragma once
// The app's folders on the desktop, laid out like the phone's app sandbox:
//   <XDG data folder>/Quorvin/<bundle identifier>/Documents
//                                               /Library/Caches
//                                               /tmp
// and the user-defaults file <XDG config folder>/Quorvin/<bundle identifier>.plist.
// The XDG data folder is $XDG_DATA_HOME or ~/.local/share, the config folder
// $XDG_CONFIG_HOME or ~/.config. Setting QUORVIN_HOME (end-to-end tests) or
// calling overrideRoot (unit tests) puts both under one folder instead:
// <root>/data/... and <root>/config/....
//
// Every folder is created on first use. Also here: the file helpers that every
// service writing files shares, so that each of them writes atomically.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Paths {
 public:
  // <data>/Quorvin/<bundle identifier>: the app's home ("sandbox") folder.
  static std::string homeDirectory();
  // The documents folder: saved games, downloaded content.
  static std::string documentsDirectory();
  // Library/Caches: data that can be made again.
  static std::string cachesDirectory();
  // tmp: scratch files; may be emptied between runs.
  static std::string temporaryDirectory();
  // The user-defaults property list (its folder is created, not the file).
  static std::string userDefaultsFile();
  // The lock files beside the user defaults and beside the home folder,
  // <config>/Quorvin/<bundle identifier>.lock and <data>/Quorvin/<bundle
  // identifier>.lock: one path when both folders are the same. Their folders
  // are created, not the files.
  static std::vector<std::string> lockFiles();

  // Puts every folder above under `dir` (tests). An empty string goes back to
  // QUORVIN_HOME or the XDG folders.
  static void overrideRoot(const std::string& dir);
};

// Reads a whole file. Missing or unreadable files, anything but a regular file
// (a FIFO does not block the reader) and files larger than `maxBytes` give
// nullopt; `quiet` suppresses the log line for a missing file.
std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path, size_t maxBytes = 64u << 20,
                                                  bool quietIfMissing = false);

// Writes `size` bytes to a temporary file in the folder of `path`, flushes it
// to disk and renames it over `path`. A crash or error at any point leaves the
// previous file at `path` untouched. The folder must exist. Returns false and
// logs on failure.
bool writeFileAtomically(const std::string& path, const void* bytes, size_t size);
// The name every temporary file of writeFileAtomically(path) begins with
// (".<file name>.tmp-"), so that one an interrupted write left can be found.
std::string atomicWriteTemporaryPrefix(const std::string& path);

// Removes what interrupted atomic writes left behind: files named
// ".<name>.tmp-XXXXXX" in `folder` and every folder below it, or, when
// `fileName` is given, only those of that one file in `folder`. Run at start,
// before anything writes.
void removeInterruptedWrites(const std::string& folder, const std::string& fileName = {});

// Moves a damaged file out of the way, to "<path>.corrupt" or, when an earlier
// one holds that name, "<path>.corrupt-2", "-3", ..., never replacing one.
// The new path, or nullopt and a log line when the file could not be moved.
std::optional<std::string> moveFileAside(const std::string& path);

bool fileExists(const std::string& path);
// Creates the folder and its parents; true when it exists afterwards.
bool createDirectories(const std::string& path);

// Fault injection for tests of the atomic writer: the next write stops at the
// chosen point as if the process had died there (the temporary file stays
// behind, nothing is renamed) and reports failure.
enum class AtomicWriteFault { None, StopAfterHalfWritten, StopBeforeRename };
void setAtomicWriteFaultForTesting(AtomicWriteFault fault);
// Fault injection for tests: the next moveFileAside fails with this errno value.
void failNextMoveAsideForTesting(int errorNumber);

}  // namespace platform
