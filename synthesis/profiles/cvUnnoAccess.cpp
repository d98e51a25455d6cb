// Values of a profile at any wavelength (the two spline sets it builds once and keeps), the line
// centre, wavelengths and indices of its grid, the check of its reference point.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "foundation/cvLit.h"
#include "foundation/cvSplineHint.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "synthesis/profiles/cvUnno.h"

namespace {

// A spline through X and Y (made on first use, filled anew).
void Fill(std::unique_ptr<TSPLINE>& S, const TARe& X, const TARe& Y) {
  if (!S) S = std::make_unique<TSPLINE>();
  const int32_t n = std::min(NOf(X), NOf(Y));
  if (n >= 1)
    S->SetData(n, X, Y);
  else
    S->Clear();
}

void Free(std::unique_ptr<TSPLINE>& S) {
  if (S) S->Clear();
  S.reset();
}

double EvalOr0(const std::unique_ptr<TSPLINE>& S, double x) { return S ? S->Eval(x) : 0; }

// The depression (Dir 1: below Base; -1: above it) at x of the Gaussian through the knots P, Q
// and R (its logarithm the parabola through theirs); 0 where a knot is missing (0) or its
// depression is below Least (digits of a far wing cannot give its logarithm).
double GaussDepression(const TSPLINE& S, double Base, double Dir, double Least, int32_t P,
                       int32_t Q, int32_t R, double x) {
  if (P == 0 || Q == 0 || R == 0) return 0;
  const TARe &X = S.X, &Y = S.Y;
  const double a = Dir * (Base - Y[P]), b = Dir * (Base - Y[Q]), c = Dir * (Base - Y[R]);
  if (!(a > Least && b > Least && c > Least)) return 0;
  const double la = std::log(a), lb = std::log(b), lc = std::log(c);
  const double fpq = (lb - la) / (X[Q] - X[P]), fqr = (lc - lb) / (X[R] - X[Q]);
  return std::exp(la + (x - X[P]) * (fpq + (x - X[Q]) * (fqr - fpq) / (X[R] - X[P])));
}

// The spline's value between its knots X[i] and X[i+1], where the steps of the four knots
// around x are uneven (one more than 1.5 times another): beyond both knots (a dip below both, a
// peak above both) it goes as far as the line shapes through the neighbouring knots let it, or
// kWalls times as far as the lower of the two walls around the interval, whichever is further.
// A line shape is the Gaussian through three knots whose depressions from the continuum Base
// (the swing's way) all exceed kLeast of it: the two knots with the next one outwards on either
// side, and each knot with the next two outwards (a core in a wide step beside a flank sampled on
// one side), a near-duplicate knot passed over. Each wall is the change from its knot outwards
// to the first knot at least half the interval away (a dip: the rise, else no wall). Where the
// short steps before that knot slope more than twice as steeply as the whole way to it, the knot
// beside them carries noise (a near-duplicate point bends the spline without bound: RV 3.39
// beside points within 0.0021) and the wall is the change over the first step alone. A grid end
// within half the interval leaves the other wall. The wall of the knot farther from the swing
// (a dip's higher knot, a peak's lower one) going the swing's way, a hump there, is none: the
// nearer knot's wall alone holds the swing, and at a grid end nothing does (a dip in the last
// step past a hump read the last point, 0.5579, where the line reads 0.5097, the spline 0.5299). Where no line shape can be drawn and no
// near-duplicate lies beside the interval the spline stays: a line under-sampled or hidden
// between two points dips as far as the spline or further (the walls held a line of 0.405 at its
// point's 0.738, the spline 0.678). Across a wide step from a steep flank to a flat continuum the
// cubic swung past the knots (0.281 beside a lowest point of 0.431, the line 0.476): the flank's
// Gaussian goes no further than the line, and the flat wall holds the value at the knot. A
// near-duplicate beside the interval gives the line's slope at its knot: where that leads past the
// knots the swing's way the spline stays (the guard held a blend's second dip 2.7 mA past one at
// the points, 0.45004, the line 0.44492, the spline 0.44420).
double EvalKept(const std::unique_ptr<TSPLINE>& S, double x, double Base);

// The swing v of the spline S at x past both knots of its interval i: held as EvalKept says
// (apart from the common path, which stays short).
[[gnu::noinline]] double KeptSwing(const TSPLINE& S, double x, double v, int32_t i, double Base) {
  constexpr double kLeast = 1e-8;  // a far wing's digits give no logarithm below this
  const int32_t n = S.N;
  const TARe &X = S.X, &Y = S.Y;
  const double lo = std::min(Y[i], Y[i + 1]), hi = std::max(Y[i], Y[i + 1]);
  const double h = X[i + 1] - X[i], dir = v < lo ? 1 : -1;
  // the wall outwards from knot k (Step -1 or +1); none where the grid ends within h/2
  auto wall = [&](int32_t k, int32_t Step) {
    int32_t j = k + Step;
    if (j < 1 || j > n) return HUGE_VAL;
    while (j + Step >= 1 && j + Step <= n && std::fabs(X[j] - X[k]) < 0.5 * h) j += Step;
    if (std::fabs(X[j] - X[k]) < 0.5 * h) return HUGE_VAL;
    const double near = Y[k + Step] - Y[k];
    if (j != k + Step && std::fabs(near / (X[k + Step] - X[k])) >
                             2 * std::fabs((Y[j] - Y[k]) / (X[j] - X[k])))
      return dir * near;
    return dir * (Y[j] - Y[k]);
  };
  constexpr double kWalls = 4;
  // the farther knot's wall going the swing's way (a hump there) tells nothing of the swing
  // beside the nearer knot: that knot's wall alone holds it, none at a grid end
  double wl = wall(i, -1), wr = wall(i + 1, 1);
  const bool lowLeft = (dir > 0) == (Y[i] <= Y[i + 1]);
  if (lowLeft && wr < 0) wr = HUGE_VAL;
  if (!lowLeft && wl < 0) wl = HUGE_VAL;
  const double reach = kWalls * std::max(0.0, std::min(wl, wr));
  if (v < lo ? v >= lo - reach : v <= hi + reach) return v;  // within the walls
  // the next knot outwards from k (Step -1 or +1), a near-duplicate passed over (a step under a
  // sixteenth of the step after it); 0 for none
  auto next = [&](int32_t k, int32_t Step) {
    if (k == 0) return 0;
    int32_t j = k + Step;
    while (j + Step >= 1 && j + Step <= n &&
           std::fabs(X[j] - X[k]) < std::fabs(X[j + Step] - X[j]) / 16)
      j += Step;
    return j >= 1 && j <= n ? j : 0;
  };
  const int32_t l1 = next(i, -1), r1 = next(i + 1, 1);
  const bool duplicate = (i > 1 && l1 != i - 1) || (i + 2 <= n && r1 != i + 2);
  if (duplicate) {
    // a near-duplicate beside knot k gives the line's slope there: where its tangent leads past
    // the knots the swing's way and the slope is no steeper than kWalls times the wider steps'
    // chords around (else it is noise), the swing is the line's and the spline stays
    double chord = std::fabs((Y[i + 1] - Y[i]) / h);
    if (l1 != 0) chord = std::max(chord, std::fabs((Y[i] - Y[l1]) / (X[i] - X[l1])));
    if (r1 != 0) chord = std::max(chord, std::fabs((Y[r1] - Y[i + 1]) / (X[r1] - X[i + 1])));
    for (const auto& [k, q, p] : {std::tuple{i, i - 1, l1}, std::tuple{i + 1, i + 2, r1}}) {
      if (q < 1 || q > n || q == p) continue;  // no near-duplicate beside k
      const double s = (Y[k] - Y[q]) / (X[k] - X[q]), t = Y[k] + s * (x - X[k]);
      if (std::fabs(s) <= kWalls * chord && (v < lo ? t < lo : t > hi)) return v;
    }
  }
  const double least = kLeast * std::max({std::fabs(Base), std::fabs(Y[i]), std::fabs(Y[i + 1])});
  double deep = 0;
  if (dir * (Base - Y[i]) > least || dir * (Base - Y[i + 1]) > least) {
    const int32_t l2 = next(l1, -1), r2 = next(r1, 1);
    deep = std::max({GaussDepression(S, Base, dir, least, l1, i, i + 1, x),
                     GaussDepression(S, Base, dir, least, i, i + 1, r1, x),
                     GaussDepression(S, Base, dir, least, l2, l1, i, x),
                     GaussDepression(S, Base, dir, least, i + 1, r1, r2, x)});
  }
  if (deep == 0 && !duplicate) return v;
  return v < lo ? std::max(v, std::min(lo - reach, Base - deep))
                : std::min(v, std::max(hi + reach, Base + deep));
}

double EvalKept(const std::unique_ptr<TSPLINE>& S, double x, double Base) {
  if (!S) return 0;
  int32_t i = 0;
  const double v = SplineEvalHint(*S, x, i);
  const int32_t n = S->N;
  if (i < 1 || i >= n || n < 3 || NOf(S->X) < n || NOf(S->Y) < n ||
      !(x >= S->X[1] && x <= S->X[n]))
    return v;
  const TARe &X = S->X, &Y = S->Y;
  const int32_t a = std::max(i - 1, 1), b = std::min(i + 2, n);
  double hLo = X[a + 1] - X[a], hHi = hLo;
  for (int32_t k = a + 2; k <= b; ++k) {
    hLo = std::min(hLo, X[k] - X[k - 1]);
    hHi = std::max(hHi, X[k] - X[k - 1]);
  }
  if (hHi <= 1.5 * hLo) return v;
  if (v >= std::min(Y[i], Y[i + 1]) && v <= std::max(Y[i], Y[i + 1])) return v;
  return KeptSwing(*S, x, v, i, Base);
}

// The continuum of the stored I (the relative values divide by it).
double ContOf(const TUNNO& U) { return U.KCONT == 0 && U.CONT != 0 ? U.CONT : 1; }

}  // namespace

void TUNNO::BuildSplines() {
  if (SPLINE == 1) return;
  TARe x, y;
  GetAbsLamFull(x);
  CopyUFull('I', y);
  Fill(SplI, x, y);
  if (K4 != 1) {
    CopyUFull('Q', y);
    Fill(SplQ, x, y);
    CopyUFull('U', y);
    Fill(SplU, x, y);
    CopyUFull('V', y);
    Fill(SplV, x, y);
  }
  SPLINE = 1;
}

void TUNNO::BuildSplinesB() {
  if (SPLINEB == 1) return;
  TARe x, y;
  GetAbsLamFull(x);
  CopyUFullM('I', y);
  Fill(SplIB, x, y);
  if (K4 != 1) {
    CopyUFullM('Q', y);
    Fill(SplQB, x, y);
    CopyUFullM('U', y);
    Fill(SplUB, x, y);
    CopyUFullM('V', y);
    Fill(SplVB, x, y);
  }
  SPLINEB = 1;
}

void TUNNO::FreeSplines() {
  if (SPLINE == 0) return;
  Free(SplI);
  Free(SplQ);
  Free(SplU);
  Free(SplV);
  SPLINE = 0;
}

void TUNNO::FreeSplinesB() {
  if (SPLINEB == 0) return;
  Free(SplIB);
  Free(SplQB);
  Free(SplUB);
  Free(SplVB);
  SPLINEB = 0;
}

double TUNNO::ISpl(double x) {
  BuildSplines();
  return EvalOr0(SplI, x);
}
double TUNNO::QSpl(double x) {
  BuildSplines();
  return EvalOr0(SplQ, x);
}
double TUNNO::USpl(double x) {
  BuildSplines();
  return EvalOr0(SplU, x);
}
double TUNNO::VSpl(double x) {
  BuildSplines();
  return EvalOr0(SplV, x);
}
double TUNNO::ISplB(double x) {
  BuildSplinesB();
  return EvalOr0(SplIB, x);
}
double TUNNO::QSplB(double x) {
  BuildSplinesB();
  return EvalOr0(SplQB, x);
}
double TUNNO::USplB(double x) {
  BuildSplinesB();
  return EvalOr0(SplUB, x);
}
double TUNNO::VSplB(double x) {
  BuildSplinesB();
  return EvalOr0(SplVB, x);
}

double TUNNO::IAtD(double x) { return ISpl(x - DLVD); }
double TUNNO::QAtD(double x) { return QSpl(x - DLVD); }
double TUNNO::UAtD(double x) { return USpl(x - DLVD); }
double TUNNO::VAtD(double x) { return VSpl(x - DLVD); }

// The relative values (those the table reads between points) are kept within the points around
// x beside uneven steps; ISpl ... and IAtD ... give the spline itself.
double TUNNO::IRel(double x) {
  BuildSplines();
  return Rel(EvalKept(SplI, x, ContOf(*this)));
}
double TUNNO::QRel(double x) {
  BuildSplines();
  return Rel(EvalKept(SplQ, x, 0));
}
double TUNNO::URel(double x) {
  BuildSplines();
  return Rel(EvalKept(SplU, x, 0));
}
double TUNNO::VRel(double x) {
  BuildSplines();
  return Rel(EvalKept(SplV, x, 0));
}
double TUNNO::IRelB(double x) {
  BuildSplinesB();
  return Rel(EvalKept(SplIB, x, ContOf(*this)));
}
double TUNNO::QRelB(double x) {
  BuildSplinesB();
  return Rel(EvalKept(SplQB, x, 0));
}
double TUNNO::URelB(double x) {
  BuildSplinesB();
  return Rel(EvalKept(SplUB, x, 0));
}
double TUNNO::VRelB(double x) {
  BuildSplinesB();
  return Rel(EvalKept(SplVB, x, 0));
}

double TUNNO::IAt(double x) {
  if (SPLINE == 1 && VmaCur == 0) return Rel(EvalKept(SplI, x, ContOf(*this)));
  return VmaCur != 0 ? IRelB(x) : IRel(x);
}

double TUNNO::QAt(double x) {
  if (K4 == 1) return 0;
  return VmaCur != 0 ? QRelB(x) : QRel(x);
}
double TUNNO::UAt(double x) {
  if (K4 == 1) return 0;
  return VmaCur != 0 ? URelB(x) : URel(x);
}
double TUNNO::VAt(double x) {
  if (K4 == 1) return 0;
  return VmaCur != 0 ? VRelB(x) : VRel(x);
}

double TUNNO::RI(int32_t i) const {
  const TARe& a = CurI();
  if (i < 1 || i >= static_cast<int32_t>(a.size())) return 0;
  return Rel(a[i]);
}

std::vector<TUNNO::TNonFinite> TUNNO::NonFinite() const {
  std::vector<TNonFinite> r;
  const int32_t c = StoredHalf == 1 ? (NDL + 1) / 2 : 1;
  auto scan = [&](char Column, const TARe& A) {
    const int32_t n = std::min(NDL, NOf(A));
    for (int32_t k = std::min(c, n + 1); k <= n; ++k)
      if (!std::isfinite(A[k])) return r.push_back({Column, k, A[k]});
    for (int32_t k = 1; k < std::min(c, n + 1); ++k)
      if (!std::isfinite(A[k])) return r.push_back({Column, k, A[k]});
  };
  scan('L', UL);
  scan('I', CurI());
  if (K4 != 1) {
    scan('Q', CurQ());
    scan('U', CurU());
    scan('V', CurV());
  }
  if (!std::isfinite(CONT)) r.push_back({'C', 0, CONT});
  return r;
}

void TUNNO::WarnNonFinite(const TNonFinite& F) const {
  if (F.Column != 'C' && (F.Point < 1 || F.Point > NDL)) return;
  const bool nan = std::isnan(F.Value);
  const std::string value = nan ? "NaN" : F.Value > 0 ? "Inf" : "-Inf";
  // what the column is, its name in the profile's text, and what the profile is not measured by
  std::string what, name, by;
  switch (F.Column) {
    case 'L':
      what = "длина волны "_cp + (nan ? "не число"_cp : "бесконечна"_cp);
      name = "LAMBDA";
      break;
    case 'I':
      what = "интенсивность "_cp + (nan ? "не число"_cp : "бесконечна"_cp);
      name = "I";
      by = "по интенсивности "_cp;
      break;
    case 'C':
      what = "континуум "_cp + (nan ? "не число"_cp : "бесконечен"_cp);
      name = "CONT";
      by = "по континууму "_cp;
      break;
    default:
      what = "параметр Стокса "_cp + F.Column + " " + (nan ? "не число"_cp : "бесконечен"_cp);
      name = std::string(1, F.Column);
      by = "по "_cp + F.Column + " ";
      break;
  }
  std::string at;
  if (F.Column != 'C') {
    // the point as the profile's text numbers it (a spread half from its centre)
    const int32_t c = StoredHalf == 1 ? (NDL + 1) / 2 : 1;
    at = " в точке "_cp + IntStr(std::abs(F.Point - c) + 1);
    if (F.Column != 'L') {
      const double x = F.Point <= NOf(UL) && (ChDL == 'A' || ChDL == '0') ? dl_mA(F.Point) : NAN;
      at += " (D_LAMB=" + (std::isfinite(x) ? FSt(1, 4, x) : TrimSp(ReSt(x))) + ")";
    }
  }
  const std::string measured = F.Column == 'C' && KCONT == 1
                                   ? "профиль им уже поделен: "_cp
                                   : by + "профиль не измеряется: "_cp;
  WARNAbs("UNNO - "_cp + what + ": " + name + "=" + value + at + " - " + measured + sULin +
          " из расчета "_cp + QUEST + " KVari=" + IntStr(KVARI));
}

double DepressionCentre(const TARe& X, const TARe& D, int32_t N, bool& Stored) {
  Stored = false;
  if (N < 1) return 0;
  auto d = [&](int32_t k) { return D[k]; };
  int32_t j = 1, i = N;
  double dL = d(1), dR = d(N), sL = 0, sR = 0, pL = 0, pR = 0;
  // a common start level: the deeper end moves in to the other end's depth
  if (dR > dL) {
    while (dR > dL && j <= i - 1) {
      pL = dL;
      ++j;
      dL = d(j);
    }
    if (j > i - 1) return X[N];
    const double delta = (X[j] - X[j - 1]) * (dL - dR) / (dL - pL);
    sL = (dL + dR) / 2 * delta;
    sR = 0;
  }
  if (dL > dR) {
    while (dL > dR && i >= j + 1) {
      pR = dR;
      --i;
      dR = d(i);
    }
    if (i < j + 1) return X[j];
    const double delta = (X[i + 1] - X[i]) * (dR - dL) / (dR - pR);
    sR = (dL + dR) / 2 * delta;
    sL = 0;
  }
  // equal areas from both sides
  while (i - j >= 2) {
    while (sR >= sL && i - j >= 2) {
      pL = dL;
      ++j;
      dL = d(j);
      sL += (dL + pL) * (X[j] - X[j - 1]) / 2;
    }
    // (a sum without a number moves the right side: every pass moves one)
    while (!(sR >= sL) && i - j >= 2) {
      pR = dR;
      --i;
      dR = d(i);
      sR += (dR + pR) * (X[i + 1] - X[i]) / 2;
    }
  }
  if (j != i - 1) WARNAbs("Где-то ошибка !"_cp);
  const double delta = X[i] - X[j];
  const double ds = (dR + dL) * delta / 2;
  double f = 0;
  if (ds != 0) {
    f = ((sR - sL) / ds + 1) / 2;
  } else {
    WARNAbs("TUNNO.GetLam0 ds=0!!! rl=" + ShortSt(6, dL) + " rr=" + ShortSt(6, dR) +
            " ixl=" + IntStr(j) + " ixr=" + IntStr(i));
  }
  Stored = true;
  // the halving point lies in the last interval or in one of its neighbours (the step each side
  // took last): the straight line through a last interval of little area (a near-duplicate
  // point in a shallow wing) goes no further (it ran past the grid's end)
  return std::max(X[std::max(j - 1, 1)], std::min(X[std::min(i + 1, N)], X[j] + f * delta));
}

double TUNNO::CentreOfDepression(bool& Stored) const {
  Stored = false;
  const TARe& a = CurI();
  if (NDL < 1 || NOf(a) < NDL || NOf(UL) < NDL) return 0;
  // the points with a number
  TARe x(1, 0.0), d(1, 0.0);
  for (int32_t k = 1; k <= NDL; ++k)
    if (!std::isnan(a[k])) {
      x.push_back(UL[k]);
      d.push_back(1 - Rel(a[k]));
    }
  return DepressionCentre(x, d, NOf(d), Stored);
}

double TUNNO::LineCentre(bool& Stored) const {
  Stored = false;
  if (NDL < 1) return 0;
  if (KSym == 1) {
    if (ILAM != 1)
      WARNAbs("UNNO.GetLam - необходимо потестировать KSym=1,ILAM<>1 \r\n"
              "- профиль симметиричный центр не совпадает с начальной точкой!\r\nILAM="_cp +
              IntStr(ILAM));
    return dl_A(1);
  }
  return CentreOfDepression(Stored);
}

double TUNNO::GetLam(bool* Found) {
  bool stored = false;
  const double c = LineCentre(stored);
  if (Found) {
    // a depression: two points with numbers at different depths
    const TARe& a = CurI();
    bool any = false, differ = KSym == 1;
    double first = 0;
    for (int32_t k = 1; !differ && NDL >= 1 && NOf(a) >= NDL && k <= NDL; ++k) {
      if (std::isnan(a[k])) continue;
      if (!any) first = a[k];
      differ = any && a[k] != first;
      any = true;
    }
    *Found = differ;
  }
  if (stored) LamC = c;
  return c;
}

double TUNNO::LamIdxF(double x) const {
  constexpr double e = 1E-10;
  if (NDL < 1 || NOf(UL) < NDL) return -1;
  if (!(x + e >= UL[1] && x <= UL[NDL] + e)) return -1;  // (a wavelength without a number too)
  if (x - e < UL[1]) return 1;
  // the last k with UL[k] < x + 1E-9 (UL ascending)
  const auto it = std::lower_bound(UL.begin() + 1, UL.begin() + NDL + 1, x + 1E-9);
  const int32_t k = std::max<int32_t>(1, static_cast<int32_t>(it - UL.begin()) - 1);
  if (k >= NDL) return NDL;
  return k + (x - UL[k]) / (UL[k + 1] - UL[k]);
}

int32_t FindLamIdx(const TUNNO& U, double x) {
  const double r = U.LamIdxF(x);
  // (between points without a number, or on two points at one wavelength, there is no index)
  if (r == -1 || !std::isfinite(r)) {
    WARNAbs("FindLamIdx Warning - нельзя найти индекс дл.волны "_cp + ShortSt(9, x) + "\r\n" +
            U.ULText());
    return -1;
  }
  const double nearest = std::nearbyint(r);
  // off a grid point by more than a hundredth of a step (either way)
  if (std::fabs(r - nearest) > 0.01)
    WARNAbs("FindLamIdx Warning - индекс дл.волны "_cp + ShortSt(9, x) + " равный "_cp +
            ShortSt(6, r) + " отличается от целого значения на "_cp +
            ShortSt(5, r - std::trunc(r)));
  return static_cast<int32_t>(nearest);
}

double TUNNO::dl_mA(int32_t i) const {
  if (i < 1 || i > NDL || i >= static_cast<int32_t>(UL.size()))
    ErrAbs("UNNO.dl_mA(" + IntStr(i) + ") NDL=" + IntStr(NDL));
  if (ChDL == '0') return UL[i] * 1000;
  if (ChDL == 'A') return (UL[i] - LAMB - DLVD) * 1000;
  ErrAbs("UNNO.dl_mA(" + IntStr(i) + ") ChDL=" + std::string(1, ChDL) + " <> 0,A!!!");
}

double TUNNO::dl_A(int32_t i) const {
  if (i < 1 || i > NDL || i >= static_cast<int32_t>(UL.size()))
    ErrAbs("UNNO.dl_A(" + IntStr(i) + ") NDL=" + IntStr(NDL));
  if (ChDL == '0') return UL[i] + LAMB + DLVD;
  if (ChDL == 'A') return UL[i];
  ErrAbs("UNNO.dl_A(" + IntStr(i) + ") ChDL=" + std::string(1, ChDL) + " <> 0,A!!!");
}

bool TUNNO::CheckLAMB(const std::string& Name, int32_t& Ref) const {
  // the repair moves a copy of the reference point and wavelength: the profile's own stay as
  // the other measurements read them
  int32_t ilam = ILAM;
  double lamb = LAMB;
  auto valid = [&](int32_t k) { return k >= 1 && k <= NDL && k < static_cast<int32_t>(UL.size()); };
  auto agrees = [&] {
    return valid(ilam) && std::fabs((lamb + DLVD) * 1000 - UL[ilam] * 1000) < 0.01;
  };
  auto ulText = [&] { return valid(ilam) ? ReSt(UL[ilam]) : std::string("?"); };
  const std::string head = "TUNNO(" + QUEST + "-" + IntStr(KVARI) + ")." + Name;
  Ref = ilam;
  if (ChDL != 'A') {
    WARNAbs(head + " ChDL=0, а должно быть ChDL=A "_cp + "\r\n" + " UL[" + IntStr(ilam) +
            "]= " + ulText() + " <> LAMB=" + ReSt(lamb) + "+DLVD=" + FSt(6, 2, DLVD) + " ???");
    return false;
  }
  if (!agrees()) {
    const int32_t k = FindLamIdx(*this, lamb);
    if (valid(k) && k != ilam) ilam = k;
  }
  if (!agrees()) {
    bool stored = false;
    const double lc = LineCentre(stored) + DLVD;
    const int32_t k = FindLamIdx(*this, lc);
    if (valid(k) && k != ilam) {
      ilam = k;
      lamb = lc;
    }
  }
  Ref = ilam;
  if (agrees()) return true;
  WARNAbs(head + " нач.длина волны профиля задана неверно:"_cp + "\r\n" + "ChDL=A, UL[" +
          IntStr(ilam) + "]= " + ulText() + " <> (LAMB=" + ReSt(lamb) + "+DLVD=" +
          FSt(6, 2, DLVD) + ")");
  return false;
}

void PointToCont(TUNNO& U, int32_t i) {
  U.UI[i] = U.CONT;
  if (U.K4 == 0 || U.K4 == 4) U.UQ[i] = U.UU[i] = U.UV[i] = 0;
}

void PointScale(TUNNO& U, int32_t i, double F) {
  U.UI[i] *= F;
  U.UQ[i] *= F;
  U.UU[i] *= F;
  U.UV[i] *= F;
}

double FullEqWidthI(const TUNNO& U) {
  TARe L, I;
  U.GetFullLam(L);
  U.CopyUFull('I', I);
  double w = 0;
  for (size_t i = 2; i < L.size() && i < I.size(); ++i)
    w += ((1 - U.Rel(I[i])) + (1 - U.Rel(I[i - 1]))) / 2 * (L[i] - L[i - 1]);
  return w * 1000;
}
