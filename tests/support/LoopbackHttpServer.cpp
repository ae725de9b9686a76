/*
 * Runs the Python server script as a child process with pipes on its stdin and stdout, and reads
 * the port it prints. The object builds addresses from that port and reads the request log from
 * the served folder. The destructor closes the child's stdin, then sends SIGTERM and waits for the
 * child.
 */
#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "support/Programs.h"

namespace testsupport {

LoopbackHttpServer::~LoopbackHttpServer() {
  if (stdinPipe_ >= 0) ::close(stdinPipe_);
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

::testing::AssertionResult LoopbackHttpServer::start(const std::string& root) {
  if (auto python = installed("python3"); !python) return python;
  root_ = root;
  int toChild[2];
  int fromChild[2];
  // O_CLOEXEC keeps these pipe ends out of other programs this process runs. The copies dup2 makes
  // in the child lack the flag, so the child's stdin and stdout survive exec.
  if (::pipe2(toChild, O_CLOEXEC) != 0) return ::testing::AssertionFailure() << "pipe failed";
  if (::pipe2(fromChild, O_CLOEXEC) != 0) return ::testing::AssertionFailure() << "pipe failed";
  const std::string script = std::string(QUORVIN_SOURCE_DIR) + "/tests/support/loopback_http_server.py";
  pid_ = ::fork();
  // In the child the pipes become stdin and stdout before exec. Reaching _exit means exec failed,
  // and 127 is the usual exit code for a command not found.
  if (pid_ == 0) {
    ::dup2(toChild[0], STDIN_FILENO);
    ::dup2(fromChild[1], STDOUT_FILENO);
    ::close(toChild[0]);
    ::close(toChild[1]);
    ::close(fromChild[0]);
    ::close(fromChild[1]);
    ::execlp("python3", "python3", script.c_str(), root.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);
  // The write end to the child's stdin stays open for the object's life and is closed first in the
  // destructor.
  stdinPipe_ = toChild[1];
  std::FILE* out = ::fdopen(fromChild[0], "r");
  // Blocks until the child prints its port or closes its stdout. If no number is read, port_ stays
  // 0 and start fails.
  if (!out || std::fscanf(out, "%d", &port_) != 1) port_ = 0;
  if (out) std::fclose(out);
  if (port_ <= 0) return ::testing::AssertionFailure() << "the loopback HTTP server did not start";
  return ::testing::AssertionSuccess();
}

std::string LoopbackHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LoopbackHttpServer::requests() const {
  std::vector<std::string> lines;
  // The .requests file in the served folder is read afresh on each call, and a missing file gives
  // an empty list.
  std::ifstream in(root_ + "/.requests");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int LoopbackHttpServer::closedPort() {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  // Binding port 0 lets the system pick a free port, which getsockname reads back. The socket is
  // closed without listening, so nothing answers there. The result is 0 when binding fails.
  if (::bind(socket, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
      ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(socket);
  return port;
}

}  // namespace testsupport
