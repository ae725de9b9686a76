/*
 * Creates a layer that appends "layer began" to the test's log for each began batch that reaches
 * it.
 */
#include "support/RecordingTouchLayer.h"

namespace testsupport {

platform::Ptr<RecordingTouchLayer> RecordingTouchLayer::node(std::vector<std::string>* log) {
  platform::Ptr<RecordingTouchLayer> layer = create<RecordingTouchLayer>();
  // If create returns null, no log is attached and null is returned.
  if (layer) layer->log_ = log;
  return layer;
}

void RecordingTouchLayer::ccTouchesBegan(const platform::TouchSet&, const platform::TouchEvent&) {
  log_->push_back("layer began");
}

OBJECT_DEFINE_CLASS(RecordingTouchLayer, CCLayer)

}  // namespace testsupport
