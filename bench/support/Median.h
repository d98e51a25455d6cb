// The middle value of a bench's repeated measurements (0 for none), and two timings alternated
// round after round.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

inline double Median(std::vector<double> V) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  return V[V.size() / 2];
}

// Medians of two cases timed in turn, so that the machine's phases fall on both alike.
struct TAlternation {
  double A = 0, B = 0, Ratio = 0;  // each case's median seconds; the median of the rounds' A / B
  size_t Rounds = 0;
};

// TimeA and TimeB return one timing of their case in seconds. In each round both are timed, the
// one going first in turn; at least MinRounds rounds, then more while MinSeconds have not passed
// and fewer than MaxRounds were made.
template <class FA, class FB>
TAlternation Alternate(FA&& TimeA, FB&& TimeB, size_t MinRounds, double MinSeconds,
                       size_t MaxRounds) {
  using clock = std::chrono::steady_clock;
  std::vector<double> a, b, ratio;
  const auto start = clock::now();
  while (a.size() < MinRounds ||
         (std::chrono::duration<double>(clock::now() - start).count() < MinSeconds &&
          a.size() < MaxRounds)) {
    double ta, tb;
    if (a.size() % 2 == 0) {
      ta = TimeA();
      tb = TimeB();
    } else {
      tb = TimeB();
      ta = TimeA();
    }
    a.push_back(ta);
    b.push_back(tb);
    ratio.push_back(ta / tb);
  }
  return {Median(a), Median(b), Median(ratio), a.size()};
}
