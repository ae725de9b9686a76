/*
 * Holds one TMX object group and finds an object in it by its "name" text.
 */
#include "CCTMXObjectGroup.h"

OBJECT_DEFINE_CLASS(CCTMXObjectGroup, platform::Object)

const platform::Value::Dictionary* CCTMXObjectGroup::objectNamed(const std::string& name) const {
  // Objects without a string "name" are skipped.
  for (const platform::Value::Dictionary& object : objects_) {
    auto found = object.find("name");
    if (found != object.end() && found->second.isString() && found->second.asString() == name) return &object;
  }
  return nullptr;
}
