#pragma once
// Assertions that stay on in every build. A failed assertion is a programming
// error or unusable engine data: it throws AssertionFailure, whose message names
// the source file and line, and only the process entry catches it.

#include <stdexcept>
#include <string>

namespace platform {

class AssertionFailure : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Builds "<file>:<line>: <message>" and throws AssertionFailure.
[[noreturn]] void assertionFailed(const char* file, int line, const std::string& message);

// The file name as assertion messages show it: the path below the library's
// source root, without extension ("CCNode", "Platforms/CCDirectorIOS").
std::string sourceNameForAssertion(const char* file);

}  // namespace platform

#define PLATFORM_ASSERT(cond, message)                                  \
  do {                                                                  \
    if (!(cond)) ::platform::assertionFailed(__FILE__, __LINE__, (message)); \
  } while (0)
