/*
 * A loopback TCP link to one peer. open builds the link, binds a listener when asked, and starts a
 * worker thread in run(), which accepts or connects. The worker then exchanges a three-frame
 * greeting in handshake and loops in exchange, sending outgoing_ and reading frames. Received
 * frames wait in Shared under its mutex, bounded by count and bytes, and deliverQueued passes
 * posted to mainQueue hand them to the handlers on the director's thread. The eventfd wakes the
 * worker's poll for new sends, close, or room in the queue. Posted tasks hold Shared rather than
 * the link, so they may outlive it.
 */
#include "platform/PeerConnection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/Log.h"
#include "platform/PeerFrameReader.h"
#include "platform/TaskQueue.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0, so poll never gets a negative timeout, which would mean waiting for ever.
int millisecondsUntil(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

sockaddr_in loopback(uint16_t port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return addr;
}

int nonBlockingSocket() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd >= 0) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  return fd;
}

}  // namespace

std::optional<PeerAddress> parsePeerAddress(const std::string& text) {
  PeerAddress address;
  std::string portText;
  // rfind with position 0 tests for the prefix. "listen:0" lets the system choose the port.
  if (text.rfind("listen:", 0) == 0) {
    address.role = PeerAddress::Role::Listen;
    portText = text.substr(7);
  } else if (text.rfind("connect:", 0) == 0) {
    address.role = PeerAddress::Role::Connect;
    portText = text.substr(8);
  } else {
    logLine(format("PeerLink: ignoring peer address \"%s\" (listen:PORT or connect:PORT)", text.c_str()));
    return std::nullopt;
  }
  char* end = nullptr;
  errno = 0;
  // An empty port becomes -1 and is rejected; "80x" leaves end at 'x' and is rejected; "connect:0"
  // is rejected below.
  long port = portText.empty() ? -1 : std::strtol(portText.c_str(), &end, 10);
  if (errno != 0 || port < 0 || port > 65535 || (end && *end != '\0') ||
      (address.role == PeerAddress::Role::Connect && port == 0)) {
    logLine(format("PeerLink: ignoring peer address \"%s\": bad port", text.c_str()));
    return std::nullopt;
  }
  address.port = static_cast<uint16_t>(port);
  return address;
}

std::optional<PeerAddress> peerAddressFromEnvironment() {
  const char* value = std::getenv("QUORVIN_PEER");
  // An unset or empty variable means no link, without a log line.
  if (!value || !*value) return std::nullopt;
  return parsePeerAddress(value);
}

// What the posted tasks reach: the handlers, whether the link still wants
// them, and the received frames waiting for them. Only the director's thread
// touches the handlers and `closed`; the queue is under the mutex.
struct PeerConnection::Shared {
  Handlers handlers;
  bool closed = false;
  int wakeFd = -1;  // the worker's wake-up, for when the queue has room again

  mutable std::mutex mutex;
  std::deque<std::vector<uint8_t>> frames;
  size_t bytes = 0;
  bool ended = false;                       // the stream ended after the queued frames
  bool passQueued = false;                  // a pass of deliverQueued is in the director's queue
  std::vector<std::vector<uint8_t>> spare;  // the last pass's frames, kept for their capacity
};

PeerConnection::PeerConnection(const PeerAddress& address, std::string service, std::string localName)
    : address_(address),
      service_(std::move(service)),
      localName_(std::move(localName)),
      port_(address.port),
      shared_(std::make_shared<Shared>()) {}

std::shared_ptr<PeerConnection> PeerConnection::open(const PeerAddress& address, std::string service,
                                                     std::string localName, Handlers handlers) {
  std::shared_ptr<PeerConnection> link(new PeerConnection(address, std::move(service), std::move(localName)));
  link->shared_->handlers = std::move(handlers);
  // eventfd writes add to a counter, and one read resets it, so many wake-ups collapse into one.
  link->wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (link->wakeFd_ < 0) {
    logLine(format("PeerLink: cannot make a wake-up descriptor: %s", std::strerror(errno)));
    return nullptr;
  }
  // Shared gets the descriptor so deliverQueued can wake the worker without the link object.
  link->shared_->wakeFd = link->wakeFd_;
  if (address.role == PeerAddress::Role::Listen) {
    int fd = nonBlockingSocket();
    int one = 1;
    sockaddr_in addr = loopback(address.port);
    socklen_t size = sizeof addr;
    // With port 0, getsockname reads back the port the system chose, which is stored in port_.
    // errno in the log comes from whichever step failed.
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
      logLine(format("PeerLink: cannot listen on 127.0.0.1:%u: %s", address.port, std::strerror(errno)));
      if (fd >= 0) ::close(fd);
      return nullptr;
    }
    link->listenFd_ = fd;
    link->port_ = ntohs(addr.sin_port);
  }
  // The thread holds a raw pointer; the destructor's close joins it first.
  link->worker_ = std::thread([raw = link.get()] { raw->run(); });
  return link;
}

PeerConnection::~PeerConnection() {
  close();
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void PeerConnection::setHandlers(Handlers handlers) { shared_->handlers = std::move(handlers); }

// True means the frame was queued, not sent. The write wakes the worker so it polls for POLLOUT.
bool PeerConnection::send(const uint8_t* data, size_t size) {
  if (stop_.load()) return false;
  auto frame = PeerFrameReader::encode(data, size);
  if (!frame) return false;
  {
    std::lock_guard<std::mutex> lock(outMutex_);
    outgoing_.insert(outgoing_.end(), frame->begin(), frame->end());
  }
  uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
  return true;
}

void PeerConnection::close() {
  // Set before the early return, so every close marks the link closed; the exchange lets only the
  // first call wake and join the worker.
  shared_->closed = true;
  if (stop_.exchange(true)) return;
  uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
  if (worker_.joinable()) worker_.join();
}

void PeerConnection::post(std::function<void(Handlers&)> call) {
  // The task captures Shared, so it can run after the link is gone; a closed link drops the call.
  mainQueue().post([shared = shared_, call = std::move(call)] {
    if (!shared->closed) call(shared->handlers);
  });
}

void PeerConnection::deliver(std::vector<uint8_t> frame) {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // Each frame also counts a fixed overhead, so many empty frames still fill the byte limit.
    shared_->bytes += frame.size() + kQueuedFrameOverhead;
    shared_->frames.push_back(std::move(frame));
  }
  requestPass();
}

void PeerConnection::endDelivery() {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->ended = true;
  }
  requestPass();
}

void PeerConnection::requestPass() {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // At most one pass sits in the main queue; later frames are picked up by that pass.
    if (std::exchange(shared_->passQueued, true)) return;
  }
  mainQueue().post([shared = shared_] { deliverQueued(shared); });
}

size_t PeerConnection::room() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  if (shared_->bytes >= kMaxQueuedBytes) return 0;
  // min keeps the subtraction from wrapping when more frames than the limit are queued.
  return kMaxQueuedFrames - std::min(kMaxQueuedFrames, shared_->frames.size());
}

size_t PeerConnection::queuedFrames() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->frames.size();
}

size_t PeerConnection::queuedBytes() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->bytes;
}

void PeerConnection::deliverQueued(const std::shared_ptr<Shared>& shared) {
  Shared& s = *shared;
  std::vector<std::vector<uint8_t>> batch;
  bool wasFull;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // Reuses the previous pass's outer vector for its capacity.
    batch.swap(s.spare);
    // Taken before frames are removed, so the worker, which stopped reading at zero room, is woken
    // only when this pass makes room.
    wasFull = s.bytes >= kMaxQueuedBytes || s.frames.size() >= kMaxQueuedFrames;
    // The last pass hands over everything: there is no next frame.
    const size_t count = mainQueue().isFinishing() ? s.frames.size() : std::min(s.frames.size(), kFramesPerPass);
    for (size_t i = 0; i < count; ++i) {
      s.bytes -= s.frames.front().size() + kQueuedFrameOverhead;
      batch.push_back(std::move(s.frames.front()));
      s.frames.pop_front();
    }
  }
  if (wasFull && !s.closed) {
    uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(s.wakeFd, &one, sizeof one);
  }
  // A handler may close the link or replace the handlers: each call goes
  // through a copy, and none after the link closed.
  for (auto& frame : batch) {
    if (s.closed) break;
    // The handler is copied first, so replacing the handlers inside the call does not destroy the
    // running function.
    if (auto received = s.handlers.received) received(std::move(frame));
  }
  batch.clear();
  bool more, tellEnd;
  {
    // Still marked as queued while the frames went out: a frame that came
    // meanwhile waits for the next pass rather than going out of order.
    std::lock_guard<std::mutex> lock(s.mutex);
    s.spare.swap(batch);
    more = !s.frames.empty();
    // The disconnect is told only after the last frame, and exchange clears ended so it is told
    // once.
    tellEnd = !more && std::exchange(s.ended, false);
    // When more frames are left it stays true, since this pass posts the next one itself.
    s.passQueued = more;
  }
  if (tellEnd && !s.closed) {
    if (auto disconnected = s.handlers.disconnected) disconnected();
  }
  if (more) mainQueue().post([shared] { deliverQueued(shared); });
}

bool PeerConnection::waitFor(int fd, short events, int milliseconds, short* revents) {
  // poll ignores a negative fd, so fd -1 turns this into a timed wait on the eventfd alone.
  pollfd fds[2] = {{fd, events, 0}, {wakeFd_, POLLIN, 0}};
  int n = ::poll(fds, 2, milliseconds);
  if (fds[1].revents & POLLIN) {
    uint64_t count;
    // Draining the counter lets the next poll block again.
    [[maybe_unused]] auto got = ::read(wakeFd_, &count, sizeof count);
  }
  if (revents) *revents = n > 0 ? fds[0].revents : 0;
  // False means close was requested, and every caller gives up.
  return !stop_.load();
}

void PeerConnection::run() {
  bool reached = address_.role == PeerAddress::Role::Listen ? acceptPeer() : connectPeer();
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    listenFd_ = -1;
  }
  // failed is reported only when this end did not close the link itself.
  if (!reached && !stop_.load())
    post([](Handlers& h) {
      if (auto failed = h.failed) failed();
    });
}

bool PeerConnection::acceptPeer() {
  while (!stop_.load()) {
    short revents = 0;
    // -1 waits until a connection arrives or the eventfd wakes the thread.
    if (!waitFor(listenFd_, POLLIN, -1, &revents)) return false;
    if (!(revents & POLLIN)) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // A failed accept, for example a peer that already left, just waits again.
    if (fd < 0) continue;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // One peer a link: a refused one leaves the listener open for the next.
    if (handshake(fd)) {
      ::close(listenFd_);
      listenFd_ = -1;
      exchange(fd);
      return true;
    }
    ::close(fd);
  }
  return false;
}

bool PeerConnection::connectPeer() {
  auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(kConnectSeconds * 1000));
  while (!stop_.load() && Clock::now() < deadline) {
    int fd = nonBlockingSocket();
    if (fd < 0) return false;
    sockaddr_in addr = loopback(address_.port);
    int result = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // A non-blocking connect usually gives EINPROGRESS: writability ends the wait, and SO_ERROR
    // tells success from failure. An immediate refusal goes straight to the retry.
    if (result != 0 && errno == EINPROGRESS) {
      short revents = 0;
      if (!waitFor(fd, POLLOUT, millisecondsUntil(deadline), &revents)) {
        ::close(fd);
        return false;
      }
      int error = 0;
      socklen_t size = sizeof error;
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
      result = (revents & POLLOUT) && error == 0 ? 0 : -1;
    }
    // A listener that refuses this end or goes away meanwhile may make way
    // for the right one: keep trying until the time is up.
    if (result == 0 && handshake(fd)) {
      exchange(fd);
      return true;
    }
    ::close(fd);
    // Nobody (or not the right one) listens yet: try again shortly.
    if (!waitFor(-1, 0, std::min(100, millisecondsUntil(deadline)), nullptr)) return false;
  }
  if (!stop_.load()) logLine(format("PeerLink: nobody answered on 127.0.0.1:%u", address_.port));
  return false;
}

bool PeerConnection::handshake(int fd) {
  // Who this end is: the session identifier, the service, the name.
  const std::string identity[] = {kSessionIdentifier, service_, localName_};
  // Three frames; each part is cut to the frame limit before encoding.
  std::vector<uint8_t> hello;
  for (const auto& part : identity) {
    auto frame = PeerFrameReader::encode(reinterpret_cast<const uint8_t*>(part.data()),
                                         std::min(part.size(), PeerFrameReader::kPeerFrameLimit));
    hello.insert(hello.end(), frame->begin(), frame->end());
  }
  {
    std::lock_guard<std::mutex> lock(outMutex_);
    // Put at the front, so the greeting goes out before anything send() queued earlier.
    outgoing_.insert(outgoing_.begin(), hello.begin(), hello.end());
  }
  auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(kHandshakeSeconds * 1000));
  PeerFrameReader reader;
  std::vector<std::vector<uint8_t>> frames;
  const char* refusal = nullptr;
  // The greeting's frames are taken by position: a frame skipped as over-long
  // would make the next one pass for the session identifier or the service.
  const char* const kSkippedGreeting = "an over-long frame in its greeting";
  auto take = [&](std::vector<uint8_t> frame) {
    // Once the reader has dropped a frame before three were taken, positions cannot be trusted.
    if (reader.droppedFrames() > 0 && frames.size() < 3) refusal = kSkippedGreeting;
    if (refusal) return;
    std::string text(frame.begin(), frame.end());
    // The third frame, the peer's name, is accepted whatever it holds.
    if (frames.size() == 0 && text != identity[0]) refusal = "a wrong session identifier";
    if (frames.size() == 1 && !refusal && text != identity[1]) refusal = "another service";
    frames.push_back(std::move(frame));
  };
  while (!refusal && frames.size() < 3) {
    // Flushing first sends this end's greeting, so both ends can speak before either reads.
    if (!flush(fd)) break;
    short revents = 0;
    int left = millisecondsUntil(deadline);
    if (left == 0 || !waitFor(fd, POLLIN, left, &revents)) break;
    // POLLHUP and POLLERR also lead to recv, which then returns 0 or -1 and ends the loop.
    if (!(revents & (POLLIN | POLLHUP | POLLERR))) continue;
    uint8_t buffer[4096];
    ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    // Any result of 0 or less ends the handshake.
    if (got <= 0) break;
    reader.feed(buffer, static_cast<size_t>(got), take);
    // Catches a dropped frame with no later frame to trigger take.
    if (!refusal && frames.size() < 3 && reader.droppedFrames() > 0) refusal = kSkippedGreeting;
  }
  if (refusal || frames.size() < 3) {
    if (refusal)
      logLine(format("PeerLink: refused a peer with %s", refusal));
    else if (!stop_.load())
      logLine("PeerLink: a peer left before it said who it is");
    std::lock_guard<std::mutex> lock(outMutex_);
    // Everything queued, greeting included, is dropped, so the next accepted peer gets a fresh
    // greeting.
    outgoing_.clear();
    return false;
  }
  peerName_.assign(frames[2].begin(), frames[2].end());
  connected_ = true;
  post([name = peerName_](Handlers& h) {
    if (auto connected = h.connected) connected(name);
  });
  // Frames that arrived in the same reads as the greeting are delivered in order. The reader, with
  // any partial frame, passes on to exchange.
  for (size_t i = 3; i < frames.size(); ++i) deliver(std::move(frames[i]));
  leftover_ = std::move(reader);
  return true;
}

void PeerConnection::exchange(int fd) {
  PeerFrameReader reader = std::move(leftover_);
  auto take = [this](std::vector<uint8_t> frame) { deliver(std::move(frame)); };
  bool open = true;
  while (open && !stop_.load()) {
    if (!flush(fd)) break;
    bool pending;
    {
      std::lock_guard<std::mutex> lock(outMutex_);
      pending = !outgoing_.empty();
    }
    // A full queue reads nothing until the director's thread takes frames
    // (it wakes this thread then): the peer's sends wait in TCP meanwhile.
    const size_t frames = room();
    const short events = static_cast<short>((frames > 0 ? POLLIN : 0) | (pending ? POLLOUT : 0));
    short revents = 0;
    // With no events, only the eventfd is watched.
    if (!waitFor(events ? fd : -1, events, -1, &revents)) break;
    if (frames == 0 || !(revents & (POLLIN | POLLHUP | POLLERR))) continue;
    // A frame takes at least its 4-byte length: no more bytes than could
    // complete the frames there is room for.
    uint8_t buffer[4096];
    // Example: room for 3 frames allows at most 12 bytes, so this read can complete at most 3
    // frames.
    ssize_t got = ::recv(fd, buffer, std::min(sizeof buffer, frames * 4), 0);
    // EAGAIN and EINTR retry; 0 or another error ends the loop.
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (got <= 0)
      open = false;
    else
      reader.feed(buffer, static_cast<size_t>(got), take);
  }
  // On close, pending sends get one last flush and no disconnect is reported; otherwise the end is
  // queued behind the received frames.
  if (stop_.load()) {
    flush(fd);
  } else {
    reader.finish();
    endDelivery();
  }
  connected_ = false;
  ::close(fd);
}

bool PeerConnection::flush(int fd) {
  std::lock_guard<std::mutex> lock(outMutex_);
  while (!outgoing_.empty()) {
    ssize_t sent = ::send(fd, outgoing_.data(), outgoing_.size(), MSG_NOSIGNAL);
    // MSG_NOSIGNAL gives EPIPE instead of SIGPIPE. EAGAIN returns true and keeps the unsent rest
    // for the next POLLOUT.
    if (sent < 0) return errno == EAGAIN || errno == EINTR;
    outgoing_.erase(outgoing_.begin(), outgoing_.begin() + sent);
  }
  return true;
}

}  // namespace platform
