// The sanitizers' settings for the libFuzzer harnesses (LeakOptions.h says
// which leaks they suppress, platform/SanitizerOptions.h the rest).
#include "LeakOptions.h"

#include "platform/SanitizerOptions.h"

QUORVIN_SANITIZER_OPTIONS(QUORVIN_FUZZ_LEAK_SUPPRESSIONS)
