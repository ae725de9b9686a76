#pragma once
// MoreGamesLayer: the More Games screen. A scrolling list of the family's
// other games lies between a background layout and a front layout that holds
// the title area and the Back button. While the screen is on stage the
// configuration client downloads the list's missing images and each one is
// shown as it arrives; leaving stops those downloads and detaches the list
// from the client.
//
// The list layer is made by class name ("MoreGamesButtonLayer"): a CCLayer
// that answers the callbacks "set_buttonInfo:" (the list's "MoreGame" array,
// a platform::Value) and "loadButtonInfo", and is the client's
// DownLoadLayerDelegate for the arriving images.

#include <cstdint>
#include <string>

#include "BalsamiqReaderDelegate.h"
#include "BoardGameBaseLayer.h"

class CCMenuItem;
class DownLoadLayerDelegate;

class MoreGamesLayer : public BoardGameBaseLayer, public BalsamiqReaderDelegate {
 public:
  OBJECT_DECLARE_CLASS(MoreGamesLayer)

  static constexpr const char* kButtonLayerClass = "MoreGamesButtonLayer";
  // The user-defaults key, with the executable name, that keeps Back inert
  // while it is not 0.
  static constexpr const char* kMoreGamesKeyFormat = "%@MoreGames";
  // The request number of the more-games image downloads.
  static constexpr int32_t kImageRequestNumber = 5000;

  // A new scene of the screen kit holding a new screen; null (logged) when
  // a layout cannot be built.
  static platform::Ptr<CCScene> scene();
  // The class the list layer is made from (tests put a stand-in of their own
  // in place); the default is kButtonLayerClass.
  static void setButtonLayerClassName(const std::string& name);

  bool init() override;
  // Reads the saved more-games list and builds the list layer from it.
  void loadButtonDate();
  void onEnterTransitionDidFinish() override;
  void onExit() override;
  void onBackClick(CCMenuItem* sender);

  // Whether `point` lies strictly inside the rectangle spanned by the two
  // corners.
  static bool isRectInside(CGPoint point, CGPoint leftPoint, CGPoint rightPoint);

  CCLayer* buttonLayer() const { return buttonLayer_.get(); }
  void setButtonLayer(CCLayer* layer) { buttonLayer_ = layer; }

 protected:
  ~MoreGamesLayer() override;

 private:
  DownLoadLayerDelegate* listDelegate() const;

  platform::Ptr<CCLayer> buttonLayer_;
};
