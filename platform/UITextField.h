#pragma once
// The platform's one-line text field over the GL view. Text, colour,
// alignment, the system font of a size, a background and a line border are
// drawn; the text is drawn in textRectForBounds: and, while editing, in
// editingRectForBounds: with a caret after it (subclasses move both). A tap
// starts editing; the window's keyboard (or a test through insertText,
// deleteBackward and returnKeyPressed) edits the field that is editing.
//
// The return key asks the delegate textFieldShouldReturn:; when it answers
// true the field ends editing, which tells the delegate
// textFieldDidEndEditing:. The clear-button mode, return-key type,
// autocorrection and capitalisation settings are kept for whoever reads them;
// the keyboard of the desktop has none of those.

#include <string>

#include "platform/Text.h"
#include "platform/UIView.h"

namespace platform {

class UITextField;

enum class UITextBorderStyle : int { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
enum class UITextFieldViewMode : int { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };
enum class UIReturnKeyType : int {
  Default = 0,
  Go = 1,
  Google = 2,
  Join = 3,
  Next = 4,
  Route = 5,
  Search = 6,
  Send = 7,
  Yahoo = 8,
  Done = 9,
  EmergencyCall = 10,
};
enum class UITextAutocorrectionType : int { Default = 0, No = 1, Yes = 2 };
enum class UITextAutocapitalizationType : int { None = 0, Words = 1, Sentences = 2, AllCharacters = 3 };

// Told of editing events; called on the main thread. The field is retained for
// the length of each call, so the delegate may remove or release it there.
class UITextFieldDelegate {
 public:
  virtual ~UITextFieldDelegate() = default;
  virtual bool textFieldShouldReturn(UITextField*) { return true; }
  virtual void textFieldDidEndEditing(UITextField*) {}
};

class UITextField : public UIView {
 public:
  OBJECT_DECLARE_CLASS(UITextField)

  static Ptr<UITextField> textFieldWithFrame(Rect frame);

  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  Color textColor() const { return textColor_; }
  void setTextColor(Color color);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  // The system font at this size in points.
  float fontSize() const { return fontSize_; }
  void setSystemFontOfSize(float size);
  UITextBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(UITextBorderStyle style);

  UITextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
  void setClearButtonMode(UITextFieldViewMode mode) { clearButtonMode_ = mode; }
  UIReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(UIReturnKeyType type) { returnKeyType_ = type; }
  UITextAutocorrectionType autocorrectionType() const { return autocorrectionType_; }
  void setAutocorrectionType(UITextAutocorrectionType type) { autocorrectionType_ = type; }
  UITextAutocapitalizationType autocapitalizationType() const { return autocapitalizationType_; }
  void setAutocapitalizationType(UITextAutocapitalizationType type) { autocapitalizationType_ = type; }

  // Not retained.
  UITextFieldDelegate* delegate() const { return delegate_; }
  void setDelegate(UITextFieldDelegate* delegate) { delegate_ = delegate; }

  // Where the text is drawn and where it is edited, for the given bounds.
  virtual Rect textRectForBounds(Rect bounds) const { return bounds; }
  virtual Rect editingRectForBounds(Rect bounds) const { return bounds; }

  // Starts editing (ending another field's editing first). False when the
  // field is not on a view.
  bool becomeFirstResponder();
  // Ends editing and tells the delegate.
  void resignFirstResponder();
  bool isEditing() const { return editingField_ == this; }
  // The field being edited, if any (main thread).
  static UITextField* editingField() { return editingField_; }

  // Keyboard input for the field being edited: typed UTF-8 text, backspace
  // (one character) and the return key.
  void insertText(const std::string& text);
  void deleteBackward();
  void returnKeyPressed();

  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
  void touchesBegan(const TouchSet&, const TouchEvent&) override {}
  void touchesMoved(const TouchSet&, const TouchEvent&) override {}
  void touchesCancelled(const TouchSet&, const TouchEvent&) override {}

 protected:
  ~UITextField() override;
  void draw(BitmapCanvas& canvas) const override;
  void didMoveToSuperview() override;

 private:
  static UITextField* editingField_;  // not retained; cleared when it ends

  std::string text_;
  Color textColor_{0, 0, 0, 1};
  TextAlignment alignment_ = TextAlignment::Left;
  float fontSize_ = 17;
  UITextBorderStyle borderStyle_ = UITextBorderStyle::None;
  UITextFieldViewMode clearButtonMode_ = UITextFieldViewMode::Never;
  UIReturnKeyType returnKeyType_ = UIReturnKeyType::Default;
  UITextAutocorrectionType autocorrectionType_ = UITextAutocorrectionType::Default;
  UITextAutocapitalizationType autocapitalizationType_ = UITextAutocapitalizationType::None;
  UITextFieldDelegate* delegate_ = nullptr;  // not retained
};

}  // namespace platform
