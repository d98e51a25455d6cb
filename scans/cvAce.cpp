#include "scans/cvAce.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvPhys.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "foundation/cvTab.h"

namespace {

size_t Z(int64_t i) { return static_cast<size_t>(i); }

template <class F>
TARe Map(const TARe& A, F f) {
  TARe R(A.size());
  for (size_t i = 0; i < A.size(); ++i) R[i] = f(A[i], i);
  return R;
}

// The name of variable j in messages: y, x1 .. xp.
std::string VarName(int32_t j) { return j == 0 ? std::string("y") : "x" + IntStr(j); }

bool WindowOk(int32_t n, int32_t w) {
  if (w >= 0 && n >= 2 && n >= 2 * w + 1) return true;
  WARNAbs("ACE: окно сглаживания шире данных: n="_cp + IntStr(n) + " < 2w+1, w="_cp + IntStr(w) +
          " (нужно n >= 2w+1 и n >= 2)"_cp);
  return false;
}

bool SpreadOk(double s, int32_t j, const char* What) {
  if (s > 0 && std::isfinite(s)) return true;
  WARNAbs("ACE: преобразование переменной "_cp + VarName(j) + " (" + What +
          ") имеет нулевой разброс, стандартизация невозможна"_cp);
  return false;
}


// The order of V[0..n-1] (finite) ascending into O, the rank of each into Rk and its standardised
// rank into St: the observations spread over 2n buckets of equal width between the smallest and
// the largest value (a bucket's values all lie below the next bucket's), each bucket sorted
// alone. False when two values are equal: only then does the
// order depend on the sort, and the caller keeps the partition's.
bool BucketOrder(const double* V, int32_t n, int32_t* O, int32_t* Rk, double* St,
                 TAceOrderWork& W) {
  // the smallest and the largest (finite values: the order of the comparisons does not matter)
  double lo = V[0], hi = V[0];
  int32_t i0 = 0;
#if defined(__SSE2__)
  if (n >= 4) {
    __m128d l0 = _mm_loadu_pd(V), h0 = l0, l1 = l0, h1 = l0;
    for (; i0 + 4 <= n; i0 += 4) {
      const __m128d a = _mm_loadu_pd(V + i0), b = _mm_loadu_pd(V + i0 + 2);
      l0 = _mm_min_pd(l0, a);
      h0 = _mm_max_pd(h0, a);
      l1 = _mm_min_pd(l1, b);
      h1 = _mm_max_pd(h1, b);
    }
    l0 = _mm_min_pd(l0, l1);
    h0 = _mm_max_pd(h0, h1);
    lo = std::min(_mm_cvtsd_f64(l0), _mm_cvtsd_f64(_mm_unpackhi_pd(l0, l0)));
    hi = std::max(_mm_cvtsd_f64(h0), _mm_cvtsd_f64(_mm_unpackhi_pd(h0, h0)));
  }
#endif
  for (; i0 < n; ++i0) {
    lo = std::min(lo, V[i0]);
    hi = std::max(hi, V[i0]);
  }
  if (!(hi > lo)) {
    if (n >= 2) return false;
    if (n == 1) O[0] = Rk[0] = 0, St[0] = W.RankValue[0];
    return true;
  }
  const int32_t nb = 2 * n;
  double scale = nb / (hi - lo);
  if (!std::isfinite(scale) || !(scale > 0)) scale = 0;  // one bucket for everything
  W.Bucket.resize(Z(2 * int64_t(n)));
  W.Count.assign(Z(nb) + 1, 0);
  // each observation's bucket and its place among the bucket's observations so far
  uint32_t* bk = W.Bucket.data();
  uint32_t* at = bk + n;
  uint32_t* c = W.Count.data();
  const double top = nb - 1;
  uint32_t largest = 0;  // the largest bucket less one
  for (int32_t i = 0; i < n; ++i) {
    // rounding keeps the order: a larger value never lands in a lower bucket
    double t = (V[i] - lo) * scale;
    t = t < top ? t : top;
    const uint32_t k = static_cast<uint32_t>(t);
    bk[i] = k;
    const uint32_t a = c[k + 1]++;
    at[i] = a;
    largest = std::max(largest, a);
  }
  // c[k] becomes the start of bucket k and c[k + 1] its end: a running sum, four at a time
  int32_t k0 = 0;
  uint32_t run = 0;
#if defined(__SSE2__)
  __m128i carry = _mm_setzero_si128();
  for (; k0 + 4 <= nb + 1; k0 += 4) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + k0));
    x = _mm_add_epi32(x, _mm_slli_si128(x, 4));
    x = _mm_add_epi32(x, _mm_slli_si128(x, 8));
    x = _mm_add_epi32(x, carry);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(c + k0), x);
    carry = _mm_shuffle_epi32(x, 0xFF);
  }
  run = static_cast<uint32_t>(_mm_cvtsi128_si32(carry));
#endif
  for (; k0 <= nb; ++k0) {
    run += c[k0];
    c[k0] = run;
  }
  // the places are known, so no count is stored here (a load waits for no store)
  for (int32_t i = 0; i < n; ++i) O[c[bk[i]] + at[i]] = i;
  if (largest < 16) {
    // One insertion sort over the whole array: a value never moves past a lower bucket's (those
    // are all smaller), so this is each bucket sorted alone. An equal value is met where the
    // value stops. Each place's rank is written as it is filled (again when a later value moves
    // it).
    double prev = V[O[0]];
    Rk[O[0]] = 0;
    for (int32_t i = 1; i < n; ++i) {
      const int32_t x = O[i];
      const double v = V[x];
      int32_t j = i;
      if (v < prev) {
        do {
          O[j] = O[j - 1];
          --j;
        } while (j > 0 && v < V[O[j - 1]]);
        O[j] = x;
        if (j > 0 && v == V[O[j - 1]]) return false;
        for (int32_t q = j; q <= i; ++q) Rk[O[q]] = q;
        prev = V[O[i]];
      } else {
        if (v == prev) return false;
        Rk[x] = i;
        prev = v;
      }
    }
  } else {
    auto less = [V](int32_t a, int32_t b) { return V[a] < V[b]; };
    for (int32_t k = 0; k < nb; ++k) {
      const uint32_t start = c[k], end = c[k + 1];
      if (end - start > 16) {
        std::sort(O + start, O + end, less);
      } else {
        for (uint32_t i = start + 1; i < end; ++i) {
          const int32_t x = O[i];
          const double v = V[x];
          uint32_t j = i;
          for (; j > start && v < V[O[j - 1]]; --j) O[j] = O[j - 1];
          O[j] = x;
        }
      }
    }
    for (int32_t i = 0; i + 1 < n; ++i)
      if (V[O[i]] == V[O[i + 1]]) return false;
    for (int32_t i = 0; i < n; ++i) Rk[O[i]] = i;
  }
  const double* t = W.RankValue.data();
  // the standardised ranks in observation order
  for (int32_t k = 0; k < n; ++k) St[k] = t[Rk[k]];
  return true;
}

// Order and Rank of every variable; the standardised ranks into Start.
void OrderAndRank(const TARe& Data, int32_t n, int32_t p, TAIn& Order, TAIn& Rank, TARe& Start,
                  TARe& Copy, TAceOrderWork& Keys) {
  const size_t L = Z(int64_t(p + 1) * n);
  Order.resize(L);
  Rank.resize(L);
  Start.resize(L);
  Copy.clear();
  const double Scale = std::sqrt(double(n)) * std::sqrt(double(n - 1)) / std::sqrt(12.0);
  // the standardised value of each rank (a function of n alone: kept while n is the same)
  if (Keys.RankValue.size() != Z(n)) {
    Keys.RankValue.resize(Z(n));
    for (int32_t i = 0; i < n; ++i) Keys.RankValue[Z(i)] = (i - (n - 1) / 2.0) / Scale;
  }
  for (int32_t j = 0; j <= p; ++j) {
    const int64_t b = int64_t(j) * n;
    int32_t* o = Order.data() + b;
    int32_t* r = Rank.data() + b;
    double* st = Start.data() + b;
    // distinct values have one ascending order, which the bucket sort finds; with equal values
    // the partition sort decides their order
    if (BucketOrder(Data.data() + b, n, o, r, st, Keys)) continue;
    if (Copy.size() != L) Copy.assign(Data.begin(), Data.begin() + static_cast<std::ptrdiff_t>(L));
    for (int32_t i = 0; i < n; ++i) o[i] = i;
    AceSortIdx(Copy, Order, static_cast<int32_t>(b), static_cast<int32_t>(b + n - 1));
    const double* t = Keys.RankValue.data();
    for (int32_t i = 0; i < n; ++i) {
      r[o[i]] = i;
      st[o[i]] = t[i];
    }
  }
}

// One set of transforms being iterated. Each block of the transforms lives in one of two stores,
// the result's (Phi) and a second one (Alt): a smoothing writes the block's other store, so a
// block's values before its last update stay readable (the parts and residuals of the last
// inner pass are made from them at the end).
struct TSet {
  TARe& Phi;
  TARe& Alt;
  TARe& Sum;
  double** Cur = nullptr;   // block j now
  double** Prev = nullptr;  // block j before its last update
  const double* Theta = nullptr;  // theta as the last inner pass saw it
  double PrevInner = 0, PrevOuter = 0;
  double Inner = 0, Outer = 0, dI = 1, dO = 1;
};

// The block pointers of a set (Ptr: 2 (p + 1) of them), every block in the result's store.
void Blocks(TSet& S, int32_t n, int32_t p, double** Ptr) {
  const size_t L = Z(int64_t(p + 1) * n);
  if (S.Alt.size() != L) S.Alt.resize(L);
  S.Sum.resize(Z(n));
  S.Cur = Ptr;
  S.Prev = Ptr + p + 1;
  for (int32_t j = 0; j <= p; ++j) {
    S.Cur[j] = S.Phi.data() + int64_t(j) * n;
    S.Prev[j] = S.Alt.data() + int64_t(j) * n;
  }
  S.Theta = nullptr;
}

// The current blocks copied into the result's store.
void Settle(TSet& S, int32_t n, int32_t p) {
  for (int32_t j = 0; j <= p; ++j) {
    double* home = S.Phi.data() + int64_t(j) * n;
    if (S.Cur[j] != home) std::memcpy(home, S.Cur[j], Z(n) * sizeof(double));
  }
}

// The parts (the sum of the other predictors) and residuals (theta less the part) of the last
// inner pass, blocks 1..p of Part and Zd: each predictor saw the ones before it updated and the
// ones after it as they were; the sum adds them in order, from 0.
void LastParts(const TSet& S, int32_t n, int32_t p, TARe& Part, TARe& Zd) {
  if (!S.Theta) return;
  if (p == 2) {
    // each part is the other predictor: x2 as it was, then x1 as it is
    for (int32_t k = 1; k <= 2; ++k) {
      const double* f = k == 1 ? S.Prev[2] : S.Cur[1];
      double* part = Part.data() + int64_t(k) * n;
      double* zd = Zd.data() + int64_t(k) * n;
      for (int32_t i = 0; i < n; ++i) {
        const double s = 0.0 + f[i];
        part[i] = s;
        zd[i] = S.Theta[i] - s;
      }
    }
    return;
  }
  for (int32_t k = 1; k <= p; ++k) {
    double* part = Part.data() + int64_t(k) * n;
    double* zd = Zd.data() + int64_t(k) * n;
    for (int32_t i = 0; i < n; ++i) {
      double s = 0.0;
      for (int32_t l = 1; l <= p; ++l)
        if (l != k) s += (l < k ? S.Cur[l] : S.Prev[l])[i];
      part[i] = s;
      zd[i] = S.Theta[i] - s;
    }
  }
}

// One inner pass over the predictors: each smoothing takes its residual (theta less the sum of
// the other predictors, added in order from 0) straight in the order of its variable, and the
// last one's write-back also makes the sum of every predictor (kept: the outer step smooths it)
// and its error.
void InnerPass(TSet& S, const TAIn& Order, const TAIn& Rank, int32_t n, int32_t p, int32_t w,
               TAceScratch& Scr, int64_t& Passes) {
  if (Scr.Sorted.size() < Z(n)) Scr.Sorted.resize(Z(n));
  if (Scr.Smoothed.size() < Z(n)) Scr.Smoothed.resize(Z(n));
  const double* th = S.Cur[0];
  double* a = Scr.Sorted.data();
  const double* m = Scr.Smoothed.data();
  double e = 0;
  for (int32_t k = 1; k <= p; ++k) {
    const int32_t* o = Order.data() + int64_t(k) * n;
    if (p == 1) {
      for (int32_t i = 0; i < n; ++i) a[i] = th[o[i]] - 0.0;
    } else if (p == 2) {
      // the one other predictor: its value is the sum
      const double* f = S.Cur[3 - k];
      for (int32_t i = 0; i < n; ++i) {
        const int32_t j = o[i];
        a[i] = th[j] - (0.0 + f[j]);
      }
    } else {
      for (int32_t i = 0; i < n; ++i) {
        const int32_t j = o[i];
        double s = 0.0;
        for (int32_t l = 1; l <= p; ++l)
          if (l != k) s += S.Cur[l][j];
        a[i] = th[j] - s;
      }
    }
    if (!AceRunMean(Scr.Sorted, n, w, Scr.Smoothed)) return;
    const int32_t* r = Rank.data() + int64_t(k) * n;
    double* d = S.Prev[k];
    if (k < p) {
      for (int32_t i = 0; i < n; ++i) d[i] = m[r[i]];
    } else {
      double* sum = S.Sum.data();
      if (p == 1) {
        for (int32_t i = 0; i < n; ++i) {
          const double v = m[r[i]];
          d[i] = v;
          const double s = 0.0 + v;
          sum[i] = s;
          const double q = s - th[i];
          e += q * q;
        }
      } else if (p == 2) {
        const double* f = S.Cur[1];
        for (int32_t i = 0; i < n; ++i) {
          const double v = m[r[i]];
          d[i] = v;
          const double s = (0.0 + f[i]) + v;
          sum[i] = s;
          const double q = s - th[i];
          e += q * q;
        }
      } else {
        for (int32_t i = 0; i < n; ++i) {
          const double v = m[r[i]];
          d[i] = v;
          double s = 0.0;
          for (int32_t l = 1; l < p; ++l) s += S.Cur[l][i];
          s += v;
          sum[i] = s;
          const double q = s - th[i];
          e += q * q;
        }
      }
    }
    std::swap(S.Cur[k], S.Prev[k]);
    ++Passes;
  }
  S.Theta = th;
  S.Inner = e / n;
  S.dI = std::fabs(S.PrevInner - S.Inner);
  S.PrevInner = S.Inner;
}

// theta from the sum, standardised by its mean and population deviation (summed as it is written
// back); the outer e^2. False without spread (theta then the smoothed sum, unstandardised).
bool OuterStep(TSet& S, const TAIn& Order, const TAIn& Rank, int32_t n, int32_t w,
               TAceScratch& Scr, int64_t& Passes) {
  if (Scr.Sorted.size() < Z(n)) Scr.Sorted.resize(Z(n));
  if (Scr.Smoothed.size() < Z(n)) Scr.Smoothed.resize(Z(n));
  const double* sum = S.Sum.data();
  double* a = Scr.Sorted.data();
  for (int32_t i = 0; i < n; ++i) a[i] = sum[Order[Z(i)]];
  if (!AceRunMean(Scr.Sorted, n, w, Scr.Smoothed)) return true;
  const double* m = Scr.Smoothed.data();
  const int32_t* r = Rank.data();
  double* d = S.Prev[0];
  double mean = 0, q = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double v = m[r[i]];
    d[i] = v;
    mean += v;
    q += v * v;
  }
  std::swap(S.Cur[0], S.Prev[0]);
  ++Passes;
  mean /= n;
  const double dv = q / n - mean * mean;
  const double sd = dv > 0 ? std::sqrt(dv) : 0.0;
  if (!SpreadOk(sd, 0, "theta")) return false;
  double e = 0;
  int32_t i = 0;
#if defined(__SSE2__)
  // two divisions at once (each rounded as alone); the error summed in order
  const __m128d vm = _mm_set1_pd(mean), vs = _mm_set1_pd(sd);
  for (; i + 2 <= n; i += 2) {
    const __m128d v = _mm_div_pd(_mm_sub_pd(_mm_loadu_pd(d + i), vm), vs);
    _mm_storeu_pd(d + i, v);
    const __m128d x = _mm_sub_pd(_mm_loadu_pd(sum + i), v);
    const __m128d x2 = _mm_mul_pd(x, x);
    e += _mm_cvtsd_f64(x2);
    e += _mm_cvtsd_f64(_mm_unpackhi_pd(x2, x2));
  }
#endif
  for (; i < n; ++i) {
    const double v = (d[i] - mean) / sd;
    d[i] = v;
    const double x = sum[i] - v;
    e += x * x;
  }
  S.Outer = e / n;
  S.dO = std::fabs(S.PrevOuter - S.Outer);
  S.PrevOuter = S.Outer;
  return true;
}

// Whether V[0..n-1] are all finite: v * 0 is 0 for a finite v and NaN otherwise, and a NaN stays
// in a sum (four sums: no test per value).
bool AllFinite(const double* V, size_t n) {
  double a0 = 0, a1 = 0, a2 = 0, a3 = 0;
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    a0 += V[i] * 0.0;
    a1 += V[i + 1] * 0.0;
    a2 += V[i + 2] * 0.0;
    a3 += V[i + 3] * 0.0;
  }
  for (; i < n; ++i) a0 += V[i] * 0.0;
  return (a0 + a1) + (a2 + a3) == 0;
}

bool Finite(const TARe& A) {
  if (AllFinite(A.data(), A.size())) return true;
  WARNAbs("ACE: в преобразованиях получено не число"_cp);
  return false;
}

bool Begin(const TAceSettings& S, const TARe& Data) {
  if (S.P < 1) {
    WARNAbs("ACE: нет ни одного предиктора (p="_cp + IntStr(S.P) + ")");
    return false;
  }
  if (!WindowOk(S.N, S.W)) return false;
  if (Data.size() < Z(int64_t(S.P + 1) * S.N)) {
    WARNAbs("ACE: данных меньше (p+1)*n="_cp + IntStr((S.P + 1) * S.N));
    return false;
  }
  const size_t L = Z(int64_t(S.P + 1) * S.N);
  if (AllFinite(Data.data(), L)) return true;
  for (size_t i = 0; i < L; ++i)
    if (!std::isfinite(Data[i])) {
      WARNAbs("ACE: в данных не число, переменная "_cp + VarName(int32_t(i / Z(S.N))));
      return false;
    }
  return true;
}

bool Step(TJob* Job, int32_t o, const TAceSettings& S, const char* Name) {
  return !Job || Job->Step(o, S.MaxOuter + 1, std::string(Name) + ": внешний цикл "_cp + IntStr(o));
}

}  // namespace

// ---------------------------------------------------------------- element-wise

TARe AceAdd2(const TARe& A, const TARe& B) {
  return Map(A, [&](double v, size_t i) { return v + B[i]; });
}
TARe AceAdd3(const TARe& A, const TARe& B, const TARe& C) {
  return Map(A, [&](double v, size_t i) { return v + B[i] + C[i]; });
}
TARe AceAddC(const TARe& A, double c) {
  return Map(A, [&](double v, size_t) { return v + c; });
}
TARe AceMulC(const TARe& A, double c) {
  return Map(A, [&](double v, size_t) { return c * v; });
}
TARe AceSqr(const TARe& A) {
  return Map(A, [](double v, size_t) { return v * v; });
}
TARe AceAbs(const TARe& A) {
  return Map(A, [](double v, size_t) { return std::fabs(v); });
}
TARe AceSin(const TARe& A) {
  return Map(A, [](double v, size_t) { return std::sin(v); });
}
TARe AceRandU(int32_t n, double c) {
  TARe R(Z(std::max(n, 0)));
  for (double& v : R) v = c * RandUniform();
  return R;
}
TARe AceRandN(int32_t n, double c) {
  TARe R(Z(std::max(n, 0)));
  for (double& v : R) v = c * RandNorm12();
  return R;
}
TARe AceFlatten(const std::vector<TARe>& Columns) {
  TARe R;
  for (const TARe& C : Columns) R.insert(R.end(), C.begin(), C.end());
  return R;
}

// ---------------------------------------------------------------- blocks

TARe AceRow(const TARe& A, int32_t n, int32_t k) {
  const auto b = A.begin() + static_cast<std::ptrdiff_t>(int64_t(k) * n);
  return TARe(b, b + n);
}

void AceBlockStats(const TARe& A, int32_t n, int32_t k, double& Mean, double& Sd) {
  double s = 0, q = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double v = A[Z(int64_t(k) * n + i)];
    s += v;
    q += v * v;
  }
  Mean = n > 0 ? s / n : 0.0;
  const double d = n > 1 ? (q - s * s / n) / (n - 1) : 0.0;
  Sd = d > 0 ? std::sqrt(d) : 0.0;
}

TARe AceBlockMeans(const TARe& A, int32_t n) {
  TARe R;
  if (n <= 0) return R;
  for (int32_t k = 0; int64_t(k + 1) * n <= int64_t(A.size()); ++k) {
    double m, s;
    AceBlockStats(A, n, k, m, s);
    R.push_back(m);
  }
  return R;
}

void AceCentre(TARe& A, int32_t n) {
  const TARe M = AceBlockMeans(A, n);
  for (size_t k = 0; k < M.size(); ++k)
    for (int32_t i = 0; i < n; ++i) A[k * Z(n) + Z(i)] -= M[k];
}

// ---------------------------------------------------------------- smoothing

bool AceRunMean(const TARe& Src, int32_t n, int32_t w, TARe& Dst) {
  if (!WindowOk(n, w) || Src.size() < Z(n) || Dst.size() < Z(n)) {
    if (n >= 2 * w + 1 && n >= 2) WARNAbs("ACE: массив короче n="_cp + IntStr(n));
    return false;
  }
  const double k = 1.0 / (2 * w + 1);
  double S = 0;
  for (int32_t i = 0; i <= 2 * w; ++i) S += Src[Z(i)];
  const double First = S * k;
  for (int32_t i = w; i <= n - w - 2; ++i) {
    Dst[Z(i)] = S * k;
    S = S - Src[Z(i - w)] + Src[Z(i + w + 1)];
  }
  Dst[Z(n - w - 1)] = S * k;
  // the first and last w places take the first and the last full window's mean
  const double Last = Dst[Z(n - w - 1)];
  for (int32_t i = 0; i < w; ++i) Dst[Z(i)] = First;
  for (int32_t i = n - w; i < n; ++i) Dst[Z(i)] = Last;
  return true;
}

void AceSmooth(const TARe& Src, const TAIn& Order, const TAIn& Rank, int32_t j, int32_t n,
               int32_t w, TARe& Dst, TAceScratch& S) {
  if (S.Sorted.size() < Z(n)) S.Sorted.resize(Z(n));
  if (S.Smoothed.size() < Z(n)) S.Smoothed.resize(Z(n));
  const int32_t* o = Order.data() + int64_t(j) * n;
  const int32_t* r = Rank.data() + int64_t(j) * n;
  double* a = S.Sorted.data();
  for (int32_t i = 0; i < n; ++i) a[i] = Src[Z(o[i])];
  if (!AceRunMean(S.Sorted, n, w, S.Smoothed)) return;
  double* d = Dst.data() + int64_t(j) * n;
  const double* m = S.Smoothed.data();
  for (int32_t i = 0; i < n; ++i) d[i] = m[r[i]];
}

void AceSmooth(const TARe& Src, const TAIn& Order, const TAIn& Rank, int32_t j, int32_t n,
               int32_t w, TARe& Dst) {
  TAceScratch S;
  AceSmooth(Src, Order, Rank, j, n, w, Dst, S);
}

namespace {

double Corr(const double* X, const double* Y, int32_t n) {
  if (n <= 0) return 0;
  double sx = 0, sy = 0, sxy = 0;
  for (int32_t i = 0; i < n; ++i) {
    sx += X[i];
    sy += Y[i];
    sxy += X[i] * Y[i];
  }
  const double mx = sx / n, my = sy / n;
  double qx = 0, qy = 0;
  for (int32_t i = 0; i < n; ++i) {
    qx += (X[i] - mx) * (X[i] - mx);
    qy += (Y[i] - my) * (Y[i] - my);
  }
  const double d = std::sqrt(qx / n) * std::sqrt(qy / n);
  return d > 0 ? (sxy / n - mx * my) / d : 0.0;
}

// The correlations of the regression's last line, Out[0] = r(theta, sum) and Out[k] =
// r(phi_k, theta), each summed as Corr sums it; for P predictors in one pass over the values
// (every sum its own chain; theta's sum and its squares, which every r(phi_k, theta) sums
// alike, once). False when a transform's sum is not finite (a value of it may not be).
template <int P>
bool CorrsOfRun(const double* const* Phi, const double* Sum, int32_t n, double* Out) {
  double st = 0, su = 0, stu = 0, sx[P + 1] = {}, sxt[P + 1] = {};
  for (int32_t i = 0; i < n; ++i) {
    const double t = Phi[0][i], u = Sum[i];
    st += t;
    su += u;
    stu += t * u;
    for (int k = 1; k <= P; ++k) {
      const double x = Phi[k][i];
      sx[k] += x;
      sxt[k] += x * t;
    }
  }
  const double mt = st / n, mu = su / n;
  double mx[P + 1], qt = 0, qu = 0, qx[P + 1] = {};
  for (int k = 1; k <= P; ++k) mx[k] = sx[k] / n;
  for (int32_t i = 0; i < n; ++i) {
    const double t = Phi[0][i], u = Sum[i];
    qt += (t - mt) * (t - mt);
    qu += (u - mu) * (u - mu);
    for (int k = 1; k <= P; ++k) {
      const double x = Phi[k][i];
      qx[k] += (x - mx[k]) * (x - mx[k]);
    }
  }
  const double d = std::sqrt(qt / n) * std::sqrt(qu / n);
  Out[0] = d > 0 ? (stu / n - mt * mu) / d : 0.0;
  bool Ok = std::isfinite(st);
  for (int k = 1; k <= P; ++k) {
    const double dk = std::sqrt(qx[k] / n) * std::sqrt(qt / n);
    Out[k] = dk > 0 ? (sxt[k] / n - mx[k] * mt) / dk : 0.0;
    Ok = Ok && std::isfinite(sx[k]);
  }
  return Ok;
}

}  // namespace

double AceCorr(const TARe& X, const TARe& Y, int32_t n) { return Corr(X.data(), Y.data(), n); }

void AceSortIdx(TARe& V, TAIn& Idx, int32_t lo, int32_t hi) {
  // The smaller part recursively, the larger in the loop: the stack stays logarithmic.
  while (lo < hi) {
    const double x = V[Z(lo)];
    int32_t d = hi;
    if (V[Z(hi)] == x) {
      d = lo + 1;
      while (d < hi && V[Z(d)] == x) ++d;
    }
    double Pivot = (x + V[Z(d)]) / 2;
    // the sum past the largest double: the halves' sum (the same pivot wherever the sum is finite)
    if (!std::isfinite(Pivot)) Pivot = x / 2 + V[Z(d)] / 2;
    int32_t i = lo, j = hi;
    bool Swapped = false;
    for (;;) {
      while (i < hi && V[Z(i)] < Pivot) ++i;
      while (j > lo && V[Z(j)] >= Pivot) --j;
      if (i >= j) break;
      std::swap(V[Z(i)], V[Z(j)]);
      std::swap(Idx[Z(i)], Idx[Z(j)]);
      Swapped = true;
    }
    if (!Swapped && i == lo) return;
    const bool Left = lo < j, Right = i < hi;
    if (Left && Right) {
      if (j - lo < hi - i) {
        AceSortIdx(V, Idx, lo, j);
        lo = i;
      } else {
        AceSortIdx(V, Idx, i, hi);
        hi = j;
      }
    } else if (Left) {
      hi = j;
    } else if (Right) {
      lo = i;
    } else {
      return;
    }
  }
}

// ---------------------------------------------------------------- the regressions

bool AceRegress(const TAceSettings& S, const TARe& Data, TAceResult& R, TStringList& Lines,
                TStringList& Summary, TJob* Job) {
  Lines.Clear();
  Summary.Clear();
  R.OuterPasses = 0;
  R.SmoothPasses = 0;
  if (!Begin(S, Data)) return false;
  const int32_t n = S.N, p = S.P, w = S.W;
  const size_t L = Z(int64_t(p + 1) * n);
  TSet A{R.Phi, R.W.PhiAlt, R.W.Sum};
  OrderAndRank(Data, n, p, R.Order, R.Rank, A.Phi, R.W.Copy, R.W.Ord);
  R.W.Blocks.resize(Z(2 * (p + 1)));
  Blocks(A, n, p, R.W.Blocks.data());
  R.Part.resize(L);
  R.Zd.resize(L);
  // block 0 of the parts stays zero; the last inner pass makes the others
  std::fill(R.Part.begin(), R.Part.begin() + n, 0.0);
  std::fill(R.Zd.begin(), R.Zd.begin() + n, 0.0);
  TAceScratch& Scr = R.W.Scr;
  auto Finish = [&] {
    LastParts(A, n, p, R.Part, R.Zd);
    Settle(A, n, p);
  };
  int32_t o = 0;
  while (o <= S.MaxOuter && A.dO > S.EpsOuter) {
    if (!Step(Job, o, S, "AceRegress")) {
      Finish();
      return false;
    }
    A.dI = 1.0;
    for (int32_t c = 0; c <= S.MaxInner && A.dI > S.EpsInner; ++c) {
      InnerPass(A, R.Order, R.Rank, n, p, w, Scr, R.SmoothPasses);
      if (S.ReportInner)
        Lines.Add("iteri=" + I64PadSt(2, c) + " yields e^2:" + FSt(8, 6, A.Inner) +
                  "  difference: " + FSt(8, 6, A.dI));
    }
    if (!OuterStep(A, R.Order, R.Rank, n, w, Scr, R.SmoothPasses)) {
      Finish();
      return false;
    }
    if (S.ReportOuter)
      Lines.Add("itero=" + I64PadSt(2, o) + " yields e^2:" + FSt(8, 6, A.Outer) +
                " (difference: " + FSt(8, 6, A.dO) + ")");
    ++o;
  }
  Finish();
  R.OuterPasses = o;
  double r[3] = {0, 0, 0};  // filled for p <= 2; more predictors are correlated one by one
  const double* blk[3] = {A.Phi.data(), A.Phi.data() + n, A.Phi.data() + 2 * int64_t(n)};
  // a finite sum of each transform: every value finite (checked one by one otherwise)
  const bool Sums = p == 1   ? CorrsOfRun<1>(blk, A.Sum.data(), n, r)
                    : p == 2 ? CorrsOfRun<2>(blk, A.Sum.data(), n, r)
                             : false;
  if (!Sums && !Finite(A.Phi)) return false;
  std::string Line = "r(y,sumx)=" + ShortSt(6, p <= 2 ? r[0] : AceCorr(A.Phi, A.Sum, n));
  for (int32_t k = 1; k <= p; ++k)
    Line += " r(x" + IntStr(k) + ",y)=" +
            ShortSt(6, p <= 2 ? r[k] : Corr(A.Phi.data() + int64_t(k) * n, A.Phi.data(), n));
  Lines.Add(Line);
  Summary.Add("Итераций внешнего цикла "_cp + IntStr(o - 1));
  return true;
}

bool AceRegressPsi(const TAceSettings& S, const TARe& Data, TAceResult& R, TStringList& Lines,
                   TStringList& Summary, TJob* Job) {
  Lines.Clear();
  Summary.Clear();
  R.OuterPasses = 0;
  R.SmoothPasses = 0;
  R.Part.clear();
  R.Zd.clear();
  if (!Begin(S, Data)) return false;
  const int32_t n = S.N, p = S.P, w = S.W;
  const size_t L = Z(int64_t(p + 1) * n);
  TSet A{R.W.PhiA, R.W.PhiAlt, R.W.Sum}, B{R.Phi, R.W.PhiAltB, R.W.SumB};
  OrderAndRank(Data, n, p, R.Order, R.Rank, A.Phi, R.W.Copy, R.W.Ord);
  B.Phi.assign(Data.begin(), Data.begin() + static_cast<std::ptrdiff_t>(L));
  for (int32_t j = 0; j <= p; ++j) {
    double m, sd;
    AceBlockStats(Data, n, j, m, sd);
    if (!SpreadOk(sd, j, "x")) return false;
    for (int32_t i = 0; i < n; ++i) B.Phi[Z(int64_t(j) * n + i)] = (Data[Z(int64_t(j) * n + i)] - m) / sd;
  }
  R.W.Blocks.resize(Z(4 * (p + 1)));
  Blocks(A, n, p, R.W.Blocks.data());
  Blocks(B, n, p, R.W.Blocks.data() + 2 * (p + 1));
  TAceScratch& Scr = R.W.Scr;
  auto Finish = [&] {
    Settle(A, n, p);
    Settle(B, n, p);
  };
  int32_t o = 0;
  while (o <= S.MaxOuter && B.dO > S.EpsOuter) {
    if (!Step(Job, o, S, "AceRegressPsi")) {
      Finish();
      return false;
    }
    B.dI = 1.0;
    for (int32_t c = 0; c <= S.MaxInner && B.dI > S.EpsInner; ++c) {
      InnerPass(A, R.Order, R.Rank, n, p, w, Scr, R.SmoothPasses);
      InnerPass(B, R.Order, R.Rank, n, p, w, Scr, R.SmoothPasses);
      if (S.ReportInner)
        Lines.Add("iteri=" + IntStr(c) + " yields e^2:" + ESt(6, A.Inner) + " difference: " +
                  ESt(4, A.dI));
    }
    if (!OuterStep(A, R.Order, R.Rank, n, w, Scr, R.SmoothPasses) ||
        !OuterStep(B, R.Order, R.Rank, n, w, Scr, R.SmoothPasses)) {
      Finish();
      return false;
    }
    if (S.ReportOuter)
      Lines.Add("itero=" + IntStr(o) + " yields e^2:" + ESt(6, A.Outer) + " (difference: " +
                ESt(4, A.dO) + ")");
    ++o;
  }
  Finish();
  R.OuterPasses = o;
  if (!Finite(A.Phi) || !Finite(B.Phi)) return false;
  const double Psi = AceCorr(A.Phi, A.Sum, n);
  Lines.Add("itero=" + IntStr(o - 1) + " yields Psi: " + ESt(6, Psi));
  Summary.Add(ESt(6, Psi) + " " + IntStr(o - 1));
  return true;
}

// ---------------------------------------------------------------- the editor's table

std::vector<TARe> AceReadTable(const TStringList& Text) {
  std::vector<TARe> Cols;
  if (Text.Count() < 1) return Cols;
  const int32_t W = WordCount(Text[0]);
  Cols.assign(Z(std::max(W, 0)), TARe());
  if (W <= 0) return Cols;
  for (TARe& c : Cols) c.reserve(Z(Text.Count() - 1));
  TARe Row(Z(W));
  std::string Word;
  for (int32_t l = 1; l < Text.Count(); ++l) {
    // one pass over the line: its blank-separated words, each a number, no more than W
    const std::string& s = Text[l];
    const size_t n = s.size();
    size_t j = 0;
    int32_t k = 0;
    bool Ok = true;
    while (Ok) {
      while (j < n && s[j] == ' ') ++j;
      if (j >= n) break;
      const size_t b = j;
      while (j < n && s[j] != ' ') ++j;
      if (k == W) {
        Ok = false;
        break;
      }
      Word.assign(s, b, j - b);
      int32_t c = 0;
      double v = ValRealPlainCode(Word, c);
      if (c != 0) v = ValRealCode(Word, c);  // the other forms the program reads as numbers
      Ok = c == 0 && std::isfinite(v);
      Row[Z(k++)] = v;
    }
    if (!Ok || k != W) break;
    for (int32_t m = 0; m < W; ++m) Cols[Z(m)].push_back(Row[Z(m)]);
  }
  return Cols;
}

bool AceOnTable(const TStringList& Text, const TAceTableRun& Run, TStringList& Out, TJob* Job) {
  Out.Clear();
  const std::vector<TARe> Cols = AceReadTable(Text);
  const int32_t W = static_cast<int32_t>(Cols.size());
  const int32_t n = W > 0 ? static_cast<int32_t>(Cols[0].size()) : 0;
  if (W < 2 || n == 0) {
    WARNAbs("ACE: в таблице редактора нет данных: колонок "_cp + IntStr(W) + ", строк "_cp +
            IntStr(n) + " (нужны заголовок и строки чисел, в 1-й колонке Y)"_cp);
    return false;
  }
  TAceSettings S;
  S.N = n;
  S.P = W - 1;
  S.W = Run.W;
  const TARe Data = AceFlatten(Cols);
  TAceResult R;
  TStringList Lines, Summary;
  const bool Ok = Run.Psi ? AceRegressPsi(S, Data, R, Lines, Summary, Job)
                          : AceRegress(S, Data, R, Lines, Summary, Job);
  if (!Ok) return false;
  AceCentre(R.Phi, n);
  const int32_t p = S.P;
  auto Tab = std::make_unique<TStringList>();
  std::string H = "i y phi ";
  if (Run.Indices) H += "ind iind ";
  for (int32_t f = 1; f <= p; ++f) {
    H += "x" + IntStr(f) + " phi" + IntStr(f) + " ";
    if (Run.Indices) H += "zd" + IntStr(f) + " i" + IntStr(f) + " ii" + IntStr(f) + " ";
  }
  Tab->Add(H);
  auto At = [n](const TARe& A, int32_t k, int32_t j) {
    return A.empty() ? 0.0 : A[Z(int64_t(k) * n + j)];
  };
  auto AtI = [n](const TAIn& A, int32_t k, int32_t j) {
    return A.empty() ? 0 : A[Z(int64_t(k) * n + j)];
  };
  // The variant has no zd and no indices of its own: zeros, as the table always showed.
  const TAIn None;
  const TAIn& Ord = Run.Psi ? None : R.Order;
  const TAIn& Rnk = Run.Psi ? None : R.Rank;
  for (int32_t j = 0; j < n; ++j) {
    std::string L = IntStr(j) + " ";
    for (int32_t k = 0; k <= p; ++k) {
      L += FSt(7, 4, Data[Z(int64_t(k) * n + j)]) + " " + FSt(9, 6, At(R.Phi, k, j)) + " ";
      if (Run.Indices) {
        if (k > 0) L += FSt(7, 4, At(R.Zd, k, j)) + " ";
        L += IntStr(AtI(Ord, k, j)) + " " + IntStr(AtI(Rnk, k, j)) + " ";
      }
    }
    Tab->Add(L);
  }
  LineTabStrings(Tab.get(), 1);
  Out.AddStrings(Lines);
  Out.Add("-------------");
  Out.AddStrings(Summary);
  Out.Add("-------------");
  Out.AddStrings(*Tab);
  return true;
}

void AceTestTable(int32_t n, TStringList& Out) {
  Out.Clear();
  const TARe x1 = AceRandU(n, 1);
  const TARe u = AceSqr(AceRandU(n, 1));
  const TARe x2 = AceMulC(AceAddC(AceRandU(n, 1), -0.5), 2);
  const TARe y = AceAdd3(AceMulC(AceSin(AceMulC(x1, 2 * M_PI)), 10), AceMulC(u, 15),
                         AceMulC(AceAbs(x2), -20));
  Out.Add(" y  x1 x2");
  for (int32_t i = 0; i < n; ++i)
    Out.Add(ShortSt(7, y[Z(i)]) + " " + ShortSt(7, x1[Z(i)]) + " " + ShortSt(7, x2[Z(i)]));
  LineTabStrings(&Out, 1);
}
