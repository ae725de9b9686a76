// Radio groups of sprite items: one item shows its selected look, the choice
// is kept in the user defaults under the executable name of the app package,
// the variant number and the group name, restored when the layout is built
// again, and refused when the screen says no.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CCMenuItem.h"
#include "CCSprite.h"
#include "RadioManager.h"
#include "RadioManagerDelegate.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "support/DirectorTestFixture.h"
#include "support/TempDir.h"

using platform::Ptr;

namespace {

// A screen that checks and takes radio choices.
class Screen : public RadioManagerDelegate {
 public:
  bool isValidItemSelected(const std::string& radioKey) override {
    asked.push_back(radioKey);
    return refused.count(radioKey) == 0;
  }
  bool onRadioItemSelected(CCMenuItem*, const std::string& info) override {
    told.push_back(info);
    if (afterTold) afterTold();
    return true;
  }

  std::set<std::string> refused;
  std::vector<std::string> asked;
  std::vector<std::string> told;
  std::function<void()> afterTold;
};

// A screen that only checks choices: it is never told one.
class CheckingScreen : public RadioManagerDelegate {
 public:
  bool isValidItemSelected(const std::string&) override { return true; }
};

// One group of sprite items; items are added in reverse key order, as a layout
// may list them.
struct Group {
  Group(const std::vector<std::string>& keys, RadioManagerDelegate* delegate) : manager(RadioManager::manager()) {
    manager->setDelegate(delegate);
    for (size_t i = 0; i < keys.size(); ++i) {
      items.push_back(CCMenuItemSprite::itemWithNormalSprite(CCSprite::node().get(), CCSprite::node().get()));
    }
    for (size_t i = keys.size(); i-- > 0;) manager->addItem(items[i].get(), keys[i]);
  }

  // "X" for an item showing its selected look, "-" for one showing its normal
  // look, in key order.
  std::string looks() const {
    std::string shown;
    for (const Ptr<CCMenuItemSprite>& item : items) {
      const bool pressed = item->selectedImage()->visible() && !item->normalImage()->visible();
      EXPECT_EQ(pressed, item->isSelected());
      shown += pressed ? "X" : "-";
    }
    return shown;
  }

  Ptr<RadioManager> manager;
  std::vector<Ptr<CCMenuItemSprite>> items;
};

const std::vector<std::string> kPlayer1 = {"radio_player1_1", "radio_player1_2", "radio_player1_3"};

// An app package whose executable is "Ludo", with user defaults of its own.
class RadioManagerTest : public testsupport::DirectorTestFixture {
 protected:
  void SetUp() override {
    DirectorTestFixture::SetUp();
    if (HasFatalFailure()) return;
    package.write("Info.plist",
                  "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                  "<key>CFBundleExecutable</key><string>Ludo</string></dict></plist>");
    platform::Bundle::overrideResourcePath(package.path());
  }
  void TearDown() override {
    platform::Bundle::overrideResourcePath("");
    DirectorTestFixture::TearDown();
  }

  static platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }
  static std::optional<int64_t> stored(const std::string& key) {
    const platform::Value value = defaults().objectForKey(key);
    if (value.isNull()) return std::nullopt;
    return value.integerValue();
  }

  testsupport::ScopedAppHome home;
  testsupport::TempDir package;
};

TEST_F(RadioManagerTest, ChoiceIsStoredUnderTheExecutableVariantAndGroup) {
  struct Case {
    std::optional<int> variant;  // the integer under the executable name
    std::vector<std::string> keys;
    size_t clicked;
    const char* key;
    int value;
    const char* looks;
  };
  const Case cases[] = {
      {std::nullopt, kPlayer1, 1, "Ludo0player1", 1, "-X-"},
      {3, {"radio_seat_1", "radio_seat_2"}, 0, "Ludo3seat", 0, "X-"},
      {std::nullopt, {"radio_big_10", "radio_big_12"}, 1, "Ludo0big", 1, "-X"},
      {std::nullopt, {"radio_big_10", "radio_big_12"}, 0, "Ludo0big", -1, "X-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + std::string(" by ") + c.keys[c.clicked]);
    if (c.variant) {
      defaults().setInteger(*c.variant, "Ludo");
    } else {
      defaults().removeObjectForKey("Ludo");
    }
    Screen screen;
    Group group(c.keys, &screen);
    group.manager->selectItem(group.items[c.clicked].get());
    EXPECT_EQ(group.looks(), c.looks);
    EXPECT_EQ(screen.asked, std::vector<std::string>{c.keys[c.clicked]});
    EXPECT_EQ(screen.told, std::vector<std::string>{c.keys[c.clicked]});
    EXPECT_EQ(stored(c.key), c.value);
  }
}

TEST_F(RadioManagerTest, RememberedChoiceIsShownWhenTheLayoutIsBuiltAgain) {
  {
    Screen screen;
    Group group(kPlayer1, &screen);
    group.manager->selectItem(group.items[1].get());
  }
  // As after a restart of the app.
  ASSERT_TRUE(defaults().synchronize());
  defaults().reloadFromDisk();

  Screen screen;
  Group group(kPlayer1, &screen);
  EXPECT_EQ(group.looks(), "---");
  EXPECT_EQ(group.manager->initSeleteItemIndex("player1"), 1);
  group.manager->initSeleteItem();
  EXPECT_EQ(group.looks(), "-X-");
  EXPECT_EQ(screen.told, std::vector<std::string>{"radio_player1_2"});

  // A later click moves the choice.
  group.manager->selectItem(group.items[2].get());
  EXPECT_EQ(group.looks(), "--X");
  EXPECT_EQ(stored("Ludo0player1"), 2);
}

TEST_F(RadioManagerTest, ScreenDecidesWhetherAChoiceIsTakenAndKept) {
  struct Case {
    const char* name;
    bool checkOnly;             // the screen checks choices but is not told them
    bool noScreen;              // the group has no delegate
    std::optional<int> before;  // remembered before the layout is built
    std::optional<size_t> clicked;
    const char* looks;
    std::optional<int64_t> after;
  };
  const Case cases[] = {
      {"refused click keeps the previous choice", false, false, 1, 2, "-X-", 1},
      {"refused remembered choice shows nothing", false, false, 2, std::nullopt, "---", 2},
      {"screen that only checks shows but keeps nothing", true, false, std::nullopt, 1, "-X-", std::nullopt},
      {"group without a screen shows but keeps nothing", false, true, std::nullopt, 1, "-X-", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    defaults().removeObjectForKey("Ludo0player1");
    if (c.before) defaults().setInteger(*c.before, "Ludo0player1");
    Screen screen;
    screen.refused = {"radio_player1_3"};
    CheckingScreen checking;
    RadioManagerDelegate* delegate = &screen;
    if (c.checkOnly) delegate = &checking;
    if (c.noScreen) delegate = nullptr;
    Group group(kPlayer1, delegate);
    group.manager->initSeleteItem();
    if (c.clicked) group.manager->selectItem(group.items[*c.clicked].get());
    EXPECT_EQ(group.looks(), c.looks);
    EXPECT_EQ(stored("Ludo0player1"), c.after);
    for (const std::string& info : screen.told) EXPECT_NE(info, "radio_player1_3");
  }
}

TEST_F(RadioManagerTest, RememberedValueOutsideTheGroupSelectsNothing) {
  const int64_t values[] = {-1, 3, 9, 4294967297LL, -4294967295LL};
  for (int64_t value : values) {
    SCOPED_TRACE(value);
    defaults().setInteger(value, "Ludo0player1");
    logCapture->clear();
    Screen screen;
    Group group(kPlayer1, &screen);
    group.manager->initSeleteItem();
    EXPECT_EQ(group.looks(), "---");
    EXPECT_TRUE(screen.asked.empty());
    EXPECT_TRUE(screen.told.empty());
    EXPECT_EQ(stored("Ludo0player1"), value);
    EXPECT_TRUE(logCapture->contains("RadioManager#initSeleteItem remembered choice"));
  }
}

TEST_F(RadioManagerTest, ItemsOfAnotherGroupAreLeftAlone) {
  Screen screen;
  Group mine(kPlayer1, &screen);
  Group other({"radio_player2_1", "radio_player2_2"}, &screen);
  mine.manager->selectItem(other.items[1].get());
  mine.manager->selectItem(nullptr);
  EXPECT_EQ(mine.looks(), "---");
  EXPECT_TRUE(screen.asked.empty());
  EXPECT_FALSE(stored("Ludo0player2"));
  EXPECT_TRUE(mine.manager->isSubitem(mine.items[0].get()));
  EXPECT_FALSE(mine.manager->isSubitem(other.items[0].get()));

  // The colour pass tells every item and changes nothing.
  mine.manager->selectItem(mine.items[0].get());
  screen.told.clear();
  mine.manager->stratColor();
  EXPECT_EQ(screen.told, std::vector<std::string>(3, "strat_color"));
  EXPECT_EQ(mine.looks(), "X--");
  EXPECT_EQ(stored("Ludo0player1"), 0);
}

TEST_F(RadioManagerTest, ScreenMayDropTheGroupWhileBeingTold) {
  Screen screen;
  auto group = std::make_unique<Group>(kPlayer1, &screen);
  Ptr<CCMenuItemSprite> clicked = group->items[2];
  // The screen rebuilds its layout: the group and its items go.
  screen.afterTold = [&group] { group.reset(); };
  RadioManager* manager = group->manager.get();
  manager->selectItem(clicked.get());
  EXPECT_EQ(group, nullptr);
  EXPECT_TRUE(clicked->isSelected());
  EXPECT_EQ(stored("Ludo0player1"), 2);
}

}  // namespace
