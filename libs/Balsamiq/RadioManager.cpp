/*
 * Holds one radio group's menu items in a map sorted by radio key; splitting a key at "_" gives
 * the group name and the item number. selectItem checks the chosen item with the delegate, marks
 * it selected and every other item unselected, then notifies. When the delegate accepts, the
 * choice is saved in user defaults, and initSeleteItem later reads it back to select that item
 * again. stratColor passes every item to the delegate with a fixed info string.
 */
#include "RadioManager.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "BalsamiqLayoutConverter.h"
#include "CCMenuItem.h"
#include "RadioManagerDelegate.h"
#include "ccMacros.h"
#include "platform/Bundle.h"
#include "platform/LogExcerpt.h"
#include "platform/UserDefaults.h"

OBJECT_DEFINE_CLASS(RadioManager, platform::Object)

namespace {

const char* const kStratColorInfo = "strat_color";

// Part `index` of a radio key split at "_" (0 "radio", 1 the group name,
// 2 the item number); empty when the key has fewer parts.
std::string radioKeyPart(const std::string& radioKey, size_t index) {
  // For example, "radio_color_3" with index 2 skips two separators and gives "3"; index 1 gives
  // "color".
  size_t start = 0;
  for (size_t part = 0; part < index; ++part) {
    const size_t separator = radioKey.find('_', start);
    if (separator == std::string::npos) return "";
    start = separator + 1;
  }
  const size_t end = radioKey.find('_', start);
  return radioKey.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// User defaults hold 64-bit integers, so clamping keeps out-of-range values from wrapping when
// they are narrowed to int.
int saturatedInt(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

}  // namespace

platform::Ptr<RadioManager> RadioManager::manager() {
  auto manager = platform::makeObject<RadioManager>();
  if (!manager->init()) return nullptr;
  return manager;
}

bool RadioManager::init() {
  infoAndItemDic_.clear();
  return true;
}

void RadioManager::addItem(CCMenuItem* item, const std::string& radioKey) {
  if (!item) {
    CCLOG("RadioManager#addItem no item for %s, passed over", platform::shownInLog(radioKey).c_str());
    return;
  }
  // A repeated key replaces the earlier item.
  infoAndItemDic_[radioKey] = item;
}

bool RadioManager::isSubitem(const CCMenuItem* item) const {
  return item && std::any_of(infoAndItemDic_.begin(), infoAndItemDic_.end(),
                             [item](const auto& entry) { return entry.second.get() == item; });
}

std::string RadioManager::rememberedChoiceKey(const std::string& groupName) {
  const std::string executable = platform::Bundle::mainBundle().executableName();
  const int64_t variant = platform::UserDefaults::standardUserDefaults().integerForKey(executable);
  // For example, executable "Game", stored variant 2 and group "color" give "Game2color", so each
  // variant keeps its own choice for each group.
  return executable + std::to_string(saturatedInt(variant)) + groupName;
}

void RadioManager::selectItem(CCMenuItem* item) {
  if (!isSubitem(item)) return;
  // The delegate's callbacks may drop the group or change its items: work on
  // what the group held when the click arrived.
  platform::Ptr<RadioManager> self(this);
  platform::Ptr<CCMenuItem> chosen(item);
  const std::vector<std::pair<std::string, platform::Ptr<CCMenuItem>>> entries(infoAndItemDic_.begin(),
                                                                               infoAndItemDic_.end());
  // Nothing changes if the delegate refuses any key under which the chosen item is listed.
  for (const auto& [radioKey, entry] : entries) {
    if (entry != chosen) continue;
    if (delegate_ && !delegate_->isValidItemSelected(radioKey)) return;
  }
  // Every item gets its visual state before any notification, so the delegate sees the whole group
  // settled.
  for (const auto& [radioKey, entry] : entries) {
    if (entry == chosen) {
      entry->selected();
    } else {
      entry->unselected();
    }
  }
  for (const auto& [radioKey, entry] : entries) {
    if (entry == chosen) notifyAndRemember(entry.get(), radioKey);
  }
}

void RadioManager::notifyAndRemember(CCMenuItem* item, const std::string& radioKey) {
  if (!delegate_ || !delegate_->onRadioItemSelected(item, radioKey)) return;
  const std::string number = radioKeyPart(radioKey, 2);
  // For example, "radio_color_3" gives 3 % 10 - 1 = 2, which initSeleteItem reads back as a
  // position in the sorted map.
  const int value = BalsamiqLayoutConverter::intValue(&number) % 10 - 1;
  platform::UserDefaults::standardUserDefaults().setInteger(value, rememberedChoiceKey(radioKeyPart(radioKey, 1)));
}

int RadioManager::initSeleteItemIndex(const std::string& groupName) const {
  return saturatedInt(platform::UserDefaults::standardUserDefaults().integerForKey(rememberedChoiceKey(groupName)));
}

void RadioManager::initSeleteItem() {
  if (infoAndItemDic_.empty()) return;
  // The dictionary keeps its keys sorted, so item 1 of the group comes first.
  const std::string groupName = radioKeyPart(infoAndItemDic_.begin()->first, 1);
  const int index = initSeleteItemIndex(groupName);
  // A negative or too large remembered value selects nothing instead of indexing past the map.
  if (index < 0 || static_cast<size_t>(index) >= infoAndItemDic_.size()) {
    CCLOG("RadioManager#initSeleteItem remembered choice %d of group %s is not one of its %zu items, nothing selected",
          index, platform::shownInLog(groupName).c_str(), infoAndItemDic_.size());
    return;
  }
  platform::Ptr<CCMenuItem> item = std::next(infoAndItemDic_.begin(), index)->second;
  selectItem(item.get());
}

void RadioManager::stratColor() {
  // The extra reference and the copied list keep the loop valid if a callback drops or edits the
  // group.
  platform::Ptr<RadioManager> self(this);
  std::vector<platform::Ptr<CCMenuItem>> items;
  for (const auto& entry : infoAndItemDic_) items.push_back(entry.second);
  for (const platform::Ptr<CCMenuItem>& item : items) {
    if (delegate_) delegate_->onRadioItemSelected(item.get(), kStratColorInfo);
  }
}
