// Depth of an intensity profile, its monotonic runs, the amplitude of a Stokes combination, the
// extrema on one side of the line centre, the red V lobe and the zero crossing of V.
#include <algorithm>
#include <cmath>

#include "foundation/cvCentre.h"
#include "foundation/cvInterp.h"
#include "foundation/cvLit.h"
#include "foundation/cvPhys.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "synthesis/profiles/cvUnno.h"

namespace {

int Sign(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

// The cubic through the points around the bottom follows the line only where the grid's steps
// from point From to point To are nearly even: beside a step a few times wider it swings far
// past the points (a 60 % line read 136 % deep beside a step 8 times its neighbour's).
bool EvenSteps(const TARe& L, int32_t From, int32_t To) {
  constexpr double kEven = 1.5;  // largest ratio of two steps
  double lo = 0, hi = 0;
  for (int32_t k = From; k < To; ++k) {
    const double h = std::fabs(L[k + 1] - L[k]);
    lo = k == From ? h : std::min(lo, h);
    hi = k == From ? h : std::max(hi, h);
  }
  return hi <= kEven * lo;
}

// EvenSteps over the steps of the four-point cubic AReIpolCubic(I, ...) through the grid's
// first N points (of them all when N < 4).
bool EvenCubic(const TARe& L, int32_t I, int32_t N) {
  if (N < 4) return EvenSteps(L, 1, N);
  const int32_t from = std::clamp(I, 2, N - 2) - 1;
  return EvenSteps(L, from, from + 3);
}

// The bottom beside the deepest grid point Imin (1 < Imin < N) where the derivative's zero gives
// none below it: the lowest point of the four-point cubic over each of the two intervals that
// end at Imin (a golden-section search) that lie from point First to point N - 1 (the grid's
// last interval, and a full profile's first, have no four points around them) and whose cubic
// spans nearly even steps. Each cubic passes through the deepest point at the interval's end, so
// the bottom found is never above it but for rounding; then the grid point itself is the bottom.
// Only the profile's N points count (the arrays may run longer).
void BottomNear(const TARe& X, const TARe& Y, int32_t N, int32_t Imin, int32_t First, double& XB,
                double& YB) {
  XB = X[Imin];
  YB = Y[Imin];
  if (N < 4) return;  // no four-point cubic
  const bool trim = NOf(X) > N || NOf(Y) > N;
  TARe xc, yc;
  if (trim) {
    xc.assign(X.begin(), X.begin() + N + 1);
    yc.assign(Y.begin(), Y.begin() + N + 1);
  }
  const TARe& x = trim ? xc : X;
  const TARe& y = trim ? yc : Y;
  constexpr double kG = 0.6180339887498949;
  for (const int32_t b : {Imin - 1, Imin}) {
    if (b < First || b + 1 > N - 1 || !EvenCubic(x, b, N)) continue;
    double lo = x[b], hi = x[b + 1];
    auto f = [&](double t) { return AReIpolCubic(b, x, y, t); };
    double t1 = hi - kG * (hi - lo), t2 = lo + kG * (hi - lo), f1 = f(t1), f2 = f(t2);
    for (int it = 0; it < 60; ++it) {
      if (f1 <= f2) {
        hi = t2;
        t2 = t1;
        f2 = f1;
        t1 = hi - kG * (hi - lo);
        f1 = f(t1);
      } else {
        lo = t1;
        t1 = t2;
        f1 = f2;
        t2 = lo + kG * (hi - lo);
        f2 = f(t2);
      }
    }
    const double t = (lo + hi) / 2, v = f(t);
    if (v < YB) {
      XB = t;
      YB = v;
    }
  }
}

}  // namespace

double TUNNO::GetD0(bool* Found) {
  auto fail = [&] {
    WARNAbs("UNNO.GetD0.Err: Ошибка при определении центра линии "_cp + sULin +
            " из расчета "_cp + QUEST + " KVari=" + IntStr(KVARI));
    if (Found) *Found = false;
    return 0.0;
  };
  if (Found) *Found = true;
  if (KSym == 1) {
    if (NOf(CurI()) >= 1) return 1 - RI(1);
    return Found ? fail() : 0.0;
  }
  // the grid point that halves the area of the depression 1 - I/Ic (of the emission above Ic
  // where that is the larger) below the level of its deeper end, the line centre's common start
  // level; nothing below it: that end. The area under I, mostly continuum, was halved at the
  // grid's middle, off the line where the grid reaches further to one side; a window cut in a
  // wing pulls the whole depression's halving point off it. A point without a number leaves no
  // area to halve (the halving would never end).
  int32_t k = 0;
  auto finite = [this](const TARe& A) {
    return std::all_of(A.begin() + 1, A.begin() + NDL + 1,
                       [](double v) { return std::isfinite(v); });
  };
  if (NDL >= 1 && NOf(UL) >= NDL && NOf(UI) >= NDL && finite(UL) && finite(UI)) {
    TARe d(static_cast<size_t>(NDL) + 1, 0.0);
    double area = 0;
    for (int32_t j = 1; j <= NDL; ++j) {
      d[j] = 1 - Rel(UI[j]);
      if (j > 1) area += (d[j - 1] + d[j]) * std::fabs(UL[j] - UL[j - 1]);
    }
    const double sign = area < 0 ? -1 : 1;
    const double level = std::max({0.0, sign * d[1], sign * d[NDL]});
    const TARe whole = d;
    int32_t stretches = 0;  // runs of points below the level
    for (int32_t j = 1; j <= NDL; ++j) {
      d[j] = std::max(0.0, sign * d[j] - level);
      if (d[j] > 0 && (j == 1 || d[j - 1] <= 0)) ++stretches;
    }
    const TARe x(UL.begin(), UL.begin() + NDL + 1);
    auto halveWhole = [&] {
      for (int32_t j = 1; j <= NDL; ++j) d[j] = std::max(0.0, sign * whole[j]);
      return LineCenterIdx(x, d);
    };
    if (stretches > 1) {
      // two dips below the level with nothing between them leave no area there, and the walk
      // would stop at either dip: the whole depression is halved, the hump between them counted
      k = halveWhole();
    } else {
      k = LineCenterIdx(x, d);
      if (k >= 1 && stretches == 0) {
        // the deeper end is the centre only where the depression falls away from it over the
        // whole window; a window inside the hump of a two-dip line halves the whole depression
        const int32_t e = sign * whole[1] >= sign * whole[NDL] ? 1 : NDL, step = e == 1 ? 1 : -1;
        bool falls = true;
        for (int32_t j = e; j != e + step * (NDL - 1) && falls; j += step)
          falls = sign * whole[j + step] <= sign * whole[j];
        k = falls ? e : halveWhole();
      }
    }
  }
  if (k < 1 || k > NDL) return fail();
  return 1 - RI(k);
}

void GetDMax(const TUNNO& U, const TARe& A, double& LamMin, int32_t& IMin, double& YMin) {
  const int32_t n = std::min({U.NDL, NOf(A), NOf(U.UL)});
  if (n < 1) {
    IMin = 0;
    YMin = 0;
    return;
  }
  // a point without a number (NaN) is passed over, the first one too
  int32_t imin = 1;
  while (imin < n && std::isnan(A[imin])) ++imin;
  if (std::isnan(A[imin])) imin = 1;
  double ymin = A[imin];
  int32_t iEq = 0;
  for (int32_t k = imin + 1; k <= n; ++k) {
    if (A[k] < ymin) {
      ymin = A[k];
      imin = k;
      iEq = 0;
    } else if (A[k] == ymin) {
      iEq = k;
    }
  }
  const TARe& L = U.UL;
  // a bottom found further below the deepest point than the higher of points J1 and J2 lies
  // above it is the cubic's swing (over noise): the deepest grid point stays
  auto near = [&](double Y, int32_t J1, int32_t J2) {
    double rise = 0;
    for (const int32_t j : {J1, J2})
      if (!std::isnan(A[j])) rise = std::max(rise, A[j] - ymin);
    return Y >= ymin - rise;
  };
  if (iEq != 0) {
    IMin = (imin + iEq) / 2;
    LamMin = (L[imin] + L[iEq]) / 2;
    // two equal neighbours inside the grid: the line's bottom lies between them, below both
    if (iEq == imin + 1 && imin > 1 && iEq < n && EvenCubic(L, imin, n)) {
      const double y = AReIpolCubic(imin, L, A, LamMin);
      if (y < ymin && near(y, imin - 1, iEq + 1)) ymin = y;
    }
  } else {
    IMin = imin;
  }
  // beside uneven steps, or on a grid with a wavelength that is not finite (the derivative
  // takes the whole grid), the deepest grid point stays
  bool finiteGrid = true;
  for (int32_t k = 1; finiteGrid && k <= n; ++k) finiteGrid = std::isfinite(L[k]);
  if (iEq == 0 && imin > 1 && imin < n && finiteGrid && EvenCubic(L, imin - 1, n)) {
    // the zero of the derivative near the bottom and the cubic's value there; where that lies
    // above the deepest grid point (the hump of a split half profile, or a zero past the
    // bottom), the lowest point of the cubics beside it
    double x = AReExtremumX(imin - 1, L, A);
    double y = AReIpolCubic(imin - 1, L, A, x);
    // a zero off the deepest point's neighbours (extrapolated near the grid's start), or in the
    // grid's first or last interval (where no four points lie around it), is no bottom: the
    // deepest grid point stays
    const int32_t first = U.KSym == 1 ? 1 : 2;  // a half profile goes on mirrored
    const double a = L[std::max(imin - 1, first)], b = L[std::min(imin + 1, n - 1)];
    bool take = std::min(a, b) <= x && x <= std::max(a, b);
    if (y > ymin) {
      BottomNear(L, A, n, imin, first, x, y);
      take = true;
    }
    if (y > ymin) {
      IPOL1Warn(L, A, x);
      WARNAbs("UNNO.GetDMax этого не может быть!\r\nL["_cp + IntStr(imin - 1) + "]=" +
              ShortSt(7, L[imin - 1]) + " L[" + IntStr(imin) + "]=" + ShortSt(7, L[imin]) +
              " Y[" + IntStr(imin - 1) + "]=" + ShortSt(6, A[imin - 1]) + " Y[" + IntStr(imin) +
              "]=" + ShortSt(6, A[imin]) + "\r\n" + "L[" + IntStr(imin - 2) + "]=" +
              ShortSt(7, L[imin - 2]) + " L[" + IntStr(imin + 1) + "]=" +
              ShortSt(7, L[imin + 1]) + " Y[" + IntStr(imin - 2) + "]=" +
              ShortSt(6, A[imin - 2]) + " Y[" + IntStr(imin + 1) + "]=" +
              ShortSt(6, A[imin + 1]) + "\r\n" + "LMin=" + ShortSt(9, x) +
              " YMin=" + ShortSt(6, ymin) + " => " + ShortSt(6, y));
    } else if (take && !std::isnan(y) && near(y, imin - 1, imin + 1)) {
      ymin = y;
      LamMin = x;
    }
  }
  YMin = ymin;
}

double TUNNO::GetDepth() {
  double y = 0;
  GetDMax(*this, CurI(), LDepth, IDepth, y);
  if (IDepth != 0) DepthOK = 1;
  Depth = 1 - Rel(y);
  return Depth;
}

int32_t TUNNO::FindMonoRuns(bool* Found) {
  if (Found) *Found = false;
  if (NDL < 2) return 1;
  GetDepth();
  const TARe& a = CurI();
  if (NOf(a) < NDL) return 1;
  auto sg = [&](int32_t k) { return Sign(a[k] - a[k - 1]); };
  struct TRun {
    int32_t len = 0, beg = 0, end = 0;
    int32_t bestLen = 0, bestBeg = 0, bestEnd = 0;
  };
  TRun up, dn;
  auto run = [&](int s) -> TRun* { return s > 0 ? &up : (s < 0 ? &dn : nullptr); };
  auto close = [&](int s, int32_t k) {
    TRun* r = run(s);
    if (!r) return;
    r->end = k - 1;
    if (r->len > r->bestLen) {
      r->bestLen = r->len;
      r->bestBeg = r->beg;
      r->bestEnd = r->end;
    }
    r->len = r->beg = r->end = 0;
  };
  int32_t runs = 0;
  bool flat = false;
  const int s0 = sg(2);
  int sp = s0;
  if (s0 != 0) {
    run(s0)->beg = 1;
    run(s0)->len = 1;
  } else {
    flat = true;
  }
  for (int32_t k = 3; k <= NDL; ++k) {
    int s = sg(k);
    if (s == 0) {
      if (!flat) close(sp, k);
      s = sp;
      flat = true;
      if (sp == 0) continue;
    }
    if (s * sp < 0) {
      flat = false;
      close(sp, k);
      run(s)->beg = k - 1;
      if (s > 0) ++runs;
      sp = s;
    }
    if (s != 0) {
      TRun* r = run(s);
      ++r->len;
      if (flat || sp == 0) r->beg = k - 1;
      sp = s;
      flat = false;
    }
  }
  close(sp, NDL + 1);
  if (Found) *Found = up.bestLen > 0 || dn.bestLen > 0;
  if (KSym == 1) runs = 2 * runs + (s0 > 0 ? 1 : 0);
  TMonoRuns& m = MonoRuns;
  auto scaled = [&](double v) { return Depth != 0 ? v / Depth : v; };
  auto d = [&](int32_t k) { return 1 - RI(k); };
  m.MRUpBeg = up.bestBeg;
  m.MRUpEnd = up.bestEnd;
  m.MRUpAmp = scaled(RI(m.MRUpEnd) - RI(m.MRUpBeg));
  if (KSym != 1) {
    m.MRDnBeg = dn.bestBeg;
    m.MRDnEnd = dn.bestEnd;
    m.MRSides = 2;
    m.MRDnAmp = scaled(RI(m.MRDnBeg) - RI(m.MRDnEnd));
    m.MRCoreDepth = std::min(d(m.MRUpBeg), d(m.MRDnEnd));
    m.MRWingDepth = std::max(d(m.MRUpEnd), d(m.MRDnBeg));
  } else {
    m.MRDnBeg = m.MRDnEnd = 0;
    m.MRSides = 1;
    m.MRDnAmp = 0;
    m.MRCoreDepth = d(m.MRUpBeg);
    m.MRWingDepth = d(m.MRUpEnd);
  }
  return runs;
}

double TUNNO::GetAmpl(const std::string& Word) {
  TARe a;
  if (VmaCur != 0)
    CopyUParM(Word, a);
  else
    CopyUPar(Word, a);
  if (Word.find('I') != std::string::npos && KDif != 1) {
    double lam = 0, y = 0;
    int32_t i = 0;
    GetDMax(*this, a, lam, i, y);
    return 1 - Rel(y);
  }
  if (K4 == 1) return 0;
  const int32_t n = std::min({NDL, NOf(a), NOf(UL)});
  if (n < 1) return 0;
  double A = std::fabs(a[1]);
  int32_t ka = 1;
  for (int32_t k = 2; k <= n; ++k)
    if (std::fabs(a[k]) > A) {
      A = std::fabs(a[k]);
      ka = k;
    }
  if (ka > 1) {
    const double x = AReExtremumX(ka - 1, UL, a);
    const double c = IPOL1Warn(UL, a, x);
    if (c > A) A = c;
  }
  return Rel(A);
}

void TUNNO::GetUPar(const std::string& Name, TARe& A) const {
  const TARe &i = CurI(), &q = CurQ(), &u = CurU(), &v = CurV();
  auto comb = [&](const TARe& y, double sign) {
    if (NOf(i) < NDL || NOf(y) < NDL || NDL < 1) {
      A.clear();
      return;
    }
    TARe r(static_cast<size_t>(NDL) + 1, 0.0);
    for (int32_t k = 1; k <= NDL; ++k) r[k] = i[k] + sign * y[k];
    A = std::move(r);
  };
  if (Name == "Q") A = q;
  else if (Name == "V") A = v;
  else if (Name == "I") A = i;
  else if (Name == "U") A = u;
  else if (Name == "IQ" || Name == "I+Q") comb(q, 1);
  else if (Name == "IV" || Name == "I+V") comb(v, 1);
  else if (Name == "I-Q") comb(q, -1);
  else if (Name == "I-V") comb(v, -1);
  else {
    WARNAbs("UNNO.GetUPar - непонятный параметр Стокса <"_cp + Name +
            "> не принадлежит [I,V,Q,U,IV,IQ,I+V,I-V,I+Q,I-Q]!"_cp);
    A.clear();
  }
}

int32_t TUNNO::FindExtr(const std::string& Name, char Side, int32_t Start) {
  TARe a;
  GetUPar(Name, a);
  if (NOf(a) < NDL || NDL < 1) return 0;
  if (Start == -1) Start = FindLamIdx(*this, GetLamVD());
  // no centre on the grid: no extremum to name
  if (Start < 1 || Start > NDL) return 0;
  if (NDL < 2) return Start;
  int cur = Sign(a[NDL] - a[NDL - 1]);
  TAIn list;
  if (Side == 'R') {
    for (int32_t k = NDL - 1; k >= std::max(Start + 1, 2); --k) {
      const int s = Sign(a[k] - a[k - 1]);
      if (s != cur) {
        cur = s;
        list.push_back(k);
      }
    }
  } else {
    for (int32_t k = 2; k <= Start - 1; ++k) {
      const int s = Sign(a[k - 1] - a[k]);
      if (s != cur) {
        cur = s;
        list.push_back(k - 1);
      }
    }
  }
  if (list.empty()) return Start;
  const bool intensity = Name.find('I') != std::string::npos;
  int32_t best = list[0];
  for (size_t j = 1; j < list.size(); ++j) {
    const double c = std::fabs(a[list[j]]), b = std::fabs(a[best]);
    if (intensity ? c < b : c > b) best = list[j];
  }
  return best;
}

double TUNNO::ExtrAt(const std::string& Name, char Side, int32_t Start, bool* Found) {
  if (Found) *Found = false;
  bool centre = true;
  int32_t from = Start;  // the search's start (quietly: FindExtr warns)
  if (Start == -1 && Found) {
    const double r = LamIdxF(GetLamVD(&centre));
    from = r == -1 || !std::isfinite(r) ? 0 : static_cast<int32_t>(std::nearbyint(r));
  }
  const int32_t k = FindExtr(Name, Side, Start);
  if (k == 0) return 0;
  TARe a;
  GetUPar(Name, a);
  if (NOf(a) < NDL || NDL < 1) return 0;
  if (Found) {
    // every value from the start to the searched end equal: no extremum
    const int32_t s = from;
    const int32_t lo = Side == 'R' ? std::max(1, std::min(s, NDL)) : 1;
    const int32_t hi = Side == 'R' ? NDL : std::max(1, std::min(s, NDL));
    bool differ = false;
    for (int32_t m = lo + 1; m <= hi && !differ; ++m) differ = a[m] != a[lo];
    *Found = centre && differ;
  }
  TARe AX(4, 0.0), AY(4, 0.0);
  for (int32_t m = 1; m <= 3; ++m) {
    const int32_t j = std::clamp(k - 2 + m, 1, NDL);
    AX[m] = UL[j];
    AY[m] = a[j];
  }
  // the vertex of a parabola through three points of one slope lies far past them
  const double lo = std::min({AX[1], AX[2], AX[3]}), hi = std::max({AX[1], AX[2], AX[3]});
  const double x = GetExtremum3(AX, AY);
  return std::isnan(x) ? x : std::clamp(x, lo, hi);
}

double TUNNO::VLobeAt(bool Absolute, double Fraction) {
  const int32_t p = FindExtrR("V", -1);
  if (p == 0) return 0;
  TARe a;
  GetUPar("V", a);
  if (NOf(a) < NDL || p > NDL) return 0;
  const double vp = a[p];
  if (vp == 0) return 0;
  double L = Fraction * std::fabs(vp);
  if (Absolute) L = KCONT == 1 ? Fraction : Fraction * CONT;
  double sumA = 0, sumX = 0;
  auto add = [&](int32_t from, int32_t to) {
    double x0 = UL[from], s0 = a[from], x1 = UL[to], s1 = a[to];
    if (std::fabs(s1) < L) {
      x1 = x0 + (std::fabs(s0) - L) / (std::fabs(s0) - std::fabs(s1)) * (x1 - x0);
      s1 = (s0 > 0 ? 1 : (s0 < 0 ? -1 : 0)) * L;
    }
    const double area = std::fabs((x1 - x0) * (s1 + s0) / 2);
    sumA += area;
    sumX += area * (x1 + x0) / 2;
  };
  for (int32_t k = p; std::fabs(a[k]) > L && k < NDL; ++k) add(k, k + 1);
  for (int32_t k = p; std::fabs(a[k]) > L && k > 1; --k) add(k, k - 1);
  return sumA != 0 ? sumX / sumA : 0;
}

double TUNNO::VZeroCross(bool* Found) const {
  if (Found) *Found = false;
  const TARe& V = UV;
  const int32_t n = std::min({NDL, NOf(V), NOf(UL)});
  if (K4 == 1 || n < 2) return 0;
  double vmin = V[1], vmax = V[1];
  int32_t iMin = 1, iMax = 1;
  for (int32_t k = 2; k <= n; ++k) {
    if (V[k] < vmin) {
      vmin = V[k];
      iMin = k;
    } else if (V[k] > vmax) {
      vmax = V[k];
      iMax = k;
    }
  }
  const int32_t lo = std::min(iMin, iMax), hi = std::max(iMin, iMax);
  // interior extrema between the lobes
  TAIn ext;
  if (lo + 1 <= n) {
    double prev = V[lo];
    double d0 = V[lo + 1] - V[lo];
    for (int32_t j = lo + 2; j <= hi; ++j) {
      double d = V[j] - prev;
      prev = V[j];
      if (d * d0 <= 0) {
        const int32_t e = j;
        while (d == 0 && j < hi) {
          ++j;
          d = V[j] - V[e];
        }
        prev = V[e];
        if (d * d0 < 0) ext.push_back((e + j) / 2 - 1);
      }
      d0 = d;
    }
  }
  double level = 0;
  int32_t jc = 0;
  const int32_t ne = static_cast<int32_t>(ext.size());
  if (ne < 2) {
    level = (vmin + vmax) / 4;
    // the crossing may lie in the step that ends at the far lobe (lobes on neighbouring points)
    for (int32_t j = lo + 1; j <= hi && jc == 0; ++j)
      if ((V[j] - level) * (V[j - 1] - level) <= 0) jc = j;
  } else {
    const int32_t m = (ne - 1) / 2;
    const int32_t t = ext[m], w = ext[m + 1];
    level = (V[t] + V[w]) / 2;
    for (int32_t j = std::max(t + 1, 2); j <= n && jc == 0; ++j)
      if ((V[j - 1] - level) * (V[j] - level) <= 0) jc = j;
  }
  if (jc < 2) {
    WARNAbs("UNNO.VZeroCross - V не пересекает уровень между экстремумами "_cp + sULin +
            " из расчета "_cp + QUEST + " KVari=" + IntStr(KVARI));
    return 0;
  }
  if (Found) {
    // a lobe of each sign, both inside the grid: an extreme on an end point may be the flank of a
    // lobe beyond it, and the crossing then lies on the flank of the one lobe the grid shows
    *Found = vmin < 0 && vmax > 0 && lo > 1 && hi < n;
    if (!*Found)
      WARNAbs("UNNO.VZeroCross - на сетке виден только один лепесток V "_cp + sULin +
              " из расчета "_cp + QUEST + " KVari=" + IntStr(KVARI));
  }
  const double dv = V[jc] - V[jc - 1];
  if (dv == 0) return UL[jc - 1];
  return UL[jc - 1] + (level - V[jc - 1]) / dv * (UL[jc] - UL[jc - 1]);
}
