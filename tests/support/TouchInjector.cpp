/*
 * A tap is a began followed by an ended at the same point; a refused began returns null without
 * sending the ended.
 */
#include "support/TouchInjector.h"

namespace testsupport {

platform::Ptr<platform::Touch> TouchInjector::tap(float x, float y, int finger) {
  if (!began(x, y, finger)) return nullptr;
  return ended(x, y, finger);
}

}  // namespace testsupport
