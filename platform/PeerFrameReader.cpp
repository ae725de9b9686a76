/*
 * Frames messages with a little-endian 4-byte length and rebuilds them from a byte stream arriving
 * in arbitrary pieces. feed walks states kept across calls (skipping an over-long frame,
 * collecting a header, collecting a body) and calls the handler once per complete frame; finish
 * resets them.
 */
#include "platform/PeerFrameReader.h"

#include <algorithm>

#include "platform/Log.h"

namespace platform {

std::optional<std::vector<uint8_t>> PeerFrameReader::encode(const uint8_t* data, size_t size) {
  if (size > kPeerFrameLimit) {
    logLine(format("PeerLink: not sending a message of %zu bytes (at most %zu)", size, kPeerFrameLimit));
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(4 + size);
  // A 300-byte payload (0x12C) gives the header bytes 44, 1, 0, 0.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(size >> (8 * i));
  if (size > 0) std::copy(data, data + size, bytes.begin() + 4);
  return bytes;
}

void PeerFrameReader::feed(const uint8_t* data, size_t size, const FrameHandler& frame) {
  while (size > 0) {
    if (skip_ > 0) {
      size_t take = std::min<size_t>(size, skip_);
      skip_ -= static_cast<uint32_t>(take);
      data += take;
      size -= take;
      continue;
    }
    if (!inBody_) {
      size_t take = std::min(size, 4 - headerBytes_);
      std::copy(data, data + take, header_ + headerBytes_);
      headerBytes_ += take;
      data += take;
      size -= take;
      // A header split over calls waits here; headerBytes_ keeps how much of it arrived.
      if (headerBytes_ < 4) return;
      headerBytes_ = 0;
      uint32_t length =
          uint32_t(header_[0]) | uint32_t(header_[1]) << 8 | uint32_t(header_[2]) << 16 | uint32_t(header_[3]) << 24;
      if (length > kPeerFrameLimit) {
        logLine(format("PeerLink: dropped a frame of %u bytes (at most %zu)", length, kPeerFrameLimit));
        skip_ = length;
        ++dropped_;
        continue;
      }
      length_ = length;
      body_.clear();
      inBody_ = true;
    }
    // A zero-length frame reaches here with take 0 and is handed out at once, even when this piece
    // has no bytes left.
    size_t take = std::min<size_t>(size, length_ - body_.size());
    body_.insert(body_.end(), data, data + take);
    data += take;
    size -= take;
    if (body_.size() == length_) {
      inBody_ = false;
      frame(std::move(body_));
      body_ = {};
    }
  }
}

bool PeerFrameReader::finish() {
  bool pending = inBody_ || headerBytes_ > 0 || skip_ > 0;
  if (pending) logLine("PeerLink: the stream ended inside a frame; dropped it");
  inBody_ = false;
  headerBytes_ = 0;
  skip_ = 0;
  body_.clear();
  return pending;
}

}  // namespace platform
