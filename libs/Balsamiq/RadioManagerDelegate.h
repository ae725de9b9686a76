#pragma once
// The radio callbacks of the screen that owns a layout: it may refuse a choice
// and is told the choice. The screen kit's reader delegate adopts this
// interface, so a screen answers these next to its creation callbacks; the
// layer hands its event handler to each radio group when that handler is one.
//
// Both methods are optional. A screen that does not override
// isValidItemSelected allows every choice; a screen that does not override
// onRadioItemSelected is not told, and then its groups show a choice without
// remembering it.

#include <string>

class CCMenuItem;

class RadioManagerDelegate {
 public:
  virtual ~RadioManagerDelegate() = default;

  // Whether the item under `radioKey` ("radio_" group "_" number) may become
  // the group's choice.
  virtual bool isValidItemSelected(const std::string& radioKey) {
    (void)radioKey;
    return true;
  }

  // The chosen item and its radio key (or "strat_color", see RadioManager).
  // Answers whether the screen takes this callback: true keeps the choice in
  // the user defaults; the default, false, stands for a screen without it.
  virtual bool onRadioItemSelected(CCMenuItem* item, const std::string& info) {
    (void)item;
    (void)info;
    return false;
  }
};
