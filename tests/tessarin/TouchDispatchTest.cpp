// Touch dispatch: priorities, claiming and swallowing, and registration
// changes made from inside a dispatch.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platforms/CCTouchDispatcher.h"
#include "platform/Assert.h"

namespace {

using platform::Ptr;
using platform::Touch;
using platform::TouchEvent;
using platform::TouchSet;

// Every delegate callback appends "name phase touches" here. SetUp clears it and take() drains it,
// so each expectation sees only the calls made since the last take.
std::vector<std::string> gCalls;
// Maps each touch to the name used in the log. Lookups go through std::map operator[], so a touch
// missing from the map is logged with an empty name and is inserted into the map.
std::map<const Touch*, std::string> gTouchNames;

// A targeted delegate that logs each call. Its began result (claims_) tells the dispatcher whether
// to claim the touch. The onBegan and onEnded hooks let a test re-enter the dispatcher from inside
// a dispatch.
class Targeted : public platform::Object, public CCTargetedTouchDelegate {
 public:
  // methods defaults to every selector bit. The noMoves case passes only the ended bit, and the
  // dispatcher then skips its moved and cancelled calls.
  Targeted(std::string name, bool claims = false, int methods = kCCTouchSelectorAllBits)
      : name_(std::move(name)), claims_(claims), methods_(methods) {}
  // The call is logged before the hook runs, so the log shows it even when the hook starts a
  // nested dispatch. The returned flag is the claim.
  bool ccTouchBegan(Touch* touch, const TouchEvent&) override {
    gCalls.push_back(name_ + " began " + touchName(touch));
    if (onBegan) onBegan(touch);
    return claims_;
  }
  void ccTouchMoved(Touch* touch, const TouchEvent&) override {
    gCalls.push_back(name_ + " moved " + touchName(touch));
  }
  void ccTouchEnded(Touch* touch, const TouchEvent&) override {
    gCalls.push_back(name_ + " ended " + touchName(touch));
    if (onEnded) onEnded(touch);
  }
  void ccTouchCancelled(Touch* touch, const TouchEvent&) override {
    gCalls.push_back(name_ + " cancelled " + touchName(touch));
  }
  // The dispatcher reads this mask to decide which of the calls after began it makes.
  int targetedTouchMethods() const override { return methods_; }

  static std::string touchName(Touch* touch) { return gTouchNames[touch]; }

  std::function<void(Touch*)> onBegan;
  std::function<void(Touch*)> onEnded;

 private:
  std::string name_;
  bool claims_;
  int methods_;
};

// A standard delegate that logs the phase and the name of every touch in the set it gets. lastSet
// keeps only the address of that set, so a test can tell the platform's own set from a copy the
// dispatcher made.
class Standard : public platform::Object, public CCStandardTouchDelegate {
 public:
  explicit Standard(std::string name) : name_(std::move(name)) {}
  void ccTouchesBegan(const TouchSet& touches, const TouchEvent&) override { record("began", touches); }
  void ccTouchesMoved(const TouchSet& touches, const TouchEvent&) override { record("moved", touches); }
  void ccTouchesEnded(const TouchSet& touches, const TouchEvent&) override { record("ended", touches); }
  void ccTouchesCancelled(const TouchSet& touches, const TouchEvent&) override { record("cancelled", touches); }
  const TouchSet* lastSet = nullptr;

 private:
  void record(const char* phase, const TouchSet& touches) {
    std::string call = name_ + " " + phase;
    for (const auto& t : touches) call += " " + gTouchNames[t.get()];
    gCalls.push_back(call);
    // The address is only compared by the tests, never read through, because the set may not
    // outlive the call.
    lastSet = &touches;
  }
  std::string name_;
};

class TouchDispatchTest : public ::testing::Test {
 protected:
  // Each test starts with a fresh dispatcher, two new touches and an empty log.
  void SetUp() override {
    gCalls.clear();
    dispatcher = platform::makeObject<CCTouchDispatcher>();
    t0 = platform::makeObject<Touch>();
    t1 = platform::makeObject<Touch>();
    gTouchNames = {{t0.get(), "t0"}, {t1.get(), "t1"}};
  }
  // Returns the log and leaves it empty.
  std::vector<std::string> take() { return std::exchange(gCalls, {}); }
  TouchSet set(std::initializer_list<Ptr<Touch>> touches) { return TouchSet(touches); }

  Ptr<CCTouchDispatcher> dispatcher;
  Ptr<Touch> t0, t1;
  TouchEvent event;
};

}  // namespace

// Lower priority values are served first. Among equal priorities, the handler added last comes
// first.
TEST_F(TouchDispatchTest, EqualPrioritiesServeTheHandlerAddedLastFirst) {
  auto a = platform::makeObject<Targeted>("zero");
  auto b = platform::makeObject<Targeted>("first-128");
  auto c = platform::makeObject<Targeted>("second-128");
  dispatcher->addTargetedDelegate(a.get(), 0, false);
  dispatcher->addTargetedDelegate(b.get(), -128, false);
  dispatcher->addTargetedDelegate(c.get(), -128, false);
  dispatcher->touchesBegan(set({t0}), event);
  // Worked order: c (-128, added last), then b (-128), then a (0).
  EXPECT_EQ(take(), (std::vector<std::string>{"second-128 began t0", "first-128 began t0", "zero began t0"}));

  // A new priority sorts the list again.
  dispatcher->setPriority(-200, a.get());
  dispatcher->touchesBegan(set({t0}), event);
  EXPECT_EQ(take().front(), "zero began t0");

  // Adding an already registered delegate asserts, even with a different priority and swallow
  // flag.
  EXPECT_THROW(dispatcher->addTargetedDelegate(a.get(), 5, true), platform::AssertionFailure);
  EXPECT_THROW(dispatcher->setPriority(1, nullptr), platform::AssertionFailure);
  auto stranger = platform::makeObject<Targeted>("stranger");
  EXPECT_THROW(dispatcher->setPriority(1, stranger.get()), platform::AssertionFailure);
  // Dispatching with index 4 asserts instead of picking a phase.
  EXPECT_THROW(dispatcher->touches(set({t0}), event, 4), platform::AssertionFailure);
}

TEST_F(TouchDispatchTest, ASwallowingClaimerHidesItsTouchFromEveryoneAfterIt) {
  auto swallower = platform::makeObject<Targeted>("menu", true);
  auto later = platform::makeObject<Targeted>("dice", false);
  auto layer = platform::makeObject<Standard>("layer");
  // The menu at -128 claims and swallows t0, so the dice at 0 and the layer never see its began.
  dispatcher->addTargetedDelegate(swallower.get(), -128, true);
  dispatcher->addTargetedDelegate(later.get(), 0, false);
  dispatcher->addStandardDelegate(layer.get(), 0);

  dispatcher->touchesBegan(set({t0}), event);
  EXPECT_EQ(take(), (std::vector<std::string>{"menu began t0"}));  // neither the dice nor the layer
  dispatcher->touchesMoved(set({t0}), event);
  EXPECT_EQ(take(), (std::vector<std::string>{"menu moved t0"}));
  dispatcher->touchesEnded(set({t0}), event);
  EXPECT_EQ(take(), (std::vector<std::string>{"menu ended t0"}));
  // Ending the touch drops the menu's claim.
  EXPECT_TRUE(static_cast<CCTargetedTouchHandler*>(dispatcher->findHandler(swallower.get()))->claimedTouches().empty());
  // After its end the touch belongs to nobody.
  dispatcher->touchesMoved(set({t0}), event);
  EXPECT_EQ(take(), (std::vector<std::string>{"layer moved t0"}));
}

TEST_F(TouchDispatchTest, SwallowedTouchesAreTakenOutOfTheStandardSet) {
  auto layer = platform::makeObject<Standard>("layer");
  // Claims only t0.
  class Picky : public Targeted {
   public:
    Touch* wanted = nullptr;
    Picky() : Targeted("picky") {}
    // Calls the base to log the began, then overrides its claim so that only the wanted touch is
    // claimed.
    bool ccTouchBegan(Touch* touch, const TouchEvent& e) override {
      Targeted::ccTouchBegan(touch, e);
      return touch == wanted;
    }
  };
  auto p = platform::makeObject<Picky>();
  p->wanted = t0.get();
  dispatcher->addTargetedDelegate(p.get(), -1, true);
  dispatcher->addStandardDelegate(layer.get(), 0);
  const TouchSet both = set({t0, t1});
  dispatcher->touchesBegan(both, event);
  auto calls = take();
  // Three calls: picky's began for each touch, then the layer's began for the single touch left
  // over.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2], "layer began t1");  // only t1 is left
  // Because picky swallowed t0, the layer gets a new set rather than the one passed in.
  EXPECT_NE(layer->lastSet, &both);       // a copy without the swallowed touch

  // With only standard handlers they get the platform's own set.
  dispatcher->removeDelegate(p.get());
  // With no targeted handler left, the set reaches the layer untouched, as the address check
  // shows.
  dispatcher->touchesMoved(both, event);
  EXPECT_EQ(take(), (std::vector<std::string>{"layer moved t0 t1"}));
  EXPECT_EQ(layer->lastSet, &both);
}

TEST_F(TouchDispatchTest, NonSwallowingClaimersShareATouchAndMissingMethodsKeepTheClaim) {
  auto scroll = platform::makeObject<Targeted>("scroll", true);
  auto noMoves = platform::makeObject<Targeted>("noMoves", true, kCCTouchSelectorEndedBit);
  // Neither handler swallows, and both claim, so scroll (-129) and then noMoves (0) both see
  // began.
  dispatcher->addTargetedDelegate(scroll.get(), -129, false);
  dispatcher->addTargetedDelegate(noMoves.get(), 0, false);
  dispatcher->touchesBegan(set({t0}), event);
  EXPECT_EQ(take(), (std::vector<std::string>{"scroll began t0", "noMoves began t0"}));
  // noMoves still claims t0 but has no moved bit, so only scroll is called.
  dispatcher->touchesMoved(set({t0}), event);
  EXPECT_EQ(take(), (std::vector<std::string>{"scroll moved t0"}));
  dispatcher->touchesCancelled(set({t0}), event);
  EXPECT_EQ(take(), (std::vector<std::string>{"scroll cancelled t0"}));  // noMoves has no cancel method
  // Even without a cancel method, cancelling releases noMoves' claim.
  EXPECT_TRUE(static_cast<CCTargetedTouchHandler*>(dispatcher->findHandler(noMoves.get()))->claimedTouches().empty());

  // Dispatching off drops events; a touch that began then is never claimed.
  dispatcher->setDispatchEvents(false);
  // This began is dropped entirely. So when t1 ends later, no handler claims it and nothing is
  // logged.
  dispatcher->touchesBegan(set({t1}), event);
  dispatcher->setDispatchEvents(true);
  dispatcher->touchesEnded(set({t1}), event);
  EXPECT_TRUE(take().empty());
}

TEST_F(TouchDispatchTest, ChangesMadeDuringADispatchApplyAfterIt) {
  auto self = platform::makeObject<Targeted>("self");
  auto added = platform::makeObject<Targeted>("added");
  auto addedAndRemoved = platform::makeObject<Targeted>("addedAndRemoved");
  auto layer = platform::makeObject<Standard>("layer");
  dispatcher->addTargetedDelegate(self.get(), 0, false);
  dispatcher->addStandardDelegate(layer.get(), 0);
  Targeted* selfRaw = self.get();
  // Once findHandler finds added, the hook returns at once. The queued changes are therefore not
  // made again.
  self->onBegan = [&](Touch*) {
    if (dispatcher->findHandler(added.get())) return;
    dispatcher->removeDelegate(selfRaw);
    dispatcher->addTargetedDelegate(added.get(), -5, false);
    dispatcher->addTargetedDelegate(addedAndRemoved.get(), -6, false);
    dispatcher->removeDelegate(addedAndRemoved.get());
    // During the dispatch the list still holds only self. Removals and additions wait until the
    // dispatch ends.
    EXPECT_EQ(dispatcher->targetedHandlers().size(), 1u);  // queued, not applied
  };
  // Only the dispatcher's registration holds self now. selfRaw is used below because self is null.
  self.reset();  // the registration keeps it alive
  dispatcher->touchesBegan(set({t0, t1}), event);
  // The delegate that removed itself still gets the rest of the dispatch; the
  // new one gets nothing of it.
  EXPECT_EQ(take(), (std::vector<std::string>{"self began t0", "self began t1", "layer began t0 t1"}));
  // After the dispatch self is gone, and the add and remove of addedAndRemoved cancel out, leaving
  // only added.
  ASSERT_EQ(dispatcher->targetedHandlers().size(), 1u);
  EXPECT_EQ(dispatcher->targetedHandlers()[0]->delegate(), added.get());
  EXPECT_EQ(dispatcher->findHandler(selfRaw), nullptr);

  // A remove-all in a dispatch comes after the queued additions.
  added->onBegan = [&](Touch*) {
    // The standard delegate is a temporary kept alive only by the queued registration. The
    // remove-all queued after it clears it along with added.
    dispatcher->addStandardDelegate(platform::makeObject<Standard>("late").get(), 3);
    dispatcher->removeAllDelegates();
  };
  dispatcher->touchesBegan(set({t0}), event);
  EXPECT_TRUE(dispatcher->targetedHandlers().empty());
  EXPECT_TRUE(dispatcher->standardHandlers().empty());
}

TEST_F(TouchDispatchTest, RemovedAndAddedAgainInOneDispatchStaysRegistered) {
  auto menu = platform::makeObject<Targeted>("menu", true);
  dispatcher->addTargetedDelegate(menu.get(), 0, true);
  // The hook clears itself first so it runs once. It then queues a remove and a re-add of the same
  // delegate.
  menu->onBegan = [&](Touch*) {
    menu->onBegan = nullptr;
    dispatcher->removeDelegate(menu.get());
    dispatcher->addTargetedDelegate(menu.get(), -128, true);
  };
  // The re-add does not trip the duplicate-registration assert, because the remove ahead of it is
  // queued.
  EXPECT_NO_THROW(dispatcher->touchesBegan(set({t0}), event));
  ASSERT_EQ(dispatcher->targetedHandlers().size(), 1u);
  EXPECT_EQ(dispatcher->targetedHandlers()[0]->priority(), -128);
  take();
  // The new registration starts without the old one's claims.
  dispatcher->touchesEnded(set({t0}), event);
  EXPECT_TRUE(take().empty());
}

TEST_F(TouchDispatchTest, ANestedDispatchLeavesTheOuterOneLocked) {
  // As the scroll layer does: cancel a touch for everyone else from inside a
  // began callback, then change registrations.
  auto scroll = platform::makeObject<Targeted>("scroll", true);
  auto button = platform::makeObject<Targeted>("button", true);
  auto newcomer = platform::makeObject<Targeted>("newcomer");
  // Both claim without swallowing. button (0) is asked before scroll (5).
  dispatcher->addTargetedDelegate(scroll.get(), 5, false);
  dispatcher->addTargetedDelegate(button.get(), 0, false);
  scroll->onBegan = [&](Touch* touch) {
    // The nested cancel reaches button, which already claims t0. It does not reach scroll, whose
    // began is still running and has not claimed yet.
    dispatcher->touchesCancelled(TouchSet{Ptr<Touch>(touch)}, event);
    // The outer dispatch is still running, so the dispatcher stays locked and the next two changes
    // are queued.
    EXPECT_TRUE(dispatcher->isLocked());
    dispatcher->addTargetedDelegate(newcomer.get(), -1, false);
    dispatcher->removeDelegate(button.get());
    EXPECT_EQ(dispatcher->targetedHandlers().size(), 2u);  // the outer walk's list is untouched
  };
  dispatcher->touchesBegan(set({t0}), event);
  EXPECT_EQ(take(), (std::vector<std::string>{"button began t0", "scroll began t0", "button cancelled t0"}));
  EXPECT_FALSE(dispatcher->isLocked());
  // Applied after the walk: newcomer (-1) is added ahead of scroll (5) and button is removed.
  ASSERT_EQ(dispatcher->targetedHandlers().size(), 2u);
  EXPECT_EQ(dispatcher->targetedHandlers()[0]->delegate(), newcomer.get());
  EXPECT_EQ(dispatcher->targetedHandlers()[1]->delegate(), scroll.get());
}

TEST_F(TouchDispatchTest, QueuedChangesReplayInTheOrderMade) {
  // Each case runs its steps from a callback of one dispatch, on a delegate
  // that was not registered before it; the result is the registration the
  // steps leave when run outside a dispatch (the priority, or none).
  const struct {
    const char* name;
    std::vector<std::string> steps;  // "add <priority>", "remove", "priority <priority>"
    std::optional<int> registeredAt;
  } cases[] = {
      {"add", {"add -5"}, -5},
      {"add, remove", {"add -5", "remove"}, std::nullopt},
      {"add, remove, add", {"add -5", "remove", "add -7"}, -7},
      {"add, remove, add, remove", {"add -5", "remove", "add -7", "remove"}, std::nullopt},
      {"add, new priority", {"add -5", "priority -9"}, -9},
      {"add, remove, add, new priority", {"add -5", "remove", "add -7", "priority 3"}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh dispatcher per case keeps the previous case's guest registration from leaking in.
    dispatcher = platform::makeObject<CCTouchDispatcher>();
    auto host = platform::makeObject<Targeted>("host");
    auto guest = platform::makeObject<Targeted>("guest");
    dispatcher->addTargetedDelegate(host.get(), 0, false);
    bool ran = false;
    host->onBegan = [&](Touch*) {
      // The ran flag limits the steps to the first began of the dispatch.
      if (std::exchange(ran, true)) return;
      for (const std::string& step : c.steps) {
        // "remove" has no blank, so its priority is 0 and is never used.
        const size_t blank = step.find(' ');
        const std::string verb = step.substr(0, blank);
        const int priority = blank == std::string::npos ? 0 : std::stoi(step.substr(blank + 1));
        if (verb == "add")
          dispatcher->addTargetedDelegate(guest.get(), priority, false);
        else if (verb == "remove")
          dispatcher->removeDelegate(guest.get());
        else
          dispatcher->setPriority(priority, guest.get());
      }
    };
    ASSERT_NO_THROW(dispatcher->touchesBegan(set({t0}), event));
    CCTouchHandler* handler = dispatcher->findHandler(guest.get());
    ASSERT_EQ(handler != nullptr, c.registeredAt.has_value());
    // The host is always registered, plus the guest when a registration survives. For "add -5,
    // remove, add -7, priority 3" the guest ends at 3.
    EXPECT_EQ(dispatcher->targetedHandlers().size(), handler ? 2u : 1u);
    if (handler) {
      EXPECT_EQ(handler->priority(), *c.registeredAt);
    }
    take();
  }
}

TEST_F(TouchDispatchTest, APriorityChangedDuringADispatchAppliesAfterIt) {
  // Both claim without swallowing. A (0) is asked before B (5).
  auto a = platform::makeObject<Targeted>("A", true);
  auto b = platform::makeObject<Targeted>("B", true);
  dispatcher->addTargetedDelegate(a.get(), 0, false);
  dispatcher->addTargetedDelegate(b.get(), 5, false);

  // Moving itself behind B while being asked: each is still asked once.
  a->onBegan = [&, moved = false](Touch*) mutable {
    if (std::exchange(moved, true)) return;
    // The move to 10 is queued, so this began still reaches A first and then B once. The next
    // began runs B (5) before A (10).
    dispatcher->setPriority(10, a.get());
  };
  dispatcher->touchesBegan(set({t0}), event);
  EXPECT_EQ(take(), (std::vector<std::string>{"A began t0", "B began t0"}));
  dispatcher->touchesBegan(set({t1}), event);
  EXPECT_EQ(take(), (std::vector<std::string>{"B began t1", "A began t1"}));

  // Moving itself ahead of B from its end: B still ends the touch and gives
  // up its claim.
  b->onEnded = [&, moved = false](Touch*) mutable {
    if (std::exchange(moved, true)) return;
    // Queued as well: this end still reaches B (5) before A (10). Afterwards B sits at 20, behind
    // A.
    dispatcher->setPriority(20, b.get());
  };
  dispatcher->touchesEnded(set({t0}), event);
  EXPECT_EQ(take(), (std::vector<std::string>{"B ended t0", "A ended t0"}));
  for (Targeted* delegate : {a.get(), b.get()}) {
    auto* handler = static_cast<CCTargetedTouchHandler*>(dispatcher->findHandler(delegate));
    // Each handler has let go of t0 but still claims t1 from the second began.
    EXPECT_EQ(handler->claimedTouches().size(), 1u);  // t1 only
  }
  EXPECT_EQ(dispatcher->targetedHandlers()[0]->delegate(), a.get());

  // Still asserted at once for a delegate that is nowhere.
  auto stranger = platform::makeObject<Targeted>("stranger");
  // A delegate registered nowhere is rejected straight away, even inside a dispatch, instead of
  // being queued.
  a->onBegan = [&](Touch*) { dispatcher->setPriority(1, stranger.get()); };
  EXPECT_THROW(dispatcher->touchesBegan(set({t0}), event), platform::AssertionFailure);
}
