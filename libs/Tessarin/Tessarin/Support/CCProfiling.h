#pragma once
// A registry of named timing records, each with the average, shortest,
// longest and total duration of the calls measured under its name, and a
// report of them all on standard output. Used from one thread; not locked.

#include <sys/time.h>

#include <cstdint>
#include <map>
#include <string>

#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

class CCProfilingTimer : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCProfilingTimer)

  bool initWithName(const std::string& name);
  // Every field but the name back to its initial value, the start time now.
  void reset();
  // "<name> ::\tavg: %fms,\tmin: %fms,\tmax: %fms,\ttotal: %.2fs,\tnr calls: %ld".
  std::string description() const override;

  const std::string& name() const { return name_; }
  struct timeval startTime;
  double averageTime = 0;  // milliseconds
  double minTime = 10000.0;
  double maxTime = 0;
  double totalTime = 0;
  uint32_t numberOfCalls = 0;

 private:
  std::string name_;
};

class CCProfiler : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCProfiler)

  // Made on the first call; lives for the process.
  static CCProfiler* sharedProfiler();

  bool init();
  // A new timer under `name`, replacing any timer of that name. The registry
  // holds the only reference: the result is valid until the timer is removed.
  CCProfilingTimer* createAndAddTimerWithName(const std::string& name);
  // An unknown name does nothing.
  void releaseTimer(const std::string& name);
  void releaseAllTimers();
  // Prints every timer's report line to standard output.
  void displayTimers();

  size_t timerCount() const { return activeTimers_.size(); }
  // The timer of that name, or null.
  CCProfilingTimer* timerNamed(const std::string& name) const;

 private:
  std::map<std::string, platform::Ptr<CCProfilingTimer>> activeTimers_;
};
