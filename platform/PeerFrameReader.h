#pragma once
// The frames two running games exchange over TCP: a 4-byte little-endian
// length, then that many bytes, at most kPeerFrameLimit. One send is one frame.
// The reader takes the stream in whatever pieces it arrives and hands out whole
// frames; a frame announced longer than the limit is skipped (its bytes are
// read and thrown away) and a stream that ends inside a frame drops that frame,
// each with a log line.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

class PeerFrameReader {
 public:
  static constexpr size_t kPeerFrameLimit = 4096;
  using FrameHandler = std::function<void(std::vector<uint8_t>)>;

  // The bytes of one frame; none (logged) when the payload is over the limit.
  static std::optional<std::vector<uint8_t>> encode(const uint8_t* data, size_t size);

  void feed(const uint8_t* data, size_t size, const FrameHandler& frame);
  // The stream ended: logs and drops a frame that was not complete. True when
  // one was.
  bool finish();
  // Over-long frames skipped so far: a caller that must see every frame in
  // order (a greeting) refuses the stream once this is not 0.
  size_t droppedFrames() const { return dropped_; }

 private:
  uint8_t header_[4] = {};
  size_t headerBytes_ = 0;
  bool inBody_ = false;
  uint32_t length_ = 0;
  uint32_t skip_ = 0;  // bytes of an over-long frame still to throw away
  size_t dropped_ = 0;
  std::vector<uint8_t> body_;
};

}  // namespace platform
