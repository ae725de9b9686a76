#pragma once
// Loads a list of files into the slots they name, on the sound package's
// operation queue, raising the engine's asynchLoadProgress as it goes and
// posting "kCDN_AsynchLoadComplete" on its own thread at the end. The loader
// belongs to its engine: it loads through the engine's own OpenAL context, and
// when the engine goes first it stops without loading or posting more.

#include <memory>
#include <vector>

#include "CDBufferLoadRequest.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/OperationQueue.h"
#include "platform/Ptr.h"

class CDSoundEngine;
struct CDAsynchLoadLink;

class CDAsynchBufferLoader : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CDAsynchBufferLoader)

  CDAsynchBufferLoader() = default;
  // Retains the requests; reaches the engine through its load link.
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
  std::shared_ptr<CDAsynchLoadLink> engineLink_;
};
