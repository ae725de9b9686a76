#pragma once
// Which OpenAL device the sound engine gets as "the default device".
//
//   System   the system's default output (the game). On a machine with no
//            sound card OpenAL Soft's default back-end cannot open and does not
//            fall back by itself, so the null back-end (silent, real time) is
//            chosen before the first OpenAL call when no card is present.
//   Loopback OpenAL Soft's loopback device (tests): nothing reaches a sound
//            card; a test renders the mix itself with renderAudioLoopback,
//            deterministically and faster than real time.
//   None     no device opens (tests of a machine where nothing opens).
//   DeviceWithoutContext
//            a loopback device opens but refuses every context (tests of a
//            device that cannot play).
//
// Everything here is called on the thread that creates the sound engine.

#include <AL/alc.h>

#include <cstddef>
#include <vector>

namespace platform {

enum class AudioDeviceMode { System, Loopback, None, DeviceWithoutContext };

// The mode used by the next openDefaultAudioDevice (System unless changed).
void setAudioDeviceMode(AudioDeviceMode mode);
AudioDeviceMode audioDeviceMode();

// Opens the default device of the current mode; null when none opens.
ALCdevice* openDefaultAudioDevice();
// Creates a context on a device from openDefaultAudioDevice: no attributes for
// a real device, the mix format (stereo float, kLoopbackRate) for a loopback
// one, which OpenAL requires there. Null on failure.
ALCcontext* createAudioContext(ALCdevice* device);
// Closes a device from openDefaultAudioDevice. The music players on it give
// up their own contexts first; the caller's contexts must be gone.
void closeAudioDevice(ALCdevice* device);
// The device the system's sound goes out through, as music players use it:
// the last one opened by openDefaultAudioDevice and not closed yet; null when
// none is open.
ALCdevice* audioOutputDevice();

// The mix rate of the loopback device.
constexpr int kLoopbackRate = 44100;

// True while a loopback device is open.
bool loopbackDeviceOpen();
// Renders `frames` frames of the open loopback device's mix: interleaved
// stereo floats (left, right). Streaming players are topped up before each
// slice, so music keeps up however fast the test renders. Empty when no
// loopback device is open.
std::vector<float> renderAudioLoopback(size_t frames);

}  // namespace platform
