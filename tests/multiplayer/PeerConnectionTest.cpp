#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <cstring>
#include <thread>

#include "PeerTestSupport.h"
#include "platform/PeerConnection.h"
#include "platform/TaskQueue.h"
#include "support/LogCapture.h"

using platform::PeerAddress;
using platform::PeerConnection;
using platform::PeerFrameReader;

namespace {

using peertest::Recorder;

PeerAddress address(PeerAddress::Role role, uint16_t port) { return {role, port}; }

const std::string kService = PeerConnection::kPeerSessionService;

std::shared_ptr<PeerConnection> openLink(PeerAddress::Role role, uint16_t port, const std::string& name,
                                         Recorder& recorder, const std::string& service = kService) {
  return PeerConnection::open(address(role, port), service, name, recorder.handlers());
}

// Appends `count` frames of `size` bytes (at least 4) to `stream`, each
// starting with its number, the first numbered `first`.
void appendNumberedFrames(std::vector<uint8_t>& stream, uint32_t first, uint32_t count, size_t size) {
  std::vector<uint8_t> payload(size, 0x5A);
  for (uint32_t n = first; n < first + count; ++n) {
    std::memcpy(payload.data(), &n, sizeof n);
    auto f = *platform::PeerFrameReader::encode(payload.data(), payload.size());
    stream.insert(stream.end(), f.begin(), f.end());
  }
}

// A peer that has said who it is to a listening link and been taken; its
// socket no longer waits to send.
int greetedPeer(PeerConnection& link, Recorder& recorder) {
  int peer = peertest::rawConnect(link.port());
  peertest::rawSend(peer, peertest::hello("MgawhiQzhvntq", kService, "Eve"));
  if (!peertest::pumpUntil([&] { return recorder.has("connected Eve"); })) return -1;
  int small = 16 * 1024;  // little room of its own: its sends wait soon after the link's
  ::setsockopt(peer, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  ::fcntl(peer, F_SETFL, O_NONBLOCK);
  return peer;
}

}  // namespace

TEST(PeerConnectionTest, ParsesThePeerAddress) {
  struct Case {
    const char* text;
    bool valid;
    PeerAddress::Role role;
    uint16_t port;
  };
  const Case cases[] = {
      {"listen:4100", true, PeerAddress::Role::Listen, 4100},
      {"connect:65535", true, PeerAddress::Role::Connect, 65535},
      {"listen:0", true, PeerAddress::Role::Listen, 0},
      {"connect:0", false, {}, 0},
      {"listen:65536", false, {}, 0},
      {"listen:12x", false, {}, 0},
      {"listen:", false, {}, 0},
      {"accept:4100", false, {}, 0},
      {"", false, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    testsupport::LogCapture log;
    auto parsed = platform::parsePeerAddress(c.text);
    ASSERT_EQ(parsed.has_value(), c.valid);
    if (c.valid) {
      EXPECT_EQ(parsed->role, c.role);
      EXPECT_EQ(parsed->port, c.port);
    } else {
      EXPECT_TRUE(log.contains("PeerLink: ignoring peer address"));
    }
  }
}

TEST(PeerConnectionTest, ListenerAndConnectorExchangeAMessageEachWayAndHearTheEnd) {
  Recorder listening, connecting;
  auto listener = openLink(PeerAddress::Role::Listen, 0, "Ana", listening);
  ASSERT_TRUE(listener);
  ASSERT_NE(listener->port(), 0);
  auto connector = openLink(PeerAddress::Role::Connect, listener->port(), "Bea", connecting);
  ASSERT_TRUE(peertest::pumpUntil([&] { return listening.has("connected Bea") && connecting.has("connected Ana"); }));
  EXPECT_TRUE(connector->send(peertest::bytes("to Ana")));
  EXPECT_TRUE(listener->send(peertest::bytes("to Bea")));
  ASSERT_TRUE(
      peertest::pumpUntil([&] { return listening.has("received to Ana") && connecting.has("received to Bea"); }));
  connector->close();
  ASSERT_TRUE(peertest::pumpUntil([&] { return listening.has("disconnected"); }));
  EXPECT_EQ(listening.events, (std::vector<std::string>{"connected Bea", "received to Ana", "disconnected"}));
  // The closed end hears nothing of its own ending and sends nothing more.
  EXPECT_EQ(connecting.events, (std::vector<std::string>{"connected Ana", "received to Bea"}));
  EXPECT_FALSE(connector->send(peertest::bytes("late")));
}

TEST(PeerConnectionTest, RefusesAPeerWithAWrongIdentifierOrServiceAndWaitsForTheNext) {
  struct Case {
    const char* identifier;
    const char* service;
    const char* log;
    // Where an over-long frame goes into the right greeting (its frame
    // index), or -1 for none: the frame after it must not take its place.
    int overLongAt = -1;
  };
  const char* const kOverLong = "PeerLink: refused a peer with an over-long frame in its greeting";
  const Case cases[] = {
      {"MgawhiQzhvntX", PeerConnection::kPeerSessionService,
       "PeerLink: refused a peer with a wrong session identifier"},
      {"", PeerConnection::kPeerSessionService, "PeerLink: refused a peer with a wrong session identifier"},
      {"MgawhiQzhvntq", PeerConnection::kGameNetworkService, "PeerLink: refused a peer with another service"},
      {"MgawhiQzhvntq", PeerConnection::kPeerSessionService, kOverLong, 0},
      {"MgawhiQzhvntq", PeerConnection::kPeerSessionService, kOverLong, 1},
      {"MgawhiQzhvntq", PeerConnection::kPeerSessionService, kOverLong, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.log) + " " + std::to_string(c.overLongAt));
    testsupport::LogCapture log;
    Recorder listening;
    auto listener = openLink(PeerAddress::Role::Listen, 0, "Ana", listening);
    ASSERT_TRUE(listener);
    int stranger = peertest::rawConnect(listener->port());
    ASSERT_GE(stranger, 0);
    std::vector<uint8_t> greeting;
    const std::string parts[] = {c.identifier, c.service, "Eve"};
    for (int i = 0; i < 3; ++i) {
      if (i == c.overLongAt) {
        greeting.insert(greeting.end(), {0x01, 0x10, 0x00, 0x00});  // 4097 bytes, one over the limit
        greeting.resize(greeting.size() + 0x1001, 'x');
      }
      auto f = peertest::frame(parts[i]);
      greeting.insert(greeting.end(), f.begin(), f.end());
    }
    peertest::rawSend(stranger, greeting);
    // The listener says who it is, then hangs up.
    auto heard = peertest::rawReadToEnd(stranger);
    ::close(stranger);
    EXPECT_EQ(heard, peertest::hello("MgawhiQzhvntq", kService, "Ana"));
    peertest::pumpFor(0.05);
    EXPECT_TRUE(listening.events.empty());
    EXPECT_TRUE(log.contains(c.log)) << log.text();

    Recorder connecting;
    auto connector = openLink(PeerAddress::Role::Connect, listener->port(), "Bea", connecting);
    EXPECT_TRUE(peertest::pumpUntil([&] { return listening.has("connected Bea"); }));
  }
}

TEST(PeerConnectionTest, AConnectorRefusedByAnotherServiceKeepsTryingUntilTheRightOneListens) {
  Recorder other, connecting, listening;
  auto wrong = openLink(PeerAddress::Role::Listen, 0, "Ana", other, PeerConnection::kGameNetworkService);
  ASSERT_TRUE(wrong);
  uint16_t port = wrong->port();
  auto connector = openLink(PeerAddress::Role::Connect, port, "Bea", connecting);
  peertest::pumpFor(0.3);
  wrong.reset();
  auto right = openLink(PeerAddress::Role::Listen, port, "Cai", listening);
  ASSERT_TRUE(right);
  ASSERT_TRUE(peertest::pumpUntil([&] { return connecting.has("connected Cai") && listening.has("connected Bea"); }));
  EXPECT_TRUE(other.events.empty());
  EXPECT_EQ(connecting.events, (std::vector<std::string>{"connected Cai"}));
}

TEST(PeerConnectionTest, DropsBadFramesFromAConnectedPeerWithALogLine) {
  testsupport::LogCapture log;
  Recorder listening;
  auto listener = openLink(PeerAddress::Role::Listen, 0, "Ana", listening);
  ASSERT_TRUE(listener);
  int peer = peertest::rawConnect(listener->port());
  ASSERT_GE(peer, 0);
  std::vector<uint8_t> stream = peertest::hello("MgawhiQzhvntq", kService, "Bea");
  stream.insert(stream.end(), {0x00, 0x20, 0x00, 0x00});
  stream.resize(stream.size() + 0x2000, 0x11);  // the over-long frame's bytes
  auto good = peertest::frame("kept");
  stream.insert(stream.end(), good.begin(), good.end());
  stream.insert(stream.end(), {0x09, 0x00, 0x00, 0x00, 'c', 'u', 't'});  // then the stream ends short
  peertest::rawSend(peer, stream);
  ::shutdown(peer, SHUT_WR);
  ASSERT_TRUE(peertest::pumpUntil([&] { return listening.has("disconnected"); }));
  ::close(peer);
  EXPECT_EQ(listening.events, (std::vector<std::string>{"connected Bea", "received kept", "disconnected"}));
  EXPECT_TRUE(log.contains("PeerLink: dropped a frame of 8192 bytes")) << log.text();
  EXPECT_TRUE(log.contains("PeerLink: the stream ended inside a frame")) << log.text();
}

TEST(PeerConnectionTest, ClosingAConnectorStillTryingSilencesItAndATakenPortIsRefused) {
  Recorder connecting;
  auto port = peertest::freeLoopbackPort();
  auto connector = openLink(PeerAddress::Role::Connect, port, "Bea", connecting);
  // Still trying: closing it ends the attempt at once and nothing is heard.
  peertest::pumpFor(0.2);
  connector->close();
  peertest::pumpFor(0.1);
  EXPECT_TRUE(connecting.events.empty());

  Recorder listening;
  auto first = openLink(PeerAddress::Role::Listen, 0, "Ana", listening);
  ASSERT_TRUE(first);
  testsupport::LogCapture log;
  auto second = openLink(PeerAddress::Role::Listen, first->port(), "Ana", listening);
  EXPECT_FALSE(second);
  EXPECT_TRUE(log.contains("PeerLink: cannot listen on 127.0.0.1:")) << log.text();
}

// A peer that sends as fast as the link takes its frames while the main loop
// is slow: the frames waiting for the director's thread stay within their
// bounds because the link stops reading, which makes the peer's sends wait;
// each pass of the director's queue hands over at most kFramesPerPass; and
// every frame arrives, in order, as the loop goes on.
TEST(PeerConnectionTest, AFloodingPeerWaitsWhileTheQueueIsFullAndEachPassTakesAFew) {
  for (size_t size : {size_t{4}, PeerFrameReader::kPeerFrameLimit}) {
    SCOPED_TRACE(size);
    std::vector<uint32_t> numbers;
    size_t thisPass = 0;
    Recorder recorder;
    auto handlers = recorder.handlers();
    handlers.received = [&](std::vector<uint8_t> f) {
      uint32_t n = 0;
      std::memcpy(&n, f.data(), sizeof n);
      numbers.push_back(n);
      ++thisPass;
    };
    auto link = PeerConnection::open(address(PeerAddress::Role::Listen, 0), kService, "Ana", handlers);
    ASSERT_TRUE(link);
    int peer = greetedPeer(*link, recorder);
    ASSERT_GE(peer, 0);
    uint32_t count = size == 4 ? 64000 : 400;  // 512 KB and 1.6 MB, more if the sockets take it all
    std::vector<uint8_t> stream;
    appendNumberedFrames(stream, 0, count, size);
    size_t sent = 0;
    // Sends what the socket takes now, without waiting; false when it takes
    // nothing.
    auto sendSome = [&] {
      ssize_t n = ::send(peer, stream.data() + sent, stream.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) sent += size_t(n);
      return n > 0;
    };
    auto withinBounds = [&] {
      return link->queuedFrames() <= PeerConnection::kMaxQueuedFrames &&
             link->queuedBytes() <= PeerConnection::kMaxQueuedBytes + 2 * PeerFrameReader::kPeerFrameLimit;
    };
    // Full at either bound: the link's worker reads nothing more until a pass
    // of the director's queue takes frames.
    auto queueFull = [&] {
      return link->queuedFrames() >= PeerConnection::kMaxQueuedFrames ||
             link->queuedBytes() >= PeerConnection::kMaxQueuedBytes;
    };
    // The main loop is slow: nothing is taken while the peer sends, until a
    // send is refused with the queue already full. Then the link reads no
    // more, so the peer waits for good; a send refused while the link still
    // reads (a slow worker) is tried again once the socket takes more, or
    // soon, to look at the queue again. The sockets' buffers, which the
    // kernel grows as the link reads, may take the whole stream before the
    // queue fills: the peer then has more frames to send. Only a hang
    // reaches the limit.
    bool peerWaits = false;
    const auto fillDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < fillDeadline) {
      ASSERT_TRUE(withinBounds());
      if (sent == stream.size()) {
        appendNumberedFrames(stream, count, count, size);
        count *= 2;
      }
      const bool full = queueFull();
      if (sendSome()) continue;
      if (full) {
        peerWaits = true;
        break;
      }
      pollfd out{peer, POLLOUT, 0};
      ::poll(&out, 1, 10);
    }
    ASSERT_TRUE(peerWaits) << "the peer's sends never had to wait with the queue full; queued " << link->queuedFrames()
                           << " frames, " << link->queuedBytes() << " bytes";
    EXPECT_TRUE(withinBounds());
    EXPECT_TRUE(queueFull());

    size_t passes = 0, fullestPass = 0;
    // Only a hang reaches the limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (numbers.size() < count && std::chrono::steady_clock::now() < deadline) {
      thisPass = 0;
      platform::mainQueue().drain();
      fullestPass = std::max(fullestPass, thisPass);
      ++passes;
      ASSERT_TRUE(withinBounds());
      if (sent < stream.size()) sendSome();
      if (thisPass == 0) platform::mainQueue().waitForTask(0.01);
    }
    ::close(peer);
    ASSERT_EQ(numbers.size(), count);
    for (uint32_t n = 0; n < count; ++n) ASSERT_EQ(numbers[n], n);
    EXPECT_EQ(fullestPass, PeerConnection::kFramesPerPass);
    EXPECT_GE(passes, count / PeerConnection::kFramesPerPass);
    ASSERT_TRUE(peertest::pumpUntil([&] { return recorder.has("disconnected"); }));
  }
}

// The last pass of the director's queue, when the application ends, hands
// over every frame that waits, then the peer's leaving.
TEST(PeerConnectionTest, TheLastPassAtTheEndHandsOverAllThatWaits) {
  Recorder recorder;
  auto link = PeerConnection::open(address(PeerAddress::Role::Listen, 0), kService, "Ana", recorder.handlers());
  ASSERT_TRUE(link);
  int peer = greetedPeer(*link, recorder);
  ASSERT_GE(peer, 0);
  std::vector<uint8_t> stream;
  for (int i = 0; i < 100; ++i) {
    auto f = peertest::frame(std::to_string(i));
    stream.insert(stream.end(), f.begin(), f.end());
  }
  peertest::rawSend(peer, stream);
  ::close(peer);
  // The worker queues all of them and hears the end; nothing is taken yet.
  // Only a hang reaches the limit.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (link->isConnected() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(link->queuedFrames(), 100u);
  platform::mainQueue().finish();
  std::vector<std::string> expected{"connected Eve"};
  for (int i = 0; i < 100; ++i) expected.push_back("received " + std::to_string(i));
  expected.push_back("disconnected");
  EXPECT_EQ(recorder.events, expected);
}
