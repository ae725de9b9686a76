// The logo's device speed classes, by the hardware machine name's prefix.
#include <gtest/gtest.h>

#include "LogoLayer.h"

TEST(LogoLayerTest, SpeedClassComesFromTheMachineNamesPrefix) {
  const std::pair<const char*, int> cases[] = {
      {"iPod2,1", 0}, {"iPhone1,2", 0}, {"iPhone2,1", 0}, {"iPhone3,1", 1}, {"iPhone3,3", 1}, {"iPhone3,2", 2},
      {"iPad2,5", 1}, {"iPad1,1", 1},   {"iPod4,1", 1},   {"iPod3,1", 2},   {"", 2},          {"x86_64", 2},
  };
  for (const auto& [machine, level] : cases) EXPECT_EQ(LogoLayer::deviceLevelForMachine(machine), level) << machine;
}
