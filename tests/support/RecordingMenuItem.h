#pragma once
// A menu item that writes what a menu does to it to a log the test owns, as
// "<name> selected", "<name> unselected", "<name> action" and, when asked,
// "<name> activate" (before the item's own activation) and "<name> gone" (when
// it is freed).

#include <string>
#include <vector>

#include "CCMenuItem.h"

namespace testsupport {

class RecordingMenuItem : public CCMenuItem {
 public:
  OBJECT_DECLARE_CLASS(RecordingMenuItem)

  // `position` is the item's centre in menu coordinates; `log` outlives the item.
  static platform::Ptr<RecordingMenuItem> item(std::vector<std::string>* log, const std::string& name, CGPoint position,
                                               CGSize size = CGSizeMake(40, 40));

  void selected() override;
  void unselected() override;
  void activate() override;

  std::string name;
  bool reportsActivate = false;
  bool reportsEnd = false;

 protected:
  ~RecordingMenuItem() override;

 private:
  std::vector<std::string>* log_ = nullptr;  // not owned
};

}  // namespace testsupport
