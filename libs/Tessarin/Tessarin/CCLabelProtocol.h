#pragma once
// What every label answers: its text can be set and read. The menu's label
// items talk to their label through it.

#include <string>

class CCLabelProtocol {
 public:
  virtual ~CCLabelProtocol() = default;
  virtual void setString(const std::string& text) = 0;
  // The current text; empty while the label has none.
  virtual std::string string() const = 0;
};
