#pragma once
// What an engine shares with its asynchronous loaders. A loader reaches the
// engine only through it, holding the lock for each file it loads; the engine
// clears it as it goes, which waits for a file under way and leaves the
// loaders nothing to load into afterwards. So a loader never outlives its
// engine's use, and never loads into another engine.

#include <atomic>
#include <mutex>

class CDSoundEngine;

struct CDAsynchLoadLink {
  std::mutex mutex;
  CDSoundEngine* engine = nullptr;  // not retained; null once the engine is gone
  // Set by the engine before it waits for the lock: a loader between two
  // files stops at once instead of taking the lock again first.
  std::atomic<bool> engineGoing{false};
};
