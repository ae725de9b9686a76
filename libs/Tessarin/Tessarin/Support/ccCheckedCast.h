#pragma once
// Floating-point numbers that come from files or callers, turned into
// integers. A plain cast of a value the integer type cannot hold (not a
// number, an infinity or anything out of its range) is undefined behaviour;
// these answer for every input instead.

#include <cmath>
#include <limits>
#include <optional>

namespace ccCheckedCast_detail {

// The exclusive upper bound max + 1 of Int as a double: a power of two, so exact.
template <class Int>
constexpr double upperBound() {
  return static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1) * 2;
}

}  // namespace ccCheckedCast_detail

// The value truncated toward zero when Int can hold it; nothing otherwise.
template <class Int>
std::optional<Int> ccCheckedIntegerFromFloat(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double truncated = std::trunc(value);
  if (truncated < static_cast<double>(std::numeric_limits<Int>::min()) ||
      truncated >= ccCheckedCast_detail::upperBound<Int>())
    return std::nullopt;
  return static_cast<Int>(truncated);
}

// The value truncated toward zero and clamped to Int's range; not a number gives 0.
template <class Int>
Int ccSaturatingIntegerFromFloat(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (value >= ccCheckedCast_detail::upperBound<Int>()) return std::numeric_limits<Int>::max();
  return static_cast<Int>(value);
}
