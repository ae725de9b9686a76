#pragma once
// Keeps a second running game off the app's folders. Two games on the same
// user defaults or the same home folder would overwrite each other's settings,
// device identifier and saved games, so a game holds an exclusive advisory
// lock (flock) on each of Paths::lockFiles() until the process ends (the user
// defaults are written one last time at exit); the system drops the locks
// then, however the process ends.

namespace platform {

class HomeFolderLock {
 public:
  // True when this process holds every lock (already, or now). False when
  // another process holds one: the log names the folder, and nothing is
  // written. A lock file that cannot be opened or locked for another reason
  // (a read-only folder) is logged and left out: the game runs as before.
  static bool acquire();
};

}  // namespace platform
