/*
 * Decodes audio files with libsndfile into one heap block of PCM that alBufferData can take, and
 * reaches OpenAL's mixer-rate extension. CDReadAudioFilePCM picks a reader by extension. The wave
 * reader checks the samples are 8- or 16-bit little-endian linear PCM and copies the raw bytes as
 * stored. The converting reader has libsndfile decode to interleaved shorts and grows its block
 * until the file ends. Both keep the handle in a SndFile holder, and both write the three outputs
 * only on the path that returns a block.
 */
#include "CDOpenALSupport.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

#include "CDConfig.h"

namespace {

// The largest block a reader hands out: sizes are 32-bit signed in OpenAL.
constexpr int64_t kMaxBlockBytes = std::numeric_limits<int32_t>::max();

// Answers -1 when stat fails; the wave reader then uses the header's count uncapped.
int64_t fileSizeOnDisk(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// Examples: "a/b.WAV" gives "wav", "dir.x/file" gives "" because the last dot lies before the last
// slash, and "file." gives "".
std::string lowercaseExtension(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  // Passing the char as unsigned char keeps std::tolower defined for bytes above 127.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

// Only these subtypes are uncompressed linear samples whose raw bytes can be handed to OpenAL
// unchanged, apart from the 8-bit sign flip.
bool isLinearPcm(int subtype) {
  switch (subtype) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
      return true;
    default:
      return false;
  }
}

// Bits in one sample of one channel; the default 64 covers double and every compressed subtype,
// and isLinearPcm rejects the compressed ones anyway.
int bitsPerChannel(int subtype) {
  switch (subtype) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      return 8;
    case SF_FORMAT_PCM_16:
      return 16;
    case SF_FORMAT_PCM_24:
      return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
      return 32;
    default:
      return 64;
  }
}

// Closes the file on every path out of a reader.
struct SndFile {
  SNDFILE* file = nullptr;
  ~SndFile() {
    if (file) sf_close(file);
  }
};

}  // namespace

void* CDReadAudioFilePCM(const std::string& path, int* outDataSize, int* outDataFormat, int* outSampleRate) {
  std::string ext = lowercaseExtension(path);
  // An extension check on the path alone: a trailing dot or no dot at all also takes the wave
  // reader.
  if (ext.empty() || ext == "wav") return CDReadWavePCM(path, outDataSize, outDataFormat, outSampleRate);
  return CDReadConvertedPCM(path, outDataSize, outDataFormat, outSampleRate);
}

void* CDReadWavePCM(const std::string& path, int* outDataSize, int* outDataFormat, int* outSampleRate) {
  SF_INFO info{};
  SndFile f;
  f.file = sf_open(path.c_str(), SFM_READ, &info);
  if (!f.file) {
    CDLOG("MyGetOpenALAudioData: AudioFileOpenURL FAILED, Error = %ld\n", static_cast<long>(sf_error(nullptr)));
    return nullptr;
  }
  // OpenAL's base formats only cover mono and stereo, so more channels are refused before anything
  // is allocated.
  if (info.channels > 2) {
    CDLOG("MyGetOpenALAudioData - Unsupported Format, channel count is greater than stereo\n");
    return nullptr;
  }
  int subtype = info.format & SF_FORMAT_SUBMASK;
  int bits = bitsPerChannel(subtype);
  // Raw bytes that would need swapping on this (little-endian) machine are big-endian.
  bool bigEndian = bits > 8 && sf_command(f.file, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE;
  if (!isLinearPcm(subtype) || bigEndian) {
    CDLOG("MyGetOpenALAudioData - Unsupported Format, must be little-endian PCM\n");
    return nullptr;
  }
  // Float and double pass the linear-PCM check but fail here, because their widths are 32 and 64
  // bits.
  if (bits != 8 && bits != 16) {
    CDLOG("MyGetOpenALAudioData - Unsupported Format, must be 8 or 16 bit PCM\n");
    return nullptr;
  }
  // The header's byte count, in 64 bits, and never more than the file holds.
  int64_t byteCount = static_cast<int64_t>(info.frames) * info.channels * (bits / 8);
  int64_t onDisk = fileSizeOnDisk(path);
  if (onDisk >= 0) byteCount = std::min(byteCount, onDisk);
  // Refuses empty files and any block too large to report through the int size output.
  if (byteCount <= 0 || byteCount > kMaxBlockBytes) {
    CDLOG("MyGetOpenALAudioData: AudioFileGetProperty(kAudioFilePropertyAudioDataByteCount) FAILED, Error = %ld\n",
          static_cast<long>(byteCount));
    return nullptr;
  }
  auto* data = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(byteCount), 1));
  if (!data) return nullptr;
  // A short read is accepted: the size reported below is the byte count actually read, not the
  // header's count.
  sf_count_t read = sf_read_raw(f.file, data, byteCount);
  if (read <= 0) {
    int error = sf_error(f.file);
    std::free(data);
    CDLOG("MyGetOpenALAudioData: ExtAudioFileRead FAILED, Error = %ld\n", static_cast<long>(error ? error : -1));
    return nullptr;
  }
  // OpenAL's 8-bit formats are unsigned, as wave files store them.
  if (subtype == SF_FORMAT_PCM_S8) {
    // Flipping the top bit maps signed -128..127 onto unsigned 0..255; for example, a signed 0
    // becomes 128, the unsigned midpoint.
    for (sf_count_t i = 0; i < read; ++i) data[i] ^= 0x80;
  }
  *outDataSize = static_cast<int>(read);
  if (bits == 16) {
    *outDataFormat = info.channels > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  } else {
    *outDataFormat = info.channels > 1 ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
  }
  *outSampleRate = info.samplerate;
  return data;
}

void* CDReadConvertedPCM(const std::string& path, int* outDataSize, int* outDataFormat, int* outSampleRate) {
  SF_INFO info{};
  SndFile f;
  f.file = sf_open(path.c_str(), SFM_READ, &info);
  if (!f.file) {
    CDLOG("MyGetOpenALAudioData: ExtAudioFileOpenURL FAILED, Error = %ld\n", static_cast<long>(sf_error(nullptr)));
    return nullptr;
  }
  if (info.channels > 2) {
    CDLOG("MyGetOpenALAudioData - Unsupported Format, channel count is greater than stereo\n");
    return nullptr;
  }
  if (info.channels < 1 || info.samplerate <= 0) {
    CDLOG(
        "MyGetOpenALAudioData: ExtAudioFileSetProperty(kExtAudioFileProperty_ClientDataFormat) FAILED, Error = "
        "%ld\n",
        static_cast<long>(SF_ERR_UNSUPPORTED_ENCODING));
    return nullptr;
  }
  // Output is always 16-bit shorts, so a frame takes two bytes per channel: two for mono, four for
  // stereo.
  const int64_t bytesPerFrame = 2 * info.channels;
  // Compressed files only estimate their length: read to the end, starting
  // from the estimate (bounded, so a lying header cannot ask for gigabytes).
  int64_t capacityFrames = std::clamp<int64_t>(info.frames, 4096, (16 << 20) / bytesPerFrame);
  int64_t framesRead = 0;
  // Worked bound: for stereo the starting capacity is held between 4096 and 4194304 frames (16 MiB
  // / 4 bytes); for mono the upper bound is 8388608 frames.
  auto* data = static_cast<short*>(std::calloc(static_cast<size_t>(capacityFrames * bytesPerFrame), 1));
  if (!data) return nullptr;
  for (;;) {
    // A full block doubles, capped at the most frames that fit in kMaxBlockBytes; if it is already
    // at that cap, the file is too long and the read fails.
    if (framesRead == capacityFrames) {
      int64_t grown = capacityFrames * 2;
      if (grown * bytesPerFrame > kMaxBlockBytes) grown = kMaxBlockBytes / bytesPerFrame;
      if (grown <= capacityFrames) {
        std::free(data);
        CDLOG(
            "MyGetOpenALAudioData: ExtAudioFileGetProperty(kExtAudioFileProperty_FileLengthFrames) FAILED, Error = "
            "%ld\n",
            static_cast<long>(framesRead));
        return nullptr;
      }
      auto* bigger = static_cast<short*>(std::realloc(data, static_cast<size_t>(grown * bytesPerFrame)));
      if (!bigger) {
        std::free(data);
        return nullptr;
      }
      // Zeroes the grown tail, so the whole block stays as zeroed as calloc left the first part.
      std::memset(reinterpret_cast<char*>(bigger) + capacityFrames * bytesPerFrame, 0,
                  static_cast<size_t>((grown - capacityFrames) * bytesPerFrame));
      data = bigger;
      capacityFrames = grown;
    }
    // The offset is counted in shorts, so it is frames times channels; the request asks for
    // exactly the frames still free.
    sf_count_t n = sf_readf_short(f.file, data + framesRead * info.channels, capacityFrames - framesRead);
    // libsndfile answers 0 at the end of the file and on a read error; either ends the loop with
    // what was decoded so far.
    if (n <= 0) break;
    framesRead += n;
  }
  // No frames at all means the decode failed; the libsndfile error is logged, or -1 when it
  // reports none.
  if (framesRead == 0) {
    int error = sf_error(f.file);
    std::free(data);
    CDLOG("MyGetOpenALAudioData: ExtAudioFileRead FAILED, Error = %ld\n", static_cast<long>(error ? error : -1));
    return nullptr;
  }
  *outDataSize = static_cast<int>(framesRead * bytesPerFrame);
  *outDataFormat = info.channels > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  *outSampleRate = info.samplerate;
  return data;
}

void CDSetMixerOutputRate(double sampleRate) {
  using MixerOutputRateProc = ALvoid (*)(const ALdouble);
  // The mutex guards the cached function pointer. While the extension is missing the lookup runs
  // again on every call, and the rate is then not applied.
  static std::mutex lock;
  static MixerOutputRateProc proc = nullptr;
  std::lock_guard<std::mutex> guard(lock);
  if (!proc) proc = reinterpret_cast<MixerOutputRateProc>(alcGetProcAddress(nullptr, "alcMacOSXMixerOutputRate"));
  if (proc) proc(sampleRate);
}
