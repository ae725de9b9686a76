// The GL configuration read from Mesa, its logging, and the parsing rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCConfiguration.h"
#include "platform/Log.h"
#include "support/GLTestFixture.h"
#include "support/LogCapture.h"

namespace {

using ConfigurationTest = testsupport::GLTestFixture;

}  // namespace

// The shared configuration may already exist from an earlier test in this process. Only the call
// that creates it reads GL and logs, so each expected line counts once when it is made here and
// zero times when it was made before. Comparing a second sharedConfiguration call with the first
// checks that the same object comes back.
TEST_F(ConfigurationTest, ReadsMesaOnceAndLogsWhatItFound) {
  const bool madeBefore = CCConfiguration::existingConfiguration() != nullptr;
  testsupport::LogCapture log;
  CCConfiguration* configuration = CCConfiguration::sharedConfiguration();
  EXPECT_EQ(CCConfiguration::sharedConfiguration(), configuration);
  const int once = madeBefore ? 0 : 1;
  EXPECT_EQ(log.count("Tessarin: OS version: 6.1 (0x06010000)"), once);
  EXPECT_EQ(log.count("Tessarin: GL supports PVRTC: NO"), once);
  EXPECT_EQ(log.count("Tessarin: GL supports BGRA8888 textures: YES"), once);
  EXPECT_EQ(log.count("Tessarin: GL supports NPOT textures: YES"), once);
  EXPECT_EQ(log.count("Tessarin: GL supports discard_framebuffer: YES"), once);
  EXPECT_EQ(log.count("Tessarin: GL_MAX_SAMPLES: 0"), once);
  EXPECT_EQ(log.count("Tessarin: compiled with Profiling Support: NO"), once);
  EXPECT_EQ(log.count("Tessarin: **** WARNING **** CC_ENABLE_GL_STATE_CACHE is disabled. To improve performance, "
                      "enable it by editing ccConfig"),
            once);
  // While the configuration is read, no captured line may report an OpenGL error.
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("OpenGL error"), std::string::npos) << line;

  // Mesa has no PVRTC and names BGRA8888 with EXT only.
  EXPECT_FALSE(configuration->supportsPVRTC());
  EXPECT_TRUE(configuration->supportsBGRA8888());
  EXPECT_TRUE(configuration->supportsNPOT());
  EXPECT_TRUE(configuration->supportsDiscardFramebuffer());
  EXPECT_FALSE(configuration->supportsShareableVAO());
  // The modelview stack depth is expected to be 0 here, not a positive limit.
  EXPECT_EQ(configuration->maxModelviewStackDepth(), 0);
  EXPECT_GE(configuration->maxTextureSize(), 2048);
  EXPECT_GE(configuration->maxTextureUnits(), 8);
  EXPECT_EQ(configuration->OSVersion(), 0x06010000u);
  EXPECT_TRUE(configuration->checkForGLExtension("GL_OES_rgb8_rgba8"));
  EXPECT_FALSE(configuration->checkForGLExtension("GL_OES_rgb8"));  // a prefix is not a match
}

// parseOSVersion puts each dot-separated number into one byte, with the major number in the top
// byte: "9.3.2" gives 0x09, 0x03, 0x02, 0x00. Numbers over 255 are not clipped. In "1.256", 256 in
// the second byte carries into the first: 0x01000000 + 0x01000000 = 0x02000000. In "1.2.3.4.5" the
// fifth number leaves the result at 0x01020304.
TEST(Configuration, ParsesVersionsAndExtensionLists) {
  EXPECT_EQ(CCConfiguration::parseOSVersion("9.3.2"), 0x09030200u);
  EXPECT_EQ(CCConfiguration::parseOSVersion("4.0"), 0x04000000u);
  EXPECT_EQ(CCConfiguration::parseOSVersion("3.2"), 0x03020000u);
  EXPECT_EQ(CCConfiguration::parseOSVersion("10.0"), 0x0A000000u);
  EXPECT_EQ(CCConfiguration::parseOSVersion("1.2.3.4.5"), 0x01020304u);
  EXPECT_EQ(CCConfiguration::parseOSVersion("1.256"), 0x02000000u);  // spills into the next byte

  // extensionListContains searches a space-separated list for whole names. "GL_APPLE_vertex_array"
  // is only the start of a listed name, so it is rejected. A null list contains nothing.
  const char* two = "GL_EXT_discard_framebuffer GL_APPLE_vertex_array_object";
  EXPECT_TRUE(CCConfiguration::extensionListContains(two, "GL_EXT_discard_framebuffer"));
  EXPECT_TRUE(CCConfiguration::extensionListContains(two, "GL_APPLE_vertex_array_object"));
  EXPECT_FALSE(CCConfiguration::extensionListContains(two, "GL_APPLE_vertex_array"));
  EXPECT_FALSE(CCConfiguration::extensionListContains(two, "GL_IMG_texture_compression_pvrtc"));
  EXPECT_FALSE(CCConfiguration::extensionListContains(nullptr, "GL_EXT_discard_framebuffer"));
}
