/*
 * Builds the screen kit's button on top of the image item. The factories all go through one
 * template that initialises the image item. The routing factory points the menu action at the
 * click monitor and stores the real target and selector for performTempSelector. The caption
 * colours saved by initLabel are reapplied by selected, unselected and setIsEnabled. CreateAni
 * sets the animation state (frame index, frame count, base path and load budget) and starts a
 * repeating sequence. That sequence calls createAction every half second, and each call swaps the
 * normal sprite's texture for the next frame.
 */
#include "CCMenuEX/CCMenuItemButton.h"

#include <any>
#include <vector>

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCSprite.h"
#include "CCTextureCache.h"
#include "Support/CGPointExtension.h"
#include "ccMacros.h"
#include "platform/LogExcerpt.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"

// CreateAni hands this exact name to CCCallFunc, so the two names must stay the same or the frames
// never change.
OBJECT_DEFINE_CLASS(CCMenuItemButton, CCMenuItemImage, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::Callback, "createAction", &CCMenuItemButton::createAction);
})

namespace {

constexpr float kFrameSeconds = 0.5f;
// The caption's shadow, in points, on every device.
constexpr CGSize kCaptionShadowOffset{0, -1};

// `text` with every `from` replaced by `to`.
std::string replaceAll(const std::string& text, const std::string& from, const std::string& to) {
  // Worked example: replacing ".png" with "2.png" in "a.png" finds a match at 1, appends "a" and
  // then "2.png", and moves start to 5. No further match is found, so the empty tail is appended,
  // giving "a2.png".
  std::string result;
  size_t start = 0;
  for (size_t found; (found = text.find(from, start)) != std::string::npos; start = found + from.size()) {
    result.append(text, start, found - start).append(to);
  }
  return result.append(text, start, std::string::npos);
}

// The first preferred language, or empty.
std::string firstPreferredLanguage() {
  // A missing list, an empty list or a first entry that is not a string all give an empty result,
  // which turns off the localised lookup.
  const platform::Value::Array languages = platform::UserDefaults::standardUserDefaults().arrayForKey("AppleLanguages");
  return !languages.empty() && languages[0].isString() ? languages[0].asString() : std::string();
}

}  // namespace

// --- Creation

template <class... Args>
platform::Ptr<CCMenuItemButton> CCMenuItemButton::make(const Args&... args) {
  // Every argument pack must match one of the inherited initWithNormalImage overloads. A failed
  // init, for example a normal image that cannot be loaded, returns null rather than a half-built
  // button.
  auto button = platform::makeObject<CCMenuItemButton>();
  if (!button->initWithNormalImage(args...)) return nullptr;
  return button;
}

platform::Ptr<CCMenuItemButton> CCMenuItemButton::itemWithNormalImage(const std::string& normal,
                                                                      const std::string& selected) {
  return make(normal, selected, std::string(), Block{});
}

platform::Ptr<CCMenuItemButton> CCMenuItemButton::itemWithNormalImage(const std::string& normal,
                                                                      const std::string& selected,
                                                                      platform::Object* target,
                                                                      const std::string& selector) {
  return make(normal, selected, std::string(), target, selector);
}

platform::Ptr<CCMenuItemButton> CCMenuItemButton::itemWithNormalImage(const std::string& normal,
                                                                      const std::string& selected,
                                                                      const std::string& disabled) {
  return make(normal, selected, disabled, Block{});
}

platform::Ptr<CCMenuItemButton> CCMenuItemButton::itemWithNormalImage(const std::string& normal,
                                                                      const std::string& selected,
                                                                      const std::string& disabled,
                                                                      platform::Object* target,
                                                                      const std::string& selector) {
  return make(normal, selected, disabled, target, selector);
}

platform::Ptr<CCMenuItemButton> CCMenuItemButton::itemWithNormalImage(const std::string& normal,
                                                                      const std::string& selected, Block block) {
  return make(normal, selected, std::string(), block);
}

platform::Ptr<CCMenuItemButton> CCMenuItemButton::itemWithNormalImage(const std::string& normal,
                                                                      const std::string& selected,
                                                                      const std::string& disabled, Block block) {
  return make(normal, selected, disabled, block);
}

platform::Ptr<CCMenuItemButton> CCMenuItemButton::itemFromNormalImage(const std::string& normal,
                                                                      const std::string& selected,
                                                                      platform::Object* target,
                                                                      const std::string& selector) {
  // The menu action is the monitor's "onClick:", not the caller's selector. The caller's selector
  // and target are stored only after creation succeeds, and performTempSelector reads them when
  // the monitor calls back.
  platform::Ptr<CCMenuItemButton> button =
      itemWithNormalImage(normal, selected, std::string(), ClickMonitor::instance(), "onClick:");
  if (!button) return nullptr;
  button->setTempAction(selector);
  button->setTempTarget(target);
  return button;
}

// --- Routed clicks

void CCMenuItemButton::performTempSelector() {
  // The call is skipped when there is no target, no action, or a target that does not answer the
  // selector for MenuAction. The button is passed as a plain Object pointer.
  if (tempTarget_ && !tempAction_.empty() &&
      tempTarget_->respondsToSelector(tempAction_, platform::Purpose::MenuAction)) {
    tempTarget_->performSelector(tempAction_, platform::Purpose::MenuAction,
                                 {std::any(static_cast<platform::Object*>(this))});
  }
  CCLOG("selector run");
}

// --- Caption

bool CCMenuItemButton::initLabel(const std::string& text, const std::string& fontName, float fontSize,
                                 ccColor3B normalColor, ccColor3B selectColor, ccColor3B disableColor,
                                 ccColor4B normalShadow, ccColor4B selectShadow) {
  // The old caption is detached only while it is still this button's child; then the reference is
  // dropped.
  if (label_) {
    if (label_->parent() == this) removeChild(label_.get(), true);
    label_ = nullptr;
  }
  labelNormalColor_ = normalColor;
  labelSelectColor_ = selectColor;
  labelDisableColor_ = disableColor;
  labelNormalShadow_ = normalShadow;
  labelSelectShadow_ = selectShadow;

  // A button disabled before it gets its caption starts in the disable colour, since no state
  // change will recolour it.
  platform::Ptr<CCShadowLabel> label = CCShadowLabel::labelWithString(
      text, fontName, fontSize, kCaptionShadowOffset, normalShadow, isEnabled_ ? normalColor : disableColor);
  if (!label) {
    CCLOG("CCMenuItemButton: could not make the caption %s", platform::shownInLog(text).c_str());
    return false;
  }
  // The caption sits at the centre plus the shadow offset: a 100 x 40 button places it at (50,
  // 19).
  label->setPosition(
      ccp(contentSize_.width / 2 + kCaptionShadowOffset.width, contentSize_.height / 2 + kCaptionShadowOffset.height));
  CCLOG("Button text:%s Pos: %f %f", platform::shownInLog(text).c_str(), double(label->position().x),
        double(label->position().y));
  addChild(label.get());
  label_ = label;
  CCLOG("%s", platform::shownInLog(text).c_str());
  return true;
}

std::string CCMenuItemButton::text() const { return label_ ? label_->string() : std::string(); }

void CCMenuItemButton::setText(const std::string& text) {
  if (!label_) {
    CCLOG("CCMenuItemButton#setText label is nil");
    return;
  }
  label_->setString(text);
}

void CCMenuItemButton::colourLabel(ccColor3B color, ccColor4B shadow) {
  if (label_) label_->setLabelColor(color, shadow);
}

void CCMenuItemButton::selected() {
  CCMenuItemImage::selected();
  colourLabel(labelSelectColor_, labelSelectShadow_);
}

void CCMenuItemButton::unselected() {
  CCMenuItemImage::unselected();
  colourLabel(labelNormalColor_, labelNormalShadow_);
}

void CCMenuItemButton::setIsEnabled(bool enabled) {
  CCMenuItemImage::setIsEnabled(enabled);
  // The disabled state has no shadow colour of its own, so it reuses the normal shadow.
  colourLabel(enabled ? labelNormalColor_ : labelDisableColor_, labelNormalShadow_);
}

// --- Frame animation

bool CCMenuItemButton::CreateAni(int frameCount, const std::string& imagePath) {
  // A count outside the range leaves any earlier animation state untouched.
  if (frameCount < 1 || frameCount > kMaxAnimationFrames) {
    CCLOG("CCMenuItemButton: cannot animate %d frames of %s", frameCount, imagePath.c_str());
    return false;
  }
  auto* sprite = dynamic_cast<CCSprite*>(normalImage_);
  if (!sprite) {
    CCLOG("CCMenuItemButton: the normal image of %s cannot be animated", imagePath.c_str());
    return false;
  }
  // Setting the index to the frame count makes the first createAction reduce it modulo the count
  // to 0, so the unnumbered image is shown first.
  aniIndex_ = frameCount;
  imagePath_ = imagePath;
  frameBudget_ = platform::LoadBudget::current();
  aniCount_ = 0;
  std::vector<platform::Ptr<CCFiniteTimeAction>> steps;
  // There are two steps per frame: a call that shows the frame, then a half-second delay. When the
  // loop ends, aniCount_ equals frameCount, which createAction uses as the modulus.
  steps.reserve(size_t(frameCount) * 2);
  for (; aniCount_ < frameCount; ++aniCount_) {
    steps.push_back(CCCallFunc::actionWithTarget(this, "createAction"));
    steps.push_back(CCDelayTime::actionWithDuration(kFrameSeconds));
  }
  platform::Ptr<CCFiniteTimeAction> sequence = CCSequence::actionWithArray(steps);
  // The whole sequence repeats forever on the sprite, so the frames cycle until the sprite's
  // actions stop.
  sprite->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(sequence.get())).get());
  return true;
}

void CCMenuItemButton::createAction() {
  auto* sprite = dynamic_cast<CCSprite*>(normalImage_);
  if (aniCount_ < 1 || !sprite) return;
  // Worked example for 3 frames: the index runs 3→0 (the base path), then 1 ("name2.png"), then 2
  // ("name3.png"), then 3 wraps back to 0.
  aniIndex_ %= aniCount_;
  std::string path =
      aniIndex_ == 0 ? imagePath_ : replaceAll(imagePath_, ".png", platform::format("%d.png", aniIndex_ + 1));
  const std::string language = firstPreferredLanguage();
  if (!language.empty()) {
    // With language "en", "name2.png" becomes "name2en.png", and it is used only when that file
    // exists.
    std::string localized = replaceAll(path, ".png", language + ".png");
    if (platform::fileExists(localized)) path = std::move(localized);
  }
  // The texture load is charged to the budget captured in CreateAni, not to whatever load is open
  // when the frame fires.
  platform::LoadBudget::Scope budget(frameBudget_);
  sprite->setTexture(CCTextureCache::sharedTextureCache()->addImage(path).get());
  ++aniIndex_;
}
