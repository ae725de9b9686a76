/*
 * Carries a sound id and a file path. Both are set only by the constructor and read through const
 * accessors, with no setters.
 */
#pragma once
// One file to load into one chosen buffer slot.

#include <string>

#include "platform/ClassInfo.h"
#include "platform/Object.h"

class CDBufferLoadRequest : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CDBufferLoadRequest)

  CDBufferLoadRequest() = default;
  // The path is moved in, so a temporary string is not copied.
  CDBufferLoadRequest(int soundId, std::string filePath) : filePath_(std::move(filePath)), soundId_(soundId) {}

  const std::string& filePath() const { return filePath_; }
  int soundId() const { return soundId_; }

 private:
  std::string filePath_;
  int soundId_ = 0;
};
