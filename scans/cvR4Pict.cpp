/*
 * Paints a map of floats into a 24-bit bitmap: each value gets an index from a table of levels and
 * the index a palette colour. Init attaches the map, one of the SetLevels methods fills Levels,
 * and PaintToBMP or PaintMask chooses the pixel kind and calls FillBMPRect. Whatever changes
 * Levels must end in LevelsChanged, which derives the bucket tables that replace a search through
 * the levels. The scalar, SSE2, AVX2 and AVX-512 paths share those tables and must agree on the
 * index of a value. Percent and equal-population levels also need the sorted copy of the map,
 * which is made on demand.
 */
#include "scans/cvR4Pict.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "foundation/cvIntOf.h"
#include "foundation/cvLit.h"
#include "foundation/cvPhys.h"
#include "foundation/cvProf.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"

namespace {

// The tables have one entry more than this: index 32768 is the bucket of NaN.
constexpr int32_t kBuckets = 32768;

// With the default rounding mode halves go to the even neighbour: 2.5 gives 2.
int32_t RoundIdx(double x) { return IntClamp<int32_t>(std::nearbyint(x)); }

}  // namespace

// Keeps the pointer, not a copy, so the map must outlive the picture or the next Init. Rows run
// along x and columns along y. Sorted is not reset: a new map with the same number of values needs
// GetHist or FreeSorted before ranks are asked for.
void TR4Pict::Init(const TAR4R4Flat* Data) {
  if (!Data) {
    WARNAbs("TR4Pict.Init ERR картинка aData Not Assigned!"_cp);
    return;
  }
  nX = static_cast<int32_t>(Data->Rows());
  nY = static_cast<int32_t>(Data->Cols());
  FullNX = ViewNX = nX;
  FullNY = ViewNY = nY;
  ViewX0 = ViewY0 = 0;
  aData = Data;
  if (Palette.empty()) SetPalette('K');
}

void TR4Pict::MaxMin() {
  if (!aData) {
    WARNAbs("TR4Pict.MaxMin aData0 Not Assigned!");
    return;
  }
  if (nX == 0 || nY == 0) {
    WARNAbs("TR4Pict.MaxMin nX=" + IntStr(nX) + " nY=" + IntStr(nY));
    return;
  }
  // Starts from a value of the map, so no artificial limits are needed; a later NaN fails both
  // comparisons and is passed over.
  VMin = VMax = (*aData)[0][0];
  const float* p = aData->Data();
  const size_t n = aData->Count();
  for (size_t i = 0; i < n; ++i) {
    const float v = p[i];
    if (v < VMin) VMin = v;
    else if (v > VMax) VMax = v;
  }
}

// Sorts a copy of the map and takes VMin and VMax from its ends. Sorted keeps the NaNs at its tail
// because its size is compared with the map's count to tell whether it is up to date; ranks must
// therefore use NValid_, not the size.
void TR4Pict::GetHist() {
  if (!aData) {
    WARNAbs("TR4Pict.GetHist ERR картинка aData ещё не загружена!"_cp);
    return;
  }
  const float* p = aData->Data();
  Sorted.assign(p, p + aData->Count());
  // NaNs (not ordered) go last; the numbers are sorted.
  const auto mid = std::partition(Sorted.begin(), Sorted.end(), [](float v) { return v == v; });
  std::sort(Sorted.begin(), mid);
  NValid_ = static_cast<int32_t>(mid - Sorted.begin());
  if (NValid_ > 0) {
    VMin = Sorted.front();
    VMax = Sorted[static_cast<size_t>(NValid_) - 1];
  }
}

void TR4Pict::EnsureSorted() {
  if (aData && Sorted.size() != aData->Count()) GetHist();
}

// Swapping with an empty array gives the memory back, which clear () need not do. The next call
// that needs ranks sorts again.
void TR4Pict::FreeSorted() {
  TAR4().swap(Sorted);
  NValid_ = 0;
}

// Sorts if necessary and promises the caller at least one number, so that NValid_ - 1 is a valid
// index. Otherwise it warns in the name of Who.
bool TR4Pict::SortedReady(const char* Who) {
  if (Sorted.empty() || (aData && Sorted.size() != aData->Count())) GetHist();
  if (NValid_ > 0) return true;
  WARNAbs(std::string("TR4Pict.") + Who + " ERR: в картинке нет чисел!"_cp);
  return false;
}

// Spaces N levels evenly from Lo to Hi, both ends included: N = 5 over 0..100 gives 0, 25, 50, 75,
// 100. Lo above Hi gives falling levels. Equal limits ask for the full range, so VMin and VMax
// must then have been set by MaxMin or GetHist.
void TR4Pict::SetLevels(int32_t N, float Lo, float Hi) {
  LevLo = Lo;
  LevHi = Hi;
  if (LevLo == LevHi) {
    LevLo = VMin;
    LevHi = VMax;
  }
  if (N < 1) N = 1;
  // A single level has no step; the test avoids dividing by N - 1 = 0.
  LevStep = N > 1 ? (LevHi - LevLo) / static_cast<float>(N - 1) : 0.0f;
  Levels.assign(static_cast<size_t>(N), LevLo);
  for (int32_t i = 0; i < N && N > 1; ++i)
    Levels[static_cast<size_t>(i)] =
        static_cast<float>(LevLo + static_cast<double>(LevHi - LevLo) * i / (N - 1));
  LevelsChanged();
}

void TR4Pict::SetLevelsByPct(int32_t N, double PLo, double PHi) {
  PLow = PLo;
  PHigh = PHi;
  if (!SortedReady("SetLevelsByPct")) return;
  const int32_t L = NValid_;
  // Each rank is bounded on one side here and on the other where it is used, so fractions outside
  // 0..1 still give a valid index.
  const int32_t i1 = std::max(0, RoundIdx((L - 1) * PLo));
  const int32_t i2 = std::min(L - 1, RoundIdx((L - 1) * PHi));
  SetLevels(N, Sorted[static_cast<size_t>(std::min(i1, L - 1))],
            Sorted[static_cast<size_t>(std::max(i2, 0))]);
}

// Places the levels at equal distances in rank, so that each colour covers about the same number
// of pixels. An inner level lies halfway between two neighbouring sorted values: 1001 numbers,
// fractions 0 and 1 and N = 5 take ranks 250, 500 and 750, the first level being the mean of
// values 250 and 251.
void TR4Pict::SetLevelsEqPop(int32_t N, double PLo, double PHi) {
  PLow = PLo;
  PHigh = PHi;
  if (!SortedReady("SetLevelsEqPop") || N < 2) return;
  const int32_t L = NValid_;
  const int32_t i1 = std::min(L - 1, std::max(0, RoundIdx((L - 1) * PLo)));
  const int32_t i2 = std::max(0, std::min(L - 1, RoundIdx((L - 1) * PHi)));
  LevLo = Sorted[static_cast<size_t>(i1)];
  LevHi = Sorted[static_cast<size_t>(i2)];
  Levels.assign(static_cast<size_t>(N), 0.0f);
  Levels.front() = LevLo;
  Levels.back() = LevHi;
  // Leaves room for the neighbour k + 1; with a single number k1 falls back to k itself.
  const int32_t kMax = std::max(0, L - 2);
  for (int32_t i = 1; i <= N - 2; ++i) {
    int32_t k = static_cast<int32_t>(std::trunc(static_cast<double>(i) * (i2 - i1) / (N - 1) + i1));
    k = std::clamp(k, 0, kMax);
    const size_t k1 = std::min<size_t>(static_cast<size_t>(k) + 1, static_cast<size_t>(L - 1));
    Levels[static_cast<size_t>(i)] = (Sorted[static_cast<size_t>(k)] + Sorted[k1]) / 2;
  }
  LevelsChanged();
}

// Finds the ranks that enclose two values: for the lower one the last number below it (-1 if there
// is none), for the higher one the first number not below it, at most L - 1. In 1, 3, 5, 7, 9 the
// values 4 and 8 give 1 and 4; passed as 8 and 4 they give 4 and 1. The second search goes on
// where the first stopped.
void TR4Pict::FindRanks(float Val1, float Val2, int32_t& R1, int32_t& R2) {
  R1 = R2 = 0;
  EnsureSorted();
  const int32_t L = NValid_;
  if (L == 0) return;
  const float lo = std::min(Val1, Val2), hi = std::max(Val1, Val2);
  int32_t i = 0;
  while (i < L - 1 && !(Sorted[static_cast<size_t>(i)] >= lo)) ++i;
  const int32_t rLo = i - 1;
  while (i < L - 1 && !(Sorted[static_cast<size_t>(i)] >= hi)) ++i;
  const int32_t rHi = i;
  if (Val1 <= Val2) {
    R1 = rLo;
    R2 = rHi;
  } else {
    R1 = rHi;
    R2 = rLo;
  }
}

// As SetLevelsEqPop, but between two values, which become the end levels exactly. In 1, 3, 5, 7, 9
// with 4, 8 and N = 5 the ranks are 1 and 4, the inner ones 1, 2, 3, and the levels 4, 4, 6, 8, 8.
// Val1 above Val2 reverses the ranks and gives falling levels.
void TR4Pict::SetLevelsEqPopVal(int32_t N, float Val1, float Val2) {
  int32_t r1 = 0, r2 = 0;
  FindRanks(Val1, Val2, r1, r2);
  if (NValid_ == 0 || N < 2) return;
  const int32_t L = NValid_;
  LevLo = Val1;
  LevHi = Val2;
  Levels.assign(static_cast<size_t>(N), 0.0f);
  Levels.front() = Val1;
  Levels.back() = Val2;
  const int32_t kMax = std::max(0, L - 2);
  for (int32_t i = 1; i <= N - 2; ++i) {
    int32_t k = static_cast<int32_t>(std::trunc(static_cast<double>(r2 - r1) * i / (N - 1) + r1));
    // Both values below the smallest: rank -1; the table stays inside the sorted values.
    k = std::clamp(k, 0, kMax);
    const size_t k1 = std::min<size_t>(static_cast<size_t>(k) + 1, static_cast<size_t>(L - 1));
    Levels[static_cast<size_t>(i)] = (Sorted[static_cast<size_t>(k)] + Sorted[k1]) / 2;
  }
  LevelsChanged();
}

// Sets even levels between two values, then works back to the fractions they correspond to, so
// that PLow and PHigh describe the present levels.
void TR4Pict::SetLevelsByVal(int32_t N, float Val1, float Val2) {
  SetLevels(N, Val1, Val2);
  int32_t r1 = 0, r2 = 0;
  FindRanks(Val1, Val2, r1, r2);
  const int32_t L = NValid_;
  // Fewer than two numbers have no fraction: the divisor L - 1 would be 0.
  if (L < 2) return;
  // Three significant digits (RoundSig keeps N + 1), counted from the nearer end.
  auto Frac = [L](int32_t r) {
    const double p = static_cast<double>(r) / (L - 1);
    if (p == 0 || p == 1) return p;
    // Rounding the distance to the nearer end keeps detail close to 1: 0.98766 is 0.01234 from the
    // end, which rounds to 0.0123 and gives 0.9877.
    return p >= 0.5 ? 1 - RoundSig(1 - p, 2) : RoundSig(p, 2);
  };
  PLow = Frac(r1);
  PHigh = Frac(r2);
}

// Fills 256 colours with blue in the lowest byte, then green, then red; 'Y' at 255 is 0xFFFF00,
// red plus green. An unknown letter copies the entry before, starting from 0, so the palette is
// black throughout.
void TR4Pict::SetPalette(char Letter) {
  Palette.assign(256, 0);
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c;
    switch (Letter) {
      case 'B': c = i; break;
      case 'G': c = i * 256; break;
      case 'K': c = i * 0x010101u; break;
      case 'R': c = i * 0x10000u; break;
      case 'Y': c = i * 0x010100u; break;
      default: c = i > 0 ? Palette[i - 1] : 0; break;
    }
    Palette[i] = c;
  }
}

// White except for the last entry, which is red: the mask painting uses only the indices 0 and
// 255.
void TR4Pict::SetMaskPalette() {
  Palette.assign(256, 0xFFFFFFu);
  Palette[255] = 0xFF0000u;
}

uint8_t TR4Pict::LevelIndexWalk(float V) const {
  const size_t n = Levels.size();
  if (n != 256) {
    // Any other number of levels is treated as evenly spaced, and the index is the nearest step.
    // The negated test also catches a NaN, which gets 0.
    const double r = std::nearbyint((static_cast<double>(V) - LevLo) / LevStep);
    if (!(r > 0)) return 0;
    return r >= 255 ? 255 : static_cast<uint8_t>(r);
  }
  if (Levels[255] > Levels[0]) {
    for (int32_t i = 0; i <= 254; ++i)
      if (V <= Levels[static_cast<size_t>(i)]) return static_cast<uint8_t>(i);
    return 255;
  }
  for (int32_t i = 0; i <= 255; ++i)
    if (V > Levels[static_cast<size_t>(i)]) return static_cast<uint8_t>(i);
  return 255;
}

// Rebuilds what is derived from Levels. Mono_ becomes 1 for rising, 2 for falling levels, and
// stays 0 where only the walk is valid: another count than 256, a NaN, or levels out of order. The
// tables are cleared first, so each early return leaves them empty and painting takes the slower
// route.
void TR4Pict::LevelsChanged() {
  Mono_ = 0;
  Bucket_.clear();
  Step_.clear();
  StepLevel_.clear();
  if (Levels.size() != 256) return;
  const float* L = Levels.data();
  const bool Rising = L[255] > L[0];
  if (L[0] != L[0]) return;
  // Only levels 0..254 matter: a value past level 254 gets 255 whatever the last level is.
  for (int32_t i = 1; i <= 254; ++i) {
    if (L[i] != L[i]) return;  // a NaN level: walk
    if (Rising ? L[i] < L[i - 1] : L[i] > L[i - 1]) return;
  }
  Mono_ = Rising ? 1 : 2;
  const double Span =
      Rising ? static_cast<double>(L[254]) - L[0] : static_cast<double>(L[0]) - L[254];
  if (!(Span > 0) || !std::isfinite(Span)) return;  // the two end tests decide every value
  // Bucket number = (V - BLo_) * BMul_, cut to 0..BMax_. The factor is negative for falling
  // levels, so bucket numbers grow with the index either way. Levels from 0 to 254 give a factor
  // of about 129.008, and the value 100 goes to bucket 12900.
  BLo_ = L[0];
  BMul_ = static_cast<float>((Rising ? kBuckets : -kBuckets) / Span);
  BMax_ = static_cast<float>(kBuckets - 1);
  // The index of a value inside the span, by halving (the table is monotone).
  auto Exact = [L, Rising](float v) {
    // Searches 255 levels, so the result is 0..255, with 255 for a value past them all, as in
    // LevelIndexWalk.
    const float* e = Rising ? std::lower_bound(L, L + 255, v)
                            : std::partition_point(L, L + 255, [v](float l) { return !(l < v); });
    return static_cast<int32_t>(e - L);
  };
  // Where bucket k starts: the first value (rising) or the last value (falling) that the
  // bucket formula puts into bucket k or above; found from an estimate by stepping one float.
  const float Dir = Rising ? 1.0f : -1.0f;
  // The starts are found by asking BucketOf itself, because rounding in the float formula can move
  // a boundary away from where the algebra puts it.
  std::vector<float> Start(static_cast<size_t>(kBuckets) + 1);
  std::vector<uint8_t> Sure(static_cast<size_t>(kBuckets) + 1, 1);
  for (int32_t k = 1; k < kBuckets; ++k) {
    float x = static_cast<float>(L[0] + Dir * Span * k / kBuckets);
    const float Back = Rising ? -INFINITY : INFINITY, Fwd = -Back;
    // The limit ends the stepping where floats are too dense around the estimate for single steps
    // to reach the boundary.
    int32_t steps = 0;
    while (BucketOf(x) >= static_cast<size_t>(k) && steps < 64) x = std::nextafter(x, Back), ++steps;
    while (BucketOf(x) < static_cast<size_t>(k) && steps < 128) x = std::nextafter(x, Fwd), ++steps;
    Start[static_cast<size_t>(k)] = x;
    // A start is trusted only if its value really falls into bucket k. Where floats are coarser
    // than the buckets, the step may jump over k, and the bucket is then left to the search.
    Sure[static_cast<size_t>(k)] = steps < 128 && BucketOf(x) == static_cast<size_t>(k);
  }
  Bucket_.assign(static_cast<size_t>(kBuckets) + 1, 255);  // the last for NaN
  // Base_ is where SlowIndex starts its walk; 0 is valid for any bucket, only slower.
  Base_.assign(kBuckets, 0);
  // The painting's table: where a bucket holds one level or none its index is the bucket's
  // first index or the next one, decided by one comparison with the level there.
  Step_.assign(static_cast<size_t>(kBuckets) + 1, 255);
  // ia and ib are the indices of the bucket's first and last value. With 7 and 8 the entry is 7,
  // and one comparison with level 7 decides between them; a larger difference gives 255, the mark
  // for a search.
  auto StepOf = [](int32_t ia, int32_t ib) {
    // a bucket above every level (255 throughout) takes 254 and its comparison's step
    return ib - ia <= 1 ? static_cast<uint8_t>(std::min(ia, 254)) : uint8_t{255};
  };
  const float Lowest = Rising ? -INFINITY : INFINITY, Highest = -Lowest;
  // The two end buckets also collect what the clamp brings in from outside the table, so their
  // ranges reach to infinity.
  if (Sure[1])
    Step_[0] = StepOf(Exact(Lowest), Exact(std::nextafter(Start[1], Lowest)));
  if (Sure[static_cast<size_t>(kBuckets) - 1])
    Step_[static_cast<size_t>(kBuckets) - 1] =
        StepOf(Exact(Start[static_cast<size_t>(kBuckets) - 1]), Exact(Highest));
  // The end buckets are left out, so their Bucket_ entries stay 255 and the values outside the
  // table get the full search.
  for (int32_t k = 1; k + 1 < kBuckets; ++k) {
    if (!Sure[static_cast<size_t>(k)] || !Sure[static_cast<size_t>(k) + 1]) continue;
    // The bucket's values: from its start up to the value before the next bucket's start.
    const float a = Start[static_cast<size_t>(k)];
    const float b = std::nextafter(Start[static_cast<size_t>(k) + 1], Rising ? -INFINITY : INFINITY);
    const int32_t ia = Exact(a), ib = Exact(b);
    Base_[static_cast<size_t>(k)] = static_cast<uint8_t>(ia);
    // Levels are in order, so equal indices at both ends hold for the whole bucket. An index of
    // 255 cannot be stored, being the mark for a further look.
    if (ia == ib && ia <= 254) Bucket_[static_cast<size_t>(k)] = static_cast<uint8_t>(ia);
    Step_[static_cast<size_t>(k)] = StepOf(ia, ib);
  }
  // Packs the step index (upper half) with the bits of its level (lower half), so that one gather
  // in Paint64 fetches both.
  StepLevel_.resize(static_cast<size_t>(kBuckets) + 1);
  for (size_t k = 0; k < StepLevel_.size(); ++k)
    StepLevel_[k] = uint64_t{Step_[k]} << 32 | std::bit_cast<uint32_t>(L[Step_[k]]);
  // Buckets whose start is uncertain walk from 0.
  for (int32_t k = 1; k + 1 < kBuckets; ++k)
    if (!Sure[static_cast<size_t>(k)]) Base_[static_cast<size_t>(k)] = 0;
}

// Gives the result of LevelIndexWalk, but starts next to the answer. Without ordered levels it is
// the walk itself.
uint8_t TR4Pict::LevelIndex(float V) const {
  if (Mono_ == 0) return LevelIndexWalk(V);
  const float* L = Levels.data();
  if (V != V) return 255;
  int32_t i = 0;
  if (!Bucket_.empty()) {
    const size_t k = BucketOf(V);
    i = Bucket_[k];
    // An undecided bucket borrows the index of the one before it, or 0. This is only a starting
    // point: the loops below move both ways, so a poor guess costs time, not correctness.
    if (i == 255) i = k > 0 && Bucket_[k - 1] != 255 ? Bucket_[k - 1] : 0;
  }
  if (Mono_ == 1) {
    // Values beyond the ends are settled first; when the first 255 levels are equal and there are
    // no buckets, these two tests decide alone.
    if (V <= L[0]) return 0;
    if (V > L[254]) return 255;
    while (i < 255 && V > L[i]) ++i;
    while (i > 0 && V <= L[i - 1]) --i;
    return static_cast<uint8_t>(i);
  }
  // Falling levels mirror the rising case, with the equal value on the other side: V equal to a
  // level goes on to a later index.
  if (V > L[0]) return 0;
  if (!(V > L[254])) return 255;
  while (i < 255 && !(V > L[i])) ++i;
  while (i > 0 && V > L[i - 1]) --i;
  return static_cast<uint8_t>(i);
}

uint8_t TR4Pict::SlowIndex(float V, size_t K) const {
  // The end buckets also hold the values beyond the table and NaN: the full search.
  if (K == 0 || K + 1 >= static_cast<size_t>(kBuckets)) return LevelIndex(V);
  const float* L = Levels.data();
  // Base_ is the index of the bucket's first value or 0, never above the answer, so unlike
  // LevelIndex this walk only goes forward.
  int32_t i = Base_[K];
  if (Mono_ == 1)
    while (i < 255 && V > L[i]) ++i;
  else
    while (i < 255 && !(V > L[i])) ++i;
  return static_cast<uint8_t>(i);
}

inline uint8_t TR4Pict::FastIndex(float V) const {
  const size_t k = BucketOf(V);  // NaN goes to bucket 0, which searches
  const uint8_t e = Bucket_[k];
  return e != 255 ? e : SlowIndex(V, k);
}

namespace {


}  // namespace

namespace {

#if defined(__x86_64__)
// The buckets of eight values at a time (as the SSE2 loop makes them); the values done.
__attribute__((target("avx2"))) int32_t BucketsAvx2(const float* Row, int32_t N, float Lo,
                                                    float Mul, float Top, int32_t* Kb) {
  // Handles whole groups of eight and returns how many values are done: for N = 21 it is 16, the
  // SSE2 loop takes the next 4 and the scalar loop the last.
  const __m256 vlo = _mm256_set1_ps(Lo), vmul = _mm256_set1_ps(Mul), vtop = _mm256_set1_ps(Top);
  const __m256 zero = _mm256_setzero_ps();
  const __m256i nanb = _mm256_set1_epi32(kBuckets);
  int32_t x = 0;
  for (; x + 8 <= N; x += 8) {
    const __m256 v = _mm256_loadu_ps(Row + x);
    __m256 t = _mm256_mul_ps(_mm256_sub_ps(v, vlo), vmul);
    // Clamped before the conversion, because a float outside the int32 range would not convert to
    // a usable number.
    t = _mm256_min_ps(_mm256_max_ps(t, zero), vtop);
    const __m256i nan = _mm256_castps_si256(_mm256_cmp_ps(v, v, _CMP_UNORD_Q));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Kb + x),
                        _mm256_blendv_epi8(_mm256_cvttps_epi32(t), nanb, nan));
  }
  return x;
}

// Three planes of 64 bytes (blue, green, red of 64 pixels) interleaved into three vectors of
// 64 bytes: blue and green by one two-table permutation, red put in by a masked one.
struct TWeave {
  // For each output byte, where it comes from: 0..63 is the blue of that pixel, 64..127 the green
  // of pixel p = value - 64. Byte 0 of the second vector is byte 64 of the row, pixel 21, channel
  // 1, so its entry is 85. The alignment is needed by the aligned loads in Paint64.
  alignas(64) uint8_t BG[3][64];
  // Filled for each byte, but used only where RMask has its bit set, which is where the channel is
  // red.
  alignas(64) uint8_t R[3][64];
  uint64_t RMask[3];
  constexpr TWeave() : BG{}, R{}, RMask{} {
    for (int o = 0; o < 3; ++o)
      for (int j = 0; j < 64; ++j) {
        const int b = 64 * o + j, p = b / 3, ch = b % 3;
        BG[o][j] = static_cast<uint8_t>(ch == 1 ? 64 + p : p);
        R[o][j] = static_cast<uint8_t>(p);
        if (ch == 2) RMask[o] |= uint64_t{1} << j;
      }
  }
};
constexpr TWeave kWeave{};

// GCC 12's AVX-512 headers warn about their own deliberately undefined values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// The three 64-byte vectors of pixels x to x + n of a row (n at most 64; those past n are not
// set). A value takes its bucket's index or the next one by one comparison with the level
// there (both from SL, one gather of eight buckets); buckets that need the search (and NaN) go
// to Slow(value, bucket). T: the palette's blue, green and red bytes, 256 of each.
template <bool Rising, class TSlow>
__attribute__((target("avx512f,avx512bw,avx512vbmi"), always_inline)) inline void Paint64(
    const float* Row, int32_t x, int32_t n, __m512 vlo, __m512 vmul, __m512 vtop,
    const uint64_t* SL, const __m512i (&T)[3][4], TSlow& Slow, __m512i* w) {
  const __m512 zero = _mm512_setzero_ps();
  const __m512i zi = _mm512_setzero_si512();
  const __m512i nanb = _mm512_set1_epi32(kBuckets);
  const __m512i one = _mm512_set1_epi32(1), search = _mm512_set1_epi32(255);
  const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
  const __m512i odd = _mm512_add_epi32(even, one);
  __m128i ib[4];
  for (int g = 0; g < 4; ++g) {
    // Values in this group of 16: n = 20 gives 16, 4, 0, 0.
    const int32_t m = std::clamp(n - 16 * g, 0, 16);
    const __mmask16 in = static_cast<__mmask16>((1u << m) - 1);
    const float* r = Row + x + 16 * g;
    // Masked-out lanes are zeroed without touching their memory, so a part at the end of a row
    // does not read past it.
    const __m512 v = _mm512_maskz_loadu_ps(in, r);
    __m512 t = _mm512_mul_ps(_mm512_sub_ps(v, vlo), vmul);
    t = _mm512_min_ps(_mm512_max_ps(t, zero), vtop);
    const __m512i k =
        _mm512_mask_mov_epi32(_mm512_cvttps_epi32(t), _mm512_cmp_ps_mask(v, v, _CMP_UNORD_Q), nanb);
    // Two gathers of eight 64-bit entries, one for each half of the bucket numbers; the
    // permutations below split them into 16 step indices and 16 levels.
    const __m512i g0 = _mm512_mask_i32gather_epi64(zi, 0xFF, _mm512_castsi512_si256(k), SL, 8);
    const __m512i g1 =
        _mm512_mask_i32gather_epi64(zi, 0xFF, _mm512_extracti64x4_epi64(k, 1), SL, 8);
    const __m512i s = _mm512_permutex2var_epi32(g0, odd, g1);
    const __m512 l = _mm512_castsi512_ps(_mm512_permutex2var_epi32(g0, even, g1));
    // Limited to the lanes in use, so the filler lanes do not start a search.
    const __mmask16 slow = _mm512_mask_cmpeq_epi32_mask(in, s, search);
    __mmask16 up = _mm512_cmp_ps_mask(v, l, _CMP_GT_OQ);
    // Falling levels move on when the value is not above the level. The inversion also sets NaN
    // lanes, but their step entry is 255 and the search replaces them.
    if (!Rising) up = static_cast<__mmask16>(~up);
    __m512i i = _mm512_mask_add_epi32(s, up, s, one);
    if (slow) {
      alignas(64) int32_t ii[16];
      alignas(64) int32_t kk[16];
      _mm512_store_si512(ii, i);
      _mm512_store_si512(kk, k);
      for (int j = 0; j < 16; ++j)
        if (slow >> j & 1) ii[j] = Slow(r[j], static_cast<size_t>(kk[j]));
      i = _mm512_load_si512(ii);
    }
    // Keeps the low byte; indices in the lanes in use are 0..255 and fit.
    ib[g] = _mm512_cvtepi32_epi8(i);
  }
  __m512i idx = _mm512_castsi128_si512(ib[0]);
  idx = _mm512_inserti32x4(idx, ib[1], 1);
  idx = _mm512_inserti32x4(idx, ib[2], 2);
  idx = _mm512_inserti32x4(idx, ib[3], 3);
  // One permutation looks up 128 bytes by the low seven bits of the index. Both halves of the
  // palette are looked up and the top bit chooses: index 200 has low bits 72 and takes byte 72 of
  // the upper half.
  const __mmask64 high = _mm512_movepi8_mask(idx);
  __m512i ch[3];
  for (int c = 0; c < 3; ++c)
    ch[c] = _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(T[c][0], idx, T[c][1]),
                                   _mm512_permutex2var_epi8(T[c][2], idx, T[c][3]));
  for (int o = 0; o < 3; ++o) {
    // Blue and green are laid out over the whole vector first; the masked step then overwrites
    // just the red positions, which hold a stray blue until then.
    w[o] = _mm512_permutex2var_epi8(ch[0], _mm512_load_si512(kWeave.BG[o]), ch[1]);
    w[o] = _mm512_mask_permutexvar_epi8(w[o], kWeave.RMask[o], _mm512_load_si512(kWeave.R[o]),
                                        ch[2]);
  }
}

// The first n pixels (n at most 64) of three 64-byte vectors.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline void StorePart(uint8_t* Px,
                                                                               int32_t n,
                                                                               const __m512i* w) {
  // Splits the 3 * n bytes over the three vectors: 30 pixels are 90 bytes, so 64, 26 and 0.
  // Nothing past the last pixel is written, which matters when Rect ends inside the bitmap.
  for (int o = 0; o < 3; ++o) {
    const int32_t m = std::clamp(3 * n - 64 * o, 0, 64);
    // A shift by 64 is undefined in C++, hence the separate full mask.
    const __mmask64 out = m == 64 ? ~__mmask64{0} : (__mmask64{1} << m) - 1;
    _mm512_mask_storeu_epi8(Px + 64 * o, out, w[o]);
  }
}

// The painting of a row of N values into Px, 64 pixels at a time: those on 64-byte boundaries
// written past the cache, the first and the last part by masks.
template <bool Rising, class TSlow>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void PaintAvx512(
    const float* Row, int32_t N, float Lo, float Mul, float Top, const uint64_t* SL,
    const uint8_t* Planes, uint8_t* Px, TSlow Slow) {
  const __m512 vlo = _mm512_set1_ps(Lo), vmul = _mm512_set1_ps(Mul), vtop = _mm512_set1_ps(Top);
  __m512i T[3][4];
  for (int c = 0; c < 3; ++c)
    for (int q = 0; q < 4; ++q) T[c][q] = _mm512_loadu_si512(Planes + 256 * c + 64 * q);
  __m512i w[3];
  // the first pixel on a 64-byte boundary (3 * 43 = 1 mod 64)
  int32_t x = static_cast<int32_t>((43 * ((64 - (reinterpret_cast<uintptr_t>(Px) & 63)) & 63)) & 63);
  // With Px 61 bytes past a boundary, 3 bytes are missing: 43 * 3 = 129, which is 1 mod 64, so one
  // pixel goes first. A short row may end before the boundary is reached.
  x = std::min(x, N);
  if (x > 0) {
    Paint64<Rising>(Row, 0, x, vlo, vmul, vtop, SL, T, Slow, w);
    StorePart(Px, x, w);
  }
  // The streaming store needs a 64-byte aligned address. Since 64 pixels are 192 bytes, three
  // whole vectors, the alignment won by the first part holds for each block.
  for (; x + 64 <= N; x += 64) {
    Paint64<Rising>(Row, x, 64, vlo, vmul, vtop, SL, T, Slow, w);
    uint8_t* px = Px + 3 * static_cast<size_t>(x);
    for (int o = 0; o < 3; ++o) _mm512_stream_si512(reinterpret_cast<__m512i*>(px + 64 * o), w[o]);
  }
  if (x < N) {
    Paint64<Rising>(Row, x, N - x, vlo, vmul, vtop, SL, T, Slow, w);
    StorePart(Px + 3 * static_cast<size_t>(x), N - x, w);
  }
}
#pragma GCC diagnostic pop
#endif

}  // namespace

// Paints N values straight into 3 * N bytes at Px, one picture column per bitmap column. The
// tables must be filled and Rising must agree with Mono_; Kb needs room for N numbers and is used
// only without AVX-512.
template <bool Rising>
void TR4Pict::PaintRow(const float* Row, int32_t N, int32_t* Kb, const uint8_t* Planes,
                       uint8_t* Px) const {
  const uint8_t* St = Step_.data();
  const float* L = Levels.data();
  const uint32_t* Pal = Palette.data();
  const float lo = BLo_, mul = BMul_, top = BMax_;
#if defined(__x86_64__)
  // Static, so the processor is asked once and not for each row.
  static const bool Avx512 = __builtin_cpu_supports("avx512f") &&
                             __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512vbmi");
  if (Avx512) {
    PaintAvx512<Rising>(Row, N, lo, mul, top, StepLevel_.data(), Planes, Px,
                        [&](float v, size_t k) { return static_cast<int32_t>(SlowIndex(v, k)); });
    return;
  }
#endif
  // Counts the values whose bucket is already in Kb; each following loop goes on from there.
  int32_t x0 = 0;
#if defined(__x86_64__)
  static const bool Avx2 = __builtin_cpu_supports("avx2");
  if (Avx2) x0 = BucketsAvx2(Row, N, lo, mul, top, Kb);
#endif
  // The buckets of the row (a loop the compiler vectorises); NaN takes the extra bucket past
  // the end, which searches.
#if defined(__SSE2__)
  {
    const __m128 vlo = _mm_set1_ps(lo), vmul = _mm_set1_ps(mul), vtop = _mm_set1_ps(top);
    const __m128 zero = _mm_setzero_ps();
    const __m128i nanb = _mm_set1_epi32(kBuckets);
    for (; x0 + 4 <= N; x0 += 4) {
      const __m128 v = _mm_loadu_ps(Row + x0);
      __m128 t = _mm_mul_ps(_mm_sub_ps(v, vlo), vmul);
      t = _mm_max_ps(t, zero);
      t = _mm_min_ps(t, vtop);
      const __m128i nan = _mm_castps_si128(_mm_cmpunord_ps(v, v));
      const __m128i k = _mm_cvttps_epi32(t);
      // SSE2 has no blend by mask, so and, andnot and or put the NaN bucket in.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(Kb + x0),
                       _mm_or_si128(_mm_andnot_si128(nan, k), _mm_and_si128(nan, nanb)));
    }
  }
#endif
  // The values left over, or the whole row without vector code. NaN is tested apart because
  // converting it to an integer is undefined.
  for (int32_t x = x0; x < N; ++x) {
    const float v = Row[x];
    float t = (v - lo) * mul;
    t = t > 0 ? t : 0;
    t = t < top ? t : top;
    Kb[x] = v != v ? kBuckets : static_cast<int32_t>(t);
  }
  // the bucket's first index and one comparison, or the search where the bucket holds more
  // than one level
  const uint8_t* Bk = Bucket_.data();
  // Tries the cheapest answer first: the bucket's one index, then its step index plus one
  // comparison, then the search. A step index is at most 254, so adding 1 stays inside the
  // palette. NaN has 255 in both tables and goes to the search.
  auto colour = [&](int32_t x) {
    const size_t k = static_cast<size_t>(Kb[x]);
    const uint32_t e = Bk[k];
    if (e != 255) return Pal[e];
    const uint32_t b = St[k];
    if (b == 255) return Pal[SlowIndex(Row[x], k)];
    const float v = Row[x];
    return Pal[b + (Rising ? v > L[b] : !(v > L[b]))];
  };
  int32_t x = 0;
  uint8_t* px = Px;
  if constexpr (std::endian::native == std::endian::little) {
    // four pixels in three 32-bit words, written past the cache (the picture is not read
    // here again)
    for (; x + 4 <= N; x += 4) {
      const uint32_t c0 = colour(x), c1 = colour(x + 1), c2 = colour(x + 2), c3 = colour(x + 3);
      // Packs the bytes as B0 G0 R0 B1, G1 R1 B2 G2, R2 B3 G3 R3. This is their order in memory
      // only on a little-endian machine, hence the condition above.
      const uint32_t w[3] = {(c0 & 0xFFFFFFu) | (c1 << 24), ((c1 >> 8) & 0xFFFFu) | (c2 << 16),
                             ((c2 >> 16) & 0xFFu) | (c3 << 8)};
#if defined(__SSE2__)
      for (int j = 0; j < 3; ++j)
        _mm_stream_si32(reinterpret_cast<int*>(px + 4 * j), static_cast<int>(w[j]));
#else
      std::memcpy(px, w, sizeof w);
#endif
      px += 12;
    }
  }
  // Up to three last pixels, or the whole row on a big-endian machine.
  for (; x < N; ++x) {
    const uint32_t c = colour(x);
    px[0] = static_cast<uint8_t>(c);
    px[1] = static_cast<uint8_t>(c >> 8);
    px[2] = static_cast<uint8_t>(c >> 16);
    px += 3;
  }
}

// An all-zero rectangle stands for the whole bitmap.
void TR4Pict::PaintToBMP(platform::TBitmap& Bitmap) {
  PixFunc = TPixKind::Level;
  FillBMPRect(Bitmap, TRect{});
}

// Replaces the palette and leaves it so: a later picture by levels needs SetPalette first, or it
// comes out in the mask's white and red.
void TR4Pict::PaintMask(platform::TBitmap& Bitmap) {
  PixFunc = TPixKind::Mask;
  SetMaskPalette();
  LevStep = LevHi - LevLo;
  FillBMPRect(Bitmap, TRect{});
}

// Scales the picture into Rect by taking the nearest lower picture row and column, without
// averaging. Rows are painted directly when the widths agree and the step table exists; otherwise
// through Idx, the indices of one picture row. PixFunc and, for levels, the level tables must be
// set beforehand.
void TR4Pict::FillBMPRect(platform::TBitmap& Bitmap, TRect Rect) {
  if (!aData) {
    WARNAbs("TR4Pict.FillBMPRect ERR aData Not Assigned!");
    return;
  }
  // the method timer's section brackets the painting, on every way out
  struct TSection {
    TSection() { ObjTimer.Start("TR4Pict.FillBMPRect"); }
    ~TSection() { ObjTimer.Stop("TR4Pict.FillBMPRect"); }
  } section;
  // nX and nY were copied by Init; if the map has been resized since, the limits below would no
  // longer fit its memory.
  if (static_cast<int32_t>(aData->Rows()) != nX || static_cast<int32_t>(aData->Cols()) != nY) {
    WARNAbs("TR4Pict.FillBMPRect ERR: размер карты изменился после Init!"_cp);
    return;
  }
  // Three bytes are written per pixel, so another depth would get wrong colours and offsets.
  if (Bitmap.PixelBits() != 24) {
    WARNAbs("!TR4Pict.FillBMPRect! рисунок не 24-битный: "_cp + IntStr(Bitmap.PixelBits()));
    return;
  }
  const int32_t W = Bitmap.Width(), H = Bitmap.Height();
  if (W <= 0 || H <= 0 || nX <= 0 || nY <= 0) return;
  if (Rect.Left == 0 && Rect.Top == 0 && Rect.Right == 0 && Rect.Bottom == 0)
    Rect = TRect{0, 0, W, H};
  // Cuts Rect to the bitmap; a right or bottom edge of 0 means the bitmap's own edge. What is then
  // empty is left unpainted, so the divisions by cols and rows are never by zero.
  Rect.Left = std::max(Rect.Left, 0);
  Rect.Top = std::max(Rect.Top, 0);
  if (Rect.Right == 0 || Rect.Right > W) Rect.Right = W;
  if (Rect.Bottom == 0 || Rect.Bottom > H) Rect.Bottom = H;
  if (Rect.Right <= Rect.Left || Rect.Bottom <= Rect.Top) return;
  const bool ByMask = PixFunc == TPixKind::Mask;
  // Only the number of mask columns is checked here; a column that is too short counts as unmasked
  // further down.
  if (ByMask && (static_cast<int32_t>(Mask.size()) < nX)) {
    WARNAbs("TR4Pict.FillBMPRect ERR: маска меньше картинки!"_cp);
    return;
  }
  if (Palette.size() < 256) SetPalette('K');
  const int32_t vnx = std::min(ViewNX, nX), vny = std::min(ViewNY, nY);
  // The picture column of every bitmap column.
  const int32_t cols = Rect.Right - Rect.Left;
  // Computed once for all rows, in 64 bits so that the product cannot overflow. With 100 picture
  // columns on 250 bitmap columns, bitmap column 249 shows column 99.
  std::vector<int32_t> xs(static_cast<size_t>(cols));
  for (int32_t j = 0; j < cols; ++j)
    xs[static_cast<size_t>(j)] = static_cast<int32_t>(int64_t(j) * vnx / cols);
  std::vector<uint8_t> Idx(static_cast<size_t>(vnx));
  const uint32_t* Pal = Palette.data();
  // When the picture is enlarged, neighbouring bitmap rows show the same picture row; its indices
  // are then used again.
  int32_t LastYs = -1;
  const int32_t rows = Rect.Bottom - Rect.Top;
  const bool Fused = !ByMask && cols == vnx && !Step_.empty();
  std::vector<int32_t> Kb(Fused ? static_cast<size_t>(vnx) : 0);
  // the palette's blue, green and red bytes, 256 of each
  uint8_t Planes[3 * 256];
  for (int32_t c = 0; c < 3; ++c)
    for (int32_t j = 0; j < 256; ++j)
      Planes[256 * c + j] = static_cast<uint8_t>(Pal[j] >> (8 * c));
  for (int32_t i = Rect.Top; i < Rect.Bottom; ++i) {
    // Picture row 0 goes to the bottom of the rectangle. With 100 picture rows on 200 bitmap rows,
    // the lowest shows row 0 and the top one 100 * 199 / 200 = 99.
    const int32_t ys = static_cast<int32_t>(int64_t(vny) * (Rect.Bottom - 1 - i) / rows);
    if (Fused) {
      const float* row = aData->Line(static_cast<size_t>(ys));
      uint8_t* px = Bitmap.ScanLine(i) + 3 * static_cast<size_t>(Rect.Left);
      if (Mono_ == 1)
        PaintRow<true>(row, vnx, Kb.data(), Planes, px);
      else
        PaintRow<false>(row, vnx, Kb.data(), Planes, px);
      continue;
    }
    if (ys != LastYs) {
      LastYs = ys;
      if (ByMask) {
        for (int32_t x = 0; x < vnx; ++x) {
          const auto& m = Mask[static_cast<size_t>(x)];
          Idx[static_cast<size_t>(x)] =
              static_cast<size_t>(ys) < m.size() && m[static_cast<size_t>(ys)] != 0 ? 255 : 0;
        }
      } else {
        const float* row = aData->Line(static_cast<size_t>(ys));
        // FastIndex reads Bucket_ without a test, so it may be used only when the table exists.
        if (!Bucket_.empty())
          for (int32_t x = 0; x < vnx; ++x) Idx[static_cast<size_t>(x)] = FastIndex(row[x]);
        else
          for (int32_t x = 0; x < vnx; ++x) Idx[static_cast<size_t>(x)] = LevelIndex(row[x]);
      }
    }
    uint8_t* px = Bitmap.ScanLine(i) + 3 * static_cast<size_t>(Rect.Left);
    if (cols == vnx) {
      for (int32_t j = 0; j < cols; ++j) {
        const uint32_t c = Pal[Idx[static_cast<size_t>(j)]];
        px[0] = static_cast<uint8_t>(c);
        px[1] = static_cast<uint8_t>(c >> 8);
        px[2] = static_cast<uint8_t>(c >> 16);
        px += 3;
      }
      continue;
    }
    for (int32_t j = 0; j < cols; ++j) {
      const uint32_t c = Pal[Idx[static_cast<size_t>(xs[static_cast<size_t>(j)])]];
      px[0] = static_cast<uint8_t>(c);
      px[1] = static_cast<uint8_t>(c >> 8);
      px[2] = static_cast<uint8_t>(c >> 16);
      px += 3;
    }
  }
#if defined(__SSE2__)
  if (Fused) _mm_sfence();  // the writes past the cache are done before the picture is shown
#endif
}
