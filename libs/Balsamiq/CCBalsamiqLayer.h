#pragma once
// CCBalsamiqLayer: one screen, or one pop-up, built entirely from one layout
// file. The factory finds the file through the layout index, sizes the layer
// from the mock-up's modal screen, centres the layout by its background image,
// makes one menu for all its buttons and hands every control to the creator
// registered for its type ("create%@:byCreateInfo:", the type being the
// control's `controlTypeID` after "com.balsamiq.mockups::"). A creator builds a
// node or a platform view and tells the creation handler about it; clicks go
// to the event handler's click handler "on%@Click:" named after the control.
//
// Only the five creators registered here (Image, Label, TextInput, Canvas,
// Icon) can be reached from a layout's type names, and only click handlers a
// screen registered (platform::Purpose::ClickHandler) from its control names.
//
// Layout faults: in the app's own layouts a control that names a missing click
// handler, or a malformed radio or switch name, is a programming error and
// asserts. A downloaded layout (one found through the house-ad folder) never
// ends the game: such a control is skipped with a log line (see acceptControl).
//
// The layer retains neither handler; the screen that owns it outlives it. Its
// platform views (text fields, web views) are taken off the screen when it
// leaves the scene and are not put back if it enters again. The class-wide
// state (layout folders, index, style configuration) is BalsamiqLayerGlobals;
// the class methods below forward to it. Main thread only.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BalsamiqCreateInfo.h"
#include "BalsamiqResolveData.h"
#include "CCLayer.h"
#include "CCMenuItem.h"
#include "platform/UIView.h"

class BalsamiqControlData;
class BalsamiqLayerGlobals;
class BalsamiqReaderDelegate;
class RadioManager;

class CCBalsamiqLayer : public CCLayer {
 public:
  OBJECT_DECLARE_CLASS(CCBalsamiqLayer)

  // The layer built from `fileName` (with extension, no folder), or null. On a
  // window 568 points high or wide the name's "-568.bmml" variant is built
  // instead when the index holds it. Always a CCBalsamiqLayer.
  static platform::Ptr<CCBalsamiqLayer> layerWithBalsamiqFile(const std::string& fileName,
                                                              platform::Object* eventHandle,
                                                              BalsamiqReaderDelegate* createdHandle);
  // The name the factory builds on a window of that size.
  static std::string balsamiqFileNameForWindow(const std::string& fileName, CGSize winSize);
  bool initWithBalsamiqFile(const std::string& fileName, platform::Object* eventHandle,
                            BalsamiqReaderDelegate* createdHandle);

  // Class-wide state, kept by BalsamiqLayerGlobals.
  static BalsamiqLayerGlobals& globals();
  static void setBalsamiqCommonDir(const std::string& name);
  static void setBalsamiqRootDir(const std::string& name);
  static void setBalsamiqConfigWithPropertyListFile(const std::string& name);
  static void setBalsamiqSelectDir(const std::string& name);
  static void deleteBalsamiqSelectDir();
  static void deleteAdDir(const std::string& path);
  static void setBalsamiqAdDir();
  static bool isExistBmmlFile(const std::string& fileName);
  // Full path of an indexed layout file, or nullopt.
  static std::optional<std::string> getBalsamiqFilePath(const std::string& fileName);

  // The control creators, registered as "create%@:byCreateInfo:"
  // (platform::Purpose::ControlCreator). Image controls (pictures, radio
  // items, switches, buttons) are built in CCBalsamiqLayer+Image.cpp; labels,
  // text inputs, web views and spinners in CCBalsamiqLayer+Controls.cpp.
  void createImage(BalsamiqControlData* control, BalsamiqCreateInfo info);
  void createLabel(BalsamiqControlData* control, BalsamiqCreateInfo info);
  void createTextInput(BalsamiqControlData* control, BalsamiqCreateInfo info);
  void createCanvas(BalsamiqControlData* control, BalsamiqCreateInfo info);
  void createIcon(BalsamiqControlData* control, BalsamiqCreateInfo info);

  // The click method of every radio item ("onRadioItemClick:", a menu
  // action): every radio group of the layer that holds the item selects it.
  void onRadioItemClick(CCMenuItem* item);
  // Enables the menu item ("setIsEnabled:", a callback): the delayed
  // enabling of buttons.
  void setIsEnabled(CCMenuItem* item);
  // Logs "test=%i"; a diagnostic with no other effect.
  void testmsgsend(int value);

  // --- What the creators build on.

  // Whether the layout file was found through the house-ad folder.
  bool isDownloadedLayout() const { return isDownloadedLayout_; }
  // A fault of one control. True when `condition` holds. Otherwise, in a
  // downloaded layout, logs the message with ", control skipped" and answers
  // false, and the creator skips the control; in the app's own layout it is
  // the assertion `message`.
  bool acceptControl(bool condition, const std::string& message) const;
  // The most bytes of text a label, caption or text field of a layout may
  // have: laying out and drawing a text costs time with its length (a 1.5 MB
  // text takes minutes); the app's own texts are under 100 bytes.
  static constexpr size_t kMaxTextBytes = 4096;
  // The most labels, captions, text fields and web views one layout may have:
  // each costs a third of a millisecond or more however small it is (the
  // app's largest layout has 11).
  static constexpr unsigned kMaxTexts = 512;
  // The most pixels of text the labels and captions of one layout may draw
  // together: four full retina phone screens. Each label draws its text and
  // its shadow into textures of its box (a full-screen label about 5.5 MB);
  // the app's largest layout uses about a quarter of this.
  static constexpr double kMaxTextPixels = 4.0 * 640 * 960;
  // The most pixels the text fields and web views of one layout may cover
  // together, four full retina phone screens: each is drawn into a texture of
  // its size over the GL view (1,000 full-screen views took 2.4 GB and 33 s to
  // show). The app's own layouts have at most one.
  static constexpr double kMaxViewPixels = 4.0 * 640 * 960;
  // Whether a text field or web view of `size` points (`what` names it in the
  // log) may show `text`: within kMaxTextBytes, kMaxTexts and what is left of
  // kMaxViewPixels, of which it then takes its share. Otherwise the control's
  // fault (acceptControl).
  bool admitView(CGSize size, const std::string& text, const std::string& what);
  // The same for a text drawn into textures in a box of `box` points at
  // `fontSize` (a box without area: sized to the text), against what is left
  // of kMaxTextPixels instead.
  bool admitText(const std::string& text, CGSize box, float fontSize, const std::string& what);
  // "on%@Click:" filled with a control name.
  static std::string clickSelector(const std::string& name);
  // The click handler of a control name: the selector when the event handler
  // registered it as a click handler. Otherwise the assertion
  // "BalsamiqXmlReader#createImage can't find handle %@ at %s", which in a
  // downloaded layout is a log line and nullopt (see acceptControl).
  std::optional<std::string> clickHandlerFor(platform::Object* eventHandle, const std::string& name) const;
  // The action of a menu item that calls the click handler `selector` of the
  // event handler (not retained) with the item, when it still answers it.
  static CCMenuItem::Block clickBlock(platform::Object* eventHandle, const std::string& selector);
  // The control's "customData" decoded by BalsamiqDataResolve with its
  // `customID` (empty when absent), the current language and the creation
  // handler, which may receive onLinkPathData / onAdmobIDData; all defaults
  // without custom data.
  static BalsamiqResolveData resolveCustomData(const BalsamiqControlData& control, const BalsamiqCreateInfo& info);
  // Adds a platform view over the director's GL view and lists it in
  // uiViewArray.
  void addPlatformView(platform::UIView* view);

  // Radio group name to its group.
  std::map<std::string, platform::Ptr<RadioManager>>& groupAndRadioDic() { return groupAndRadioDic_; }
  // The platform views the layer placed over the GL view, in creation order.
  const std::vector<platform::Ptr<platform::UIView>>& uiViewArray() const { return uiViewArray_; }
  // Offset added to every mock-up position: the centring offset of the
  // background image, (0, 0) without one.
  CGPoint sceneStartCoordinate() const { return sceneStartCoordinate_; }

  // Takes the platform views off the screen (they stay listed).
  void onExit() override;

 protected:
  ~CCBalsamiqLayer() override = default;

 private:
  // Hands the control to the creator of its type, when there is one.
  void createControl(BalsamiqControlData* control, const BalsamiqCreateInfo& info);
  // The groups as they are now: a group's callbacks may change the layer's.
  std::vector<platform::Ptr<RadioManager>> radioGroups() const;

  std::vector<platform::Ptr<platform::UIView>> uiViewArray_;
  std::map<std::string, platform::Ptr<RadioManager>> groupAndRadioDic_;
  CGPoint sceneStartCoordinate_ = CGPointZero;
  bool isDownloadedLayout_ = false;
  // Takes one of kMaxTexts and `pixels` of `*taken` (one of the pixel
  // budgets, `budget` in all) for `text`, or answers acceptControl's false.
  bool admitPixels(const std::string& text, double pixels, double* taken, double budget, const std::string& what);

  unsigned texts_ = 0;     // of kMaxTexts
  double textPixels_ = 0;  // of kMaxTextPixels
  double viewPixels_ = 0;  // of kMaxViewPixels
};
