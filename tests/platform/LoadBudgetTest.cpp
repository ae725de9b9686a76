/*
 * Tests a byte budget for one load. Charges go to the budget that is current on the calling
 * thread, and while none is open every charge is taken. A charge that does not fit is refused,
 * logged once with the item's and the budget's names, and marks the budget spent, so every later
 * charge fails too. Budgets opened inside one another are charged and refunded together, and a
 * handle passed to another thread lets that thread charge the same budget through a Scope.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/LoadBudget.h"
#include "tests/support/LogCapture.h"

using platform::LoadBudget;

TEST(LoadBudgetTest, WithoutAnOpenBudgetEveryChargeIsTaken) {
  EXPECT_EQ(LoadBudget::current(), nullptr);
  EXPECT_TRUE(LoadBudget::charge(uint64_t{1} << 62, "a picture of the package"));
  EXPECT_FALSE(LoadBudget::spent());
}

// 60 fits, then 60 + 41 = 101 passes the 100-byte limit. The refused 41 is not added, so used()
// stays 60.
TEST(LoadBudgetTest, ARefusedChargeSpendsTheBudgetForTheRestOfTheLoad) {
  testsupport::LogCapture log;
  LoadBudget budget("layout.bmml", 100);
  EXPECT_TRUE(LoadBudget::charge(60, "a.png"));
  EXPECT_FALSE(LoadBudget::charge(41, "b.png"));
  EXPECT_EQ(budget.used(), 60u);
  EXPECT_TRUE(LoadBudget::spent());
  // Spent: even what would still fit is refused, so the load stops growing.
  EXPECT_FALSE(LoadBudget::charge(1, "c.png"));
  EXPECT_EQ(log.countContaining("LoadBudget: b.png would take layout.bmml over the 100 bytes one load may cost"), 1);
  EXPECT_EQ(log.countContaining("LoadBudget:"), 1);
}

// The inner budget opens while the outer one is current. A charge counts against both, and a
// refusal by either undoes it in both.
TEST(LoadBudgetTest, NestedBudgetsAreChargedTogetherAndCloseInOrder) {
  testsupport::LogCapture log;
  LoadBudget outer("layout.bmml", 100);
  {
    LoadBudget inner("map.tmx", 1000);
    EXPECT_TRUE(LoadBudget::charge(70, "tiles"));
    EXPECT_EQ(inner.used(), 70u);
    EXPECT_EQ(outer.used(), 70u);
    // The outer budget refuses: the inner one gives its part back.
    EXPECT_FALSE(LoadBudget::charge(40, "more tiles"));
    EXPECT_EQ(inner.used(), 70u);
    EXPECT_FALSE(inner.handle()->spent);
    LoadBudget::refund(20);
    EXPECT_EQ(inner.used(), 50u);
    EXPECT_EQ(outer.used(), 50u);
  }
  // Closing the inner budget makes the outer one current again, and spent() now reports the outer
  // budget.
  EXPECT_EQ(LoadBudget::current(), outer.handle());
  EXPECT_TRUE(LoadBudget::spent());
  EXPECT_TRUE(log.contains("more tiles would take layout.bmml over"));
}

TEST(LoadBudgetTest, AnotherThreadChargesTheBudgetItWasHanded) {
  LoadBudget budget("more-games list", 100);
  bool first = false;
  bool second = true;
  // The new thread starts with no current budget. The Scope makes the handed budget current for
  // its lifetime, so 80 fits and the second 80 (total 160) is refused.
  std::thread worker([handle = budget.handle(), &first, &second] {
    EXPECT_EQ(LoadBudget::current(), nullptr);
    LoadBudget::Scope scope(handle);
    first = LoadBudget::charge(80, "icon 1");
    second = LoadBudget::charge(80, "icon 2");
  });
  worker.join();
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(budget.used(), 80u);
  EXPECT_TRUE(LoadBudget::spent());
}
