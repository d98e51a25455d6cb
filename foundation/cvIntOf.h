// Checked conversions of reals to whole numbers: a value without a number, an infinity or a whole
// part outside the target type never reaches a plain cast (whose result would be undefined).
// The caller rounds first (std::nearbyint, std::floor, ...) where it wants other than truncation.
#pragma once
#include <cmath>
#include <limits>

// X's whole part (toward zero) in N; false, N untouched, when X is not finite or that whole part
// lies outside I's range.
template <class I, class F>
bool IntOf(F X, I& N) {
  static_assert(std::numeric_limits<I>::is_integer && std::numeric_limits<F>::is_iec559);
  // 2^digits: one past the largest value, exact in every floating type
  constexpr F hi = static_cast<F>(std::numeric_limits<I>::max() / 2 + 1) * 2;
  constexpr F lo = std::numeric_limits<I>::is_signed ? -hi : F(0);
  const F t = std::trunc(X);
  if (!(t >= lo && t < hi)) return false;
  N = static_cast<I>(t);
  return true;
}

// X's whole part (toward zero), held at I's bounds beyond them; IfNaN for a value without a number.
template <class I, class F>
I IntClamp(F X, I IfNaN = 0) {
  I n = IfNaN;
  if (IntOf(X, n) || X != X) return n;
  return X > 0 ? std::numeric_limits<I>::max() : std::numeric_limits<I>::min();
}
