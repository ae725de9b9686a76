/*
 * Creates a uniquely named folder with mkdtemp and deletes it on destruction, first adding owner
 * permissions so read-only subfolders do not block removal. ScopedAppHome points the app's root at
 * such a folder and reloads user defaults from it. Before restoring the root, it removes the
 * defaults file and reloads again.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/Paths.h"
#include "platform/UserDefaults.h"

namespace fs = std::filesystem;

namespace testsupport {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset; mkdtemp replaces the six X's in place, which is why the
  // string's own buffer is passed.
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/quorvin-test-XXXXXX";
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("TempDir: mkdtemp failed for " + tmpl);
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only folders behind; make them writable first.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& contents) const {
  std::string p = file(name);
  fs::create_directories(fs::path(p).parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!out) throw std::runtime_error("TempDir: cannot write " + p);
  return p;
}

// dir_ is a member, so the folder exists before this body points the paths at it, and it is
// removed only after the destructor body below has reset them.
ScopedAppHome::ScopedAppHome() {
  platform::Paths::overrideRoot(dir_.path());
  platform::UserDefaults::standardUserDefaults().reloadFromDisk();
}

ScopedAppHome::~ScopedAppHome() {
  // Empty and clean while still pointed here, so the exit handler never writes
  // a test's values into the real defaults file.
  std::error_code ec;
  fs::remove(platform::Paths::userDefaultsFile(), ec);
  platform::UserDefaults::standardUserDefaults().reloadFromDisk();
  platform::Paths::overrideRoot("");
}

}  // namespace testsupport
