#pragma once
// Sending a block to another thread, usually the director's: vertex array
// objects that cannot be shared between contexts are made there, and the
// texture loader hands finished textures back through it. A thread is
// represented by the task queue it drains; the director's thread drains
// platform::mainQueue() once per run-loop iteration.

#include <functional>

#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"
#include "platform/TaskQueue.h"

// Carries a block together with the one object it is called with.
class CCObjectWith2Params : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCObjectWith2Params)
  using Block = std::function<void(platform::Object*)>;

  const Block& block() const { return block_; }
  void setBlock(Block block) { block_ = std::move(block); }
  platform::Object* param() const { return param_.get(); }
  void setParam(platform::Object* param) { param_ = param; }

 protected:
  // Logs "deallocing" with the description, then drops the block and the object.
  ~CCObjectWith2Params() override;

 private:
  Block block_;
  platform::Ptr<platform::Object> param_;
};

namespace CCThreadDispatch {

using Block = std::function<void()>;

// Runs `block` on the thread that drains `thread`. With waitUntilDone the
// caller blocks until the block has returned (sent from that thread itself,
// it runs at once); otherwise it returns at once and the block runs at the
// thread's next drain.
void performBlock(platform::TaskQueue& thread, Block block, bool waitUntilDone = false);
// The same with one object, kept alive until the block has run.
void performBlock(platform::TaskQueue& thread, CCObjectWith2Params::Block block, platform::Object* object,
                  bool waitUntilDone);

void executeBlock(const Block& block);
void executeBlock2(CCObjectWith2Params* holder);

// The director's thread.
inline platform::TaskQueue& directorThread() { return platform::mainQueue(); }

}  // namespace CCThreadDispatch
