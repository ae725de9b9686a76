/*
 * Builds menu items that append their selection, unselection, optional activation and optional
 * destruction to a log the test owns. The block given to initWithBlock logs "<name> action".
 */
#include "support/RecordingMenuItem.h"

namespace testsupport {

platform::Ptr<RecordingMenuItem> RecordingMenuItem::item(std::vector<std::string>* log, const std::string& name,
                                                         CGPoint position, CGSize size) {
  auto item = platform::makeObject<RecordingMenuItem>();
  item->log_ = log;
  item->name = name;
  // The block captures log and name by value, so it keeps logging under the name given here even
  // if the name field changes later.
  item->initWithBlock([log, name](platform::Object*) { log->push_back(name + " action"); });
  item->setPosition(position);
  item->setContentSize(size);
  return item;
}

void RecordingMenuItem::selected() {
  CCMenuItem::selected();
  log_->push_back(name + " selected");
}

void RecordingMenuItem::unselected() {
  CCMenuItem::unselected();
  log_->push_back(name + " unselected");
}

void RecordingMenuItem::activate() {
  // Logging before the base call puts "activate" ahead of anything the base activation causes.
  if (reportsActivate) log_->push_back(name + " activate");
  CCMenuItem::activate();
}

RecordingMenuItem::~RecordingMenuItem() {
  if (reportsEnd) log_->push_back(name + " gone");
}

OBJECT_DEFINE_CLASS(RecordingMenuItem, CCMenuItem)

}  // namespace testsupport
