// Instant actions: property changes and call-backs, by selector through the
// registry of named methods and by closure, run alone and inside sequences.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCActionManager.h"
#include "CCDirector.h"
#include "CCNode.h"
#include "Support/CGPointExtension.h"
#include "platform/Assert.h"

using platform::Object;
using platform::Ptr;

namespace {

// The object a call-back reaches by selector; records what it was given.
class CallbackReceiver : public Object {
 public:
  // The class registers with the platform registry, which is how a selector string is turned into
  // one of the methods below.
  OBJECT_DECLARE_CLASS(CallbackReceiver)
  void moveDone() { calls.push_back("moveDone"); }
  void nodeDone(CCNode* node) {
    calls.push_back("nodeDone");
    nodes.push_back(node);
  }
  void nodeAndData(CCNode* node, void* data) {
    calls.push_back("nodeAndData");
    nodes.push_back(node);
    datas.push_back(data);
  }
  void objectDone(Object* object) {
    calls.push_back("objectDone");
    objects.push_back(object);
  }
  // Not registered: no call-back can reach it.
  void hidden() { calls.push_back("hidden"); }

  // Each vector records in call order: the names of the methods called and, per method kind, the
  // arguments it received.
  std::vector<std::string> calls;
  std::vector<CCNode*> nodes;
  std::vector<void*> datas;
  std::vector<Object*> objects;
};

}  // namespace

// A trailing colon marks each argument a selector takes, for example nodeAndData:data: takes two;
// hidden is registered, but only as a click handler, which the selector test relies on.
OBJECT_DEFINE_CLASS(CallbackReceiver, Object, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::Callback, "moveDone", &CallbackReceiver::moveDone);
  c.addMethod(platform::Purpose::Callback, "nodeDone:", &CallbackReceiver::nodeDone);
  c.addMethod(platform::Purpose::Callback, "nodeAndData:data:", &CallbackReceiver::nodeAndData);
  c.addMethod(platform::Purpose::Callback, "objectDone:", &CallbackReceiver::objectDone);
  c.addMethod(platform::Purpose::ClickHandler, "hidden", &CallbackReceiver::hidden);
})

namespace {

// A call-back object that, when called, makes the action drop it (its only
// owner), then goes on using itself; it notes its calls and its destruction.
class DroppedReceiver : public Object {
 public:
  OBJECT_DECLARE_CLASS(DroppedReceiver)
  ~DroppedReceiver() override { events->push_back("destroyed"); }
  // Every call-back form ends in the same routine, so one test covers all four kinds of call
  // action.
  void done() { dropAndGoOn(); }
  void doneWithNode(CCNode*) { dropAndGoOn(); }
  void doneWithNodeAndData(CCNode*, void*) { dropAndGoOn(); }
  void doneWithObject(Object*) { dropAndGoOn(); }
  // Clearing the action's target drops the last reference; the test then expects the writes after
  // it to be recorded before "destroyed".
  void dropAndGoOn() {
    action->setTargetCallback(nullptr);
    name = "call returned";
    events->push_back(name);
  }

  // Both pointers are plain and set by the test after the object is made; the object owns neither.
  CCCallFunc* action = nullptr;
  std::vector<std::string>* events = nullptr;
  std::string name;
};

}  // namespace

OBJECT_DEFINE_CLASS(DroppedReceiver, Object, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::Callback, "done", &DroppedReceiver::done);
  c.addMethod(platform::Purpose::Callback, "doneWithNode:", &DroppedReceiver::doneWithNode);
  c.addMethod(platform::Purpose::Callback, "doneWithNode:data:", &DroppedReceiver::doneWithNodeAndData);
  c.addMethod(platform::Purpose::Callback, "doneWithObject:", &DroppedReceiver::doneWithObject);
})

namespace {

// Actions run on a private manager stepped by hand; TearDown removes them before releasing the
// node, then purges the shared director.
class ActionInstantTest : public ::testing::Test {
 protected:
  void TearDown() override {
    manager->removeAllActions();
    node.reset();
    CCDirector::purgeSharedDirector();
  }
  void run(CCAction* action) { manager->addAction(action, node.get(), false); }
  void frames(int n, ccTime dt) {
    for (int i = 0; i < n; ++i) manager->update(dt);
  }
  unsigned running() const { return manager->numberOfRunningActionsInTarget(node.get()); }

  Ptr<CCActionManager> manager = platform::makeObject<CCActionManager>();
  Ptr<CCNode> node = CCNode::node();
  Ptr<CallbackReceiver> receiver = platform::makeObject<CallbackReceiver>();
};

TEST_F(ActionInstantTest, LoneCallbackFiresOnTheNextStepOnceAndIsRemoved) {
  auto call = CCCallFunc::actionWithTarget(receiver.get(), "moveDone");
  // Two owners: the test's pointer and the action.
  EXPECT_EQ(receiver->retainCount(), 2u);  // held by the action
  run(call.get());
  EXPECT_TRUE(receiver->calls.empty());  // adding it calls nothing
  frames(1, 0.1f);
  EXPECT_EQ(receiver->calls, std::vector<std::string>{"moveDone"});
  EXPECT_EQ(running(), 0u);
  frames(2, 0.1f);
  EXPECT_EQ(receiver->calls.size(), 1u);
  call.reset();
  EXPECT_EQ(receiver->retainCount(), 1u);  // released with the action
}

TEST_F(ActionInstantTest, CallbackAfterAMoveFiresOnceWithTheNodeWhenTheSequenceEnds) {
  // The move lasts 0.5 seconds, so five steps of 0.1 show no call and the sixth ends the sequence.
  run(CCSequence::actions(
          {CCMoveTo::actionWithDuration(0.5f, ccp(50, 0)), CCCallFuncN::actionWithTarget(receiver.get(), "nodeDone:")})
          .get());
  for (int step = 0; step < 5; ++step) {
    frames(1, 0.1f);
    EXPECT_TRUE(receiver->calls.empty()) << step;
  }
  frames(1, 0.1f);  // t = 1
  EXPECT_EQ(receiver->calls, std::vector<std::string>{"nodeDone"});
  EXPECT_EQ(receiver->nodes, std::vector<CCNode*>{node.get()});
  EXPECT_EQ(node->position(), ccp(50, 0));
  EXPECT_EQ(running(), 0u);
  frames(3, 0.1f);
  EXPECT_EQ(receiver->calls.size(), 1u);

  // Updated again at its end (as an ease may do), the sequence skips the call.
  auto seq = CCSequence::actions(
      {CCMoveTo::actionWithDuration(0.5f, ccp(0, 0)), CCCallFunc::actionWithTarget(receiver.get(), "moveDone")});
  // Started and updated by hand, outside the manager; the second update at 1 must not call
  // moveDone a second time.
  seq->startWithTarget(node.get());
  seq->update(1);
  seq->update(1);
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"nodeDone", "moveDone"}));
}

TEST_F(ActionInstantTest, CallbacksWithDataAndObjectPassThemThroughAndCopiesShareThem) {
  int payload = 42;
  // The copy must carry the same data pointer; only the copy is run, and it still reaches the
  // receiver.
  auto nd = CCCallFuncND::actionWithTarget(receiver.get(), "nodeAndData:data:", &payload);
  auto ndCopy = platform::ptr_cast<CCCallFuncND>(nd->copy());
  ASSERT_TRUE(ndCopy);
  EXPECT_EQ(ndCopy->data(), &payload);
  run(ndCopy.get());

  Ptr<Object> thing = platform::makeObject<Object>();
  auto o = CCCallFuncO::actionWithTarget(receiver.get(), "objectDone:", thing.get());
  // The object action holds its object until it is released below.
  EXPECT_EQ(thing->retainCount(), 2u);
  run(o.get());
  frames(1, 0.1f);
  // Both actions were added before the single step, and they fire in the order they were added.
  const std::vector<std::string> expected = {"nodeAndData", "objectDone"};
  EXPECT_EQ(receiver->calls, expected);
  EXPECT_EQ(receiver->datas, std::vector<void*>{&payload});
  EXPECT_EQ(receiver->nodes, std::vector<CCNode*>{node.get()});
  EXPECT_EQ(receiver->objects, std::vector<Object*>{thing.get()});
  o.reset();
  EXPECT_EQ(thing->retainCount(), 1u);
}

// The receiver is made in an inner block, so once the block ends the action holds its only
// reference; payload and thing feed the data and object forms.
TEST_F(ActionInstantTest, CallbackObjectDroppedByItsOwnCallLivesUntilTheCallReturns) {
  int payload = 0;
  Ptr<Object> thing = platform::makeObject<Object>();
  using Make = Ptr<CCCallFunc> (*)(Object*, int*, Object*);
  const std::pair<const char*, Make> kinds[] = {
      {"CCCallFunc",
       [](Object* r, int*, Object*) -> Ptr<CCCallFunc> { return CCCallFunc::actionWithTarget(r, "done"); }},
      {"CCCallFuncN",
       [](Object* r, int*, Object*) -> Ptr<CCCallFunc> { return CCCallFuncN::actionWithTarget(r, "doneWithNode:"); }},
      {"CCCallFuncND",
       [](Object* r, int* data, Object*) -> Ptr<CCCallFunc> {
         return CCCallFuncND::actionWithTarget(r, "doneWithNode:data:", data);
       }},
      {"CCCallFuncO",
       [](Object* r, int*, Object* o) -> Ptr<CCCallFunc> {
         return CCCallFuncO::actionWithTarget(r, "doneWithObject:", o);
       }},
  };
  for (const auto& [name, make] : kinds) {
    SCOPED_TRACE(name);
    std::vector<std::string> events;
    Ptr<CCCallFunc> action;
    {
      auto dropped = platform::makeObject<DroppedReceiver>();
      dropped->events = &events;
      action = make(dropped.get(), &payload, thing.get());
      dropped->action = action.get();
    }
    run(action.get());
    frames(1, 0.1f);
    EXPECT_EQ(events, (std::vector<std::string>{"call returned", "destroyed"}));
    // After the call the action no longer has a target.
    EXPECT_EQ(action->targetCallback(), nullptr);
    EXPECT_EQ(running(), 0u);
  }
}

TEST_F(ActionInstantTest, SelectorsReachOnlyMethodsRegisteredForCallbacks) {
  // The data form resolves its method when it is made.
  EXPECT_THROW(CCCallFuncND::actionWithTarget(receiver.get(), "hidden", nullptr), platform::AssertionFailure);
  EXPECT_THROW(CCCallFuncND::actionWithTarget(receiver.get(), "noSuchMethod:data:", nullptr),
               platform::AssertionFailure);
  // The others fail when they call.
  auto call = CCCallFunc::actionWithTarget(receiver.get(), "hidden");
  call->startWithTarget(node.get());
  // The selector is resolved only on update, which raises before any method runs.
  EXPECT_THROW(call->update(1), platform::AssertionFailure);
  EXPECT_TRUE(receiver->calls.empty());
  // The description names the selector, which helps when a call fails.
  EXPECT_NE(call->description().find("| selector = hidden>"), std::string::npos);
}

// Each block form gets its matching argument; the copy of blockO must hand over the same object.
TEST_F(ActionInstantTest, BlocksGetNothingTheNodeOrTheirObject) {
  std::vector<std::string> got;
  Ptr<Object> thing = platform::makeObject<Object>();
  auto blockO =
      CCCallBlockO::actionWithBlock([&](Object* o) { got.push_back(o == thing.get() ? "object" : "?"); }, thing.get());
  run(CCSequence::actions(
          {CCCallBlock::actionWithBlock([&] { got.push_back("plain"); }),
           CCCallBlockN::actionWithBlock([&](CCNode* n) { got.push_back(n == node.get() ? "node" : "?"); }), blockO,
           platform::ptr_cast<CCFiniteTimeAction>(blockO->copy())})
          .get());
  // Two steps are expected to run all four instants of the sequence.
  frames(2, 0.1f);
  const std::vector<std::string> expected = {"plain", "node", "object", "object"};
  EXPECT_EQ(got, expected);
}

TEST_F(ActionInstantTest, PropertyChangesAndTheirReverses) {
  auto hide = CCHide::action();
  hide->startWithTarget(node.get());
  hide->update(1);
  EXPECT_FALSE(node->visible());
  // Hide reverses to Show, and Show back to Hide.
  auto show = hide->reverse();
  EXPECT_TRUE(show->isKindOfClass(CCShow::staticClass()));
  show->startWithTarget(node.get());
  show->update(1);
  EXPECT_TRUE(node->visible());
  EXPECT_TRUE(show->reverse()->isKindOfClass(CCHide::staticClass()));

  // The toggle and its reverse both run on the same step, so visibility flips twice and ends where
  // it began.
  auto toggle = CCToggleVisibility::action();
  run(toggle.get());
  run(toggle->reverse().get());
  frames(1, 0.1f);
  EXPECT_TRUE(node->visible());  // toggled twice

  auto place = CCPlace::actionWithPosition(ccp(3, 4));
  run(place->reverse().get());  // a copy
  frames(1, 0.1f);
  EXPECT_EQ(node->position(), ccp(3, 4));

  // Inside a repeat the instant runs exactly as often as asked.
  int calls = 0;
  // A repeat of an instant is expected to call the block exactly 3 times within two steps.
  run(CCRepeat::actionWithAction(CCCallBlock::actionWithBlock([&] { ++calls; }).get(), 3).get());
  frames(2, 0.1f);
  EXPECT_EQ(calls, 3);
}

}  // namespace
