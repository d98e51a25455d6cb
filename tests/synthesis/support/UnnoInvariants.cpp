#include "UnnoInvariants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <limits>
#include <map>
#include <set>

#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "models/variator/cvLVari.h"
#include "models/variator/cvVari.h"
#include "platform/CodePage.h"
#include "synthesis/cvSynServices.h"
#include "synthesis/drivers/cvDoCont.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnnoTable.h"

namespace unnoinv {

const char* const kInvariants[] = {
    "returns",         // every measure returns: no hang, no crash, no error
    "dmax",            // dMax between the deepest grid point's depth and that plus its step
    "d0<=dmax",        // the central depth not below the bottom
    "span",            // every wavelength cell blank or within the grid's span
    "symmetric",       // on a symmetric line each bisector point within a local step of the centre
    "lvz",             // on a shifted symmetric line with antisymmetric V, both lobes on the
                       // grid: LVz its shift
    "between-points",  // a value read between uneven points within the four points around it
    "w-beyond-ends",   // W with limits beyond the grid's ends equals W to the ends
    "w-limits",        // a limit (0 included) means the same wherever it is given
    "company",         // a row's cells the same in every company and order, after any fill
    "d0-centre",       // a full profile's d0 between the depths of the grid points around the
                       // centre of its symmetric line
    "ri-line",         // DD's RI no farther from a clean line's own value than the plain spline
                       // where steps are up to its FWHM (a well-sampled line: or within half the
                       // nearer point's distance)
    "w-line",          // wI the integral of the line's depression over the slit, within the
                       // trapezoids' error bound
    "not-finite",      // a value that is not finite named once by its point, no other word added
                       // to its twin's; the cells reading its column blank, the others the twin's
};

const int kInvariantCount = static_cast<int>(std::size(kInvariants));

// The d0 and RI invariants against the line's truth (false leaves them out, to see what else
// fails while one of those measures is being changed).
constexpr bool kCheckD0AndRIAgainstTheLine = true;

// ------------------------------------------------------------------ choices

double TChoices::LogUniform(double A, double B) { return A * std::exp(Unit() * std::log(B / A)); }

int TChoices::Int(int A, int B) {
  const int k = A + static_cast<int>(Unit() * (B - A + 1));
  return std::clamp(k, A, B);
}

double TChoices::Normal() {
  const double u = std::max(Unit(), 1e-12), v = Unit();
  return std::sqrt(-2 * std::log(u)) * std::cos(2 * M_PI * v);
}

namespace {
uint64_t SplitMix(uint64_t& S) {
  uint64_t z = (S += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
double UnitOf(uint64_t& S) { return static_cast<double>(SplitMix(S) >> 11) * 0x1.0p-53; }
}  // namespace

TSeeded::TSeeded(uint64_t Seed, uint64_t Index) : s_(Seed * 0x2545F4914F6CDD1Dull ^ Index) {
  SplitMix(s_);
}
double TSeeded::Unit() { return UnitOf(s_); }

TBytes::TBytes(const uint8_t* Data, size_t Size) : d_(Data), n_(Size), s_(Size) {
  for (size_t i = 0; i < Size; ++i) s_ = s_ * 131 + Data[i];
}
double TBytes::Unit() {
  if (at_ + 2 <= n_) {
    const unsigned v = d_[at_] | (static_cast<unsigned>(d_[at_ + 1]) << 8);
    at_ += 2;
    return v / 65536.0;
  }
  return UnitOf(s_);
}

// ------------------------------------------------------------------ the generator

namespace {

constexpr double kLn2 = 0.6931471805599453;

// A number as the profile list's text keeps it (its writer's format, its reader's parse).
double AsWritten(double v) {
  if (!std::isfinite(v)) return v;
  int32_t code = 0;
  return ValRealPlainCode(ExpLetterFix(ShortSt(11, v)), code);
}

// A wavelength offset in mA as the text keeps it: four decimals.
double Offset4(double x) { return std::nearbyint(x * 1e4) / 1e4; }

struct TShape {
  int Kind = 0;  // 0 Gaussian, 1 Voigt-like, 2 two components
  double Fwhm = 50, Eta = 0;
  double Sep = 0, A2 = 1, F2 = 50;  // the second component: distance, weight, width
  double Norm = 1;

  double One(double x, double f) const {
    const double t = 2 * x / f;
    const double g = std::exp(-kLn2 * t * t);
    return Kind == 1 ? Eta / (1 + t * t) + (1 - Eta) * g : g;
  }
  // The depression's shape at offset x from the centre, 1 at its deepest.
  double At(double x) const {
    if (Kind != 2) return One(x, Fwhm);
    return (One(x + Sep / 2, Fwhm) + A2 * One(x - Sep / 2, F2)) / Norm;
  }
};

std::string Num(double x, int Digits = 4) { return ShortSt(Digits, x); }

}  // namespace

void Generate(TChoices& R, TGenProfile& G) {
  G = TGenProfile{};
  const bool half = R.Chance(0.3);
  G.SpreadFirst = half && R.Chance(0.4);
  // points: the stored half's for a half profile (its full form has 2 n - 1)
  const int size = R.Int(0, 9);
  int n = size < 2 ? R.Int(3, 12) : size < 8 ? R.Int(13, 81) : R.Int(82, 241);
  if (half) n = std::max(2, (n + 1) / 2);
  // the line
  TShape sh;
  sh.Kind = R.Int(0, 2);
  const double depth = R.Uniform(0.05, 0.95);
  sh.Fwhm = R.Uniform(10, 150);
  sh.Eta = R.Uniform(0.1, 0.9);
  bool symmetricShape = true;
  if (sh.Kind == 2) {
    sh.Sep = R.Uniform(0.2, 2) * sh.Fwhm;
    if (R.Chance(0.5)) {
      sh.A2 = 1;
      sh.F2 = sh.Fwhm;
    } else {
      sh.A2 = R.Uniform(0.2, 1.5);
      sh.F2 = R.Uniform(0.5, 1.5) * sh.Fwhm;
      symmetricShape = false;
    }
    double m = 0;
    const double lo = -sh.Sep - 2 * sh.Fwhm, hi = sh.Sep + 2 * sh.F2;
    for (int k = 0; k <= 400; ++k) m = std::max(m, sh.At(lo + (hi - lo) * k / 400));
    sh.Norm = m > 0 ? m : 1;
  }
  // the grid: its steps, then points taken out and put in
  const double perFwhm = R.LogUniform(0.3, 30);
  double h = std::min(sh.Fwhm / perFwhm, 10000.0 / std::max(1, n - 1));
  h = std::max(h, 0.05);
  const int base = R.Int(0, 2);  // even, stretched, jittered
  const int steps = n - 1;
  // the point nearest the core (a half profile's core is its first point)
  const int kc = half ? 0 : R.Int(0, n - 1);
  std::vector<double> st(static_cast<size_t>(std::max(steps, 0)), h);
  const double g = R.Uniform(1.01, 1.12), jit = R.Uniform(0.1, 0.45);
  for (int k = 0; k < steps; ++k) {
    if (base == 1) st[static_cast<size_t>(k)] = h * std::pow(g, std::min(std::abs(k - kc), 60));
  }
  std::string grid = base == 0 ? "even" : base == 1 ? "stretched" : "jittered";
  if (R.Chance(0.3) && steps > 2) {
    // widened steps: beyond a distance from the core on one or both sides, or a few single steps
    const double f = R.Uniform(2, 8);
    if (R.Chance(0.5)) {
      const int r = R.Int(1, std::max(1, steps / 3));
      const int sides = R.Int(0, 2);  // blue, red, both
      for (int k = 0; k < steps; ++k)
        if ((k >= kc + r && sides != 0) || (k < kc - r && sides != 1))
          st[static_cast<size_t>(k)] *= f;
    } else {
      for (int m = R.Int(1, 3); m > 0; --m) st[static_cast<size_t>(R.Int(0, steps - 1))] *= f;
    }
    grid += " widened x" + Num(f, 2);
  }
  std::vector<double> p(1, 0.0);
  for (int k = 0; k < steps; ++k) p.push_back(p.back() + st[static_cast<size_t>(k)]);
  if (base == 2)
    for (size_t k = half ? 1 : 0; k < p.size(); ++k) {
      const double left = k > 0 ? p[k] - p[k - 1] : st.empty() ? h : st[0];
      const double right = k + 1 < p.size() ? p[k + 1] - p[k] : left;
      p[k] += R.Uniform(-jit, jit) * std::min(left, right);
    }
  // the line's centre in grid coordinates
  double pc = p[static_cast<size_t>(kc)];
  if (!half) {
    const double left = kc > 0 ? p[static_cast<size_t>(kc)] - p[static_cast<size_t>(kc - 1)] : 0;
    const double right = kc + 1 < static_cast<int>(p.size())
                             ? p[static_cast<size_t>(kc + 1)] - p[static_cast<size_t>(kc)]
                             : 0;
    pc += R.Uniform(-0.5 * left, 0.5 * right);
  } else if (R.Chance(0.25)) {
    // the stored half of a line off its centre: its full form is symmetric about the first point
    pc = R.Uniform(-0.5, 0.5) * sh.Fwhm;
  }
  // a hole over the core
  if (R.Chance(0.15) && p.size() > 4) {
    const int m = R.Int(1, std::min(4, static_cast<int>(p.size()) - 4));
    size_t at = 0;
    for (size_t k = 0; k < p.size(); ++k)
      if (std::fabs(p[k] - pc) < std::fabs(p[at] - pc)) at = k;
    size_t from =
        half ? 1 : (at > static_cast<size_t>(m) / 2 ? at - static_cast<size_t>(m) / 2 : 0);
    from = std::max<size_t>(from, 1);  // the first point stays
    const size_t to = std::min(from + static_cast<size_t>(m), p.size() - 1);
    if (to > from)
      p.erase(p.begin() + static_cast<std::ptrdiff_t>(from),
              p.begin() + static_cast<std::ptrdiff_t>(to));
    grid += " hole" + IntStr(static_cast<int32_t>(to - from));
  }
  // near-duplicate points
  if (R.Chance(0.12) && p.size() >= 2) {
    for (int m = R.Int(1, 2); m > 0; --m) {
      size_t k = static_cast<size_t>(R.Int(0, static_cast<int>(p.size()) - 2));
      if (R.Chance(0.5))
        for (size_t j = 0; j + 1 < p.size(); ++j)
          if (std::fabs(p[j] - pc) < std::fabs(p[k] - pc)) k = j;
      const double e = R.LogUniform(0.002, 0.05);
      if (p[k + 1] - p[k] > 2 * e)
        p.insert(p.begin() + static_cast<std::ptrdiff_t>(k) + 1, p[k] + e);
    }
    grid += " near-duplicate";
  }
  while (p.size() > (half ? 121u : 241u)) p.pop_back();
  // LAMB: on a point or between two (a half profile's is its first point)
  double pl = 0;
  bool atPoint = true;
  if (!half) {
    size_t j = 0;
    if (R.Chance(0.6)) {
      for (size_t k = 0; k < p.size(); ++k)
        if (std::fabs(p[k] - pc) < std::fabs(p[j] - pc)) j = k;
    } else {
      j = static_cast<size_t>(R.Int(0, static_cast<int>(p.size()) - 1));
    }
    atPoint = R.Chance(0.5);
    if (!atPoint && j + 1 == p.size()) --j;
    pl = atPoint ? p[j] : p[j] + R.Uniform(0.1, 0.9) * (p[j + 1] - p[j]);
  }
  const int N = static_cast<int>(p.size());
  std::vector<double> x(p.size());
  for (size_t k = 0; k < p.size(); ++k) x[k] = Offset4(p[k] - pl);
  if (half) x[0] = 0;
  if (!atPoint && std::find(x.begin(), x.end(), 0.0) != x.end()) atPoint = true;
  const double c = pc - pl;  // the centre's offset from LAMB, mA
  // Stokes: V antisymmetric, zero, of one sign, or with its lobes on neighbouring points
  const bool stokes = R.Chance(0.8);
  int vKind = R.Int(0, 3);
  if (half && vKind == 2) vKind = 0;  // the mirror makes any V of a half profile antisymmetric
  double localStep = h;
  for (int k = 0; k + 1 < N; ++k)
    if (x[static_cast<size_t>(k)] <= c && c <= x[static_cast<size_t>(k + 1)])
      localStep = x[static_cast<size_t>(k + 1)] - x[static_cast<size_t>(k)];
  const double vc = half ? 0 : c;
  const double sv = vKind == 3 ? R.Uniform(0.1, 0.35) * localStep
                               : sh.Fwhm / (2 * std::sqrt(kLn2)) * R.Uniform(0.6, 1.2);
  const double va = R.Uniform(0.005, 0.3) * (R.Chance(0.5) ? 1 : -1);
  const double qa = R.Chance(0.3) ? 0 : R.Uniform(-0.05, 0.05),
               ua = R.Chance(0.4) ? 0 : R.Uniform(-1, 1);
  const bool noise = R.Chance(0.15);
  const double sigma = noise ? R.LogUniform(1e-4, 5e-3) : 0;
  // the continuum: divided, or not with CONT 1, 2 or 0.5
  const bool divided = R.Chance(0.85);
  const double cont =
      divided ? 1 : std::array<double, 3>{1, 2, 0.5}[static_cast<size_t>(R.Int(0, 2))];
  const double lamb = std::nearbyint(R.Uniform(5000, 7000) * 1e4) / 1e4;

  auto u = std::make_unique<TUNNO>();
  u->SetDefaults();
  u->AllocAll(N);
  u->LAMB = lamb;
  u->ILAM = 1;
  u->ChDL = 'A';
  u->KL = 0;
  u->KSym = half ? 1 : (R.Chance(0.2) ? 0 : 2);
  u->K4 = stokes ? 4 : 1;
  u->CONT = cont;
  u->KCONT = divided ? 1 : 0;
  u->QUEST = "inv";
  u->IQ = 1;
  u->KVARI = 1;
  u->sULin = "FE6302";
  for (int k = 1; k <= N; ++k) {
    const double xk = x[static_cast<size_t>(k - 1)];
    u->UL[k] = xk / 1000 + lamb;  // as the profile list's reader makes it
    const double t = (xk - vc) / sv;
    double v = 0;
    switch (vKind) {
      case 0:
      case 3:
        v = va * 2.3316 * t * std::exp(-t * t);
        break;
      case 2:
        v = va * std::exp(-t * t);
        break;
      default:
        break;
    }
    const double tq = (xk - c) / sv;
    const double q = qa * (1 - 2 * tq * tq) * std::exp(-tq * tq);
    double i = 1 - depth * sh.At(xk - c);
    double qq = q, uu = ua * q;
    if (noise) {
      i += sigma * R.Normal();
      v += sigma / 2 * R.Normal();
      qq += sigma / 2 * R.Normal();
      uu += sigma / 2 * R.Normal();
    }
    if (half && k == 1) v = 0;
    u->UI[k] = AsWritten(i) * cont;
    u->UQ[k] = AsWritten(qq) * cont;
    u->UU[k] = AsWritten(uu) * cont;
    u->UV[k] = AsWritten(v) * cont;
  }
  if (!stokes)
    for (TARe* a : {&u->UQ, &u->UU, &u->UV}) TARe().swap(*a);
  // values that are not finite (NaN, +Inf, -Inf) at a few points of the wavelengths, of I, Q, U
  // or V, or the continuum; the profile as generated kept as its twin
  if (R.Chance(0.1)) {
    G.NaN = true;
    G.Twin = std::make_unique<TUNNO>();
    G.Twin->CopyFrom(*u);
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const std::array<double, 3> values = {std::numeric_limits<double>::quiet_NaN(), kInf, -kInf};
    std::string said;
    for (int m = R.Int(1, 3); m > 0; --m) {
      const int k = R.Int(1, N);
      const double v = values[static_cast<size_t>(R.Int(0, 2))];
      // I most often; the polarisation only where there is one
      const int c = R.Int(0, stokes ? 8 : 5);
      const char col = c <= 3 ? 'I' : c == 4 ? 'L' : c == 5 ? 'C' : "QUV"[c - 6];
      if (col == 'C') {
        u->CONT = v;
      } else {
        TARe& a = col == 'L' ? u->UL : col == 'I' ? u->UI : col == 'Q' ? u->UQ : col == 'U' ? u->UU : u->UV;
        a[static_cast<size_t>(k)] = v;
      }
      said += std::string(" ") + col + (col == 'C' ? "" : IntStr(k)) + "=" +
              (std::isnan(v) ? "NaN" : v > 0 ? "Inf" : "-Inf");
    }
    G.NonFiniteText = said;
  }
  G.Symmetric = (half || symmetricShape) && !noise && !G.NaN;
  {
    // one minimum: the depth falls away from the deepest point on both sides, sampled over the
    // shape about its centre (a half profile's full form: about its first point, the line pc
    // from it); pc of a full profile is the centre's place on the grid, which would widen the
    // span past the grid's and step over a dip between two components
    const double from = -sh.Sep - 3 * std::max(sh.Fwhm, sh.F2) - (half ? std::fabs(pc) : 0),
                 to = -from;
    std::vector<double> d(801);
    size_t deepest = 0;
    for (size_t k = 0; k < d.size(); ++k) {
      const double xk = from + (to - from) * static_cast<double>(k) / 800;
      d[k] = sh.At(half ? std::fabs(xk) - pc : xk);
      if (d[k] > d[deepest]) deepest = k;
    }
    G.OneDip = true;
    for (size_t k = 1; k < d.size(); ++k)
      if ((k <= deepest && d[k] < d[k - 1] - 1e-12) || (k > deepest && d[k] > d[k - 1] + 1e-12))
        G.OneDip = false;
  }
  G.VAnti = stokes && (vKind == 0 || vKind == 3) && !noise && !G.NaN;
  G.Centre = half ? u->UL[1] : lamb + c / 1000;
  G.Truth.Known = !noise && !G.NaN;
  G.Truth.Kink = half && (pc != 0 || !symmetricShape);
  G.Truth.Depth = depth;
  G.Truth.Fwhm = sh.Kind == 2 ? std::min(sh.Fwhm, sh.F2) : sh.Fwhm;
  G.Truth.VLobe = sv / std::sqrt(2.0);  // t exp(-t^2) turns at t = 1/sqrt(2)
  {
    const double r = sh.Sep / 2 + 3 * std::max(sh.Fwhm, sh.F2);
    G.Truth.CoreLo = half ? -std::fabs(c) - r : c - r;
    G.Truth.CoreHi = half ? std::fabs(c) + r : c + r;
  }
  // (a half profile's full form mirrors about LAMB)
  G.Truth.Depression = [sh, depth, half, c](double X) {
    return depth * sh.At(half ? std::fabs(X) - c : X - c);
  };
  const char* shapes[] = {"gauss", "voigt", "two-comp"};
  const char* vkinds[] = {"anti", "zero", "one-sign", "lobes-neighbouring"};
  G.Text = std::string(half           ? (G.SpreadFirst ? "half spread" : "half")
                       : u->KSym == 0 ? "full KSym0"
                                      : "full") +
           " N=" + IntStr(N) + " LAMB=" + FDecSt(4, lamb) + " " + grid + " step=" + Num(h) + "mA " +
           shapes[sh.Kind] + (sh.Kind == 2 ? (symmetricShape ? " symmetric" : " asymmetric") : "") +
           " depth=" + Num(depth, 3) + " fwhm=" + Num(sh.Fwhm, 3) + "mA centre=" + Num(c, 5) +
           "mA" + (atPoint ? " point at LAMB" : " no point at LAMB") +
           (stokes ? std::string(" V ") + vkinds[vKind] : std::string(" I only")) +
           (noise ? " noise=" + Num(sigma, 2) : "") + (G.NaN ? " not finite:" + G.NonFiniteText : "") +
           (divided ? "" : " CONT=" + Num(cont, 2));
  G.U = std::move(u);
}

// ------------------------------------------------------------------ the environment

TEnv::TEnv()
    : Sink(testsupport::SinkRecorder::kWarnOn | testsupport::SinkRecorder::kStripWarnPrefix),
      vs_(Vari),
      cs_(Calc) {
  ResetSynthesisServices();
  Synthesis().Quest.Install([] { return std::string("inv"); });
  auto v = std::make_unique<TVARIATOR>("inv", 1);
  v->AddP("#LIN FE6302");
  v->GetNJPar();
  Vari.LVARI->Append(std::move(v));
}

TEnv::~TEnv() { ResetSynthesisServices(); }

// ------------------------------------------------------------------ the table

namespace {

constexpr TUnnoSwitch kMeasuring[] = {US_W,  US_M, US_D, US_WH, US_L,
                                      US_DD, US_T, US_b, US_b9, US_B};
constexpr TUnnoSwitch kJobs[] = {US_b, US_b9, US_B};
const char* const kGroupName[US_Count] = {"K", "T", "TT", "W", "M",  "D", "WH",
                                          "R", "L", "DD", "b", "b9", "B"};

using TOn = std::array<bool, US_Count>;
using TRow = std::vector<std::string>;

struct TSettings {
  std::string SplitMin = "0", SplitMax = "0", DLam = "0", LevelMode = "1", Level = "0.50";
};

int Col(const char* Name) { return UnnoColumnIndex(Name); }

// A slit's red limit in mA that exceeds LAMB in number (the equivalent width reads such limits
// as wavelengths): said in a failure's text.
std::string AboveLamb(double LimitMA, double Lamb) {
  return LimitMA > Lamb ? " (the limit " + ShortSt(8, LimitMA) + " mA exceeds LAMB " +
                              ShortSt(10, Lamb) + " in number)"
                        : "";
}

std::string Groups(const TOn& On) {
  std::string s;
  for (int g = 0; g < US_Count; ++g)
    if (On[static_cast<size_t>(g)]) s += (s.empty() ? "" : ",") + std::string(kGroupName[g]);
  return s;
}

std::string U8(const std::string& S) { return platform::Cp1251ToUtf8(S); }

std::string Fixed6(double x) {
  char b[64];
  std::snprintf(b, sizeof b, "%.6f", x);
  return b;
}

// One profile in a list of its own, filled as the Unno tab fills it; its groups' jobs (the level
// curves, the nine-level bisector, the field from I+V and I-V) run as the tab's buttons run them.
// Twin: the profile's twin (every value finite) in its place.
class TTable {
 public:
  TTable(TEnv& Env, const TGenProfile& G, bool Twin = false) : env_(Env) {
    auto u = std::make_unique<TUNNO>();
    u->CopyFrom(Twin && G.Twin ? *G.Twin : *G.U);
    if (G.SpreadFirst) u->Spread();
    list_.Add(std::move(u));
  }
  TUNNO& U() { return *list_.Items(0); }

  // The jobs of the groups switched on in Order, then the fill. False with Error on an exception.
  bool Fill(const TOn& On, const TSettings& S, const std::vector<TUnnoSwitch>& Order, TRow& Row,
            std::string& Error) {
    try {
      TUNNO& u = U();
      for (TUnnoSwitch s : Order) {
        if (!On[s]) continue;
        if (s == US_b) {
          UnnoFullForm(u);
          u.RStep = 0.005;
          u.Bisector();
        } else if (s == US_b9) {
          u.Bisector9();
        } else if (s == US_B) {
          UnnoCOGField(u, true);
        }
      }
      TUnnoFillIn in;
      in.On = On;
      in.Paged = false;
      in.Quests = {"inv.1"};
      in.Lines = {u.sULin};
      in.SplitMin = S.SplitMin;
      in.SplitMax = S.SplitMax;
      in.DLam = S.DLam;
      in.LevelMode = S.LevelMode;
      in.Level = S.Level;
      TUnnoPageState p;
      TUnnoFillOut out;
      UnnoFill(&list_, env_.Vari.LVARI, in, p, out);
      if (out.Stop != TUnnoStop::None || out.Rows.size() != 1) {
        Error = "the fill gave " + std::to_string(out.Rows.size()) + " rows";
        return false;
      }
      Row = std::move(out.Rows[0]);
      return true;
    } catch (const std::exception& e) {
      Error = "error: " + U8(e.what());
    } catch (...) {
      Error = "unknown exception";
    }
    return false;
  }

 private:
  TEnv& env_;
  TLUNNO list_;
};

// A cell as a number; false for a blank or a text that is no number.
bool CellNum(const std::string& T, double& X) { return UnnoNumber(T, X); }

// One unit of the last digit a cell's text shows (its exponent written with or without E).
double TextUlp(const std::string& T) {
  const std::string t = TrimSp(T);
  size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  int decimals = 0;
  bool point = false;
  for (; i < t.size() && (std::isdigit(static_cast<unsigned char>(t[i])) || t[i] == '.'); ++i) {
    if (t[i] == '.')
      point = true;
    else if (point)
      ++decimals;
  }
  int e = 0;
  if (i < t.size()) {
    if (t[i] == 'E' || t[i] == 'e') ++i;
    e = std::atoi(t.c_str() + i);
  }
  return std::pow(10.0, e - decimals);
}

// The measured grid (the table's full form).
struct TGrid {
  const TARe& L;
  int N;
  double Lo() const { return L[1]; }
  double Hi() const { return L[static_cast<size_t>(N)]; }
  // The step of the interval holding x (the larger of the two beside a point); -1 outside.
  double StepAt(double x) const {
    if (N < 2 || x < Lo() || x > Hi()) return -1;
    const auto it = std::upper_bound(L.begin() + 1, L.begin() + N + 1, x);
    int k = static_cast<int>(it - L.begin()) - 1;  // L[k] <= x < L[k+1]
    k = std::clamp(k, 1, N - 1);
    double s = L[static_cast<size_t>(k + 1)] - L[static_cast<size_t>(k)];
    if (x == L[static_cast<size_t>(k)] && k > 1)
      s = std::max(s, L[static_cast<size_t>(k)] - L[static_cast<size_t>(k - 1)]);
    return s;
  }
};

// The line's depression D (of an offset in mA from LAMB) over the grid's offsets X (mA, rising):
// its integral Area over [A, B], and what a trapezoid sum of the grid's values there errs by:
// Shift within Bound. A whole interval's trapezoid errs by h^3 / 12 D''(its middle) within
// h^5 / 480 max|D^(4)| (twice), or by at most h^3 / 12 max|D''| where that is less; a piece of one
// ending between its points, read on their chord (off by at most h^2 / 8 max|D''|), by its length
// times that more. The area under the chords of any part of the grid errs by at most Chord. Of
// the depression below Level alone (D - Level where positive) an interval the level crosses errs
// by at most its length times the largest depth beyond the level there.
struct TLineArea {
  double Area = 0, Shift = 0, Bound = 0, Chord = 0;
};

// Points of [A, B] at most an eighth of the line's FWHM F apart (at least Least of them).
int Samples(double A, double B, double F, int Least) {
  return Least + static_cast<int>(std::ceil((B - A) / (F / 8)));
}

// Breaks of [A, B] fine enough to sample and integrate the line T on: at most an eighth of its
// FWHM apart over its core, past it growing by a sixth of their distance from it (its wings are
// smooth on the scale of that distance).
void Breaks(const TGenProfile::TTruth& T, double A, double B, std::vector<double>& Out) {
  Out.assign(1, A);
  const double f = T.Fwhm / 8;
  for (double x = A; x < B;) {
    double h = f;
    if (x < T.CoreLo)
      h = std::min((f + (T.CoreLo - x) / 6) / 1.2, std::max(T.CoreLo - x, f));
    else if (x > T.CoreHi)
      h = f + (x - T.CoreHi) / 6;
    x = std::min(x + h, B);
    Out.push_back(x);
  }
}

// The line's depression over the grid's offsets X (mA, rising): its integral over [A, B] by
// Simpson's rule on the breaks, and the error bounds of TLineArea; the largest |D''| of an
// interval taken by second differences at its breaks' middles and beside its ends (past the core
// |D''| falls away from the line), with a margin for what falls between.
TLineArea LineArea(const TGenProfile::TTruth& T, const std::vector<double>& X, double A,
                   double B, double Level = 0) {
  const auto& D = T.Depression;
  auto above = [&](double x) { return std::max(0.0, D(x) - Level); };
  const double e = 1e-3 * T.Fwhm;
  auto d2s = [&](double x) { return (D(x + e) - 2 * D(x) + D(x - e)) / (e * e); };
  auto d2 = [&](double x) { return std::fabs(d2s(x)); };
  const double e4 = T.Fwhm / 20;
  auto d4 = [&](double x) {
    return std::fabs(D(x - 2 * e4) - 4 * D(x - e4) + 6 * D(x) - 4 * D(x + e4) + D(x + 2 * e4)) /
           (e4 * e4 * e4 * e4);
  };
  thread_local std::vector<double> br;
  TLineArea r;
  for (size_t j = 0; j + 1 < X.size(); ++j) {
    const double a = std::max(A, X[j]), b = std::min(B, X[j + 1]);
    if (!(b > a)) continue;
    const double h = X[j + 1] - X[j], o = b - a;
    double m2 = 0, m4 = 0;
    Breaks(T, X[j], X[j + 1], br);
    for (size_t i = 0; i + 1 < br.size(); ++i) {
      m2 = std::max(m2, d2((br[i] + br[i + 1]) / 2));
      m4 = std::max(m4, d4((br[i] + br[i + 1]) / 2));
    }
    if (h > 4 * e) m2 = std::max({m2, d2(X[j] + 1.5 * e), d2(X[j + 1] - 1.5 * e)});
    m4 = std::max({m4, d4(X[j]), d4(X[j + 1])});
    m2 *= 1.5;
    m4 *= 1.5;
    Breaks(T, a, b, br);
    double top = 0;  // the largest depth above Level at the breaks
    for (size_t i = 0; i + 1 < br.size(); ++i) {
      const double p = br[i], q = br[i + 1];
      r.Area += (q - p) * (above(p) + 4 * above((p + q) / 2) + above(q)) / 6;
      top = std::max({top, above(p), above(q)});
    }
    if (Level > 0 && !(D(X[j]) > Level && D(X[j + 1]) > Level)) {
      // the level crosses the interval (or lies above it): its kink bounds both the chord's
      // and Simpson's error by the interval's area above the level
      if (top > 0) r.Chord += o * (top + T.Fwhm * T.Fwhm / 512 * m2);
      continue;
    }
    const double loose = (o < h ? o * h * h / 8 : 0) * m2 + o * o * o / 12 * m2;
    const double tight = 2 * std::pow(h, 5) / 480 * m4;
    if (o == h && tight < loose) {
      r.Shift += h * h * h / 12 * d2s((X[j] + X[j + 1]) / 2);
      r.Bound += tight;
    } else {
      r.Bound += loose;
    }
    r.Chord += o * h * h / 8 * m2;
  }
  return r;
}

class TChecker {
 public:
  TChecker(TEnv& Env, const TGenProfile& G, TChoices& R, std::vector<TFailure>& F)
      : env_(Env), g_(G), r_(R), f_(F) {}
  void Run();

 private:
  TEnv& env_;
  const TGenProfile& g_;
  TChoices& r_;
  std::vector<TFailure>& f_;
  std::array<bool, kInvariantCount> failed_{};

  void Fail(int Inv, const std::string& Detail) {
    if (failed_[static_cast<size_t>(Inv)]) return;  // the first failure of each invariant
    failed_[static_cast<size_t>(Inv)] = true;
    f_.push_back({kInvariants[Inv], Detail});
  }
  bool Fill(TTable& T, const TOn& On, const TSettings& S, const std::vector<TUnnoSwitch>& Order,
            TRow& Row, const std::string& Where) {
    std::string err;
    if (env_.Progress) env_.Progress(Where);
    if (T.Fill(On, S, Order, Row, err)) return true;
    Fail(0, Where + ": " + err);
    return false;
  }
  std::vector<TUnnoSwitch> JobOrder() {
    std::vector<TUnnoSwitch> o(std::begin(kJobs), std::end(kJobs));
    for (size_t i = o.size(); i > 1; --i)
      std::swap(o[i - 1], o[static_cast<size_t>(r_.Int(0, static_cast<int>(i) - 1))]);
    return o;
  }

  void Depths(const TUNNO& M, const TRow& Row);
  void Span(TUNNO& M, const TRow& Row);
  void Symmetric(TUNNO& M, const TRow& Row, const TSettings& S);
  void LVz(const TUNNO& M, const TRow& Row);
  std::vector<double> Offsets(const TUNNO& M) const;
  void D0Line(const TUNNO& M, const TRow& Row);
  void RILine(TUNNO& M, const std::string& DLam, const TRow& Row, const std::string& Where);
  void WLine(const TUNNO& M, const TRow& Row, const TSettings& S);
  void Between(TEnv& Env);
  void WLimits();
  void Companies(const TRow& Ref, const TSettings& S);
  void NotFinite(const TUNNO& M, const TRow& Row, const std::vector<std::string>& Said,
                 const TOn& On, const TSettings& S, const std::vector<TUnnoSwitch>& Order);
};

// dMax between the deepest grid point's depth d and d plus the larger depth difference to its
// neighbours; d0 not below dMax.
void TChecker::Depths(const TUNNO& M, const TRow& Row) {
  const int n = M.NDL;
  int k = 1;
  for (int i = 2; i <= n; ++i)
    if (M.RI(i) < M.RI(k)) k = i;
  const double d = 1 - M.RI(k);
  double step = 0;
  if (k > 1) step = std::max(step, d - (1 - M.RI(k - 1)));
  if (k < n) step = std::max(step, d - (1 - M.RI(k + 1)));
  double dmax = 0, d0 = 0;
  const std::string& tm = Row[static_cast<size_t>(Col("GxUdMax"))];
  const std::string& t0 = Row[static_cast<size_t>(Col("GxUd0"))];
  if (!CellNum(tm, dmax)) {
    Fail(1, "dMax '" + tm + "' no number");
    return;
  }
  const double tol = TextUlp(tm) + 1e-9;
  if (dmax < 100 * d - tol || dmax > 100 * (d + step) + tol)
    Fail(1, "dMax " + tm + " % outside " + Num(100 * d, 8) + " .. " + Num(100 * (d + step), 8) +
                " % (deepest point " + IntStr(k) + " of " + IntStr(n) + ")");
  if (CellNum(t0, d0) && d0 > dmax + tol + TextUlp(t0))
    Fail(2, "d0 " + TrimSp(t0) + " % > dMax " + TrimSp(tm) + " %");
}

// The measured grid as offsets from LAMB in mA.
std::vector<double> TChecker::Offsets(const TUNNO& M) const {
  std::vector<double> x(static_cast<size_t>(M.NDL));
  for (int k = 1; k <= M.NDL; ++k)
    x[static_cast<size_t>(k - 1)] = (M.UL[static_cast<size_t>(k)] - M.LAMB) * 1000;
  return x;
}

// d0 of a full profile whose line is symmetric lies between the depths of the two grid points
// around the line's centre (is that point's where one lies on it): the point that halves the
// depression's area (below the deeper grid end's: a window cut in one wing) is one of them where
// the grid puts the halving point near enough the centre.
// It stays within (|AL - AR| / 2 + 1.5 Chord) / Dmin of it (AL, AR the line's areas on the grid
// either side of the centre, Chord the bound of the chords' error, Dmin the least depression
// from the point before to the point after), and the area-nearer of an interval's ends stays
// one of the two while that is below each neighbouring interval's step times its smaller end
// depression over the sum of its two.
void TChecker::D0Line(const TUNNO& M, const TRow& Row) {
  const auto& T = g_.Truth;
  if (!kCheckD0AndRIAgainstTheLine || !T.Known || !g_.Symmetric || g_.U->KSym == 1) return;
  const std::vector<double> x = Offsets(M);
  const int n = static_cast<int>(x.size());
  const double c = (g_.Centre - M.LAMB) * 1000;
  int l = -1;  // 0-based: x[l] <= c < x[l + 1]
  for (int k = 0; k + 1 < n; ++k)
    if (x[static_cast<size_t>(k)] <= c && c < x[static_cast<size_t>(k + 1)]) l = k;
  if (l < 1 || l + 2 >= n) return;
  const int r = x[static_cast<size_t>(l)] == c ? l : l + 1;
  auto X = [&](int k) { return x[static_cast<size_t>(k)]; };
  // a window cut in a wing: the depression below its deeper end's (of one dip, symmetric about
  // the centre whatever the cut)
  const double level = std::max({0.0, 1 - M.RI(1), 1 - M.RI(n)});
  if (level > 0 && !g_.OneDip) return;
  auto d = [&](int k) { return std::max(0.0, 1 - M.RI(k + 1) - level); };
  const TLineArea left = LineArea(T, x, X(0), c, level),
                  right = LineArea(T, x, c, X(n - 1), level);
  double dmin = std::min(d(l - 1), d(r + 1));
  for (int j = 0; j <= 64; ++j)
    dmin = std::min(dmin, T.Depression(X(l - 1) + (X(r + 1) - X(l - 1)) * j / 64) - level);
  if (!(dmin > 0)) return;
  const double shift =
      (std::fabs(left.Area - right.Area) / 2 + 1.5 * (left.Chord + right.Chord)) / dmin;
  auto margin = [&](int a, int b) {
    const double lo = std::min(d(a), d(b)), hi = std::max(d(a), d(b));
    return lo > 0 ? (X(b) - X(a)) * lo / (lo + hi) : 0.0;
  };
  if (!(shift < std::min(margin(l - 1, l), margin(r, r + 1)))) return;
  const std::string& t0 = Row[static_cast<size_t>(Col("GxUd0"))];
  const double lo = 100 * (std::min(d(l), d(r)) + level), hi = 100 * (std::max(d(l), d(r)) + level);
  double d0 = 0;
  const double tol = TextUlp(t0) + 1e-9;
  // no point found: a blank cell with its warning
  const bool none = TrimSp(t0).empty() &&
                    std::any_of(env_.Sink.texts.begin(), env_.Sink.texts.end(), [](const std::string& w) {
                      return w.find("UNNO.GetD0.Err") != std::string::npos;
                    });
  if (!none && (!CellNum(t0, d0) || d0 < lo - tol || d0 > hi + tol))
    Fail(10, "d0 '" + TrimSp(t0) + "' %, the points around the line's centre " + Num(c, 6) +
                 " mA: " + Num(X(l), 6) + " mA " + Num(100 * (d(l) + level), 8) + " %, " +
                 Num(X(r), 6) + " mA " + Num(100 * (d(r) + level), 8) +
                 " % (the grid moves the halving point at most " + Num(shift, 4) +
                 " mA; the depression halved below " + Num(100 * level, 6) + " %)");
}

// DD's RI at LAMB + DLam within an FWHM of a clean line's centre, the six points around it at
// most an FWHM apart (the core between two points, near-duplicate points and uneven steps
// included): no farther from the line's own value there than the plain spline through them. On a well-sampled line (the six points around it at most a quarter of the line's
// FWHM apart, so at least four points across it; at least a tenth of the step from a point) it
// may instead lie within half the nearer grid point's distance from the line's value, as the
// spline through the points does. Where the two lie about as far on either side of a bottom that
// distance vanishes: the spline's own error bound is allowed there, 5/384 h^4 max|D^(4)| (h the
// largest of those steps), twice. A half profile off its first point or of an asymmetric line has
// a kink there which no spline follows: not checked.
void TChecker::RILine(TUNNO& M, const std::string& DLam, const TRow& Row,
                      const std::string& Where) {
  const auto& T = g_.Truth;
  if (!kCheckD0AndRIAgainstTheLine || !T.Known || T.Kink) return;
  const std::vector<double> x = Offsets(M);
  const int n = static_cast<int>(x.size());
  const double at = ValRealOr0(DLam), c = (g_.Centre - M.LAMB) * 1000;
  if (std::fabs(at - c) > T.Fwhm) return;
  int k = -1;  // 0-based: x[k] < at < x[k + 1]
  for (int j = 0; j + 1 < n; ++j)
    if (x[static_cast<size_t>(j)] < at && at < x[static_cast<size_t>(j + 1)]) k = j;
  if (k < 0) return;
  auto X = [&](int j) { return x[static_cast<size_t>(j)]; };
  const double h = X(k + 1) - X(k);
  const int near = at - X(k) <= X(k + 1) - at ? k : k + 1;
  const double truth = 1 - T.Depression(at), point = M.RI(near + 1);
  const double plain = M.Rel(M.ISpl(M.LAMB + at / 1000));
  bool fine = k >= 2 && k + 3 < n && std::fabs(at - X(near)) >= 0.1 * h, covered = true;
  std::string steps;
  for (int j = std::max(0, k - 2); j <= std::min(n - 2, k + 2); ++j) {
    steps += " " + Num(X(j + 1) - X(j), 4);
    fine = fine && X(j + 1) - X(j) <= T.Fwhm / 4;
    covered = covered && X(j + 1) - X(j) <= T.Fwhm;
  }
  if (!covered) return;
  const std::string& t = Row[static_cast<size_t>(Col("GxURI"))];
  double tol = std::fabs(plain - truth);
  if (fine) {
    double hmax = 0, d4 = 0;
    for (int j = k - 2; j <= k + 2; ++j) hmax = std::max(hmax, X(j + 1) - X(j));
    const auto& D = T.Depression;
    const double e = T.Fwhm / 20;
    const int m = Samples(X(k - 2), X(k + 3), T.Fwhm, 8);
    for (int j = 0; j <= m; ++j) {
      const double y = X(k - 2) + (X(k + 3) - X(k - 2)) * j / m;
      d4 = std::max(d4, std::fabs(D(y - 2 * e) - 4 * D(y - e) + 6 * D(y) - 4 * D(y + e) +
                                  D(y + 2 * e)) /
                            (e * e * e * e));
    }
    const double spline = 2 * 5.0 / 384 * std::pow(hmax, 4) * 1.5 * d4;
    tol = std::max({std::fabs(point - truth) / 2, spline, tol});
  }
  tol += TextUlp(t) + 1e-9;
  double v = 0;
  if (!CellNum(t, v) || std::fabs(v - truth) > tol)
    Fail(11, "RI '" + TrimSp(t) + "' at " + DLam + " mA (" + Where + "), the line's value " +
                 Num(truth, 10) + ", the nearer point's (" + Num(X(near), 6) +
                 " mA) " + Num(point, 10) + ", the spline's " + Num(plain, 10) + ", steps" +
                 steps + " mA, FWHM " + Num(T.Fwhm, 4) + " mA" +
                 (fine ? "" : " (not well sampled: no farther than the spline)"));
}

// wI is the integral of the line's depression over what the slit covers of the grid (no slit:
// the grid; a stored half from its first point to a red limit: that doubled), within the bound of
// the trapezoids' error (TLineArea) and of the points' own departures from the line (the digits
// the profile keeps). A slit read as wavelengths is left to the limits' invariants.
void TChecker::WLine(const TUNNO& M, const TRow& Row, const TSettings& S) {
  const auto& T = g_.Truth;
  if (!T.Known) return;
  const std::vector<double> x = Offsets(M);
  if (x.size() < 2) return;
  double a = x.front(), b = x.back();
  const double s1 = ValRealOr0(S.SplitMin), s2 = ValRealOr0(S.SplitMax);
  if (s2 > 0) {
    if (s2 > M.LAMB) return;
    a = s1 > 0 ? -s1 : s1;
    if (a == 0 && g_.U->KSym == 1) a = -s2;
    b = s2;
    if (a > x.back() || b < x.front()) return;
    a = std::max(a, x.front());
    b = std::min(b, x.back());
  }
  const TLineArea w = LineArea(T, x, a, b);
  // The points hold the line's values to the digits the profile keeps (1e-10 of the continuum
  // near it): the trapezoids integrate those departures too. A far wing's 1.8e-10 kept as 2e-10
  // over a 63.75 A slit made wI 1.2751E-05 where the line gives 1.1475E-05.
  double kept = 0;
  auto off = [&](size_t k) {
    return std::fabs(1 - M.RI(static_cast<int32_t>(k) + 1) - T.Depression(x[k]));
  };
  for (size_t j = 0; j + 1 < x.size(); ++j) {
    const double o = std::min(b, x[j + 1]) - std::max(a, x[j]);
    if (o > 0) kept += o * std::max(off(j), off(j + 1));
  }
  const std::string& t = Row[static_cast<size_t>(Col("GxUwI"))];
  double v = 0;
  const double tol = w.Bound + kept + 1e-9 * std::fabs(w.Area) + TextUlp(t) + 1e-6;
  if (!CellNum(t, v) || std::fabs(v - (w.Area + w.Shift)) > tol)
    Fail(12, "wI '" + TrimSp(t) + "' mA with the slit " + S.SplitMin + " " + S.SplitMax +
                 ", the line's depression over " + Num(a, 6) + " .. " + Num(b, 6) + " mA " +
                 Num(w.Area, 10) + " mA, the trapezoids' error " + Num(w.Shift, 4) + " within " +
                 Num(w.Bound, 4) + " mA, the points' own departures " + Num(kept, 4) + " mA");
}

// Every wavelength cell blank or within the grid's span; the level curves' and the nine-level
// bisector's wing points likewise.
void TChecker::Span(TUNNO& M, const TRow& Row) {
  const TGrid grid{M.UL, M.NDL};
  enum TUnit { AbsA, OffA, OffMA };
  struct TCell {
    const char* Name;
    TUnit Unit;
  };
  static const TCell cells[] = {
      {"GxULamC", AbsA},    {"GxULQ", OffA},       {"GxULV", OffA},       {"GxULVG", OffA},
      {"GxULVz", OffMA},    {"GxULIQ", OffA},      {"GxULIV", OffA},      {"GxUDLam", OffMA},
      {"GxUbiLamC", OffMA}, {"GxUbiLamD0", OffMA}, {"GxUbiLamD5", OffMA}, {"GxUbiLam1", OffMA},
      {"GxUbiLamR", OffMA}, {"GxUbiLamL", OffMA},  {"GxUbi1", AbsA},      {"GxUbi2", AbsA},
      {"GxUbi3", AbsA},     {"GxUbi4", AbsA},      {"GxUbi5", AbsA},      {"GxUbi6", AbsA},
      {"GxUbi7", AbsA},     {"GxUbi8", AbsA},      {"GxUbi9", AbsA}};
  // every cell outside named in one failure
  std::string bad;
  for (const TCell& c : cells) {
    const std::string& t = Row[static_cast<size_t>(Col(c.Name))];
    if (TrimSp(t).empty()) continue;
    double v = 0;
    const std::string name = UnnoColumn(Col(c.Name)).Caption;
    const double scale = c.Unit == OffMA ? 1e-3 : 1;
    const double tol = TextUlp(t) * scale + 1e-9;
    if (!CellNum(t, v))
      bad += "; " + name + " '" + t + "' no number";
    else if (const double a = (c.Unit == AbsA ? 0 : M.LAMB) + v * scale;
             !(a >= grid.Lo() - tol && a <= grid.Hi() + tol))
      bad += "; " + name + " " + TrimSp(t) +
             (c.Unit == AbsA   ? " A"
              : c.Unit == OffA ? " A from LAMB"
                               : " mA from LAMB") +
             " = " + Fixed6(a) + " A";
  }
  const int nl = std::min(NOf(M.WingL), NOf(M.WingR));
  for (int k = 1; k <= nl; ++k) {
    const double l = M.WingL[static_cast<size_t>(k)], r = M.WingR[static_cast<size_t>(k)];
    if ((l != -1 && !(l >= grid.Lo() - 1e-9 && l <= grid.Hi() + 1e-9)) ||
        (r != -1 && !(r >= grid.Lo() - 1e-9 && r <= grid.Hi() + 1e-9))) {
      bad += "; the level curves' wing points (level " + IntStr(k) + ", " +
             Num(M.YInt[static_cast<size_t>(k)], 5) + ": " + Fixed6(l) + ", " + Fixed6(r) + " A)";
      break;
    }
  }
  for (int k = 0; k < 9; ++k) {
    const double l = M.Bi9C[static_cast<size_t>(k)], r = M.Bi9D[static_cast<size_t>(k)];
    // 0 or NaN: a band not measured
    if ((l != 0 && !std::isnan(l) && !(l >= grid.Lo() - 1e-9 && l <= grid.Hi() + 1e-9)) ||
        (r != 0 && !std::isnan(r) && !(r >= grid.Lo() - 1e-9 && r <= grid.Hi() + 1e-9))) {
      bad += "; the nine-level bisector's wing points (band " + IntStr(k + 1) + ": " + Fixed6(l) +
             ", " + Fixed6(r) + " A)";
      break;
    }
  }
  if (!bad.empty())
    Fail(3, bad.substr(2) + " outside the grid " + Fixed6(grid.Lo()) + " .. " + Fixed6(grid.Hi()));
}

// On a symmetric line each bisector point lies within one local step of the centre: the step
// of the intervals holding its two wing points (for a point made of several levels, the largest
// of theirs). A bisector point that is not given (0, the measures' "none") is not checked.
void TChecker::Symmetric(TUNNO& M, const TRow& Row, const TSettings& S) {
  // A line of two dips is seen as symmetric only where the grid is (a half profile's mirrored
  // form): a full grid may miss one dip's crossings, and the nine-level bisector takes one of two
  // equal minima as the core.
  if (!g_.OneDip && g_.U->KSym != 1) return;
  const TGrid grid{M.UL, M.NDL};
  const double c = g_.Centre;
  auto off = [&](double a) { return Num((a - c) * 1000, 6) + " mA"; };
  // the level curves
  double tolB = 0;
  const int nl = std::min({NOf(M.WingL), NOf(M.WingR), NOf(M.BiSec)});
  for (int k = 1; k <= nl; ++k) {
    const double l = M.WingL[static_cast<size_t>(k)], r = M.WingR[static_cast<size_t>(k)];
    if (l == -1 || r == -1) continue;
    const double tol = std::max(grid.StepAt(l), grid.StepAt(r));
    if (grid.StepAt(l) < 0 || grid.StepAt(r) < 0) {
      Fail(4, "level curve " + IntStr(k) + " (level " + Num(M.YInt[static_cast<size_t>(k)], 5) +
                  ") wings " + off(l) + ", " + off(r) + " from the centre: beyond the grid");
      return;
    }
    tolB = std::max(tolB, tol);
    const double b = M.BiSec[static_cast<size_t>(k)];
    if (!(std::fabs(b - c) <= tol + 1e-9)) {
      double low = 1;
      for (int i = 1; i <= M.NDL; ++i) low = std::min(low, M.RI(i));
      Fail(4, "level curve " + IntStr(k) + " (level " + Num(M.YInt[static_cast<size_t>(k)], 5) +
                  ") bisector " + off(b) + " off the centre, its step " + Num(tol * 1000, 4) +
                  " mA (the deepest grid point at " + Num(low, 5) + ")");
      return;
    }
  }
  static const char* const b[] = {"GxUbiLamC", "GxUbiLamD0", "GxUbiLamD5",
                                  "GxUbiLam1", "GxUbiLamR",  "GxUbiLamL"};
  // The levels both wings reach on the grid (rising from the deepest point to at least that
  // high before they turn; a half profile's mirrored wing is its own): from the fifth, the mean, first and
  // extreme points are found where one is; the deepest where a later one counts (the last three
  // levels left out), the half depth's where such a level lies at or below it. Of one dip only:
  // the walks from the grid's ends stop at a second dip's turn.
  bool need[6] = {};
  if (g_.OneDip) {
    const int n = M.NDL;
    int deep = 1;
    for (int i = 2; i <= n; ++i)
      if (M.RI(i) < M.RI(deep)) deep = i;
    // a wing rising from the deepest point to the level before it turns
    auto wing = [&](int Step, double y) {
      for (int i = deep + Step; i >= 1 && i <= n && M.RI(i) >= M.RI(i - Step); i += Step)
        if (M.RI(i) >= y) return true;
      return false;
    };
    auto reached = [&](double y) { return wing(1, y) && (M.KSym == 1 || wing(-1, y)); };
    const int count = std::min({NOf(M.YInt), NOf(M.BiSec), NOf(M.WingL), NOf(M.WingR)});
    int k0 = 5;
    while (k0 < count && !reached(M.YInt[static_cast<size_t>(k0)])) ++k0;
    if (k0 < count) {
      need[0] = need[3] = need[4] = need[5] = true;
      for (int k = k0 + 1; k <= count - 4; ++k) {
        const double y = M.YInt[static_cast<size_t>(k)];
        if (!reached(y)) continue;
        need[1] = true;
        if (y <= 1 - M.Depth / 2) need[2] = true;
      }
    }
  }
  for (int j = 0; j < 6; ++j) {
    const std::string& t = Row[static_cast<size_t>(Col(b[j]))];
    if (need[j] && TrimSp(t).empty()) {
      Fail(4, std::string(UnnoColumn(Col(b[j])).Caption) + " blank, both wings reach its levels");
      return;
    }
  }
  for (const char* name : b) {
    const std::string& t = Row[static_cast<size_t>(Col(name))];
    double v = 0;
    if (!CellNum(t, v) || v == 0) continue;
    const double a = M.LAMB + v / 1000;
    if (!(std::fabs(a - c) <= tolB + TextUlp(t) / 1000 + 1e-9)) {
      Fail(4, std::string(UnnoColumn(Col(name)).Caption) + " " + TrimSp(t) + " mA: " + off(a) +
                  " off the centre, the levels' largest step " + Num(tolB * 1000, 4) + " mA");
      return;
    }
  }
  // the width and bisector at the WH level
  {
    const std::string& t = Row[static_cast<size_t>(Col("GxUDLam"))];
    double v = 0;
    double l = 0, r = 0;
    const char kind = S.LevelMode == "D0" ? 'C' : S.LevelMode == "Dmax" ? 'P' : '1';
    M.WingsLamAt(kind, ValRealOr0(S.Level), l, r);
    if (!CellNum(t, v) && r != -1 && l != -1) {
      Fail(4, "dLam blank at level " + S.LevelMode + " " + S.Level + ", both wings reach it (" +
                  off(l) + ", " + off(r) + " from the centre)");
      return;
    }
    if (CellNum(t, v) && v != 0 && r != -1 && l != -1) {
      const double tol = std::max(grid.StepAt(l), grid.StepAt(r));
      const double a = M.LAMB + v / 1000;
      if (!(std::fabs(a - c) <= tol + TextUlp(t) / 1000 + 1e-9)) {
        Fail(4, "dLam " + TrimSp(t) + " mA at level " + S.LevelMode + " " + S.Level + ": " +
                    off(a) + " off the centre, its step " + Num(tol * 1000, 4) + " mA");
        return;
      }
    }
  }
  // The nine-level bisector's top band reaches up to the continuum: its mean position depends
  // on how far the grid runs while the wings stay below the continuum, so the band is measurable
  // only where both wings reach it within the grid (both ends within 0.1 % of the depth of it,
  // the grid showing a line 0.1 % deep at least); there no band is blank.
  // Its step: the largest of the intervals the line's depression spans.
  if (!g_.OneDip) return;
  const int n = M.NDL;
  double dmin = 1;
  for (int k = 1; k <= n; ++k) dmin = std::min(dmin, M.RI(k));
  const double depth = 1 - dmin;
  if (!(depth > 1e-3) || 1 - M.RI(1) > 1e-3 * depth || 1 - M.RI(n) > 1e-3 * depth) return;
  double tol9 = 0;
  for (int k = 1; k < n; ++k)
    if (std::max(1 - M.RI(k), 1 - M.RI(k + 1)) > 1e-3 * depth)
      tol9 = std::max(tol9, M.UL[static_cast<size_t>(k + 1)] - M.UL[static_cast<size_t>(k)]);
  for (int k = 1; k <= 9; ++k) {
    const std::string& t = Row[static_cast<size_t>(Col("GxUbi1") + k - 1)];
    double v = 0;
    if (TrimSp(t).empty()) {
      Fail(4, "bi" + IntStr(k) + " blank, both wings reach the continuum");
      return;
    }
    if (!CellNum(t, v) || v == 0) continue;
    if (!(std::fabs(v - c) <= tol9 + TextUlp(t) + 1e-9)) {
      Fail(4, "bi" + IntStr(k) + " " + TrimSp(t) + " A: " + off(v) +
                  " off the centre, the line's largest step " + Num(tol9 * 1000, 4) + " mA");
      return;
    }
  }
}

// A shifted symmetric line with antisymmetric V whose two lobes are both on the grid: LVz reads
// the shift within the largest step between the lobes where those steps are nearly even (within
// 1.5 times). Both lobes are on the grid where the line's lobes lie inside its ends and V shows
// them: its largest and its most negative value at inner points, the smaller at least a fifth of
// the larger. Where V shows one lobe LVz may be blank (a crossing on one lobe's flank is no shift)
// and is not checked.
void TChecker::LVz(const TUNNO& M, const TRow& Row) {
  const int n = M.NDL;
  const TARe& v = M.UV;
  const double shift = (g_.Centre - M.LAMB) * 1000;
  const double e1 = (M.UL[1] - M.LAMB) * 1000, e2 = (M.UL[static_cast<size_t>(n)] - M.LAMB) * 1000;
  if (!(shift - g_.Truth.VLobe > e1 && shift + g_.Truth.VLobe < e2)) return;
  int iMin = 1, iMax = 1;
  for (int k = 2; k <= n; ++k) {
    if (v[static_cast<size_t>(k)] < v[static_cast<size_t>(iMin)])
      iMin = k;
    else if (v[static_cast<size_t>(k)] > v[static_cast<size_t>(iMax)])
      iMax = k;
  }
  const double vMin = v[static_cast<size_t>(iMin)], vMax = v[static_cast<size_t>(iMax)];
  if (!(vMin < 0 && vMax > 0) || std::min(-vMin, vMax) < 0.2 * std::max(-vMin, vMax)) return;
  const int lo = std::min(iMin, iMax), hi = std::max(iMin, iMax);
  if (lo == 1 || hi == n) return;  // a lobe at the grid's end
  double smin = 1e300, smax = 0;
  for (int k = lo; k < hi; ++k) {
    const double s = M.UL[static_cast<size_t>(k + 1)] - M.UL[static_cast<size_t>(k)];
    smin = std::min(smin, s);
    smax = std::max(smax, s);
  }
  if (smax > 1.5 * smin) return;
  const std::string& t = Row[static_cast<size_t>(Col("GxULVz"))];
  double z = 0;
  if (!CellNum(t, z) || std::fabs(z - shift) > smax * 1000 + TextUlp(t) + 1e-6)
    Fail(5, "LVz '" + TrimSp(t) + "' mA, the shift " + Num(shift, 6) +
                " mA, the step between the lobes " + Num(smax * 1000, 4) + " mA (points " +
                IntStr(lo) + ".." + IntStr(hi) + ")");
}

// A value read between points where the steps around it are uneven (beyond 1.5 times) lies
// within the range of the four points around it, or between them and the plain spline (a bottom
// between two points lies below both; the guard only keeps the spline from swinging further):
// DD's RI, RV, RQ, RU at such places, and a slit's ends there (its width between the widths the
// extremes of the four points give).
void TChecker::Between(TEnv& Env) {
  TTable t(Env, g_);
  UnnoFullForm(t.U());
  TUNNO& M = t.U();
  const int n = M.NDL;
  if (n < 3) return;
  auto uneven = [&](int k) {  // the interval k .. k+1
    double lo = 1e300, hi = 0;
    for (int j = std::max(1, k - 1); j <= std::min(n - 1, k + 1); ++j) {
      const double s = M.UL[static_cast<size_t>(j + 1)] - M.UL[static_cast<size_t>(j)];
      lo = std::min(lo, s);
      hi = std::max(hi, s);
    }
    return hi > 1.5 * lo;
  };
  std::vector<int> spots;
  for (int k = 1; k < n; ++k)
    if (uneven(k)) spots.push_back(k);
  if (spots.empty()) return;
  const bool stokes = M.K4 != 1;
  for (int m = 0; m < 2; ++m) {
    const int k = spots[static_cast<size_t>(r_.Int(0, static_cast<int>(spots.size()) - 1))];
    const double a = M.UL[static_cast<size_t>(k)], b = M.UL[static_cast<size_t>(k + 1)];
    TSettings s;
    s.DLam = Fixed6((a + r_.Uniform(0.05, 0.95) * (b - a) - M.LAMB) * 1000);
    const double x = M.LAMB + ValRealOr0(s.DLam) / 1000;
    if (!(x > a && x < b)) continue;
    TOn on{};
    on[US_DD] = true;
    TRow row;
    if (!Fill(t, on, s, {}, row, "DD at " + s.DLam + " mA")) return;
    RILine(M, s.DLam, row, "DD alone");
    struct TQ {
      const char* Col;
      const TARe* A;
    };
    const TQ qs[] = {{"GxURI", &M.UI}, {"GxURV", &M.UV}, {"GxURQ", &M.UQ}, {"GxURU", &M.UU}};
    for (const TQ& q : qs) {
      if (q.A != &M.UI && !stokes) continue;
      const double spl = M.Rel(q.A == &M.UI   ? M.ISpl(x)
                               : q.A == &M.UV ? M.VSpl(x)
                               : q.A == &M.UQ ? M.QSpl(x)
                                              : M.USpl(x));
      double lo = spl, hi = spl;
      for (int j = std::max(1, k - 1); j <= std::min(n, k + 2); ++j) {
        const double y = M.Rel((*q.A)[static_cast<size_t>(j)]);
        lo = std::min(lo, y);
        hi = std::max(hi, y);
      }
      const std::string& tt = row[static_cast<size_t>(Col(q.Col))];
      double v = 0;
      const double tol = TextUlp(tt) + 1e-12;
      if (!CellNum(tt, v) || v < lo - tol || v > hi + tol) {
        std::string steps;
        for (int j = std::max(1, k - 1); j <= std::min(n - 1, k + 1); ++j)
          steps += " " +
                   Num((M.UL[static_cast<size_t>(j + 1)] - M.UL[static_cast<size_t>(j)]) * 1000, 4);
        Fail(6, std::string(UnnoColumn(Col(q.Col)).Caption) + " " + TrimSp(tt) + " at " + s.DLam +
                    " mA between points " + IntStr(k) + " and " + IntStr(k + 1) +
                    ": the four points and the spline span " + Num(lo, 8) + " .. " + Num(hi, 8) + " (steps" +
                    steps + " mA)");
        return;
      }
    }
  }
  // the slit's ends at such places, on a profile stored full (a stored half's form is the W
  // invariants' business)
  if (g_.U->KSym == 1) return;
  const int k = spots[static_cast<size_t>(r_.Int(0, static_cast<int>(spots.size()) - 1))];
  const double la =
      M.UL[static_cast<size_t>(k)] +
      r_.Uniform(0.05, 0.95) * (M.UL[static_cast<size_t>(k + 1)] - M.UL[static_cast<size_t>(k)]);
  const int k2 = r_.Int(k, n - 1);
  const double lb = std::max(la, M.UL[static_cast<size_t>(k2)]) +
                    r_.Uniform(0.05, 0.95) * (M.UL[static_cast<size_t>(k2 + 1)] -
                                              std::max(la, M.UL[static_cast<size_t>(k2)]));
  TSettings s;
  s.SplitMin = Fixed6((la - M.LAMB) * 1000);
  s.SplitMax = Fixed6((lb - M.LAMB) * 1000);
  double smin = ValRealOr0(s.SplitMin), smax = ValRealOr0(s.SplitMax);
  if (!(smax > 0) || smin > 0) return;  // the slit edits mirror a positive blue limit
  if (smax > M.LAMB) return;             // above LAMB in number the limits are wavelengths
  const double A = M.LAMB + smin / 1000, B = M.LAMB + smax / 1000;
  TOn on{};
  on[US_W] = true;
  TRow row;
  if (!Fill(t, on, s, {}, row, "W with the slit " + s.SplitMin + " " + s.SplitMax)) return;
  struct TW {
    const char* Col;
    char Kind;
    const TARe* A;
  };
  const TW ws[] = {
      {"GxUwI", 'I', &M.UI}, {"GxUwV", 'V', &M.UV}, {"GxUwQ", 'Q', &M.UQ}, {"GxUwU", 'U', &M.UU}};
  for (const TW& w : ws) {
    if (w.Kind != 'I' && !stokes) continue;
    auto f = [&](int j) {
      const double y = M.Rel((*w.A)[static_cast<size_t>(j)]);
      return w.Kind == 'I' ? 1 - y : std::fabs(y);
    };
    auto range = [&](int j, double& lo, double& hi) {  // the four points around interval j
      lo = 1e300;
      hi = -1e300;
      for (int i = std::max(1, j - 1); i <= std::min(n, j + 2); ++i) {
        lo = std::min(lo, f(i));
        hi = std::max(hi, f(i));
      }
    };
    int i1 = 1;
    while (i1 <= n && M.UL[static_cast<size_t>(i1)] < A) ++i1;
    int i2 = n;
    while (i2 >= 1 && M.UL[static_cast<size_t>(i2)] > B) --i2;
    double wlo = 0, whi = 0;
    double alo, ahi, blo, bhi;
    range(i1 - 1, alo, ahi);
    range(i2, blo, bhi);
    if (i2 < i1) {
      wlo = (B - A) * (alo + blo) / 2;
      whi = (B - A) * (ahi + bhi) / 2;
    } else {
      for (int j = i1; j < i2; ++j) {
        const double tr = (M.UL[static_cast<size_t>(j + 1)] - M.UL[static_cast<size_t>(j)]) *
                          (f(j) + f(j + 1)) / 2;
        wlo += tr;
        whi += tr;
      }
      const double ea = M.UL[static_cast<size_t>(i1)] - A, eb = B - M.UL[static_cast<size_t>(i2)];
      wlo += ea * (f(i1) + alo) / 2 + eb * (f(i2) + blo) / 2;
      whi += ea * (f(i1) + ahi) / 2 + eb * (f(i2) + bhi) / 2;
    }
    const std::string& tt = row[static_cast<size_t>(Col(w.Col))];
    double v = 0;
    const double tol = TextUlp(tt) + 1e-9 * std::fabs(whi * 1000) + 1e-9;
    if (!CellNum(tt, v) || v < wlo * 1000 - tol || v > whi * 1000 + tol) {
      Fail(6, std::string(UnnoColumn(Col(w.Col)).Caption) + " " + TrimSp(tt) + " with the slit " +
                  s.SplitMin + " " + s.SplitMax +
                  " mA, ends between uneven steps: the ends' four points bound it to " +
                  Num(wlo * 1000, 8) + " .. " + Num(whi * 1000, 8) + AboveLamb(smax, M.LAMB));
      return;
    }
  }
}

// W with limits beyond the grid's ends equals W to the ends; a limit (0 included) means the
// same given to the slit edits and given to the rows (a quest's "#wL1", "#wL2").
void TChecker::WLimits() {
  TTable t(env_, g_);
  UnnoFullForm(t.U());
  TUNNO& M = t.U();
  const int n = M.NDL;
  const double e1 = (M.UL[1] - M.LAMB) * 1000, e2 = (M.UL[static_cast<size_t>(n)] - M.LAMB) * 1000;
  const bool stokes = M.K4 != 1;
  const char* const cols[] = {"GxUwI", "GxUwV", "GxUwQ", "GxUwU"};
  TOn on{};
  on[US_W] = true;
  auto widths = [&](const TSettings& S, const std::string& Where, std::array<std::string, 4>& W) {
    TRow row;
    if (!Fill(t, on, S, {}, row, Where)) return false;
    for (size_t i = 0; i < 4; ++i) W[i] = row[static_cast<size_t>(Col(cols[i]))];
    return true;
  };
  // the first of the four cells that differ beyond the texts' precision
  auto differ = [&](const std::array<std::string, 4>& A,
                    const std::array<std::string, 4>& B) -> int {
    for (size_t i = 0; i < (stokes ? 4u : 1u); ++i) {
      double a = 0, b = 0;
      const bool na = CellNum(A[i], a), nb = CellNum(B[i], b);
      if (na != nb) return static_cast<int>(i);
      if (!na) continue;
      if (std::fabs(a - b) >
          2 * std::max(TextUlp(A[i]), TextUlp(B[i])) + 1e-6 * std::max(std::fabs(a), std::fabs(b)))
        return static_cast<int>(i);
    }
    return -1;
  };
  auto slit = [](double A, double B) {
    TSettings s;
    s.SplitMin = Fixed6(A);
    s.SplitMax = Fixed6(B);
    return s;
  };
  auto caption = [&](int i) { return std::string(UnnoColumn(Col(cols[i])).Caption); };
  // beyond the ends
  const double far1 = e1 - r_.LogUniform(0.01, 1e4), far2 = e2 + r_.LogUniform(0.01, 1e4);
  const double in1 = r_.Chance(0.3) ? 0 : r_.Uniform(e1, std::min(0.0, e2)),
               in2 = r_.Uniform(std::max(0.0, e1), e2);
  struct TPair {
    double A, B, EA, EB;
  };
  std::vector<TPair> beyond = {{far1, far2, e1, e2}, {in1, far2, in1, e2}};
  if (in2 > 0) beyond.push_back({far1, in2, e1, in2});
  // every pair that differs named in one failure
  std::string bad;
  for (const TPair& p : beyond) {
    if (!(p.B > 0) || !(p.EB > 0)) continue;  // a slit ends above LAMB
    if (p.B > M.LAMB) continue;                // above LAMB in number the limits are wavelengths
    std::array<std::string, 4> a, b;
    const TSettings sa = slit(p.A, p.B), sb = slit(p.EA, p.EB);
    if (!widths(sa, "W with the slit " + sa.SplitMin + " " + sa.SplitMax, a) ||
        !widths(sb, "W with the slit " + sb.SplitMin + " " + sb.SplitMax, b))
      return;
    const int i = differ(a, b);
    if (i >= 0)
      bad += "; " + caption(i) + " " + TrimSp(a[static_cast<size_t>(i)]) + " with the slit " +
             sa.SplitMin + " " + sa.SplitMax + ", " + TrimSp(b[static_cast<size_t>(i)]) +
             " to the grid's ends " + sb.SplitMin + " " + sb.SplitMax + " mA" +
             AboveLamb(p.B, M.LAMB);
  }
  if (!bad.empty()) Fail(7, bad.substr(2));
  bad.clear();
  // the same limits given to the slit edits and to the rows; a 0 on either side
  const double a = r_.Uniform(e1, std::min(0.0, e2)), b = r_.Uniform(std::max(0.0, e1), e2);
  std::vector<std::pair<double, double>> pairs = {{0, b}, {a, 0}, {a, b}, {0, far2}};
  for (const auto& [m, q] : pairs) {
    TSettings s = slit(m, q);
    std::array<std::string, 4> ws, wr;
    if (!widths(s, "W with the slit " + s.SplitMin + " " + s.SplitMax, ws)) return;
    TVARIATOR v("inv", 9);
    v.AddP("#wL1 " + s.SplitMin);
    v.AddP("#wL2 " + s.SplitMax);
    v.GetNJPar();
    v.KIdx = 1;
    M.SetWLimits(v);
    const bool ok = widths(
        TSettings{}, "W with the rows' limits #wL1 " + s.SplitMin + " #wL2 " + s.SplitMax, wr);
    M.wL1 = M.wL2 = 0;
    if (!ok) return;
    const int i = differ(ws, wr);
    if (i >= 0)
      bad += "; " + caption(i) + " " + TrimSp(ws[static_cast<size_t>(i)]) + " with the slit " +
             s.SplitMin + " " + s.SplitMax + " mA, " + TrimSp(wr[static_cast<size_t>(i)]) +
             " with the rows' limits #wL1 " + s.SplitMin + " #wL2 " + s.SplitMax +
             AboveLamb(q, M.LAMB);
  }
  if (!bad.empty()) Fail(8, bad.substr(2));
}

// The columns of the profile each measured cell reads besides the wavelengths ('L') and, made
// relative, the continuum ('C'): the intensity's, V's, Q's, U's measures and those of several.
std::string ReadsOf(const std::string& Name, bool IOnly) {
  static const std::set<std::string> free = {"GxUwL1", "GxUwL2", "GxUNPeak", "GxULH", "GxUH"};
  if (free.count(Name)) return "";  // the limits, the runs' count, the field of the variator
  // an intensity-only profile's polarisation cells are the rule's constants: they read nothing
  static const std::set<std::string> constant = {
      "GxUwV", "GxUwQ", "GxUwU", "GxUMV1", "GxUMV2", "GxUMQ1", "GxUMQ2", "GxUMU2", "GxUML",
      "GxUMVa", "GxUMQUa", "GxU_XI", "GxU_GM", "GxUBiv", "GxUBqu", "GxURV", "GxURQ", "GxURU",
      "GxULQ", "GxULV", "GxULVG", "GxULVz", "GxULIQ", "GxULIV"};
  if (IOnly && constant.count(Name)) return "";
  static const std::map<std::string, std::string> of = {
      {"GxUwI", "I"}, {"GxUwV", "V"}, {"GxUwQ", "Q"}, {"GxUwU", "U"}, {"GxUvw", "IV"},
      // (the moments divide by wI; the second ones of Q and U are taken about the centroid of
      // both; the centroids of |V| and of the linear polarisation read the reference point)
      {"GxUMV1", "IV"}, {"GxUMV2", "IV"}, {"GxUMQ1", "IQ"}, {"GxUMQ2", "IQU"}, {"GxUMU2", "IQU"},
      {"GxUML", "IQU"}, {"GxUMI1", "I"}, {"GxU_XI", "IQU"}, {"GxU_GM", "IQUV"}, {"GxUBiv", "IV"},
      {"GxUBqu", "IQU"}, {"GxUMVa", "IV"}, {"GxUMQUa", "IQU"},
      {"GxURVMax", "V"}, {"GxURI", "I"}, {"GxURV", "V"}, {"GxURQ", "Q"}, {"GxURU", "U"},
      // (the extrema are searched from the intensity's line centre; V's zero crossing reads V)
      {"GxULQ", "IQ"}, {"GxULV", "IV"}, {"GxULVG", "IV"}, {"GxULVz", "V-"}, {"GxULIQ", "IQ"},
      {"GxULIV", "IV"}, {"GxULIpV", "IV"}, {"GxULImV", "IV"}, {"GxUL_IV", "IV"}};
  const auto it = of.find(Name);
  std::string r = it != of.end() ? it->second : "I";  // D, T, WH, b, b9: the intensity's
  if (Name.rfind("GxUivB", 0) == 0) r = "IV";        // B: I+V and I-V
  if (r.back() == '-')
    r.back() = 'L';
  else
    r += "LC";
  return r;
}

// The word the profile's text writes for a value that is not finite.
std::string NotFiniteWord(double X) { return std::isnan(X) ? "NaN" : X > 0 ? "Inf" : "-Inf"; }

// A profile with values that are not finite (M its table's form), filled with every group (Row,
// the warnings Said) and its twin likewise: each column holding such a value, where a measure
// reads it, is named once by the value and a point holding it; no other word is added to the
// twin's (the b job's own report of a bottomless depth aside); every cell reading such a column
// is blank and every other cell reads as on the twin.
void TChecker::NotFinite(const TUNNO& M, const TRow& Row, const std::vector<std::string>& Said,
                         const TOn& On, const TSettings& S,
                         const std::vector<TUnnoSwitch>& Order) {
  TTable twin(env_, g_, true);
  TRow tr;
  const size_t from = env_.Sink.texts.size();
  if (!Fill(twin, On, S, Order, tr, "the twin, groups " + Groups(On))) return;
  const std::set<std::string> twinSaid(env_.Sink.texts.begin() + static_cast<std::ptrdiff_t>(from),
                                       env_.Sink.texts.end());
  // the columns holding such a value (the continuum read only where the profile is not divided
  // by it) and the first such point's column letter
  std::string bad;
  const int c = M.StoredHalf == 1 ? (M.NDL + 1) / 2 : 1;
  struct TCol {
    char Letter;
    const char* Name;
    const TARe* A;
  };
  const TCol cols[] = {{'L', "LAMBDA", &M.UL}, {'I', "I", &M.UI}, {'Q', "Q", &M.UQ},
                       {'U', "U", &M.UU},      {'V', "V", &M.UV}};
  std::set<std::string> named;
  std::string problems;
  auto namedOnce = [&](char Letter, const std::string& Name, const TARe* A, double Scalar) {
    const std::string key = "UNNO - ";
    const std::string at = platform::Utf8ToCp1251(" в точке ");
    int times = 0;
    for (const std::string& w : Said) {
      const size_t eq = w.find(": " + Name + "=");
      if (w.rfind(key, 0) != 0 || eq == std::string::npos) continue;
      named.insert(w);
      ++times;
      const size_t v = eq + Name.size() + 3;
      const std::string word = w.substr(v, w.find(' ', v) - v);
      double x = Scalar;
      if (A) {
        const size_t p = w.find(at, v);
        const int k = p == std::string::npos ? -1 : std::atoi(w.c_str() + p + at.size()) + c - 1;
        x = k >= 1 && k <= M.NDL && k < static_cast<int>(A->size()) ? (*A)[static_cast<size_t>(k)] : 0;
      }
      if (std::isfinite(x) || word != NotFiniteWord(x))
        problems += "; '" + U8(w) + "' names no point holding " + word;
    }
    if (times != 1)
      problems += std::string("; ") + Letter + " named " + std::to_string(times) + " times";
  };
  for (const TCol& col : cols) {
    bool any = false;
    for (int k = 1; k <= M.NDL && k < static_cast<int>(col.A->size()); ++k)
      any = any || !std::isfinite((*col.A)[static_cast<size_t>(k)]);
    if (!any) continue;
    bad += col.Letter;
    namedOnce(col.Letter, col.Name, col.A, 0);
  }
  if (!std::isfinite(M.CONT) && M.KCONT != 1) {
    bad += 'C';
    namedOnce('C', "CONT", nullptr, M.CONT);
  }
  const std::string bisector = "UNNO.Bisector - " + platform::Utf8ToCp1251("глубина профиля бесконечна");
  for (const std::string& w : Said)
    if (!named.count(w) && !twinSaid.count(w) && w.rfind(bisector, 0) != 0)
      problems += "; '" + U8(w) + "' added";
  // the cells
  for (TUnnoSwitch g : kMeasuring) {
    if (!On[g]) continue;
    for (const char* name : UnnoButton(g).Columns) {
      if (std::string(name) == "GxUNPeak") continue;  // counts the runs as the data gives them
      const size_t k = static_cast<size_t>(Col(name));
      const std::string reads = ReadsOf(name, M.K4 == 1);
      const bool blank = reads.find_first_of(bad) != std::string::npos;
      if (blank ? !TrimSp(Row[k]).empty() : Row[k] != tr[k])
        problems += std::string("; ") + UnnoColumn(static_cast<int>(k)).Caption + " '" +
                    TrimSp(Row[k]) + "' (the twin's '" + TrimSp(tr[k]) + "', reading " + reads +
                    ")";
    }
  }
  if (!problems.empty()) Fail(kInvariantCount - 1, g_.NonFiniteText + ":" + problems.substr(1));
}

// A row's measured cells the same in every company and order of groups and after any earlier
// fill (K describes the profile as it is now, TT and R measure nothing: left out).
void TChecker::Companies(const TRow& Ref, const TSettings& S) {
  std::unique_ptr<TTable> t;
  std::string before = "fresh";
  for (int round = 0; round < 3; ++round) {
    if (!t || r_.Chance(0.5)) {
      t = std::make_unique<TTable>(env_, g_);
      before = "fresh";
    }
    // a group alone first (K too), then random companies
    TOn on{};
    if (round == 0) {
      const int g = r_.Int(0, static_cast<int>(std::size(kMeasuring)));
      on[g < static_cast<int>(std::size(kMeasuring)) ? kMeasuring[g] : US_K] = true;
    } else {
      bool any = false;
      while (!any)
        for (TUnnoSwitch s : kMeasuring) any = (on[s] = r_.Chance(0.3)) || any;
      on[US_K] = r_.Chance(0.3);
    }
    const std::vector<TUnnoSwitch> order = JobOrder();
    TRow row;
    const std::string where = "groups " + Groups(on) + " (" + before + ")";
    if (!Fill(*t, on, S, order, row, where)) return;
    for (TUnnoSwitch s : kMeasuring) {
      if (!on[s]) continue;
      for (const char* name : UnnoButton(s).Columns) {
        const size_t c = static_cast<size_t>(Col(name));
        if (row[c] != Ref[c]) {
          Fail(9, std::string(UnnoColumn(static_cast<int>(c)).Caption) + " '" + TrimSp(row[c]) +
                      "' with " + where + ", '" + TrimSp(Ref[c]) + "' with every group");
          return;
        }
      }
    }
    before = "after a fill of " + Groups(on);
  }
}

void TChecker::Run() {
  // the settings every fill of the comparison shares: a slit (or none), DD's offset, WH's level
  TSettings s;
  TTable first(env_, g_, true);  // (a grid end without a number gives no slit)
  UnnoFullForm(first.U());
  {
    const TUNNO& m = first.U();
    const double e1 = (m.UL[1] - m.LAMB) * 1000,
                 e2 = (m.UL[static_cast<size_t>(m.NDL)] - m.LAMB) * 1000;
    if (r_.Chance(0.5)) {
      s.SplitMin = Fixed6(r_.Chance(0.3) ? 0 : r_.Uniform(e1, std::min(0.0, e2)));
      s.SplitMax = Fixed6(r_.Uniform(std::max(0.0, e1), e2));
    }
    if (r_.Chance(0.5)) s.DLam = Fixed6(r_.Uniform(e1, e2));
    s.LevelMode = std::array<const char*, 3>{"1", "D0", "Dmax"}[static_cast<size_t>(r_.Int(0, 2))];
    s.Level = Fixed6(r_.Uniform(0.1, 0.9));
  }
  // every group at once, the jobs in a random order
  TOn all{};
  for (TUnnoSwitch g : kMeasuring) all[g] = true;
  all[US_K] = true;
  TRow ref;
  {
    TTable t(env_, g_);
    const std::vector<TUnnoSwitch> order = JobOrder();
    const size_t from = env_.Sink.texts.size();
    if (!Fill(t, all, s, order, ref, "groups " + Groups(all))) return;
    TUNNO& m = t.U();
    if (g_.NaN)
      NotFinite(m, ref, {env_.Sink.texts.begin() + static_cast<std::ptrdiff_t>(from), env_.Sink.texts.end()},
                all, s, order);
    if (!g_.NaN) {
      // NaN points: only that the measures return
      Depths(m, ref);
      Span(m, ref);
      if (g_.Symmetric) Symmetric(m, ref, s);
      if (g_.Symmetric && g_.VAnti && m.K4 != 1) LVz(m, ref);
      D0Line(m, ref);
      RILine(m, s.DLam, ref, "every group");
      WLine(m, ref, s);
    }
  }
  Companies(ref, s);
  // (a wavelength without a number gives no place between points, no slit)
  bool grid = true;
  for (size_t k = 1; k < g_.U->UL.size(); ++k) grid = grid && std::isfinite(g_.U->UL[k]);
  if (grid) {
    Between(env_);
    WLimits();
  }
  if (g_.NaN)  // a profile with values that are not finite: its values checked against its twin
    f_.erase(std::remove_if(f_.begin(), f_.end(),
                            [](const TFailure& x) {
                              return x.Invariant != kInvariants[0] &&
                                     x.Invariant != kInvariants[kInvariantCount - 1];
                            }),
             f_.end());
}

}  // namespace

void Check(TEnv& Env, const TGenProfile& G, TChoices& R, std::vector<TFailure>& F) {
  Env.Sink.texts.clear();
  TChecker(Env, G, R, F).Run();
  Env.Sink.texts.clear();
}

// ------------------------------------------------------------------ the profile as a file

std::string WriteProfileFile(const TGenProfile& G, const std::string& Path, bool& Same) {
  Same = false;
  const std::string quest = std::filesystem::path(Path).stem().string();
  try {
    TOwnVariContext vctx;
    TVariScope scope(vctx);
    auto v = std::make_unique<TVARIATOR>(quest, 1);
    v->AddP("#LIN " + G.U->sULin);
    v->GetNJPar();
    v->KIdx = 1;
    v->GetS("LIN");  // read: the control text names it
    TVARIATOR* vp = v.get();
    vctx.LVARI->Append(std::move(v));
    // the step's control text closed by its "#RUN", as a synthesis writes it
    TStringList text;
    auto ctl = vp->CtrlTextUse();
    bool run = false;
    for (int i = 0; i < ctl->Count(); ++i) {
      if (!run && TrimSp((*ctl)[i]).rfind("#EXIT", 0) == 0) {
        text.Add("#RUN CONT #");
        run = true;
      }
      text.Add((*ctl)[i]);
    }
    TUNNO u;
    u.CopyFrom(*G.U);
    u.QUEST = quest;
    u.AllocAll(u.NDL);  // the point numbers the writer adds (CopyFrom leaves them)
    u.UL = G.U->UL;
    u.UI = G.U->UI;
    u.UQ = G.U->UQ;
    u.UU = G.U->UU;
    u.UV = G.U->UV;
    text.AddStrings(*UnnoReport(u));
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
    TResultFiles::Write(Path, text);
    // read back as the harness reads a result file
    TOwnVariContext rctx;
    TVariScope rscope(rctx);
    rctx.LVARI->LoadFromFile(quest, Path, true);
    rctx.VARI = rctx.LVARI->GetQuestVARI(quest);
    if (!rctx.VARI) return "no step of " + quest + " in the file";
    TLUNNO list;
    Synthesis().Quest.Install([quest] { return quest; });
    list.LoadFromFile(Path, rctx.VARI->NK);
    Synthesis().Quest.Install([] { return std::string("inv"); });
    if (list.Count() != 1)
      return "the file read back holds " + std::to_string(list.Count()) + " profiles";
    const TUNNO& b = *list.Items(0);
    auto same = [](const TARe& x, const TARe& y) {
      if (x.size() != y.size()) return x.size() <= 1 && y.size() <= 1;
      for (size_t i = 1; i < x.size(); ++i)
        if (!(x[i] == y[i] || (std::isnan(x[i]) && std::isnan(y[i])))) return false;
      return true;
    };
    const TUNNO& a = *G.U;
    // a block whose Q, U and V are all zero is written intensity-only
    auto zero = [](const TARe& x) {
      for (size_t i = 1; i < x.size(); ++i)
        if (x[i] != 0) return false;
      return true;
    };
    const bool dropped = a.K4 != 1 && b.K4 == 1 && zero(a.UQ) && zero(a.UU) && zero(a.UV);
    Same = a.NDL == b.NDL && a.KSym == b.KSym && (a.K4 == b.K4 || dropped) && a.LAMB == b.LAMB &&
           a.CONT == b.CONT && a.KCONT == b.KCONT && a.ILAM == b.ILAM && same(a.UL, b.UL) &&
           same(a.UI, b.UI) &&
           (a.K4 == 1 || dropped ||
            (same(a.UQ, b.UQ) && same(a.UU, b.UU) && same(a.UV, b.UV)));
  } catch (const std::exception& e) {
    Synthesis().Quest.Install([] { return std::string("inv"); });
    return U8(e.what());
  }
  return {};
}

}  // namespace unnoinv
