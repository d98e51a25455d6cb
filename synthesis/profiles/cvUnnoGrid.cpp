// Wavelength grids of a profile and their scales (absolute wavelengths or offsets from the line),
// copies and current sets smoothed by a Gaussian, the shift against a reference profile and the
// length of the intensity curve.
#include <cmath>

#include "foundation/cvLit.h"
#include "foundation/cvPhys.h"
#include "foundation/cvSL.h"
#include "foundation/cvStrList.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "synthesis/cvSynServices.h"
#include "synthesis/profiles/cvUnno.h"

namespace {

std::string Who(const TUNNO& U) { return "QUEST=" + U.QUEST + " sULin=" + U.sULin; }

}  // namespace

// ---- grids ----

void TUNNO::SetUL(const TARe& L, double Lam0, bool DoSpread) {
  // Takes either absolute wavelengths or offsets in mA and stores absolute ones. A grid that
  // starts at offset 0 is a half profile, which may be mirrored here into a full one.
  Clear();
  if (L.empty()) ErrAbs("UNNO.SetUL: входной массив длин волн NOT ASSIGNED!"_cp);
  // An array that holds only the unused slot 0 is not empty() but still has no points, hence the
  // second test.
  const int32_t n = NOf(L);
  if (n < 1) ErrAbs("UNNO.SetUL: входной массив длин волн НЕ ЗАПОЛНЕН (размер=0)!"_cp);
  // Strict growth is required, so equal neighbours are refused; the negated comparison also
  // catches NaN.
  for (int32_t i = 2; i <= n; ++i)
    if (!(L[i] > L[i - 1]))
      ErrAbs("UNNO.SetUL: Нарушение порядка длин волн в массиве "_cp + "\r\n" + AReToStr(L, 6));
  // The first value decides the scale for the whole array: 6302.5 means absolute wavelengths,
  // while 0 or -300 means offsets in mA. Offsets therefore have to start below 1000.
  const bool absolute = L[1] >= 1000;
  ILAM = -1;
  for (int32_t i = 1; i <= n; ++i)
    if (absolute ? L[i] == Lam0 : L[i] == 0) ILAM = i;
  KL = 1;
  // A first value of 0 means only the red half is given (KSym 1). Absolute wavelengths never start
  // at 0, so they always count as full.
  KSym = L[1] != 0 ? 2 : 1;
  // a depth-dependent velocity breaks the symmetry of a half grid
  const bool spread =
      KSym != 2 && (DoSpread || (KSym == 1 && !Synthesis().Calc.ConstantVelocity()));
  // The centre point is shared by both halves, so 3 given points become 5, not 6.
  NDL = spread ? 2 * n - 1 : n;
  LAMB = Lam0;
  ChDL = 'A';
  KShift = 0;
  DLVD = 0;
  UL.assign(static_cast<size_t>(NDL) + 1, 0.0);
  if (absolute) {
    for (int32_t i = 1; i <= n; ++i) UL[i] = L[i];
  } else if (spread) {
    // The centre goes to index n and the offsets are laid out on both sides of it. With Lam0 =
    // 5000 and offsets 0, 10, 20 the grid is 4999.98, 4999.99, 5000, 5000.01, 5000.02, still in
    // rising order.
    UL[n] = Lam0 + L[1] / 1000;
    for (int32_t i = 2; i <= n; ++i) {
      UL[n + i - 1] = Lam0 + L[i] / 1000;
      UL[n - i + 1] = Lam0 - L[i] / 1000;
    }
  } else {
    for (int32_t i = 1; i <= n; ++i) UL[i] = Lam0 + L[i] / 1000;
  }
}

// Lays N evenly spaced points from LamL to LamR; note that the right limit comes before the left
// in the arguments. A negative N counts as 0 and leaves no grid.
void TUNNO::SetULEqd(int32_t N, double Lam0, double LamR, double LamL) {
  Clear();
  KL = 1;
  ChDL = 'A';
  KShift = 0;
  DLVD = 0;
  NDL = N < 0 ? 0 : N;
  if (NDL == 0) return;
  KSym = 2;
  LAMB = Lam0;
  UL.assign(static_cast<size_t>(NDL) + 1, 0.0);
  // A single point has no step, and the formula below would divide by NDL - 1 = 0.
  if (NDL < 2) {
    UL[1] = Lam0;
    ILAM = 1;
    return;
  }
  // Both ends are included: 5 points from 6000 to 6001 are 0.25 apart.
  for (int32_t i = 1; i <= NDL; ++i) UL[i] = LamL + (i - 1) * (LamR - LamL) / (NDL - 1);
  // A line outside the window moves LAMB to the nearer end. For one inside, ILAM is the closest
  // point, the redder one on a tie, and LAMB stays at Lam0 even if no point falls on it; LambToRel
  // refuses such a grid when the gap exceeds 1e-6.
  if (LamL > Lam0) {
    LAMB = LamL;
    ILAM = 1;
  } else if (LamR < Lam0) {
    LAMB = LamR;
    ILAM = NDL;
  } else {
    ILAM = 1;
    for (int32_t i = 2; i <= NDL; ++i)
      if (std::fabs(UL[i] - Lam0) <= std::fabs(UL[ILAM] - Lam0)) ILAM = i;
  }
}

// Lays a half grid of N even steps' ends from the line centre to DLK mA on the red side. The
// arguments are checked before Clear, so the checks run on the profile as it was.
void TUNNO::PureUL(int32_t N, double ADLVD, double Lam0, double DLK, double DL0) {
  if (DL0 != 0)
    ErrAbs("UNNO.PureUL для sULin="_cp + sULin + "\n\r" +
           "При DL0ma<>0 должен формироваться с начальной DL = 0!!!"_cp);
  if (!(Lam0 > 1000))
    ErrAbs("UNNO.PureUL sULin=" + sULin + "\n\r" +
           " Необходимо определить центральную длину волны Lam0="_cp + FSt(1, 1, Lam0) +
           ". Она должна быть > 1000А !!!"_cp);
  Clear();
  KL = 1;
  ChDL = 'A';
  KShift = 0;
  DLVD = 0;
  NDL = N < 0 ? 0 : N;
  if (NDL == 0) return;
  KSym = 1;
  LAMB = Lam0;
  DLVD = ADLVD;
  ILAM = 1;
  // The link to a reference profile and the shift measured against it belonged to the old grid and
  // are dropped.
  URef = nullptr;
  LamSh = LamShA = 0;
  KShift = 0;
  Vma9 = dIRef = dIR2 = 0;
  RefFitted = false;
  UL.assign(static_cast<size_t>(NDL) + 1, 0.0);
  if (NDL < 2) {
    UL[1] = LAMB;
    return;
  }
  // DLK is in mA and the grid in angstroms: 5 points up to DLK = 400 lie at Lam0 + 0, 0.1, 0.2,
  // 0.3 and 0.4.
  for (int32_t i = 1; i <= NDL; ++i)
    UL[i] = LAMB + DL0 / 1000 + (i - 1) * (DLK - DL0) / (NDL - 1) / 1000;
}

// ---- scales ----

void TUNNO::LambToAbs() {
  if (KL == 2) {
    WARN("UNNO преобразование Rel_LAMB -> Abs_LAMB для KL=2 пока не предусмотрено"_cp);
    return;
  }
  if (ChDL == 'A') return;
  WARN("UNNO.LambToAbs вариант ChDL=<"_cp + std::string(1, ChDL) + "> Устарел!!!"_cp);
  if (UL.empty() || NDL < 1) {
    WARN("UNNO.LambToAbs ERR: UL Not Assigned!\r\nQUEST=" + QUEST + "." + IntStr(IQ) +
         " LIN=" + sULin);
    return;
  }
  // A reference point that is not at offset 0 is only reported; the conversion still goes ahead.
  if (ILAM >= 1 && ILAM <= NDL && std::fabs(UL[ILAM]) > 1e-8)
    WARN("UNNO.LambToAbs ILAM=" + IntStr(ILAM) + " UL[" + IntStr(ILAM) +
         "] =" + FSt(8, 3, UL[ILAM]) + " = " + ESt(5, UL[ILAM]) + " <> 0");
  if (DLVD == 0) {
    for (int32_t i = 1; i <= NDL; ++i) UL[i] = LAMB + UL[i];
  } else {
    // Adding DLVD moves the grid's centre away from LAMB, so a half profile has to be spread while
    // it is still in offsets. The loop reads NDL after that call.
    MakeFull();
    for (int32_t i = 1; i <= NDL; ++i) UL[i] = LAMB + DLVD + UL[i];
    // The displacement is now contained in UL; keeping it here as well would count it twice.
    DLVD = 0;
  }
  ChDL = 'A';
  // Splines belong to the axis they were built on, so a change of scale discards them, for the
  // smoothed copies too.
  FreeSplines();
  FreeSplinesB();
}

void TUNNO::LambToRel() {
  // Each refusal returns before UL is touched and leaves ChDL as it was, whereas the warnings at
  // the end come after the grid has been converted. ChDL tells the two outcomes apart.
  if (KL == 2) {
    WARN("UNNO преобразование Abs_LAMB -> Rel_LAMB для KL=2 пока не предусмотрено"_cp);
    return;
  }
  if (ChDL == '0') return;
  const bool okIdx = ILAM >= 1 && ILAM <= NDL && ILAM < static_cast<int32_t>(UL.size());
  // A missing LAMB is taken from the reference point, which is possible only if ILAM points into
  // the grid.
  if (LAMB == 0) {
    if (ILAM == 0 || !okIdx) {
      WARN("UNNO.LambToRel дл.волны LAMB не задана!\r\n"_cp + Who(*this));
      return;
    }
    LAMB = UL[ILAM];
  }
  if (ILAM < 1 && DLVD != 0) {
    WARN("UNNO.LambToRel задана ненулевая DLVD0 = "_cp + ESt(4, DLVD) + " при ILAM = 0"_cp +
         "\r\n" + Who(*this));
    return;
  }
  // The reference point must lie at LAMB + DLVD within 1e-6, or the offsets would be counted from
  // a different place than ILAM says.
  if (okIdx && std::fabs(LAMB + DLVD - UL[ILAM]) > 1e-6) {
    WARN("UNNO.LambToRel дл.волны опорной точки UL["_cp + IntStr(ILAM) + "]=" +
         ShortSt(10, UL[ILAM]) + " <> дл.волны линии LAMB="_cp + ShortSt(10, LAMB) +
         "+ DLVD=" + ShortSt(10, DLVD) + "=" + ShortSt(10, LAMB + DLVD) + " !!!" + "\r\n" +
         Who(*this));
    return;
  }
  for (int32_t i = 1; i <= NDL && i < static_cast<int32_t>(UL.size()); ++i)
    UL[i] = UL[i] - LAMB - DLVD;
  // The search runs only for ILAM = 0. The -1 that SetUL stores for a line absent from the grid is
  // left alone and ends in the range warning below.
  if (ILAM == 0)
    for (int32_t i = 1; i <= NDL && ILAM == 0; ++i)
      if (std::fabs(UL[i]) < 1e-7) ILAM = i;
  DLVD = 0;
  ChDL = '0';
  FreeSplines();
  FreeSplinesB();
  if (ILAM == 0) {
    WARN("UNNO.LambToRel не найдена точка на профиле, соответствующая опорной длине волны LAMB="_cp +
         ReSt(LAMB) + " !!!" + "\r\n" + Who(*this));
  } else if (ILAM < 1 || ILAM > NDL) {
    WARN("UNNO.LambToRel ILAM = " + IntStr(ILAM) + " NDL=" + IntStr(NDL) + "\r\n" + Who(*this));
  } else if (std::fabs(UL[ILAM]) > 1e-7) {
    WARN("UNNO.LambToRel LAMB =" + FSt(9, 4, LAMB) + " UL[" + IntStr(ILAM) +
         "]=" + ESt(8, UL[ILAM]) + " <> 0" + "\r\n" + Who(*this));
  }
}

// ---- smoothing ----

// SI..SV smoothed with the Gauss width WmA (mA) over this profile's grid: the intensity as a
// depression below the continuum level, V as odd about the line centre; a half profile with its
// mirror image (over offsets from the line while it is smoothed).
void TUNNO::SmoothStokes(const TARe& SI, const TARe& SQ, const TARe& SU, const TARe& SV,
                         double WmA, TARe& RI_, TARe& RQ, TARe& RU, TARe& RV) {
  WARNAbs("БЛУРРИНГ НАДО ПЕРЕДЕЛЫВАТЬ!"_cp);
  const bool half = KSym == 1;
  if (half) LambToRel();
  const double w = WmA / 1000;
  // The smoothing needs the continuum level in the units of SI: 1 for a divided profile, CONT
  // otherwise.
  const double c = KCONT == 1 ? 1 : CONT;
  GAUSSBLURING(NDL, UL, SI, w, RI_, KSym, true, false, c);
  if (K4 == 1) {
    // With intensity alone the other three arrays are passed through unsmoothed.
    RQ = SQ;
    RU = SU;
    RV = SV;
  } else {
    GAUSSBLURING(NDL, UL, SQ, w, RQ, KSym, false, false, c);
    GAUSSBLURING(NDL, UL, SU, w, RU, KSym, false, false, c);
    GAUSSBLURING(NDL, UL, SV, w, RV, KSym, false, true, c);
  }
  // A half profile is therefore left on the absolute scale, even if it came in as offsets.
  if (half) LambToAbs();
}

// S must be another profile, because Clear runs before S is read. The grid, symmetry, continuum
// and K4 are copied before the smoothing, which reads them from this profile and not from S.
void TUNNO::CloneBlurMA(const TUNNO& S, int32_t AIQ, double WmA) {
  Clear();
  ALG = "BLUR_mA";
  // The width is recorded in one unit only: BGau here, Vma0 in CloneBlurKM.
  BGau = WmA;
  Vma0 = 0;
  QUEST = S.QUEST;
  KVARI = S.KVARI;
  NDL = S.NDL;
  UL = S.UL;
  KL = S.KL;
  KSym = S.KSym;
  StoredHalf = S.StoredHalf;
  ChDL = S.ChDL;
  LAMB = S.LAMB;
  DLVD = S.DLVD;
  ILAM = S.ILAM;
  sULin = S.sULin;
  CONT = S.CONT;
  Teff = S.Teff;
  LGT = S.LGT;
  MJU = S.MJU;
  PART = S.PART;
  KCONT = S.KCONT;
  KLGT = S.KLGT;
  KMJU = S.KMJU;
  K4 = S.K4;
  KDif = S.KDif;
  URef = S.URef;
  KShift = S.KShift;
  LamSh = S.LamSh;
  LamShA = S.LamShA;
  IQ = AIQ;
  KVARISrc = S.KVARI;
  Vma9 = dIRef = dIR2 = 0;
  RefFitted = false;
  UK = S.UK;
  UNN = S.UNN;
  SmoothStokes(S.UI, S.UQ, S.UU, S.UV, WmA, UI, UQ, UU, UV);
}

void TUNNO::CloneBlurKM(const TUNNO& S, int32_t AIQ, double AVma) {
  // The velocity becomes a width through the line's wavelength, so LAMB is needed: 3 km/s at 6000
  // A is about 60 mA.
  if (S.LAMB == 0) ErrAbs("UNNO[" + IntStr(S.KVARI) + "].CloneBlurKM LAMB=0");
  CloneBlurMA(S, AIQ, DopplerShift(S.LAMB, AVma));
  // Set after CloneBlurMA, which has just written its own mA labels into these fields.
  ALG = "BLUR_km";
  BGau = 0;
  Vma0 = AVma;
}

void TUNNO::FillBlur(double WmA) {
  // A width of 0 removes the smoothed copies; the swap also gives their memory back.
  if (WmA == 0) {
    FreeSplinesB();
    for (TARe* a : {&UIC, &UQC, &UUC, &UVC}) TARe().swap(*a);
    VmaCur = 0;
    return;
  }
  // The width is remembered as a velocity, and a relative change under 1e-7 keeps the copies. New
  // values in UI at an unchanged size go unnoticed here, so RefreshCurBlur has to be called after
  // them.
  const double v = ShiftToVel(WmA, LAMB);
  // the same width over arrays the copies were made from
  if (std::fabs((v - VmaCur) / v) < 1e-7 && UIC.size() == UI.size()) return;
  FreeSplinesB();
  VmaCur = v;
  TARe i, q, u, w;
  SmoothStokes(UI, UQ, UU, UV, WmA, i, q, u, w);
  UIC = std::move(i);
  UQC = std::move(q);
  UUC = std::move(u);
  UVC = std::move(w);
}

void TUNNO::FillBlurKM(double AVma) {
  if (LAMB == 0) ErrAbs("UNNO[" + IntStr(KVARI) + "].FillBlurKM LAMB=0");
  // Zero is passed on as it is, since for FillBlur it means dropping the copies.
  FillBlur(AVma == 0 ? 0 : DopplerShift(LAMB, AVma));
}

void TUNNO::RefreshCurBlur() {
  if (VmaCur == 0) return;
  const double v = VmaCur;
  // Clearing VmaCur makes FillBlur's comparison give |v - 0| / v = 1, so the copies are rebuilt
  // although the width is the same.
  VmaCur = 0;
  // without a line wavelength no width can be had again: the copies go
  if (LAMB == 0)
    FillBlur(0);
  else
    FillBlurKM(v);
}

// ---- shift and curve length ----

void TUNNO::CalcLambShift(TUNNO* R) {
  // KShift stays 0 on every early return and becomes 1 only once LamShA is set, so it tells
  // whether the shift is valid.
  KShift = 0;
  const std::string head = "UNNO.CalcLambShift QUEST=" + QUEST;
  if (!R) return WARN(head + " URef0 Not Assigned!");
  if (R->LAMB == 0) return WARN(head + " URef0.LAMB = 0!");
  if (R->KL != 0) return WARN(head + " URef0.KL = " + IntStr(R->KL) + ", а должен быть 0!"_cp);
  if (R->NDL == 0) return WARN(head + " URef0.NDL = 0 - векторы не заполнены!"_cp);
  if (R->KCONT != 1)
    return WARN(head + " LIN=" + R->sULin + " URef0 профиль не поделен на континуум!"_cp);
  // This profile is divided here if needed, while an undivided reference is refused above.
  if (KCONT != 1) DivCont();
  if (R->sULin != sULin)
    WARN(head + " URef0.sULin=[" + R->sULin + "] <> Self.sULin=[" + sULin + "] !");
  if (R->MJU != MJU)
    WARN(head + " refQUEST=" + R->QUEST + " LIN=" + sULin + " URef0.Mju=" + FSt(5, 3, R->MJU) +
         " <> Self.Mju=" + FSt(5, 3, MJU) + " !");
  // Only the pointer is kept, so R has to outlive its use through URef.
  URef = R;
  // the centre of each line's depression (the area under I would give the middle of the grid)
  auto centre = [&](const TUNNO& U) {
    TARe x, y;
    U.GetAbsLamFull(x);
    U.CopyUFull('I', y);
    const int32_t n = std::min(NOf(x), NOf(y));
    for (int32_t k = 1; k <= n; ++k) y[k] = 1 - U.Rel(y[k]);
    bool stored = false;
    double c = DepressionCentre(x, y, n, stored);
    if (U.ChDL == '0') {
      WARN("UNNO.CalcLambShift вариант с ChDL = \"0\" УСТАРЕЛ!!!"_cp);
      if (U.ILAM >= 1 && U.ILAM < static_cast<int32_t>(U.UL.size()))
        c = c + U.LAMB - U.UL[U.ILAM] + U.DLVD;
    }
    return c;
  };
  // Positive when this profile's depression lies to the red of the reference's.
  LamShA = centre(*this) - centre(*R);
  KShift = 1;
}

bool TUNNO::CalcLCurvI() {
  // Comes before NDL is read, so that the length covers both wings.
  MakeFull();
  const TARe& UX = UL;
  const TARe& I = CurI();
  const int32_t n = NDL;
  if (n < 2 || NOf(I) < n || NOf(UX) < n) {
    LCurv = LVar = 0;
    return false;
  }
  const double nrm = KCONT == 1 ? 1 : (CONT != 0 ? 1 / CONT : 1);
  TARe Y(static_cast<size_t>(n) + 1, 0.0);
  for (int32_t i = 1; i <= n; ++i) Y[i] = 1 - I[i] * nrm;
  int32_t a = 1, b = n;
  // Shares of the first and last segments that lie above the cut; 1 means the whole segment.
  double fL = 1, fR = 1;
  TStringList notes;
  if (DCut != 0) {
    const double level = (DepthOK ? Depth : GetDepth()) * DCut;
    // no depth, no level to cut at: nothing lies above it (the crossings would be 0/0)
    const bool noLevel = level == 0 || std::isnan(level);
    if (!noLevel && Y[1] > level) {
      a = 1;
      notes.Add("UNNO.CalcLCurvI WARN нач.уровень d_min="_cp + ShortSt(5, level) +
                " < UX[1]=" + ShortSt(6, Y[1]));
    } else {
      int32_t i = 2;
      while (Y[i] < level && i < n) ++i;
      if (i == n || noLevel) {
        LCurv = LVar = 0;
        WARN("UNNO.CalcLCurvI WARN весь профиль ниже начального уровеня "_cp + "\r\n" +
             "d_min=" + ShortSt(5, level));
        return false;
      }
      a = i - 1;
      // Linear interpolation of the crossing: a depth rising from 0.02 to 0.06 through level 0.03
      // leaves 0.03 / 0.04 = 0.75 of the segment above it.
      fL = (Y[i] - level) / (Y[i] - Y[i - 1]);
    }
    // Stops at the first return to the level, so a second depression further on is not included.
    int32_t i = a + 1;
    while (Y[i] > level && i < n) ++i;
    if (i == n) {
      b = n;
      notes.Add("UNNO.CalcLCurvI WARN нач.уровень d_min="_cp + ShortSt(5, level) +
                " > UX[NDL]=" + ShortSt(6, Y[n]));
    } else {
      b = i;
      fR = (Y[i - 1] - level) / (Y[i - 1] - Y[i]);
    }
  }
  double len = 0, var = 0;
  // Both axes are scaled by 1000 before they meet: a step of 0.003 A and 0.004 in depth is 3 by 4,
  // adding 5 to the length and 4 to the variation.
  auto seg = [&](double dx, double dy) {
    len += std::sqrt(dx * dx + dy * dy);
    var += std::fabs(dy);
  };
  if (b == a + 1) {
    // one segment cut at both ends
    const double f = fL + fR - 1;
    // The two shares are counted from opposite ends, so their overlap is fL + fR - 1: with fL = 1
    // and fR = 0.6 it is 0.6.
    seg((UX[b] - UX[a]) * f * 1000, (Y[b] - Y[a]) * f * 1000);
  } else {
    seg((UX[a + 1] - UX[a]) * fL * 1000, (Y[a + 1] - Y[a]) * fL * 1000);
    for (int32_t i = a + 2; i <= b - 1; ++i)
      seg((UX[i] - UX[i - 1]) * 1000, (Y[i] - Y[i - 1]) * 1000);
    seg((UX[b] - UX[b - 1]) * fR * 1000, (Y[b - 1] - Y[b]) * fR * 1000);
  }
  LCurv = len;
  LVar = var;
  if (notes.Count() > 0) {
    std::string t;
    for (int k = 0; k < notes.Count(); ++k) t += (k ? "\r\n" : "") + notes[k];
    WARN(t);
  }
  return true;
}
