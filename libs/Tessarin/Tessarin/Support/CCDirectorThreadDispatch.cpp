/*
 * Runs a block on the thread that drains a platform::TaskQueue, through postAndWait when the
 * caller waits and post otherwise. The form with an object first packs the block and the object
 * into a CCObjectWith2Params holder, so both stay alive until the task has run, even after the
 * caller has returned and dropped its own references.
 */
#include "Support/CCDirectorThreadDispatch.h"

#include "ccMacros.h"

OBJECT_DEFINE_CLASS(CCObjectWith2Params, platform::Object)

CCObjectWith2Params::~CCObjectWith2Params() {
  CCLOG("deallocing %s", description().c_str());
  block_ = nullptr;
  param_.reset();
}

namespace CCThreadDispatch {

void executeBlock(const Block& block) {
  if (block) block();
}

void executeBlock2(CCObjectWith2Params* holder) {
  if (holder && holder->block()) holder->block()(holder->param());
}

void performBlock(platform::TaskQueue& thread, Block block, bool waitUntilDone) {
  // The task owns its copy of the block until it has run on the target thread.
  auto task = [block = std::move(block)] { executeBlock(block); };
  if (waitUntilDone)
    thread.postAndWait(std::move(task));
  else
    thread.post(std::move(task));
}

void performBlock(platform::TaskQueue& thread, CCObjectWith2Params::Block block, platform::Object* object,
                  bool waitUntilDone) {
  auto holder = platform::makeObject<CCObjectWith2Params>();
  holder->setBlock(std::move(block));
  holder->setParam(object);
  // The task captures the Ptr by value, so the holder, and through its param_ the object, lives
  // until the task itself is destroyed.
  auto task = [holder] { executeBlock2(holder.get()); };
  if (waitUntilDone)
    thread.postAndWait(std::move(task));
  else
    thread.post(std::move(task));
}

}  // namespace CCThreadDispatch
