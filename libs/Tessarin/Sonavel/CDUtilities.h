#pragma once
// Resolves a sound file's path against the app package.

#include <string>

class CDUtilities {
 public:
  // An absolute path is answered unchanged; a relative one is looked up in the
  // app package (its folders are the path's folders) and answered as the
  // package path when found, otherwise unchanged. An empty path stays empty.
  static std::string fullPathFromRelativePath(const std::string& relPath);
};
