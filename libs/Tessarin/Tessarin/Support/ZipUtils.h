#pragma once
// Inflating stored data: zlib or gzip streams held in memory, whole gzip files
// and the engine's ".ccz" container (a 16-byte big-endian header in front of a
// zlib stream). Every result is a buffer from malloc that the caller frees with
// free(). The functions keep no state and may run on any thread.

#include <cstddef>
#include <cstdint>

// Size hint used by ccInflateBuffer.
constexpr unsigned int kCCInflateDefaultHint = 256 * 1024;
// A zero size hint starts from this many bytes instead.
constexpr unsigned int kCCInflateMinimumHint = 4 * 1024;
// No inflate produces more than this many bytes unless the limit is changed.
constexpr size_t kCCInflateDefaultOutputLimit = size_t(256) << 20;

// Inflates a zlib or gzip stream (the header is detected from the data) into a
// new buffer that starts at `outLengthHint` bytes and doubles until the data
// fits. Returns the exact output length, or 0 with *out set to NULL on failure:
// bad data, a stream that ends early, or output above the output limit.
unsigned int ccInflateBufferWithHint(const unsigned char* in, unsigned int inLength, unsigned char** out,
                                     unsigned int outLengthHint);
// ccInflateBufferWithHint that also fails when the output would pass
// `maxOutput` bytes (or the output limit, whichever is lower): data whose size
// is known in advance cannot make the inflater allocate more than that.
unsigned int ccInflateBufferWithHintAndLimit(const unsigned char* in, unsigned int inLength, unsigned char** out,
                                             unsigned int outLengthHint, size_t maxOutput);
// ccInflateBufferWithHint with the 256 KB hint.
unsigned int ccInflateBuffer(const unsigned char* in, unsigned int inLength, unsigned char** out);

// Reads and inflates a whole gzip file, or only its first `maxBytes` inflated
// bytes when that is below the output limit (the rest is not inflated).
// Returns the number of bytes, or -1 (and *out NULL once the read has started)
// when the file cannot be opened, is corrupt or truncated, or inflates past
// the output limit.
int ccInflateGZipFile(const char* filename, unsigned char** out, size_t maxBytes = SIZE_MAX);

// Reads a ".ccz" file. Returns the length in its header, or -1 when the file
// cannot be read, its header is short or unsupported, or its body does not
// inflate to exactly that length. With a `maxBytes` below that length only
// that many bytes are inflated and returned.
int ccInflateCCZFile(const char* filename, unsigned char** out, size_t maxBytes = SIZE_MAX);

// The largest output any of the functions above will produce. Returns the
// previous limit; tests lower it.
size_t ccSetInflateOutputLimit(size_t bytes);
size_t ccInflateOutputLimit();
