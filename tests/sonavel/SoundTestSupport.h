#pragma once
// Shared helpers of the sound tests: audio fixtures written with libsndfile,
// the loopback mix and its measures, and a fixture that gives
// every test a fresh sound package on the loopback device.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "CDAudioManager.h"
#include "CDConfig.h"
#include "SimpleAudioEngine.h"
#include "platform/AudioDevice.h"
#include "platform/AudioSession.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/TaskQueue.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace soundtest {

using testsupport::LogCapture;
using testsupport::TempDir;

// Interleaved samples of a sine of `hz` at `amplitude`, the same on every channel.
inline std::vector<double> sine(double hz, double seconds, int rate, int channels = 1, double amplitude = 0.5) {
  size_t frames = static_cast<size_t>(seconds * rate);
  std::vector<double> out(frames * channels);
  for (size_t i = 0; i < frames; ++i) {
    double v = amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate);
    for (int c = 0; c < channels; ++c) out[i * channels + c] = v;
  }
  return out;
}

// Writes interleaved samples in the libsndfile `format`; true on success.
inline bool writeSound(const std::string& path, int format, int channels, int rate,
                       const std::vector<double>& samples) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  sf_count_t frames = static_cast<sf_count_t>(samples.size() / channels);
  bool ok = sf_writef_double(f, samples.data(), frames) == frames;
  sf_close(f);
  return ok;
}

// 16-bit PCM of a sine, as the engine's loadBufferFromData takes it.
inline std::vector<int16_t> pcm16(double hz, double seconds, int rate, int channels = 1, double amplitude = 0.5) {
  std::vector<double> s = sine(hz, seconds, rate, channels, amplitude);
  std::vector<int16_t> out(s.size());
  std::transform(s.begin(), s.end(), out.begin(),
                 [](double v) { return static_cast<int16_t>(std::lround(v * 32767)); });
  return out;
}

// Measures of a rendered stereo mix.
struct Mix {
  std::vector<float> samples;  // interleaved left, right

  double rms(int channel) const {
    double sum = 0;
    size_t n = samples.size() / 2;
    for (size_t i = 0; i < n; ++i) sum += double(samples[i * 2 + channel]) * samples[i * 2 + channel];
    return n ? std::sqrt(sum / n) : 0.0;
  }
  double rms() const { return (rms(0) + rms(1)) / 2; }
  // Upward zero crossings per second of the left channel.
  double frequency(int rate = platform::kLoopbackRate) const {
    size_t n = samples.size() / 2;
    int crossings = 0;
    for (size_t i = 1; i < n; ++i) {
      if (samples[(i - 1) * 2] < 0 && samples[i * 2] >= 0) ++crossings;
    }
    return n ? crossings * double(rate) / n : 0.0;
  }
};

inline Mix render(double seconds) {
  return Mix{platform::renderAudioLoopback(static_cast<size_t>(seconds * platform::kLoopbackRate))};
}

// Records log lines while alive.
// Every test starts with no sound package, the loopback device, a quiet audio
// session and the repository's app package, and leaves them so.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetSoundPackage();
    platform::setAudioDeviceMode(platform::AudioDeviceMode::Loopback);
    platform::Bundle::overrideResourcePath(std::string(QUORVIN_SOURCE_DIR) + "/Resources");
    platform::mainQueue().setOwnerThread(std::this_thread::get_id());
  }
  void TearDown() override {
    resetSoundPackage();
    platform::setAudioDeviceMode(platform::AudioDeviceMode::Loopback);
    platform::mainQueue().drain();
  }
  static void resetSoundPackage() {
    SimpleAudioEngine::end();
    CDAudioManager::end();
    CDAudioManager::configure(kCDModeMusicIfNoOtherAudio);
    platform::AudioSession::sharedInstance().reset();
  }

  TempDir dir_;
};

}  // namespace soundtest
