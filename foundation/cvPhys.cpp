/*
 * Works mostly in long double, then narrows through FiniteD; a result that does not fit a double
 * goes to Fault1, Fault2 or FaultN, which build a text from the routine's name and arguments and
 * end in ErrAbs. A few cases, such as a zero NPart or arrays of the wrong size, give a warning
 * instead. The routines build on one another: profiles supply the weights for smoothing, and ring
 * radii feed the segment velocities of the disk table. The random routines share one generator, so
 * the order of their calls decides the numbers they return. Curve arrays count from 1, so N points
 * need N + 1 elements.
 */
#include "foundation/cvPhys.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "foundation/cvFile.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "platform/FileErr.h"

namespace {

using ld = long double;

// R(x): nearest integer, halves to even (the default rounding mode).
inline ld RoundHalfEven(ld x) { return std::nearbyint(x); }

// NaN and infinities get fixed texts, because the arguments reported by a fault may themselves be
// such values.
std::string Num(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "+Inf" : "-Inf";
  return ShortSt(7, x);
}

// Callers rely on this not returning: after a failed check they carry on as if the value were
// good.
[[noreturn]] [[gnu::cold]] void FpFault(const std::string& What) {
  ErrAbs(What + ": "_cp + "ошибка вычисления с плавающей точкой!"_cp);
}

[[gnu::cold]] [[noreturn]] void Fault1(const char* Who, double a) {
  FpFault(std::string(Who) + "(" + Num(a) + ")");
}
[[gnu::cold]] [[noreturn]] void Fault2(const char* Who, double a, double b) {
  FpFault(std::string(Who) + "(" + Num(a) + "," + Num(b) + ")");
}
[[gnu::cold]] [[noreturn]] void FaultN(const char* Who, std::initializer_list<double> Args) {
  std::string s = std::string(Who) + "(";
  bool first = true;
  for (double a : Args) {
    if (!first) s += ",";
    s += Num(a);
    first = false;
  }
  FpFault(s + ")");
}

// The long double result as a double; a value that is not finite as a double is a fault.
inline bool FiniteD(ld r, double& out) {
  // The test comes after the narrowing: 1e400 is finite in an 80-bit long double but infinite as a
  // double.
  out = static_cast<double>(r);
  return std::isfinite(out);
}

// 10^K by repeated multiplication (K > 0) or division (K < 0).
ld Pow10ByMul(int32_t K) {
  ld m = 1.0L;
  const int64_t k = K < 0 ? -static_cast<int64_t>(K) : K;
  // Stopping once m reaches zero or infinity keeps a huge K from costing billions of steps.
  for (int64_t i = 0; i < k && m != 0 && !std::isinf(m); ++i) m = K > 0 ? m * 10.0L : m / 10.0L;
  return m;
}

std::mt19937_64& Rng() {
  // The fixed seed makes every run draw the same sequence until RandSeedPhys or RandomizePhys is
  // called.
  static std::mt19937_64 g(0x5A5ACACAu);
  return g;
}

std::string PadInt(int64_t v, size_t w) {
  std::string s = I64Str(v);
  if (s.size() < w) s.insert(0, w - s.size(), ' ');
  return s;
}

}  // namespace

// ------------------------------------------------------------------ rounding and numbers

int32_t DigitCount(int64_t n) {
  // Starting at 1 makes zero, and any negative n, count as one digit; 12 gives 2.
  int32_t c = 1;
  while (n >= 10) {
    n /= 10;
    ++c;
  }
  return c;
}

// Cuts towards zero to a multiple of 10^K: 1278 with K = 2 becomes 12.78, then 12, then 1200, and
// -1278 gives -1200. A power that overflows leads to 0 times infinity, a NaN, and so to the fault.
double RoundToPow10(double x, int32_t K) {
  const int64_t k = K < 0 ? -static_cast<int64_t>(K) : K;
  ld p = 1.0L;
  for (int64_t i = 0; i < k && !std::isinf(p); ++i) p *= 10.0L;
  if (K < 0) p = 1.0L / p;
  double r;
  if (!FiniteD(std::trunc(x / p) * p, r)) Fault2("RoundToPow10", x, K);
  return r;
}

// For x of zero or more this is the next integer strictly above: both 2.3 and 2 give 3.
int64_t IntAbove(double x) {
  ld t = std::trunc(static_cast<ld>(x) + 1.0L);
  // The negated comparison also catches NaN, and the limit lies just inside the int64_t range, so
  // the cast below is defined.
  if (!(std::fabs(t) < 9.2e18L)) Fault1("IntAbove", x);
  return static_cast<int64_t>(t);
}

int64_t IntBelow(double x) {
  ld t = std::trunc(static_cast<ld>(x));
  if (!(std::fabs(t) < 9.2e18L)) Fault1("IntBelow", x);
  // A whole x steps down by one, so 3 gives 2, while 2.5 has already become 2 by truncation.
  if (t == x) t -= 1.0L;
  return static_cast<int64_t>(t);
}

int32_t LamDecimals = 7;

double RoundDec(double x, int32_t N) {
  // A negative N rounds to the left of the point: 1234 with N = -2 becomes 12.34, then 12, then
  // 1200. If m ends as zero or infinity the quotient is NaN and faults.
  ld m = Pow10ByMul(N);
  double r;
  if (!FiniteD(RoundHalfEven(x * m) / m, r)) Fault2("RoundDec", x, N);
  return r;
}

// Scales |x| into the range from 10^N up to 10^(N+1), rounds there and scales back, so N + 1
// leading digits survive. With N = 2, 1234.5 is scaled to 123.45, rounded to 123 and returned as
// 1230. An N below 1 keeps one digit.
double RoundSig(double x, int32_t N) {
  if (x == 0) return x;
  // Infinity must be stopped here, since dividing it by 10 would never bring it down to b.
  if (!std::isfinite(x)) Fault2("RoundSig", x, N);
  ld b = N < 1 ? 1.0L : Pow10ByMul(N);
  ld a = std::fabs(static_cast<ld>(x));
  int32_t n = 0;
  while (a > b) {
    a /= 10.0L;
    --n;
  }
  // The loop above can stop below b, as 12.345 does for b = 100; this one steps back up, and n
  // keeps the net count of tens.
  while (a < b) {
    a *= 10.0L;
    ++n;
  }
  a = RoundHalfEven(a);
  if (n >= 1)
    for (int32_t k = 0; k < n; ++k) a /= 10.0L;
  else
    for (int32_t k = 0; k < -n; ++k) a *= 10.0L;
  double r;
  if (!FiniteD(x < 0 ? -a : a, r)) Fault2("RoundSig", x, N);
  return r;
}

// Chooses a round step g and puts R1 on its nearest multiple. For 0.13 to 10.2 in 10 parts the raw
// step 1.007 becomes 1.01, R1 becomes 0 and R2 becomes 11.11. With NPart = 0 or a zero step the
// bounds come back unchanged after a warning.
void RoundBounds(double X1, double X2, int32_t NPart, double& R1, double& R2) {
  R1 = X1;
  R2 = X2;
  if (NPart == 0) {
    WARNAbs("RoundBounds X1=" + ShortSt(7, X1) + " X2=" + ShortSt(7, X2) + " NPart=0!!!");
    return;
  }
  double g = RoundSig((static_cast<ld>(X2) - X1) / NPart, DigitCount(NPart));
  if (g == 0) {
    WARNAbs("RoundBounds X1=" + ShortSt(7, X1) + " X2=" + ShortSt(7, X2) + " NPart=" +
            IntStr(NPart) + " интервал = 0!"_cp);
    return;
  }
  ld r1 = RoundHalfEven(static_cast<ld>(X1) / g) * g;
  R1 = static_cast<double>(r1);
  // The extra step makes up for R1 being rounded down: in the example ten steps would end at 10.1,
  // short of 10.2.
  R2 = static_cast<double>(r1 + static_cast<ld>(NPart + 1) * g);
}

double PowerRe(double x, double y) {
  // This comes first, so 0 to the power 0 is 1; after it, a negative base is accepted with whole
  // exponents only.
  if (y == 0) return 1.0;
  if ((x == 0 && y < 0) || (x < 0 && std::trunc(y) != y)) Fault2("PowerRe", x, y);
  double r;
  if (!FiniteD(std::pow(static_cast<ld>(x), static_cast<ld>(y)), r)) Fault2("PowerRe", x, y);
  return r;
}

double Lg(double x) {
  if (!(x > 0)) Fault1("Lg", x);
  double r;
  if (!FiniteD(std::log10(static_cast<ld>(x)), r)) Fault1("Lg", x);
  return r;
}

double Exp10(double x) {
  double r;
  // PhysLn10 carries ten digits, so powers of ten are not exact: Exp10(2) exceeds 100 by about
  // 1e-9.
  if (!FiniteD(std::exp(static_cast<ld>(PhysLn10) * x), r)) Fault1("Exp10", x);
  return r;
}

// The derivative of 10^x, which is 10^x times ln 10, divided by the scale a.
double DExp10(double x, double a) {
  if (a == 0) Fault2("DExp10", x, a);
  double r;
  if (!FiniteD(static_cast<ld>(Exp10(x)) * PhysLn10 / a, r)) Fault2("DExp10", x, a);
  return r;
}

double ThetaT(double T) {
  // A temperature of zero or below yields 0 here, whereas conversion 3 of fn_convert faults on
  // zero.
  if (T <= 0) return 0;
  return static_cast<double>(PhysThetaFactor / T);
}

// Callers must look at D before using the roots: a negative D sets both to 0, and D = 0 puts the
// double root in X1 and 0 in X2. For 1, -3, 2 the result is D = 1, X1 = 2, X2 = 1; with a negative
// A, X1 is the smaller root.
void QuadRoots(double A, double B, double C, double& D, double& X1, double& X2) {
  ld d = static_cast<ld>(B) * B - 4.0L * A * C;
  D = static_cast<double>(d);
  if (A == 0) FaultN("QuadRoots", {A, B, C});
  if (d > 0) {
    ld s = std::sqrt(d);
    X1 = static_cast<double>((s - B) / (2.0L * A));
    X2 = static_cast<double>((-B - s) / (2.0L * A));
  } else if (d == 0) {
    X1 = static_cast<double>(-B / (2.0L * A));
    X2 = 0;
  } else {
    X1 = 0;
    X2 = 0;
  }
  if (!std::isfinite(D) || !std::isfinite(X1) || !std::isfinite(X2)) FaultN("QuadRoots", {A, B, C});
}

// The tolerance is absolute, so 1e-8 and 5e-8 count as the same number.
bool SameRe(double a, double b) { return std::fabs(static_cast<ld>(b) - a) < 1e-7L; }

bool NearRe(double a, double b, double eps) { return std::fabs(static_cast<ld>(a) - b) < eps; }

float ToSingleSafe(double x) {
  // Flushing tiny values to zero keeps subnormal floats out of the result.
  if (std::fabs(x) < 1e-37) return 0.0f;
  if (!(std::fabs(x) <= std::numeric_limits<float>::max())) Fault1("ToSingleSafe", x);
  return static_cast<float>(x);
}

// ------------------------------------------------------------------ spectral-line conversions

double DopplerShift(double Lam, double V) {
  // The divisor is a thousandth of the speed of light in km/s, so the shift comes out in
  // thousandths of Lam's unit: 5000 A at 1 km/s gives about 16.68 mA.
  return static_cast<double>(static_cast<ld>(Lam) * V / PhysLightMA);
}

double DopplerShiftA(double Lam, double V) {
  return static_cast<double>(static_cast<ld>(Lam) * V / PhysLightA);
}

double ShiftToVel(double DLam, double Lam) {
  double r;
  if (Lam == 0 || !FiniteD(static_cast<ld>(DLam) * PhysLightMA / Lam, r))
    Fault2("ShiftToVel", DLam, Lam);
  return r;
}

double ZeemanDLam(double g, double Lam, double B) {
  // The result is in thousandths of an angstrom: g = 1, 5000 A and 1000 G give about 11.67.
  return static_cast<double>(static_cast<ld>(PhysZeemanFactor) * Lam * Lam * g * B);
}

// Inverts ZeemanDLam in centimetres: 1e-8 converts Lam from angstroms and 1e-11 converts DLam from
// thousandths of an angstrom. A split of 11.67 at 5000 A with g = 1 gives back about 1000 G.
double BFromSplit(double DLam, double Lam, double g) {
  ld l = static_cast<ld>(Lam) * 1e-8L;
  ld den = static_cast<ld>(g) * l * l * static_cast<ld>(PhysZeemanFactorCm);
  double r;
  if (den == 0 || !FiniteD(static_cast<ld>(DLam) * 1e-11L / den, r))
    FaultN("BFromSplit", {DLam, Lam, g});
  return r;
}

// ------------------------------------------------------------------ profiles and random numbers

double GaussUnit(double u) {
  ld u2 = static_cast<ld>(u) * u;
  // The cutoff applies to the square, so it acts from |u| of about 106.5, where the value has long
  // been zero as a double.
  if (u2 >= PhysGaussCutoff) return 0;
  return static_cast<double>(std::exp(-u2) / static_cast<ld>(PhysSqrtPi));
}

// Here w is the distance at which the profile falls to 1/e of its peak. The height does not depend
// on w, so the area is w, unlike GaussPDF, whose area is 1.
double GaussProf(double x, double w) {
  if (w == 0) Fault2("GaussProf", x, w);
  return GaussUnit(static_cast<double>(static_cast<ld>(x) / w));
}

double GaussProfMA(double x, double x0, double wm) {
  if (wm == 0) FaultN("GaussProfMA", {x, x0, wm});
  // The width wm is in thousandths of the unit of x, hence the division by 1000.
  return GaussUnit(static_cast<double>((static_cast<ld>(x) - x0) / (static_cast<ld>(wm) / 1000.0L)));
}

double LorentzProf(double x, double a) {
  ld den = (static_cast<ld>(x) * x + static_cast<ld>(a) * a) * PhysPi;
  if (den == 0) Fault2("LorentzProf", x, a);
  return static_cast<double>(a / den);
}

double LorentzProfMA(double x, double x0, double wm, double a) {
  if (wm == 0) FaultN("LorentzProfMA", {x, x0, wm, a});
  return LorentzProf(static_cast<double>((static_cast<ld>(x) - x0) / (static_cast<ld>(wm) / 1000.0L)),
                     a);
}

double GaussPDF(double x, double Sigma) {
  if (Sigma == 0) Fault2("GaussPDF", x, Sigma);
  ld q = static_cast<ld>(x) / Sigma;
  double r;
  if (!FiniteD(std::exp(-q * q / 2.0L) / (static_cast<ld>(Sigma) * PhysSqrt2Pi), r))
    Fault2("GaussPDF", x, Sigma);
  return r;
}

double RandUniform() {
  // The top 53 bits fill a double's mantissa exactly, so the largest result is 1 - 2^-53 and 1
  // itself cannot occur.
  return static_cast<double>(Rng()() >> 11) * 0x1.0p-53;
}

void RandSeedPhys(uint64_t Seed) { Rng().seed(Seed); }

void RandomizePhys() {
  RandSeedPhys(static_cast<uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

// Twelve uniform numbers sum to a mean of 6 and a variance of 12/12 = 1, so subtracting 6 gives
// roughly a standard normal value, limited to the range from -6 to 6.
double RandNorm12() {
  ld s = 0;
  for (int i = 0; i < 12; ++i) s += RandUniform();
  return static_cast<double>(s - 6.0L);
}

double RandGaussRej(double Sigma, double K) {
  // The acceptance rate is about erf(K/sqrt 2)/(2 K Sigma); a bound keeps a hopeless request
  // (a huge Sigma, K = 0) from running for ever.
  constexpr int64_t kMaxDraws = 100000000;
  if (Sigma == 0) Fault2("RandGaussRej", Sigma, K);
  ld span = static_cast<ld>(K) * Sigma;
  for (int64_t n = 0; n < kMaxDraws; ++n) {
    double r = static_cast<double>(-span + 2.0L * span * RandUniform());
    // Each try takes two numbers from the shared generator, so how far one call advances the
    // sequence varies.
    if (RandUniform() <= GaussPDF(r, Sigma)) return r;
  }
  ErrAbs("RandGaussRej: "_cp + IntStr(static_cast<int32_t>(kMaxDraws / 1000000)) +
         " млн. попыток без результата при Sigma="_cp + Num(Sigma) + " K=" + Num(K));
}

// ------------------------------------------------------------------ curves over 1-based arrays

void GaussSmoothAt(int32_t N, int32_t i, const TARe& X, double W, double& Out, const TARe& Y,
                   double Ref, bool Flip, bool Mirror, bool RefMode) {
  // Zero width means no smoothing; without this exit GaussProf would fault.
  if (W == 0) {
    Out = Y[i];
    return;
  }
  // Each point is weighted by the stretch of X it stands for, so uneven sampling does not favour
  // dense regions. Testing j == N first keeps X[j + 1] within the N points when N is 1 or 2.
  auto step = [&](int32_t j) -> ld {
    if (j == N) return std::fabs(static_cast<ld>(X[j]) - X[j - 1]);
    if (j <= 2) return std::fabs(static_cast<ld>(X[j + 1]) - X[j]);
    return std::fabs(static_cast<ld>(X[j + 1]) - X[j - 1]) / 2.0L;
  };
  // In reference mode the depth below Ref is smoothed and turned back at the end. This matters
  // with Flip, where a mirrored value Y then acts as 2 Ref - Y instead of -Y.
  auto value = [&](int32_t j) -> ld { return RefMode ? static_cast<ld>(Ref) - Y[j] : Y[j]; };
  ld S = 0, V = 0;
  const ld xi = X[i];
  for (int32_t j = 1; j <= N; ++j) {
    ld w = GaussProf(static_cast<double>(std::fabs(static_cast<ld>(X[j]) - xi)), W) * step(j);
    S += w;
    V += w * value(j);
  }
  // Continues the curve to the other side of X[1], where point j has its image at 2 X[1] - X[j].
  // With X[1] = 0, the image of 2 lies 3 away from xi = 1. The sum starts at 2 because point 1 is
  // its own image.
  if (Mirror) {
    const ld x1 = X[1];
    for (int32_t j = 2; j <= N; ++j) {
      ld dist = std::fabs(2.0L * x1 - xi - X[j]);
      ld w = GaussProf(static_cast<double>(dist), W) * step(j);
      S += w;
      // Flip negates the value but not the weight in S, giving an odd continuation that is still
      // normalised correctly.
      V += Flip ? -w * value(j) : w * value(j);
    }
  }
  // S vanishes when the contributing points have no spacing, as with repeated abscissae.
  if (S == 0) FaultN("GaussSmoothAt", {static_cast<double>(N), static_cast<double>(i), W});
  ld m = V / S;
  Out = static_cast<double>(RefMode ? static_cast<ld>(Ref) - m : m);
}

// Smooths all N points, each over the whole curve, so the time grows with N squared. Arrays of
// unequal or too small size cause a warning and leave R untouched. MirrorMode 1 mirrors, 0 mirrors
// if X[1] is within 0.00001 of zero, and other values do not mirror.
void GAUSSBLURING(int32_t N, const TARe& X, const TARe& Y, double W, TARe& R, int32_t MirrorMode,
                  bool RefMode, bool Flip, double Ref) {
  const int64_t lx = static_cast<int64_t>(X.size()), ly = static_cast<int64_t>(Y.size());
  if (ly != lx || ly < static_cast<int64_t>(N) + 1) {
    WARNAbs("GAUSSBLURING Точек="_cp + IntStr(N) + " размер входных массивов X,Y="_cp +
            IntStr(static_cast<int32_t>(lx)) + "," + IntStr(static_cast<int32_t>(ly)));
    return;
  }
  bool Mirror = false;
  if (MirrorMode == 1)
    Mirror = true;
  else if (MirrorMode == 0)
    Mirror = X.size() > 1 && NearRe(X[1], 0, 0.00001);
  // Building the result aside lets R be the same array as X or Y, since later points still read
  // unsmoothed values.
  TARe res(Y.size(), 0.0);
  for (int32_t i = 1; i <= N; ++i) GaussSmoothAt(N, i, X, W, res[i], Y, Ref, Flip, Mirror, RefMode);
  R = std::move(res);
}

// Places the differences of Y at the midpoints of X and finds where the line through them crosses
// zero. For X = 1, 2, 3 and Y = 1, 3, 2 the differences 2 and -1 lie at 1.5 and 2.5, so the result
// is 1.5 + 2/3, about 2.167.
double GetExtremum3(const TARe& AX, const TARe& AY) {
  if (AX.size() != 4) {
    WARNAbs("GetExtremum3 размерность массива AX="_cp + IntStr(static_cast<int32_t>(AX.size())) +
            " <> 3+1!");
    return 0;
  }
  if (AY.size() != 4) {
    WARNAbs("GetExtremum3 размерность массива AY="_cp + IntStr(static_cast<int32_t>(AY.size())) +
            " <> 3+1!");
    return 0;
  }
  ld d1 = static_cast<ld>(AY[2]) - AY[1], d2 = static_cast<ld>(AY[3]) - AY[2];
  ld m1 = (static_cast<ld>(AX[1]) + AX[2]) / 2.0L, m2 = (static_cast<ld>(AX[2]) + AX[3]) / 2.0L;
  // Equal differences never cross zero, so the middle between the midpoints is returned instead of
  // dividing by zero.
  if (d1 == d2) return static_cast<double>((m1 + m2) / 2.0L);
  ld t = d1 * (m2 - m1) / (d1 - d2);
  ld g = (m2 - m1) - t;
  ld k = 0;
  if (t != 0) {
    ld q = g / t;
    // A crossing much nearer one midpoint, or outside the two, is pulled towards their middle.
    // With t = 0.1 and g = 0.9 the ratio 9 exceeds 8 and k = 0.08 is added.
    if (q > 8.0L || q < 0.125L) k = (g - t) / 10.0L;
  }
  return static_cast<double>(m1 + t + k);
}

// ------------------------------------------------------------------ numbered conversions

double fn_convert(int32_t n, double x) {
  ld r;
  switch (n) {
    // Returned without the finite check at the end, so NaN or infinity passes through unchanged.
    case 0: return x;
    case 1: return Exp10(x);
    case 2:
      if (!(x > 0)) Fault2("fn_convert", n, x);
      r = std::log10(static_cast<ld>(x));
      break;
    case 3:
      if (x == 0) Fault2("fn_convert", n, x);
      r = PhysThetaFactor / x;
      break;
    case 4:
      if (x == 0) Fault2("fn_convert", n, x);
      r = 1.0L / x;
      break;
    case 5: r = std::exp(static_cast<ld>(x)); break;
    case 6:
      if (!(x > 0)) Fault2("fn_convert", n, x);
      r = std::log(static_cast<ld>(x));
      break;
    default:
      ErrAbs("fn_convert: преобразование с номером "_cp + IntStr(n) + " не предусмотрено!"_cp);
  }
  double d;
  if (!FiniteD(r, d)) Fault2("fn_convert", n, x);
  return d;
}

double fn_convert2(char c, double a, double b) {
  ld r;
  switch (c) {
    case ')': r = static_cast<ld>(a) + b; break;
    case '*': r = static_cast<ld>(a) * b; break;
    // Despite the character this multiplies: a = 2 and b = 3 give 6 times the Boltzmann constant,
    // while ')' is the code that adds.
    case '+': r = static_cast<ld>(a) * b * static_cast<ld>(PhysBoltzmann); break;
    default:
      ErrAbs("fn_convert2: преобразование с номером "_cp +
             IntStr(static_cast<unsigned char>(c)) + " не предусмотрено!"_cp);
  }
  double d;
  if (!FiniteD(r, d)) FaultN("fn_convert2", {static_cast<double>(static_cast<unsigned char>(c)), a, b});
  return d;
}

// ------------------------------------------------------------------ radiation and ionisation

double Planck(double Lam, double T) {
  if (Lam == 0 || T == 0) Fault2("Planck", Lam, T);
  // Angstroms to centimetres, as the CGS constants require; 5000 A becomes 5e-5 cm.
  const ld l = static_cast<ld>(Lam) * 1e-8L;
  const ld l5 = l * l * l * l * l;
  const ld e = std::exp(PhysPlanckC2 / (l * T));
  // e beyond the long double range: the intensity is far below the smallest double.
  if (std::isinf(e)) return 0;
  double r;
  // For a very small exponent e rounds to exactly 1 and e - 1 would be a zero divisor.
  if (e == 1.0L || !FiniteD(static_cast<ld>(PhysPlanckC1) / l5 / (e - 1.0L), r)) Fault2("Planck", Lam, T);
  return r;
}

double PlanckTb(double Lam, double I) {
  const ld l = static_cast<ld>(Lam) * 1e-8L;
  const ld l5 = l * l * l * l * l;
  if (l5 * I == 0) Fault2("PlanckTb", Lam, I);
  const ld arg = static_cast<ld>(PhysPlanckC1) / (l5 * I) + 1.0L;
  // A negative intensity can bring the argument to zero or below, where the logarithm does not
  // exist.
  if (!(arg > 0)) Fault2("PlanckTb", Lam, I);
  const ld ln = std::log(arg);
  double r;
  // The logarithm is zero when the intensity is so large that the quotient is lost beside 1.
  if (ln == 0 || !FiniteD(PhysPlanckC2 / (l * ln), r)) Fault2("PlanckTb", Lam, I);
  return r;
}

double TeffFromFlux(double F) {
  // Solves sigma T^4 = pi F, so F is the flux without its factor pi; the two square roots below
  // take the fourth root.
  ld q = static_cast<ld>(F) * PhysPi / static_cast<ld>(PhysStefanBoltzmann);
  if (!(q >= 0)) Fault1("TeffFromFlux", F);
  double r;
  if (!FiniteD(std::sqrt(std::sqrt(q)), r)) Fault1("TeffFromFlux", F);
  return r;
}

double SahaPhi(double T, double Chi, double U0, double U1) {
  if (!(T > 0) || U0 == 0) FaultN("SahaPhi", {T, Chi, U0, U1});
  const ld t = T;
  // The power T^2.5 belongs to the pressure form of the Saha equation, so SahaPhi5 still has to
  // divide by the electron pressure to get the ratio of the ionisation stages.
  ld r = static_cast<ld>(PhysSahaC) * (std::sqrt(t) * t * t) * (static_cast<ld>(U1) / U0) *
         std::exp(-static_cast<ld>(PhysSahaEvToK) * Chi / t);
  double d;
  if (!FiniteD(r, d)) FaultN("SahaPhi", {T, Chi, U0, U1});
  return d;
}

double SahaPhi5(double T, double Pe, double Chi, double U0, double U1) {
  if (Pe == 0) FaultN("SahaPhi5", {T, Pe, Chi, U0, U1});
  double d;
  if (!FiniteD(static_cast<ld>(SahaPhi(T, Chi, U0, U1)) / Pe, d))
    FaultN("SahaPhi5", {T, Pe, Chi, U0, U1});
  return d;
}

// ------------------------------------------------------------------ solar rotation and rings

double SolarRotRate(double Phi) {
  ld s = std::sin(static_cast<ld>(Phi) * PhysDegToRad);
  s *= s;
  return static_cast<double>((static_cast<ld>(PhysRotA) + PhysRotB * s + PhysRotC * s * s) * 1e-6L);
}

// Multiplies by the full radius with no cosine of latitude, giving about 2.07 km/s at the equator;
// RingSegRotVel brings in the position on the disk through Alpha.
double SolarRotVel(double Phi) {
  return static_cast<double>(static_cast<ld>(SolarRotRate(Phi)) * PhysSolarRadiusKm);
}

double LOSRotVel(double Phi, double Alpha) {
  // The sine equals -cos(Alpha), so 90 degrees gives no velocity, 180 gives the full positive
  // value and 0 the full negative one.
  return static_cast<double>(std::sin((static_cast<ld>(Alpha) - 90.0L) * PhysDegToRad) *
                             static_cast<ld>(SolarRotVel(Phi)));
}

// Ring 1 is the outermost and ring N reaches the centre. The squared edge radii differ by 1/N,
// which makes the areas equal. For N = 4 and i = 1 the edges are 1 and 0.866, giving r = 0.933, d
// = 0.134 and Mu = 0.360.
void RingMu(int32_t N, int32_t i, double& r, double& Mu, double& d) {
  if (N < 1 || i < 1 || i > N) FaultN("RingMu", {static_cast<double>(N), static_cast<double>(i)});
  const ld c = std::sqrt(static_cast<ld>(N - i + 1) / N);
  const ld e = std::sqrt(static_cast<ld>(N - i) / N);
  const ld rr = (c + e) / 2.0L;
  d = static_cast<double>(c - e);
  r = static_cast<double>(rr);
  Mu = static_cast<double>(std::sqrt(1.0L - rr * rr));
}

namespace {

// The line-of-sight rotation velocity of segment j of NSeg on the ring of radius r.
double RingSegRotVel(int32_t NSeg, int32_t j, double r) {
  // The half step places the angle at the segment's middle: with four segments, j = 1 lies at 45
  // degrees.
  const ld psi = PhysTwoPi / NSeg * (j - 0.5L);
  const ld lat = std::asin(r * std::cos(psi)) / PhysDegToRad;
  // Through LOSRotVel this angle reduces to the factor r sin(psi). For r = 0.5 and psi = 45
  // degrees that is 0.354, at latitude 20.7, and the velocity is about 0.715 km/s.
  const ld alpha = std::acos(-r * std::sin(psi)) / PhysDegToRad;
  return LOSRotVel(static_cast<double>(lat), static_cast<double>(alpha));
}

}  // namespace

void RingRotVel(int32_t NSeg, TARe& A, double r) {
  TARe res(NSeg >= 0 ? static_cast<size_t>(NSeg) + 1 : 0, 0.0);
  // Beyond radius 1, or for NaN, the arcsine and arccosine of a segment could be undefined.
  if (NSeg > 0 && !(std::fabs(r) <= 1.0)) FaultN("RingRotVel", {static_cast<double>(NSeg), r});
  for (int32_t j = 1; j <= NSeg; ++j) res[j] = RingSegRotVel(NSeg, j, r);
  A = std::move(res);
}

bool DiskRingsTable(int32_t NRings, int32_t NSeg, const std::string& FileName) {
  // written beside and renamed over: a cancelled run leaves the file as it was, and a write or
  // close that fails (a full disk) removes the copy before it raises
  const std::string tmp = TempCopyName(FileName);
  TJob* job = CurrentJob();
  const std::string what = "Do RING";
  // Summed in 64 bits, since two large 32-bit counts could overflow.
  const int64_t total = static_cast<int64_t>(std::max(NRings, 0)) + std::max(NSeg, 0);
  TTextFile F;
  TxtOpen(F, 1, tmp);
  // Errors on closing are swallowed here so that the cancel or the original exception reaches the
  // caller.
  auto drop = [&] {
    try {
      F.Close();
    } catch (...) {
    }
    std::remove(platform::SysPath(tmp).c_str());
  };
  try {
    F.WriteLn("Число колец = "_cp + IntStr(NRings) + "  Число сегментов = "_cp + IntStr(NSeg));
    F.WriteLn("  i   r       d       mju  ");
    // the rings' radii only: the segments' velocities are computed row by row (any counts fit)
    TARe radius(NRings > 0 ? static_cast<size_t>(NRings) + 1 : 0, 0.0);
    for (int32_t i = 1; i <= NRings; ++i) {
      // The job is asked at rows 1, 101, 201 and so on; without a job the table runs with no
      // progress and no cancelling.
      if (job && i % 100 == 1 && !job->Step(i - 1, total, what)) {
        drop();
        return false;
      }
      double r, mu, d;
      RingMu(NRings, i, r, mu, d);
      F.WriteLn(PadInt(i, 3) + FSt(7, 4, r) + FSt(7, 4, d) + FSt(7, 4, mu));
      radius[static_cast<size_t>(i)] = r;
    }
    std::string s = "  j ";
    // Three characters and four blanks match the seven-character velocity columns below.
    for (int32_t i = 1; i <= NRings; ++i) s += PadInt(i, 3) + "    ";
    F.WriteLn(s);
    s = "----";
    for (int32_t i = 1; i <= NRings; ++i) s += "-------";
    F.WriteLn(s);
    for (int32_t j = 1; j <= NSeg; ++j) {
      // Segment rows continue the count after the rings: with 50 rings, row 101 reports 150 steps
      // done.
      if (job && j % 100 == 1 && !job->Step(std::max(NRings, 0) + j - 1, total, what)) {
        drop();
        return false;
      }
      s = PadInt(j, 3);
      for (int32_t i = 1; i <= NRings; ++i)
        s += FSt(7, 3, RingSegRotVel(NSeg, j, radius[static_cast<size_t>(i)]));
      F.WriteLn(s);
    }
    // Closing inside the try block makes a failure at the final flush count as a failed write,
    // before the old file is replaced.
    F.Close();
  } catch (...) {
    drop();
    throw;
  }
  RenameOver(tmp, FileName);
  return true;
}
