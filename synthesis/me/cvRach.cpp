/*
 * Evaluates the closed-form Stokes solution for one line at each point of U's grid. The angles,
 * the source function slope and the splitting are reduced once to factors common to the whole
 * grid. Then the points go either through the batch pair LinaSweep and RachStokes or, with trace
 * channel 4 on, one by one through LINA, ScaleProfiles and COEF, whose order matters because each
 * works on the record the one before has filled.
 */
#include "synthesis/me/cvRach.h"

#include <cmath>
#include <vector>

#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "linedata/cvZeeman.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvCont.h"
#include "synthesis/profiles/cvUnno.h"
#include "synthesis/transfer/cvAbsMatrix.h"
#include "synthesis/transfer/cvSweep.h"

void RACH(const TMEPar& P, const TZEEMAN& Pattern, TUNNO& U, int32_t KVOIG) {
  if (P.DLD == 0) ErrAbs("RACH DLD=0!!!");
  if (U.KL == 1 && U.LAMB == 0) ErrAbs("RACH UN.KL=1 (Angstems) UN.LAMB=0!!!!!");
  const bool zeroMO = (KVOIG & 1) != 0;
  U.K4 = 4;
  U.AllocU();
  U.DLVD = P.DLVD;
  const double cosg = std::cos(P.GM * M_PI / 180);
  // This is the squared sine of the inclination, not the sine of twice the angle; cos2chi and
  // sin2chi below do use the doubled azimuth.
  const double sin2g = 1 - cosg * cosg;
  const double cos2chi = std::cos(2 * P.XI * M_PI / 180);
  const double sin2chi = std::sin(2 * P.XI * M_PI / 180);
  const double bm = P.BETTA * P.CTETA;
  // The part of the continuum that a line can remove: BETTA 2 at CTETA 1 gives 2/3, so an
  // extremely strong line sinks to 1/3.
  const double Pw = bm / (1 + bm);
  const double VH = P.DLH / P.DLD;
  const bool coefs = ChanOn(12), delta2 = ChanOn(14);
  const bool absolute = U.ChDL != '0';
  // Distance from the line centre in Doppler widths, with the sign turned: 0.05 A to the red at
  // DLD 25 mA gives -2.
  auto distance = [&](int32_t i) {
    const double dl = absolute ? (U.UL[i] - U.LAMB) * 1000 : U.UL[i] * 1000;
    return -dl / P.DLD;
  };
  if (U.NDL >= 1 && !ChanOn(4)) {
    // every point at once: the Voigt values of all in one batch, the sums and the solution
    // over the points (the same values as point by point)
    const size_t n = static_cast<size_t>(U.NDL);
    thread_local std::vector<double> work;
    // The buffer stays with the thread and only grows. Its first n values are the distances,
    // followed by six blocks of n for the sums.
    if (work.size() < 7 * n) work.resize(7 * n);
    double* v = work.data();
    for (int32_t i = 1; i <= U.NDL; ++i) v[i - 1] = distance(i);
    const TLinaOut sums = {v + n, v + 2 * n, v + 3 * n, v + 4 * n, v + 5 * n, v + 6 * n};
    LinaSweep(Pattern, v, U.NDL, VH, P.A, KVOIG, sums);
    const TMEDirection d = {P.ETA0, sin2g, cosg, sin2chi, cos2chi, Pw, zeroMO, coefs, delta2};
    RachStokes(sums, U.NDL, d, &U.UI[1], &U.UQ[1], &U.UU[1], &U.UV[1]);
  } else {
    // point by point with LINA's trace lines
    TCONTR R;
    R.ETAC = 1;
    for (int32_t i = 1; i <= U.NDL; ++i) {
      LINA(Pattern, R, distance(i), VH, P.A, KVOIG);
      ScaleProfiles(R, P.ETA0);
      COEF(R, sin2g, cosg, sin2chi, cos2chi);
      if (zeroMO) R.RQ = R.RU = R.RV = 0;
      // The continuum adds its opacity of 1 to the diagonal of the absorption matrix.
      const double e = R.EI + 1;
      const double e2 = e * e;
      const double w = R.EQ * R.RQ + R.EU * R.RU + R.EV * R.RV;
      const double rho2 = R.RQ * R.RQ + R.RU * R.RU + R.RV * R.RV;
      const double eta2 = R.EQ * R.EQ + R.EU * R.EU + R.EV * R.EV;
      const double Delta = e2 * (e2 - (eta2 - rho2)) - w * w;
      if (coefs) {
        U.UI[i] = 1 - R.EI / P.ETA0;
        U.UQ[i] = -R.EQ / P.ETA0;
        U.UU[i] = delta2 ? Delta / e2 / P.ETA0 : Delta / P.ETA0 / P.ETA0;
        U.UV[i] = -R.EV / P.ETA0;
        continue;
      }
      const double k = Pw / Delta;
      U.UI[i] = 1 - (1 - (e2 + rho2) * e / Delta) * Pw;
      U.UQ[i] = -(e2 * R.EQ + e * (R.EV * R.RU - R.EU * R.RV) + R.RQ * w) * k;
      U.UU[i] = -(e2 * R.EU + e * (R.EQ * R.RV - R.EV * R.RQ) + R.RU * w) * k;
      U.UV[i] = -(e2 * R.EV + R.RV * w) * k;
    }
  }
  U.CONT = 1;
  U.KCONT = 1;
  U.K4 = 4;
  U.KSym = 1;
  U.ILAM = 1;
}

void RACH(const TMEPar& P, const TZEEMAN& Pattern, TUNNO& U) { RACH(P, Pattern, U, Cont().KVOIG); }
