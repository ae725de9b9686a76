#include "platform/LoadBudget.h"

#include <algorithm>
#include <utility>

#include "platform/Log.h"

namespace platform {
namespace {

thread_local LoadBudget::Handle tCurrent;

// A limit as a person reads it in the log.
std::string size(uint64_t bytes) {
  if (bytes < (uint64_t{1} << 20)) return format("%llu bytes", (unsigned long long)bytes);
  return format("%.1f MiB", double(bytes) / double(uint64_t{1} << 20));
}

// Adds `bytes` to one budget unless that takes it over its limit; a budget
// that refuses a charge stays spent.
bool take(LoadBudget::State& state, uint64_t bytes, const std::string& item) {
  if (state.spent.load(std::memory_order_relaxed)) return false;
  uint64_t used = state.used.load(std::memory_order_relaxed);
  do {
    if (bytes > state.limit || used > state.limit - bytes) {
      if (!state.spent.exchange(true)) {
        logLine(
            format("LoadBudget: %s would take %s over the %s one load may cost (%llu bytes used, %llu more "
                   "asked); the rest of it is refused",
                   item.c_str(), state.what.c_str(), size(state.limit).c_str(), (unsigned long long)used,
                   (unsigned long long)bytes));
      }
      return false;
    }
  } while (!state.used.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
  return true;
}

void give(LoadBudget::State& state, uint64_t bytes) {
  uint64_t used = state.used.load(std::memory_order_relaxed);
  while (!state.used.compare_exchange_weak(used, used - std::min(used, bytes), std::memory_order_relaxed)) {
  }
}

}  // namespace

LoadBudget::LoadBudget(std::string what, uint64_t limit) : state_(std::make_shared<State>()) {
  state_->what = std::move(what);
  state_->limit = limit;
  state_->outer = tCurrent;
  tCurrent = state_;
}

LoadBudget::~LoadBudget() { tCurrent = state_->outer; }

bool LoadBudget::charge(uint64_t bytes, const std::string& item) {
  // Each budget of the chain takes its part; on a refusal, the budgets that
  // took it give it back, so a refused piece costs nothing.
  for (State* state = tCurrent.get(); state; state = state->outer.get()) {
    if (!take(*state, bytes, item)) {
      for (State* taken = tCurrent.get(); taken != state; taken = taken->outer.get()) give(*taken, bytes);
      return false;
    }
  }
  return true;
}

void LoadBudget::refund(uint64_t bytes) {
  for (State* state = tCurrent.get(); state; state = state->outer.get()) give(*state, bytes);
}

bool LoadBudget::spent() {
  for (State* state = tCurrent.get(); state; state = state->outer.get()) {
    if (state->spent.load(std::memory_order_relaxed)) return true;
  }
  return false;
}

LoadBudget::Handle LoadBudget::current() { return tCurrent; }

uint64_t LoadBudget::used() const { return state_->used.load(std::memory_order_relaxed); }
uint64_t LoadBudget::limit() const { return state_->limit; }
const std::string& LoadBudget::what() const { return state_->what; }

LoadBudget::Scope::Scope(Handle handle) : previous_(std::exchange(tCurrent, std::move(handle))) {}

LoadBudget::Scope::~Scope() { tCurrent = std::move(previous_); }

}  // namespace platform
