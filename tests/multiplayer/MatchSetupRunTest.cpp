// Two devices as two processes: each runs the MatchSetup program (the
// two-player set-up screen with recording hooks) with its own home, and they
// meet on 127.0.0.1. Each process's log is read as it is written; every wait
// is for a line, and all of a test's waits for lines end by one deadline.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "PeerTestSupport.h"
#include "matchsetup/MatchSetupLimits.h"
#include "support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

// The deadline of all the waits of a test for lines, taken when the test
// starts: before its devices, whose runs outlast it (MatchSetupLimits.h).
Clock::time_point testDeadline() {
  return Clock::now() +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(matchsetup::kTestWaitSeconds));
}

class Device {
 public:
  // Starts MatchSetup with `arguments`, QUORVIN_PEER `peer` and, when given,
  // QUORVIN_ALIAS `alias`; every wait for its lines ends by `deadline`.
  Device(Clock::time_point deadline, const std::string& peer, const char* alias, std::vector<std::string> arguments)
      : deadline_(deadline) {
    int in[2], err[2];
    // Close-on-exec: a device started later must not hold this one's input open.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(err[1], STDERR_FILENO);
      ::close(in[1]);
      ::close(err[0]);
      ::setenv("QUORVIN_HOME", home_.path().c_str(), 1);
      ::setenv("QUORVIN_PEER", peer.c_str(), 1);
      if (alias)
        ::setenv("QUORVIN_ALIAS", alias, 1);
      else
        ::unsetenv("QUORVIN_ALIAS");
      ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      const std::string program = std::string(QUORVIN_BINARY_DIR) + "/MatchSetup";
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (std::string& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(err[1]);
    input_ = in[1];
    log_ = err[0];
    ::fcntl(log_, F_SETFL, O_NONBLOCK);
  }
  // Closing the input ends the run; the program must then end by itself,
  // cleanly, whatever its peer did meanwhile.
  ~Device() {
    if (input_ >= 0) ::close(input_);
    if (pid_ > 0 && !waitForExit(matchsetup::kExitWaitSeconds)) {
      ADD_FAILURE() << "MatchSetup did not end after its input closed\n" << text_;
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    } else if (!WIFEXITED(status_) || WEXITSTATUS(status_) != 0) {
      ADD_FAILURE() << "MatchSetup ended with status " << status_ << "\n" << text_;
    }
    if (log_ >= 0) ::close(log_);
  }
  void command(const std::string& line) {
    const std::string text = line + "\n";
    (void)!::write(input_, text.data(), text.size());
  }
  // Waits for a log line holding `text` until the test's deadline, or until
  // `until` when that comes first.
  bool waitFor(const std::string& text, Clock::time_point until = Clock::time_point::max()) {
    const Clock::time_point end = std::min(until, deadline_);
    while (text_.find(text) == std::string::npos) {
      if (Clock::now() >= end) return false;
      read(100);
    }
    return true;
  }
  bool has(const std::string& text) const { return text_.find(text) != std::string::npos; }
  // Where `text` first appears in the log, or npos.
  size_t at(const std::string& text) const { return text_.find(text); }
  const std::string& log() const { return text_; }
  // Closes the input, which ends the run: the match is stopped and the
  // screen let go before the program logs that it ended.
  bool end() {
    ::close(input_);
    input_ = -1;
    return waitFor("MatchSetup: ended");
  }

 private:
  void read(int milliseconds) {
    pollfd fd{log_, POLLIN, 0};
    if (::poll(&fd, 1, milliseconds) <= 0) return;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(log_, buffer, sizeof buffer)) > 0) text_.append(buffer, size_t(got));
  }
  bool waitForExit(double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
      read(50);
      if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
        pid_ = -1;
        read(0);
        return true;
      }
    }
    return false;
  }

  const Clock::time_point deadline_;
  testsupport::TempDir home_;
  pid_t pid_ = -1;
  int status_ = 0;
  int input_ = -1;
  int log_ = -1;
  std::string text_;
};

// Waits until one of `lines` (a device and a text) is in its device's log, or
// the test's deadline passes.
bool anyLogs(Clock::time_point deadline, std::initializer_list<std::pair<Device*, const char*>> lines) {
  while (true) {
    for (const auto& [device, text] : lines) {
      if (device->waitFor(text, Clock::now() + std::chrono::milliseconds(20))) return true;
    }
    if (Clock::now() >= deadline) return false;
  }
}

std::string listenOn(uint16_t port) { return "listen:" + std::to_string(port); }
std::string connectTo(uint16_t port) { return "connect:" + std::to_string(port); }

// Bluetooth: the election makes one device player 1; its Start starts both
// games, the other with the seat types exchanged; the games then talk, and
// when one ends the other hears that the link went.
TEST(MatchSetupRunTest, BluetoothPlayersElectStartSwappedTalkAndHearTheEnd) {
  const Clock::time_point deadline = testDeadline();
  const uint16_t port = peertest::freeLoopbackPort();
  Device a(deadline, listenOn(port), nullptr, {"--mode", "2"});
  Device b(deadline, connectTo(port), nullptr, {"--mode", "2"});
  ASSERT_TRUE(a.waitFor("We are player ")) << a.log();
  ASSERT_TRUE(b.waitFor("We are player ")) << b.log();
  const bool aFirst = a.has("We are player 1");
  Device& one = aFirst ? a : b;
  Device& two = aFirst ? b : a;
  ASSERT_TRUE(two.has("We are player 2")) << two.log();
  ASSERT_TRUE(two.waitFor("MatchSetup: alert label AlertWaitingPlayer"));

  one.command("start");
  ASSERT_TRUE(one.waitFor("MatchSetup: startGame types 1 3 ")) << one.log();
  ASSERT_TRUE(two.waitFor("MatchSetup: startGame types 3 1 ")) << two.log();

  one.command("send from one");
  two.command("send from two");
  EXPECT_TRUE(two.waitFor("MatchSetup: game received from one")) << two.log();
  EXPECT_TRUE(one.waitFor("MatchSetup: game received from two")) << one.log();

  ASSERT_TRUE(one.end()) << one.log();
  EXPECT_TRUE(two.waitFor("MatchSetup: alert Bluetooth disconnected!")) << two.log();
  EXPECT_TRUE(two.waitFor("MatchSetup: game disconnected")) << two.log();
}

// The game network: both devices show the local and the peer's alias, in
// the order of seat 1 (player 1) and seat 2.
TEST(MatchSetupRunTest, GameNetworkPlayersShowBothAliasesInSeatOrder) {
  const Clock::time_point deadline = testDeadline();
  const uint16_t port = peertest::freeLoopbackPort();
  Device a(deadline, listenOn(port), "Ana", {"--mode", "3"});
  Device b(deadline, connectTo(port), "Bea", {"--mode", "3"});
  ASSERT_TRUE(a.waitFor("We are player ")) << a.log() << "\n----\n" << b.log();
  ASSERT_TRUE(b.waitFor("We are player ")) << b.log();
  const std::string seats = a.has("We are player 1") ? "Ana|Bea" : "Bea|Ana";
  a.command("labels");
  b.command("labels");
  EXPECT_TRUE(a.waitFor("MatchSetup: labels " + seats)) << a.log();
  EXPECT_TRUE(b.waitFor("MatchSetup: labels " + seats)) << b.log();
}

// An invitation: a signed-in device on a common screen is reached by a
// device matchmaking in mode 3; it opens the set-up screen in mode 4, asks
// for the inviting game's version (7), gets it (8) and, equal, answers with
// its player (9); another version is answered by 10, and the inviting device
// shows that the games do not match.
TEST(MatchSetupRunTest, AnInvitedCommonScreenOpensTheSetUpAndComparesVersions) {
  struct Case {
    const char* inviterVersion;
    bool equal;
  };
  const Case cases[] = {{"7005", true}, {"7006", false}};
  const Clock::time_point deadline = testDeadline();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inviterVersion);
    const uint16_t port = peertest::freeLoopbackPort();
    Device invited(deadline, listenOn(port), "Ana", {"--base", "--mode", "4"});
    ASSERT_TRUE(invited.waitFor("MatchSetup: signed in as Ana")) << invited.log();
    Device inviter(deadline, connectTo(port), "Bea", {"--mode", "3", "--version", c.inviterVersion});
    ASSERT_TRUE(invited.waitFor("sendDataToAllPlayers = <07000000")) << invited.log();
    EXPECT_TRUE(invited.waitFor("MatchSetup: alert label AlertWaiting"));
    ASSERT_TRUE(inviter.waitFor("sendDataToAllPlayers = <08000000")) << inviter.log();
    if (c.equal) {
      ASSERT_TRUE(invited.waitFor("sendDataToAllPlayers = <09000000")) << invited.log();
      EXPECT_GT(invited.at("sendDataToAllPlayers = <09000000"), invited.at("sendDataToAllPlayers = <07000000"));
      EXPECT_TRUE(invited.has("MatchSetup: alert label AlertWaitingPlayer"));
      EXPECT_TRUE(inviter.waitFor("=====>> Ana <<=====")) << inviter.log();
    } else {
      // The inviting device's version check (1) and the invitation exchange
      // run side by side: the invited device gives up on 1, or answers 8 with
      // 10; either way no player info goes out and a mismatch is shown.
      EXPECT_TRUE(anyLogs(deadline, {{&invited, "MatchSetup: alert label AlertGameMatch"},
                                     {&inviter, "MatchSetup: alert label AlertGameMatch"}}))
          << invited.log() << inviter.log();
      EXPECT_TRUE(
          anyLogs(deadline, {{&invited, "game id is invalid!"}, {&invited, "sendDataToAllPlayers = <0a000000"}}))
          << invited.log();
      EXPECT_FALSE(invited.has("sendDataToAllPlayers = <09000000"));
    }
  }
}

}  // namespace
