// The ACE regression (n = 20 000, p = 2, w = 40) against its smoothing passes: the reference runs
// as many AceSmooth passes as the regression made (counted once before), so the ratio is the
// regression's cost over the bare smoothing it needs (goal: 2 or less; the ordering of the three
// variables is a fixed cost on top, which dominates when the run converges in a few passes). The
// regression and its reference alternate round after round (which goes first alternating too),
// so that both see the same machine: each one's median time, and the median of the rounds'
// ratios (counter ratio_median). Each is timed on its second run in a row, its data warm as in a
// loop of its own. And the running mean's linearity: AceRunMean over 2n values
// against two runs over n values (goal: about 1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "bench/support/Median.h"

#include "foundation/cvStrList.h"
#include "scans/cvAce.h"

namespace {

constexpr int32_t kN = 20000, kP = 2, kW = 40;

struct TData {
  TARe Data;
  TAceSettings S;
  TAceResult R;  // the order and rank of the data, and the pass count
  TData() {
    TARe y(kN), x1(kN), x2(kN);
    uint64_t s = 12345;
    auto U = [&s] {
      s = s * 6364136223846793005ULL + 1442695040888963407ULL;
      return double(s >> 11) / double(1ULL << 53);
    };
    for (int32_t i = 0; i < kN; ++i) {
      x1[size_t(i)] = U();
      x2[size_t(i)] = 2 * (U() - 0.5);
      const double u = U();
      y[size_t(i)] = 10 * std::sin(2 * M_PI * x1[size_t(i)]) + 15 * u * u - 20 * std::fabs(x2[size_t(i)]);
    }
    Data = AceFlatten({y, x1, x2});
    S.N = kN;
    S.P = kP;
    S.W = kW;
    TStringList L, Sum;
    AceRegress(S, Data, R, L, Sum);
  }
};

TData& D() {
  static TData d;
  return d;
}

struct TAlternated {
  double Regress = 0, Reference = 0, Ratio = 0;
  size_t Rounds = 0;
};

const TAlternated& Alternated() {
  static TAlternated r;
  static bool Done = false;
  if (Done) return r;
  Done = true;
  TData& d = D();
  // The caller keeps its result object between runs, so only the first run allocates.
  TAceResult R;
  TStringList L, Sum;
  auto Regress = [&] { benchmark::DoNotOptimize(::AceRegress(d.S, d.Data, R, L, Sum)); };
  TARe Dst(d.Data.size());
  TAceScratch Scr;
  const TARe Src(d.Data.begin(), d.Data.begin() + kN);
  auto Reference = [&] {
    for (int64_t k = 0; k < d.R.SmoothPasses; ++k)
      AceSmooth(Src, d.R.Order, d.R.Rank, int32_t(k % (kP + 1)), kN, kW, Dst, Scr);
    benchmark::DoNotOptimize(Dst.data());
  };
  using clock = std::chrono::steady_clock;
  auto Time = [](auto& f) {
    f();
    const auto t0 = clock::now();
    f();
    return std::chrono::duration<double>(clock::now() - t0).count();
  };
  // warm: the first run's allocations, the caches
  Regress();
  Reference();
  const TAlternation t =
      Alternate([&] { return Time(Regress); }, [&] { return Time(Reference); }, 200, 2, 5000);
  r.Regress = t.A;
  r.Reference = t.B;
  r.Ratio = t.Ratio;
  r.Rounds = t.Rounds;
  return r;
}

void AceRegress(benchmark::State& State) {
  for (auto _ : State) State.SetIterationTime(Alternated().Regress);
  State.counters["passes"] = double(D().R.SmoothPasses);
  State.counters["ratio_median"] = Alternated().Ratio;
}

void AceRegress_Reference(benchmark::State& State) {
  for (auto _ : State) State.SetIterationTime(Alternated().Reference);
  State.counters["rounds"] = double(Alternated().Rounds);
}

void AceRunMean2n(benchmark::State& State) {
  const TARe Src(D().Data.begin(), D().Data.begin() + 2 * 100000 / 10);
  TARe Dst(Src.size());
  for (auto _ : State) {
    AceRunMean(Src, int32_t(Src.size()), kW, Dst);
    benchmark::DoNotOptimize(Dst.data());
  }
}

void AceRunMean2n_Reference(benchmark::State& State) {
  const TARe Src(D().Data.begin(), D().Data.begin() + 100000 / 10);
  TARe Dst(Src.size());
  for (auto _ : State) {
    AceRunMean(Src, int32_t(Src.size()), kW, Dst);
    AceRunMean(Src, int32_t(Src.size()), kW, Dst);
    benchmark::DoNotOptimize(Dst.data());
  }
}

}  // namespace

BENCHMARK(AceRegress)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(AceRegress_Reference)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(AceRunMean2n)->Unit(benchmark::kMicrosecond);
BENCHMARK(AceRunMean2n_Reference)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
