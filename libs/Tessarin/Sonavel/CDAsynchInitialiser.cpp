/*
 * Creates the shared audio manager on the sound package's serial queue rather than on the caller's
 * thread.
 */
#include "CDAsynchInitialiser.h"

#include "CDAsynchBufferLoader.h"
#include "CDAudioManager.h"

void CDAsynchInitialiser::start() {
  CDAsynchBufferLoader::soundQueue().addOperation([] { CDAsynchInitialiser::main(); });
}

void CDAsynchInitialiser::main() { CDAudioManager::sharedManager(); }
