// The leak checker's settings for the libFuzzer harnesses (LeakOptions.h).
#include "LeakOptions.h"

extern "C" const char* __lsan_default_options() { return QUORVIN_FUZZ_LEAK_SUPPRESSIONS; }
