#pragma once
// Creates the audio manager away from the main thread.

class CDAsynchInitialiser {
 public:
  // Queues the creation (CDAudioManager::sharedManager with the configured
  // mode) on the sound package's operation queue.
  static void start();
  // The operation's body.
  static void main();
};
