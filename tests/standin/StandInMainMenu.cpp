#include "standin/StandInMainMenu.h"

#include "CCDirector.h"

const platform::ClassInfo& StandInMainMenu::staticClass() {
  static platform::ClassInfo info("GameMainLayer", &CCLayerColor::staticClass(),
                                  &platform::detail::createObject<StandInMainMenu>);
  return info;
}
// Calling staticClass during static initialisation constructs the ClassInfo, so the registration
// is made before main runs.
[[maybe_unused]] static const platform::ClassInfo& standInRegistration = StandInMainMenu::staticClass();

bool StandInMainMenu::init() {
  const CGSize size = CCDirector::sharedDirector()->winSize();
  return CCLayerColor::initWithColor(kColor, size.width, size.height);
}
