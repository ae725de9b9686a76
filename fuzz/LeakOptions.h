#pragma once
// The leak checker's settings for the harnesses and their seed replays: the
// leaks that system libraries make for the life of the process (fontconfig's
// configuration and caches, ...) are suppressed by the tests' suppressions
// file, so that a harness whose inputs reach them (layouts draw text) can run
// without LSAN_OPTIONS. LSAN_OPTIONS, when given, still has the last word.

#define QUORVIN_FUZZ_LEAK_SUPPRESSIONS \
  "suppressions=" QUORVIN_SOURCE_DIR "/tests/support/lsan.supp:print_suppressions=0"
