#pragma once
// BalsamiqControlData: one control of a mock-up layout file (".bmml"): every
// XML attribute of its `control` element and the text of every element child
// of its `controlProperties`, both kept exactly as written (property texts stay
// URL-escaped). The class methods read a layout into the list of its controls
// in document order; what a control becomes is decided by the layer.
//
// Layouts are parsed without network access, without entity substitution and
// without any external loading; a document that declares a document type is
// refused. Text over kMaxLayoutBytes or with more than kMaxControls controls is
// treated as unreadable.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

class BalsamiqControlData : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(BalsamiqControlData)

  using StringDictionary = std::map<std::string, std::string>;
  using List = std::vector<platform::Ptr<BalsamiqControlData>>;

  // Far above any real screen, small enough that a hostile file costs little.
  static constexpr size_t kMaxLayoutBytes = 2u << 20;
  static constexpr size_t kMaxControls = 4096;

  // The controls of a layout text in document order. Empty text, text over
  // the size cap or with too many controls: nullopt with log lines. Text that
  // is not well-formed (or is refused): an empty list with a log line.
  static std::optional<List> parseData(std::string_view data);
  // Reads the file as UTF-8 text and parses it; a missing, unreadable, too
  // large or non-UTF-8 file gives nullopt with log lines.
  static std::optional<List> getBalsamiqControlData(const std::string& path);

  const StringDictionary& attributeDic() const { return attributeDic_; }
  void setAttributeDic(StringDictionary attributes) { attributeDic_ = std::move(attributes); }
  const StringDictionary& propertyDic() const { return propertyDic_; }
  void setPropertyDic(StringDictionary properties) { propertyDic_ = std::move(properties); }

  // One attribute or property; null when the control has none of that name.
  const std::string* attribute(const std::string& name) const;
  const std::string* property(const std::string& name) const;

  // "<attributes = {...},\n properties = {...}>".
  std::string description() const override;

 private:
  StringDictionary attributeDic_;
  StringDictionary propertyDic_;
};
