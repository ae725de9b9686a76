// The Label, TextInput, Canvas and Icon controls of a layout: a shadow label,
// a padded text field, a web view and the loading spinner. Labels and spinners
// are nodes of the layer; text fields and web views lie over the GL view in
// its coordinates and are listed on the layer (addPlatformView).

#include <optional>
#include <string>

#include "BalsamiqControlData.h"
#include "BalsamiqLayerGlobals.h"
#include "BalsamiqLayoutConverter.h"
#include "BalsamiqReaderDelegate.h"
#include "CCBalsamiqLayer.h"
#include "CCDirector.h"
#include "CCLabelFX/CCShadowLabel.h"
#include "CCLoadingBar.h"
#include "Platforms/CCViewOverlay.h"
#include "Support/CGPointExtension.h"
#include "UIPaddingTextField.h"
#include "ccMacros.h"
#include "platform/Bundle.h"
#include "platform/UIWebView.h"

namespace {

// The spinner's file is built in createIcon as the common directory name from the globals, then
// this folder, then kSpinnerImage.
const char* const kSpinnerFolder = "/0-Common/";
const char* const kSpinnerImage = "loading-bar.png";
// kSpinnerCycle and kSpinnerLeaves are passed together to setBarDisplayCycle in createIcon.
constexpr float kSpinnerCycle = 1.0f;
constexpr int kSpinnerLeaves = 12;
// These are the two arguments of setPaddingLeft in createTextInput.
constexpr float kTextPaddingLeft = 5;
constexpr float kTextPaddingTop = 4;

// An absent property gives nullopt, while a present empty string stays a present empty string.
// Callers therefore see the difference between value_or fallbacks and an empty customID.
std::optional<std::string> optionalProperty(const BalsamiqControlData& control, const char* name) {
  const std::string* value = control.property(name);
  return value ? std::optional<std::string>(*value) : std::nullopt;
}

// The zOrder attribute goes through intValue. The result is the z order for addChild of labels and
// spinners in this file.
int zOrderOf(const BalsamiqControlData& control) {
  return BalsamiqLayoutConverter::intValue(control.attribute("zOrder"));
}

// The text a label shows: a usable translation from the custom data, else the
// string table's non-empty entry for its name, else its own text.
std::optional<std::string> labelText(const BalsamiqControlData& control, const BalsamiqResolveData& data,
                                     const std::optional<std::string>& name) {
  // Precedence, traced: text starts as the cleared own text, or nullopt when there is no "text"
  // property. A non-empty mulitLanguage replaces it. An empty but present mulitLanguage keeps the
  // own text and never asks the string table. With mulitLanguage "" and an entry for the name, the
  // own text is shown.
  std::optional<std::string> text;
  if (const std::string* own = control.property("text")) text = BalsamiqLayoutConverter::getClearText(*own);
  if (data.mulitLanguage) {
    if (!data.mulitLanguage->empty()) text = data.mulitLanguage;
  } else if (name) {
    std::optional<std::string> entry = platform::Bundle::mainBundle().localizedStringEntry(*name);
    if (entry && !entry->empty()) text = entry;
  }
  return text;
}

// The fill colour is chosen in order: the custom data colour, then the configured label colour
// when its alpha is non-zero, then the control's "color" property through getColor, else black. A
// zero alpha in the globals means none is configured.
ccColor3B labelFillColor(const BalsamiqControlData& control, const BalsamiqResolveData& data) {
  if (data.color) return ccc3FromString(&*data.color);
  const ccColor4B configured = CCBalsamiqLayer::globals().labelTextColor();
  if (configured.a != 0) return ccc3(configured.r, configured.g, configured.b);
  if (const std::string* color = control.property("color")) {
    return BalsamiqLayoutConverter::getColor(BalsamiqLayoutConverter::intValue(color));
  }
  return ccc3(0, 0, 0);
}

// A custom shadow colour is made fully opaque. Otherwise the configured colour is used when its
// alpha is non-zero. Otherwise the shadow is fully transparent black.
ccColor4B labelShadowColor(const BalsamiqResolveData& data) {
  if (data.shadowColor) {
    const ccColor3B color = ccc3FromString(&*data.shadowColor);
    return ccc4(color.r, color.g, color.b, 255);
  }
  const ccColor4B configured = CCBalsamiqLayer::globals().labelTextShadowColor();
  return configured.a != 0 ? configured : ccc4(0, 0, 0, 0);
}

// The engine position of the control's centre in the layer.
CGPoint midPosition(const CCBalsamiqLayer& layer, const BalsamiqControlData& control) {
  return BalsamiqLayoutConverter::getMidPosition(control, layer.sceneStartCoordinate(), layer.contentSize().height);
}

// The frame of a platform view over the GL view: the control's top-left corner
// in the layer (what the conversion gives with the centre anchor) in the GL
// view's coordinates, with the control's size. The layer's own position is not
// taken into account.
platform::Rect platformViewFrame(const CCBalsamiqLayer& layer, const BalsamiqControlData& control) {
  const CGSize size = BalsamiqLayoutConverter::getBalsamiqControlSize(control);
  const CGPoint topLeft = BalsamiqLayoutConverter::convertToMidPosition(
      BalsamiqLayoutConverter::getBalsamiqControlPosition(control), size, ccp(0.5f, 0.5f), layer.sceneStartCoordinate(),
      layer.contentSize().height);
  // The top-left point is in engine coordinates; convertToUI maps it into the GL view's
  // coordinates, which the platform view frames use.
  const CGPoint origin = CCDirector::sharedDirector()->convertToUI(topLeft);
  return platformRectFromCGRect(CGRectMake(origin.x, origin.y, size.width, size.height));
}

}  // namespace

void CCBalsamiqLayer::createLabel(BalsamiqControlData* control, BalsamiqCreateInfo info) {
  // An absent customID becomes "" for the onFontSizeCreated callback and a placeholder for log
  // lines.
  const std::optional<std::string> name = optionalProperty(*control, "customID");
  const BalsamiqResolveData data = resolveCustomData(*control, info);
  const std::optional<std::string> text = labelText(*control, data, name);
  const std::string shownName = name.value_or("");
  const std::string logName = name.value_or("(no customID)");
  const char* const kLabelFault = "CCBalsamiqLayer#createLabel:byCreateInfo: label %s %s";
  // acceptControl logs and returns false. For a layout that is not downloaded it also asserts. A
  // label without a "text" property or any other text is skipped.
  if (!acceptControl(text.has_value(), platform::format(kLabelFault, logName.c_str(), "has no text"))) return;
  const ccColor3B fill = labelFillColor(*control, data);
  // textSize is the layout's size scaled by lableFontScale. It is reported to onFontSizeCreated
  // even when a custom size is drawn. Example: fontLocalizableSize 0, fontSize 18, textSize 14
  // gives a label drawn at 18, with 14 reported.
  const int textSize = BalsamiqLayoutConverter::getBalsamiqControlTextSize(*control, globals().lableFontScale());
  // The custom-data sizes are taken as given; only the layout's size is scaled.
  const int fontSize = data.fontLocalizableSize != 0 ? data.fontLocalizableSize
                       : data.fontSize != 0          ? data.fontSize
                                                     : textSize;
  const CGSize box = BalsamiqLayoutConverter::getBalsamiqControlSize(*control);
  // admitText charges the box's area to the layer's text pixel budget, and one text to its count,
  // before any texture is made.
  if (!admitText(*text, box, float(fontSize), "label " + logName)) return;
  platform::Ptr<CCShadowLabel> label = CCShadowLabel::labelWithString(
      *text, box, CCLabelHAlign(BalsamiqLayoutConverter::getBalsamiqControlAlign(*control)), globals().fontName(),
      float(fontSize), CGSizeMake(0, -1), labelShadowColor(data), fill);
  // labelWithString can return null; such a label is skipped through acceptControl.
  if (!acceptControl(label != nullptr, platform::format(kLabelFault, logName.c_str(), "cannot be drawn"))) return;
  label->setPosition(midPosition(*this, *control));
  // The centre anchor matches midPosition, which gives the control's centre.
  label->setAnchorPoint(ccp(0.5f, 0.5f));
  addChild(label.get(), zOrderOf(*control));
  // The callbacks run only after the label is in the layer.
  if (info.createdHandle) {
    info.createdHandle->onLabelCreated(label.get(), name);
    info.createdHandle->onFontSizeCreated(float(textSize), fill, shownName);
  }
}

void CCBalsamiqLayer::createTextInput(BalsamiqControlData* control, BalsamiqCreateInfo info) {
  const std::string* ownText = control->property("text");
  // A missing "text" property gives an empty field rather than a skipped control.
  const std::string text = ownText ? BalsamiqLayoutConverter::getClearText(*ownText) : std::string();
  const std::string name = optionalProperty(*control, "customID").value_or("(no customID)");
  // admitView charges the frame's pixel area to the view budget. It also counts the field as one
  // text, since admitPixels increments texts_.
  if (!admitView(BalsamiqLayoutConverter::getBalsamiqControlSize(*control), text, "text field " + name)) return;
  platform::Ptr<UIPaddingTextField> field = UIPaddingTextField::textFieldWithFrame(platformViewFrame(*this, *control));
  // A null field is skipped silently, without acceptControl.
  if (!field) return;
  field->setPaddingLeft(kTextPaddingLeft, kTextPaddingTop);
  field->setText(text);
  field->setTextColor(BalsamiqLayoutConverter::getUIColor(globals().textInputColor(), 1.0f));
  field->setTextAlignment(platform::TextAlignment(BalsamiqLayoutConverter::getBalsamiqControlAlign(*control)));
  field->setSystemFontOfSize(
      float(BalsamiqLayoutConverter::getBalsamiqControlTextSize(*control, globals().lableFontScale())));
  field->setBorderStyle(platform::UITextBorderStyle::None);
  field->setClearButtonMode(platform::UITextFieldViewMode::WhileEditing);
  // The field gets a delegate only when eventHandle implements UITextFieldDelegate; otherwise
  // dynamic_cast gives null.
  field->setDelegate(dynamic_cast<platform::UITextFieldDelegate*>(info.eventHandle));
  field->setReturnKeyType(platform::UIReturnKeyType::Done);
  field->setAutocorrectionType(platform::UITextAutocorrectionType::No);
  field->setAutocapitalizationType(platform::UITextAutocapitalizationType::Words);
  // addPlatformView puts the field on the GL view and records it, so onExit removes it.
  addPlatformView(field.get());
  // Unlike the log name, the callback gets nullopt when customID is absent.
  if (info.createdHandle) info.createdHandle->onTextInputCreated(field.get(), optionalProperty(*control, "customID"));
}

void CCBalsamiqLayer::createCanvas(BalsamiqControlData* control, BalsamiqCreateInfo info) {
  const std::string name = optionalProperty(*control, "customID").value_or("(no customID)");
  // An empty text still counts the web view as one text against kMaxTexts.
  if (!admitView(BalsamiqLayoutConverter::getBalsamiqControlSize(*control), std::string(), "web view " + name)) return;
  platform::Ptr<platform::UIWebView> webView =
      platform::UIWebView::webViewWithFrame(platformViewFrame(*this, *control));
  if (!webView) return;
  webView->setBackgroundColor(BalsamiqLayoutConverter::getUIBackgroundColor(*control));
  // The scroll view's edge shadows would draw over the layout around the page.
  for (const auto& sub : webView->scrollView()->subviews()) {
    // Matching is by class name and only among the scroll view's direct subviews.
    if (sub->classInfo()->name() == "UIImageView") sub->setHidden(true);
  }
  addPlatformView(webView.get());
  if (info.createdHandle) info.createdHandle->onWebViewCreated(webView.get(), optionalProperty(*control, "customID"));
}

void CCBalsamiqLayer::createIcon(BalsamiqControlData* control, BalsamiqCreateInfo info) {
  // An absent customID gives "" in the log line and in onLoadingBarCreated.
  const std::string name = optionalProperty(*control, "customID").value_or("");
  const std::string file = globals().balsamiqCommonDirName() + kSpinnerFolder + kSpinnerImage;
  platform::Ptr<CCLoadingBar> spinner = CCLoadingBar::spriteWithFile(file);
  // A missing spinner image is logged and the control skipped; a layout that is not downloaded
  // also asserts.
  if (!acceptControl(spinner != nullptr,
                     platform::format("CCBalsamiqLayer#createIcon:byCreateInfo: spinner %s has no image %s",
                                      name.c_str(), file.c_str()))) {
    return;
  }
  spinner->setBarDisplayCycle(kSpinnerCycle, kSpinnerLeaves);
  const CGSize size = BalsamiqLayoutConverter::getBalsamiqControlSize(*control);
  // Only the width is passed, and only when the image's size differs. Example: a 32x32 image in a
  // 48x48 control gives setBarSize(48).
  if (!CGSizeEqualToSize(spinner->contentSize(), size)) spinner->setBarSize(size.width);
  spinner->setPosition(midPosition(*this, *control));
  addChild(spinner.get(), zOrderOf(*control));
  if (info.createdHandle) info.createdHandle->onLoadingBarCreated(spinner.get(), name);
}
