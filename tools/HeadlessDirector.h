#pragma once
// The director on a headless 320 x 480-point surface at scale 2 (RGBA8, no
// depth), as the benchmarks and fuzz harnesses that draw need it: the surface
// made, the director's view set with a 2D projection and retina scale, and
// the director's queue owned by the calling thread.

#include <memory>

#include "Platforms/CCDirectorIOS.h"
#include "Platforms/CCGLView.h"
#include "platform/GLSurface.h"
#include "platform/Ptr.h"

namespace tools {

struct HeadlessDirector {
  std::unique_ptr<platform::GLSurface> surface;
  platform::Ptr<CCGLView> view;
  CCDirectorIOS* director = nullptr;
};

// Starts the shared director on a new headless surface; exits the process
// with a message when no headless GL surface can be made.
HeadlessDirector startHeadlessDirector();

}  // namespace tools
