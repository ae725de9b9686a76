#pragma once
// MoreGamesLayer: the More Games screen. A scrolling list of the family's
// other games lies between a background layout and a front layout that holds
// the title area and the Back button. While the screen is on stage the
// configuration client downloads the missing images of the games it shows
// and each one is shown as it arrives; leaving stops those downloads and
// detaches the list from the client.
//
// The list (MoreGamesButtonLayer) is the client's DownLoadLayerDelegate for
// the arriving images while the screen is on stage.

#include <cstdint>
#include <string>

#include "BalsamiqReaderDelegate.h"
#include "BoardGameBaseLayer.h"

class CCMenuItem;
class MoreGamesButtonLayer;

class MoreGamesLayer : public BoardGameBaseLayer, public BalsamiqReaderDelegate {
 public:
  OBJECT_DECLARE_CLASS(MoreGamesLayer)

  // The user-defaults key, with the executable name, that keeps Back inert
  // while it is not 0.
  static constexpr const char* kMoreGamesKeyFormat = "%@MoreGames";
  // The request number of the more-games image downloads.
  static constexpr int32_t kImageRequestNumber = 5000;

  // A new scene of the screen kit holding a new screen; null (logged) when
  // a layout cannot be built.
  static platform::Ptr<CCScene> scene();

  bool init() override;
  // Reads the saved more-games list and builds the list layer from it.
  void loadButtonDate();
  void onEnterTransitionDidFinish() override;
  void onExit() override;
  void onBackClick(CCMenuItem* sender);

  // Whether `point` lies strictly inside the rectangle spanned by the two
  // corners.
  static bool isRectInside(CGPoint point, CGPoint leftPoint, CGPoint rightPoint);

  MoreGamesButtonLayer* buttonLayer() const { return buttonLayer_.get(); }
  void setButtonLayer(MoreGamesButtonLayer* layer);

 protected:
  ~MoreGamesLayer() override;

 private:
  platform::Ptr<MoreGamesButtonLayer> buttonLayer_;
};
