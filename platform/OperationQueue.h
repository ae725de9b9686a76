#pragma once
// A queue of operations run on worker threads of its own, at most
// `maxConcurrentOperationCount` at once (1 makes it serial, in order). Each
// operation runs inside its own autorelease pool. Results that the director's
// thread needs go back through platform::mainQueue().

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class OperationQueue {
 public:
  using Operation = std::function<void()>;

  explicit OperationQueue(size_t maxConcurrentOperationCount = 1, std::string name = "operations");
  // Lets running operations finish, drops the queued ones, joins the workers.
  ~OperationQueue();
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  void addOperation(Operation op);
  // Drops operations not yet started; running ones finish.
  void cancelAllOperations();
  void waitUntilAllOperationsAreFinished();
  // Queued plus running.
  size_t operationCount() const;
  size_t maxConcurrentOperationCount() const { return maxConcurrent_; }

 private:
  void workerLoop();

  const size_t maxConcurrent_;
  const std::string name_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Operation> queued_;
  std::vector<std::thread> workers_;
  size_t running_ = 0;
  size_t idleWorkers_ = 0;
  bool stopping_ = false;
};

}  // namespace platform
