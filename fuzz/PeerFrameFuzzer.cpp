// Any bytes as what a peer sends: the first byte chooses how the stream is cut
// into the pieces the socket hands over, the rest is the stream. Frames come
// out whole, never longer than the limit, never more bytes than went in, the
// same however the stream is cut; each one is then read as the set-up message
// a receiver reads. Never a crash, an abort or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzHome.h"
#include "MatchMessage.h"
#include "platform/PeerFrameReader.h"

namespace {

std::vector<std::vector<uint8_t>> framesOf(const uint8_t* data, size_t size, size_t piece, size_t& dropped) {
  platform::PeerFrameReader reader;
  std::vector<std::vector<uint8_t>> frames;
  for (size_t at = 0; at < size; at += piece)
    reader.feed(data + at, std::min(piece, size - at), [&](std::vector<uint8_t> f) { frames.push_back(std::move(f)); });
  reader.finish();
  dropped = reader.droppedFrames();
  return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzhome::setUp();
  if (size == 0) return 0;
  const size_t piece = size_t{data[0]} * 37 % 4099 + 1;
  size_t dropped = 0, droppedWhole = 0;
  const auto frames = framesOf(data + 1, size - 1, piece, dropped);
  const auto whole = framesOf(data + 1, size - 1, size, droppedWhole);
  if (frames != whole || dropped != droppedWhole) std::abort();
  size_t bytes = 0;
  for (const auto& frame : frames) {
    if (frame.size() > platform::PeerFrameReader::kPeerFrameLimit) std::abort();
    bytes += 4 + frame.size();
    if (auto message = MatchMessage::read(frame)) (void)message->gameIdVersion();
  }
  if (bytes > size - 1) std::abort();
  return 0;
}
