#pragma once
// Shared constants, results and notification names of the sound package.

#include <cstdint>
#include <string>

#include "platform/Log.h"

// Play results besides an OpenAL source id.
constexpr uint32_t kCDNoSourceResult = 0xFEEDFAC;  // no source could be had, or the play call failed
constexpr uint32_t kCDMutedResult = 0xFEEDBAB;     // disabled, not functioning, not loaded or group off

// The engine's sources are generated up to this many.
constexpr int CD_SOURCE_LIMIT = 32;
// Buffer slots generated at start; the table grows in steps of CD_BUFFERS_INCREMENT.
constexpr int CD_BUFFERS_START = 64;
constexpr int CD_BUFFERS_INCREMENT = 16;
// Sound ids are refused from here on: the table never grows past this many slots.
constexpr int CD_BUFFERS_LIMIT = 8192;
static_assert(CD_BUFFERS_START % CD_BUFFERS_INCREMENT == 0 && CD_BUFFERS_LIMIT % CD_BUFFERS_INCREMENT == 0,
              "the buffer table grows by whole steps");
// The mixer rate used when none was set.
constexpr float CD_SAMPLE_RATE_DEFAULT = 44100.0f;

// Notifications, posted with object nil through the default centre.
inline const std::string kCDN_BadAlContext = "kCDN_BadAlContext";
inline const std::string kCDN_AsynchLoadComplete = "kCDN_AsynchLoadComplete";
inline const std::string kCDN_AudioManagerInitialised = "kCDN_AudioManagerInitialised";

// The package's log lines: the text carries its own "Vesprel::" prefix.
#define CDLOG(...) ::platform::logLine(::platform::format(__VA_ARGS__))
