#pragma once
// The construction context that a screen-kit layer hands, by value, to each of
// its control creators. Nothing in it is owned: the layer holds the menu, and
// the screen that owns the layer outlives it and is usually both handlers.

#include <string>

namespace platform {
class Object;
}
class BalsamiqReaderDelegate;
class CCMenuEX;

struct BalsamiqCreateInfo {
  // The layer's one menu: every button and radio item of the layout goes in.
  CCMenuEX* menu = nullptr;
  // Receives the click methods "on%@Click:" (registered as click handlers);
  // the delegate of the radio groups and text fields when it is one.
  platform::Object* eventHandle = nullptr;
  // Receives the creation callbacks; may be null.
  BalsamiqReaderDelegate* createdHandle = nullptr;
  // Full path of the folder holding the layout file; image paths (`src`) are
  // relative to it.
  std::string layoutDirectory;
};
