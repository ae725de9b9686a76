// Inflating zlib and gzip buffers, gzip files and ".ccz" containers, with the
// failures that bad or hostile data must end in.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Support/ZipUtils.h"
#include "platform/Log.h"
#include "support/CpuTime.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The inflate functions hand back buffers that are released with free, so each raw result goes
// into a Buffer right after the call, and it is freed even when a later ASSERT leaves the test
// early.
struct FreeDeleter {
  void operator()(unsigned char* p) const { free(p); }
};
using Buffer = std::unique_ptr<unsigned char, FreeDeleter>;

// Compressible but not trivial: repeated runs of a counter.
Bytes sampleData(size_t size) {
  Bytes data(size);
  // Byte i is (i / 7) * 31 + i % 13, cut to eight bits by the cast. For example, i = 6 gives 6, i
  // = 7 gives 31 + 7 = 38, and i = 13 gives 31 + 0 = 31, so runs repeat without being constant.
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<unsigned char>((i / 7) * 31 + (i % 13));
  return data;
}

// windowBits 15: zlib header, 31: gzip header, -15: raw deflate.
Bytes compress(const Bytes& data, int windowBits) {
  // Zero-initialising the stream leaves zalloc, zfree and opaque null, so zlib uses its default
  // allocator.
  z_stream s{};
  EXPECT_EQ(deflateInit2(&s, Z_BEST_SPEED, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound is the worst case for these settings, and 32 spare bytes are added. This lets one
  // deflate call with Z_FINISH reach Z_STREAM_END without a loop.
  Bytes out(deflateBound(&s, data.size()) + 32);
  s.next_in = const_cast<Bytef*>(data.data());
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
  // total_out is the count actually written, so the vector is trimmed to the compressed stream
  // alone.
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

std::string asString(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Builds a 16-byte CCZ header and then the body: the "CCZ!" magic, big-endian type and version,
// four zero bytes, and the big-endian uncompressed length. For example, 70000 = 0x00011170 is
// written as 00 01 11 70.
Bytes cczFile(const Bytes& body, uint16_t type, uint16_t version, uint32_t length) {
  Bytes file = {'C', 'C', 'Z', '!'};
  file.push_back(type >> 8);
  file.push_back(type & 0xFF);
  file.push_back(version >> 8);
  file.push_back(version & 0xFF);
  file.insert(file.end(), 4, 0);
  for (int shift = 24; shift >= 0; shift -= 8) file.push_back((length >> shift) & 0xFF);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

}  // namespace

TEST(ZipUtils, InflatesZlibAndGzipBuffersToTheirExactLength) {
  const Bytes data = sampleData(1 << 20);
  // windowBits 15 gives a zlib header and 31 a gzip header. The same call must take both, since no
  // format is passed.
  for (int windowBits : {15, 31}) {
    SCOPED_TRACE(windowBits);
    const Bytes packed = compress(data, windowBits);
    unsigned char* raw = nullptr;
    // The default hint starts at 256 KB and doubles up to 1 MB.
    unsigned int length = ccInflateBuffer(packed.data(), static_cast<unsigned>(packed.size()), &raw);
    Buffer out(raw);
    ASSERT_EQ(length, 1u << 20);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(memcmp(raw, data.data(), data.size()), 0);
  }
  // An exact hint (a tile layer's width x height x 4) and a zero hint both fit.
  const Bytes small = sampleData(4000);
  const Bytes packed = compress(small, 15);
  // The buffer ends up holding exactly 4000 bytes whether the hint is exact, zero or far too
  // small.
  for (unsigned hint : {4000u, 0u, 1u}) {
    unsigned char* raw = nullptr;
    unsigned int length = ccInflateBufferWithHint(packed.data(), static_cast<unsigned>(packed.size()), &raw, hint);
    Buffer out(raw);
    EXPECT_EQ(length, 4000u) << "hint " << hint;
    EXPECT_EQ(memcmp(raw, small.data(), small.size()), 0);
  }
}

TEST(ZipUtils, BadTruncatedAndOversizedBuffersFailWithALogLine) {
  const Bytes data = sampleData(1 << 20);
  const Bytes gz = compress(data, 31);
  struct Case {
    const char* name;
    Bytes input;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"raw deflate without a header", compress(data, -15), "Tessarin: ZipUtils: Incorrect zlib compressed data!"},
      {"truncated gzip stream", Bytes(gz.begin(), gz.begin() + gz.size() / 2),
       "Tessarin: ZipUtils: Incorrect zlib compressed data!"},
      {"gzip header only", Bytes(gz.begin(), gz.begin() + 10), "Tessarin: ZipUtils: Incorrect zlib compressed data!"},
      {"empty input", Bytes{}, "Tessarin: ZipUtils: Incorrect zlib compressed data!"},
      {"garbage", Bytes(100, 0xAB), "Tessarin: ZipUtils: Incorrect zlib compressed data!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::LogCapture log;
    // A non-null sentinel proves that failure writes nullptr into the out pointer instead of
    // leaving it as it was.
    unsigned char* raw = reinterpret_cast<unsigned char*>(1);
    unsigned int length = 0;
    const auto elapsed = testsupport::threadCpuTimeOf(
        [&] { length = ccInflateBufferWithHint(c.input.data(), static_cast<unsigned>(c.input.size()), &raw, 0); });
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(raw, nullptr);
    EXPECT_TRUE(log.contains(c.logged));
    // A stream that ends early fails at once instead of doubling the buffer
    // (measured in this thread's processor time, which other work on the
    // machine does not stretch).
    EXPECT_LT(elapsed, std::chrono::milliseconds(500));
  }

  // Every inflate stops at the output limit.
  size_t previous = ccSetInflateOutputLimit(64 * 1024);
  {
    testsupport::LogCapture log;
    unsigned char* raw = nullptr;
    // 1 MiB of gzip data against a 64 KiB limit. Going past the limit is reported both as the
    // limit line and as the out-of-memory line, and gives 0 with no buffer.
    EXPECT_EQ(ccInflateBuffer(gz.data(), static_cast<unsigned>(gz.size()), &raw), 0u);
    EXPECT_EQ(raw, nullptr);
    EXPECT_TRUE(log.contains("Tessarin: ZipUtils: inflated data is larger than the limit of 65536 bytes"));
    EXPECT_TRUE(log.contains("Tessarin: ZipUtils: Out of memory while decompressing map data!"));
  }
  // The limit is a setting shared by every inflate, so it is put back for the tests that follow.
  // Only EXPECTs come before this line, so it is always reached.
  ccSetInflateOutputLimit(previous);
}

TEST(ZipUtils, ReadsGzipFilesAndRefusesBrokenOnes) {
  testsupport::TempDir dir;
  // Writes through zlib's gzip file API, so the file is a complete, valid gzip stream.
  auto writeGz = [&](const std::string& name, const Bytes& data) {
    std::string path = dir.file(name);
    gzFile f = gzopen(path.c_str(), "wb");
    gzwrite(f, data.data(), static_cast<unsigned>(data.size()));
    gzclose(f);
    return path;
  };
  // Exactly one full first read, and a size that needs two reallocations.
  for (size_t size : {size_t(512 * 1024), size_t(1700 * 1000), size_t(0), size_t(10)}) {
    // 512 KiB is exactly one full first read. 1,700,000 bytes needs two reallocations. Sizes 0 and
    // 10 are smaller than any read.
    SCOPED_TRACE(size);
    const Bytes data = sampleData(size);
    std::string path = writeGz("f.gz", data);
    unsigned char* raw = nullptr;
    int length = ccInflateGZipFile(path.c_str(), &raw);
    Buffer out(raw);
    ASSERT_EQ(length, static_cast<int>(size));
    if (size) {
      EXPECT_EQ(memcmp(raw, data.data(), size), 0);
    }
    // Only the start, when that is all the caller needs.
    unsigned char* start = nullptr;
    // The third argument caps how much is inflated: a 10-byte file gives 10, an empty one 0, and
    // the others 100.
    ASSERT_EQ(ccInflateGZipFile(path.c_str(), &start, 100), static_cast<int>(std::min<size_t>(size, 100)));
    Buffer startOut(start);
    if (size) {
      EXPECT_EQ(memcmp(start, data.data(), std::min<size_t>(size, 100)), 0);
    }
  }

  {
    testsupport::LogCapture log;
    unsigned char* raw = nullptr;
    // A file that cannot be opened gives -1, and the log line names its path.
    EXPECT_EQ(ccInflateGZipFile(dir.file("missing.gz").c_str(), &raw), -1);
    EXPECT_TRUE(log.contains("Tessarin: ZipUtils: error open gzip file: " + dir.file("missing.gz")));
  }
  {
    // A file cut in the middle of its stream is corrupt, not short.
    const Bytes gz = compress(sampleData(300000), 31);
    // The half stream is written as raw bytes, not through gzwrite, so gzread meets a stream that
    // stops partway.
    std::string path = dir.write("cut.gz", asString(Bytes(gz.begin(), gz.begin() + gz.size() / 2)));
    testsupport::LogCapture log;
    // The sentinel again shows that a read error nulls the out pointer.
    unsigned char* raw = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(ccInflateGZipFile(path.c_str(), &raw), -1);
    EXPECT_EQ(raw, nullptr);
    EXPECT_TRUE(log.contains("Tessarin: ZipUtils: error in gzread"));
  }
  {
    size_t previous = ccSetInflateOutputLimit(100 * 1024);
    // 300000 bytes against a 100 KiB limit must be refused, not cut short.
    std::string path = writeGz("big.gz", sampleData(300000));
    testsupport::LogCapture log;
    unsigned char* raw = nullptr;
    EXPECT_EQ(ccInflateGZipFile(path.c_str(), &raw), -1);
    EXPECT_EQ(raw, nullptr);
    EXPECT_TRUE(log.contains("Tessarin: ZipUtils: gzip file inflates past the size limit"));
    ccSetInflateOutputLimit(previous);
  }
}

TEST(ZipUtils, ReadsCczFiles) {
  testsupport::TempDir dir;
  const Bytes data = sampleData(70000);
  const Bytes body = compress(data, 15);
  // With type 0 and a zlib body, header versions 0, 1 and 2 are all accepted.
  for (uint16_t version : {0, 1, 2}) {
    std::string path = dir.write("ok.ccz", asString(cczFile(body, 0, version, 70000)));
    unsigned char* raw = nullptr;
    int length = ccInflateCCZFile(path.c_str(), &raw);
    Buffer out(raw);
    ASSERT_EQ(length, 70000) << "version " << version;
    EXPECT_EQ(memcmp(raw, data.data(), data.size()), 0);
  }
  // Only the start, when that is all the caller needs.
  const std::string path = dir.write("start.ccz", asString(cczFile(body, 0, 2, 70000)));
  unsigned char* raw = nullptr;
  // A cap of 100 returns 100 even though the header declares 70000.
  ASSERT_EQ(ccInflateCCZFile(path.c_str(), &raw, 100), 100);
  Buffer out(raw);
  EXPECT_EQ(memcmp(raw, data.data(), 100), 0);
}

TEST(ZipUtils, EachBadCczFileIsLoggedAndRefused) {
  testsupport::TempDir dir;
  const Bytes body = compress(sampleData(70000), 15);
  const Bytes good = cczFile(body, 0, 2, 70000);
  struct Case {
    const char* name;
    Bytes file;
    const char* logged;
  };
  // Version 3 together with type 1 logs the header-format message, not the compression one, so the
  // version is rejected before the type is looked at. A declared length 16 bytes short of 4 GiB
  // must fail at allocation.
  const std::vector<Case> cases = {
      {"shorter than its header", Bytes(good.begin(), good.begin() + 10), "Tessarin: Invalid CCZ file"},
      {"empty", Bytes{}, "Tessarin: Invalid CCZ file"},
      {"wrong magic",
       [&] {
         Bytes b = good;
         // Index 3 is the '!' of the magic.
         b[3] = '?';
         return b;
       }(),
       "Tessarin: Invalid CCZ file"},
      {"version 3 and a wrong type", cczFile(body, 1, 3, 70000), "Tessarin: Unsupported CCZ header format"},
      {"version 2 with type 1", cczFile(body, 1, 2, 70000), "Tessarin: CCZ Unsupported compression method"},
      {"header length too small", cczFile(body, 0, 2, 69999), "Tessarin: CCZ: Failed to uncompress data"},
      // The header promises more than the body holds: the rest would be bytes
      // never written.
      {"header length too large", cczFile(body, 0, 2, 80000), "Tessarin: CCZ: Failed to uncompress data"},
      {"truncated body", Bytes(good.begin(), good.end() - 40), "Tessarin: CCZ: Failed to uncompress data"},
      {"header length past the limit", cczFile(body, 0, 2, 0xFFFFFFF0u),
       "Tessarin: CCZ: Failed to allocate memory for texture"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case overwrites the same file, so no state carries over from the case before.
    std::string path = dir.write("bad.ccz", asString(c.file));
    testsupport::LogCapture log;
    unsigned char* raw = nullptr;
    EXPECT_EQ(ccInflateCCZFile(path.c_str(), &raw), -1);
    EXPECT_EQ(raw, nullptr);
    EXPECT_TRUE(log.contains(c.logged));
  }

  testsupport::LogCapture log;
  // On a file that cannot be opened the out pointer stays as it was, unlike the other failures,
  // which set it to nullptr.
  unsigned char* untouched = reinterpret_cast<unsigned char*>(8);
  EXPECT_EQ(ccInflateCCZFile(dir.file("missing.ccz").c_str(), &untouched), -1);
  EXPECT_EQ(untouched, reinterpret_cast<unsigned char*>(8));
  EXPECT_TRUE(log.contains("Tessarin: Error loading CCZ compressed file"));
}
