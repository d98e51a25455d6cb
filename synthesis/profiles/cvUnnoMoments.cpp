// Integral measurements of a profile: wavelength moments of the Stokes profiles, the centroids of
// |V| and of the linear polarisation, the centres of gravity of the I+V and I-V depressions, the
// equivalent width between two limits, and the longitudinal field and velocity from the centres
// of gravity of I+V and I-V in horizontal slices.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

#include "foundation/cvArr.h"
#include "foundation/cvCentre.h"
#include "foundation/cvFunc.h"
#include "foundation/cvLit.h"
#include "foundation/cvPhys.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "synthesis/profiles/cvUnno.h"
#include "synthesis/transfer/cvZee.h"

namespace {

enum class THalf { Double, Zero, Keep };

// The reference point (mA) of the integrals: for absolute wavelengths the point the
// reference-point check agrees at (false when it fails), 0 for offsets.
bool RefPoint(const TUNNO& U, const std::string& Name, double& Lam0) {
  Lam0 = 0;
  if (U.ChDL != 'A') return true;
  int32_t ref = 0;
  if (!U.CheckLAMB(Name, ref)) return false;
  Lam0 = U.UL[ref] * 1000;
  return true;
}

// Sum over the intervals of (x - Ref)^P w(i) dx, x the interval's midpoint in mA.
template <class W>
double IntervalSum(const TUNNO& U, int32_t P, double Ref, W Weight) {
  double s = 0;
  for (int32_t i = 2; i <= U.NDL; ++i) {
    const double x = (U.UL[i] + U.UL[i - 1]) / 2 * 1000;
    const double dx = (U.UL[i] - U.UL[i - 1]) * 1000;
    const double t = x - Ref;
    s += (P == 1 ? t : t * t) * Weight(i) * dx;
  }
  return s;
}

// Sum (x - Lam0) w dx / Sum w dx (the numerator when the denominator is 0; Found, when given,
// then false: nothing to weigh, no centre).
template <class W>
double Centroid(const TUNNO& U, double Lam0, W Weight, bool* Found) {
  double num = 0, den = 0;
  for (int32_t i = 2; i <= U.NDL; ++i) {
    const double x = (U.UL[i] + U.UL[i - 1]) / 2 * 1000;
    const double dx = (U.UL[i] - U.UL[i - 1]) * 1000;
    const double w = Weight(i);
    num += (x - Lam0) * w * dx;
    den += w * dx;
  }
  if (Found && den == 0) *Found = false;
  return den != 0 ? num / den : num;
}

bool HasAll(const TUNNO& U, const TARe& A) { return U.NDL >= 1 && NOf(A) >= U.NDL && NOf(U.UL) >= U.NDL; }

}  // namespace

namespace {
// Found, when given: false where the 0 returned is no measurement (no reference point, or an
// array missing); an intensity-only profile's 0 is the rule's own.
void SetFound(bool* Found, bool V) {
  if (Found) *Found = V;
}

// The reference point Lam0 of a measure over the arrays As; false (Found told so) where one of
// them is missing or no reference point is found.
bool RefOf(const TUNNO& U, const std::string& Name, std::initializer_list<const TARe*> As,
           double& Lam0, bool* Found) {
  Lam0 = 0;
  const bool ok =
      std::all_of(As.begin(), As.end(), [&](const TARe* A) { return HasAll(U, *A); }) &&
      RefPoint(U, Name, Lam0);
  SetFound(Found, ok);
  return ok;
}

// One moment: the interval sum, the half-profile rule, the continuum and the equivalent width.
double Moment(TUNNO& U, const std::string& Name, const TARe& A, double Sign, int32_t P,
              bool RefByQa, THalf Half, bool* Found) {
  SetFound(Found, true);
  if (U.K4 == 1) return 0;
  double lam0 = 0;
  if (!RefOf(U, Name, {&A}, lam0, Found)) return 0;
  const double ref = RefByQa && U.ChDL == 'A' ? lam0 + U.QaMoment() : lam0;
  double s = IntervalSum(U, P, ref, [&](int32_t i) { return Sign * (A[i] + A[i - 1]) / 2; });
  if (U.KSym == 1) s = Half == THalf::Double ? 2 * s : Half == THalf::Zero ? 0 : s;
  if (U.KCONT == 0 && U.CONT != 0) s /= U.CONT;
  const double w = U.EqWidthDef('I');
  if (w != 0) s /= w;
  return s;
}
}  // namespace

// The I moments read the intensity itself (an even function: the first moment of a half profile
// is 0, the second doubled); V is odd: its first moment doubles, its second moment of a half
// profile is 0 (odd integrand), like the first moments of I and Q.
double TUNNO::VMoment1(bool* Found) {
  return Moment(*this, "VMoment1", CurV(), -1, 1, false, THalf::Double, Found);
}
double TUNNO::VMoment2(bool* Found) {
  return Moment(*this, "VMoment2", CurV(), 1, 2, false, THalf::Zero, Found);
}
double TUNNO::QMoment1(bool* Found) {
  return Moment(*this, "QMoment1", CurQ(), 1, 1, false, THalf::Zero, Found);
}
double TUNNO::QMoment2(bool* Found) {
  return Moment(*this, "QMoment2", CurQ(), 1, 2, true, THalf::Double, Found);
}
double TUNNO::UMoment2(bool* Found) {
  return Moment(*this, "UMoment2", CurU(), 1, 2, true, THalf::Double, Found);
}
double TUNNO::IMoment1(bool* Found) {
  return Moment(*this, "IMoment1", CurI(), 1, 1, false, THalf::Zero, Found);
}
double TUNNO::IMoment2(bool* Found) {
  return Moment(*this, "IMoment2", CurI(), 1, 2, false, THalf::Double, Found);
}

double TUNNO::VaMoment(bool* Found) {
  const TARe& v = CurV();
  SetFound(Found, true);
  if (K4 == 1) return 0;
  double lam0 = 0;
  if (!RefOf(*this, "VaMoment", {&v}, lam0, Found)) return 0;
  return Centroid(
      *this, lam0, [&](int32_t i) { return std::fabs((v[i] + v[i - 1]) / 2); }, Found);
}

double TUNNO::QaMoment(bool* Found) {
  const TARe &q = CurQ(), &u = CurU();
  SetFound(Found, true);
  if (K4 == 1) return 0;
  double lam0 = 0;
  if (!RefOf(*this, "QaMoment", {&q, &u}, lam0, Found)) return 0;
  return Centroid(*this, lam0, [&](int32_t i) {
    const double mq = (q[i] + q[i - 1]) / 2, mu = (u[i] + u[i - 1]) / 2;
    return std::sqrt(mq * mq + mu * mu);
  }, Found);
}

namespace {
double IpmVCentre(TUNNO& U, const char* Name, const TARe& I, const TARe& V, double Sign,
                  bool* Found) {
  SetFound(Found, true);
  if (U.K4 == 1) return 0;
  double lam0 = 0;
  if (!RefOf(U, Name, {&I, &V}, lam0, Found)) return 0;
  const double c = U.KCONT == 1 ? 1 : U.CONT;
  auto d = [&](int32_t k) { return c - (I[k] + Sign * V[k]); };
  return Centroid(U, lam0, [&](int32_t i) { return std::fabs((d(i) + d(i - 1)) / 2); }, Found);
}
}  // namespace

double TUNNO::dl_IpV(bool* Found) { return IpmVCentre(*this, "dl_IpV", CurI(), CurV(), 1, Found); }
double TUNNO::dl_ImV(bool* Found) { return IpmVCentre(*this, "dl_ImV", CurI(), CurV(), -1, Found); }

double TUNNO::COGSplitIV() const {
  if (K4 == 1) return 0;
  TARe p, m, x, dp, dm;
  CopyIpVCur(p);
  CopyImVCur(m);
  const double c = KCONT == 1 ? 1 : CONT;
  if (c == 0 || NOf(p) < 2) return 0;
  AReDepthTo(p, dp, c);
  AReDepthTo(m, dm, c);
  GetAbsLamFull(x);
  return (LineCenterGR(x, dp) - LineCenterGR(x, dm)) * 500;
}

double TUNNO::EqWidth(char Kind, double A, double B) {
  if (CONT == 0 && KCONT != 1)
    ErrAbs("TUNNO.EqWidth LCONT=0!!! " + UnnoName(*this) + " LIN=" + sULin);
  if (K4 == 1 && (Kind == 'Q' || Kind == 'U' || Kind == 'V')) return 0;
  if (B > LAMB) {
    // absolute wavelengths as signed offsets (a blue limit above LAMB is not mirrored; a blue
    // limit of 0, not set, is the centre as an offset 0 is)
    A = A != 0 ? (A - LAMB) * 1000 : 0;
    B = (B - LAMB) * 1000;
  } else if (A > 0) {
    A = -A;  // an offset limit given positive is the blue one
  }
  const bool limits = A != 0 || B != 0;
  // a profile stored half (spread since or not) is measured in its stored form
  const bool spreadHalf = KSym == 2 && StoredHalf == 1 && NDL % 2 == 1;
  const bool full = (KSym != 1 && !spreadHalf) || (limits && A * B < 0);
  thread_local TARe X, Y;
  const TARe& src = Kind == 'I' ? CurI() : Kind == 'Q' ? CurQ() : Kind == 'U' ? CurU() : CurV();
  if (full && KSym == 1) {
    GetAbsLamFull(X);
    CopyUFull(Kind, Y);
  } else if (!full && spreadHalf) {
    // the stored half: the centre point it was mirrored about and the red wing
    const int32_t c = (NDL + 1) / 2, n = std::min({NDL, NOf(UL), NOf(src)});
    X.assign(1, 0.0);
    Y.assign(1, 0.0);
    for (int32_t k = c; k <= n; ++k) {
      X.push_back(UL[k]);
      Y.push_back(src[k]);
    }
  } else {
    X = UL;
    Y = src;
  }
  const int32_t n = std::min(NOf(X), NOf(Y));
  if (n < 1) return 0;
  if (A > B) std::swap(A, B);
  const bool divide = KCONT != 1;
  auto f = [&](int32_t k) -> double {
    if (k < 1 || k > n) return 0;  // beyond the grid the integrand is 0
    const double y = divide ? Y[k] / CONT : Y[k];
    return Kind == 'I' ? 1 - y : std::fabs(y);
  };
  double w = 0;
  int32_t i1 = 1, i2 = n;
  if (limits) {
    const double base = ChDL == '0' ? 0 : LAMB;
    double la = A / 1000 + base, lb = B / 1000 + base;
    if (la > X[n] || lb < X[1]) {
      WARNAbs("EqWidth LAM1/2=" + FDecSt(4, la) + "/" + FDecSt(4, lb) + " UX[1]=" +
              FDecSt(4, X[1]) + " UX[" + IntStr(n) + "]=" + FDecSt(4, X[n]) + " LAMB=" +
              FDecSt(4, LAMB) + " ChDL=" + BoolStr(ChDL == 'A') + "\r\n" + "LAM1/2=" +
              FDecSt(4, la - LAMB) + "/" + FDecSt(4, lb - LAMB) + " UX[1]=" +
              FDecSt(4, X[1] - LAMB) + " UX[" + IntStr(n) + "]=" + FDecSt(4, X[n] - LAMB));
      return 0;
    }
    // a limit beyond the grid measures to its end
    la = std::max(la, X[1]);
    lb = std::min(lb, X[n]);
    i1 = 1;
    while (i1 <= n && X[i1] < la) ++i1;
    i2 = n;
    while (i2 >= 1 && X[i2] > lb) --i2;
    // the integrand at a limit inside the grid, interpolated between its grid points
    auto at = [&](double l, int32_t lo) {
      if (lo < 1 || lo >= n) return 0.0;
      return f(lo) + (f(lo + 1) - f(lo)) * (l - X[lo]) / (X[lo + 1] - X[lo]);
    };
    if (i2 < i1) {
      w = (lb - la) * (at(la, i2) + at(lb, i2)) / 2;
    } else {
      if (la < X[i1]) w += (X[i1] - la) * (f(i1) + (i1 == 1 ? 0.0 : at(la, i1 - 1))) / 2;
      if (lb > X[i2]) w += (lb - X[i2]) * (f(i2) + (i2 == n ? 0.0 : at(lb, i2))) / 2;
    }
  }
  for (int32_t k = i1; k <= i2 - 1; ++k) w += (X[k + 1] - X[k]) * (f(k) + f(k + 1)) / 2;
  if (!full) w *= 2;
  return w * 1000;
}

namespace {
const char* const kSliceNames[9] = {"ivB1", "ivB2", "ivB3", "ivB4", "ivB5",
                                    "ivB6", "ivB7", "ivB8", "ivB9"};
}  // namespace

void TUNNO::COGivField(bool WavelengthAxis, double WLine, int32_t KMul) {
  const double cont = KCONT == 1 ? 1 : CONT;
  double lam0 = LamC;
  if (KSym == 1) Spread();
  CogBFound.fill(false);
  B06Found = B94Found = CoreBFound = false;
  const int32_t n = NDL;
  if (K4 == 1) {
    // intensity alone: I+V and I-V coincide, every field is the 0 the table keeps for it
    CogBFound.fill(true);
    B06Found = B94Found = CoreBFound = true;
    return;
  }
  if (n < 2 || NOf(UL) < n || NOf(UI) < n || NOf(UV) < n) return;
  const double delta = (UL[n] - UL[1]) / (n - 1);
  thread_local TARe idx, P, M;
  const TARe* X = &UL;
  double scale = 1;
  if (!WavelengthAxis) {
    idx.assign(static_cast<size_t>(n) + 2, 0.0);
    for (int32_t k = 1; k <= n + 1; ++k) idx[k] = k;
    X = &idx;
    scale = delta;
  }
  if (lam0 == 0) lam0 = UL[(n + 1) / 2];
  const double g = LineGEff(sULin);
  const double cb = 4.6686E-13 * lam0 * lam0 * g;
  const double cv = 299792.4562 / lam0;
  if (g == 0)
    WARNAbs("UNNO.COGivField: "_cp + LineGEffMissing(sULin) + ", поле не определено"_cp);
  // a value that is not finite measures no field (the table names its point)
  if (!std::isfinite(cont)) return;
  for (int32_t k = 1; k <= n; ++k)
    if (!std::isfinite(UL[k]) || !std::isfinite(UI[k]) || !std::isfinite(UV[k])) return;
  P.assign(static_cast<size_t>(n) + 1, 0.0);
  M.assign(static_cast<size_t>(n) + 1, 0.0);
  for (int32_t k = 1; k <= n; ++k) {
    P[k] = UI[k] + UV[k];
    M[k] = UI[k] - UV[k];
  }
  const double pMin = AReMin(P, 1, n), mMin = AReMin(M, 1, n);
  const double mid = (pMin + mMin) / 2, low = std::min(pMin, mMin), span = cont - mid;
  // V = 0 at every point of a line: I+V and I-V are one curve, every field exactly 0 however
  // the window cuts the wings (the velocities are still the slices' own)
  bool noV = span > 0;
  for (int32_t k = 1; k <= n && noV; ++k) noV = UV[k] == 0;
  // the lower of the tops of Y's two wings, the points before its first minimum and after its
  // last (-inf where the minimum lies at a grid end: no depression, no wing there)
  auto wingTop = [&](const TARe& Y, double YMin) {
    const double none = -std::numeric_limits<double>::infinity();
    int32_t a = 1;
    while (a <= n && !(Y[a] == YMin)) ++a;
    if (a > n) return none;
    int32_t b = n;
    while (!(Y[b] == YMin)) --b;
    double l = none, r = none;
    for (int32_t k = 1; k < a; ++k)
      if (Y[k] > l) l = Y[k];
    for (int32_t k = b + 1; k <= n; ++k)
      if (Y[k] > r) r = Y[k];
    return std::min(l, r);
  };
  const double topP = wingTop(P, pMin), topM = wingTop(M, mMin);
  // a slice from Lo up is measured where both wings of I+V and of I-V rise into it, above Lo
  // and their minimum (a slice a wing stays below has nothing on that side to stand on)
  std::string unreached;
  auto entered = [&](double Lo, const char* Name) {
    const bool ok = topP > std::max(Lo, pMin) && topM > std::max(Lo, mMin);
    if (!ok) unreached += std::string(" ") + Name;
    return ok;
  };
  auto field = [&](double cP, double cM) { return cb != 0 ? (cP - cM) * scale / 2 / cb : 0.0; };
  TStringList* none = nullptr;
  double width = 0;
  // the centre of gravity of Y between lo and hi over the points that reach below hi (and their
  // outer neighbours): the intervals left out lie wholly above the slice and add nothing
  auto cog = [&](const TARe& Y, double lo, double hi) {
    int32_t a = 1;
    while (a <= n && !(Y[a] < hi)) ++a;
    if (a > n) return SlicedCOG(1, n, *X, Y, lo, hi, width, false, none);
    int32_t b = n;
    while (!(Y[b] < hi)) --b;
    return SlicedCOG(std::max(1, a - 1), std::min(n, b + 1), *X, Y, lo, hi, width, false, none);
  };
  // a field is measured where both centres have an area to stand on (a slice of no height, or
  // one the profile does not reach, gives the grid's middle) and the line a Lande factor
  bool found = false;
  auto cogs = [&](double lo, double hi, double& cP, double& cM) {
    width = 0;
    cP = cog(P, lo, hi);
    found = width != 0 && std::isfinite(width);
    width = 0;
    cM = cog(M, lo, hi);
    found = found && width != 0 && std::isfinite(width) && cb != 0;
  };
  auto measured = [&](double B) { return found && std::isfinite(B); };
  double cP = 0, cM = 0;
  for (int32_t s = 9; s >= 1; --s) {
    const double lo = s == 9 ? low : mid + (9 - s) / 10.0 * span;
    const double hi = mid + (11 - s) / 10.0 * span;
    cogs(lo, hi, cP, cM);
    CogB[s - 1] = noV ? 0 : field(cP, cM);
    CogBFound[s - 1] = noV ? cb != 0 : measured(CogB[s - 1]) && entered(lo, kSliceNames[s - 1]);
    const double lc = WavelengthAxis ? (cP + cM) / 2 : ((cP + cM) / 2 - 1) * delta + UL[1];
    CogV[s - 1] = (lc - lam0) * cv;
  }
  cogs(mid, mid + 0.06 * span, cP, cM);
  B94 = noV ? 0 : field(cP, cM);
  B94Found = noV ? cb != 0 : measured(B94) && entered(mid, "ivB94");
  cogs(cont - 0.06 * span, cont, cP, cM);
  B06 = noV ? 0 : field(cP, cM);
  B06Found = noV ? cb != 0 : measured(B06) && entered(cont - 0.06 * span, "ivB06");
  const double window = WavelengthAxis ? 15 * delta : 15;
  bool fP = false, fM = false;
  cP = SlicedCOGCore(1, n, *X, P, WLine, KMul, mid, cont, window, &fP);
  cM = SlicedCOGCore(1, n, *X, M, WLine, KMul, mid, cont, window, &fM);
  CoreB = noV ? 0 : field(cP, cM);
  CoreBFound =
      noV ? cb != 0 : fP && fM && cb != 0 && std::isfinite(CoreB) && entered(low, "ivBCore");
  if (g == 0 || unreached.empty()) return;
  const std::string line = "<"_cp + sULin + "> из расчета "_cp + QUEST + " KVari=" + IntStr(KVARI);
  if (topP > pMin && topM > mMin)
    WARNAbs("UNNO.COGivField: крылья I+V и I-V линии "_cp + line + " не достигают срезов"_cp +
            unreached + ", поле в них не определено"_cp);
  else
    WARNAbs("UNNO.COGivField: у I+V или I-V линии "_cp + line +
            " нет понижения между крыльями, поле не определено"_cp);
}
