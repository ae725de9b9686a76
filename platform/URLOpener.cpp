#include "platform/URLOpener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <system_error>
#include <thread>

#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/LogExcerpt.h"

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

// Waits for the opener process on a thread of its own, so that it leaves no
// zombie and no frame waits for it: without a desktop environment xdg-open
// runs the browser itself and ends only when the browser is closed. A failure
// is logged when the process ends.
void reapWhenDone(pid_t pid, const std::string& url) {
  try {
    std::thread([pid, url] {
      int status = 0;
      pid_t ended = -1;
      do {
        ended = waitpid(pid, &status, 0);
      } while (ended < 0 && errno == EINTR);
      if (ended == pid && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
        logLine("URLOpener: xdg-open did not open " + addressInLog(url));
      }
    }).detach();
  } catch (const std::system_error& e) {
    logLine("URLOpener: cannot wait for xdg-open (" + std::string(e.what()) + "); it is left to run for " +
            addressInLog(url));
  }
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
    logLine("URLOpener: cannot open " + addressInLog(url));
    return false;
  }
  // The app's own addresses come back to the app, which is already running.
  if (!isWebScheme(schemeOf(url))) return true;
  std::string program = "xdg-open";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  // The opener gets the standard streams and nothing else: the game's other
  // descriptors (sockets, open files), unless each was opened close-on-exec,
  // would stay open in it and in the browser it may become, for as long as
  // that runs.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const bool closing = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0;
  pid_t pid = 0;
  const bool spawned = closing && posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!spawned) {
    logLine("URLOpener: cannot run xdg-open for " + addressInLog(url));
    return false;
  }
  reapWhenDone(pid, url);
  return true;
}

}  // namespace platform
