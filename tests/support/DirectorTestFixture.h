#pragma once
// The director on a headless screen, the retina phone's (320 x 480 points,
// 640 x 960 pixels) unless surfaceConfig() chooses another: the app's launch
// order (view at scale 1, the 2D projection, then retina), the log captured
// from the view's set-up to the tear-down, and every engine cache purged
// afterwards, since their textures die with this test's GL surface.

#include <optional>
#include <string>

#include "Platforms/CCDirectorIOS.h"
#include "Platforms/CCGLView.h"
#include "support/GLTestFixture.h"
#include "support/LogCapture.h"

namespace testsupport {

class DirectorTestFixture : public GLTestFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  bool logged(const std::string& line) const { return logCapture && logCapture->count(line) > 0; }

  CCDirectorIOS* director = nullptr;
  platform::Ptr<CCGLView> view;
  // Whether SetUp asks for the retina display, as the app does on a phone
  // (on a tablet it does not); set before SetUp.
  bool requestRetina = true;
  bool retina = false;  // what enableRetinaDisplay answered
  std::optional<LogCapture> logCapture;
};

}  // namespace testsupport
