// The device the game runs on: phone by default, tablet on request.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Device.h"
#include "platform/Paths.h"
#include "platform/Uuid.h"
#include "support/TempDir.h"

using platform::Device;
using platform::DeviceConfig;
using platform::UserInterfaceIdiom;

namespace {
// Restores the default configuration when the test ends, even one that stops at a failed
// assertion, so no later test inherits the tablet or the machine settings.
struct DeviceReset {
  ~DeviceReset() { Device::resetConfiguration(); }
};
}  // namespace

TEST(Device, PhoneByDefaultAndTabletWhenChosen) {
  DeviceReset reset;
  ::unsetenv("QUORVIN_DEVICE");
  // The environment variable is read when the configuration is reset, so each change to it is
  // followed by a reset.
  Device::resetConfiguration();
  // The idiom reads 0 for a phone and 1 for a tablet.
  EXPECT_EQ(platform::deviceUserInterfaceIdiom(), 0);
  EXPECT_EQ(Device::screenSize().width, 320);
  EXPECT_EQ(Device::screenSize().height, 480);
  EXPECT_EQ(Device::screenScale(), 2.0f);
  EXPECT_EQ(Device::systemVersion(), "6.1");
  EXPECT_EQ(Device::machineName(), "QuorvinPhone1,1");
  EXPECT_EQ(Device::model(), "Quorvin Desktop Phone");

  Device::configure(UserInterfaceIdiom::Pad);
  EXPECT_EQ(Device::userInterfaceIdiom(), UserInterfaceIdiom::Pad);
  EXPECT_EQ(platform::deviceUserInterfaceIdiom(), 1);
  EXPECT_EQ(Device::screenSize().width, 768);
  EXPECT_EQ(Device::screenSize().height, 1024);
  EXPECT_EQ(Device::machineName(), "QuorvinPad1,1");

  ::setenv("QUORVIN_DEVICE", "tablet", 1);
  Device::resetConfiguration();
  EXPECT_TRUE(Device::isTablet());
  ::unsetenv("QUORVIN_DEVICE");
  Device::resetConfiguration();
  EXPECT_FALSE(Device::isTablet());

  // Only the machine name and the system version are set; the device reports exactly these.
  DeviceConfig old;
  old.machineName = "iPhone3,1";
  old.systemVersion = "6.0";
  Device::configure(old);
  EXPECT_EQ(Device::machineName(), "iPhone3,1");
  EXPECT_EQ(Device::systemVersion(), "6.0");
}

TEST(Device, PreferredLanguagesFromTheLocaleVariables) {
  using V = std::vector<std::string>;
  // With no first argument, the language comes from the last; a C locale, or none at all, gives
  // English.
  EXPECT_EQ(Device::languagesFromEnvironment(nullptr, nullptr, nullptr, "en_US.UTF-8"), V{"en"});
  EXPECT_EQ(Device::languagesFromEnvironment(nullptr, nullptr, nullptr, nullptr), V{"en"});
  EXPECT_EQ(Device::languagesFromEnvironment(nullptr, nullptr, nullptr, "C.UTF-8"), V{"en"});
  // The first argument's colon-separated list comes first, followed by the last argument's
  // language.
  EXPECT_EQ(Device::languagesFromEnvironment("de_DE:fr", nullptr, nullptr, "en_GB.UTF-8"), (V{"de", "fr", "en"}));
  EXPECT_EQ(Device::languagesFromEnvironment("de", nullptr, nullptr, "C"), V{"en"});  // LANGUAGE ignored for C
  // The second argument takes precedence over the third and fourth, and an empty one is skipped.
  EXPECT_EQ(Device::languagesFromEnvironment(nullptr, "ja_JP", "fr_FR", "de_DE"), V{"ja"});
  EXPECT_EQ(Device::languagesFromEnvironment(nullptr, "", "fr_FR", "de_DE"), V{"fr"});
  // Region codes map to script or regional codes: zh_TW to zh-Hant, zh_CN to zh-Hans, pt_PT to
  // pt-PT and pt_BR to plain pt.
  EXPECT_EQ(Device::languagesFromEnvironment("zh_TW:zh_CN:pt_PT:pt_BR", nullptr, nullptr, "en_US"),
            (V{"zh-Hant", "zh-Hans", "pt-PT", "pt", "en"}));
  // Entries holding path characters are dropped, leaving only "en".
  EXPECT_EQ(Device::languagesFromEnvironment("../../etc:en", nullptr, nullptr, "x/y"), V{"en"});
}

TEST(Device, VendorIdentifierIsStablePerInstallation) {
  testsupport::ScopedAppHome home;
  const std::string first = Device::identifierForVendor();
  EXPECT_TRUE(platform::isUuidString(first));
  EXPECT_EQ(Device::identifierForVendor(), first);
  // A damaged file gives a new identifier, which is then kept.
  home.dir().write(platform::Paths::homeDirectory().substr(home.path().size() + 1) + "/Library/identifierForVendor",
                   "not a uuid");
  const std::string second = Device::identifierForVendor();
  EXPECT_TRUE(platform::isUuidString(second));
  EXPECT_NE(second, first);
  EXPECT_EQ(Device::identifierForVendor(), second);
}
