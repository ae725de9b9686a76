/*
 * Named timing records live in the shared profiler's name-ordered map, which holds the only
 * references to them. reset stamps the start time and clears the statistics. minTime starts at
 * 10000 so that a first measurement below it lowers it. displayTimers prints one line per timer in
 * name order.
 */
#include "Support/CCProfiling.h"

#include <cstdio>

#include "platform/Log.h"

OBJECT_DEFINE_CLASS(CCProfilingTimer, platform::Object)
OBJECT_DEFINE_CLASS(CCProfiler, platform::Object)

bool CCProfilingTimer::initWithName(const std::string& name) {
  name_ = name;
  reset();
  return true;
}

void CCProfilingTimer::reset() {
  gettimeofday(&startTime, nullptr);
  averageTime = 0;
  minTime = 10000.0;
  maxTime = 0;
  totalTime = 0;
  numberOfCalls = 0;
}

std::string CCProfilingTimer::description() const {
  // totalTime is kept in milliseconds and printed in seconds: 2500 prints as "2.50s".
  return platform::format("%s ::\tavg: %fms,\tmin: %fms,\tmax: %fms,\ttotal: %.2fs,\tnr calls: %ld", name_.c_str(),
                          averageTime, minTime, maxTime, totalTime / 1000.0, static_cast<long>(numberOfCalls));
}

CCProfiler* CCProfiler::sharedProfiler() {
  static CCProfiler* profiler = [] {
    auto* p = new CCProfiler();  // never released: lives for the process
    p->init();
    return p;
  }();
  return profiler;
}

bool CCProfiler::init() { return true; }

CCProfilingTimer* CCProfiler::createAndAddTimerWithName(const std::string& name) {
  auto timer = platform::makeObject<CCProfilingTimer>();
  timer->initWithName(name);
  // Assigning over an existing name drops the map's reference to the old timer, which can
  // invalidate pointers handed out for it earlier.
  activeTimers_[name] = timer;
  return timer.get();
}

void CCProfiler::releaseTimer(const std::string& name) { activeTimers_.erase(name); }

void CCProfiler::releaseAllTimers() { activeTimers_.clear(); }

void CCProfiler::displayTimers() {
  for (const auto& [name, timer] : activeTimers_) {
    std::fputs(timer->description().c_str(), stdout);
    std::fputc('\n', stdout);
  }
  std::fflush(stdout);
}

CCProfilingTimer* CCProfiler::timerNamed(const std::string& name) const {
  auto it = activeTimers_.find(name);
  return it == activeTimers_.end() ? nullptr : it->second.get();
}
