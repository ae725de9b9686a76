// The click monitor: a routed button's tap posts "OnClickEventNotification"
// once, before the button's stored action. The sender here answers the
// monitor as the screen kit's routed button does: its menu action is the
// monitor's "onClick:", and performTempSelector runs its stored action.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCMenu.h"
#include "CCMenuItem.h"
#include "ClickMonitor.h"
#include "LayerTestFixture.h"
#include "Support/CGPointExtension.h"
#include "platform/Assert.h"
#include "platform/NotificationCenter.h"

using platform::Ptr;

namespace {

std::vector<std::string> gOrder;

class RoutedItem : public CCMenuItem, public CCClickRoutedItem {
 public:
  OBJECT_DECLARE_CLASS(RoutedItem)

  static Ptr<RoutedItem> item(std::function<void()> stored) {
    auto item = platform::makeObject<RoutedItem>();
    item->initWithTarget(ClickMonitor::instance(), "onClick:");
    item->stored_ = std::move(stored);
    item->setContentSize(CGSizeMake(40, 40));
    return item;
  }
  void performTempSelector() override {
    if (stored_) stored_();
  }

 private:
  std::function<void()> stored_;
};

OBJECT_DEFINE_CLASS(RoutedItem, CCMenuItem)

class ClickMonitorTest : public layertest::DirectorSceneTest {
 protected:
  void SetUp() override {
    DirectorSceneTest::SetUp();
    gOrder.clear();
    platform::NotificationCenter::defaultCenter().addObserver(this, kOnClickEventNotification,
                                                              [](const platform::Notification& n) {
                                                                EXPECT_EQ(n.object, nullptr);
                                                                EXPECT_TRUE(n.userInfo.isNull());
                                                                gOrder.push_back("notification");
                                                              });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    DirectorSceneTest::TearDown();
  }
};

}  // namespace

TEST_F(ClickMonitorTest, RoutedTapPostsBeforeTheStoredAction) {
  EXPECT_EQ(ClickMonitor::instance(), ClickMonitor::instance());
  EXPECT_STREQ(kOnClickEventNotification, "OnClickEventNotification");

  Ptr<RoutedItem> routed = RoutedItem::item([] { gOrder.push_back("action"); });
  Ptr<CCMenu> menu = CCMenu::menuWithItems({routed.get()});
  scene->addChild(menu.get());
  run();
  touches->tap(160, 240);
  EXPECT_EQ(gOrder, (std::vector<std::string>{"notification", "action"}));

  // A routed button without a stored action still announces the click.
  gOrder.clear();
  Ptr<RoutedItem> empty = RoutedItem::item({});
  empty->activate();
  EXPECT_EQ(gOrder, std::vector<std::string>{"notification"});

  // An item that is not routed posts nothing.
  gOrder.clear();
  Ptr<CCMenuItem> plain = CCMenuItem::itemWithBlock([](platform::Object*) { gOrder.push_back("plain"); });
  plain->activate();
  EXPECT_EQ(gOrder, std::vector<std::string>{"plain"});

  // A sender that cannot run a stored action is a programming error, found
  // after the click was announced.
  gOrder.clear();
  Ptr<CCMenuItem> wrong = CCMenuItem::itemWithTarget(ClickMonitor::instance(), "onClick:");
  EXPECT_THROW(wrong->activate(), platform::AssertionFailure);
  EXPECT_EQ(gOrder, std::vector<std::string>{"notification"});
}
