#pragma once
// The app's store identifier: 0 at start, set only by a configuration reply.
// The rating prompt builds its links from it; the game screen offers the
// prompt only while it is greater than 0. Main thread only.

#include <cstdint>

int32_t storeAppID();
void setStoreAppID(int32_t identifier);
