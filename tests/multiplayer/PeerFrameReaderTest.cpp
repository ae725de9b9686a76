/*
 * Checks PeerFrameReader's length-prefixed frames: encode puts a four-byte little-endian length
 * before each body and refuses bodies over 4096 bytes. The reader rebuilds the same messages
 * however the byte stream is split. readAll pushes a stream through one reader in pieces of a
 * chosen size, collects each frame handed to the callback, then calls finish. Malformed streams
 * are fed both one byte at a time and in 4096-byte pieces, and each must leave its own line in the
 * captured log.
 */
#include <gtest/gtest.h>

#include "PeerTestSupport.h"
#include "platform/PeerFrameReader.h"
#include "support/LogCapture.h"

using platform::PeerFrameReader;

namespace {

// When piece does not divide the stream, the last feed is shorter: a 10-byte stream in pieces of 3
// goes in as 3, 3, 3 and 1.
std::vector<std::vector<uint8_t>> readAll(const std::vector<uint8_t>& stream, size_t piece) {
  PeerFrameReader reader;
  std::vector<std::vector<uint8_t>> frames;
  for (size_t at = 0; at < stream.size(); at += piece)
    reader.feed(stream.data() + at, std::min(piece, stream.size() - at),
                [&](std::vector<uint8_t> f) { frames.push_back(std::move(f)); });
  // finish comes after the last feed, so a stream cut inside a length or a body is reported there.
  reader.finish();
  return frames;
}

}  // namespace

TEST(PeerFrameReaderTest, FramesRoundTripWhateverPiecesTheStreamArrivesIn) {
  // The empty message and the 4096-byte one cover a zero length and the largest accepted body.
  std::vector<std::vector<uint8_t>> messages = {
      {}, {0x42}, peertest::bytes("MgawhiQzhvntq"), std::vector<uint8_t>(4096, 0xA5), {0, 1, 2, 3, 4, 5}};
  std::vector<uint8_t> stream;
  for (auto& m : messages) {
    auto f = PeerFrameReader::encode(m.data(), m.size());
    ASSERT_TRUE(f);
    stream.insert(stream.end(), f->begin(), f->end());
  }
  // The length is little-endian: 4096 is 00 10 00 00.
  auto big = *PeerFrameReader::encode(messages[3].data(), 4096);
  EXPECT_EQ(std::vector<uint8_t>(big.begin(), big.begin() + 4), (std::vector<uint8_t>{0x00, 0x10, 0x00, 0x00}));
  // Pieces of 1, 3 and 5 bytes split lengths and bodies at changing offsets, 4100 is one header
  // plus the largest body, and the last size feeds everything at once.
  for (size_t piece : {size_t(1), size_t(3), size_t(5), size_t(4100), stream.size()}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(readAll(stream, piece), messages);
  }
}

TEST(PeerFrameReaderTest, ShortAndOverLongFramesAreDroppedWithALogLine) {
  struct Case {
    const char* name;
    std::vector<uint8_t> stream;
    std::vector<std::vector<uint8_t>> frames;
    const char* log;
  };
  auto good = peertest::frame("after");
  std::vector<uint8_t> overLong = {0x01, 0x10, 0x00, 0x00};  // 4097 bytes announced
  // The 4097 filler bytes come before a good frame, so "after" is only read if the dropped body is
  // skipped exactly.
  overLong.resize(4 + 4097, 0xEE);
  overLong.insert(overLong.end(), good.begin(), good.end());
  std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3};  // 4 GiB announced, stream ends
  auto cut = peertest::frame("complete");
  // Removing three bytes leaves the body of "complete" unfinished.
  cut.resize(cut.size() - 3);
  std::vector<uint8_t> halfHeader = {0x05, 0x00};
  const Case cases[] = {
      {"over-long, then a good frame", overLong, {peertest::bytes("after")}, "dropped a frame of 4097 bytes"},
      {"4 GiB announced", huge, {}, "dropped a frame of 4294967295 bytes"},
      {"stream ends inside the body", cut, {}, "the stream ended inside a frame"},
      {"stream ends inside the length", halfHeader, {}, "the stream ended inside a frame"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::LogCapture log;
    // One capture spans both piece sizes, so the expected line only has to appear somewhere in it.
    for (size_t piece : {size_t(1), size_t(4096)}) EXPECT_EQ(readAll(c.stream, piece), c.frames);
    EXPECT_TRUE(log.contains(c.log)) << log.text();
  }
}

TEST(PeerFrameReaderTest, RefusesToEncodeAMessageOverTheLimit) {
  testsupport::LogCapture log;
  std::vector<uint8_t> data(4097, 1);
  EXPECT_FALSE(PeerFrameReader::encode(data.data(), data.size()));
  EXPECT_TRUE(log.contains("not sending a message of 4097 bytes")) << log.text();
}
