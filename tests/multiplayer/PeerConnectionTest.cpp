#include <gtest/gtest.h>

#include "PeerTestSupport.h"
#include "platform/PeerConnection.h"
#include "support/LogCapture.h"

using platform::PeerAddress;
using platform::PeerConnection;

namespace {

using peertest::Recorder;

PeerAddress address(PeerAddress::Role role, uint16_t port) { return {role, port}; }

const std::string kService = PeerConnection::kPeerSessionService;

std::shared_ptr<PeerConnection> openLink(PeerAddress::Role role, uint16_t port, const std::string& name,
                                         Recorder& recorder, const std::string& service = kService) {
  return PeerConnection::open(address(role, port), service, name, recorder.handlers());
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
