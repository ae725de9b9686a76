#pragma once
// The engine's assertion and log macros. Assertions stay on in every build and
// throw platform::AssertionFailure naming the source file and line; log lines
// begin with "Tessarin: ".

#include "platform/Assert.h"
#include "platform/Log.h"

#define CCAssert(cond, message) PLATFORM_ASSERT(cond, message)

// printf-style engine log line.
#define CCLOG(...) ::platform::logLine(std::string("Tessarin: ") + ::platform::format(__VA_ARGS__))
// A warning that names its method, "%s : %@": the method's full name, then the message.
#define CCLOGWARN(method, ...) \
  ::platform::logLine(std::string("Tessarin: ") + (method) + " : " + ::platform::format(__VA_ARGS__))
