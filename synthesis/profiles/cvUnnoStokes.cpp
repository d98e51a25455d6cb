// The Stokes arrays of a profile handed out as fresh copies: single components and combinations,
// as stored or in the full form of a half profile; the wavelength arrays; the intensity slope;
// the macroturbulent blur in place; spreading, scaling and division by the continuum.
#include <cmath>

#include "foundation/cvLit.h"
#include "foundation/cvPhys.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "synthesis/cvSynServices.h"
#include "synthesis/profiles/cvUnno.h"

namespace {

// Tells whether points 1 to N can all be read. It is false for N below 1, so an empty profile
// takes the same path as a missing array.
bool Has(const TARe& A, int32_t N) { return N >= 1 && NOf(A) >= N; }

std::string Letter(char L) { return std::string(1, L); }

}  // namespace

// The full form of A[1..NDL] for a half profile (the mirrored wing negated when Negate).
void TUNNO::FullOf(const TARe& A, bool Negate, TARe& Full) const {
  const int32_t n = NDL;
  // An array shorter than the grid, or a grid without points, gives an empty result rather than a
  // partly filled one. Callers can therefore test the result with empty().
  if (n < 1 || NOf(A) < n) {
    Full.clear();
    return;
  }
  // The centre A[1] is shared by both wings, so n points become 2n-1, plus the unused element 0.
  // For n = 3 the order is A3, A2, A1, A2, A3, with the first two negated when Negate is set. The
  // result is built in a local array because callers such as SpreadBlurred pass the same array as
  // source and target.
  TARe f(static_cast<size_t>(2 * n - 1) + 1, 0.0);
  f[n] = A[1];
  for (int32_t i = 2; i <= n; ++i) {
    f[n - 1 + i] = A[i];
    f[n + 1 - i] = Negate ? -A[i] : A[i];
  }
  Full = std::move(f);
}

void TUNNO::FullGrid(TARe& Full) const {
  FullOf(UL, false, Full);
  if (!Full.empty())
    for (int32_t i = 2; i <= NDL; ++i) Full[NDL + 1 - i] = 2 * UL[1] - UL[i];
}

// Computes X + Sign * Y point by point over the stored grid. The two failures differ: with K4 = 1
// it warns and leaves A as it was, while a missing or short array clears A without a warning.
// Caller is used for the warning text, and a 'V' in that name decides which array is reported as
// absent.
void TUNNO::Combine(TARe& A, const TARe& X, const TARe& Y, double Sign, const char* Caller) const {
  if (K4 == 1) {
    WARNAbs("Вызов функции "_cp + Caller + " K4=1 - массив "_cp +
            (std::string(Caller).find('V') != std::string::npos ? "V" : "Q") +
            " не существует!"_cp);
    return;
  }
  const int32_t n = NDL;
  if (!Has(X, n) || !Has(Y, n)) {
    A.clear();
    return;
  }
  TARe r(static_cast<size_t>(n) + 1, 0.0);
  for (int32_t i = 1; i <= n; ++i) r[i] = X[i] + Sign * Y[i];
  A = std::move(r);
}

// These two work on whatever CurI and CurQ select, whereas the M variants below read the
// current-blur copies UIC and UQC directly. All four return the stored form, without mirroring a
// half profile.
void TUNNO::CopyIpQ(TARe& A) const { Combine(A, CurI(), CurQ(), 1, "CopyIpQ"); }
void TUNNO::CopyImQ(TARe& A) const { Combine(A, CurI(), CurQ(), -1, "CopyImQ"); }
void TUNNO::CopyIpQM(TARe& A) const { Combine(A, UIC, UQC, 1, "CopyIpQM"); }
void TUNNO::CopyImQM(TARe& A) const { Combine(A, UIC, UQC, -1, "CopyImQM"); }

// Gives the size of linear polarization, the root of Q squared plus U squared: 0.03 and 0.04 give
// 0.05. The result is never negative, so the signs of Q and U are lost. As in Combine, K4 = 1
// leaves A unchanged.
void TUNNO::CopyQU2(TARe& A) const {
  if (K4 == 1) {
    WARNAbs("Вызов функции CopyQU2 K4=1 - массив Q не существует!"_cp);
    return;
  }
  const TARe &q = CurQ(), &u = CurU();
  if (!Has(q, NDL) || !Has(u, NDL)) {
    A.clear();
    return;
  }
  TARe r(static_cast<size_t>(NDL) + 1, 0.0);
  for (int32_t i = 1; i <= NDL; ++i) r[i] = std::sqrt(q[i] * q[i] + u[i] * u[i]);
  A = std::move(r);
}

void TUNNO::CopyIpQFull(TARe& A) const {
  TARe a;
  Combine(a, CurI(), CurQ(), 1, "CopyIpQ");
  // Combine has already warned in this case but returns nothing, so K4 is tested again here to
  // keep the caller's array from being replaced by the empty local one.
  if (K4 == 1) return;
  if (KSym == 1)
    FullOf(a, false, A);
  else
    A = std::move(a);
}

void TUNNO::CopyImQFull(TARe& A) const {
  TARe a;
  Combine(a, CurI(), CurQ(), -1, "CopyImQ");
  if (K4 == 1) return;
  if (KSym == 1)
    FullOf(a, false, A);
  else
    A = std::move(a);
}

// I + Sign V; for a half profile the full form with I[1] at the centre and I - Sign V on the
// mirrored wing.
static void IpmV(const TUNNO& U, const TARe& I, const TARe& V, double Sign, TARe& A) {
  const int32_t n = U.NDL;
  if (n < 1 || NOf(I) < n || NOf(V) < n) {
    A.clear();
    return;
  }
  if (U.KSym != 1) {
    TARe r(static_cast<size_t>(n) + 1, 0.0);
    for (int32_t i = 1; i <= n; ++i) r[i] = I[i] + Sign * V[i];
    A = std::move(r);
    return;
  }
  // V is odd about the centre, so its sign must flip on the mirrored wing before it is combined
  // with I; mirroring the finished sum would give a wrong left wing. With I = 1, 0.8 and V[2] =
  // 0.1, I+V becomes 0.7, 1, 0.9. V[1] is not used, as an odd function is zero at the centre.
  TARe r(static_cast<size_t>(2 * n - 1) + 1, 0.0);
  r[n] = I[1];
  for (int32_t i = 2; i <= n; ++i) {
    r[n - 1 + i] = I[i] + Sign * V[i];
    r[n + 1 - i] = I[i] - Sign * V[i];
  }
  A = std::move(r);
}

void TUNNO::CopyIpV(TARe& A, bool Blurred) const {
  if (K4 == 1) {
    WARNAbs("Вызов функции CopyIpV K4=1 - массив V не существует!"_cp);
    return;
  }
  IpmV(*this, Blurred ? UIC : UI, Blurred ? UVC : UV, 1, A);
}

void TUNNO::CopyImV(TARe& A, bool Blurred) const {
  if (K4 == 1) {
    WARNAbs("Вызов функции CopyImV K4=1 - массив V не существует!"_cp);
    return;
  }
  IpmV(*this, Blurred ? UIC : UI, Blurred ? UVC : UV, -1, A);
}

// Fills A for a parameter word, matched exactly and with case. The R words copy the stored arrays
// as they are, half form included. An unknown word warns and falls back to I, so the caller still
// gets a usable array.
void TUNNO::CopyUPar(const std::string& Word, TARe& A) {
  if (Word == "RI") A = UI;
  else if (Word == "RQ") A = UQ;
  else if (Word == "RU") A = UU;
  else if (Word == "RV") A = UV;
  else if (Word == "I+Q") CopyIpQ(A);
  else if (Word == "I-Q") CopyImQ(A);
  else if (Word == "I+V") CopyIpVCur(A);
  else if (Word == "I-V") CopyImVCur(A);
  else if (Word == "QU2") CopyQU2(A);
  else {
    WARNAbs("UNNO.CopyUPar(" + Word +
            ") - НЕПОНЯТНЫЙ параметр <> RI RQ RU RV I+Q I+V I-Q I-V !"_cp);
    A = UI;
  }
}

// Takes the same words as CopyUPar but answers from the current-blur copies; the fallback for an
// unknown word is the blurred intensity.
void TUNNO::CopyUParM(const std::string& Word, TARe& A) {
  if (Word == "RI") A = UIC;
  else if (Word == "RQ") A = UQC;
  else if (Word == "RU") A = UUC;
  else if (Word == "RV") A = UVC;
  else if (Word == "I+Q") CopyIpQM(A);
  else if (Word == "I-Q") CopyImQM(A);
  else if (Word == "I+V") CopyIpVM(A);
  else if (Word == "I-V") CopyImVM(A);
  else {
    WARNAbs("UNNO.CopyUParM(" + Word +
            ") - НЕПОНЯТНЫЙ параметр <> RI RQ RU RV I+Q I+V I-Q I-V !"_cp);
    A = UIC;
  }
}

void TUNNO::CopyUParFull(const std::string& Word, TARe& A) {
  TARe a;
  // The word is resolved into a local array that starts empty. A combination that cannot be formed
  // because K4 = 1 therefore ends as an empty result, not as the caller's old data.
  CopyUPar(Word, a);
  if (KSym != 1) {
    A = std::move(a);
    return;
  }
  // Mirroring treats point 1 as the line centre. If ILAM points elsewhere, the full form would be
  // reflected about the wrong point, so a warning is given, but the work goes on.
  if (ILAM != 1)
    WARNAbs("Для функции UNNO.CopyUParFull для симметричного профиля KSym=1\r\n"
            "UL[1] должен строго совпадать с центром линии! А у нас ILAM="_cp +
            IntStr(ILAM) + "\r\n" + "QUEST=" + QUEST + " KVARI=" + IntStr(KVARI) +
            " LIN=" + sULin + " NDL=" + IntStr(NDL) + " KSym=" + IntStr(KSym) + "\r\n" +
            "Тем не менее, продолжим работу!"_cp);
  // "I+V" and "I-V" of a half profile come in full form already; the words are exact (an
  // unknown word gave I, which is mirrored unchanged)
  if (Word != "I+V" && Word != "I-V") FullOf(a, Word == "RV", a);
  // Values not divided by the continuum are weighted by PART, which may be a percentage or a
  // fraction: above 1 it is divided by 100, so 50 gives 0.5, and below 1 it is used directly, so
  // 0.5 stays 0.5. Exactly 1 means no scaling.
  if (KCONT != 1) {
    double f = 1;
    if (PART > 1)
      f = PART / 100;
    else if (PART < 1)
      f = PART;
    if (f != 1)
      for (size_t i = 1; i < a.size(); ++i) a[i] *= f;
  }
  A = std::move(a);
}

void TUNNO::GetU(char L, TARe& A) const {
  const TARe* src = L == 'I' ? &UI : L == 'Q' ? &UQ : L == 'U' ? &UU : L == 'V' ? &UV : nullptr;
  if (K4 == 1 && L != 'I') {
    WARN("UNNO.GetU(\"" + Letter(L) + "\") <> \"I\" (K4=1 !!!)" + "\r\n" + "QUEST=" + QUEST +
         " sULin=" + sULin);
    A.clear();
    return;
  }
  if (!src) {
    A.clear();
    return;
  }
  if (KSym == 1)
    FullOf(*src, L == 'V', A);
  else
    A = *src;
}

// The same as GetU for the arrays saved before blurring. They exist only while a blur is applied,
// so an empty source is reported and gives an empty result.
void TUNNO::GetU0(char L, TARe& A) const {
  const TARe* src =
      L == 'I' ? &UIB : L == 'Q' ? &UQB : L == 'U' ? &UUB : L == 'V' ? &UVB : nullptr;
  if (K4 == 1 && L != 'I') {
    WARN("UNNO.GetU0(\"" + Letter(L) + "\") <> \"I\" (K4=1 !!!)" + "\r\n" + "QUEST=" + QUEST +
         " sULin=" + sULin);
    A.clear();
    return;
  }
  if (!src || src->empty()) {
    WARN("UNNO.GetU0(\"" + Letter(L) + "\") U0 Not Assigned!)" + "\r\n" + "QUEST=" + QUEST +
         " sULin=" + sULin);
    A.clear();
    return;
  }
  if (KSym == 1)
    FullOf(*src, L == 'V', A);
  else
    A = *src;
}

void TUNNO::CopyUFull0(char L, bool Blurred, TARe& A) const {
  if (KSym == 1 && ILAM != 1)
    WARNAbs("Для функции UNNO.CopyUFull для симметричного профиля KSym=1\r\n"
            "UL[1] должен строго совпадать с центром линии! А у нас ILAM="_cp +
            IntStr(ILAM) + "\r\n" + "QUEST=" + QUEST + " KVARI=" + IntStr(KVARI) +
            " LIN=" + sULin + " NDL=" + IntStr(NDL) + " KSym=" + IntStr(KSym) + "\r\n" +
            "Тем не менее, продолжим работу!"_cp);
  // The copies in UIC and its companions belong to the blur VmaCur, so asking for them without a
  // positive VmaCur earns a warning. The method still goes on and returns whatever they hold, or
  // an empty array if they hold nothing.
  if (Blurred && VmaCur <= 0)
    WARNAbs("UNNO.CopyUFull0 - VmaCur не заполнен!\r\nQUEST="_cp + QUEST + " sULin=" + sULin);
  if (K4 == 1 && L != 'I') {
    WARN("UNNO.CopyUFull0(\"" + Letter(L) + "\") <> \"I\" (K4=1 !!!)" + "\r\n" +
         "QUEST=" + QUEST + " sULin=" + sULin);
    A.clear();
    return;
  }
  const TARe* src = nullptr;
  if (Blurred)
    src = L == 'I' ? &UIC : L == 'Q' ? &UQC : L == 'U' ? &UUC : L == 'V' ? &UVC : nullptr;
  else
    src = L == 'I' ? &UI : L == 'Q' ? &UQ : L == 'U' ? &UU : L == 'V' ? &UV : nullptr;
  if (!src || src->empty()) {
    A.clear();
    return;
  }
  if (KSym == 1)
    FullOf(*src, L == 'V', A);
  else
    A = *src;
}

void TUNNO::GetUL(TARe& A) const {
  // The mirroring below works on UL itself and assumes absolute wavelengths, marked by ChDL = 'A'.
  if (ChDL != 'A') ErrAbs("GetUL Алгоритм, когда ChDL <> \"A\" - устарел!"_cp);
  if (KSym != 1) {
    A = UL;
    return;
  }
  if (!Has(UL, NDL)) {
    A.clear();
    return;
  }
  const int32_t n = NDL;
  TARe f(static_cast<size_t>(2 * n - 1) + 1, 0.0);
  f[n] = UL[1];
  for (int32_t i = 2; i <= n; ++i) {
    f[n - 1 + i] = UL[i];
    f[n + 1 - i] = 2 * UL[1] - UL[i];  // as FullGrid: every full form the same grid
  }
  A = std::move(f);
}

void TUNNO::GetULVD(TARe& A) const {
  if (ChDL != 'A') ErrAbs("Алгоритм, когда ChDL <> \"A\" - устарел!"_cp);
  GetUL(A);
  // DLVD shifts the whole grid by one amount, mirrored wing included, so the spacing of the points
  // does not change.
  for (size_t i = 1; i < A.size(); ++i) A[i] += DLVD;
}

void TUNNO::GetAbsLamFull(TARe& A) const {
  if (KSym != 1) {
    A = UL;
    return;
  }
  if (!Has(UL, NDL)) {
    A.clear();
    return;
  }
  const int32_t n = NDL;
  // The centre and the wing come from dl_A rather than directly from UL, and the left wing is the
  // reflection 2c - x: a centre of 5000 and a point at 5000.2 give 4999.8.
  const double c = dl_A(1);
  TARe f(static_cast<size_t>(2 * n - 1) + 1, 0.0);
  f[n] = c;
  for (int32_t i = 2; i <= n; ++i) {
    const double x = dl_A(i);
    f[n - 1 + i] = x;
    f[n + 1 - i] = 2 * c - x;
  }
  A = std::move(f);
}

void TUNNO::GetFullLam(TARe& A) const {
  if (KSym == 1) {
    GetAbsLamFull(A);
    for (size_t i = 1; i < A.size(); ++i) A[i] += DLVD;
  } else {
    A = UL;
  }
  // With channel 28 on, the grid becomes offsets from the chosen zero wavelength: 5000.1 against
  // 5000 gives 0.1. A zero value means there is no reference, and the grid stays absolute.
  if (ChanOn(28)) {
    const double lam0 = ValRealOr0(Synthesis().Lam0ForPu());
    if (lam0 != 0)
      for (size_t i = 1; i < A.size(); ++i) A[i] -= lam0;
  }
}

void TUNNO::GetDLmA(TARe& A) const {
  // A negative NDL is taken as zero. The result then holds just the unused element 0, and the size
  // computation cannot wrap around to a huge number.
  TARe r(static_cast<size_t>(NDL < 0 ? 0 : NDL) + 1, 0.0);
  for (int32_t i = 1; i <= NDL; ++i) r[i] = dl_mA(i);
  A = std::move(r);
}

void TUNNO::GetDerivI(TARe& Slopes, TARe& Mid) {
  // The slopes are computed once and kept; KDer = 1 marks them as ready. ResetDerived sets it back
  // to 0, which makes the next call compute them again from the changed arrays.
  if (KDer != 1) {
    const int32_t n = NDL;
    // n points have n-1 intervals, stored at 1 to n-1, so a size of n with element 0 is enough.
    // Points at 10 and 12 with intensities 1.0 and 0.8 give a midpoint of 11 and a slope of -0.1.
    // Repeated wavelengths give a slope of 0 instead of a division by zero.
    dIdL.assign(static_cast<size_t>(n < 1 ? 1 : n), 0.0);
    LdIdL.assign(dIdL.size(), 0.0);
    for (int32_t i = 1; i <= n - 1 && Has(UL, n) && Has(UI, n); ++i) {
      const double dl = UL[i + 1] - UL[i];
      const double di = UI[i + 1] - UI[i];
      LdIdL[i] = (UL[i + 1] + UL[i]) / 2;
      dIdL[i] = dl == 0 ? 0 : di / dl;
    }
    KDer = 1;
  }
  Slopes = dIdL;
  Mid = LdIdL;
}

void TUNNO::ApplyBlur(double AVma, double ADLA) {
  // Returns to the unblurred arrays first, so a second call replaces the earlier blur instead of
  // adding to it. UnBlur also zeroes Vma and DLA, which is why they are set only at the end.
  UnBlur();
  // the arrays change: the splines and the results made of them go
  FreeSplines();
  ResetDerived();
  // The originals are kept in the B arrays, which serve both as input to the blurring and as the
  // copy UnBlur restores. A non-empty UIB is also the sign that a blur is in force.
  UIB = UI;
  UQB = UQ;
  UUB = UU;
  UVB = UV;
  DLG = DopplerShiftA(LAMB, AVma) + ADLA;
  // The continuum level passed to the blurring must match the scale of the arrays: 1 once they
  // have been divided by the continuum, CONT otherwise.
  const double c = KCONT == 1 ? 1 : CONT;
  GAUSSBLURING(NDL, UL, UIB, DLG, UI, KSym, true, false, c);
  if (K4 == 1) {
    UQ = UQB;
    UU = UUB;
    UV = UVB;
  } else {
    GAUSSBLURING(NDL, UL, UQB, DLG, UQ, KSym, false, false, c);
    GAUSSBLURING(NDL, UL, UUB, DLG, UU, KSym, false, false, c);
    GAUSSBLURING(NDL, UL, UVB, DLG, UV, KSym, false, true, c);
  }
  Vma = AVma;
  DLA = ADLA;
  RefreshCurBlur();
}

void TUNNO::UnBlur() {
  Vma = DLA = DLG = 0;
  // An empty UIB means no blur was applied, so the arrays, splines and derived results are left
  // alone.
  if (UIB.empty()) return;
  FreeSplines();
  ResetDerived();
  UI = std::move(UIB);
  UQ = std::move(UQB);
  UU = std::move(UUB);
  UV = std::move(UVB);
  // A moved-from vector is not guaranteed to be empty, and UIB.empty() is the test for an applied
  // blur, so the arrays are emptied explicitly. The swap with a temporary also releases their
  // memory.
  for (TARe* a : {&UIB, &UQB, &UUB, &UVB}) TARe().swap(*a);
  RefreshCurBlur();
}

// Discards everything measured from the profile arrays, so that later queries do not return
// figures for old values. Splines are not covered; ApplyBlur and UnBlur free them separately. A
// new cached result that depends on UI or its companions needs its reset here.
void TUNNO::ResetDerived() {
  for (TARe* a : {&BiSec, &WingL, &WingR, &Width}) TARe().swap(*a);
  BisecDone = false;
  // the nine-level bisector and the centres-of-gravity fields measured the arrays as they were
  Bi9Done = false;
  CogBFound.fill(false);
  B06Found = B94Found = CoreBFound = false;
  if (KDer == 1) {
    TARe().swap(dIdL);
    TARe().swap(LdIdL);
    KDer = 0;
  }
  D0 = W = LamC = LCurv = LVar = 0;
  Depth = 0;
  DepthOK = 0;
  LamSh = LamShA = 0;
  KShift = 0;
  Vma9 = 0;
  dIRef = dIR2 = 0;
  RefFitted = false;
}

void TUNNO::SpreadIdx() {
  if (KSym != 1 || UNN.size() < 2 || NDL < 1) return;
  const int32_t n = NDL;
  // Indices are mirrored without a sign change, so both wings refer to the same entry: 7, 8, 9
  // becomes 9, 8, 7, 8, 9. An array shorter than the grid is left as it is.
  auto full = [&](TAIn& a) {
    if (NOf(a) < n) return;
    TAIn f(static_cast<size_t>(2 * n - 1) + 1, 0);
    f[n] = a[1];
    for (int32_t i = 2; i <= n; ++i) f[n - 1 + i] = f[n + 1 - i] = a[i];
    a = std::move(f);
  };
  full(UNN);
  full(UK);
}

// Turns a half profile into a full one in place. Splines are freed first because they were built
// on the old grid.
void TUNNO::Spread() {
  if (KSym == 2) return;
  FreeSplines();
  FreeSplinesB();
  // The full grid is built now but stored only at the end. GetU, GetU0, SpreadIdx and
  // SpreadBlurred all rely on the old NDL and KSym, so changing UL, NDL or KSym earlier would make
  // them read past the arrays or skip the mirroring.
  TARe L;
  GetUL(L);
  SpreadIdx();
  TARe a;
  GetU('I', a);
  UI = std::move(a);
  GetU('Q', a);
  UQ = std::move(a);
  GetU('U', a);
  UU = std::move(a);
  GetU('V', a);
  UV = std::move(a);
  GetU0('I', a);
  UIB = std::move(a);
  GetU0('Q', a);
  UQB = std::move(a);
  GetU0('U', a);
  UUB = std::move(a);
  GetU0('V', a);
  UVB = std::move(a);
  SpreadBlurred();
  if (KSym == 1) {
    // The centre index has to follow the points to their new places, as the old point 1 now sits
    // in the middle. StoredHalf records that the profile was a half one.
    ILAM = SpreadIndex(ILAM);
    StoredHalf = 1;
  }
  UL = std::move(L);
  // The point count is taken from the new grid: 3 stored points become 5. Setting KSym to 2 makes
  // another call of Spread return at once.
  NDL = NOf(UL);
  KSym = 2;
}

void TUNNO::SpreadBlurred() {
  // the current-blur arrays follow the grid (else they would be read past their end)
  if (KSym == 2) return;
  // Source and target are the same array, which works because FullOf builds its result aside.
  // Copies that were never filled stay empty. Only V is negated on the mirrored wing.
  FullOf(UIC, false, UIC);
  FullOf(UQC, false, UQC);
  FullOf(UUC, false, UUC);
  FullOf(UVC, true, UVC);
}

void TUNNO::Mul(double F) {
  // With KL = 1 the profile holds only wavelengths, so there is nothing to scale.
  if (KL == 1) return;
  auto mul = [&](TARe& a) {
    // The double bound lets empty or short arrays pass through without being read beyond their
    // end.
    for (int32_t i = 1; i <= NDL && i < static_cast<int32_t>(a.size()); ++i) a[i] *= F;
  };
  if (K4 == 0 || K4 == 4) {
    for (TARe* a : {&UI, &UQ, &UU, &UV}) mul(*a);
    // The saved unblurred arrays take the same factor; otherwise UnBlur would bring back values on
    // the old scale.
    if (!UIB.empty())
      for (TARe* a : {&UIB, &UQB, &UUB, &UVB}) mul(*a);
  } else if (K4 == 1) {
    mul(UI);
    if (!UIB.empty()) mul(UIB);
  } else {
    WARNAbs("UNNO.Mul K4 должен быть равен 0/1/4, а равен "_cp + IntStr(K4) + "!!");
    return;
  }
  // Splines built from the old values no longer match, so they are dropped.
  FreeSplines();
  // the current-blur copies follow the arrays they were blurred from
  RefreshCurBlur();
}

// Brings the arrays to units of the continuum: with CONT = 2 an intensity of 1.5 becomes 0.75.
// KCONT guards against dividing twice, and a zero CONT is refused because its reciprocal is not
// finite. CONT itself is kept, as UnDivCont needs it to go back.
void TUNNO::DivCont() {
  if (KL == 1) return;
  if (KCONT == 1) {
    WARN("Профиль  уже поделен на континуум!"_cp);
    return;
  }
  if (CONT == 0) {
    WARN("Для профиля  континуум не задан!!!!!"_cp);
    return;
  }
  Mul(1 / CONT);
  KCONT = 1;
}

void TUNNO::UnDivCont() {
  if (KL == 1) return;
  if (KCONT != 1) {
    WARN("Профиль  не поделен на континуум!"_cp);
    return;
  }
  // Multiplying by a zero continuum would wipe out the arrays, so they stay in divided form and
  // KCONT keeps its value.
  if (CONT == 0) {
    WARN("Для профиля  континуум не задан!!!!!"_cp);
    return;
  }
  Mul(CONT);
  KCONT = 0;
}
