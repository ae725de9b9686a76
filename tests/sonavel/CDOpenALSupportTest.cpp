// Decoding audio files into OpenAL-ready PCM: formats, sizes, the plain and
// the converting reader's refusals, and damaged files.
#include <AL/al.h>
#include <AL/alc.h>

#include <cstring>
#include <fstream>

#include "CDOpenALSupport.h"
#include "CDSoundEngine.h"
#include "SoundTestSupport.h"

using namespace soundtest;

namespace {

// Runs the PCM readers on files written with libsndfile format flags and checks the returned
// buffer, byte size, OpenAL format and rate. Decoded gathers a reader's out-values and frees its
// buffer, and decode calls any reader through their shared signature. CDReadAudioFilePCM picks a
// reader by extension: names ending in .wav in any case, and names with no extension, go to the
// WAVE reader, which takes only little-endian 8- or 16-bit PCM up to stereo, and other extensions
// go to the converting reader. A failing reader returns null, logs a line naming the cause, and
// leaves the out-values untouched.
struct Decoded {
  void* data = nullptr;
  // -7 marks an out-value no reader has written, so a test can see that a failure left it alone.
  int size = -7;
  int format = -7;
  int freq = -7;
  // Frees with std::free, so a reader's buffer must come from the malloc family; a null buffer
  // frees nothing.
  ~Decoded() { std::free(data); }
};

using Reader = void* (*)(const std::string&, int*, int*, int*);

// Holding the result in a unique_ptr frees the decoded buffer even when an ASSERT returns from the
// test early.
std::unique_ptr<Decoded> decode(Reader reader, const std::string& path) {
  auto d = std::make_unique<Decoded>();
  d->data = reader(path, &d->size, &d->format, &d->freq);
  return d;
}

// Cuts the file down to the given byte count in place, losing whatever followed.
void truncateFile(const std::string& path, size_t bytes) { std::filesystem::resize_file(path, bytes); }

}  // namespace

TEST(CDOpenALSupport, DecodesEachFormatToItsOpenALFormatAndSize) {
  TempDir dir;
  struct Case {
    const char* name;
    int sfFormat;
    int channels;
    int rate;
    int expectedFormat;
    int bytesPerFrame;
  } cases[] = {
      {"mono8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 11025, AL_FORMAT_MONO8, 1},
      {"mono16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, AL_FORMAT_MONO16, 2},
      {"stereo16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, AL_FORMAT_STEREO16, 4},
      {"stereo8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 8000, AL_FORMAT_STEREO8, 2},
      {"stereo.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 44100, AL_FORMAT_STEREO16, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> samples = sine(440, 0.25, c.rate, c.channels);
    ASSERT_TRUE(writeSound(dir.file(c.name), c.sfFormat, c.channels, c.rate, samples));
    auto d = decode(CDReadAudioFilePCM, dir.file(c.name));
    ASSERT_NE(d->data, nullptr);
    EXPECT_EQ(d->format, c.expectedFormat);
    EXPECT_EQ(d->freq, c.rate);
    EXPECT_EQ(d->size % c.bytesPerFrame, 0);
    // sine gives interleaved samples, so frames are samples.size() / channels; for stereo16 each
    // frame is 4 bytes, 8-bit formats use one byte per channel, and the MP3 decodes to 16-bit
    // stereo.
    EXPECT_EQ(d->size, static_cast<int>(samples.size() / c.channels) * c.bytesPerFrame);
  }
}

TEST(CDOpenALSupport, WaveReaderHandsOverTheFileBytesUnchanged) {
  TempDir dir;
  // Amplitude 0.9 keeps every sample inside the 16-bit range, so each decoded value must equal the
  // sample times 32767 within 2 for rounding.
  std::vector<double> samples = sine(1000, 0.01, 8000, 2, 0.9);
  ASSERT_TRUE(writeSound(dir.file("t.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 8000, samples));
  auto d = decode(CDReadWavePCM, dir.file("t.wav"));
  ASSERT_NE(d->data, nullptr);
  const int16_t* pcm = static_cast<const int16_t*>(d->data);
  for (size_t i = 0; i < samples.size(); ++i) ASSERT_NEAR(pcm[i], samples[i] * 32767, 2) << i;
}

TEST(CDOpenALSupport, TwentyFourBitWaveIsRefusedByThePlainReaderAndConverted) {
  TempDir dir;
  std::vector<double> samples = sine(440, 0.1, 22050, 1, 0.5);
  ASSERT_TRUE(writeSound(dir.file("deep.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 22050, samples));
  LogCapture log;
  auto plain = decode(CDReadAudioFilePCM, dir.file("deep.wav"));
  // The WAVE reader refuses 24-bit data and returns null, leaving size at -7.
  EXPECT_EQ(plain->data, nullptr);
  EXPECT_EQ(plain->size, -7) << "out-values stay untouched on failure";
  EXPECT_TRUE(log.contains("MyGetOpenALAudioData - Unsupported Format, must be 8 or 16 bit PCM"));

  // The same file under another extension takes the converting road.
  std::filesystem::copy_file(dir.file("deep.wav"), dir.file("deep.snd"));
  auto converted = decode(CDReadAudioFilePCM, dir.file("deep.snd"));
  ASSERT_NE(converted->data, nullptr);
  EXPECT_EQ(converted->format, AL_FORMAT_MONO16);
  // The converted output is 16-bit mono, so its size is two bytes per source sample.
  EXPECT_EQ(converted->size, static_cast<int>(samples.size()) * 2);
  EXPECT_EQ(converted->freq, 22050);
  const int16_t* pcm = static_cast<const int16_t*>(converted->data);
  EXPECT_NEAR(pcm[10], samples[10] * 32767, 2);
}

TEST(CDOpenALSupport, ExtensionChoosesTheReader) {
  TempDir dir;
  std::vector<double> samples = sine(440, 0.05, 8000);
  // A 24-bit file shows which reader ran: the plain one refuses it.
  for (const char* name : {"a.WAV", "b.Wav", "noextension", "dir.x/noext"}) {
    SCOPED_TRACE(name);
    // Repeating create_directories is harmless, and it gives the last name a parent whose dot must
    // not count as an extension.
    std::filesystem::create_directories(dir.file("dir.x"));
    ASSERT_TRUE(writeSound(dir.file(name), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 8000, samples));
    LogCapture log;
    EXPECT_EQ(decode(CDReadAudioFilePCM, dir.file(name))->data, nullptr);
    EXPECT_TRUE(log.contains("must be 8 or 16 bit PCM"));
  }
  // This .aiff name holds WAV content; the converting reader reads it by its contents and accepts
  // the 24-bit data the WAVE reader refuses.
  ASSERT_TRUE(writeSound(dir.file("c.aiff"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 8000, samples));
  EXPECT_NE(decode(CDReadAudioFilePCM, dir.file("c.aiff"))->data, nullptr);
}

TEST(CDOpenALSupport, UnsupportedContentsAreRefusedWithTheirLine) {
  TempDir dir;
  struct Case {
    const char* name;
    int sfFormat;
    int channels;
    Reader reader;
    const char* line;
  } cases[] = {
      {"adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, CDReadWavePCM, "must be little-endian PCM"},
      {"big.wav", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, CDReadWavePCM, "must be little-endian PCM"},
      {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, CDReadWavePCM, "must be 8 or 16 bit PCM"},
      {"six.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, CDReadWavePCM, "channel count is greater than stereo"},
      {"six.snd", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, CDReadConvertedPCM, "channel count is greater than stereo"},
  };
  // big.wav holds big-endian AIFF data and adpcm.wav compressed data, both refused as not
  // little-endian PCM; float data fails the 8/16-bit rule; six channels are refused by both
  // readers.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(writeSound(dir.file(c.name), c.sfFormat, c.channels, 8000, sine(300, 0.05, 8000, c.channels)));
    LogCapture log;
    EXPECT_EQ(decode(c.reader, dir.file(c.name))->data, nullptr);
    EXPECT_TRUE(log.contains(std::string("MyGetOpenALAudioData - Unsupported Format, ") + c.line));
  }
}

TEST(CDOpenALSupport, DamagedAndMissingFilesAreRefusedWithoutACrash) {
  TempDir dir;
  std::vector<double> samples = sine(440, 0.2, 8000);
  ASSERT_TRUE(writeSound(dir.file("cut.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, samples));
  ASSERT_TRUE(writeSound(dir.file("cut.mp3"), SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 8000, samples));
  // 30 bytes ends inside the 44-byte WAV header, so the WAVE reader's open fails, while the MP3
  // cut to 20 bytes fails the converting reader's open.
  truncateFile(dir.file("cut.wav"), 30);  // inside the header
  truncateFile(dir.file("cut.mp3"), 20);
  {
    LogCapture log;
    EXPECT_EQ(decode(CDReadAudioFilePCM, dir.file("cut.wav"))->data, nullptr);
    EXPECT_TRUE(log.contains("MyGetOpenALAudioData: AudioFileOpenURL FAILED, Error = "));
  }
  {
    LogCapture log;
    EXPECT_EQ(decode(CDReadAudioFilePCM, dir.file("cut.mp3"))->data, nullptr);
    EXPECT_TRUE(log.contains("MyGetOpenALAudioData: ExtAudioFileOpenURL FAILED, Error = "));
  }
  {
    LogCapture log;
    EXPECT_EQ(decode(CDReadAudioFilePCM, dir.file("missing.wav"))->data, nullptr);
    EXPECT_TRUE(log.contains("AudioFileOpenURL FAILED"));
  }
  // Not a sound file at all.
  std::ofstream(dir.file("text.wav")) << "RIFF this is not audio at all, only words";
  EXPECT_EQ(decode(CDReadAudioFilePCM, dir.file("text.wav"))->data, nullptr);
}

TEST(CDOpenALSupport, SizesComeFromWhatWasReadNotFromTheHeader) {
  TempDir dir;
  std::vector<double> samples = sine(440, 1.0, 8000);
  ASSERT_TRUE(writeSound(dir.file("short.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, samples));
  // The data chunk says 16000 bytes; only 1000 of them are left in the file.
  truncateFile(dir.file("short.wav"), 44 + 1000);
  auto cut = decode(CDReadWavePCM, dir.file("short.wav"));
  ASSERT_NE(cut->data, nullptr);
  EXPECT_EQ(cut->size, 1000);

  // A header that claims about 2 GB of data in a tiny file.
  ASSERT_TRUE(writeSound(dir.file("liar.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, sine(440, 0.01, 8000)));
  {
    std::fstream f(dir.file("liar.wav"), std::ios::in | std::ios::out | std::ios::binary);
    const uint32_t huge = 0x7FFFFFF0;
    f.seekp(40);  // the data chunk's size
    f.write(reinterpret_cast<const char*>(&huge), 4);
    f.seekp(4);  // and the RIFF size
    f.write(reinterpret_cast<const char*>(&huge), 4);
  }
  auto liar = decode(CDReadAudioFilePCM, dir.file("liar.wav"));
  ASSERT_NE(liar->data, nullptr);
  // 0.01 s at 8000 Hz is 80 samples, so both readers must return 160 bytes, the data actually in
  // the file, not the size the header claims.
  EXPECT_EQ(liar->size, 80 * 2);
  auto liarConverted = decode(CDReadConvertedPCM, dir.file("liar.wav"));
  ASSERT_NE(liarConverted->data, nullptr);
  EXPECT_EQ(liarConverted->size, 80 * 2);
}

// OpenAL Soft has no mixer-rate extension: asking for another rate changes
// nothing, and an engine created afterwards mixes at the device's own rate.
TEST(CDOpenALSupport, MixerRateWithoutTheExtensionDoesNothing) {
  platform::setAudioDeviceMode(platform::AudioDeviceMode::Loopback);
  // Confirms the extension is absent, so the calls below exercise the path without it.
  ASSERT_EQ(alcGetProcAddress(nullptr, "alcMacOSXMixerOutputRate"), nullptr);
  // Reading the error first clears any left over, so the next check sees only what
  // CDSetMixerOutputRate raised.
  alcGetError(nullptr);
  CDSetMixerOutputRate(22050.0);
  EXPECT_EQ(alcGetError(nullptr), ALC_NO_ERROR);
  CDSoundEngine::setMixerSampleRate(22050.0f);
  auto engine = platform::makeObject<CDSoundEngine>();
  // The rate goes back to the default right after construction so later engines use it; the device
  // rate read below shows the 22050 request had no effect.
  CDSoundEngine::setMixerSampleRate(CD_SAMPLE_RATE_DEFAULT);
  ASSERT_TRUE(engine->init());
  ASSERT_TRUE(engine->functioning());
  ALCint rate = 0;
  alcGetIntegerv(alcGetContextsDevice(engine->openALContext()), ALC_FREQUENCY, 1, &rate);
  EXPECT_EQ(rate, platform::kLoopbackRate);
  std::vector<int16_t> pcm = pcm16(440, 0.5, 44100);
  // The buffer declares 44100 Hz and OpenAL resamples it to the device rate, so the rendered pitch
  // stays near 440.
  ASSERT_TRUE(engine->loadBufferFromData(0, pcm.data(), AL_FORMAT_MONO16, int(pcm.size() * 2), 44100));
  ASSERT_LT(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kCDMutedResult);
  EXPECT_NEAR(render(0.2).frequency(), 440, 15) << "the tone keeps its pitch";
}
