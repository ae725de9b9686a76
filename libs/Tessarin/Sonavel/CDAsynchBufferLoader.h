#pragma once
// Loads a list of files into the slots they name, on the sound package's
// operation queue, raising the engine's asynchLoadProgress as it goes and
// posting "kCDN_AsynchLoadComplete" on its own thread at the end.

#include <vector>

#include "CDBufferLoadRequest.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/OperationQueue.h"
#include "platform/Ptr.h"

class CDSoundEngine;

class CDAsynchBufferLoader : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CDAsynchBufferLoader)

  CDAsynchBufferLoader() = default;
  // Retains the requests and the engine until the loader is destroyed.
  CDAsynchBufferLoader(std::vector<platform::Ptr<CDBufferLoadRequest>> loadRequests, CDSoundEngine* engine);

  void main();

  // Runs the loader on the sound package's operation queue.
  static void start(platform::Ptr<CDAsynchBufferLoader> loader);
  // Waits until the queued loads and starts have run (tests and shutdown).
  static void waitUntilIdle();
  // The sound package's serial queue for background work.
  static platform::OperationQueue& soundQueue();

 private:
  std::vector<platform::Ptr<CDBufferLoadRequest>> loadRequests_;
  platform::Ptr<CDSoundEngine> soundEngine_;
};
