// The main of every test executable: a process-wide autorelease pool, as the
// game's entry has, around GoogleTest, with the app's folders kept in the build
// and the source package as the main bundle.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/AutoreleasePool.h"
#include "platform/LeakCheck.h"
#include "platform/SanitizerOptions.h"

// The leak check runs at the end of main (platform/LeakCheck.h).
QUORVIN_SANITIZER_OPTIONS("leak_check_at_exit=0")

int main(int argc, char** argv) {
  // Whatever a test writes to the app's folders or user defaults without an
  // override of its own lands under the build folder, never in the real home.
  setenv("QUORVIN_HOME", QUORVIN_BINARY_DIR "/test-home", 0);
  // The test executables live apart from the game's, so they name the source
  // package; a test that checks the game's own look-up clears this.
  setenv("QUORVIN_RESOURCES", QUORVIN_SOURCE_DIR "/Resources", 0);
  int result = 0;
  {
    platform::AutoreleasePool pool;
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  if (platform::leaksFoundOnceThreadsSettle()) result = 1;
  return result;
}
