/*
 * A one-line text field whose editing state is a single static pointer, so at most one field edits
 * at a time. becomeFirstResponder ends the former field's editing before taking over, and
 * resignFirstResponder clears the pointer and then tells the delegate. Setters redraw only on a
 * real change, and the keyboard methods do nothing unless this field is editing. Drawing centres
 * one clipped line and adds a one-pixel caret while editing.
 */
#include "platform/UITextField.h"

#include <cmath>

#include "platform/BitmapCanvas.h"

namespace platform {

OBJECT_DEFINE_CLASS(UITextField, UIView)

UITextField* UITextField::editingField_ = nullptr;

Ptr<UITextField> UITextField::textFieldWithFrame(Rect frame) {
  auto field = makeObject<UITextField>();
  if (!field->initWithFrame(frame)) return nullptr;
  return field;
}

UITextField::~UITextField() {
  // Keeps the static pointer from referring to a destroyed field.
  if (editingField_ == this) editingField_ = nullptr;
}

void UITextField::setText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  setNeedsDisplay();
}

void UITextField::setTextColor(Color color) {
  if (color == textColor_) return;
  textColor_ = color;
  setNeedsDisplay();
}

void UITextField::setTextAlignment(TextAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  setNeedsDisplay();
}

void UITextField::setSystemFontOfSize(float size) {
  if (size == fontSize_) return;
  fontSize_ = size;
  setNeedsDisplay();
}

void UITextField::setBorderStyle(UITextBorderStyle style) {
  if (style == borderStyle_) return;
  borderStyle_ = style;
  setNeedsDisplay();
}

bool UITextField::becomeFirstResponder() {
  // Already editing: true, with no delegate call.
  if (isEditing()) return true;
  if (!superview()) return false;
  // Held so that the other field's delegate, called below, cannot destroy this field mid-call.
  Ptr<UITextField> self(this);
  // Ending that field's editing calls its delegate's textFieldDidEndEditing.
  if (editingField_) editingField_->resignFirstResponder();
  // The other field's delegate may have taken this one off its view.
  if (!superview() || editingField_) return false;
  editingField_ = this;
  setNeedsDisplay();
  return true;
}

void UITextField::resignFirstResponder() {
  if (!isEditing()) return;
  Ptr<UITextField> self(this);
  // Cleared before the delegate call, so inside textFieldDidEndEditing the field no longer edits
  // and a second resign returns at once.
  editingField_ = nullptr;
  setNeedsDisplay();
  if (delegate_) delegate_->textFieldDidEndEditing(this);
}

void UITextField::insertText(const std::string& text) {
  if (!isEditing() || text.empty()) return;
  text_ += text;
  setNeedsDisplay();
}

void UITextField::deleteBackward() {
  if (!isEditing() || text_.empty()) return;
  // Drop the last UTF-8 character: its continuation bytes, then its lead byte.
  size_t end = text_.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
  // Example: for text ending in a two-byte character, end steps back over its one continuation
  // byte and both bytes go; text made only of continuation bytes stops at index 0 and is cleared.
  text_.erase(end);
  setNeedsDisplay();
}

void UITextField::returnKeyPressed() {
  if (!isEditing()) return;
  Ptr<UITextField> self(this);
  // Without a delegate the return key always ends editing.
  const bool shouldReturn = !delegate_ || delegate_->textFieldShouldReturn(this);
  // The delegate may have ended editing itself; the field ends it only once.
  if (shouldReturn) resignFirstResponder();
}

// A lifted tap starts editing; off any view the request fails without effect.
void UITextField::touchesEnded(const TouchSet&, const TouchEvent&) { becomeFirstResponder(); }

void UITextField::didMoveToSuperview() {
  // Leaving its view ends editing, which still tells the delegate.
  if (!superview()) resignFirstResponder();
}

void UITextField::draw(BitmapCanvas& canvas) const {
  const Rect local{0, 0, frame().width, frame().height};
  if (borderStyle_ != UITextBorderStyle::None) canvas.strokeRect(local, Color{0.5f, 0.5f, 0.5f, 1});
  const bool editing = isEditing();
  const Rect box = editing ? editingRectForBounds(local) : textRectForBounds(local);
  // A rectangle with no positive size (or NaN) draws nothing beyond the border.
  if (!(box.width > 0) || !(box.height > 0)) return;
  const Font* measure = BitmapCanvas::systemFont(fontSize_);
  if (!measure) return;
  // One line, centred vertically in the text rectangle.
  const float lineHeight = measure->lineHeight();
  const Rect line{box.x, box.y + std::max(0.0f, (box.height - lineHeight) / 2), box.width, lineHeight};
  canvas.drawText(text_, fontSize_, line, textColor_, alignment_, LineBreakMode::Clip);
  if (!editing) return;
  // The caret never passes the right side of the box, even when the text overflows.
  const float width = std::min(measure->sizeWithText(text_).width, box.width);
  float caret = line.x + width;
  // Example: box width 100, text width 40 gives x + 70, just after the centred text.
  if (alignment_ == TextAlignment::Center) caret = line.x + (box.width + width) / 2;
  // Right-aligned text ends at the box's right side, so the caret sits in its last pixel.
  if (alignment_ == TextAlignment::Right) caret = line.x + box.width - 1;
  // The caret is 1 wide and as tall as the line, kept inside the box.
  canvas.fillRect({std::min(caret, box.x + box.width - 1), line.y, 1, lineHeight}, textColor_);
}

}  // namespace platform
