#pragma once
// One achievement of the local player on the game network: its identifier,
// how far it is complete (0 to 100) and when it was last reported. It can be
// written into a keyed archive and read back, which is how the game-network
// helper keeps the reports that have not reached the network yet.

#include <string>

#include "platform/ClassInfo.h"
#include "platform/Coding.h"
#include "platform/Object.h"
#include "platform/Ptr.h"
#include "platform/Value.h"

namespace platform {

class GameAchievement : public Object, public Coding {
 public:
  OBJECT_DECLARE_CLASS(GameAchievement)

  static Ptr<GameAchievement> achievementWithIdentifier(const std::string& identifier);

  const std::string& identifier() const { return identifier_; }
  double percentComplete() const { return percentComplete_; }
  // Anything outside 0 to 100 (NaN included) is brought inside it.
  void setPercentComplete(double percent);
  bool isCompleted() const { return percentComplete_ >= 100.0; }
  Value::Date lastReportedDate() const { return lastReportedDate_; }
  void setLastReportedDate(Value::Date date) { lastReportedDate_ = date; }

  void encodeWithCoder(KeyedObjectArchiver& coder) const override;
  bool initWithCoder(KeyedObjectUnarchiver& coder) override;
  std::string description() const override;

 private:
  std::string identifier_;
  double percentComplete_ = 0;
  Value::Date lastReportedDate_;
};

}  // namespace platform
