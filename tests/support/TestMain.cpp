// The main of every test executable: a process-wide autorelease pool, as the
// game's entry has, around GoogleTest, with the app's folders kept in the build.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/AutoreleasePool.h"

int main(int argc, char** argv) {
  // Whatever a test writes to the app's folders or user defaults without an
  // override of its own lands under the build folder, never in the real home.
  setenv("QUORVIN_HOME", QUORVIN_BINARY_DIR "/test-home", 0);
  platform::AutoreleasePool pool;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
