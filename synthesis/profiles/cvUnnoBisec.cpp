// Wings and bisectors of an intensity profile: the level conventions, the wing-crossing search
// and its entry points, width and bisector at one level, the level-curve table, the nine-level
// bisector and the characteristic points of the bisector curve.
#include <algorithm>
#include <cmath>

#include "foundation/cvIntOf.h"
#include "foundation/cvInterp.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvCont.h"
#include "scans/cvBisec.h"
#include "synthesis/profiles/cvUnno.h"

namespace {

// The integration tolerance of the calculation state (CONT.SETX.ERR): a level this close to a
// grid point's relative intensity is taken as that point.
double LevelTolerance() {
  const TCONT* c = CalcCtx().CONT;
  return c ? c->SETX.ERR : 0.0;
}

// Sized to N + 1 elements, reusing the array's storage.
void Size(TARe& A, int32_t N) { A.assign(static_cast<size_t>(N) + 1, 0.0); }

}  // namespace

std::string UnnoName(const TUNNO& U) {
  return U.QUEST + "." + IntStr(U.IQ) + " KVARI=" + IntStr(U.KVARI);
}

double TUNNO::RelLevel(char ChLev, double dLev, bool* Found) {
  double d = 1;
  if (Found) *Found = true;
  switch (ChLev) {
    case '1':
    case 'A':
      break;
    case 'C':
      d = GetD0(Found);
      break;
    case 'P':
      d = GetDepth();
      break;
    default:
      WARNAbs("UNNO RelLevel Err ChLev = <" + std::string(1, ChLev) + ">");
  }
  return 1 - d * dLev;
}

namespace {
// The wing search; the walk inwards starts at *From when given (a point outward of which every
// point lies above rLev, as the crossing of a higher level is), and the crossing's inner point
// is stored there. *Refused tells a wing the search refused (its end falls) from a level no
// point of it reaches.
double WingFrom(TUNNO& U, char Side, int32_t& IOut, int32_t& IIn, double rLev, double LevMin,
                int32_t* From, bool* Refused = nullptr) {
  if (Refused) *Refused = false;
  if (ChanOn(11))
    Sayer->ChanLog(11, "--- WingPoint0 Started rLev=" + ShortSt(8, rLev) + " >>>>>>>>>>>>>>>> ");
  const std::string side(1, Side);
  const int32_t n = U.NDL;
  if (n < 2 || NOf(U.UL) < n || NOf(U.UI) < n) return -1;
  const int32_t s = Side == 'R' ? 1 : -1;
  const int32_t e = Side == 'R' ? n : 1;
  if (rLev > U.RI(e)) {
    WARN("UNNO.WingPoint" + side + " Err rLev Above WingR!");
    return -1;
  }
  const double m = LevMin != 0 ? LevMin : 1 - (U.DepthOK ? U.Depth : U.GetDepth());
  if (rLev < m) {
    WARN("UNNO.WingPoint" + side + " Err rLev Below DMax!");
    return -1;
  }
  if (U.KRef == 0) {
    // a wing that ends flat has reached the continuum: only an end that falls is refused
    const bool falls = Side == 'R' ? U.UI[n - 1] > U.UI[n] : U.UI[2] > U.UI[1];
    if (falls) {
      if (Refused) *Refused = true;
      WARNAbs("UNNO.WingPoint" + side + " Err глубина профиля НЕ убывает в крыло!"_cp + "\r\n" +
              "нужна более \"продвинутая\" функция определения положения крыла!"_cp);
      return -1;
    }
  }
  const int32_t other = Side == 'R' ? 1 : n;
  int32_t k = From && *From >= 1 && *From <= n ? *From : e;
  // (a point without a number is passed as one above the level)
  while (!(U.RI(k) <= rLev) && k != other) k -= s;
  // no grid point reaches the level (the refined bottom lies below the deepest point): refused
  // as a level below the bottom is, never taken between two points of the far wing
  if (!(U.RI(k) <= rLev)) {
    WARN("UNNO.WingPoint" + side + " Err rLev Below DMax!");
    return -1;
  }
  // a level the flat end lies on is the continuum's, crossed by no wing
  if (k == e && std::fabs(U.RI(k) - rLev) <= LevelTolerance() &&
      !(U.RI(k - s) < rLev - LevelTolerance())) {
    WARN("UNNO.WingPoint" + side + " Err rLev Above WingR!");
    return -1;
  }
  if (From) *From = k;
  if (std::fabs(U.RI(k) - rLev) <= LevelTolerance()) {
    IOut = IIn = k;
    return U.UL[k];
  }
  if (k + s < 1 || k + s > n) {  // the level lies beyond the far end (LevMin below the core)
    IOut = IIn = k;
    return -1;
  }
  IIn = k;
  IOut = k + s;
  const double rIn = U.RI(IIn), rOut = U.RI(IOut);
  const double lam = LinIpol2(rLev, rOut, rIn, U.UL[IOut], U.UL[IIn]);
  const double lo = std::min(U.UL[IIn], U.UL[IOut]), hi = std::max(U.UL[IIn], U.UL[IOut]);
  if (!(lam >= lo && lam <= hi)) {
    const int32_t nOut = Side == 'R' ? n - IOut : IOut - 1;
    int32_t nIn = 0;
    for (int32_t j = IIn; j - s >= 1 && j - s <= n && U.RI(j - s) < U.RI(j); j -= s) ++nIn;
    // (numbers that are not finite written plainly: the formatters would raise boxes of their own)
    auto fs = [](double X) { return std::isfinite(X) ? FSt(12, 6, X) : ReSt(X); };
    auto ss = [](int N, double X) { return std::isfinite(X) ? ShortSt(N, X) : ReSt(X); };
    WARNAbs("WingPoint(" + side + ") ERROR LAM=" + fs(lam) + " вне пределов UL["_cp +
            IntStr(IIn) + "]=" + fs(U.UL[IIn]) + " и UL["_cp + IntStr(IOut) +
            "]=" + fs(U.UL[IOut]) + " !!!" + "\r\n" + "rLev=" + ss(8, rLev) +
            " между RI["_cp + IntStr(IIn) + "]=" + ss(9, rIn) + " и RI["_cp +
            IntStr(IOut) + "]=" + ss(9, rOut) + "\r\n" +
            "число точек правее пересечения (\"в крыло\")="_cp + IntStr(nOut) + "\r\n" +
            "число точек левее  пересечения (\"в ядро\") ="_cp + IntStr(nIn));
    if (std::isnan(lam)) return -1;  // a point without a number beside the crossing
  }
  return lam;
}

}  // namespace

double WingPoint(TUNNO& U, char Side, int32_t& IOut, int32_t& IIn, double rLev, double LevMin) {
  return WingFrom(U, Side, IOut, IIn, rLev, LevMin, nullptr);
}

double WingPointR(TUNNO& U, int32_t& IOut, int32_t& IIn, double rLev, double LevMin) {
  return WingPoint(U, 'R', IOut, IIn, rLev, LevMin) + U.DLVD;
}
double WingPointL(TUNNO& U, int32_t& IOut, int32_t& IIn, double rLev, double LevMin) {
  return WingPoint(U, 'L', IOut, IIn, rLev, LevMin) + U.DLVD;
}
double WingPointRS(TUNNO& U, double rLev, double LevMin) {
  int32_t o = 0, i = 0;
  return WingPointR(U, o, i, rLev, LevMin);
}
double WingPointLS(TUNNO& U, double rLev, double LevMin) { return U.WingLAt(rLev, LevMin); }

double TUNNO::WingRIdx(int32_t& IOut, int32_t& IIn, double rLev, double LevMin) {
  return WingPoint(*this, 'R', IOut, IIn, rLev, LevMin);
}
double TUNNO::WingLIdx(int32_t& IOut, int32_t& IIn, double rLev, double LevMin) {
  return WingPoint(*this, 'L', IOut, IIn, rLev, LevMin);
}

double TUNNO::WingRAt(double rLev, double LevMin) {
  int32_t o = 0, i = 0;
  return WingPoint(*this, 'R', o, i, rLev, LevMin);
}

namespace {
// The left wing of a half profile: the right one mirrored about the centre point.
double Mirror(const TUNNO& U, double Right) {
  if (U.ChDL == '0') return -Right;
  const int32_t c = U.ILAM > 0 ? U.ILAM : 1;
  return 2 * U.UL[c] - Right;
}
}  // namespace

double TUNNO::WingLAt(double rLev, double LevMin) {
  if (KSym == 1) {
    const double r = WingRAt(rLev, LevMin);
    return r == -1 ? -1 : Mirror(*this, r);
  }
  int32_t o = 0, i = 0;
  return WingPoint(*this, 'L', o, i, rLev, LevMin);
}

double TUNNO::WingRVD(double rLev) {
  const double r = WingRAt(rLev, 0);
  return r == -1 ? -1 : r + DLVD;
}
double TUNNO::WingLVD(double rLev) {
  const double l = WingLAt(rLev, 0);
  return l == -1 ? -1 : l + DLVD;
}

namespace {
// WingsLamAt, telling which wing the search refused.
void WingsAt(TUNNO& U, char ChLev, double dLev, double& Left, double& Right, bool* RefusedL,
             bool* RefusedR) {
  const double rLev = U.RelLevel(ChLev, dLev);
  if (ChanOn(1))
    Sayer->ChanLog(1, "UNNO.WingsLamAt " + U.sULin + " ChDL=" + std::string(1, U.ChDL) +
                          " KSym=" + IntStr(U.KSym) + " ILAM=" + IntStr(U.ILAM) + " ChLev=" +
                          std::string(1, ChLev) + " dLev=" + ESt(3, dLev) + " rLev=" +
                          ESt(5, rLev));
  int32_t o = 0, i = 0;
  Right = WingFrom(U, 'R', o, i, rLev, 0, nullptr, RefusedR);
  if (U.KSym == 1) {
    Left = Mirror(U, Right);
    if (RefusedL && RefusedR) *RefusedL = *RefusedR;
  } else {
    Left = WingFrom(U, 'L', o, i, rLev, 0, nullptr, RefusedL);
  }
}
}  // namespace

void TUNNO::WingsLamAt(char ChLev, double dLev, double& Left, double& Right) {
  WingsAt(*this, ChLev, dLev, Left, Right, nullptr, nullptr);
}

void TUNNO::WingsLamVD(char ChLev, double dLev, double& Left, double& Right) {
  WingsLamAt(ChLev, dLev, Left, Right);
  Left += DLVD;
  Right += DLVD;
}

double TUNNO::WidthAt(char ChLev, double dLev, bool* Found) {
  double l = 0, r = 0;
  bool refL = false, refR = false;
  WingsAt(*this, ChLev, dLev, l, r, &refL, &refR);
  // a missing wing (-1; a half profile mirrors it) gives 0, as the level-curve table has it
  const bool noR = r == -1 || std::isnan(r), noL = KSym != 1 && (l == -1 || std::isnan(l));
  if (Found) {
    *Found = !noR && !noL;
    // the box tells a wing the search refused from one that does not reach the level
    const bool refusedR = noR && refR, refusedL = noL && refL;
    const bool shortR = noR && !refR, shortL = noL && !refL;
    auto wings = [](bool L, bool R, const std::string& Both, const std::string& Right,
                    const std::string& Left) { return L && R ? Both : R ? Right : Left; };
    std::string why;
    if (shortR || shortL)
      why += " не достигнут на "_cp +
             wings(shortL, shortR, "обоих крыльях"_cp, "правом крыле"_cp, "левом крыле"_cp);
    if (refusedR || refusedL)
      why += (why.empty() ? std::string(":") : std::string(";")) + " " +
             wings(refusedL, refusedR, "оба крыла отвергнуты"_cp, "правое крыло отвергнуто"_cp,
                   "левое крыло отвергнуто"_cp) +
             " поиском крыла (глубина профиля НЕ убывает в крыло)"_cp;
    // (a level that is not finite is written plainly: the formatter would raise a box of its own)
    const double lev = (1 - RelLevel(ChLev, dLev)) * 100;
    if (noR || noL)
      WARNAbs("UNNO.WidthAt - уровень d(w)="_cp + (std::isfinite(lev) ? EFSt(4, lev) : ReSt(lev)) + why +
              " " + sULin + " из расчета "_cp + QUEST + " KVari=" + IntStr(KVARI));
  }
  if (r == -1 || (KSym != 1 && l == -1)) return 0;
  return (r - l) * 1000;
}

double TUNNO::BisecAt(char ChLev, double dLev) {
  double l = 0, r = 0;
  WingsLamAt(ChLev, dLev, l, r);
  if (r == -1 || (KSym != 1 && l == -1)) return 0;
  return ((l + DLVD + r + DLVD) / 2 - LAMB) * 1000;
}

void TUNNO::Bisector() {
  if (RStep == 0) RStep = 0.005;
  // a wavelength or a continuum without a number, an intensity of NaN or +Inf draws no level
  // curve and says nothing of it (the table names the value); -Inf is a bottomless depth, told
  bool bad = KCONT != 1 && !std::isfinite(CONT), bottomless = false;
  for (int32_t k = 1; k <= std::min(NDL, NOf(UL)); ++k) bad = bad || !std::isfinite(UL[k]);
  for (int32_t k = 1; k <= NDL; ++k) {
    const double r = RI(k);
    bad = bad || std::isnan(r) || r == HUGE_VAL;
    bottomless = bottomless || r == -HUGE_VAL;
  }
  if (bad && !bottomless) {
    for (TARe* a : {&YInt, &BiSec, &WingL, &WingR, &Width}) TARe().swap(*a);
    return;
  }
  const double d = GetDepth();
  // the levels stop at the deepest one a grid point reaches (the refined bottom may lie below);
  // the continuum's at least (a depth without a number, or below the continuum)
  double lowest = NAN;  // of the points with a number
  for (int32_t k = 1; k <= NDL; ++k) {
    const double r = RI(k);
    if (!std::isnan(r) && !(r >= lowest)) lowest = r;
  }
  const double reach = d < 1 - lowest ? d : 1 - lowest;
  int32_t n = 1;
  if (RStep > 0 && reach >= RStep) {
    // a depth without end, or more levels than the bound, measures nothing
    if (!IntOf(reach / RStep, n) || n > kUnnoMaxLevels) {
      for (TARe* a : {&YInt, &BiSec, &WingL, &WingR, &Width}) TARe().swap(*a);
      WARNAbs("UNNO.Bisector - "_cp +
              (std::isfinite(reach) ? "шаг по уровню даёт уровней больше "_cp + IntStr(kUnnoMaxLevels)
                                    : "глубина профиля бесконечна"_cp) +
              " - бисектор не строится: "_cp + sULin + " из расчета "_cp + QUEST + " KVari=" +
              IntStr(KVARI));
      return;
    }
    ++n;
  }
  while (n > 1 && 1 - (n - 1) * RStep < lowest) --n;
  Size(YInt, n);
  Size(BiSec, n);
  Size(WingL, n);
  Size(WingR, n);
  Size(Width, n);
  // the levels descend: each wing's walk starts where the level above found its crossing
  int32_t fromR = NDL, fromL = 1, o = 0, i = 0;
  auto vd = [&](double w) { return w == -1 ? -1 : w + DLVD; };
  double y = 1;
  for (int32_t k = 1; k <= n; ++k) {
    YInt[k] = y;
    const double r = WingFrom(*this, 'R', o, i, y, 0, &fromR);
    WingR[k] = vd(r);
    WingL[k] = vd(KSym == 1 ? (r == -1 ? -1 : Mirror(*this, r)) : WingFrom(*this, 'L', o, i, y, 0, &fromL));
    if (WingL[k] == -1 || WingR[k] == -1) {
      BiSec[k] = 0;
      Width[k] = 0;
    } else {
      BiSec[k] = (WingL[k] + WingR[k]) / 2;
      Width[k] = WingR[k] - WingL[k];
    }
    // the level of row k from the continuum (no summed rounding)
    y = 1 - k * RStep;
  }
  BisecDone = true;
}

void TUNNO::Bisector9() {
  const double cont = KCONT == 1 ? 1 : CONT;
  if (KSym == 1) Spread();
  // a band left unmeasured (every band of a profile of fewer than three points) reads NaN;
  // CalcBisec9 gives 0 for a profile of more than four turning points (the stored half of a
  // line off its centre, spread, has two dips)
  TBand9 bis, wid, xl, xr;
  for (TBand9* b : {&bis, &wid, &xl, &xr}) b->fill(NAN);
  // a value that is not finite (an intensity, a wavelength, the continuum it is divided by)
  // measures no band (the table names its point)
  bool infinite = !std::isfinite(cont);
  for (int32_t k = 1; k <= std::min(NDL, NOf(UI)); ++k) infinite = infinite || !std::isfinite(UI[k]);
  for (int32_t k = 1; k <= std::min(NDL, NOf(UL)); ++k) infinite = infinite || !std::isfinite(UL[k]);
  if (!infinite && NDL >= 2 && NOf(UL) >= NDL && NOf(UI) >= NDL) {
    // the line centre and the core level go in as copies: CalcBisec9 finds the minimum itself
    // and leaves the profile's own values alone
    double xmin = LamC, ymin = 1 - (DepthOK ? Depth : 0);
    int32_t next = 0;
    CalcBisec9(1, NDL, UL, UI, cont, xmin, ymin, bis, wid, xl, xr, next);
    if (next > 4) {
      bis.fill(NAN);
      wid.fill(NAN);
    }
  }
  for (int k = 1; k <= 9; ++k) {
    Bi9A[k - 1] = bis[k];
    Bi9B[k - 1] = wid[k];
    Bi9C[k - 1] = xl[k];
    Bi9D[k - 1] = xr[k];
  }
  Bi9Done = true;
}

void TUNNO::BisecPoints(double& Mean, double& Deepest, double& Half, double& First, double& MaxB,
                        double& MinB, double& LevMax, double& LevMin, std::array<bool, 8>* Found) {
  Mean = Deepest = Half = First = MaxB = MinB = LevMax = LevMin = 0;
  std::array<bool, 8> found{};
  // level curves never drawn (a row the b job has not measured): no point, and nothing to tell
  if (Found && !BisecDone) {
    *Found = found;
    return;
  }
  // a caller that asks which points were found is told why one was not
  auto of = [&] { return " "_cp + sULin + " из расчета "_cp + QUEST + " KVari=" + IntStr(KVARI); };
  auto none = [&] {
    if (!Found) return;
    *Found = found;
    WARNAbs("UNNO.BisecPoints - нет уровня (с 5-го), на котором найдены оба крыла"_cp + of());
  };
  const int32_t count = std::min({NOf(YInt), NOf(BiSec), NOf(WingL), NOf(WingR)});
  if (count < 1) return none();
  if (!DepthOK) Depth = GetDepth();
  const double h = 1 - Depth / 2;
  auto usable = [&](int32_t k) { return WingL[k] != -1 && WingR[k] != -1; };
  int32_t k0 = 5;
  while (k0 < count && !usable(k0)) ++k0;
  if (k0 >= count) return none();
  // the mean, the first level's point, the extremes and their levels; the deepest and the half
  // depth's point only where a later level counts (and one reaches half the depth)
  found = {true, false, false, true, true, true, true, true};
  MinB = MaxB = First = BiSec[k0];
  LevMin = LevMax = YInt[k0];
  double sum = BiSec[k0], pB = BiSec[k0], pY = 1;
  int32_t n = 1;
  for (int32_t k = k0 + 1; k <= count - 4; ++k) {
    if (!usable(k)) continue;
    const double y = YInt[k];
    if (Half == 0 && y <= h) {
      Half = y == h ? BiSec[k] : pB + (h - pY) / (y - pY) * (BiSec[k] - pB);
      found[2] = true;
    }
    pB = BiSec[k];
    pY = y;
    ++n;
    sum += BiSec[k];
    if (BiSec[k] < MinB) {
      MinB = BiSec[k];
      LevMin = y;
    }
    if (BiSec[k] > MaxB) {
      MaxB = BiSec[k];
      LevMax = y;
    }
    Deepest = BiSec[k];
    found[1] = true;
  }
  Mean = sum / n;
  if (!Found) return;
  *Found = found;
  if (!found[1])
    WARNAbs("UNNO.BisecPoints - ниже первого уровня нет уровней с обоими крыльями"_cp + of());
  else if (!found[2])
    WARNAbs("UNNO.BisecPoints - бисектор не доходит до половины глубины линии"_cp + of());
}
