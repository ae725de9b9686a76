#include "platform/URLOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>

#include "platform/Bundle.h"
#include "platform/Log.h"

extern char** environ;

namespace platform {

namespace {

URLOpener* gOpener = nullptr;

bool isWebScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

bool isOwnScheme(const std::string& scheme) {
  const Value& types = Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleURLTypes");
  if (!types.isArray()) return false;
  for (const Value& type : types.asArray()) {
    if (!type.isDictionary()) continue;
    const Value* schemes = type.find("CFBundleURLSchemes");
    if (!schemes || !schemes->isArray()) continue;
    for (const Value& s : schemes->asArray()) {
      if (s.isString() && URLOpener::schemeOf(s.stringValue() + ":") == scheme) return true;
    }
  }
  return false;
}

}  // namespace

URLOpener& URLOpener::shared() {
  static URLOpener desktop;
  return gOpener ? *gOpener : desktop;
}

void URLOpener::setShared(URLOpener* opener) { gOpener = opener; }

std::string URLOpener::schemeOf(const std::string& url) {
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(url[i]);
    const bool allowed = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!allowed) return {};
    scheme += char(std::tolower(c));
  }
  return scheme;
}

bool URLOpener::canOpenURL(const std::string& url) {
  const std::string scheme = schemeOf(url);
  return !scheme.empty() && (isWebScheme(scheme) || isOwnScheme(scheme));
}

bool URLOpener::openURL(const std::string& url) {
  if (!canOpenURL(url)) {
    logLine("URLOpener: cannot open " + url);
    return false;
  }
  // The app's own addresses come back to the app, which is already running.
  if (!isWebScheme(schemeOf(url))) return true;
  // The browser is left running on its own; xdg-open itself returns at once.
  std::string program = "xdg-open";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    logLine("URLOpener: cannot run xdg-open for " + url);
    return false;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    logLine("URLOpener: xdg-open did not open " + url);
    return false;
  }
  return true;
}

}  // namespace platform
