#pragma once
// A plain touch layer (the standard delegate at priority 0 once touch is
// enabled) that writes "layer began" to a log the test owns for each touch
// that reaches it: what a menu in front of it leaves.

#include <string>
#include <vector>

#include "CCLayer.h"

namespace testsupport {

class RecordingTouchLayer : public CCLayer {
 public:
  OBJECT_DECLARE_CLASS(RecordingTouchLayer)

  // `log` outlives the layer.
  static platform::Ptr<RecordingTouchLayer> node(std::vector<std::string>* log);

  void ccTouchesBegan(const platform::TouchSet&, const platform::TouchEvent&) override;

 private:
  std::vector<std::string>* log_ = nullptr;  // not owned
};

}  // namespace testsupport
