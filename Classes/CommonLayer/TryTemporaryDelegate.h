#pragma once
// Adopted by whatever can save the game in progress as the suspended game
// when the app goes to the background (the Ludo turn controller).

class TryTemporaryDelegate {
 public:
  virtual ~TryTemporaryDelegate() = default;
  // Save the game in progress as the suspended game now.
  virtual void temporarySaveRequest() = 0;
};
