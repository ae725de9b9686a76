/*
 * Opens the device that the sound engine and music players use, according to a process-wide mode,
 * and keeps a list of open devices whose newest entry is the output that music players attach to.
 * A loopback device is also kept on its own, under its own mutex, so that contexts on it get the
 * mix format and tests can render its mix. Closing a device removes it from both places after the
 * players on it drop their contexts.
 */
#include "platform/AudioDevice.h"

#include <AL/alext.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/AudioPlayer.h"
#include "platform/Log.h"

namespace platform {
namespace {

std::atomic<AudioDeviceMode> gMode{AudioDeviceMode::System};
std::mutex gLoopbackMutex;
// The loopback device now open, or null; a later loopback open replaces it.
ALCdevice* gLoopbackDevice = nullptr;
std::mutex gOpenDevicesMutex;
std::vector<ALCdevice*> gOpenDevices;  // in the order they opened

bool pathExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// A sound server or an ALSA card that OpenAL's default back-end could open.
bool soundOutputPresent() {
  // A server address given explicitly counts as present without being checked.
  if (std::getenv("PULSE_SERVER")) return true;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    std::string dir(runtime);
    // The sockets of a per-user PulseAudio or PipeWire server.
    if (pathExists(dir + "/pulse/native") || pathExists(dir + "/pipewire-0")) return true;
  }
  return pathExists("/dev/snd/controlC0");
}

ALCdevice* openSystemDevice() {
  // OpenAL Soft chooses its back-end once, at the first call: choose the null
  // back-end then when nothing could play, unless the user chose one.
  static std::once_flag chosen;
  std::call_once(chosen, [] {
    if (!std::getenv("ALSOFT_DRIVERS") && !std::getenv("ALSOFT_CONF") && !soundOutputPresent()) {
      ::setenv("ALSOFT_DRIVERS", "null", 0);
      logLine("Audio: no sound card found, sound goes to the null device");
    }
  });
  return alcOpenDevice(nullptr);
}

ALCdevice* openLoopbackDevice() {
  // Looked up on every call; without the loopback extension this is null, and so is the device
  // openDefaultAudioDevice returns.
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  if (!open) return nullptr;
  ALCdevice* device = open(nullptr);
  if (device) {
    std::lock_guard<std::mutex> lock(gLoopbackMutex);
    gLoopbackDevice = device;
  }
  return device;
}

}  // namespace

void setAudioDeviceMode(AudioDeviceMode mode) { gMode = mode; }
AudioDeviceMode audioDeviceMode() { return gMode; }

ALCdevice* openDefaultAudioDevice() {
  ALCdevice* device = nullptr;
  switch (gMode.load()) {
    case AudioDeviceMode::System:
      device = openSystemDevice();
      break;
    case AudioDeviceMode::Loopback:
    // Both modes open a loopback device; they differ only in createAudioContext, which refuses
    // every context in DeviceWithoutContext mode.
    case AudioDeviceMode::DeviceWithoutContext:
      device = openLoopbackDevice();
      break;
    case AudioDeviceMode::None:
      break;
  }
  if (device) {
    std::lock_guard<std::mutex> lock(gOpenDevicesMutex);
    // Only devices that opened are listed, so audioOutputDevice never answers with a failed open.
    gOpenDevices.push_back(device);
  }
  return device;
}

ALCdevice* audioOutputDevice() {
  std::lock_guard<std::mutex> lock(gOpenDevicesMutex);
  return gOpenDevices.empty() ? nullptr : gOpenDevices.back();
}

ALCcontext* createAudioContext(ALCdevice* device) {
  if (!device || gMode == AudioDeviceMode::DeviceWithoutContext) return nullptr;
  bool loopback;
  {
    std::lock_guard<std::mutex> lock(gLoopbackMutex);
    // Read under its mutex, like every other access to the loopback device.
    loopback = device == gLoopbackDevice;
  }
  if (!loopback) return alcCreateContext(device, nullptr);
  const ALCint attributes[] = {
      ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, kLoopbackRate, 0};
  return alcCreateContext(device, attributes);
}

void closeAudioDevice(ALCdevice* device) {
  if (!device) return;
  {
    std::lock_guard<std::mutex> lock(gOpenDevicesMutex);
    // Taken off the list first, so a music player opened from now on no longer picks this device
    // as its output.
    gOpenDevices.erase(std::remove(gOpenDevices.begin(), gOpenDevices.end(), device), gOpenDevices.end());
  }
  // Players on this device destroy their own contexts here, so none of them outlives the device.
  AudioPlayer::releaseDevice(device);
  {
    std::lock_guard<std::mutex> lock(gLoopbackMutex);
    if (device == gLoopbackDevice) gLoopbackDevice = nullptr;
  }
  alcCloseDevice(device);
}

bool loopbackDeviceOpen() {
  std::lock_guard<std::mutex> lock(gLoopbackMutex);
  return gLoopbackDevice != nullptr;
}

std::vector<float> renderAudioLoopback(size_t frames) {
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  std::vector<float> out;
  if (!render || !loopbackDeviceOpen()) return out;
  // Two floats per frame, left then right, zero until rendered.
  out.resize(frames * 2);
  // Slices of at most 1024 frames (23 ms): a streaming player's queue holds
  // far more, so topping the players up before each slice never lets one run dry.
  constexpr size_t kSlice = 1024;
  for (size_t done = 0; done < frames;) {
    size_t n = std::min(kSlice, frames - done);
    AudioPlayer::serviceAllPlayers();
    // Held for each slice; a device closed between slices ends the loop, and the frames not yet
    // rendered stay zero.
    std::lock_guard<std::mutex> lock(gLoopbackMutex);
    if (!gLoopbackDevice) break;
    render(gLoopbackDevice, out.data() + done * 2, static_cast<ALCsizei>(n));
    done += n;
  }
  return out;
}

}  // namespace platform
