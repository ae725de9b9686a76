#include "support/XvfbDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "support/Programs.h"

extern char** environ;

namespace testsupport {
namespace {

constexpr auto kStartLimit = std::chrono::seconds(120);

int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return int(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

std::string limitText() { return std::to_string(kStartLimit.count()) + " s"; }

// Whether a client can connect to the X server's socket at `path`.
bool acceptsConnections(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  path.copy(address.sun_path, path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

}  // namespace

XvfbDisplay::XvfbDisplay(int width, int height) {
  if (auto found = installed("Xvfb"); !found) {
    error_ = found.message();
    return;
  }
  // Xvfb writes the display number it chose to this pipe once it is ready.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    error_ = "pipe failed";
    return;
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const std::string fdText = std::to_string(fds[1]);
  // -noreset: by default the server resets whenever its last client leaves,
  // and a client connecting meanwhile is refused. A test's own short clients
  // (xdotool looking for the game's window) left it so while the game was
  // starting, which then found no X11 display.
  std::vector<std::string> args = {"Xvfb", "-displayfd", fdText, "-screen", "0",
                                   screen, "-nolisten",  "tcp",  "-noreset"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The write end must survive exec; everything Xvfb prints goes nowhere.
  posix_spawn_file_actions_adddup2(&actions, fds[1], fds[1]);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned != 0) {
    pid_ = -1;
    ::close(fds[0]);
    error_ = "cannot start Xvfb";
    return;
  }

  // Both waits are hang limits only: a busy machine may take long to start
  // a server, and a display that never comes is the test's failure.
  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  std::string number;
  pollfd waitFor{fds[0], POLLIN, 0};
  while (::poll(&waitFor, 1, millisecondsUntil(deadline)) > 0) {
    char c;
    if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  ::close(fds[0]);
  if (number.empty()) {
    fail("Xvfb reported no display (it ended, or took over " + limitText() + ")");
    return;
  }
  // A game started before the server takes connections finds no X11 display;
  // wait until a connection to its socket succeeds.
  while (!acceptsConnections("/tmp/.X11-unix/X" + number)) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      error_ = "Xvfb on :" + number + " ended before it took a connection";
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      fail("Xvfb's display :" + number + " took no connection within " + limitText());
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  display_ = ":" + number;
  if (const char* previous = std::getenv("DISPLAY")) previousDisplay_ = previous;
  ::setenv("DISPLAY", display_.c_str(), 1);
}

void XvfbDisplay::fail(const std::string& why) {
  error_ = why;
  stop();
}

void XvfbDisplay::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

XvfbDisplay::~XvfbDisplay() {
  stop();
  if (!display_.empty()) {
    if (previousDisplay_) {
      ::setenv("DISPLAY", previousDisplay_->c_str(), 1);
    } else {
      ::unsetenv("DISPLAY");
    }
  }
}

}  // namespace testsupport
