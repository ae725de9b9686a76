#pragma once
// The rate-this-app prompt. The desktop has no store to rate in: the prompt
// records what it was told and asked, and its conditions are never met, so it
// never shows itself. Main thread only.

namespace platform {

class RatingPrompt {
 public:
  static RatingPrompt& shared();

  // The app started (or came back); `canPrompt` says whether it may show itself now.
  void appLaunched(bool canPrompt) {
    (void)canPrompt;
    ++launches_;
  }
  // Something worth a rating happened; `canPrompt` as above.
  void userDidSignificantEvent(bool canPrompt) {
    (void)canPrompt;
    ++significantEvents_;
  }
  // Whether it would ask for a rating now: never on the desktop, unless a
  // test says otherwise.
  bool ratingConditionsHaveBeenMet() {
    ++questions_;
    return conditionsMet_;
  }
  void setConditionsMet(bool met) { conditionsMet_ = met; }

  int launches() const { return launches_; }
  int significantEvents() const { return significantEvents_; }
  int questions() const { return questions_; }
  // Back to nothing recorded (tests).
  void reset() {
    launches_ = significantEvents_ = questions_ = 0;
    conditionsMet_ = false;
  }

 private:
  int launches_ = 0;
  int significantEvents_ = 0;
  int questions_ = 0;
  bool conditionsMet_ = false;
};

}  // namespace platform
