#pragma once
// Small helpers for the tests that run real links on 127.0.0.1: turning the
// director's queue until something happened, a free port, raw peers that
// speak (or break) the frame format, and the number of open sockets.

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/PeerConnection.h"
#include "platform/PeerFrameReader.h"
#include "platform/TaskQueue.h"

namespace peertest {

// Runs the director's queue until `done` holds or `seconds` pass.
inline bool pumpUntil(const std::function<bool()>& done, double seconds = 60.0) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (true) {
    platform::mainQueue().drain();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    platform::mainQueue().waitForTask(0.02);
  }
}

// Runs the queue for a while, for checks that something does not happen.
inline void pumpFor(double seconds) {
  pumpUntil([] { return false; }, seconds);
}

inline uint16_t freeLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// Open sockets of this process.
inline int openSocketCount() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (dirent* entry = ::readdir(dir)) {
      char target[64] = {};
      std::string path = std::string("/proc/self/fd/") + entry->d_name;
      if (::readlink(path.c_str(), target, sizeof target - 1) > 0 && std::string(target).rfind("socket:", 0) == 0)
        ++count;
    }
    ::closedir(dir);
  }
  return count;
}

// What one end of a link heard, in order.
struct Recorder {
  std::vector<std::string> events;
  platform::PeerConnection::Handlers handlers() {
    return {[this](const std::string& name) { events.push_back("connected " + name); },
            [this](std::vector<uint8_t> f) { events.push_back("received " + std::string(f.begin(), f.end())); },
            [this] { events.push_back("disconnected"); }, [this] { events.push_back("failed"); }};
  }
  bool has(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
};

inline std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

inline std::vector<uint8_t> frame(const std::string& text) {
  return *platform::PeerFrameReader::encode(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// What a link sends first: the session identifier, the service, the name.
inline std::vector<uint8_t> hello(const std::string& identifier, const std::string& service, const std::string& name) {
  std::vector<uint8_t> stream;
  for (const auto& part : {identifier, service, name}) {
    auto f = frame(part);
    stream.insert(stream.end(), f.begin(), f.end());
  }
  return stream;
}

// A blocking socket connected to 127.0.0.1:port, or -1 when the port has
// taken no connection for a minute. The listener may not listen yet, so the
// connect is tried again until then; a receive gives up after a minute too.
// Both limits are reached only by a hang.
inline int rawConnect(uint16_t port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  do {
    // A socket is left in no known state by a failed connect: each try has a new one.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      timeval timeout{60, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
      return fd;
    }
    if (fd >= 0) ::close(fd);
    ::usleep(20000);
  } while (std::chrono::steady_clock::now() < deadline);
  return -1;
}

inline void rawSend(int fd, const std::vector<uint8_t>& data) {
  [[maybe_unused]] auto sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
}

// Reads until the peer closes (or the receive times out); the bytes read.
inline std::vector<uint8_t> rawReadToEnd(int fd) {
  std::vector<uint8_t> all;
  uint8_t buffer[4096];
  ssize_t got;
  while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) all.insert(all.end(), buffer, buffer + got);
  return all;
}

}  // namespace peertest
