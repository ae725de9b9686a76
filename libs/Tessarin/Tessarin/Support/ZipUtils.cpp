#include "Support/ZipUtils.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Support/CCFileUtils.h"
#include "ccMacros.h"
#include "platform/LoadBudget.h"

namespace {

std::atomic<size_t> gOutputLimit{kCCInflateDefaultOutputLimit};

constexpr unsigned int kGZipFirstRead = 512 * 1024;
constexpr int kWindowBitsAutoDetect = 15 + 32;  // accepts a zlib or a gzip header

// Inflates into a buffer that starts at `hint` bytes and doubles while the
// stream produces more output, up to the output limit. Returns a zlib code.
int inflateMemoryWithHint(const unsigned char* in, unsigned int inLength, unsigned char** out, size_t* outLength,
                          size_t hint, size_t maxOutput) {
  const size_t limit = std::max<size_t>(std::min(ccInflateOutputLimit(), maxOutput), 1);
  size_t bufferSize = std::min(hint ? hint : size_t(kCCInflateMinimumHint), limit);
  *out = static_cast<unsigned char*>(malloc(bufferSize));
  if (!*out) return Z_MEM_ERROR;

  z_stream stream{};
  stream.next_in = const_cast<Bytef*>(in);
  stream.avail_in = inLength;
  stream.next_out = *out;
  stream.avail_out = static_cast<uInt>(bufferSize);
  int err = inflateInit2(&stream, kWindowBitsAutoDetect);
  if (err != Z_OK) return err;

  for (;;) {
    err = inflate(&stream, Z_NO_FLUSH);
    if (err == Z_STREAM_END) break;
    if (err == Z_NEED_DICT) err = Z_DATA_ERROR;
    if (err == Z_DATA_ERROR || err == Z_MEM_ERROR) {
      inflateEnd(&stream);
      return err;
    }
    if (stream.avail_out != 0) {
      // inflate stops short of a full output buffer only when the input is
      // used up: the data ends before its stream does. More room cannot help.
      CCLOG("ZipUtils: compressed data ends before the end of its stream");
      inflateEnd(&stream);
      return Z_DATA_ERROR;
    }
    if (bufferSize >= limit) {
      CCLOG("ZipUtils: inflated data is larger than the limit of %zu bytes", limit);
      inflateEnd(&stream);
      return Z_MEM_ERROR;
    }
    size_t newSize = std::min(bufferSize * 2, limit);
    auto* grown = static_cast<unsigned char*>(realloc(*out, newSize));
    if (!grown) {
      CCLOG("ZipUtils: realloc failed");
      inflateEnd(&stream);
      return Z_MEM_ERROR;
    }
    *out = grown;
    stream.next_out = grown + bufferSize;
    stream.avail_out = static_cast<uInt>(newSize - bufferSize);
    bufferSize = newSize;
  }

  *outLength = bufferSize - stream.avail_out;
  return inflateEnd(&stream);
}

uint32_t readBigEndian(const unsigned char* bytes, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}

}  // namespace

size_t ccSetInflateOutputLimit(size_t bytes) {
  // Lengths are reported as int by the file functions.
  return gOutputLimit.exchange(std::min<size_t>(bytes, INT_MAX));
}

size_t ccInflateOutputLimit() { return gOutputLimit.load(); }

unsigned int ccInflateBufferWithHint(const unsigned char* in, unsigned int inLength, unsigned char** out,
                                     unsigned int outLengthHint) {
  return ccInflateBufferWithHintAndLimit(in, inLength, out, outLengthHint, SIZE_MAX);
}

unsigned int ccInflateBufferWithHintAndLimit(const unsigned char* in, unsigned int inLength, unsigned char** out,
                                             unsigned int outLengthHint, size_t maxOutput) {
  size_t outLength = 0;
  int err = inflateMemoryWithHint(in, inLength, out, &outLength, outLengthHint, maxOutput);
  if (err != Z_OK || *out == nullptr) {
    if (err == Z_MEM_ERROR)
      CCLOG("ZipUtils: Out of memory while decompressing map data!");
    else if (err == Z_VERSION_ERROR)
      CCLOG("ZipUtils: Incompatible zlib version!");
    else if (err == Z_DATA_ERROR)
      CCLOG("ZipUtils: Incorrect zlib compressed data!");
    else
      CCLOG("ZipUtils: Unknown error while decompressing map data!");
    free(*out);
    *out = nullptr;
    return 0;
  }
  return static_cast<unsigned int>(outLength);
}

unsigned int ccInflateBuffer(const unsigned char* in, unsigned int inLength, unsigned char** out) {
  return ccInflateBufferWithHint(in, inLength, out, kCCInflateDefaultHint);
}

int ccInflateGZipFile(const char* filename, unsigned char** out, size_t maxBytes) {
  CCAssert(out, "ccInflateGZipFile: invalid 'out' parameter");
  gzFile file = gzopen(filename, "rb");
  if (!file) {
    CCLOG("ZipUtils: error open gzip file: %s", filename);
    return -1;
  }

  // Reading stops at `maxBytes` when the caller needs no more; the output
  // limit instead refuses a file that goes on past it.
  const size_t outputLimit = std::max<size_t>(ccInflateOutputLimit(), 1);
  const bool prefixOnly = maxBytes < outputLimit;
  const size_t limit = prefixOnly ? std::max<size_t>(maxBytes, 1) : outputLimit;
  size_t requestSize = std::min<size_t>(kGZipFirstRead, limit);
  size_t totalSize = requestSize;
  size_t offset = 0;
  *out = static_cast<unsigned char*>(malloc(totalSize));
  if (!*out) {
    CCLOG("ZipUtils: out of memory");
    gzclose(file);
    return -1;
  }

  auto fail = [&](const char* message) {
    CCLOG("%s", message);
    free(*out);
    *out = nullptr;
    gzclose(file);
    return -1;
  };

  for (;;) {
    int len = gzread(file, *out + offset, static_cast<unsigned>(requestSize));
    if (len < 0) return fail("ZipUtils: error in gzread");
    if (len == 0) break;
    offset += static_cast<size_t>(len);
    if (static_cast<size_t>(len) < requestSize) break;

    // Each new request exactly fills the space added for it.
    requestSize = std::min(requestSize * 2, limit - totalSize);
    if (requestSize == 0) {
      if (prefixOnly) break;
      unsigned char probe;
      if (gzread(file, &probe, 1) != 0) return fail("ZipUtils: gzip file inflates past the size limit");
      break;
    }
    totalSize += requestSize;
    auto* grown = static_cast<unsigned char*>(realloc(*out, totalSize));
    if (!grown) return fail("ZipUtils: out of memory");
    *out = grown;
  }

  // gzread hands out what it could inflate of a truncated file and only
  // records the early end; such a file is corrupt, not short.
  int errnum = Z_OK;
  gzerror(file, &errnum);
  if (errnum != Z_OK) return fail("ZipUtils: error in gzread");

  if (gzclose(file) != Z_OK) CCLOG("ZipUtils: gzclose failed");
  return static_cast<int>(offset);
}

int ccInflateCCZFile(const char* filename, unsigned char** out, size_t maxBytes) {
  CCAssert(out, "ccInflateCCZFile: invalid 'out' parameter");

  // The container is read whole, so its bytes must fit in what the load it
  // belongs to may still cost before they are read, as a picture file's do: a
  // small texture followed by a long tail is refused unread. They are given
  // back once inflated.
  struct stat info;
  if (stat(filename, &info) != 0 || !S_ISREG(info.st_mode)) {
    CCLOG("Error loading CCZ compressed file");
    return -1;
  }
  const uint64_t fileBytes = uint64_t(info.st_size);
  if (!platform::LoadBudget::charge(fileBytes, filename)) {
    CCLOG("CCZ: not reading %s: the load it belongs to has used up what it may cost", filename);
    return -1;
  }
  struct Refund {
    uint64_t bytes;
    ~Refund() { platform::LoadBudget::refund(bytes); }
  } refund{fileBytes};

  unsigned char* compressed = nullptr;
  long fileLength = ccLoadFileIntoMemory(filename, &compressed, size_t(fileBytes));
  if (fileLength < 0) {
    CCLOG("Error loading CCZ compressed file");
    return -1;
  }

  constexpr long kHeaderSize = 16;
  auto reject = [&](const char* message) {
    CCLOG("%s", message);
    free(compressed);
    return -1;
  };
  if (fileLength < kHeaderSize || memcmp(compressed, "CCZ!", 4) != 0) return reject("Invalid CCZ file");
  if (readBigEndian(compressed + 6, 2) > 2) return reject("Unsupported CCZ header format");
  if (readBigEndian(compressed + 4, 2) != 0) return reject("CCZ Unsupported compression method");

  const uint32_t length = readBigEndian(compressed + 12, 4);
  const size_t wanted = std::min<size_t>(length, maxBytes);
  if (wanted > ccInflateOutputLimit()) return reject("CCZ: Failed to allocate memory for texture");
  *out = static_cast<unsigned char*>(malloc(wanted ? wanted : 1));
  if (!*out) return reject("CCZ: Failed to allocate memory for texture");

  z_stream stream{};
  stream.next_in = compressed + kHeaderSize;
  stream.avail_in = static_cast<uInt>(std::min<long>(fileLength - kHeaderSize, UINT_MAX));
  stream.next_out = *out;
  stream.avail_out = static_cast<uInt>(wanted);
  int ret = inflateInit(&stream);
  if (ret == Z_OK) {
    ret = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
  }
  free(compressed);
  // The whole body must inflate to exactly the header's length: less would
  // leave the rest of the buffer unwritten, more does not fit. A part of it
  // only has to fill what was asked.
  const bool filled = stream.avail_out == 0;
  const bool complete = ret == Z_STREAM_END || (wanted < length && (ret == Z_OK || ret == Z_BUF_ERROR));
  if (!filled || !complete) {
    CCLOG("CCZ: Failed to uncompress data");
    free(*out);
    *out = nullptr;
    return -1;
  }
  return static_cast<int>(wanted);
}
