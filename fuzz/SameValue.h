#pragma once
// Whether two values are the same property list: as Value's == compares, but
// a real or a date that is not a number equals another that is not, and 0
// differs from -0. Through XML, which writes a UID as {"CF$UID": n} and reads
// that dictionary back as the UID, the two forms are the same (`throughXml`).
#include <cmath>

#include "platform/Value.h"

namespace fuzzvalue {

inline bool sameNumber(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

inline bool same(const platform::Value& a, const platform::Value& b, bool throughXml = false) {
  using Type = platform::Value::Type;
  if (throughXml && (a.type() == Type::Uid || b.type() == Type::Uid) && a.asUid()) return a.asUid() == b.asUid();
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Type::Real:
      return sameNumber(a.doubleValue(), b.doubleValue());
    case Type::Date:
      return sameNumber(a.asDate().secondsSince2001, b.asDate().secondsSince2001);
    case Type::Array: {
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i], throughXml)) return false;
      return true;
    }
    case Type::Dictionary: {
      if (a.size() != b.size()) return false;
      auto j = b.asDictionary().begin();
      for (const auto& [key, item] : a.asDictionary()) {
        if (key != j->first || !same(item, j->second, throughXml)) return false;
        ++j;
      }
      return true;
    }
    default:
      return a == b;
  }
}

}  // namespace fuzzvalue
