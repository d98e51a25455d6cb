// The middle value of a bench's repeated measurements (0 for none).
#pragma once
#include <algorithm>
#include <vector>

inline double Median(std::vector<double> V) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  return V[V.size() / 2];
}
