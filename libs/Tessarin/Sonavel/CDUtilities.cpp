/*
 * Splits a relative path at its last slash into a file name and a folder, then asks the main
 * bundle for it.
 */
#include "CDUtilities.h"

#include "platform/Bundle.h"

std::string CDUtilities::fullPathFromRelativePath(const std::string& relPath) {
  if (relPath.empty() || relPath.front() == '/') return relPath;
  size_t slash = relPath.find_last_of('/');
  std::string file = slash == std::string::npos ? relPath : relPath.substr(slash + 1);
  // Example: "sfx/hit.wav" gives file "hit.wav" and directory "sfx"; "hit.wav" gives directory "".
  std::string directory = slash == std::string::npos ? "" : relPath.substr(0, slash);
  std::string found = platform::Bundle::mainBundle().pathForResource(file, "", directory);
  return found.empty() ? relPath : found;
}
