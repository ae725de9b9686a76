// Process entry of the desktop game. Replaced by the platform's application
// main loop once the platform layer's application service exists.
#include <exception>

#include "platform/AutoreleasePool.h"
#include "platform/Log.h"

int main() {
  try {
    platform::AutoreleasePool pool;
    return 0;
  } catch (const std::exception& e) {
    platform::logLine(e.what());
    return 1;
  }
}
