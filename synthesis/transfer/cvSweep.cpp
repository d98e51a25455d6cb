/*
 * Evaluates a Zeeman pattern's absorption and dispersion sums for a whole array of points.
 * LinaSweep and FacxSweep both number one row per component side, fill the rows with positions,
 * send them through a single Voigt batch and let ComponentSums fold the rows back into six sums
 * per point. RachStokes then turns LinaSweep's sums into a Stokes vector. FacxSweep goes on by
 * itself to scale its sums and add them to matrix totals held by the caller, so the first pattern
 * of a series has to be passed with First set. Work buffers are kept per thread and only grow.
 */
#include "synthesis/transfer/cvSweep.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/cvLit.h"

#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "linedata/cvZeeman.h"
#include "synthesis/transfer/cvAbsMatrix.h"
#include "synthesis/transfer/cvVoigt.h"

// This file is built at -O3 without contraction (no fused multiply-add): its loops over the
// points are vectorised, each point's operations stay those of the scalar code in its order, and
// every build (the plain one and the AVX2 and AVX-512 clones chosen at run time) gives the same
// bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define CV_SWEEP_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define CV_SWEEP_CLONES
#endif

namespace {

// The unsigned cast keeps the shift free of sign extension. Bits count from 0: a word of 18
// (binary 10010) is true for N = 1 and N = 4.
inline bool Bit(int32_t Word, int N) { return (static_cast<uint32_t>(Word) >> N) & 1u; }

// Clamps the count to 0..MAXCOMP, because the callers' row tables are fixed arrays of MAXCOMP + 2
// entries and a larger count would run past them.
inline int32_t PatternComps(const TZEEMAN& P) {
  return P.NCOMP < 0 ? 0 : (P.NCOMP > TZEEMAN::MAXCOMP ? TZEEMAN::MAXCOMP : P.NCOMP);
}

// The positions of every point, one row per component side: row Row[k] holds V - S[k], and a
// component with a shift (S[k] != 0) has a second row Row[k] + 1 with V + S[k].
CV_SWEEP_CLONES void PositionRows(const double* __restrict V, int32_t N, const double* S,
                                  const int32_t* Row, int32_t NC, double* __restrict Pos) {
  const size_t n = static_cast<size_t>(N);
  for (int32_t k = 1; k <= NC; ++k) {
    const double s = S[k];
    // Rows lie end to end in Pos, n values each. With n = 3 and Row[k] = 2 the V - s values occupy
    // 6..8 and the V + s values, if present, 9..11.
    double* __restrict b = Pos + static_cast<size_t>(Row[k]) * n;
    for (size_t j = 0; j < n; ++j) b[j] = V[j] - s;
    // The row count is read from the next entry, so Row needs a valid entry at NC + 1 for the last
    // component.
    if (Row[k + 1] - Row[k] == 2) {
      double* __restrict r = b + n;
      for (size_t j = 0; j < n; ++j) r[j] = V[j] + s;
    }
  }
}

// LINA's component sums (TCompSums::Add in component order) from the rows' H and F.
CV_SWEEP_CLONES void ComponentSums(const TZEEMAN& P, int32_t NC, const int32_t* Row, int32_t N,
                                   bool PiOnce, double K, const double* __restrict H,
                                   const double* __restrict F, double* __restrict EP,
                                   double* __restrict EB, double* __restrict ER,
                                   double* __restrict RP, double* __restrict RB,
                                   double* __restrict RR) {
  const size_t n = static_cast<size_t>(N);
  // Cleared here, so a pattern without components yields zeros and not the previous contents.
  for (size_t j = 0; j < n; ++j) EP[j] = EB[j] = ER[j] = RP[j] = RB[j] = RR[j] = 0;
  for (int32_t k = 1; k <= NC; ++k) {
    const double s = P.Strength[k];
    const size_t ob = static_cast<size_t>(Row[k]) * n;
    // A component without shift has one row, and both sides then read it.
    const size_t orr = Row[k + 1] - Row[k] == 2 ? ob + n : ob;
    const double *__restrict hb = H + ob, *__restrict fb = F + ob;
    const double *__restrict hr = H + orr, *__restrict fr = F + orr;
    // Components after the first NPI keep their two sides apart: V - S feeds EB and RB, V + S
    // feeds ER and RR.
    if (k > P.NPI) {
      for (size_t j = 0; j < n; ++j) {
        const double b = hb[j], r = hr[j];
        // Absorption below 1e-30, negative values included, counts as zero here; the dispersion
        // sums and EP have no such floor.
        EB[j] += (b < 1e-30 ? 0.0 : b) * s;
        RB[j] += fb[j] * s;
        ER[j] += (r < 1e-30 ? 0.0 : r) * s;
        RR[j] += fr[j] * s;
      }
    } else if (PiOnce) {
      // Only the V + S row is added, once; for a shifted component the V - S row is ignored.
      for (size_t j = 0; j < n; ++j) {
        EP[j] += hr[j] * s;
        RP[j] += fr[j] * s;
      }
    } else {
      for (size_t j = 0; j < n; ++j) {
        // Two additions from left to right. Writing this as EP += hb * s + hr * s would round
        // differently and change the last bits. An unshifted component is counted twice here, as 2
        // * h * s.
        EP[j] = EP[j] + hb[j] * s + hr[j] * s;
        RP[j] = RP[j] + fb[j] * s + fr[j] * s;
      }
    }
  }
  for (size_t j = 0; j < n; ++j) {
    RP[j] *= K;
    RB[j] *= K;
    RR[j] *= K;
  }
}

}  // namespace

void LinaSweep(const TZEEMAN& P, const double* V, int32_t N, double VH, double A, int32_t KVOIG,
               const TLinaOut& Out) {
  // Out is left untouched in this case.
  if (N <= 0) return;
  const int32_t nc = PatternComps(P);
  // the rows of the components (a component without shift has one), as LinaPositions orders
  // a point's values
  double s[TZEEMAN::MAXCOMP + 1];
  // Indexed from 1, with an end entry after the last component. Two components with shifts 0 and
  // 0.5 (VH not 0) give row[1] = 0, row[2] = 1, row[3] = 3.
  int32_t row[TZEEMAN::MAXCOMP + 2];
  int32_t rows = 0;
  for (int32_t k = 1; k <= nc; ++k) {
    s[k] = VH * P.Shift[k];
    row[k] = rows;
    // The test is on the product, so VH = 0 reduces every component to one row.
    rows += s[k] == 0 ? 1 : 2;
  }
  row[nc + 1] = rows;
  const size_t need = static_cast<size_t>(rows) * static_cast<size_t>(N);
  thread_local std::vector<double> pos, H, F;
  // H and F are always resized along with pos, so its size speaks for all three. The buffers may
  // be longer than need; only the first need values are used.
  if (pos.size() < need) {
    pos.resize(need);
    H.resize(need);
    F.resize(need);
  }
  PositionRows(V, N, s, row, nc, pos.data());
  VoigtFuncBatch(A, pos.data(), static_cast<int32_t>(need), H.data(), F.data());
  // the dispersion sums' factor of the switch word
  const double K = LinaDispersionFactor(KVOIG, A);
  ComponentSums(P, nc, row, N, Bit(KVOIG, 4), K, H.data(), F.data(), Out.EP, Out.EB, Out.ER,
                Out.RP, Out.RB, Out.RR);
}

namespace {

// COEF's matrix of one point from LINA's sums scaled by Eta0 (ScaleProfiles), and the terms of
// RACH's solution.
struct TMEPoint {
  // e is EI + 1 and e2 its square; w is the scalar product of (EQ, EU, EV) with (RQ, RU, RV), rho2
  // the squared length of the latter, and Delta the denominator of the solution.
  double EI, EQ, EU, EV, RQ, RU, RV, e, e2, w, rho2, Delta;
};

// The sums and the direction held in locals (no store through the outputs can change them).
struct TMEInputs {
  const double *__restrict EP, *__restrict EB, *__restrict ER, *__restrict RP, *__restrict RB,
      *__restrict RR;
  double Eta0, Sin2g, Cosg, Sin2chi, Cos2chi;
};

// ZeroMO is a template argument so that the loop over points carries no branch.
template <bool ZeroMO>
__attribute__((always_inline)) inline TMEPoint MEPoint(const TMEInputs& In, size_t j) {
  const double eta0 = In.Eta0, sin2g = In.Sin2g, cosg = In.Cosg;
  const double ep = In.EP[j] * eta0, eb = In.EB[j] * eta0, er = In.ER[j] * eta0;
  const double rp = In.RP[j] * eta0, rb = In.RB[j] * eta0, rr = In.RR[j] * eta0;
  const double sig = eb + er, rsig = rb + rr;
  TMEPoint p;
  // Example with ep = 4, eb = er = 1, Sin2g = Cos2chi = 1, Cosg = Sin2chi = 0: sig = 2, EI = 4 + 2
  // * 1 = 6, EQ = 4 - 2 = 2, EU = EV = 0. Without the R terms e2 = 49 and Delta = 49 * (49 - 4) =
  // 2205.
  p.EI = ep * sin2g + sig * (2 - sin2g);
  p.EQ = In.Cos2chi * sin2g * (ep - sig);
  p.EU = In.Sin2chi * sin2g * (ep - sig);
  p.EV = 2 * cosg * (er - eb);
  if (ZeroMO) {
    p.RQ = p.RU = p.RV = 0;
  } else {
    p.RQ = In.Cos2chi * sin2g * (rp - rsig);
    p.RU = In.Sin2chi * sin2g * (rp - rsig);
    p.RV = 2 * cosg * (rr - rb);
  }
  p.e = p.EI + 1;
  p.e2 = p.e * p.e;
  p.w = p.EQ * p.RQ + p.EU * p.RU + p.EV * p.RV;
  p.rho2 = p.RQ * p.RQ + p.RU * p.RU + p.RV * p.RV;
  const double eta2 = p.EQ * p.EQ + p.EU * p.EU + p.EV * p.EV;
  p.Delta = p.e2 * (p.e2 - (eta2 - p.rho2)) - p.w * p.w;
  return p;
}

template <bool ZeroMO>
__attribute__((always_inline)) inline void RachPoints(const TMEInputs In, size_t N, double Pw,
                                                      double* __restrict I,
                                                      double* __restrict Q,
                                                      double* __restrict U,
                                                      double* __restrict V) {
  for (size_t j = 0; j < N; ++j) {
    const TMEPoint p = MEPoint<ZeroMO>(In, j);
    const double k = Pw / p.Delta;
    I[j] = 1 - (1 - (p.e2 + p.rho2) * p.e / p.Delta) * Pw;
    Q[j] = -(p.e2 * p.EQ + p.e * (p.EV * p.RU - p.EU * p.RV) + p.RQ * p.w) * k;
    U[j] = -(p.e2 * p.EU + p.e * (p.EQ * p.RV - p.EV * p.RQ) + p.RU * p.w) * k;
    // No e * (EU * RQ - EQ * RU) term is needed: both pairs share the factors Cos2chi and Sin2chi,
    // so the two products cancel. A matrix whose R terms had another azimuth would need it.
    V[j] = -(p.e2 * p.EV + p.RV * p.w) * k;
  }
}

CV_SWEEP_CLONES void RachSolution(const TMEInputs In, size_t N, double Pw, bool ZeroMO,
                                  double* I, double* Q, double* U, double* V) {
  // The choice is made once, outside the loop over points.
  if (ZeroMO)
    RachPoints<true>(In, N, Pw, I, Q, U, V);
  else
    RachPoints<false>(In, N, Pw, I, Q, U, V);
}

}  // namespace

void RachStokes(const TLinaOut& Sums, int32_t N, const TMEDirection& D, double* I, double* Q,
                double* U, double* V) {
  const size_t n = N > 0 ? static_cast<size_t>(N) : 0;
  const TMEInputs in = {Sums.EP, Sums.EB, Sums.ER,  Sums.RP,   Sums.RB,
                        Sums.RR, D.Eta0, D.Sin2g, D.Cosg, D.Sin2chi, D.Cos2chi};
  if (!D.Coefs) {
    RachSolution(in, n, D.Pw, D.ZeroMO, I, Q, U, V);
    return;
  }
  const double eta0 = D.Eta0;
  for (size_t j = 0; j < n; ++j) {
    const TMEPoint p = D.ZeroMO ? MEPoint<true>(in, j) : MEPoint<false>(in, j);
    // Dividing by eta0 takes the line strength back out, so eta0 must not be zero in this mode. Pw
    // is not used.
    I[j] = 1 - p.EI / eta0;
    Q[j] = -p.EQ / eta0;
    // U carries the determinant here, so EU itself is not output.
    U[j] = D.Delta2 ? p.Delta / p.e2 / eta0 : p.Delta / eta0 / eta0;
    V[j] = -p.EV / eta0;
  }
}

namespace {

// The positions of every pair, as PositionRows with a splitting per pair, and each value's
// damping.
CV_SWEEP_CLONES void PairRows(const TZEEMAN& P, const double* __restrict V,
                              const double* __restrict VH, const double* __restrict A, int32_t N,
                              const int32_t* Row, int32_t NC, double* __restrict Pos,
                              double* __restrict Damp) {
  const size_t n = static_cast<size_t>(N);
  for (int32_t k = 1; k <= NC; ++k) {
    const double sh = P.Shift[k];
    const size_t o = static_cast<size_t>(Row[k]) * n;
    double* __restrict b = Pos + o;
    double* __restrict ab = Damp + o;
    for (size_t j = 0; j < n; ++j) {
      b[j] = V[j] - VH[j] * sh;
      // The damping is repeated for each row because the Voigt batch takes one damping per
      // position.
      ab[j] = A[j];
    }
    if (Row[k + 1] - Row[k] == 2) {
      double* __restrict r = b + n;
      double* __restrict ar = ab + n;
      for (size_t j = 0; j < n; ++j) {
        r[j] = V[j] + VH[j] * sh;
        ar[j] = A[j];
      }
    }
  }
}

// The pattern's sums scaled (ScaleProfiles).
CV_SWEEP_CLONES void ScaleSums(size_t N, const double* __restrict Scale, double* __restrict EP,
                               double* __restrict EB, double* __restrict ER,
                               double* __restrict RP, double* __restrict RB,
                               double* __restrict RR) {
  for (size_t j = 0; j < N; ++j) {
    const double f = Scale[j];
    EP[j] *= f;
    EB[j] *= f;
    ER[j] *= f;
    RP[j] *= f;
    RB[j] *= f;
    RR[j] *= f;
  }
}

// COEF's matrix of each pair from the scaled sums, added to the pair's sums.
CV_SWEEP_CLONES void AddCoef(size_t N, const double* __restrict EP, const double* __restrict EB,
                             const double* __restrict ER, const double* __restrict RP,
                             const double* __restrict RB, const double* __restrict RR,
                             const double* __restrict Sin2g, const double* __restrict Cosg,
                             const double* __restrict Sin2chi,
                             const double* __restrict Cos2chi, double* __restrict EI,
                             double* __restrict EQ, double* __restrict EU,
                             double* __restrict EV, double* __restrict RQ,
                             double* __restrict RU, double* __restrict RV) {
  // Same formulas as MEPoint, but with angles per pair and no ZeroMO switch: a zero dispersion
  // factor already makes the R sums vanish.
  for (size_t j = 0; j < N; ++j) {
    const double ep = EP[j], eb = EB[j], er = ER[j], rp = RP[j], rb = RB[j], rr = RR[j];
    const double s2g = Sin2g[j], sig = eb + er, rsig = rb + rr;
    EI[j] += ep * s2g + sig * (2 - s2g);
    EQ[j] += Cos2chi[j] * s2g * (ep - sig);
    EU[j] += Sin2chi[j] * s2g * (ep - sig);
    EV[j] += 2 * Cosg[j] * (er - eb);
    RQ[j] += Cos2chi[j] * s2g * (rp - rsig);
    RU[j] += Sin2chi[j] * s2g * (rp - rsig);
    RV[j] += 2 * Cosg[j] * (rr - rb);
  }
}

}  // namespace

void FacxSweep(const TZEEMAN& P, const double* V, const double* VH, const double* A,
               const double* Scale, int32_t NJ, int32_t KVOIG, bool First, const TFacxPairs& S) {
  if (NJ <= 0) return;
  const int32_t nc = PatternComps(P);
  int32_t row[TZEEMAN::MAXCOMP + 2];
  int32_t rows = 0;
  for (int32_t k = 1; k <= nc; ++k) {
    row[k] = rows;
    // The shift alone decides here, since VH varies between pairs and the row layout must suit all
    // of them. A pair with VH = 0 simply gets V in both rows.
    rows += P.Shift[k] == 0 ? 1 : 2;
  }
  row[nc + 1] = rows;
  const size_t need = static_cast<size_t>(rows) * static_cast<size_t>(NJ);
  thread_local std::vector<double> pos, damp, H, F;
  if (pos.size() < need) {
    pos.resize(need);
    damp.resize(need);
    H.resize(need);
    F.resize(need);
  }
  PairRows(P, V, VH, A, NJ, row, nc, pos.data(), damp.data());
  VoigtFuncBatchA(damp.data(), pos.data(), static_cast<int32_t>(need), H.data(), F.data());
  // The factor depends on the switch word alone, so one value serves pairs of different damping.
  // Bits 1 and 2 together give -2; bit 0 forces zero whatever the others say.
  double K = 1.0;
  if (Bit(KVOIG, 0)) K = 0;
  if (Bit(KVOIG, 1)) K = -K;
  if (Bit(KVOIG, 2)) K *= 2;
  ComponentSums(P, nc, row, NJ, Bit(KVOIG, 4), K, H.data(), F.data(), S.EP, S.EB, S.ER, S.RP,
                S.RB, S.RR);
  const size_t n = static_cast<size_t>(NJ);
  // Only the totals over patterns are cleared; EP..RR are overwritten by ComponentSums on every
  // call.
  if (First)
    for (double* c : {S.EI, S.EQ, S.EU, S.EV, S.RQ, S.RU, S.RV}) std::fill(c, c + n, 0.0);
  // Scaling has to come before AddCoef, which adds the sums to the totals as it finds them.
  ScaleSums(n, Scale, S.EP, S.EB, S.ER, S.RP, S.RB, S.RR);
  AddCoef(n, S.EP, S.EB, S.ER, S.RP, S.RB, S.RR, S.Sin2g, S.Cosg, S.Sin2chi, S.Cos2chi, S.EI, S.EQ,
          S.EU, S.EV, S.RQ, S.RU, S.RV);
}
