// Field measurements of one slit file: the field vector from the Stokes moments over the wing
// windows (CalcWMom) and the centres of gravity of I + V and I - V between levels of the line
// depression (CalcLIV, CalcIVcog, CalcIVcog05). Each works per slit pixel on the slit-pixel loop
// (cvPixelLoop.h): a pixel writes only its own slot, warnings reach the job in pixel order.
// Columns hold no NaN or Inf: a value that would not be finite is stored as 0.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "foundation/cvCentre.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvProf.h"
#include "foundation/cvPhys.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "scans/cvFITS.h"
#include "scans/cvLFITS.h"
#include "scans/cvPixelLoop.h"
#include "scans/cvWarnGroups.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = 180 / kPi;

double Fin(double x) { return std::isfinite(x) ? x : 0.0; }

// Sizes a column to nY + 1 zeroed elements, so a 1-based pixel y indexes it directly and slot 0 is
// spare; a negative nY still gives one element. The zeros also serve as the result of a pixel
// whose measurement is skipped.
template <class A>
void Size(A& Col, int32_t nY) {
  Col.assign(static_cast<size_t>(std::max(nY, 0)) + 1, 0);
}

// An index outside the column reads as 0, so a column that was not filled does not fault; in
// CalcWMom an empty ACnt then leads to the fixed scale 1e-5.
template <class A>
double At(const A& Col, int32_t I) {
  return I >= 0 && I < static_cast<int32_t>(Col.size()) ? static_cast<double>(Col[I]) : 0.0;
}

// Signed square root.
double SSqrt(double x) { return x >= 0 ? std::sqrt(x) : -std::sqrt(-x); }


// I + V and I - V of slit pixel y as TFITS.GetIV gives them; false without the profiles.
bool IVOf(const TFITS& F, int32_t y, TARe& P, TARe& M) {
  // One pair of buffers per worker thread: pixels run in parallel, and reuse avoids an allocation
  // for each pixel.
  thread_local TAIn ci, cv;
  if (!F.GetCol3(y, 1, ci) || !F.GetCol3(y, 4, cv)) return false;
  const size_t n = static_cast<size_t>(F.nLam) + 1;
  P.assign(n, 0.0);
  M.assign(n, 0.0);
  for (int32_t i = 1; i <= F.nLam; ++i) {
    P[i] = double(ci[i]) + cv[i];
    M[i] = double(ci[i]) - cv[i];
  }
  return true;
}

// The slice windows and the minima ranges of the two lines.
struct TLineWin {
  int32_t Lo, Hi, MinFrom, MinCount;
};
constexpr TLineWin kWin[3] = {{0, 0, 0, 0}, {1, 52, 1, 52}, {59, 112, 59, 54}};

// The field and velocity conversion of the centres of gravity of one line.
constexpr double kPixMA = 21.549, kRefPix = 56.5;
constexpr double kOff[3] = {0, 0.5792, -0.4132};
constexpr double kVel[3] = {0, 47.57477079, 47.5672796};
constexpr double kField[3] = {0, 0.06188150667260403 / 21.549, 0.09223975809677025 / 21.549};

double FieldOf(int n, double cp, double cm) { return (cp - cm) / kField[n]; }
double VelOf(int n, double cp, double cm, const double VW[3]) {
  return (((cp + cm) / 2 - kRefPix) * kPixMA / 1000 + kOff[n]) * kVel[n] - VW[n];
}

}  // namespace

// ---------------------------------------------------------------- moments

void TFITS::CalcWMom() {
  TTimedSection timed("FITS.CalcWMom");
  for (int k = 1; k <= 7; ++k)
    for (int n = 1; n <= 2; ++n) Size(ArN2[k][n], nY);
  // The powers of the step turn index moments into wavelength moments: the zeroth takes dl, the
  // first dl2, the second dl3. The absolute value keeps the widths positive whatever the sign of
  // CDELT1.
  const double dl = std::fabs(CDELT1) * 1000, dl2 = dl * dl, dl3 = dl2 * dl;
  static const double kLam[3] = {0, 6301.5, 6302.5}, kG[3] = {0, 1.669, 2.487};
  // Stand in for an equivalent width of 0, by which the moments below are divided.
  static const double kW0[3] = {0, 150, 100};
  const double r2 = std::sqrt(2.0);
  ForSlitPixels(nY, Threads, [&](int32_t y) {
    thread_local TAIn col;
    thread_local TARe S[5];
    for (int s = 1; s <= 4; ++s) {
      // A missing Stokes column abandons the pixel before anything is written, so its slots keep
      // the zeros set by Size.
      if (!GetCol3(y, s, col)) return;
      S[s].assign(col.begin(), col.end());
    }
    const double c = At(ACnt, y);
    const double sc = c != 0 ? 1 / c : 1e-5;
    for (int s = 1; s <= 4; ++s)
      for (double& v : S[s]) v *= sc;
    const TARe &I = S[1], &Q = S[2], &U = S[3], &V = S[4];
    // The wing positions are widened by 12 pixels on each side and then clamped to 1..112 below. A
    // blue wing at 8 gives -4, which becomes 1.
    const double lo[3] = {0, At(ALWb1, y) - 12, At(ALWb2, y) - 12};
    const double hi[3] = {0, At(ALWr1, y) + 12, At(ALWr2, y) + 12};
    const double cen[3] = {0, At(AGRC1, y), At(AGRC2, y)};
    double W[3], M[3], Q2[3], U2[3], chi[3];
    for (int n = 1; n <= 2; ++n) {
      const double a = std::clamp(lo[n], 1.0, 112.0), b = std::clamp(hi[n], 1.0, 112.0);
      W[n] = Fin(dl * AReMoment0(I, a, b, 1.0));
      // Tested after Fin, so a width that was not finite has become 0 and takes the substitute
      // too.
      if (W[n] == 0) W[n] = kW0[n];
      M[n] = Fin(AReMoment1(V, a, b, cen[n]) * dl2 / W[n]);
      Q2[n] = Fin(AReMoment2(Q, a, b, cen[n]) / W[n] * dl3);
      U2[n] = Fin(AReMoment2(U, a, b, cen[n]) / W[n] * dl3);
      // Half of atan2 lies in -90..90 degrees; negative angles are moved up by 180 because an
      // azimuth repeats after 180. Q2 = 0 with U2 < 0 gives -45, stored as 135.
      chi[n] = std::atan2(U2[n], Q2[n]) / 2 * kDeg;
      if (chi[n] < 0) chi[n] += 180;
    }
    const double xi = 180 - CycMean(chi[1], chi[2], 1, 2, 180);
    const double phi = xi / kDeg, cs = std::cos(2 * phi), sn = std::sin(2 * phi);
    for (int n = 1; n <= 2; ++n) {
      // The fourth root of the sum of squares is the square root of the Q, U amplitude: Q2 = 3, U2
      // = 4 gives the root of 5, about 2.236. The second moments go with the square of the
      // splitting, so the root brings them to the scale BFromSplit takes.
      const double T = std::pow(Q2[n] * Q2[n] + U2[n] * U2[n], 0.25);
      // These combinations can be negative; SSqrt carries the sign through, where a plain root
      // would give NaN and Fin would store 0.
      const double Pq = SSqrt(Q2[n] * cs + U2[n] * sn), Pu = SSqrt(-Q2[n] * sn + U2[n] * cs);
      ArN2[1][n][y] = W[n];
      ArN2[2][n][y] = Fin(BFromSplit(-M[n], kLam[n], kG[n]));
      ArN2[3][n][y] = Fin(r2 * BFromSplit(T, kLam[n], kG[n]));
      // With T >= 0 the angle runs from 0 to 180, and r2 * T = 1 with M = 1 gives 135. M = 0 is
      // set to 90 directly, since atan2 would return 0 when T is 0 as well.
      ArN2[4][n][y] = M[n] == 0 ? 90.0 : Fin(std::atan2(r2 * T, -M[n]) * kDeg);
      ArN2[5][n][y] = chi[n];
      ArN2[6][n][y] = Fin(r2 * BFromSplit(Pq, kLam[n], kG[n]));
      ArN2[7][n][y] = Fin(r2 * BFromSplit(Pu, kLam[n], kG[n]));
    }
  });
}

// ---------------------------------------------------------------- centres of gravity of I +- V

void TFITS::CalcLIV() {
  TTimedSection timed("FITS.CalcLIV");
  for (int k = 1; k <= 4; ++k)
    for (int n = 1; n <= 2; ++n) Size(ArN2[k][n], nY);
  // Bytes and not vector<bool>: workers set flags of neighbouring pixels at the same time, and
  // packed bits would share storage.
  std::vector<uint8_t> flat(static_cast<size_t>(std::max(nY, 0)) + 1, 0);
  ForSlitPixels(nY, Threads, [&](int32_t y) {
    thread_local TARe P, M;
    if (!IVOf(*this, y, P, M)) return;
    const double C = At(ACnt, y);
    for (int n = 1; n <= 2; ++n) {
      const TLineWin& w = kWin[n];
      const double mp = RowMin(P, w.MinFrom, w.MinCount), mm = RowMin(M, w.MinFrom, w.MinCount);
      const double mean = (mp + mm) / 2, D = C - mean;
      // The band is common to both profiles, from 40 to 60 % of the way up from the mean minimum
      // to the continuum: C = 1000 and mean = 500 give 700..800.
      const double lower = mean + 0.4 * D, upper = mean + 0.6 * D;
      double wp = 0, wm = 0, cp = (w.Lo + w.Hi) / 2.0, cm = cp;
      // a line without depth (an empty or flat pixel) has no band: both centres at the
      // window's middle, the pixel named once below
      if (D > 0) {
        cp = SlicedCOGIdx(w.Lo, w.Hi, P, wp, lower, upper);
        cm = SlicedCOGIdx(w.Lo, w.Hi, M, wm, lower, upper);
      } else {
        flat[static_cast<size_t>(y)] = 1;
      }
      ArN2[1][n][y] = Fin((cp + cm) / 2);
      ArN2[2][n][y] = Fin(cp - cm);
      // Blue is the profile whose centre has the lower index, so rows 3 and 4 are ordered by
      // position and not by I + V or I - V. Equal centres put wm into row 3.
      const bool blueP = cp < cm;
      ArN2[3][n][y] = Fin(blueP ? wp : wm);
      ArN2[4][n][y] = Fin(blueP ? wm : wp);
    }
  });
  std::string pixels;
  for (int32_t y = 1; y <= nY; ++y)
    if (flat[static_cast<size_t>(y)]) pixels += (pixels.empty() ? "" : ",") + IntStr(y - 1);
  if (!pixels.empty())
    WARNAbs("FITS.CalcLIV iX=" + IntStr(IXI) + " iY=" + pixels +
            ": линия без глубины (пустой или плоский пиксел), центры I"_cp + "\xB1" +
            "V не измерены"_cp);
}

namespace {

// The continuum of every slit pixel as GetContIY gives it (the column when it is full).
void ContColumn(TFITS& F, TARe& C) {
  C.assign(static_cast<size_t>(std::max(F.nY, 0)) + 1, 0.0);
  // The column counts pixels from 1, GetContIY from 0.
  for (int32_t y = 1; y <= F.nY; ++y) C[static_cast<size_t>(y)] = F.GetContIY(y - 1);
}

}  // namespace

// With FlatCount the flat lines are added to the caller's total and no warning is given here,
// which lets CalcIV_COG report once for the whole scan. Flat is filled only together with
// FlatCount; without either, this file's own warning is given.
void TFITS::CalcIVcog(double VW1, double VW2, int32_t* FlatCount,
                      std::vector<std::pair<int32_t, int32_t>>* Flat) {
  TTimedSection timed("FITS.CalcIVcog");
  // Refused only when both constants are 0. The return comes before the columns are sized, so ArN2
  // keeps its earlier contents.
  if (VW1 == 0 && VW2 == 0) {
    WARNAbs(
        "FITS.CalcIVcog=ERR: В cvFITS файле не заданы константы \r\n"
        "которые определяют средние скорости для 6301 и 6302"_cp);
    return;
  }
  for (int k = 1; k <= 18; ++k)
    for (int n = 1; n <= 2; ++n) Size(ArN2[k][n], nY);
  Size(ArN2[19][1], nY);
  TARe cont;
  ContColumn(*this, cont);
  const double VW[3] = {0, VW1, VW2};
  std::atomic<int32_t> flat{0};
  // Marks pixels, while the counter above counts lines: a pixel with both lines flat adds 2 to the
  // count and appears once in the list.
  std::vector<uint8_t> flatAt(static_cast<size_t>(std::max(nY, 0)) + 1, 0);
  ForSlitPixels(nY, Threads, [&](int32_t y) {
    thread_local TARe P, M;
    if (!IVOf(*this, y, P, M)) return;
    const double C = cont[static_cast<size_t>(y)];
    double mean[3], D[3], mn[3], asym[3] = {0, 0, 0};
    for (int n = 1; n <= 2; ++n) {
      const TLineWin& w = kWin[n];
      const double mp = RowMin(P, w.MinFrom, w.MinCount), mm = RowMin(M, w.MinFrom, w.MinCount);
      mean[n] = (mp + mm) / 2;
      D[n] = C - mean[n];
      mn[n] = std::min(mp, mm);
      // a flat or empty line has no depth to slice
      if (D[n] > 0) {
        // The difference of the two minima relative to the depth: mp = 480, mm = 520 and C = 1000
        // give 40 / 500 = 0.08.
        asym[n] = (mm - mp) / D[n];
      } else {
        flat.fetch_add(1, std::memory_order_relaxed);
        flatAt[static_cast<size_t>(y)] = 1;
      }
    }
    // The mean of both lines in per cent, kept in the single column [19][1]. A flat line enters as
    // 0 and still counts in the division: 0.08 and 0 give 4.
    ArN2[19][1][y] = Fin(100 * (asym[1] + asym[2]) / 2);
    for (int j = 1; j <= 9; ++j)
      for (int n = 1; n <= 2; ++n) {
        if (!(D[n] > 0)) continue;
        const TLineWin& w = kWin[n];
        // Bands are 0.2 D wide in steps of 0.1 D, so neighbours overlap by half and level 5 is the
        // band of CalcLIV. Level 1 starts at the deeper minimum, because starting at the mean
        // would cut off that profile's core. With mean 500, D 500 and mn 480, level 1 is 480..600
        // and level 9 is 900..1000.
        const double lower = j == 1 ? mn[n] : mean[n] + (j - 1) * D[n] / 10;
        const double upper = mean[n] + (j + 1) * D[n] / 10;
        double wd = 0;
        const double cp = SlicedCOGIdx(w.Lo, w.Hi, P, wd, lower, upper);
        const double cm = SlicedCOGIdx(w.Lo, w.Hi, M, wd, lower, upper);
        ArN2[j][n][y] = Fin(FieldOf(n, cp, cm));
        // Rows 1..9 hold the field and rows 10..18 the velocity of the same level.
        ArN2[j + 9][n][y] = Fin(VelOf(n, cp, cm, VW));
      }
  });
  const int32_t nf = flat.load();
  std::vector<std::pair<int32_t, int32_t>> pixels;
  for (int32_t y = 1; y <= nY; ++y)
    if (flatAt[static_cast<size_t>(y)]) pixels.emplace_back(IXI, y - 1);
  if (FlatCount) {
    *FlatCount += nf;
    if (Flat) Flat->insert(Flat->end(), pixels.begin(), pixels.end());
  } else if (nf > 0) {
    WARNAbs("FITS.CalcIVcog iX=" + IntStr(IXI) + ": " + IntStr(nf) +
            " line(s) without depth (flat or zero pixels): asymmetry 0, no slices\r\n" +
            TWarnGroups::PixelList(pixels));
  }
}

void TFITS::CalcIVcog05(double VW1, double VW2, TWarnGroups* Groups) {
  TTimedSection timed("FITS.CalcIVcog05");
  if (VW1 == 0 && VW2 == 0) {
    WARNAbs(
        "FITS.CalcIVcog05=ERR: В cvFITS файле не заданы константы \r\n"
        "$VW1 и $VW2, которые определяют средние скорости для 6301 и 6302"_cp);
    return;
  }
  for (int k = 1; k <= 4; ++k)
    for (int n = 1; n <= 2; ++n) Size(ArN2[k][n], nY);
  TARe cont;
  ContColumn(*this, cont);
  const double VW[3] = {0, VW1, VW2};
  // in a run's groups each slit pixel's warnings (a flat line's slices) go with the pixel
  std::vector<std::vector<TJob::TWarning>> said(Groups ? static_cast<size_t>(std::max(nY, 0)) + 1 : 0);
  ForSlitPixels(nY, Threads, [&](int32_t y) {
    thread_local TJob pixelJob("pixel");
    // Engaged only with Groups; otherwise the pixel's warnings are not diverted to pixelJob.
    std::optional<TJobScope> scope;
    if (Groups) scope.emplace(pixelJob);
    thread_local TARe P, M;
    if (IVOf(*this, y, P, M)) {
      const double C = cont[static_cast<size_t>(y)];
      // Fractions of the depth above the minimum: with a minimum of 500 and C = 1000 the slices
      // end at 530 for j = 1 and 515 for j = 2.
      static const double kFrac[3] = {0, 0.06, 0.03};
      for (int j = 1; j <= 2; ++j)
        for (int n = 1; n <= 2; ++n) {
          const TLineWin& w = kWin[n];
          const double mp = RowMin(P, w.MinFrom, w.MinCount), mm = RowMin(M, w.MinFrom, w.MinCount);
          double wd = 0;
          // Each profile is sliced from its own minimum, unlike CalcIVcog, where both share one
          // band.
          const double cm = SlicedCOGIdx(w.Lo, w.Hi, M, wd, mm, mm + (C - mm) * kFrac[j]);
          const double cp = SlicedCOGIdx(w.Lo, w.Hi, P, wd, mp, mp + (C - mp) * kFrac[j]);
          ArN2[j][n][y] = Fin(FieldOf(n, cp, cm));
          ArN2[j + 2][n][y] = Fin(VelOf(n, cp, cm, VW));
        }
    }
    if (scope) {
      // The scope ends before the warnings are taken. pixelJob outlives the pixel on its thread,
      // so they have to be moved out before the next pixel uses it.
      scope.reset();
      if (pixelJob.WarningCount() > 0) said[static_cast<size_t>(y)] = pixelJob.TakeWarnings();
    }
  });
  // Runs after the loop on the calling thread, so Groups needs no locking here and receives the
  // warnings in pixel order. Without Groups the vector is empty and nothing is added.
  for (int32_t y = 1; y < static_cast<int32_t>(said.size()); ++y)
    for (const TJob::TWarning& w : said[static_cast<size_t>(y)]) Groups->Add(w.Text, w.Count, IXI, y - 1);
}
