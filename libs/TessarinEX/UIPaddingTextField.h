#pragma once
// The text field of the screen kit's text inputs: the platform text field with
// its text inset from the left and top edges by amounts set per field. The
// right and bottom edges stay where the bounds have them.

#include "platform/UITextField.h"

class UIPaddingTextField : public platform::UITextField {
 public:
  OBJECT_DECLARE_CLASS(UIPaddingTextField)

  static platform::Ptr<UIPaddingTextField> textFieldWithFrame(platform::Rect frame);

  // Takes effect the next time the field asks for its text rectangles.
  void setPaddingLeft(float left, float top);

  // (x + left, y + top, width - left, height - top); both the same.
  platform::Rect textRectForBounds(platform::Rect bounds) const override;
  platform::Rect editingRectForBounds(platform::Rect bounds) const override;

 private:
  float userPaddingLeft_ = 0;
  float userPaddingTop_ = 0;
};
