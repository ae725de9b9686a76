// The Image control of a layout: a picture, a radio item, a switch or a
// button, chosen by the prefix of its `customID`.

#include "BalsamiqControlData.h"
#include "CCBalsamiqLayer.h"
#include "ccMacros.h"

void CCBalsamiqLayer::createImage(BalsamiqControlData* control, BalsamiqCreateInfo) {
  const std::string* name = control->property("customID");
  CCLOG("CCBalsamiqLayer#createImage:byCreateInfo: image controls are not built, %s passed over",
        name ? name->c_str() : "(no customID)");
}
