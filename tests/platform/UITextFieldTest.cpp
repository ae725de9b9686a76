// Editing moves between text fields: starting one ends the other (telling its
// delegate), even when that delegate takes fields off the screen meanwhile.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/UITextField.h"

using platform::Ptr;
using platform::UITextField;

namespace {

class EndRecorder : public platform::UITextFieldDelegate {
 public:
  void textFieldDidEndEditing(UITextField* field) override {
    calls.push_back("didEndEditing " + field->text());
    if (onEnd) onEnd();
  }
  std::function<void()> onEnd;
  std::vector<std::string> calls;
};

TEST(UITextFieldTest, StartingAFieldEndsTheOther) {
  Ptr<platform::UIView> screen = platform::UIView::viewWithFrame({0, 0, 320, 480});
  Ptr<UITextField> first = UITextField::textFieldWithFrame({0, 0, 100, 30});
  Ptr<UITextField> second = UITextField::textFieldWithFrame({0, 40, 100, 30});
  EndRecorder delegate;
  first->setDelegate(&delegate);
  first->setText("one");

  // Off the screen a field cannot edit; keys then change nothing.
  EXPECT_FALSE(first->becomeFirstResponder());
  first->insertText("x");
  EXPECT_EQ(first->text(), "one");

  screen->addSubview(first.get());
  screen->addSubview(second.get());
  ASSERT_TRUE(first->becomeFirstResponder());
  EXPECT_TRUE(second->becomeFirstResponder());
  EXPECT_EQ(delegate.calls, (std::vector<std::string>{"didEndEditing one"}));
  EXPECT_EQ(UITextField::editingField(), second.get());

  // The ended field's delegate removes the field that was about to edit.
  ASSERT_TRUE(first->becomeFirstResponder());
  delegate.onEnd = [&] { second->removeFromSuperview(); };
  EXPECT_FALSE(second->becomeFirstResponder());
  EXPECT_EQ(UITextField::editingField(), nullptr);
  EXPECT_EQ(delegate.calls.size(), 2u);
}

}  // namespace
