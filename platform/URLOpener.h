#pragma once
// Opening addresses. The desktop opens web addresses (http, https) in the
// user's browser through xdg-open, and answers for the app's own schemes (the
// "CFBundleURLSchemes" of the package's "CFBundleURLTypes") as the phone does
// for an app that registered them. Tests put a recording opener in place.
// Main thread only.

#include <string>

namespace platform {

class URLOpener {
 public:
  virtual ~URLOpener() = default;

  // The opener in force: the desktop's unless one was set.
  static URLOpener& shared();
  // Not owned; null puts the desktop's opener back.
  static void setShared(URLOpener* opener);

  // Whether an address of that scheme can be opened.
  virtual bool canOpenURL(const std::string& url);
  // Opens it; false when it cannot be opened or xdg-open cannot be started
  // (logged). Returns at once: xdg-open runs on its own, and its failure is
  // logged when it ends.
  virtual bool openURL(const std::string& url);

  // The scheme of an address in lower case ("" when it has none).
  static std::string schemeOf(const std::string& url);
};

}  // namespace platform
