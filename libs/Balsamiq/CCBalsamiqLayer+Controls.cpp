// The Label, TextInput, Canvas and Icon controls of a layout: a shadow label,
// a padded text field, a web view and the loading spinner.

#include "BalsamiqControlData.h"
#include "CCBalsamiqLayer.h"
#include "ccMacros.h"

namespace {

void passOver(const char* creator, const BalsamiqControlData& control) {
  const std::string* name = control.property("customID");
  CCLOG("CCBalsamiqLayer#%s controls of this type are not built, %s passed over", creator,
        name ? name->c_str() : "(no customID)");
}

}  // namespace

void CCBalsamiqLayer::createLabel(BalsamiqControlData* control, BalsamiqCreateInfo) {
  passOver("createLabel:byCreateInfo:", *control);
}

void CCBalsamiqLayer::createTextInput(BalsamiqControlData* control, BalsamiqCreateInfo) {
  passOver("createTextInput:byCreateInfo:", *control);
}

void CCBalsamiqLayer::createCanvas(BalsamiqControlData* control, BalsamiqCreateInfo) {
  passOver("createCanvas:byCreateInfo:", *control);
}

void CCBalsamiqLayer::createIcon(BalsamiqControlData* control, BalsamiqCreateInfo) {
  passOver("createIcon:byCreateInfo:", *control);
}
