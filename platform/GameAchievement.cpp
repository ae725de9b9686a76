/*
 * Creates achievements, keeps their percentage between 0 and 100, and writes them to and reads
 * them from a keyed archive under the keys identifier, percentComplete and lastReportedDate. The
 * unarchiver finds the class by the name registered during static initialization.
 */
#include "platform/GameAchievement.h"

#include <algorithm>
#include <cmath>

#include "platform/KeyedObjectArchiver.h"
#include "platform/KeyedObjectUnarchiver.h"
#include "platform/Log.h"

namespace platform {

OBJECT_DEFINE_CLASS(GameAchievement, Object)

namespace {
// The comma expression registers the decoder and then yields true, so a const bool can be
// initialized with it at static initialization.
const bool registered =
    (KeyedObjectUnarchiver::registerClass("GameAchievement", &KeyedObjectUnarchiver::decode<GameAchievement>), true);
}  // namespace

Ptr<GameAchievement> GameAchievement::achievementWithIdentifier(const std::string& identifier) {
  (void)registered;
  Ptr<GameAchievement> achievement = makeObject<GameAchievement>();
  achievement->identifier_ = identifier;
  return achievement;
}

void GameAchievement::setPercentComplete(double percent) {
  // NaN becomes 0; otherwise the value is clamped, so 150 becomes 100 and -5 becomes 0.
  percentComplete_ = std::isnan(percent) ? 0.0 : std::clamp(percent, 0.0, 100.0);
}

void GameAchievement::encodeWithCoder(KeyedObjectArchiver& coder) const {
  coder.encodeString(identifier_, "identifier");
  coder.encodeDouble(percentComplete_, "percentComplete");
  coder.encodeDouble(lastReportedDate_.secondsSince2001, "lastReportedDate");
}

bool GameAchievement::initWithCoder(KeyedObjectUnarchiver& coder) {
  auto identifier = coder.decodeStringForKey("identifier");
  // An archive without an identifier, or with an empty one, fails to decode.
  if (!identifier || identifier->empty()) {
    logLine("GameAchievement: an archived achievement has no identifier");
    return false;
  }
  identifier_ = *identifier;
  // Passing the value through the setter clamps a damaged archived percentage in the same way.
  setPercentComplete(coder.decodeDoubleForKey("percentComplete"));
  const double date = coder.decodeDoubleForKey("lastReportedDate");
  // A NaN or infinite archived date is read as 0.
  lastReportedDate_.secondsSince2001 = std::isfinite(date) ? date : 0.0;
  return true;
}

std::string GameAchievement::description() const {
  return format("<GameAchievement %s %.1f%%>", identifier_.c_str(), percentComplete_);
}

}  // namespace platform
