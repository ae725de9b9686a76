// The scene-graph node: tree operations, drawing order, lifecycle, and the
// timers and actions that wait while a node is not running.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCActionInterval.h"
#include "CCActionManager.h"
#include "CCDirector.h"
#include "CCGrid.h"
#include "CCNode.h"
#include "CCScheduler.h"
#include "Support/CCArray.h"
#include "Support/kmGL.h"
#include "platform/Log.h"
#include "support/LogCapture.h"

using platform::Ptr;

namespace {

// A node that records what happens to it in a shared log.
class ProbeNode : public CCNode {
 public:
  // Registers ProbeNode with the platform class system; the definition below adds the "tick:"
  // callback, which is the name the timer test passes to schedule.
  OBJECT_DECLARE_CLASS(ProbeNode)

  static Ptr<ProbeNode> probe(std::vector<std::string>* log, std::string name) {
    // The node is made through create and only then given its log and name; a node whose log_
    // stays null records nothing.
    Ptr<ProbeNode> node = create<ProbeNode>();
    node->log_ = log;
    node->name_ = std::move(name);
    return node;
  }

  void draw() override { record("draw"); }
  // The base onEnter runs before the entry is recorded, so the children's enter lines land before
  // the node's own, giving the child-then-root order the lifecycle test expects.
  void onEnter() override {
    CCNode::onEnter();
    // The suffix appears only when a parent already runs, which tells a child added to a running
    // parent apart from one entering with its whole tree.
    record(std::string("enter") + (parent() && parent()->isRunning() ? " (parent running)" : ""));
  }
  void onEnterTransitionDidFinish() override {
    CCNode::onEnterTransitionDidFinish();
    record("enterDidFinish");
  }
  // Here the entry is recorded before the base call, the reverse of onEnter, so a node logs its
  // own exit messages before its children's.
  void onExitTransitionDidStart() override {
    record("exitWillStart");
    CCNode::onExitTransitionDidStart();
  }
  void onExit() override {
    record("exit");
    CCNode::onExit();
  }
  void cleanup() override {
    record("cleanup");
    CCNode::cleanup();
  }
  // The time step is ignored; only the fact that the timer fired is logged.
  void tick(ccTime) { record("tick"); }

 private:
  void record(const std::string& what) {
    if (log_) log_->push_back(name_ + " " + what);
  }

  std::vector<std::string>* log_ = nullptr;  // not owned
  std::string name_;
};

OBJECT_DEFINE_CLASS(ProbeNode, CCNode,
                    [](platform::ClassInfo& c) { c.addMethod(platform::Purpose::Callback, "tick:", &ProbeNode::tick); })

// A grid that records when the node's visit calls it.
class ProbeGrid : public CCGridBase {
 public:
  // The grid starts active, so the first visit already wraps the drawing in beforeDraw and
  // afterDraw.
  explicit ProbeGrid(std::vector<std::string>* log) : log_(log) { active_ = true; }
  void beforeDraw() override { log_->push_back("grid before"); }
  // Tag 1 is the tag the grid test gives its parent, so a call for any other node shows up as
  // "wrong target" in the log.
  void afterDraw(CCNode* target) override { log_->push_back(target->tag() == 1 ? "grid after" : "wrong target"); }
  // Off without re-applying the director's projection (there is no GL here).
  void switchOff() { active_ = false; }

 private:
  std::vector<std::string>* log_;  // not owned
};

class NodeTest : public ::testing::Test {
 protected:
  // Steps the shared director's scheduler by hand, one sixtieth of a second unless given, so
  // timers and actions advance only when a test calls this.
  void tick(ccTime dt = 1 / 60.0f) { CCDirector::sharedDirector()->scheduler()->update(dt); }
  std::vector<std::string> log;
};

}  // namespace

TEST_F(NodeTest, NewNodeDefaults) {
  Ptr<CCNode> node = CCNode::node();
  EXPECT_EQ(node->tag(), kCCNoTag);
  EXPECT_FLOAT_EQ(node->scale(), 1);
  EXPECT_EQ(node->anchorPoint(), CGPointZero);
  EXPECT_TRUE(node->visible());
  EXPECT_FALSE(node->isRunning());
  EXPECT_EQ(node->children(), nullptr);
  EXPECT_EQ(node->scheduler(), CCDirector::sharedDirector()->scheduler());
  EXPECT_EQ(node->actionManager(), CCDirector::sharedDirector()->actionManager());
  EXPECT_EQ(node->description(), platform::format("<CCNode = %p | Tag = -1>", static_cast<void*>(node.get())));
}

TEST_F(NodeTest, NegativeZChildrenDrawBeforeTheParentAndTiesKeepArrivalOrder) {
  Ptr<ProbeNode> parent = ProbeNode::probe(&log, "parent");
  Ptr<ProbeNode> first = ProbeNode::probe(&log, "first");
  Ptr<ProbeNode> behind = ProbeNode::probe(&log, "behind");
  Ptr<ProbeNode> second = ProbeNode::probe(&log, "second");
  // The arrival counter is global; each addChild stamps the current value and moves it on, so
  // first gets stamp, behind stamp + 1 and second stamp + 2.
  const uint32_t stamp = ccNodeArrivalCounter;
  parent->addChild(first.get(), 0);
  parent->addChild(behind.get(), -1);
  parent->addChild(second.get(), 0);
  EXPECT_EQ(first->orderOfArrival(), stamp);
  EXPECT_EQ(second->orderOfArrival(), stamp + 2);

  parent->visit();
  // The z -1 child draws before its parent's own draw, and the two z 0 children follow in the
  // order they were added.
  EXPECT_EQ(log, (std::vector<std::string>{"behind draw", "parent draw", "first draw", "second draw"}));
  // Drawn nodes carry stamp 0, so re-ordering one at the same z puts it last.
  EXPECT_EQ(first->orderOfArrival(), 0u);
  EXPECT_EQ(second->orderOfArrival(), 0u);
  first->setZOrder(0);
  log.clear();
  parent->visit();
  EXPECT_EQ(log, (std::vector<std::string>{"behind draw", "parent draw", "second draw", "first draw"}));
}

TEST_F(NodeTest, ActiveGridWrapsTheWholeSubtree) {
  Ptr<ProbeNode> parent = ProbeNode::probe(&log, "parent");
  parent->setTag(1);
  parent->addChild(ProbeNode::probe(&log, "child").get());
  // The grid shares the test's log, so its calls interleave with the nodes' draw entries.
  Ptr<ProbeGrid> grid = platform::makeObject<ProbeGrid>(&log);
  parent->setGrid(grid.get());
  parent->visit();
  EXPECT_EQ(log, (std::vector<std::string>{"grid before", "parent draw", "child draw", "grid after"}));
  // With active_ false the next visit makes neither grid call.
  grid->switchOff();
  log.clear();
  parent->visit();
  EXPECT_EQ(log, (std::vector<std::string>{"parent draw", "child draw"}));
}

TEST_F(NodeTest, InvisibleNodeDrawsNothingAndPushesNoMatrix) {
  Ptr<ProbeNode> parent = ProbeNode::probe(&log, "parent");
  parent->addChild(ProbeNode::probe(&log, "child").get());
  parent->setVisible(false);
  // The depth is taken first so that any matrix pushed and not popped during the visit would show
  // as a difference.
  const unsigned depth = kmGLStackDepth(KM_GL_MODELVIEW);
  parent->visit();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(kmGLStackDepth(KM_GL_MODELVIEW), depth);
}

TEST_F(NodeTest, ChildCanBeAddedOnlyOnceUntilItIsRemoved) {
  Ptr<CCNode> a = CCNode::node();
  Ptr<CCNode> b = CCNode::node();
  Ptr<CCNode> child = CCNode::node();
  a->addChild(child.get(), 0, 7);
  // The child still has parent a, so adding it to b fails an assertion rather than moving it.
  EXPECT_THROW(b->addChild(child.get()), platform::AssertionFailure);
  EXPECT_THROW(a->addChild(nullptr), platform::AssertionFailure);
  EXPECT_EQ(a->getChildByTag(7), child.get());
  // Removal clears the parent link but keeps the tag, so the child still reports 7 after it joins
  // b.
  a->removeChild(child.get(), true);
  EXPECT_EQ(child->parent(), nullptr);
  EXPECT_EQ(a->children()->count(), 0u);  // the array stays, empty
  b->addChild(child.get());
  EXPECT_EQ(child->parent(), b.get());
  EXPECT_EQ(child->tag(), 7);
}

TEST_F(NodeTest, TagLookupsAndRemovals) {
  Ptr<CCNode> parent = CCNode::node();
  Ptr<CCNode> one = CCNode::node();
  Ptr<CCNode> two = CCNode::node();
  parent->addChild(one.get(), 0, 3);
  // Both children share tag 3; the lookup returns the one added first.
  parent->addChild(two.get(), 0, 3);
  EXPECT_EQ(parent->getChildByTag(3), one.get());
  EXPECT_THROW(parent->getChildByTag(kCCNoTag), platform::AssertionFailure);
  EXPECT_THROW(parent->removeChildByTag(kCCNoTag, true), platform::AssertionFailure);

  {
    // The capture holds only for this block and sees the message with the "Tessarin: " prefix.
    testsupport::LogCapture log;
    parent->removeChildByTag(4, true);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Tessarin: removeChildByTag: child not found!"}));
  }
  EXPECT_EQ(parent->children()->count(), 2u);

  // Only the first child with the tag goes, so two is still found under 3.
  parent->removeChildByTag(3, true);
  EXPECT_EQ(parent->getChildByTag(3), two.get());
  parent->removeChild(one.get(), true);  // no longer a child: ignored
  parent->removeChild(nullptr, true);
  EXPECT_EQ(parent->children()->count(), 1u);
}

TEST_F(NodeTest, LifecycleReachesTheDeepestNodesFirstOnEnterAndLastOnExit) {
  Ptr<ProbeNode> root = ProbeNode::probe(&log, "root");
  Ptr<ProbeNode> child = ProbeNode::probe(&log, "child");
  root->addChild(child.get());
  // No director runs this tree, so the lifecycle calls are made by hand.
  root->onEnter();
  root->onEnterTransitionDidFinish();
  EXPECT_EQ(log,
            (std::vector<std::string>{"child enter", "root enter", "child enterDidFinish", "root enterDidFinish"}));
  EXPECT_TRUE(child->isRunning());

  // A child added to a running parent enters at once.
  log.clear();
  Ptr<ProbeNode> late = ProbeNode::probe(&log, "late");
  root->addChild(late.get());
  EXPECT_EQ(log, (std::vector<std::string>{"late enter (parent running)", "late enterDidFinish"}));

  // Removing from a running parent: exit messages, then cleanup when asked.
  log.clear();
  root->removeChild(late.get(), true);
  EXPECT_EQ(log, (std::vector<std::string>{"late exitWillStart", "late exit", "late cleanup"}));
  EXPECT_FALSE(late->isRunning());

  log.clear();
  // With cleanup false the child gets its exit messages but no cleanup entry.
  root->removeAllChildrenWithCleanup(false);
  EXPECT_EQ(log, (std::vector<std::string>{"child exitWillStart", "child exit"}));
  EXPECT_EQ(child->parent(), nullptr);
  // Balances the onEnter above, now that root has no children left.
  root->onExit();
}

TEST_F(NodeTest, TimersOfANodeRunOnlyWhileItIsRunning) {
  Ptr<ProbeNode> node = ProbeNode::probe(&log, "node");
  // The node is not running, so the timer is registered paused.
  node->schedule("tick:");
  tick();
  tick();
  EXPECT_TRUE(log.empty()) << "registered paused while the node is not running";

  node->onEnter();
  log.clear();
  tick();  // the first update of a timer only starts its clock
  tick();
  EXPECT_EQ(log, (std::vector<std::string>{"node tick"}));

  node->onExit();  // paused, still registered
  log.clear();
  tick();
  EXPECT_TRUE(log.empty());
  node->onEnter();
  log.clear();
  tick();
  EXPECT_EQ(log, (std::vector<std::string>{"node tick"}));

  log.clear();
  node->cleanup();  // removed for good
  tick();
  tick();
  // Only the cleanup call itself is logged; the two later ticks fire nothing.
  EXPECT_EQ(log, (std::vector<std::string>{"node cleanup"}));
  // Closes the onEnter made before the cleanup.
  node->onExit();
}

TEST_F(NodeTest, ScheduleRejectsANegativeIntervalAndAnEmptySelector) {
  Ptr<ProbeNode> node = ProbeNode::probe(&log, "node");
  // A negative interval and an empty selector each fail an assertion.
  EXPECT_THROW(node->schedule("tick:", -1), platform::AssertionFailure);
  EXPECT_THROW(node->schedule(""), platform::AssertionFailure);
  // Unscheduling an empty selector is accepted without an assertion.
  node->unschedule("");  // ignored
}

TEST_F(NodeTest, ActionOnANodeThatIsNotRunningWaitsForItsEnter) {
  Ptr<CCNode> parent = CCNode::node();
  Ptr<CCNode> node = CCNode::node();
  parent->addChild(node.get());
  Ptr<CCActionInterval> action = CCActionInterval::actionWithDuration(0.5f);
  // runAction hands back the action it was given.
  EXPECT_EQ(node->runAction(action.get()), action.get());
  EXPECT_THROW(node->runAction(nullptr), platform::AssertionFailure);
  EXPECT_EQ(node->numberOfRunningActions(), 1u);
  tick(0.1f);
  tick(0.1f);
  EXPECT_EQ(action->elapsed(), 0) << "registered paused: the node is not running";

  parent->onEnter();  // the child enters with its parent
  tick(0.1f);         // the first step only starts the clock
  tick(0.1f);
  // Two steps of 0.1 give 0.1 elapsed, because the first only starts the clock.
  EXPECT_FLOAT_EQ(action->elapsed(), 0.1f);

  parent->onExit();
  tick(0.1f);
  EXPECT_FLOAT_EQ(action->elapsed(), 0.1f) << "paused again while not running";

  // Cleaning up stops the node's actions for good.
  node->cleanup();
  // Cleanup removes the paused action as well, leaving the count at 0.
  EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(NodeTest, ActionTagShortcutsRejectTheNoTag) {
  Ptr<CCNode> node = CCNode::node();
  Ptr<CCActionInterval> action = CCActionInterval::actionWithDuration(1);
  action->setTag(5);
  node->runAction(action.get());
  // The tag set on the action is enough to find it through the node.
  EXPECT_EQ(node->getActionByTag(5), action.get());
  EXPECT_THROW(node->getActionByTag(kCCNoTag), platform::AssertionFailure);
  EXPECT_THROW(node->stopActionByTag(kCCNoTag), platform::AssertionFailure);
  // Stopping by tag removes the action from the node's count.
  node->stopActionByTag(5);
  EXPECT_EQ(node->numberOfRunningActions(), 0u);
}
