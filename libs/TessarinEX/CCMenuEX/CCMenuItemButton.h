#pragma once
// CCMenuItemButton: the screen kit's button. An image item with
//  - an optional caption, a two-layer shadow label centred one point below
//    the button's middle, whose fill and shadow colours follow the state
//    (normal, pressed, disabled);
//  - an optional frame animation of its normal image: frames "name.png",
//    "name2.png", "name3.png"... shown 0.5 s each, a file with the first
//    preferred language before ".png" ("name2en.png") used when it exists;
//  - a routing factory whose buttons send their clicks through the click
//    monitor, so that "OnClickEventNotification" is posted before the real
//    action runs. Buttons made with the image-item factories call their target
//    directly and post nothing.

#include <string>

#include "CCLabelFX/CCShadowLabel.h"
#include "CCMenuItem.h"
#include "ClickMonitor.h"
#include "platform/LoadBudget.h"

class CCMenuItemButton : public CCMenuItemImage, public CCClickRoutedItem {
 public:
  OBJECT_DECLARE_CLASS(CCMenuItemButton)

  // The image-item factories, making buttons (an empty name means no such
  // image). Null when the normal image cannot be loaded; targets are not
  // retained.
  static platform::Ptr<CCMenuItemButton> itemWithNormalImage(const std::string& normal, const std::string& selected);
  static platform::Ptr<CCMenuItemButton> itemWithNormalImage(const std::string& normal, const std::string& selected,
                                                             platform::Object* target, const std::string& selector);
  static platform::Ptr<CCMenuItemButton> itemWithNormalImage(const std::string& normal, const std::string& selected,
                                                             const std::string& disabled);
  static platform::Ptr<CCMenuItemButton> itemWithNormalImage(const std::string& normal, const std::string& selected,
                                                             const std::string& disabled, platform::Object* target,
                                                             const std::string& selector);
  static platform::Ptr<CCMenuItemButton> itemWithNormalImage(const std::string& normal, const std::string& selected,
                                                             Block block);
  static platform::Ptr<CCMenuItemButton> itemWithNormalImage(const std::string& normal, const std::string& selected,
                                                             const std::string& disabled, Block block);

  // The routing factory: the button's menu action is the click monitor's
  // "onClick:", which announces the click and then sends `selector` (a
  // platform::Purpose::MenuAction method) to `target` (not retained) with the
  // button. Null when the normal image cannot be loaded.
  static platform::Ptr<CCMenuItemButton> itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                             platform::Object* target, const std::string& selector);

  // The stored target (not retained) and action of a routed button.
  void setTempTarget(platform::Object* target) { tempTarget_ = target; }
  void setTempAction(const std::string& selector) { tempAction_ = selector; }
  // Sends the stored action to the stored target with the button when the
  // target answers it; logs "selector run" in every case.
  void performTempSelector() override;

  // Gives the button a caption, replacing the one it had: the text in the
  // font, a shadow (0, -1) points from it, coloured as the state asks (the
  // disable colour from the start when the button is disabled). The disable
  // state keeps the normal shadow.
  bool initLabel(const std::string& text, const std::string& fontName, float fontSize, ccColor3B normalColor,
                 ccColor3B selectColor, ccColor3B disableColor, ccColor4B normalShadow, ccColor4B selectShadow);
  // The caption's text; empty without a caption.
  std::string text() const;
  // Without a caption only logs.
  void setText(const std::string& text);
  CCShadowLabel* label() const { return label_.get(); }
  // Only records the reference: the label is neither added as a child nor
  // coloured.
  void setLabel(CCShadowLabel* label) { label_ = label; }

  // The image item's, then the caption's colours of the new state.
  void selected() override;
  void unselected() override;
  // Recolours the caption even when the flag does not change.
  void setIsEnabled(bool enabled) override;

  // Starts the frame animation of the normal image: `frameCount` frames of
  // 0.5 s each, the first derived from `imagePath`, repeated until the normal
  // image is cleaned up. The action keeps the button alive until then. False
  // with a log line for a frame count outside 1 to kMaxAnimationFrames or a
  // normal image that is not a sprite. Calling it again adds a second
  // animation beside the first. The frames, read as they are first shown, are
  // charged to the load budget open when the animation was made (a layout's).
  bool CreateAni(int frameCount, const std::string& imagePath);
  // Shows the next frame (registered as "createAction" for call-backs).
  void createAction();

  static constexpr int kMaxAnimationFrames = 1000;

 protected:
  ~CCMenuItemButton() override = default;

 private:
  template <class... Args>
  static platform::Ptr<CCMenuItemButton> make(const Args&... args);
  // Sets the caption's colours; nothing without a caption.
  void colourLabel(ccColor3B color, ccColor4B shadow);

  ccColor3B labelNormalColor_{0, 0, 0};
  ccColor3B labelSelectColor_{0, 0, 0};
  ccColor3B labelDisableColor_{0, 0, 0};
  ccColor4B labelNormalShadow_{0, 0, 0, 0};
  ccColor4B labelSelectShadow_{0, 0, 0, 0};
  platform::Object* tempTarget_ = nullptr;  // not retained
  std::string tempAction_;
  int aniIndex_ = 0;
  int aniCount_ = 0;
  std::string imagePath_;
  // The budget of the load that made the animation, or null.
  platform::LoadBudget::Handle frameBudget_;
  // Kept (besides being a child) so that a caption that other code removes
  // from the button is never used after it is freed.
  platform::Ptr<CCShadowLabel> label_;
};
