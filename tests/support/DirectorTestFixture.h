#pragma once
// The director on a headless retina phone screen (320 x 480 points, 640 x 960
// pixels): the app's launch order (view at scale 1, the 2D projection, then
// retina), the log captured from the view's set-up to the tear-down, and every
// engine cache purged afterwards, since their textures die with this test's
// GL surface.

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
  bool retina = false;  // what enableRetinaDisplay answered
  std::optional<LogCapture> logCapture;
};

}  // namespace testsupport
