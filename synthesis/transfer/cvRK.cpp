/*
 * Integrates the transfer equations over X by fourth-order Runge-Kutta steps, towards smaller X.
 * Integrate picks the polarised or the field-free walk by CONT.H0; each repeats the same round of
 * matrix, step length and step until X1 is reached. The right-hand sides take depth, wavelength
 * and Stokes values from CONT.WK and write the rates to WK.D, so the caller must set WK.LAM before
 * a walk. IntegrateMany does the polarised arithmetic for many points in rounds, so that their
 * matrices can be made in batches. An undefined or endless step ends in an error naming wavelength
 * and depth.
 */
#include "synthesis/transfer/cvRK.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "foundation/cvLit.h"
#include "foundation/cvProf.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvVemo.h"
#include "synthesis/profiles/cvUnno.h"
#include "synthesis/transfer/cvAbsMatrix.h"
#include "synthesis/transfer/cvVoigt.h"

namespace {

// A number of a message; NaN and infinities named.
std::string NumText(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "+Inf" : "-Inf";
  return ShortSt(6, x);
}

// The wavelength comes from WK.LAM, so it must be that of the failing point when this is called.
[[noreturn]] void StepError(const std::string& Routine, const std::string& What, double X) {
  ErrAbs(Routine + " ERR: " + What + " при LAM="_cp + FDecSt(3, Cont().WK.LAM) + " X=" +
         FSt(8, 4, X) + " - шаг интегрирования не определен!"_cp);
}

// DX is negative. From X = 0.5 to X1 = 0.3 with DXMA = 0.1, a step of -0.5 is first cut to -0.2 at
// the end of the leg and then to -0.1.
double Clip(double DX, double X, double X1, double DXMA) {
  if (X + DX < X1) DX = X1 - X;
  if (-DX > DXMA) DX = -DXMA;
  return DX;
}

void CheckLimits(const char* Routine, double X, double DXMA, double EFDX) {
  // Written as !(x > 0) so that NaN fails as well. An infinite DXMA passes, since it merely sets
  // no cap.
  if (!(EFDX > 0) || !std::isfinite(EFDX)) StepError(Routine, "EFDX=" + NumText(EFDX), X);
  if (!(DXMA > 0) || std::isnan(DXMA)) StepError(Routine, "DXMA=" + NumText(DXMA), X);
}

// Steps of one interval beyond any real atmosphere's need (a point takes about a dozen): an
// opacity this large (an lg gf ten orders too high) would otherwise hold the run for hours.
constexpr int64_t kMaxSteps = 1000000;

// The loop of IntegrateU and IntegrateH0: steps until X <= X1; a step that does not move X
// while above X1, or more than kMaxSteps steps, is an error (no endless loop).
template <class StepF, class RateF, class TraceF>
void Walk(const char* Routine, double X1, double Xfrom, RateF Rate, StepF Step, TraceF Trace) {
  TCONT& C = Cont();
  double X = Xfrom;
  int64_t n = 0;
  do {
    // Rate reads the matrix at WK.X, so the depth goes in first.
    C.WK.X = X;
    const double DX = Rate(X);
    // Catches a NaN step and one lost in rounding: at X = 1 a DX of -1e-17 leaves X at 1. A leg of
    // zero length is let through; it makes one step of 0 and ends.
    if (!(X + DX < X) && X > X1) StepError(Routine, "шаг DX="_cp + NumText(DX), X);
    if (++n > kMaxSteps)
      StepError(Routine, "более "_cp + IntStr(static_cast<int32_t>(kMaxSteps)) +
                             " шагов до X="_cp + FSt(8, 4, X1) + " (DX=" + NumText(DX) + ")",
                X);
    Step(DX, X);
    X = X + DX;
    Trace(X);
  } while (!(X <= X1));
  C.WK.X = X;
}

}  // namespace

// Arrays count from 1, and the k arrays limit n to 4. The result stays in WK.Y, which the stages
// overwrite, so Y0 must not point there. F reads WK.X and WK.Y and fills WK.D.
void RK4(int32_t n, const double* Y0, TRKDeriv F, double h, double x) {
  TCONT& C = Cont();
  double k1[5], k2[5], k3[5], k4[5];
  // DX and RKStage serve the trace lines of FACD.
  C.DX = h;
  for (int32_t j = 1; j <= n; ++j) C.WK.Y[j] = Y0[j];
  C.WK.X = x;
  C.RKStage = 1;
  F();
  for (int32_t j = 1; j <= n; ++j) k1[j] = h * C.WK.D[j];
  for (int32_t j = 1; j <= n; ++j) C.WK.Y[j] = Y0[j] + k1[j] / 2;
  C.WK.X = x + h / 2;
  C.RKStage = 2;
  F();
  for (int32_t j = 1; j <= n; ++j) k2[j] = h * C.WK.D[j];
  for (int32_t j = 1; j <= n; ++j) C.WK.Y[j] = Y0[j] + k2[j] / 2;
  // WK.X stays at x + h/2, so the third stage works with the same matrix as the second.
  C.RKStage = 3;
  F();
  for (int32_t j = 1; j <= n; ++j) k3[j] = h * C.WK.D[j];
  for (int32_t j = 1; j <= n; ++j) C.WK.Y[j] = Y0[j] + k3[j];
  C.WK.X = x + h;
  C.RKStage = 4;
  F();
  for (int32_t j = 1; j <= n; ++j) k4[j] = h * C.WK.D[j];
  // For dY/dx = Y, Y0 = 1 and h = -0.1 the k are -0.1, -0.095, -0.09525 and -0.090475, giving
  // 0.9048375 against exp(-0.1) = 0.9048374.
  for (int32_t j = 1; j <= n; ++j)
    C.WK.Y[j] = Y0[j] + (k1[j] + 2 * k2[j] + 2 * k3[j] + k4[j]) / 6;
}

// RK4 for a single value, used by the field-free line and by the continuum walk. The caller
// fetches the result from WK.Y[1]; C.DX and RKStage are not touched.
void RK4I(TRKDeriv F, double I0, double h, double x) {
  TCONT& C = Cont();
  if (ChanOn(23))
    Sayer->ChanLog(23, "-------RK-X=" + FSt(6, 3, x) + " Y=" + FDecSt(3, I0 * 1e-12));
  C.WK.Y[1] = I0;
  C.WK.X = x;
  F();
  const double k1 = h * C.WK.D[1];
  C.WK.Y[1] = I0 + k1 / 2;
  C.WK.X = x + h / 2;
  F();
  const double k2 = h * C.WK.D[1];
  C.WK.Y[1] = I0 + k2 / 2;
  F();
  const double k3 = h * C.WK.D[1];
  C.WK.Y[1] = I0 + k3;
  C.WK.X = x + h;
  F();
  const double k4 = h * C.WK.D[1];
  C.WK.Y[1] = I0 + (k1 + 2 * k2 + 2 * k3 + k4) / 6;
}

namespace {

// The polarised right-hand side of Y[1..4] for the matrix R into D[1..4].
inline void StokesRates(const TCONTR& R, const double* Y, double* D) {
  const double I = Y[1], Q = Y[2], U = Y[3], V = Y[4];
  const double dB = I - R.B, dS = I - R.S;
  D[1] = (R.ETAC * dB + R.EI * dS + R.EQ * Q + R.EU * U + R.EV * V) * R.C10;
  // RQ, RU and RV enter with opposite signs in pairs, so they turn Q, U and V into each other
  // without changing Q² + U² + V² by themselves. C10 converts the rates to a unit of X.
  D[2] = (R.EQ * dS + R.EF * Q + R.RV * U - R.RU * V) * R.C10;
  D[3] = (R.EU * dS - R.RV * Q + R.EF * U + R.RQ * V) * R.C10;
  D[4] = (R.EV * dS + R.RU * Q - R.RQ * U + R.EF * V) * R.C10;
}

}  // namespace

void FACD() {
  TCONT& C = Cont();
  const TCONTR& R = C.R;
  double* D = C.WK.D;
  // Channel 14 changes the result, not just the trace: the R terms drop out, and Q, U and V are
  // driven by I - B instead of I - S. IntegrateMany therefore declines while it is on.
  if (ChanOn(14)) {
    const double I = C.WK.Y[1], Q = C.WK.Y[2], U = C.WK.Y[3], V = C.WK.Y[4];
    const double dB = I - R.B, dS = I - R.S;
    D[1] = (R.ETAC * dB + R.EI * dS + R.EQ * Q + R.EU * U + R.EV * V) * R.C10;
    // without the magneto-optical terms
    D[2] = (R.EQ * dB + R.EF * Q) * R.C10;
    D[3] = (R.EU * dB + R.EF * U) * R.C10;
    D[4] = (R.EV * dB + R.EF * V) * R.C10;
  } else {
    StokesRates(R, C.WK.Y, D);
  }
  // The trace lines show I - B in place of I.
  const double dB = C.WK.Y[1] - R.B, Q = C.WK.Y[2], U = C.WK.Y[3], V = C.WK.Y[4];
  if (ChanOn(7))
    Sayer->ChanLog(7, "*7 Y:" + ESt(4, dB) + " D:" + ESt(4, D[1]) + " B:" + ESt(4, R.B) +
                          " C10:" + ESt(4, R.C10) + " EF:" + ESt(4, R.EF));
  if (ChanOn(8))
    Sayer->ChanLog(8, "dX: " + ESt(6, C.DX) + " RK" + IntStr(C.RKStage) +
                          (C.RKStage == 1 ? "---" : "   ") + "X: " +
                          PadRight(EFSt(7, C.WK.X), 12) + " IQUV:" + ESt(8, dB) + " " +
                          ESt(8, Q) + " " + ESt(8, U) + " " + ESt(8, V) + " DD:" + ESt(8, D[1]) +
                          " " + ESt(8, D[2]) + " " + ESt(8, D[3]) + " " + ESt(8, D[4]));
}

// The first Stokes equation without its polarisation terms.
void H0D() {
  TCONT& C = Cont();
  const TCONTR& R = C.R;
  const double I = C.WK.Y[1];
  C.WK.D[1] = ((I - R.B) * R.ETAC + (I - R.S) * R.EI) * R.C10;
}

// The matrix must be brought to WK.X before the rates are formed from it; H0Deriv keeps the same
// order.
void UDeriv() {
  FACX();
  FACD();
}

void H0Deriv() {
  H0LINA();
  H0D();
}

// The step is EFDX over the largest eigenvalue, cut by Clip: EFDX = 0.4 and EMax = 8 give -0.05. R
// must hold the matrix at X.
double StepU(TCONTR& R, double X, double X1, double DXMA, double EFDX) {
  CheckLimits("StepU", X, DXMA, EFDX);
  if (!(R.EF > 0) || !std::isfinite(R.EF)) StepError("StepU", "EF=" + NumText(R.EF), X);
  // EIV works on the matrix after Invariants, so the two calls keep this order.
  Invariants(R);
  double EMin, EMax;
  EIV(R, EMin, EMax);
  if (!(EMax > 0) || !std::isfinite(EMax)) StepError("StepU", "EMax=" + NumText(EMax), X);
  return Clip(-EFDX / EMax, X, X1, DXMA);
}

double StepH0(TCONTR& R, double X, double X1, double DXMA, double EFDX) {
  CheckLimits("StepH0", X, DXMA, EFDX);
  // With one equation the opacity itself is the rate per unit of X, and no eigenvalue is needed.
  const double rate = R.EF * R.C10;
  if (!(rate > 0) || !std::isfinite(rate)) StepError("StepH0", "EF*C10=" + NumText(rate), X);
  return Clip(-EFDX / rate, X, X1, DXMA);
}

double LineStepLimit(const TCONTSETX& S) {
  // DXMA (EFDX^5/60)^(1/3) = DXMA (ERR ErrKStep/0.5)^(1/3)
  const double e5 = S.EFDX * S.EFDX * S.EFDX * S.EFDX * S.EFDX / 60;
  // EFDX = 2 gives 32/60 = 0.533 and a limit of 0.811 DXMA. From EFDX of about 2.27 upwards, or
  // for NaN, DXMA itself holds.
  if (!(e5 < 1)) return S.DXMA;
  return S.DXMA * std::cbrt(e5);
}

namespace {
// One switch per thread: SetStepTiming acts on the thread that calls it.
thread_local bool tStepTiming = true;

// TTimedSection "URKU" when on, opened through the thread's hint (no search by name per step);
// Steps: the steps it times at once.
class TStepSection {
 public:
  explicit TStepSection(int32_t Steps = 1) {
    if (tStepTiming) {
      thread_local TSectionHint hint;
      // The section closes when the object is destroyed, so its scope is what gets timed.
      section_.emplace("URKU", hint, Steps);
    }
  }
  TStepSection(const TStepSection&) = delete;
  TStepSection& operator=(const TStepSection&) = delete;

 private:
  std::optional<TTimedSection> section_;
};
}  // namespace

void SetStepTiming(bool On) { tStepTiming = On; }

// One polarised step of point i, from the Stokes values in U back into U. The matrix at X is
// expected in CONT.R from the walk's FACX.
void URKU(int32_t i, TUNNO& U, double DX, double X) {
  TStepSection prof;
  ++TransferCounts().Steps;
  const size_t k = static_cast<size_t>(i);
  const double y0[5] = {0, U.UI[k], U.UQ[k], U.UU[k], U.UV[k]};
  // the matrix at the step's two new depths in one batch (the depths as RK4 makes them)
  FACXAhead(X + DX / 2, X + DX);
  RK4(4, y0, UDeriv, DX, X);
  const TCONTWK& wk = Cont().WK;
  U.UI[k] = wk.Y[1];
  U.UQ[k] = wk.Y[2];
  U.UU[k] = wk.Y[3];
  U.UV[k] = wk.Y[4];
}

// The field-free step changes the intensity alone; Q, U and V are left as they are.
void H0Step(int32_t i, TUNNO& U, double DX, double X) {
  ++TransferCounts().Steps;
  const size_t k = static_cast<size_t>(i);
  RK4I(H0Deriv, U.UI[k], DX, X);
  U.UI[k] = Cont().WK.Y[1];
}

void IntegrateU(int32_t i, TUNNO& U, double X1, double Xfrom) {
  TCONT& C = Cont();
  if (ChanOn(6))
    Sayer->ChanLog(6, "Point[" + I64PadSt(3, i) + "] Lam=" +
                          FSt(9, 4, U.UL[static_cast<size_t>(i)]) + " NEXT-XO=" +
                          FSt(4, 2, Xfrom) + " => " + FSt(4, 2, X1));
  // The accuracy setting tightens the largest step once for the leg; StepU still shortens single
  // steps by the opacity.
  const double dxma = LineStepLimit(C.SETX);
  Walk(
      "IntegrateU", X1, Xfrom,
      [&](double X) {
        // StepU judges the matrix in C.R. After the first step this depth is the one RK4's last
        // stage ended on.
        FACX();
        return StepU(C.R, X, X1, dxma, C.SETX.EFDX);
      },
      [&](double DX, double X) { URKU(i, U, DX, X); },
      [&](double X) {
        if (ChanOn(9)) {
          // X is already the depth after the step, so it goes with the intensity just stored.
          const double h = C.MX ? C.MX->XtoKM(X) : 0;
          const double I = U.UI[static_cast<size_t>(i)];
          const double Ic = C.MCONT ? C.MCONT->func(X) : 0;
          Sayer->ChanLog(9, "X= " + FSt(7, 4, X) + " h= " + FSt(8, 2, h) + " I= " + ESt(11, I) +
                                " C= " + ESt(11, Ic) + " RI= " + FSt(11, 9, Ic != 0 ? I / Ic : 0));
        }
        if (ChanOn(10)) {
          const double h = C.MX ? C.MX->XtoKM(X) : 0;
          Sayer->ChanLog(10, "LAM= " + FDecSt(3, C.WK.LAM) + " X= " + FSt(7, 4, X) + " h= " +
                                 FSt(8, 2, h));
        }
      });
}

void IntegrateH0(int32_t i, TUNNO& U, double X1, double Xfrom) {
  TCONT& C = Cont();
  if (ChanOn(6))
    Sayer->ChanLog(6, " *NEXT-XO=" + FSt(4, 2, Xfrom) + " => " + FSt(4, 2, X1));
  // The same cap as in the polarised walk, so both treat the accuracy settings alike.
  const double dxma = LineStepLimit(C.SETX);
  Walk(
      "IntegrateH0", X1, Xfrom,
      [&](double X) {
        // Fills the opacities StepH0 divides by.
        H0LINA();
        return StepH0(C.R, X, X1, dxma, C.SETX.EFDX);
      },
      [&](double DX, double X) { H0Step(i, U, DX, X); },
      [&](double X) {
        if (ChanOn(10))
          Sayer->ChanLog(10, "LAM=" + FDecSt(3, C.WK.LAM) + " X=" + FSt(7, 4, X));
      });
}

void Integrate(int32_t i, TUNNO& U, double X1, double Xfrom) {
  if (Cont().H0)
    IntegrateH0(i, U, X1, Xfrom);
  else
    IntegrateU(i, U, X1, Xfrom);
}

namespace {

// One point of IntegrateMany: its depth, the matrix there, its step and step count.
struct TWalker {
  // The index of the point in the arrays of U, counted from 1.
  int32_t I;
  double X, DX;
  int64_t N;
  // An own copy: the points of a round stand at different depths and wavelengths and cannot share
  // CONT.R.
  TCONTR R;
};

}  // namespace

// Points, Xfrom and RStart run in parallel, and RStart[p] must be the matrix of that point at
// Xfrom[p]. U holds the start values and must have Q, U and V at full length. In each round every
// live point makes one step of its own length. NotHere is returned before U is changed; an error
// can come after some rounds are stored, so the caller keeps a copy.
TManyResult IntegrateMany(TUNNO& U, const int32_t* Points, const double* Xfrom, int32_t NP,
                          double X1, const TCONTR* RStart,
                          const std::function<bool(int32_t)>& Finished) {
  TCONT& C = Cont();
  // These channels trace single steps or change the rates, which the joint walk does not
  // reproduce.
  for (int32_t ch : {6, 7, 8, 9, 10, 14, 18, 23})
    if (ChanOn(ch)) return TManyResult::NotHere;
  // The call with no points just asks whether matrices can be made in batches.
  if (C.H0 || !FACXMany(nullptr, nullptr, 0, nullptr)) return TManyResult::NotHere;
  const double dxma = LineStepLimit(C.SETX), efdx = C.SETX.EFDX;
  thread_local std::vector<TWalker> w;
  thread_local std::vector<double> lam, xs;
  thread_local std::vector<TCONTR> rs;
  w.resize(static_cast<size_t>(NP));
  int32_t lastI = -1;
  for (int32_t p = 0; p < NP; ++p) {
    TWalker& a = w[static_cast<size_t>(p)];
    a.I = Points[p];
    a.X = Xfrom[p];
    a.DX = 0;
    a.N = 0;
    a.R = RStart[p];
    // A point-by-point run in index order would end on the highest index.
    lastI = std::max(lastI, a.I);
  }
  auto lamOf = [&](int32_t I) {
    const double ul = U.UL[static_cast<size_t>(I)];
    return U.ChDL == '0' ? U.LAMB + ul : ul;
  };
  size_t live = w.size();
  int32_t finished = 0;
  // what a point-by-point run leaves in CONT: the state of its last point
  TCONTR lastR = C.R;
  double lastY[5] = {0, C.WK.Y[1], C.WK.Y[2], C.WK.Y[3], C.WK.Y[4]}, lastDX = C.DX,
         lastX = C.WK.X;
  while (live > 0) {
    // the steps from each point's matrix, then the matrices at their two new depths
    lam.resize(2 * live);
    xs.resize(2 * live);
    rs.resize(2 * live);
    for (size_t k = 0; k < live; ++k) {
      TWalker& a = w[k];
      // An error message from StepU takes the wavelength from here.
      C.WK.LAM = lamOf(a.I);
      C.WK.X = a.X;
      const double DX = StepU(a.R, a.X, X1, dxma, efdx);
      // The same two checks as in Walk, with the same texts.
      if (!(a.X + DX < a.X) && a.X > X1) StepError("IntegrateU", "шаг DX="_cp + NumText(DX), a.X);
      if (++a.N > kMaxSteps)
        StepError("IntegrateU", "более "_cp + IntStr(static_cast<int32_t>(kMaxSteps)) +
                                    " шагов до X="_cp + FSt(8, 4, X1) + " (DX=" + NumText(DX) +
                                    ")",
                  a.X);
      a.DX = DX;
      lam[2 * k] = lam[2 * k + 1] = C.WK.LAM;
      xs[2 * k] = a.X + DX / 2;
      xs[2 * k + 1] = a.X + DX;
    }
    FACXMany(lam.data(), xs.data(), static_cast<int32_t>(2 * live), rs.data());
    size_t kept = 0;
    // the round's steps timed as one
    std::optional<TStepSection> prof(std::in_place, static_cast<int32_t>(live));
    TransferCounts().Steps += static_cast<int64_t>(live);
    for (size_t k = 0; k < live; ++k) {
      TWalker& a = w[k];
      const size_t i = static_cast<size_t>(a.I);
      const TCONTR &r1 = rs[2 * k], &r2 = rs[2 * k + 1];
      const double h = a.DX;
      double y[5];
      {
        // RK4's stages with the matrices at x, x + h/2 (twice) and x + h
        const double y0[5] = {0, U.UI[i], U.UQ[i], U.UU[i], U.UV[i]};
        double d[5], k1[5], k2[5], k3[5], k4[5];
        // The stages repeat RK4 operation by operation; reordering a sum here could change the
        // last bits against the point-by-point run.
        StokesRates(a.R, y0, d);
        for (int32_t j = 1; j <= 4; ++j) k1[j] = h * d[j];
        for (int32_t j = 1; j <= 4; ++j) y[j] = y0[j] + k1[j] / 2;
        StokesRates(r1, y, d);
        for (int32_t j = 1; j <= 4; ++j) k2[j] = h * d[j];
        for (int32_t j = 1; j <= 4; ++j) y[j] = y0[j] + k2[j] / 2;
        StokesRates(r1, y, d);
        for (int32_t j = 1; j <= 4; ++j) k3[j] = h * d[j];
        for (int32_t j = 1; j <= 4; ++j) y[j] = y0[j] + k3[j];
        StokesRates(r2, y, d);
        for (int32_t j = 1; j <= 4; ++j) k4[j] = h * d[j];
        for (int32_t j = 1; j <= 4; ++j)
          y[j] = y0[j] + (k1[j] + 2 * k2[j] + 2 * k3[j] + k4[j]) / 6;
        U.UI[i] = y[1];
        U.UQ[i] = y[2];
        U.UU[i] = y[3];
        U.UV[i] = y[4];
      }
      // the matrix at the new depth: the fields FACX sets, the others as the step left them
      const double er2 = a.R.ER2, ee2 = a.R.EE2, emin = a.R.EMin, emax = a.R.EMax, g0 = a.R.G0;
      // The end matrix becomes the first one of the next step, so a step costs two new matrices
      // rather than three.
      a.R = r2;
      a.R.ER2 = er2;
      a.R.EE2 = ee2;
      a.R.EMin = emin;
      a.R.EMax = emax;
      a.R.G0 = g0;
      a.X = a.X + h;
      if (a.X <= X1) {
        // The last point may finish rounds before the others, and its slot is then reused, so its
        // state is saved at once.
        if (a.I == lastI) {
          lastX = a.X;
          lastR = a.R;
          std::copy(y + 1, y + 5, lastY + 1);
          lastDX = h;
        }
        ++finished;
        continue;
      }
      // Closes the gaps left by finished points: if the second of four ends, walkers 0, 2 and 3
      // move to slots 0, 1 and 2. Since kept never exceeds k, no walker still to be stepped is
      // overwritten.
      if (kept != k) w[kept] = a;
      ++kept;
    }
    // Closed before Finished runs, so the callback's time is not counted as steps.
    prof.reset();
    live = kept;
    // Stopping returns with U partly walked and CONT not set to the last point.
    if (Finished && !Finished(finished)) return TManyResult::Stopped;
  }
  // With no points CONT stays as it was.
  if (lastI >= 0) {
    C.WK.LAM = lamOf(lastI);
    C.WK.X = lastX;
    C.R = lastR;
    for (int32_t j = 1; j <= 4; ++j) C.WK.Y[j] = lastY[j];
    C.DX = lastDX;
    C.RKStage = 4;
  }
  return TManyResult::Done;
}
