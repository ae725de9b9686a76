#pragma once
// Gives sound files their sound ids: remembers which path sits in which
// engine slot, loads a path the first time it is asked for, and reuses the ids
// of released or failed files (last freed, first reused) before drawing new ones.

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ClassInfo.h"
#include "platform/Object.h"

class CDSoundEngine;

class CDBufferManager : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CDBufferManager)

  CDBufferManager() = default;
  // `engine` is not retained.
  bool initWithEngine(CDSoundEngine* engine);

  // The path's sound id; with `create`, a path met for the first time is
  // loaded into a new slot. -1 when unknown (create false) or not loadable.
  int bufferForFile(const std::string& filePath, bool create);
  // Unloads the path's buffer and frees its id; an unknown path does nothing.
  void releaseBufferForFile(const std::string& filePath);

 private:
  std::unordered_map<std::string, int> loadedBuffers_;
  std::vector<int> freedBuffers_;
  CDSoundEngine* soundEngine_ = nullptr;  // not owned
  int nextBufferId_ = 0;
};
