// The profile record: defaults, allocation, insertion of a wavelength, copies, the full form of
// a half profile and the small texts.
#include "synthesis/profiles/cvUnno.h"

#include <cmath>

#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "models/variator/cvVari.h"
#include "synthesis/cvSynServices.h"

// Keeps one spectral line's profile record consistent while it is filled, grown, copied, spread to
// full form or stripped to intensity. Arrays are 1-based, so storage is NDL + 1 elements, and NDL
// must change in step with the arrays. The state fields steer the work: KL says which arrays
// exist, K4 whether Q, U and V belong to the profile, KSym whether one wing or both are stored. A
// grid prepared with KL = 1 gets its zero Stokes arrays from AllocU, which sets KL to 0. Splines
// describe the arrays they were built on, so clearing, copying and spreading free them first.
TUNNO::~TUNNO() = default;

void TUNNO::SetDefaults() {
  KL = 0;
  KSym = 1;
  StoredHalf = 0;
  ChDL = 'A';
  LAMB = 5000;
  ILAM = 1;
  // Taken at the time of the call: a later change of the current quest does not reach this
  // profile.
  QUEST = Synthesis().Quest();
  KVARI = 1;
  ALG = "NULL";
  KVARISrc = 0;
  URef = nullptr;
  QUESTRef.clear();
  IQRef = 0;
  KVARIRef = 0;
  MJU = 1;
  LGT = -8;
  PART = 1;
  CONT = 1;
  Teff = 273;
  KMJU = 0;
  KLGT = 0;
  KCONT = 0;
  sULin = "FE6302";
  K4 = 0;
  KDif = 0;
  KRef = 0;
  KSNR = 0;
  DLG = DLA = Vma = 0;
  BGau = 0;
  Vma0 = 0;
  DLVD = 0;
  LamSh = LamShA = 0;
  KShift = 0;
  Vma9 = 0;
  dIRef = dIR2 = 0;
  RefFitted = false;
  SPLINE = 0;
  SPLINEB = 0;
  RStep = 0.005;
  BisecDone = false;
  YInt.clear();
  BiSec.clear();
  WingL.clear();
  WingR.clear();
  Width.clear();
  D0 = 0;
  W = 0;
  wL1 = wL2 = 0;
  LamC = 0;
  LCurv = 0;
  LVar = 0;
  Depth = 0;
  LDepth = 0;
  DepthOK = 0;
}

void TUNNO::Clear() {
  FreeSplinesB();
  FreeSplines();
  StoredHalf = 0;
  // The splines are already gone here, but the arrays and texts go only when NDL is not 0, so NDL
  // must still hold the old count on entry.
  if (NDL == 0) return;
  // Swapping with an empty temporary gives the memory back, whereas clear() would normally keep
  // the capacity.
  for (TARe* a : {&UL, &UI, &UQ, &UU, &UV, &UIC, &UQC, &UUC, &UVC, &YInt, &BiSec, &WingL, &WingR,
                  &Width})
    TARe().swap(*a);
  BisecDone = false;
  TAIn().swap(UK);
  TAIn().swap(UNN);
  ALG.clear();
  QUEST.clear();
  sULin.clear();
  QUESTRef.clear();
  URef = nullptr;
  IQRef = 0;
  KVARIRef = 0;
  KVARISrc = 0;
  DLG = DLA = Vma = 0;
  NDL = 0;
}

void TUNNO::SetNDL(int32_t N) {
  NDL = N;
  // The extra element is the unused 0. A negative N sizes the arrays as for 0, one element each,
  // though NDL keeps the negative value.
  const size_t n = static_cast<size_t>(N < 0 ? 0 : N) + 1;
  UK.resize(n, 0);
  UNN.resize(n, 0);
  for (TARe* a : {&UL, &UI, &UQ, &UU, &UV}) a->resize(n, 0.0);
}

void TUNNO::AllocAll(int32_t N) {
  SetNDL(N);
  for (int32_t i = 1; i <= N; ++i) {
    UK[i] = 0;
    UNN[i] = i;
  }
}

void TUNNO::Reset(int32_t N) {
  Clear();
  AllocAll(N);
}

void TUNNO::ClearStokes() {
  for (TARe* a : {&UI, &UQ, &UU, &UV}) TARe().swap(*a);
  // CONT belonged to the divided arrays. If KCONT stayed 1, Rel would take later undivided values
  // for relative ones and return them unchanged.
  if (KCONT != 0) {
    CONT = 0;
    KCONT = 0;
  }
  KL = 1;
}

void TUNNO::AllocU() {
  // Unless only wavelengths are present, the old Stokes arrays go first. For an intensity-only
  // profile this is what leaves Q, U and V empty, since they are refilled below only for K4 0 or
  // 4.
  if (KL != 1) ClearStokes();
  const size_t n = static_cast<size_t>(NDL < 0 ? 0 : NDL) + 1;
  UK.assign(n, 0);
  UNN.assign(n, 0);
  for (int32_t i = 1; i <= NDL; ++i) UNN[i] = i;
  UI.assign(n, 0.0);
  if (K4 == 0 || K4 == 4)
    for (TARe* a : {&UQ, &UU, &UV}) a->assign(n, 0.0);
  KL = 0;
}

// Needs UL[1..NDL] in ascending order. The search stops at the first point not below Lambda: on a
// grid 1, 2, 4 the value 3 gives Index 3, and 5 gives Index 4, one past the end. Equality is
// exact, without tolerance.
bool TUNNO::InsertLam(int32_t& Index, double Lambda) {
  int32_t i = 1;
  if (NDL >= 1 && Lambda < UL[1]) {
    i = 1;
  } else {
    while (i <= NDL && Lambda > UL[i]) ++i;
    if (i <= NDL && Lambda == UL[i]) {
      Index = i;
      return false;
    }
  }
  Index = i;
  auto insRe = [&](TARe& a, double v) {
    // An absent or short array is first padded with zeros to NDL + 1 elements, so position i, at
    // most NDL + 1, is valid for the insertion.
    if (a.size() < static_cast<size_t>(NDL) + 1) a.resize(static_cast<size_t>(NDL) + 1, 0.0);
    a.insert(a.begin() + i, v);
  };
  auto insIn = [&](TAIn& a, int32_t v) {
    if (a.size() < static_cast<size_t>(NDL) + 1) a.resize(static_cast<size_t>(NDL) + 1, 0);
    a.insert(a.begin() + i, v);
  };
  insRe(UL, Lambda);
  // The reference index follows its point: with ILAM 3, an insertion at 3 makes it 4. ILAM 0
  // (none) is never moved, as i is at least 1.
  if (i <= ILAM) ++ILAM;
  insIn(UK, 0);
  // The number tells the order of arrival, not the position: inserting at 2 into points numbered
  // 1, 2, 3 gives 1, 4, 2, 3.
  insIn(UNN, NDL + 1);
  insRe(UI, 0);
  if (K4 == 0 || K4 == 4) {
    insRe(UQ, 0);
    insRe(UU, 0);
    insRe(UV, 0);
  }
  // Raised last, because the insertions above size the arrays and number the point by the old
  // count.
  ++NDL;
  return true;
}

void TUNNO::CopyFrom(const TUNNO& S) {
  Clear();
  NDL = S.NDL;
  UL = S.UL;
  UI = S.UI;
  UQ = S.UQ;
  UU = S.UU;
  UV = S.UV;
  KL = S.KL;
  KSym = S.KSym;
  ChDL = S.ChDL;
  LAMB = S.LAMB;
  DLVD = S.DLVD;
  ILAM = S.ILAM;
  ALG = S.ALG;
  QUEST = S.QUEST;
  IQ = S.IQ;
  KVARI = S.KVARI;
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
  // Only the pointer is copied: both profiles then refer to the same reference and neither owns
  // it.
  URef = S.URef;
  KShift = S.KShift;
  LamShA = S.LamShA;
  Vma9 = S.Vma9;
  dIRef = S.dIRef;
  dIR2 = S.dIR2;
  RefFitted = S.RefFitted;
  StoredHalf = S.StoredHalf;
  // the line Id and the comparison references: a copy filed without them has no line
  sULin = S.sULin;
  sObs = S.sObs;
  QUESTRef = S.QUESTRef;
  IQRef = S.IQRef;
  KVARIRef = S.KVARIRef;
  sIdRef = S.sIdRef;
}

void TUNNO::CopyWhole(const TUNNO& S) {
  if (&S == this) return;
  FreeSplines();
  FreeSplinesB();
  NDL = S.NDL;
  KL = S.KL;
  KSym = S.KSym;
  ChDL = S.ChDL;
  LAMB = S.LAMB;
  ILAM = S.ILAM;
  StoredHalf = S.StoredHalf;
  QUEST = S.QUEST;
  IQ = S.IQ;
  KVARI = S.KVARI;
  ALG = S.ALG;
  KVARISrc = S.KVARISrc;
  sObs = S.sObs;
  QUESTRef = S.QUESTRef;
  IQRef = S.IQRef;
  KVARIRef = S.KVARIRef;
  sIdRef = S.sIdRef;
  MJU = S.MJU;
  LGT = S.LGT;
  PART = S.PART;
  CONT = S.CONT;
  Teff = S.Teff;
  KMJU = S.KMJU;
  KLGT = S.KLGT;
  KCONT = S.KCONT;
  sULin = S.sULin;
  K4 = S.K4;
  KDif = S.KDif;
  KRef = S.KRef;
  KSNR = S.KSNR;
  UK = S.UK;
  UNN = S.UNN;
  UL = S.UL;
  UI = S.UI;
  UQ = S.UQ;
  UU = S.UU;
  UV = S.UV;
  UIB = S.UIB;
  UQB = S.UQB;
  UUB = S.UUB;
  UVB = S.UVB;
  UIC = S.UIC;
  UQC = S.UQC;
  UUC = S.UUC;
  UVC = S.UVC;
  VmaCur = S.VmaCur;
  dIdL = S.dIdL;
  LdIdL = S.LdIdL;
  KDer = S.KDer;
  DLG = S.DLG;
  DLA = S.DLA;
  Vma = S.Vma;
  BGau = S.BGau;
  Vma0 = S.Vma0;
  DLVD = S.DLVD;
  LamSh = S.LamSh;
  LamShA = S.LamShA;
  KShift = S.KShift;
  Vma9 = S.Vma9;
  dIRef = S.dIRef;
  dIR2 = S.dIR2;
  RefFitted = S.RefFitted;
  RStep = S.RStep;
  YInt = S.YInt;
  BiSec = S.BiSec;
  WingL = S.WingL;
  WingR = S.WingR;
  Width = S.Width;
  BisecDone = S.BisecDone;
  Bi9A = S.Bi9A;
  Bi9B = S.Bi9B;
  Bi9C = S.Bi9C;
  Bi9D = S.Bi9D;
  Bi9Done = S.Bi9Done;
  CogB = S.CogB;
  CogV = S.CogV;
  B06 = S.B06;
  B94 = S.B94;
  CoreB = S.CoreB;
  CogBFound = S.CogBFound;
  B06Found = S.B06Found;
  B94Found = S.B94Found;
  CoreBFound = S.CoreBFound;
  D0 = S.D0;
  W = S.W;
  wL1 = S.wL1;
  wL2 = S.wL2;
  LamC = S.LamC;
  LCurv = S.LCurv;
  LVar = S.LVar;
  DCut = S.DCut;
  Depth = S.Depth;
  LDepth = S.LDepth;
  DepthOK = S.DepthOK;
  IDepth = S.IDepth;
  MonoRuns = S.MonoRuns;
}

void TUNNO::MakeFull() {
  if (KSym == 2) return;
  // an undefined symmetry (or no points) has nothing to mirror: the points stay
  if (KSym != 1 || NDL < 1) {
    // StoredHalf is left alone, since nothing was mirrored.
    KSym = 2;
    return;
  }
  FreeSplines();
  FreeSplinesB();
  TARe a;
  FullGrid(a);
  UL = std::move(a);
  GetU('I', a);
  UI = std::move(a);
  // The saved unblurred arrays must be spread as well, or their length would no longer match the
  // grid.
  const bool blurred = !UIB.empty();
  if (blurred) {
    GetU0('I', a);
    UIB = std::move(a);
  }
  if (K4 == 0 || K4 == 4) {
    GetU('Q', a);
    UQ = std::move(a);
    GetU('U', a);
    UU = std::move(a);
    GetU('V', a);
    UV = std::move(a);
    if (blurred) {
      GetU0('Q', a);
      UQB = std::move(a);
      GetU0('U', a);
      UUB = std::move(a);
      GetU0('V', a);
      UVB = std::move(a);
    }
  }
  SpreadBlurred();
  SpreadIdx();  // the per-point flags and numbers keep NDL + 1 elements
  // Must precede the change of NDL, which SpreadIndex reads. With NDL 5 the centre, point 1,
  // becomes 5; NDL then becomes 9, whose middle (9 + 1) / 2 is again 5.
  ILAM = SpreadIndex(ILAM);
  NDL = 2 * NDL - 1;
  KSym = 2;
  StoredHalf = 1;
}

bool TUNNO::CheckKVARI(const std::string& Caption, const TVARIATOR& Vari) const {
  if (Vari.NK >= KVARI) return true;
  WARNAbs("ERR " + Caption + " VARIQuest=<" + Vari.QUEST + "." + IntStr(Vari.IQ) + ">" +
          " № комбинации UNNO.KVARI="_cp + IntStr(KVARI) +
          " > числа комбинаций VARI.NK = "_cp + IntStr(Vari.NK) + "\r\n" +
          "Общее число параметров = "_cp + IntStr(Vari.Count()));
  return false;
}

void TUNNO::SetWLimits(TVARIATOR& Vari) { SetWLimits(Vari.GetR("#wL1", 0), Vari.GetR("#wL2", 0)); }

void TUNNO::SetWLimits(double A, double B) {
  // B alone decides how both limits are read, so LAMB must be set before. With LAMB 5000, the pair
  // 4999, 5001 is stored as given, while -200, 200 becomes 4999.8 and 5000.2.
  if (B > LAMB) {
    wL1 = A;
    wL2 = B;
    return;
  }
  wL1 = WLimitLam(false, A);
  wL2 = WLimitLam(true, B);
}

bool TUNNO::PolarZero() const {
  if (K4 == 1 || NDL < 1) return true;
  for (int32_t i = 1; i <= NDL; ++i) {
    // A missing or short array counts as zero beyond its end. The stored arrays are tested, not
    // the copies blurred at VmaCur.
    if (i < static_cast<int32_t>(UQ.size()) && UQ[i] != 0) return false;
    if (i < static_cast<int32_t>(UV.size()) && UV[i] != 0) return false;
    if (i < static_cast<int32_t>(UU.size()) && UU[i] != 0) return false;
  }
  return true;
}

void TUNNO::DropQUV() {
  // While VmaCur is not 0 the current set is read from these copies, so they must go too, or the
  // polarisation would still be found there.
  if (VmaCur != 0)
    for (TARe* a : {&UQC, &UUC, &UVC}) TARe().swap(*a);
  for (TARe* a : {&UQ, &UU, &UV}) TARe().swap(*a);
  K4 = 1;
}

std::string TUNNO::QuestIQStr() const { return QUEST + "." + IntStr(IQ); }

std::string TUNNO::HeadLine() const {
  return "Q=" + QUEST + " IQ=" + ZeroPad(IQ, 3) + " KV=" + ZeroPad(KVARI, 3) +
         " LI=" + PadRight(sULin, 9) + " K4=" + IntStr(K4) + " Sym=" + IntStr(KSym) + " " +
         (ChDL == 'A' ? "Abs" : "Rel") + " NDL=" + IntStr(NDL) + " CONT " +
         (KCONT == 1 ? "/" : "*") + " " + EWSt(11, CONT);
}

std::string TUNNO::ULText() const {
  std::string s;
  // The size check ends the text early when UL holds fewer points than NDL says.
  for (int32_t i = 1; i <= NDL && i < static_cast<int32_t>(UL.size()); ++i) {
    if (i > 1) s += ' ';
    s += FDecSt(4, UL[i]);
  }
  return s;
}
