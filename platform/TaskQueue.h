#pragma once
// A thread-safe queue of tasks that one owning thread runs. The main queue is
// drained by the application's run loop on the director's thread once per
// iteration; background work hands its results back through it.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class TaskQueue {
 public:
  using Task = std::function<void()>;

  // Queues a task from any thread.
  void post(Task task);
  // Runs the tasks queued so far on the calling thread (tasks posted while
  // draining run in the next drain). Returns how many ran.
  size_t drain();
  // The last drain, when the application ends: runs what is queued as drain()
  // does, while work that spreads itself over drains (a peer's frames, a few
  // each drain) sees isFinishing() and hands over all it has at once.
  size_t finish();
  bool isFinishing() const { return finishing_.load(); }
  // From another thread: queues the task and waits until the owner has run it.
  // Called on the owning thread, it runs the task at once.
  void postAndWait(Task task);
  // Waits up to `seconds` for a task to arrive; true when one is queued.
  bool waitForTask(double seconds);

  // The thread that drains this queue (set by the first drain or explicitly).
  void setOwnerThread(std::thread::id id);
  bool isOwnerThread() const;
  size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Task> tasks_;
  std::thread::id owner_;
  bool ownerSet_ = false;
  std::atomic<bool> finishing_{false};
};

// The queue of the director's (main) thread.
TaskQueue& mainQueue();

}  // namespace platform
