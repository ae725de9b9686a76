/*
 * Insets a text field's text rectangle and editing rectangle by the stored left and top padding.
 * The editing rectangle reuses the text computation, so the two always match.
 */
#include "UIPaddingTextField.h"

OBJECT_DEFINE_CLASS(UIPaddingTextField, platform::UITextField)

platform::Ptr<UIPaddingTextField> UIPaddingTextField::textFieldWithFrame(platform::Rect frame) {
  auto field = platform::makeObject<UIPaddingTextField>();
  if (!field->initWithFrame(frame)) return nullptr;
  return field;
}

void UIPaddingTextField::setPaddingLeft(float left, float top) {
  userPaddingLeft_ = left;
  userPaddingTop_ = top;
}

platform::Rect UIPaddingTextField::textRectForBounds(platform::Rect bounds) const {
  // Worked example: bounds (0, 0, 200, 30) with padding 8 and 4 give (8, 4, 192, 26).
  return {bounds.x + userPaddingLeft_, bounds.y + userPaddingTop_, bounds.width - userPaddingLeft_,
          bounds.height - userPaddingTop_};
}

platform::Rect UIPaddingTextField::editingRectForBounds(platform::Rect bounds) const {
  return textRectForBounds(bounds);
}
