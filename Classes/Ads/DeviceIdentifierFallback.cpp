/*
 * Reads the first non-empty machine-id line, falls back to the host name, and hashes it with a
 * fixed prefix.
 */
#include "DeviceIdentifierFallback.h"

#include <unistd.h>

#include <fstream>

#include "platform/Digest.h"

std::string deviceIdentifierFallback() {
  std::string machine;
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream in(path);
    if (std::getline(in, machine) && !machine.empty()) break;
  }
  if (machine.empty()) {
    char host[256] = {};
    // Passing one byte less than the zeroed buffer keeps the name terminated if it is cut short.
    if (::gethostname(host, sizeof host - 1) == 0) machine = host;
  }
  return platform::md5Hex("device:" + machine);
}
