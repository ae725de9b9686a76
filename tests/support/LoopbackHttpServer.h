#pragma once
// A loopback HTTP server for tests: tests/support/loopback_http_server.py run
// with python3 on 127.0.0.1 and a free port, serving the files of a folder and
// the behaviour prefixes its header lists (chosen statuses, stalls, bodies cut
// short, redirects; Range answered with 206 or 416). The process ends with the
// object (and by itself when the test process dies).

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

class LoopbackHttpServer {
 public:
  LoopbackHttpServer() = default;
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // Serves `root`; fails (naming python3 when it is missing) when the server
  // does not come up. Use as ASSERT_TRUE(server.start(dir.path())).
  ::testing::AssertionResult start(const std::string& root);
  // "http://127.0.0.1:PORT" followed by `path`.
  std::string url(const std::string& path = "") const;
  int port() const { return port_; }
  // The request lines received so far (path and query), oldest first.
  std::vector<std::string> requests() const;

  // A loopback port on which nothing listens.
  static int closedPort();

 private:
  std::string root_;
  pid_t pid_ = -1;
  int stdinPipe_ = -1;
  int port_ = 0;
};

}  // namespace testsupport
