/*
 * Holds the one process-wide RatingPrompt, made on first use.
 */
#include "platform/RatingPrompt.h"

namespace platform {

RatingPrompt& RatingPrompt::shared() {
  static RatingPrompt prompt;
  return prompt;
}

}  // namespace platform
