/*
 * Checks array statistics, fits, histograms, gap filling, pixel averages and table columns against
 * values worked by hand, or against a second fit done in long double. Most arrays here keep their
 * data from index 1 with a filler in element 0: A1 puts the filler in front of a plain list, and
 * ExpectArr compares a result from index 1 on. Where a routine is expected to complain, a Warnings
 * object made earlier in the test collects the message texts in order. Those texts pile up until
 * they are cleared, so the counts checked are running totals within one test.
 */
#include "support/SinkRecorder.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/cvLit.h"
#include "foundation/cvSL.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStat.h"
#include "foundation/cvStrList.h"

namespace {

// Must exist before the calls whose messages are to be caught. The tests compare entries of texts
// by index, so the order of the messages counts as well as their wording.
struct Warnings : testsupport::SinkRecorder {
  Warnings() : SinkRecorder(kStripWarnPrefix) {}
};

// Takes the list by value, so the insertion works on a copy. A1({1, 2, 3}) gives {0, 1, 2, 3}:
// three values, size 4.
TARe A1(std::vector<double> v) {
  v.insert(v.begin(), 0.0);
  return v;
}

// Element 0 of got is not compared, only counted in the size. The size assertion leaves this
// helper before the loop could read past the end of got, but the calling test goes on. The
// tolerance is absolute, not relative.
void ExpectArr(const TARe& got, const std::vector<double>& want, double tol = 1e-12) {
  ASSERT_EQ(got.size(), want.size() + 1);
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i + 1], want[i], tol) << "index " << i + 1;
}

TEST(Stats, SumsMeansAndSteps) {
  EXPECT_EQ(AReSum(TARe{}), 0);
  EXPECT_EQ(AReMean(TARe{}), 0);
  // The single element is the filler, so there is no data and the mean is 0, not 7.
  EXPECT_EQ(AReMean(TARe{7}), 0);
  EXPECT_DOUBLE_EQ(AReSum(A1({1, 2, 3.5})), 6.5);
  EXPECT_DOUBLE_EQ(AReMean(A1({1, 2, 3})), 2);
  EXPECT_DOUBLE_EQ(AReMean0(TARe{4, 1, 2, 3}), 2.5);  // element 0 joins
  // A zero in element 0 is not counted: 6 / 3 = 2, where counting it would give 6 / 4 = 1.5.
  EXPECT_DOUBLE_EQ(AReMean0(TARe{0, 1, 2, 3}), 2);

  double mn, mx, rms, mabs, mean;
  AReStat(A1({1, 2, 3, 0}), mn, mx, rms, mabs, mean);  // the trailing 0 is no data
  EXPECT_DOUBLE_EQ(mean, 2);
  EXPECT_DOUBLE_EQ(mn, 1);
  EXPECT_DOUBLE_EQ(mx, 3);
  EXPECT_DOUBLE_EQ(mabs, 1);
  EXPECT_DOUBLE_EQ(rms, 1);
  // The steps are 3 and -2, so the mean absolute step is (3 + 2) / 2 = 2.5 and the rms step is the
  // root of (9 + 4) / 2 = 6.5.
  AReStat(A1({1, 4, 2}), mn, mx, rms, mabs, mean);
  EXPECT_DOUBLE_EQ(mabs, 2.5);
  EXPECT_DOUBLE_EQ(rms, std::sqrt(6.5));
  EXPECT_DOUBLE_EQ(mean, 7.0 / 3);
  AReStat(A1({5, 0}), mn, mx, rms, mabs, mean);  // one value left: no steps, no NaN
  EXPECT_EQ(mean, 5);
  EXPECT_EQ(rms, 0);
  EXPECT_EQ(mabs, 0);
  // A lone value without a trailing 0 gives zeros, unlike {5, 0} just above, which gives a mean of
  // 5.
  AReStat(A1({5}), mn, mx, rms, mabs, mean);
  EXPECT_EQ(mean, 0);
  EXPECT_EQ(mx, 0);
}

TEST(Stats, JointStatisticsAndDet3) {
  Warnings w;
  // The nines make sure that each result is really written by the call.
  double ma = 9, cov = 9, vb = 9, va = 9, mb = 9;
  // Note the order of the results: the variance of the second array comes before that of the
  // first. The second mean is 21 / 4 = 5.25, and the variances and the covariance divide by the
  // number of points, 4, not by 3.
  AReStat2(A1({1, 2, 3, 4}), A1({2, 4, 6, 9}), ma, cov, vb, va, mb);
  EXPECT_DOUBLE_EQ(ma, 2.5);
  EXPECT_DOUBLE_EQ(mb, 5.25);
  EXPECT_DOUBLE_EQ(va, 1.25);
  EXPECT_DOUBLE_EQ(vb, (3.25 * 3.25 + 1.25 * 1.25 + 0.75 * 0.75 + 3.75 * 3.75) / 4);
  EXPECT_DOUBLE_EQ(cov, (1.5 * 3.25 + 0.5 * 1.25 + 0.5 * 0.75 + 1.5 * 3.75) / 4);
  EXPECT_TRUE(w.texts.empty());
  AReStat2(A1({1, 2, 3}), A1({1, 2}), ma, cov, vb, va, mb);
  ASSERT_EQ(w.texts.size(), 1u);
  EXPECT_EQ(w.texts[0], "AReStat2-Err: Размерности массивов должны быть одинаковы"_cp);

  // Det3 takes nine numbers from index 0, with no filler. The second case expands to 2 * 4 + 3 *
  // 11 + 1 * 8 = 49.
  EXPECT_DOUBLE_EQ(Det3(TARe{1, 0, 0, 0, 1, 0, 0, 0, 1}), 1);
  EXPECT_DOUBLE_EQ(Det3(TARe{2, -3, 1, 2, 0, -1, 1, 4, 5}), 49);
}

// An independent least-squares solution in long double, from centred sums.
struct RefFit {
  // The line is y = slope * x + inter, the reverse line x = slopeXY * y + interXY, and the
  // parabola y = qa * x^2 + qb * x + qc.
  long double mx = 0, my = 0, sx = 0, sy = 0, corr = 0, slope = 0, inter = 0, slopeXY = 0,
              interXY = 0, qa = 0, qb = 0, qc = 0, quadCorr = 0, errSlope = 0, errInter = 0,
              errCorr = 0;
};

// Calls none of the tested routines, so an error there can't hide in both results. There are no
// guards: it needs more than two points, at least three different X values and a Y that varies, or
// it divides by zero.
RefFit Reference(const TARe& X, const TARe& Y) {
  RefFit r;
  const int m = static_cast<int>(Y.size()) - 1;
  for (int i = 1; i <= m; ++i) {
    r.mx += X[i];
    r.my += Y[i];
  }
  r.mx /= m;
  r.my /= m;
  // Three sums are taken about the means. sxx is not centred, because the error of the intercept
  // depends on how far the points lie from x = 0.
  long double dxx = 0, dyy = 0, dxy = 0, sxx = 0;
  for (int i = 1; i <= m; ++i) {
    const long double dx = X[i] - r.mx, dy = Y[i] - r.my;
    dxx += dx * dx;
    dyy += dy * dy;
    dxy += dx * dy;
    sxx += static_cast<long double>(X[i]) * X[i];
  }
  // The spreads divide by m, the number of points, so the tested routine is held to the same
  // convention.
  r.sx = std::sqrt(dxx / m);
  r.sy = std::sqrt(dyy / m);
  r.corr = dxy / std::sqrt(dxx * dyy);
  r.slope = dxy / dxx;
  r.inter = r.my - r.slope * r.mx;
  r.slopeXY = dxy / dyy;
  r.interXY = r.mx - r.slopeXY * r.my;
  // Quadratic: normal equations in the centred variable u = x - mx, by Gaussian elimination.
  long double M[3][4] = {};
  // Row a of M holds the sums of p[a] * p[b], and its last column the sums of p[a] * y. Centring x
  // keeps the sums of high powers small, and so the elimination accurate.
  for (int i = 1; i <= m; ++i) {
    const long double u = X[i] - r.mx, y = Y[i];
    const long double p[3] = {u * u, u, 1};
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) M[a][b] += p[a] * p[b];
      M[a][3] += p[a] * y;
    }
  }
  // No row exchange is needed: with three or more different x values the matrix is positive
  // definite, so the pivots stay above zero.
  for (int c = 0; c < 3; ++c)
    for (int a = c + 1; a < 3; ++a) {
      const long double f = M[a][c] / M[c][c];
      for (int b = c; b < 4; ++b) M[a][b] -= f * M[c][b];
    }
  long double s[3];
  // Solves from the last unknown upwards, since each s[a] needs the s[b] with b > a.
  for (int a = 2; a >= 0; --a) {
    long double v = M[a][3];
    for (int b = a + 1; b < 3; ++b) v -= M[a][b] * s[b];
    s[a] = v / M[a][a];
  }
  // y = s0 u^2 + s1 u + s2 with u = x - mx.
  r.qa = s[0];
  // Multiplies out s0 (x - mx)^2 + s1 (x - mx) + s2. With s = {1, 0, 0} and mx = 2 this gives x^2
  // - 4x + 4, so qb = -4 and qc = 4.
  r.qb = s[1] - 2 * s[0] * r.mx;
  r.qc = s[0] * r.mx * r.mx - s[1] * r.mx + s[2];
  long double rl = 0, rq = 0;
  for (int i = 1; i <= m; ++i) {
    const long double x = X[i], y = Y[i];
    rl += std::pow(y - r.slope * x - r.inter, 2);
    rq += std::pow(y - r.qa * x * x - r.qb * x - r.qc, 2);
  }
  // One minus the share of the Y spread that the parabola leaves over: an exact parabola gives 1.
  r.quadCorr = std::sqrt(1 - rq / dyy);
  // The line uses up two parameters, so m - 2 degrees of freedom are left for the errors.
  const long double k = m - 2;
  r.errSlope = std::sqrt(rl / (k * dxx));
  r.errInter = std::sqrt(rl / k * (sxx / m) / dxx);
  r.errCorr = std::sqrt((1 - r.corr * r.corr) / k);
  return r;
}

TEST(Stats, RegressionAgainstIndependentFit) {
  TARe X(1, 0.0), Y(1, 0.0);
  // The sine makes x go backwards at times, from about 1.36 to 0.48 between the first two points,
  // so the fit gets unsorted data. The square and cosine terms keep the points off any exact line,
  // so the errors are not zero.
  for (int i = 1; i <= 40; ++i) {
    const double x = 0.37 * i + std::sin(1.7 * i);
    X.push_back(x);
    Y.push_back(2.5 * x - 1 + 0.04 * x * x + 0.6 * std::cos(2.3 * i));
  }
  const RefFit r = Reference(X, Y);
  Warnings w;
  double v[16];
  AReRegCorr(X, Y, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12],
             v[13], v[14], v[15]);
  // The order must follow the output arguments of AReRegCorr, and names must follow it too; a
  // value out of place would be compared with the wrong result.
  const long double want[16] = {r.mx,      r.my,      r.sx,       r.sy,       r.corr,   r.slope,
                                r.inter,   r.slopeXY, r.interXY,  r.qa,       r.qb,     r.qc,
                                r.quadCorr, r.errSlope, r.errInter, r.errCorr};
  const char* names[16] = {"MeanX", "MeanY", "SigmaX", "SigmaY", "Corr", "SlopeYX", "InterYX",
                           "SlopeXY", "InterXY", "QA", "QB", "QC", "QuadCorr", "ErrSlope",
                           "ErrInter", "ErrCorr"};
  // The tolerance grows with the size of the expected value but never falls below 1e-9, so results
  // near zero can be compared too.
  for (int k = 0; k < 16; ++k)
    EXPECT_NEAR(v[k], static_cast<double>(want[k]), 1e-9 * (1 + std::fabs(static_cast<double>(want[k]))))
        << names[k];
  EXPECT_TRUE(w.texts.empty());

  double a, b;
  AReLinFit(X, Y, a, b);
  EXPECT_NEAR(a, static_cast<double>(r.slope), 1e-11);
  EXPECT_NEAR(b, static_cast<double>(r.inter), 1e-11);
  // Y has only its filler, so there is nothing to fit and both coefficients are set to 0.
  AReLinFit(X, TARe{0}, a, b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
}

TEST(Stats, RegressionEdgeCases) {
  Warnings w;
  double v[16];
  // Every run writes into the same v, in the order of the names in the test above: v[4] is the
  // correlation, v[5] the slope, v[6] the intercept, and v[13] to v[15] the errors.
  auto run = [&](const TARe& X, const TARe& Y) {
    AReRegCorr(X, Y, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11],
               v[12], v[13], v[14], v[15]);
  };
  // The points lie on y = 2x + 1. Here 1 - corr^2 is zero up to rounding, and a tiny negative
  // value under a root would give NaN, hence the check that all results are finite.
  run(A1({1, 2, 3, 4, 5}), A1({3, 5, 7, 9, 11}));  // an exact line
  EXPECT_NEAR(v[4], 1, 1e-15);
  EXPECT_NEAR(v[5], 2, 1e-12);
  EXPECT_NEAR(v[6], 1, 1e-12);
  EXPECT_NEAR(v[13], 0, 1e-9);
  EXPECT_EQ(v[15], 0);
  for (double x : v) EXPECT_TRUE(std::isfinite(x));
  EXPECT_TRUE(w.texts.empty());

  // The spread of X is 0, which the slope would divide by. The results must stay finite and one
  // message is expected.
  run(A1({2, 2, 2, 2}), A1({1, 2, 3, 4}));  // one X value
  for (double x : v) EXPECT_TRUE(std::isfinite(x));
  EXPECT_EQ(v[13], 0);
  EXPECT_EQ(v[14], 0);
  // Two points still fix the slope, (3 - 1) / (2 - 1) = 2, but leave 2 - 2 = 0 degrees of freedom,
  // so the correlation error is reported as 0 with a message.
  run(A1({1, 2}), A1({1, 3}));  // too few points for the errors
  EXPECT_NEAR(v[5], 2, 1e-12);
  EXPECT_EQ(v[15], 0);
  ASSERT_EQ(w.texts.size(), 2u);
  EXPECT_EQ(w.texts[0], "AReRegCorr-ERR во всём массиве одно и то же значение X"_cp);
  EXPECT_EQ(w.texts[1], "AReRegCorr-ERR размер массивов =2"_cp);
}

TEST(Stats, CumulativeIntegrals) {
  // F = x on 1..5; the ends are extrapolated to 0 and 6.
  TARe IntL, Edges, IntR;
  // Five points give six edges, half a step beyond either end. IntR[3], for example, is minus the
  // integral from 3 to 6: -(18 - 4.5) = -13.5.
  AReCumInteg(A1({1, 2, 3, 4, 5}), A1({1, 2, 3, 4, 5}), IntL, Edges, IntR);
  ASSERT_EQ(IntL.size(), 7u);
  ExpectArr(Edges, {0.5, 1.5, 2.5, 3.5, 4.5, 5.5}, 1e-15);
  // IntL[j] = integral 0..j-1 (j = 1..N), IntL[N+1] = integral 0..N+1.
  ExpectArr(IntL, {0, 0.5, 2, 4.5, 8, 18});
  // IntR[j] = -integral j..N+1 (j = 2..N+1), IntR[1] = -integral 0..N+1.
  ExpectArr(IntR, {-18, -16, -13.5, -10, -5.5, 0});
}

TEST(Stats, MidPointsWidthsQuantiles) {
  Warnings w;
  TARe M, W;
  ARe_MidPoints(A1({1, 2, 4, 8}), M);
  ARe_Widths(A1({1, 2, 4, 8}), W);
  ExpectArr(M, {1.5, 3, 6});
  ExpectArr(W, {1, 2, 4});
  ARe_MidPoints(A1({8, 4, 2}), M);
  ExpectArr(M, {6, 3});
  // Two points are too few for midpoints: the result is emptied, filler included, but nothing is
  // said.
  ARe_MidPoints(A1({1, 2}), M);
  EXPECT_TRUE(M.empty());
  EXPECT_TRUE(w.texts.empty());
  // The step from 3 down to 2 breaks the order, so both results are emptied and each routine warns
  // once. The first message also quotes the start of the array.
  ARe_MidPoints(A1({1, 3, 2, 4, 5, 6, 7}), M);
  ARe_Widths(A1({1, 3, 2}), W);
  EXPECT_TRUE(M.empty());
  EXPECT_TRUE(W.empty());
  ASSERT_EQ(w.texts.size(), 2u);
  EXPECT_EQ(w.texts[0], "ARe_MidPoints входной массив не упорядочен!\r\n"_cp +
                            AReToStrN(A1({1, 3, 2, 4, 5, 6, 7}), 5, 4));
  // rfind with position 0 tests only how the text begins.
  EXPECT_EQ(w.texts[1].rfind("ARe_Widths входной массив не упорядочен!\r\n"_cp, 0), 0u);

  TARe Q, Steps;
  // Eight values in four parts give a step of 2: the minimum first, then the 2nd, 4th, 6th and 8th
  // of the sorted values.
  AReQuantiles(A1({5, 1, 8, 3, 2, 7, 4, 6}), 4, Q, Steps);
  ASSERT_EQ(Q.size(), 6u);
  EXPECT_EQ(Q[0], 0);
  ExpectArr(Q, {1, 2, 4, 6, 8});
  ExpectArr(Steps, {2, 2, 2, 2, 2});
  AReQuantiles(A1({5, 1, 8, 3, 2}), 2, Q, Steps);  // step 2.5
  ExpectArr(Q, {1, 2 + 0.5 * (3 - 2), 8});
  AReQuantiles(A1({4, 9, 2}), 1, Q, Steps);
  ExpectArr(Q, {2, 9});
  // The step is 2 / 4 = 0.5. Position 0.5 lies before the first value and gives 4, position 1.5
  // gives 6.5 halfway between 4 and 9.
  AReQuantiles(A1({4, 9}), 4, Q, Steps);  // more quantiles than values
  ExpectArr(Q, {4, 4, 4, 6.5, 9});
}

TEST(Stats, Histograms) {
  TARe Means, Counts;
  double lo, hi;
  // Unsorted: Lo = 0, Hi = 10, bins of 2.5; a value at Lo goes to bin 1, at Hi to bin N.
  AReHistogram(A1({3, 0, 10, 5, 7.5, 2.5, 10}), 4, false, 0, 1, ' ', lo, hi, Means, Counts);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 10);
  ExpectArr(Counts, {2, 2, 1, 2});
  ExpectArr(Means, {1.25, 4, 7.5, 10});
  // Empty bins get their centres; log counts give -0.1 for them.
  AReHistogram(A1({0, 10}), 4, false, 0, 1, 'L', lo, hi, Means, Counts);
  ExpectArr(Counts, {0, -0.1, -0.1, 0});
  ExpectArr(Means, {0, 3.75, 6.25, 10});
  // Unsorted with a cut: only values inside [Lo, Hi] = [2, 8] count.
  AReHistogram(A1({0, 2, 5, 8, 10}), 2, false, 0.2, 0.8, ' ', lo, hi, Means, Counts);
  EXPECT_EQ(lo, 2);
  EXPECT_EQ(hi, 8);
  ExpectArr(Counts, {2, 1});

  // Sorted: repeated values at either end count once.
  AReHistogram(A1({4, 1, 3, 1, 2, 4, 1}), 3, true, 0, 1, ' ', lo, hi, Means, Counts);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 4);
  ExpectArr(Counts, {2, 1, 1});
  ExpectArr(Means, {1.5, 3, 4});
}

TEST(Stats, ScatterBinsAndEqualCountIntervals) {
  TARe X = A1({9.5, 0.5, 1, 3, 3.5, 10, 5.5}), Y(X.size());
  // Y is tied to X, so a sort that moved X alone would show in the means and in Y.
  for (size_t i = 1; i < X.size(); ++i) Y[i] = 2 * X[i];
  TARe MX, MY;
  AReScatterBin(X, Y, 5, true, 10, 0, MX, MY);  // limits exchanged
  ExpectArr(MX, {0.75, 3.25, 5.5, 9.75});  // the bin 6..8 is empty: no entry
  ExpectArr(MY, {1.5, 6.5, 11, 19.5});
  ExpectArr(X, {0.5, 1, 3, 3.5, 5.5, 9.5, 10});  // sorted in place, Y along
  ExpectArr(Y, {1, 2, 6, 7, 11, 19, 20});
  // From fractions 0 and 1: Lo = X[1], Hi = X[n-1] (the largest point is left out).
  AReScatterBin(X, Y, 5, false, 0, 1, MX, MY);
  ExpectArr(MX, {0.75, 3.25, 5.5, 9.5});

  TARe HX, HY;
  TARe SX = A1({7, 2, 9, 1, 10, 4, 3, 8, 6, 5}), SY = SX;
  // The ends get the smaller groups: {1, 2}, {3, 4, 5}, {6, 7, 8} and {9, 10} have the means 1.5,
  // 4, 7 and 9.5.
  AReHistSmooth(SX, SY, 3, HX, HY);  // 10 = 2 + 3 + 3 + 2
  ExpectArr(HX, {1.5, 4, 7, 9.5});
  ExpectArr(HY, {1.5, 4, 7, 9.5});
  SX = A1({3, 1, 2, 6, 5, 4, 9, 8, 7});
  SY = SX;
  AReHistSmooth(SX, SY, 3, HX, HY);
  ExpectArr(HX, {2, 5, 8});

  Warnings w;
  // A recognisable content: if it is still there after the two refused calls, they left the output
  // alone.
  TARe keep = {0, 42};
  HX = keep;
  AReHistSmooth(SX, SY, 1, HX, HY);
  AReHistSmooth(SX, SY, 5, HX, HY);
  EXPECT_EQ(HX, keep);
  ASSERT_EQ(w.texts.size(), 2u);
  EXPECT_EQ(w.texts[0], "AReHistSmooth-ERR: для ScatterPlot размером 9 точек\n\rзадано число интервалов равное 1!"_cp);
  EXPECT_EQ(w.texts[1], "AReHistSmooth-Err: длина массивов=9 N интервалов гистограммы=5"_cp);
}

TEST(Stats, BinMeansFillEmptyBins) {
  T2ARe XY{A1({3.5, 1.5, -1, 0.5, 1.0, 4.0, 7}), A1({7, 3, 100, 1, 5, 9, 100})};
  T3ARe Res;
  // The points at -1 and 7 lie outside the edges; their Y of 100 would spoil a mean if they were
  // counted. Bin 1 is (1 + 5 / 2) / 1.5, and A3 holds the weights, 0 for a bin that was filled in.
  AReBinMeanY(XY, A1({0, 1, 2, 3, 4}), Res);
  ExpectArr(Res.A1, {0.5, 1.5, 2.5, 3.5});
  // Bin 1: 0.5 whole, 1.0 on the inner edge (half, taken by the lower bin only).
  // Bin 4: 3.5 whole, 4.0 on the outer edge (half). Bin 3 is filled between bins 2 and 4.
  const double m4 = (7 + 4.5) / 1.5;
  ExpectArr(Res.A2, {3.5 / 1.5, 3, (3 + m4) / 2, m4});
  ExpectArr(Res.A3, {1.5, 1, 0, 1.5});

  // An empty last bin is extrapolated from the two before it.
  T2ARe XY2{A1({0.5, 1.5}), A1({2, 4})};
  AReBinMeanY(XY2, A1({0, 1, 2, 3}), Res);
  // The third value continues the step before it: 4 + (4 - 2) = 6.
  ExpectArr(Res.A2, {2, 4, 6});
  ExpectArr(Res.A3, {1, 1, 0});

  AReBinMeanY(XY2, A1({0, 1}), Res);  // fewer than two bins
  EXPECT_TRUE(Res.A2.empty());
}

TEST(Stats, FillGaps) {
  Warnings w;
  // A zero in aw marks the point as a gap, whatever az holds there.
  struct Case {
    std::vector<double> aw, az, want;
    size_t warnings;
  };
  const std::vector<Case> cases = {
      // interior gap, then gaps after the last filled point (from the last two filled points)
      {{1, 0, 1, 1, 0, 0}, {1, 0, 3, 5, 0, 0}, {1, 2, 3, 5, 7, 9}, 0},
      // leading gaps extrapolated backwards from the first two filled points
      {{0, 0, 1, 1}, {0, 0, 3, 5}, {-1, 1, 3, 5}, 0},
      // a filled last point ends the walk
      {{1, 0, 0, 1}, {2, 0, 0, 8}, {2, 4, 6, 8}, 0},
      // nothing filled: warned, unchanged
      {{0, 0, 0}, {5, 6, 7}, {5, 6, 7}, 1},
      // one filled point: warned at the first gap, unchanged
      {{0, 1, 0}, {5, 6, 7}, {5, 6, 7}, 1},
  };
  // The recorder is not cleared between cases, so the expected number of messages is added up.
  size_t seen = 0;
  for (const Case& c : cases) {
    TARe AX(c.aw.size() + 1, 0.0);
    for (size_t i = 1; i < AX.size(); ++i) AX[i] = static_cast<double>(i);
    TARe AZ = A1(c.az);
    FillGaps(A1(c.aw), AX, AZ);
    ExpectArr(AZ, c.want);
    seen += c.warnings;
    EXPECT_EQ(w.texts.size(), seen);
  }
  ASSERT_EQ(w.texts.size(), 2u);
  EXPECT_EQ(w.texts[0], "cvARe.FillGaps-ERR в AZ (length=3) нет заполненных точек!"_cp);
  EXPECT_EQ(w.texts[1], "cvARe.FillGaps-ERR в AZ (length=3) только одна заполненная точка!"_cp);
}

TEST(Stats, PixelAverage) {
  const TAR4R4 A = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  // The mean is taken over a window one pixel wide and high, centred on the place given, and pixel
  // (r, c) covers r to r + 1 and c to c + 1. Only the part inside the map is averaged.
  EXPECT_DOUBLE_EQ(AR4R4PixAvg(A, 1.5, 1.5), 5);           // exactly pixel (1, 1)
  EXPECT_DOUBLE_EQ(AR4R4PixAvg(A, 1, 1), (1 + 2 + 4 + 5) / 4.0);
  EXPECT_DOUBLE_EQ(AR4R4PixAvg(A, 0, 0), 1);               // a quarter inside the map
  EXPECT_DOUBLE_EQ(AR4R4PixAvg(A, 3, 3), 9);
  // The window covers rows 0.7 to 1.7, so row 0 gets weight 0.3 and row 1 gets 0.7, both in column
  // 1: 4.1. The first coordinate is the row.
  EXPECT_NEAR(AR4R4PixAvg(A, 1.2, 1.5), 0.3 * 2 + 0.7 * 5, 1e-12);
  EXPECT_EQ(AR4R4PixAvg(A, -5, 1), 0);
  EXPECT_EQ(AR4R4PixAvg(TAR4R4{}, 1, 1), 0);
}

TEST(Stats, TableColumns) {
  Warnings w;
  TStrList sl{"comment line", "lam  I   V", "6301.5 0.95 1e-3", "6301.6 0.80 -2-3", "6301.7 0.70 0.001"};
  TARe AX, AY;
  std::string nx, ny;
  SLExtractAXAY(&sl, 2, 5, 1, 3, AX, AY, nx, ny);
  EXPECT_EQ(nx, "lam");
  EXPECT_EQ(ny, "V");
  ExpectArr(AX, {6301.5, 6301.6, 6301.7});
  ExpectArr(AY, {1e-3, -2e-3, 0.001}, 1e-15);
  SLExtractAXAY(&sl, 3, 5, 2, 1, AX, AY, nx, ny);  // no header
  EXPECT_EQ(nx, "X02");
  EXPECT_EQ(ny, "Y01");
  ExpectArr(AX, {0.95, 0.80, 0.70});
  EXPECT_TRUE(w.texts.empty());

  // A faulty table: at most one first-line message, two of each kind after it.
  TStrList bad{"1", "1 2", "3", "4", "5", "a 1", "2 b", "c d", "7 8"};
  SLExtractAXAY(&bad, 1, 9, 1, 2, AX, AY, nx, ny);
  ExpectArr(AX, {1, 7});
  ExpectArr(AY, {2, 8});
  ASSERT_EQ(w.texts.size(), 5u);
  EXPECT_EQ(w.texts[0], "SLExtractAXAY + в строке 0 (в первой строке таблицы) всего 1 слов, а запрошено слово из колонки 2\r\n<1>"_cp);
  EXPECT_EQ(w.texts[1], "SLExtractAXAY + в строке 2 всего 1 слов, а запрошено слово из колонки 2\r\n<3>"_cp);
  EXPECT_EQ(w.texts[3], "SLExtractAXAY + в строке 5 X = <a> не является числом строка=<a 1>"_cp);
  EXPECT_EQ(w.texts[4], "SLExtractAXAY + в строке 6 Y = <b> не является числом строка=<2 b>"_cp);

  w.texts.clear();
  TARe keep = {0, 5};
  AX = keep;
  // A range of a single line is refused, and so is one column used for both X and Y. Neither call
  // may touch AX.
  SLExtractAXAY(&sl, 3, 3, 1, 2, AX, AY, nx, ny);
  SLExtractAXAY(&sl, 2, 5, 2, 2, AX, AY, nx, ny);
  EXPECT_EQ(AX, keep);
  ASSERT_EQ(w.texts.size(), 2u);
  EXPECT_EQ(w.texts[0], "SLExtractAXAY j2=3 j1=3");
  EXPECT_EQ(w.texts[1], "SLExtractAXAY колонка X = колонка Y = 2"_cp);

  w.texts.clear();
  std::string name = "old";
  SLExtractAX(&sl, 2, 5, 2, AX, name);
  EXPECT_EQ(name, "I");
  ExpectArr(AX, {0.95, 0.80, 0.70});
  // Without a header the old name is cleared rather than kept.
  SLExtractAX(&sl, 3, 5, 1, AX, name);
  EXPECT_EQ(name, "");
  ExpectArr(AX, {6301.5, 6301.6, 6301.7});
  SLExtractAX(&sl, 1, 5, 4, AX, name);
  EXPECT_EQ(AX.size(), 1u);
  EXPECT_EQ(w.texts.size(), 3u);  // the first line, then two of the four short lines
  EXPECT_EQ(w.texts[0], "SLExtractAX + в строке 0 всего 2 слов, а запрошено слово из колонки 4\r\n<comment line>"_cp);

  // A range reaching far past the list ("to the end") reads the lines there are, and no more.
  w.texts.clear();
  // With the largest int as its end, a bound computed as j2 + 1 would overflow.
  SLExtractAXAY(&sl, 2, INT32_MAX, 1, 2, AX, AY, nx, ny);
  EXPECT_EQ(nx, "lam");
  ExpectArr(AX, {6301.5, 6301.6, 6301.7});
  ExpectArr(AY, {0.95, 0.80, 0.70});
  SLExtractAX(&sl, 2, INT32_MAX, 2, AX, name);
  EXPECT_EQ(name, "I");
  ExpectArr(AX, {0.95, 0.80, 0.70});
  EXPECT_TRUE(w.texts.empty());
}

}  // namespace

TEST(Stats, PixelMeanAtAPlaceBeyondTheMapIsZero) {
  const TAR4R4 A = {{1, 2}, {3, 4}};
  EXPECT_DOUBLE_EQ(AR4R4PixAvg(A, 1.5, 0.5), 3);
  // Converting NaN, an infinity or a number such as 1e300 to int is undefined in C++, so such
  // places have to be turned away before any index is made from them.
  const double kNaN = std::nan(""), kInf = INFINITY;
  const std::pair<double, double> places[] = {{kNaN, 0}, {0, kNaN}, {kInf, 0}, {-kInf, 1},
                                              {1e300, 1}, {1, -1e300}, {-1e300, 1e300}};
  for (const auto& [r, c] : places) EXPECT_EQ(AR4R4PixAvg(A, r, c), 0) << r << " " << c;
}
