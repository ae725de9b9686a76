/*
 * Runs operations on threads started lazily up to the limit, all sharing one mutex. addOperation
 * queues and wakes a worker, and workerLoop pops under the lock and runs the operation unlocked.
 * queued_ and running_ together decide when idle_ wakes waiters, and the destructor stops the
 * workers and joins them.
 */
#include "platform/OperationQueue.h"

#include <exception>

#include "platform/AutoreleasePool.h"
#include "platform/Log.h"

namespace platform {

OperationQueue::OperationQueue(size_t maxConcurrentOperationCount, std::string name)
    : maxConcurrent_(maxConcurrentOperationCount == 0 ? 1 : maxConcurrentOperationCount), name_(std::move(name)) {}

OperationQueue::~OperationQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A worker checks stopping_ only after relocking, so a running operation finishes before its
    // thread returns.
    stopping_ = true;
    queued_.clear();
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void OperationQueue::addOperation(Operation op) {
  std::lock_guard<std::mutex> lock(mutex_);
  queued_.push_back(std::move(op));
  // Start a worker lazily when none is idle and the limit allows one more.
  if (idleWorkers_ == 0 && workers_.size() < maxConcurrent_) workers_.emplace_back([this] { workerLoop(); });
  wake_.notify_one();
}

void OperationQueue::cancelAllOperations() {
  std::lock_guard<std::mutex> lock(mutex_);
  queued_.clear();
  // With nothing running no worker will notify, so waiters are woken here.
  if (running_ == 0) idle_.notify_all();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [&] { return queued_.empty() && running_ == 0; });
}

size_t OperationQueue::operationCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queued_.size() + running_;
}

void OperationQueue::workerLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // Counted while waiting so addOperation can tell whether another thread is needed.
    ++idleWorkers_;
    wake_.wait(lock, [&] { return stopping_ || !queued_.empty(); });
    --idleWorkers_;
    if (stopping_) return;
    Operation op = std::move(queued_.front());
    queued_.pop_front();
    ++running_;
    // Unlocked while the operation runs; running_ keeps operationCount and the idle test right
    // meanwhile.
    lock.unlock();
    try {
      // The pool is drained when the try block ends, or during unwinding when the operation
      // throws.
      AutoreleasePool pool;
      op();
    } catch (const std::exception& e) {
      // An operation's exception is a programming error; it must not take the
      // worker down silently, nor cross threads.
      logLine("OperationQueue " + name_ + ": operation threw: " + e.what());
    }
    lock.lock();
    --running_;
    if (queued_.empty() && running_ == 0) idle_.notify_all();
  }
}

}  // namespace platform
