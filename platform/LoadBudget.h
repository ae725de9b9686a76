#pragma once
// What one load from outside may cost in all. A load (a downloaded layout
// with its pictures, the more-games list with its pictures and downloads, a
// tile map with its tilesets, an archive, a peer's queued frames) is made of
// many pieces, and each reader's own caps bound one piece at a time: forty
// pictures that are each within the pixel cap still add up to gigabytes. A
// budget opened for the load is charged, where the cost arises, with what the
// pieces make (bytes decoded, values produced, nodes built), so that the whole
// load stays within one bound.
//
// A budget is opened on the stack of the thread that runs the load and is the
// current one on that thread until it closes. Budgets nest: a charge counts
// against the innermost budget and every budget around it, so a map read
// inside a layout's load is bounded by both. Work that a load hands to another
// thread takes the budget along with `handle()` and `Scope`.
//
// Once a charge would take a budget over its limit, the budget is spent: that
// charge and every later one fail (with one log line naming the load and the
// piece), so the reader refuses the piece and the load stops growing. Charges
// made while no budget is open (what the game builds from its own package)
// always succeed.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class LoadBudget {
 public:
  // The default bound of one load: the shipped game peaks at about 136 MB of
  // resident memory and a load must never take the process over 256 MB, while
  // a decoded picture costs up to about twice its pixels more while it becomes
  // a texture.
  static constexpr uint64_t kDefaultBytes = uint64_t{64} << 20;

  // The shared state of one budget; `handle()` hands it to other threads.
  struct State;
  using Handle = std::shared_ptr<State>;

  // Opens a budget of `limit` bytes for the load named `what` (a file name or
  // "the more-games list") and makes it the current one on this thread.
  explicit LoadBudget(std::string what, uint64_t limit = kDefaultBytes);
  ~LoadBudget();
  LoadBudget(const LoadBudget&) = delete;
  LoadBudget& operator=(const LoadBudget&) = delete;

  // Charges `bytes` for the piece named `item` to the current budget and those
  // around it. False (logged once per budget) when one of them is spent.
  static bool charge(uint64_t bytes, const std::string& item);
  // Gives back bytes charged for a piece the load dropped again.
  static void refund(uint64_t bytes);
  // Whether a budget open on this thread is spent: a reader that is about to
  // do costly work for the load can stop early.
  static bool spent();
  // The current budget's state, or null when none is open on this thread.
  static Handle current();

  uint64_t used() const;
  uint64_t limit() const;
  const std::string& what() const;
  Handle handle() const { return state_; }

  // Makes a budget opened on another thread (with the budgets around it
  // there) the current one on this thread for the scope's life. A null handle
  // leaves this thread without a budget for the scope's life.
  class Scope {
   public:
    explicit Scope(Handle handle);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Handle previous_;
  };

 private:
  Handle state_;
};

struct LoadBudget::State {
  std::string what;
  uint64_t limit = 0;
  std::atomic<uint64_t> used{0};
  std::atomic<bool> spent{false};
  // The budget that was current when this one opened; charges reach it too.
  Handle outer;
};

}  // namespace platform
