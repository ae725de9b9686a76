#pragma once
// A fresh folder for one test, removed with everything in it when the object
// goes away. Made under $TMPDIR (or /tmp) with a unique name.

#include <string>

namespace testsupport {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() joined with a relative name.
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Writes `contents` to the relative name (parent folders are created).
  std::string write(const std::string& name, const std::string& contents) const;

 private:
  std::string path_;
};

// Points the app's folders and user defaults at a fresh temporary folder for
// the life of the object: documents, caches, tmp and the defaults file live
// under it, and the user defaults start empty. Afterwards the defaults are
// emptied again (nothing is left to write at exit) and the folders go back to
// their normal place.
class ScopedAppHome {
 public:
  ScopedAppHome();
  ~ScopedAppHome();
  ScopedAppHome(const ScopedAppHome&) = delete;
  ScopedAppHome& operator=(const ScopedAppHome&) = delete;

  const std::string& path() const { return dir_.path(); }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
};

}  // namespace testsupport
