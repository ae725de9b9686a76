/*
 * Takes this process's exclusive locks on the app's lock files on an all-or-nothing basis. Under
 * one mutex it opens and flocks each file not yet held. Only when every file that could be locked
 * is locked are their names recorded as held, and their descriptors stay open so the locks last
 * until the process ends. A lock held by another process undoes the locks taken in this call and
 * reports failure. Any other open or lock error is logged, and that file is skipped.
 */
#include "platform/HomeFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Paths.h"

namespace platform {
namespace {

// Serialises acquire within the process, so two threads never open and lock the same file at once.
std::mutex gMutex;
// The lock files this process holds; their descriptors stay open until it ends.
std::vector<std::string>& heldFiles() {
  // Allocated and never freed, so the list is never destroyed, even during exit.
  static auto* files = new std::vector<std::string>();
  return *files;
}

bool held(const std::string& file) {
  for (const std::string& h : heldFiles()) {
    if (h == file) return true;
  }
  return false;
}

}  // namespace

bool HomeFolderLock::acquire() {
  std::lock_guard<std::mutex> guard(gMutex);
  std::vector<std::pair<int, std::string>> taken;
  for (const std::string& file : Paths::lockFiles()) {
    // Reopening a file this process already locked would give a new descriptor whose flock
    // conflicts with the held one, and that would look like another game.
    if (held(file)) continue;
    // O_NOFOLLOW refuses a symbolic link at the path, and O_CLOEXEC keeps the descriptor out of
    // child processes.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      logLine(
          format("Quorvin: cannot open the lock file %s (%s); running without it", file.c_str(), std::strerror(errno)));
      continue;
    }
    int result;
    do {
      // LOCK_NB fails at once instead of waiting for the other holder; a signal interrupting the
      // call just retries it.
      result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
      taken.emplace_back(fd, file);
      continue;
    }
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (error != EWOULDBLOCK) {
      logLine(format("Quorvin: cannot lock %s (%s); running without it", file.c_str(), std::strerror(error)));
      continue;
    }
    logLine(
        format("Quorvin: another game is running on %s (it holds %s); quit it, or give this game a home "
               "folder of its own (HOME, or XDG_CONFIG_HOME and XDG_DATA_HOME)",
               file.substr(0, file.rfind('/')).c_str(), file.c_str()));
    // Closing releases the locks taken earlier in this call, so a failed call leaves none of its
    // own behind.
    for (const auto& [takenFd, takenFile] : taken) ::close(takenFd);
    return false;
  }
  for (const auto& [fd, file] : taken) heldFiles().push_back(file);
  return true;
}

}  // namespace platform
