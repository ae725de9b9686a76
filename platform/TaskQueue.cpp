/*
 * Keeps tasks in a mutex-guarded deque that any thread appends to and the owning thread empties in
 * batches, running them outside the lock so they may post more.
 */
#include "platform/TaskQueue.h"

#include <chrono>
#include <future>

namespace platform {

void TaskQueue::post(Task task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  arrived_.notify_all();
}

size_t TaskQueue::drain() {
  {
    // Drained every frame: an empty queue must cost no allocation.
    std::lock_guard<std::mutex> lock(mutex_);
    // The first thread to drain becomes the owner unless setOwnerThread named one; postAndWait
    // relies on this.
    if (!ownerSet_) {
      owner_ = std::this_thread::get_id();
      ownerSet_ = true;
    }
    if (tasks_.empty()) return 0;
  }
  std::deque<Task> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapping leaves tasks_ empty under the lock, so the tasks run without holding it.
    batch.swap(tasks_);
  }
  for (Task& task : batch) task();
  return batch.size();
}

size_t TaskQueue::finish() {
  finishing_ = true;
  struct Finished {
    std::atomic<bool>& finishing;
    // Clears the flag even when a task throws out of drain.
    ~Finished() { finishing = false; }
  } finished{finishing_};
  return drain();
}

void TaskQueue::postAndWait(Task task) {
  // Waiting for the owner from its own thread would never return, so the task runs inline.
  if (isOwnerThread()) {
    task();
    return;
  }
  std::promise<void> done;
  auto finished = done.get_future();
  // Capturing by reference holds because this call blocks until the task has run; an exception it
  // throws is rethrown by get() here.
  post([&] {
    try {
      task();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  finished.get();
}

bool TaskQueue::waitForTask(double seconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  return arrived_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return !tasks_.empty(); });
}

void TaskQueue::setOwnerThread(std::thread::id id) {
  std::lock_guard<std::mutex> lock(mutex_);
  owner_ = id;
  ownerSet_ = true;
}

bool TaskQueue::isOwnerThread() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ownerSet_ && owner_ == std::this_thread::get_id();
}

size_t TaskQueue::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tasks_.size();
}

TaskQueue& mainQueue() {
  static TaskQueue queue;
  return queue;
}

}  // namespace platform
