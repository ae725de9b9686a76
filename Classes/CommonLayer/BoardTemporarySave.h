#pragma once
// Passes the app's trip to the background on to the registered delegate (the
// Ludo turn controller, registered by the game screen), which saves the game
// in progress as the suspended game, and schedules and cancels the
// notification that reminds the user of an unfinished game.

#include "TryTemporaryDelegate.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"

class BoardTemporarySave : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(BoardTemporarySave)

  // Seconds from scheduling to the reminder's first firing.
  static constexpr double kReminderDelay = 86400.0;

  // The single instance, created on first use and never released.
  static BoardTemporarySave* instance();

  // Not retained: its owner sets it and clears it.
  void set_boardTemporaryDelegate(TryTemporaryDelegate* delegate) { _boardTemporaryDelegate = delegate; }
  TryTemporaryDelegate* boardTemporaryDelegate() const { return _boardTemporaryDelegate; }

  // The app went to the background: asks the delegate, if any, to save.
  void homeEventSave();
  // Schedules the reminder: one day from now, then weekly, badge 1, the
  // default sound, user info {"key": the executable name}.
  void openLocalPush();
  // Cancels every scheduled reminder whose user info "key" is the executable
  // name; other notifications stay.
  void closeLocalPush();

 private:
  TryTemporaryDelegate* _boardTemporaryDelegate = nullptr;  // not owned
};
