#pragma once
// RadioManager: one radio group of a screen built from a layout file. Of its
// items exactly one is shown selected, and the choice is remembered in the
// user defaults from one run to the next.
//
// Items are menu items that show a selected and an unselected look, each kept
// under its radio key: the layout control's name "radio_" group "_" number,
// numbered from 1 to 9. The remembered choice of a group is an integer under
// rememberedChoiceKey(group): the item number modulo 10, minus 1 (0 when
// absent), which is the item's position among the group's keys in sorted
// order.
//
// The delegate (the screen) may refuse a choice and is told the choice; see
// RadioManagerDelegate. Its callbacks may change or drop the group.

#include <cstdint>
#include <map>
#include <string>

#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

class CCMenuItem;
class RadioManagerDelegate;

class RadioManager : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(RadioManager)

  // An empty group.
  static platform::Ptr<RadioManager> manager();
  bool init();

  // Keeps the item under its radio key (replacing an item of the same key).
  void addItem(CCMenuItem* item, const std::string& radioKey);
  // Whether the item is one of the group's.
  bool isSubitem(const CCMenuItem* item) const;
  // Makes the item the choice, unless it is not the group's or the delegate
  // refuses it: the item is shown selected and every other unselected, the
  // delegate is told, and when it takes the callback the choice is stored.
  void selectItem(CCMenuItem* item);
  // The remembered choice of a group (0 when absent).
  int initSeleteItemIndex(const std::string& groupName) const;
  // Selects the remembered item, as a click would. A remembered value that is
  // not the position of one of the items (a value that no longer fits the
  // layout) selects nothing.
  void initSeleteItem();
  // Tells the delegate every item with the info "strat_color"; changes no look
  // and stores nothing.
  void stratColor();

  // Not owned.
  RadioManagerDelegate* delegate() const { return delegate_; }
  void setDelegate(RadioManagerDelegate* delegate) { delegate_ = delegate; }

  // Radio key -> item, sorted by key.
  const std::map<std::string, platform::Ptr<CCMenuItem>>& infoAndItemDic() const { return infoAndItemDic_; }

  // "%@%d%@": the executable name of the app package, the integer stored
  // under that name (0 when absent) and the group name.
  static std::string rememberedChoiceKey(const std::string& groupName);

 protected:
  ~RadioManager() override = default;

 private:
  // Tells the delegate the choice and stores it when the delegate takes it.
  void notifyAndRemember(CCMenuItem* item, const std::string& radioKey);

  std::map<std::string, platform::Ptr<CCMenuItem>> infoAndItemDic_;
  RadioManagerDelegate* delegate_ = nullptr;  // not owned
};
