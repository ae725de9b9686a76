// The main of every test executable: a process-wide autorelease pool, as the
// game's entry has, around GoogleTest.
#include <gtest/gtest.h>

#include "platform/AutoreleasePool.h"

int main(int argc, char** argv) {
  platform::AutoreleasePool pool;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
