#pragma once
// GameHelpLayer: the help screen the game screen pushes over the running
// game. Its layout's web view "HelpCanvas" shows the game's help page from the
// app package, "UI-Common-<game key>/<game key><language>.html" in the user's
// preferred language, or "<game key>.html" when there is no such page; the
// back button pops the screen so that the game goes on.
//
// The game key is the executable name without a trailing "HD". The language
// code comes from the user defaults ("AppleLanguages"), so it is used in the
// file name only when it is made of letters, digits, '_' and '-'; any other
// code is refused and the page without language is shown.

#include <optional>
#include <string>

#include "BalsamiqReaderDelegate.h"
#include "BoardGameBaseLayer.h"

class CCMenuItem;

class GameHelpLayer : public BoardGameBaseLayer, public BalsamiqReaderDelegate {
 public:
  OBJECT_DECLARE_CLASS(GameHelpLayer)

  static constexpr const char* kCanvasName = "HelpCanvas";

  // A new scene holding a new help screen, or null when it cannot be built.
  static platform::Ptr<CCScene> scene();

  bool init() override;
  bool createHelpLayer();

  void onWebViewCreated(platform::UIWebView* webView, const std::optional<std::string>& name) override;
  void onBackClick(CCMenuItem* sender);

  // The executable name without a trailing "HD".
  static std::string gameKey();
  // The help page for the preferred language, else the page without
  // language; nullopt when neither exists.
  static std::optional<std::string> helpPagePath();

 protected:
  ~GameHelpLayer() override = default;
};
