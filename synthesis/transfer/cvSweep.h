// The absorption matrix assembled over many points at once: the Zeeman sums of LINA laid out by
// point (one array per sum), each component's positions of every point in one row, the Voigt
// values of all rows in one batch, and the loops over the points vectorised. Every point gets
// the bits point-by-point LINA and COEF give it.
#pragma once
#include <cstdint>

class TZEEMAN;

// LINA's six sums (EP..RR, the switch word's factor applied) of one pattern at the N distances
// V[0..N-1], the same VH, A and switch word, into the arrays of Out (N values each). No trace
// lines; the switch word's division by H(A, 0) is fatal as in LINA when H(A, 0) is not positive.
struct TLinaOut {
  double *EP, *EB, *ER, *RP, *RB, *RR;
};
void LinaSweep(const TZEEMAN& Pattern, const double* V, int32_t N, double VH, double A,
               int32_t KVOIG, const TLinaOut& Out);

// The Milne-Eddington emergent Stokes vector (RACH's formulas) of N points from LINA's sums in
// In (overwritten): the sums scaled by Eta0, COEF's matrix for the field direction, and the
// Unno-Rachkovsky solution with the source-function weight Pw into I, Q, U, V (N values each).
// ZeroMO drops the magneto-optical terms; Coefs (trace channel 12) puts the coefficient ratios
// there instead (Delta2, channel 14: the determinant over e^2 in U).
struct TMEDirection {
  double Eta0, Sin2g, Cosg, Sin2chi, Cos2chi, Pw;
  bool ZeroMO, Coefs, Delta2;
};
void RachStokes(const TLinaOut& In, int32_t N, const TMEDirection& D, double* I, double* Q,
                double* U, double* V);

// FACX over NJ (wavelength, depth) pairs, one pattern (a line, or one hyperfine component of
// one) at a time: the pattern's LINA sums at pair j's centre distance V[j], splitting VH[j] and
// damping A[j], scaled by Scale[j] (ScaleProfiles), into COEF's matrix for the field direction
// of pair j's depth, added to the pair's sums EI..RV (First: the sums start from 0). EP..RR get
// the pattern's scaled sums. Every pair gets the bits of FACX point by point.
struct TFacxPairs {
  const double *Sin2g, *Cosg, *Sin2chi, *Cos2chi;  // per pair
  double *EI, *EQ, *EU, *EV, *RQ, *RU, *RV;         // the sums over the patterns, per pair
  double *EP, *EB, *ER, *RP, *RB, *RR;              // the last pattern's, per pair
};
void FacxSweep(const TZEEMAN& Pattern, const double* V, const double* VH, const double* A,
               const double* Scale, int32_t NJ, int32_t KVOIG, bool First, const TFacxPairs& S);
