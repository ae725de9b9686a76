#pragma once
// A link between two running games over TCP on 127.0.0.1: the stand-in for the
// game network's matches and the nearby peer sessions. One side listens for a
// single peer, the other connects (retrying while no listener of the same
// service is up yet). Both first send the session identifier, their service
// and their player name, each as one frame (PeerFrameReader); a peer whose
// first frame is not the identifier, or whose service differs, is refused.
// After that every send is one frame.
//
// All socket work happens on a worker thread of the link; the handlers run on
// the director's thread through platform::mainQueue(). Received frames wait in
// the link's queue, which is bounded: while it is full the worker reads
// nothing more, so that TCP makes the peer wait, and each pass of the
// director's queue (one frame of the main loop) hands the handlers at most
// kFramesPerPass of them, the rest at the next passes; the last pass, when
// the application ends (TaskQueue::finish), hands over all that wait. After
// close() (or the link's destruction) no handler runs any more.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/PeerFrameReader.h"

namespace platform {

struct PeerAddress {
  enum class Role { Listen, Connect };
  Role role = Role::Listen;
  uint16_t port = 0;
};

// "listen:PORT" or "connect:PORT"; none, with a log line, for anything else.
std::optional<PeerAddress> parsePeerAddress(const std::string& text);
// The address QUORVIN_PEER gives; none when it is absent or malformed.
std::optional<PeerAddress> peerAddressFromEnvironment();

class PeerConnection {
 public:
  static constexpr const char* kSessionIdentifier = "MgawhiQzhvntq";
  // The services that share the ports: a game-network match and a nearby
  // peer session never take each other's peer.
  static constexpr const char* kGameNetworkService = "game-network";
  static constexpr const char* kPeerSessionService = "peer-session";

  struct Handlers {
    std::function<void(const std::string& peerName)> connected;
    std::function<void(std::vector<uint8_t> frame)> received;
    // The peer went away (or the stream broke) after it had connected.
    std::function<void()> disconnected;
    // No peer was reached: the port could not be bound or nobody listened.
    std::function<void()> failed;
  };

  // Starts listening or connecting; the handlers tell what happens. Null (with
  // a log line) when the listening socket cannot be made.
  static std::shared_ptr<PeerConnection> open(const PeerAddress& address, std::string service, std::string localName,
                                              Handlers handlers);
  ~PeerConnection();
  PeerConnection(const PeerConnection&) = delete;
  PeerConnection& operator=(const PeerConnection&) = delete;

  // Replaces the handlers (on the director's thread).
  void setHandlers(Handlers handlers);
  // The port a listening link is bound to (useful with port 0), else the one
  // it connects to.
  uint16_t port() const { return port_; }
  bool isConnected() const { return connected_.load(); }
  const std::string& peerName() const { return peerName_; }
  // Queues one message; false when it is over the frame limit or the link is
  // closed. Never waits for the network.
  bool send(const uint8_t* data, size_t size);
  bool send(const std::vector<uint8_t>& data) { return send(data.data(), data.size()); }
  // Ends the link: what is queued is written if the socket takes it at once,
  // then the socket closes and the worker ends.
  void close();

  // How long a connecting link keeps trying, and how long a peer has to send
  // its identifier and name.
  static constexpr double kConnectSeconds = 10.0;
  static constexpr double kHandshakeSeconds = 5.0;

  // The bounds of the received frames waiting for the director's thread: the
  // worker stops reading at either (a frame counts its bytes and
  // kQueuedFrameOverhead), and one read never takes more frames than there
  // is room for, nor more than 4 KiB past the bytes.
  static constexpr size_t kMaxQueuedFrames = 256;
  static constexpr size_t kMaxQueuedBytes = 256 * 1024;
  static constexpr size_t kQueuedFrameOverhead = 32;
  // Frames handed to the handlers in one pass of the director's queue.
  static constexpr size_t kFramesPerPass = 32;
  // What waits in the queue now (any thread).
  size_t queuedFrames() const;
  size_t queuedBytes() const;

 private:
  struct Shared;
  PeerConnection(const PeerAddress& address, std::string service, std::string localName);
  void run();
  bool acceptPeer();
  bool connectPeer();
  bool handshake(int fd);
  void exchange(int fd);
  bool flush(int fd);
  bool waitFor(int fd, short events, int milliseconds, short* revents);
  void post(std::function<void(Handlers&)> call);
  // The worker's side of the queue: a frame, the end of the stream, and how
  // many more frames fit.
  void deliver(std::vector<uint8_t> frame);
  void endDelivery();
  void requestPass();
  size_t room() const;
  // The director's side: one pass's frames, then the end when all are out.
  static void deliverQueued(const std::shared_ptr<Shared>& shared);

  PeerAddress address_;
  std::string service_;
  std::string localName_;
  std::string peerName_;
  uint16_t port_ = 0;
  int listenFd_ = -1;
  int wakeFd_ = -1;
  std::shared_ptr<Shared> shared_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> connected_{false};
  std::mutex outMutex_;
  std::vector<uint8_t> outgoing_;
  PeerFrameReader leftover_;  // the stream after the handshake, kept for the exchange
  std::thread worker_;
};

}  // namespace platform
