// Graphs derived from the current graph: exact values on small graphs (derivative, integral,
// resampling grids, ratio, difference and weighted means with the comparison graph), the names
// and titles of each result, the smoothing kinds and their refusals, the automatic deletion of
// the source, and the formula commands with their names, dropped points and warnings.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "plotting/cvCurveOps.h"
#include "plotting/cvPLOT.h"
#include "plotting/cvPlotShapes.h"
#include "plotting/support/FakePlotHost.h"

namespace {

// Slot 0 is a filler and the points start at index 1. Comparing two whole arrays also compares
// slot 0, which is 0 in arrays built here.
TARe Arr(std::initializer_list<double> v) {
  TARe A{0};
  A.insert(A.end(), v);
  return A;
}

// Adds a memory of tool and main-window fields to the recording host. What an operation writes
// with ToolSet can be read back through ToolGet or directly from Set; a name not stored falls back
// to the base host's answer.
struct THost : TFakePlotHost {
  std::map<std::string, std::string> Set, Main;
  void ToolSet(const TCtlValues& V) override {
    for (auto& [k, v] : V) Set[k] = v;
  }
  std::string ToolGet(const std::string& N) override {
    const auto It = Set.find(N);
    return It != Set.end() ? It->second : TPlotHost::ToolGet(N);
  }
  std::string MainGet(const std::string& N) override {
    const auto It = Main.find(N);
    return It != Main.end() ? It->second : TPlotHost::MainGet(N);
  }
};

// The plotter is declared after the bitmap, G and Host, so it is destroyed before the objects it
// points to. Each test starts with an empty warning list and its own plotter.
struct CurveOps : ::testing::Test {
  platform::TBitmap Bm{400, 300};
  TGRAF G;
  THost Host;
  std::unique_ptr<TPLOTTER> P;
  std::vector<std::string> Warns;

  void SetUp() override {
    ResetSayerForTests();
    ResetPlotServices();
    // Installed after the services are reset, so that the reset can't remove it. Warnings pile up
    // in Warns, and a test that looks at one step alone clears the list first.
    Plotting().Warn = [this](const std::string& T) { Warns.push_back(T); };
    P = std::make_unique<TPLOTTER>(&G);
    P->Tools = &Host;
    P->INIG(&Bm.Canvas(), "TFPict", &Host, 0);
    ASSERT_TRUE(P->CheckArrPlot());
  }
  void TearDown() override { ResetPlotServices(); }
  // A graph "I(x)" with X name "X" and Y name "I", made current.
  void Graph(const TARe& X, const TARe& Y, const std::string& Title = "I(x)",
             const TARe* W = nullptr) {
    // The operations under test work on the current graph, hence the SetCurPic right after adding.
    // W, when given, holds one weight per point and is 1-based like X and Y.
    P->AddGraph(X, Y, W, 1, 0, "_.K", Title, "X", "I", "", "");
    P->SetCurPic(P->GraphCount());
  }
  const TOneGraph& Last() { return *P->Graph(P->GraphCount()); }
  void ExpectPoints(const TARe& X, const TARe& Y, double Tol = 1e-12) {
    const TOneGraph& L = Last();
    // Stops the helper before it indexes past a shorter result. A fatal assertion leaves only this
    // function, so the calling test still runs on.
    ASSERT_EQ(L.N, NOf(X));
    for (int i = 1; i <= L.N; ++i) {
      EXPECT_NEAR(L.AX[size_t(i)], X[size_t(i)], Tol) << "x " << i;
      EXPECT_NEAR(L.AY[size_t(i)], Y[size_t(i)], Tol) << "y " << i;
    }
  }
  // Looks for a fragment in every warning gathered since the last clear, so the full wording and
  // the number of warnings are not checked here.
  bool Warned(const std::string& Part) {
    for (const auto& w : Warns)
      if (w.find(Part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(CurveOps, DerivativeIntegralMirrorAndNames) {
  // Each slope sits at the midpoint of its segment, so 4 points give 3: (2-0)/(1-0) = 2 at 0.5,
  // (4-2)/(3-1) = 1 at 2 and (10-4)/(4-3) = 6 at 3.5.
  Graph(Arr({0, 1, 3, 4}), Arr({0, 2, 4, 10}));
  DiffCurPic(*P);
  ExpectPoints(Arr({0.5, 2, 3.5}), Arr({2, 1, 6}));
  EXPECT_EQ(Last().Name, "diff(I(x))");
  EXPECT_EQ(Last().OXName, "X");
  EXPECT_EQ(Last().OYName, "diff(I)");
  EXPECT_EQ(Last().CurvShowFormat, P->Graph(1)->CurvShowFormat);

  // A derived graph becomes the current one, so the source has to be selected again before the
  // next operation.
  P->SetCurPic(1);
  IntegralCurPic(*P);
  EXPECT_EQ(Last().N, 5);  // N + 1 cell edges
  EXPECT_EQ(Last().Name, "integral(I(x))");
  EXPECT_EQ(Last().OYName, "integral(I)");
  // Inner edges lie midway between neighbouring points, here (0+1)/2 = 0.5, and the first edge
  // lies as far before the first point, at -0.5.
  EXPECT_DOUBLE_EQ(Last().AX[1], -0.5);
  EXPECT_DOUBLE_EQ(Last().AX[2], 0.5);

  P->SetCurPic(1);
  MirrorCurPic(*P);
  ExpectPoints(Arr({4, 3, 1, 0}), Arr({10, 4, 2, 0}));
  EXPECT_EQ(Last().Name, "mirror(I(x))");
  EXPECT_EQ(Last().OXName, "mirror(X)");
  // Runs on the mirrored graph, which is now current, so the second mirroring restores the
  // original order.
  MirrorCurPic(*P);
  ExpectPoints(Arr({0, 1, 3, 4}), Arr({0, 2, 4, 10}));
}

TEST_F(CurveOps, DerivativeRefusesNonMonotonicX) {
  // Three ways to break a strict order: two equal neighbours, a rise that turns into a fall, and a
  // zigzag. In each case the graph count must stay as it was.
  for (const TARe& X : {Arr({1, 2, 2, 3}), Arr({1, 3, 2, 1}), Arr({1, 3, 0, 2})}) {
    Warns.clear();
    Graph(X, Arr({1, 2, 3, 4}));
    const int32_t n = P->GraphCount();
    DiffCurPic(*P);
    EXPECT_EQ(P->GraphCount(), n);
    EXPECT_TRUE(Warned("дифференцировать нельзя!"_cp));
  }
}

TEST_F(CurveOps, ResamplingGrids) {
  struct Case {
    TARe X;
    char M;
    double h;
    TARe WantX;
  } Cases[] = {
      {Arr({5, 6.5, 8, 9.5}), '2', 1, Arr({6, 7, 8, 9, 10})},    // starts one step on: 6.0
      {Arr({9.5, 8, 6.5, 5}), '2', 1, Arr({8, 7, 6, 5, 4})},     // a falling X runs downwards
      {Arr({0, 1, 2, 3, 4}), '4', 0.5, Arr({0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5})},
  };
  for (const Case& c : Cases) {
    TARe Y(c.X.size());
    for (size_t i = 1; i < c.X.size(); ++i) Y[i] = 2 * c.X[i] + 1;
    Graph(c.X, Y);
    ResampleCurPic(*P, c.M, c.h);
    TARe WantY(c.WantX.size());
    for (size_t i = 1; i < c.WantX.size(); ++i) WantY[i] = 2 * c.WantX[i] + 1;
    ExpectPoints(c.WantX, WantY, 1e-9);
  }
  // Last() is still the result of the final case, method '4' with step 0.5, so the step in the
  // names is 0.5.
  EXPECT_EQ(Last().OXName, "IPEITKEN(X,Step=" + EFSt(4, 0.5) + ")");
  EXPECT_EQ(Last().Name, "I(x) IPEITKEN(X,Step=" + EFSt(4, 0.5) + ")");
  EXPECT_EQ(Last().OYName, "I");
  // A spline through a straight line keeps it.
  Graph(Arr({0, 1, 2, 3}), Arr({0, 1, 2, 3}));
  // The grid starts one step after the first X and its last point, 4, lies beyond the source's end
  // at 3, so the straight continuation is tested too.
  ResampleCurPic(*P, 's', 1);
  ExpectPoints(Arr({1, 2, 3, 4}), Arr({1, 2, 3, 4}), 1e-9);
  EXPECT_EQ(Last().OXName, "SPLINE(X,Step=" + EFSt(4, 1) + ")");
}

TEST_F(CurveOps, ResamplingWarningsAndRefusals) {
  Graph(Arr({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), Arr({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  ResampleCurPic(*P, '2', 6);  // span 10, h 6: 2 points, still added
  EXPECT_TRUE(Warned("Шаг по X слишком большой, его надо уменьшить!"_cp));
  EXPECT_EQ(Last().N, 2);
  struct Case {
    char M;
    double h;
    std::string Want;
  } Refused[] = {{'2', 0, "больше 0"_cp}, {'2', -1, "больше 0"_cp}, {'2', 1e-6, "1000000"}, {'x', 1, "<x>"}};
  // Zero and negative steps, a step so small that a span of 10 would need about ten million
  // points, and an unknown method letter. Each must warn and add nothing.
  for (const Case& c : Refused) {
    // The two-point graph added above became current, so the 11-point source is selected again.
    P->SetCurPic(1);
    Warns.clear();
    const int32_t n = P->GraphCount();
    ResampleCurPic(*P, c.M, c.h);
    EXPECT_EQ(P->GraphCount(), n) << c.Want;
    EXPECT_TRUE(Warned(c.Want)) << c.Want;
  }
}

TEST_F(CurveOps, ComparisonOperations) {
  // The second graph has a 0 in the middle to test the division: 4/2 = 2, then 0 in place of 6/0,
  // then 8/4 = 2.
  Graph(Arr({1, 2, 3}), Arr({4, 6, 8}), "G");
  Graph(Arr({1, 2, 3}), Arr({2, 0, 4}), "C");
  // A 1-based graph number, with 0 meaning no comparison graph. It stays set while the current
  // graph changes, so only the source is selected again between operations.
  P->k_Compare = 2;
  P->SetCurPic(1);
  DivByCompare(*P);
  ExpectPoints(Arr({1, 2, 3}), Arr({2, 0, 2}));  // 0 where the comparison is 0
  EXPECT_EQ(Last().Name, "(G / C)");
  EXPECT_EQ(Last().OYName, "(I / I)");
  P->SetCurPic(1);
  SubCompare(*P);
  ExpectPoints(Arr({1, 2, 3}), Arr({2, 6, 4}));
  EXPECT_EQ(Last().Name, "(G - C)");
  P->SetCurPic(1);
  MeanWithCompare(*P);
  ExpectPoints(Arr({1, 2, 3}), Arr({3, 3, 6}));
  EXPECT_EQ(Last().Name, "(G + C)/2");
  EXPECT_TRUE(Last().AW.empty() || NOf(Last().AW) == 0);
  // A grid differing in one value: C interpolated (and extrapolated) everywhere.
  Graph(Arr({0, 2, 4}), Arr({0, 2, 4}), "C2");
  // C2 is the line y = x known at 0, 2 and 4, so its interpolated values at 1, 2 and 3 are
  // subtracted: 4-1 = 3, 6-2 = 4, 8-3 = 5.
  P->k_Compare = P->GraphCount();
  P->SetCurPic(1);
  SubCompare(*P);
  ExpectPoints(Arr({1, 2, 3}), Arr({3, 4, 5}));
  // Without a comparison graph nothing happens.
  P->k_Compare = 0;
  const int32_t n = P->GraphCount();
  DivByCompare(*P);
  EXPECT_EQ(P->GraphCount(), n);
}

TEST_F(CurveOps, WeightedMeanOfMeanValueGraphs) {
  // The first point gives (10*1 + 20*3)/4 = 17.5 and the third (10*3 + 20*1)/4 = 12.5. In the
  // second both weights are 0, so dividing by their sum is impossible and (10+30)/2 = 20 is
  // expected.
  const TARe W1 = Arr({1, 0, 3}), W2 = Arr({3, 0, 1});
  Graph(Arr({1, 2, 3}), Arr({10, 10, 10}), "<Y>a", &W1);
  Graph(Arr({1, 2, 3}), Arr({20, 30, 20}), "<Y>b", &W2);
  P->k_Compare = 2;
  P->SetCurPic(1);
  MeanWithCompare(*P);
  ExpectPoints(Arr({1, 2, 3}), Arr({17.5, 20, 12.5}));  // both weights 0: the plain mean
  EXPECT_EQ(Last().Name, "<Y>(<Y>a + <Y>b)/2");
  EXPECT_TRUE(Last().YTitle);
  ASSERT_EQ(NOf(Last().AW), 3);
  // The result's weight is the sum of the two, 1+3 = 4, and it stays 0 where both were 0, although
  // that point has a value.
  EXPECT_EQ(Last().AW[1], 4);
  EXPECT_EQ(Last().AW[2], 0);
}

TEST_F(CurveOps, AutoDeleteReplacesTheSource) {
  Graph(Arr({0, 1, 2}), Arr({0, 1, 4}), "A");
  Graph(Arr({0, 1, 2}), Arr({0, 1, 8}), "B");
  P->SetCurPic(1);
  // With this flag the source goes once its result exists: A leaves place 1, B moves up into it,
  // and diff(A) ends as graph 2 and the current one.
  P->AutoDelOnPicModify = true;
  DiffCurPic(*P);
  ASSERT_EQ(P->GraphCount(), 2);
  EXPECT_EQ(P->Graph(1)->Name, "B");
  EXPECT_EQ(P->Graph(2)->Name, "diff(A)");
  EXPECT_EQ(P->k, 2);
}

TEST_F(CurveOps, SmoothingKinds) {
  // X is out of order on purpose and Y is its square, so a reordering shows and every point can
  // still be recognised.
  Graph(Arr({3, 1, 2, 4}), Arr({9, 1, 4, 16}));
  AddApproxCurPic(*P, "MEAN2", 2);
  EXPECT_EQ(Last().N, 3);
  EXPECT_EQ(Last().Name, "smooth_MEAN2(I(x))");
  EXPECT_EQ(Last().OYName, "smooth_MEAN2(I)");
  P->SetCurPic(1);
  AddApproxCurPic(*P, "MEAN3", 3);
  // The ends are kept and each inner Y is the mean of three neighbours in stored order, not in X
  // order: (9+1+4)/3 = 14/3 and (1+4+16)/3 = 7.
  ExpectPoints(Arr({3, 1, 2, 4}), Arr({9, 14.0 / 3, 7, 16}));
  // MEANSmooth reorders the source by X and turns '_' into '-'.
  P->SetCurPic(1);
  AddApproxCurPic(*P, "MEANSmooth", 2);
  // The source itself is checked here, not the result: sorting by X must carry each Y along, so
  // the steps below work on the sorted graph.
  EXPECT_EQ(P->Graph(1)->AX, Arr({1, 2, 3, 4}));
  EXPECT_EQ(P->Graph(1)->AY, Arr({1, 4, 9, 16}));
  EXPECT_EQ(Last().CurvShowFormat.find('_'), std::string::npos);
  EXPECT_EQ(Last().Name, "smooth_MEANSmooth(I(x))");
  P->SetCurPic(1);
  AddApproxCurPic(*P, "X_comb", 2);
  EXPECT_EQ(Last().N, 3);
  EXPECT_EQ(Last().Name, "comb_X_comb(I(x))");
  P->SetCurPic(1);
  AddApproxCurPic(*P, "GAUSS", 0.5);
  EXPECT_EQ(Last().N, 4);
  const int32_t n = P->GraphCount();
  // Kind names are case-sensitive, so "gauss" is refused though "GAUSS" works. Each refusal must
  // warn exactly once, which is why the list is cleared in every round.
  for (const char* Kind : {"gauss", "MEANeqW", ""}) {
    Warns.clear();
    P->SetCurPic(1);
    AddApproxCurPic(*P, Kind, 3);
    EXPECT_EQ(Warns.size(), 1u);
    EXPECT_TRUE(Warned("PLOTTER.AddApproxCurPicERR: SMOOTH=<" + std::string(Kind) +
                       "> это НЕ ВАРИАНТ!"_cp));
  }
  // Needs no new SetCurPic: the refusals above added no graph, so graph 1 is still current.
  for (double w : {0.0, -1.0}) {
    Warns.clear();
    AddApproxCurPic(*P, "GAUSS", w);
    EXPECT_TRUE(Warned("больше 0"_cp));
  }
  EXPECT_EQ(P->GraphCount(), n);
}

TEST_F(CurveOps, BinnedMeansCarryDensityWeights) {
  // With edges 0, 1, 2 and 3 the middle bin holds 1.5 and 1.6, giving Y (2+4)/2 = 3 at the bin's
  // centre 1.5. The bins are 1 wide, so the density weights equal the point counts 1, 2 and 1.
  Graph(Arr({0.5, 1.5, 1.6, 2.5}), Arr({1, 2, 4, 5}));
  MeanYBinned(*P, Arr({0, 1, 2, 3}));
  ExpectPoints(Arr({0.5, 1.5, 2.5}), Arr({1, 3, 5}));
  EXPECT_EQ(Last().Name, "<Y>(X)(I(x))");
  EXPECT_TRUE(Last().YTitle);
  EXPECT_EQ(Last().AW, Arr({1, 2, 1}));
  EXPECT_NE(Last().CurvShowFormat.find('-'), std::string::npos);
}

TEST_F(CurveOps, FormulaValuesAndNames) {
  struct Case {
    const char* Cmd;
    // X and Y choose the axes the command changes; B is the separate operand, used here by POW
    // (exponent 3) and K (factor 2), while commands like "+2" carry their number in the text.
    bool X, Y;
    double B;
    TARe WantX, WantY;
    const char* Title;
    const char* OX;
    const char* OY;
  } Cases[] = {
      {"+2", false, true, 0, Arr({1, 2, 4}), Arr({12, 102, 1002}), "2+I(x)", "X", "2+I"},
      {"-2", false, true, 0, Arr({1, 2, 4}), Arr({8, 98, 998}), "-2-I(x)", "X", "-2-I"},
      {"*3", true, false, 0, Arr({3, 6, 12}), Arr({10, 100, 1000}), "I(x)", "3*X", "I"},
      {"+X*2", false, true, 0, Arr({1, 2, 4}), Arr({12, 104, 1008}), "(I(x) + X*2.000)", "X", "(I + X*2.000)"},
      {"-X/4", false, true, 0, Arr({1, 2, 4}), Arr({9.75, 99.5, 999}), "(I(x) - X*-0.2500)", "X", "(I - X*-0.2500)"},
      {"lg", false, true, 0, Arr({1, 2, 4}), Arr({1, 2, 3}), "lg(I(x))", "X", "lg(I)"},
      {"inv", true, false, 0, Arr({1, 0.5, 0.25}), Arr({10, 100, 1000}), "I(x)", "1/X", "I"},
      {"SQR", true, true, 0, Arr({1, 4, 16}), Arr({100, 1e4, 1e6}), "I(x)^2", "X^2", "I^2"},
      {"POW", true, false, 3, Arr({1, 8, 64}), Arr({10, 100, 1000}), "I(x)", "X^3", "I"},
      {"K", true, true, 2, Arr({20, 200, 2000}), Arr({2, 4, 8}), "2*I(x)", "2*X", "2*I"},
      {"norm", false, true, 0, Arr({1, 2, 4}), Arr({0, 90.0 / 990, 1}), "norm(I(x))", "X", "norm(I)"},
  };
  for (const Case& c : Cases) {
    // A fresh source each round, since the previous result became current and the commands would
    // otherwise build on one another. The count is taken after it, so exactly one more graph is
    // expected.
    Graph(Arr({1, 2, 4}), Arr({10, 100, 1000}));
    const int32_t n = P->GraphCount();
    AddModifPic(*P, c.Cmd, c.X, c.Y, c.B);
    ASSERT_EQ(P->GraphCount(), n + 1) << c.Cmd;
    ExpectPoints(c.WantX, c.WantY, 1e-9);
    EXPECT_EQ(Last().Name, c.Title) << c.Cmd;
    EXPECT_EQ(Last().OXName, c.OX) << c.Cmd;
    EXPECT_EQ(Last().OYName, c.OY) << c.Cmd;
  }
  // The range is 1000 - 10 = 990, so the middle point became (100-10)/990. This relies on "norm"
  // being the last row, as the host keeps the latest value written to a field.
  EXPECT_EQ(Host.Set["edOperand"], "990");  // "norm" writes the range
  // TETA of 5040 K is 1; B(T) names the wavelength.
  Graph(Arr({1, 2}), Arr({5040, 10080}));
  AddModifPic(*P, "TETA", false, true, 0);
  EXPECT_NEAR(Last().AY[1], 1.0, 1.3e-5);
  EXPECT_EQ(Last().OYName, "5040/I");
  Graph(Arr({1, 2}), Arr({5000, 6000}));
  // The wavelength 5000.4 appears in the name without its fraction. At a fixed wavelength the
  // Planck function grows with temperature, so the value for 6000 must exceed the one for 5000.
  AddModifPic(*P, "B(T)", false, true, 5000.4);
  EXPECT_EQ(Last().OYName, "PLANK(5000,I)");
  EXPECT_GT(Last().AY[2], Last().AY[1]);
}

TEST_F(CurveOps, FormulaDropsAndRefusals) {
  // "lg" drops exactly the non-positive point, wherever it is; "inv" and "TETA" drop 0.
  struct Drop {
    const char* Cmd;
    TARe Y;
    int32_t Kept;
  } Drops[] = {{"lg", Arr({10, -1, 100, 1000}), 3}, {"lg", Arr({10, 100, 1000, -5}), 3},
               {"inv", Arr({1, 0, 2, 4}), 3},       {"TETA", Arr({0, 1, 2, 4}), 3}};
  // Every row has one unusable point among four, so three must remain. The finiteness check
  // catches a wrong point being dropped, as the logarithm of -1 or a division by 0 would then stay
  // in the result.
  for (const Drop& d : Drops) {
    Graph(Arr({1, 2, 3, 4}), d.Y);
    AddModifPic(*P, d.Cmd, false, true, 0);
    EXPECT_EQ(Last().N, d.Kept) << d.Cmd;
    for (int i = 1; i <= Last().N; ++i) EXPECT_TRUE(std::isfinite(Last().AY[size_t(i)]));
  }
  struct Refused {
    const char* Cmd;
    bool X, Y;
    TARe Y0;
    std::string Want;
  } Cases[] = {
      {"lg", false, true, Arr({-1, -2, -3}), "не нашлось (N=0) точек"_cp},
      {"xp", false, true, Arr({1, 2, 3}), "отсутствует в списке допустимых операторов <lg exp inv TETA B(T) K SQR POW norm>"_cp},
      {"abs", false, true, Arr({1, 2, 3}), "не распознана"_cp},
      {"5", false, true, Arr({1, 2, 3}), "не распознана"_cp},
      {"B(T)", true, true, Arr({1, 2, 3}), "должен применяться к X или Y по отдельности!"_cp},
      {"norm", false, true, Arr({3, 3, 3}), "Плохой график, при нормировании будет деление на 0!"_cp},
      {"+X*2", true, true, Arr({1, 2, 3}), "Команда, содержащая X не должна применяться к самому X!"_cp},
      {"*X", false, true, Arr({1, 2, 3}), "Команда, содержащая X не распознана!"_cp},
      {"+X*a", false, true, Arr({1, 2, 3}), "Команда, содержащая X не распознана!"_cp},
  };
  // Covers a result with no points left, unknown commands, a command that takes one axis only, a
  // zero range (3-3) and malformed or misapplied X commands. A refusal has to leave the graph
  // count alone.
  for (const Refused& c : Cases) {
    Warns.clear();
    Graph(Arr({1, 2, 3}), c.Y0);
    const int32_t n = P->GraphCount();
    AddModifPic(*P, c.Cmd, c.X, c.Y, 0);
    EXPECT_EQ(P->GraphCount(), n) << c.Cmd;
    EXPECT_TRUE(Warned(c.Want)) << c.Cmd << ": " << (Warns.empty() ? "" : Warns[0]);
  }
  // A number that cannot be read ends silently.
  Warns.clear();
  const int32_t n = P->GraphCount();
  AddModifPic(*P, "+abc", false, true, 0);
  EXPECT_EQ(P->GraphCount(), n);
  EXPECT_TRUE(Warns.empty());
}

}  // namespace

// Stands outside the unnamed namespace but can still use its fixture and helpers, because those
// names are visible throughout this source file.
TEST_F(CurveOps, ResamplingRefusesAGraphWhoseEndIsNoFiniteNumber) {
  const double kNaN = std::nan(""), kInf = INFINITY;
  // 1e300 is finite, yet with a step of 1 it would need about 1e300 grid points, so it must be
  // refused with the same limit message as NaN and the infinities.
  for (const double end : {kNaN, kInf, -kInf, 1e300}) {
    Graph(Arr({0, 1, 2, end}), Arr({0, 1, 2, 3}));
    // Cleared after the graph is added, so only what the resampling itself reports can satisfy the
    // check below.
    Warns.clear();
    const int32_t n = P->GraphCount();
    ResampleCurPic(*P, '2', 1);
    EXPECT_EQ(P->GraphCount(), n) << end;
    EXPECT_TRUE(Warned("1000000")) << end;
  }
}

// A resampled graph holds numbers only: a curve of one X (the calculator's vertical line), an end
// segment of two equal X that the last grid point lies beyond, and a value of -Inf the grid meets
// are each refused with their reason. A graph of a non-finite value keeps finite scales, and the
// calculator's line drawn over them has numbers at its ends.
TEST_F(CurveOps, ResamplingMakesNoGraphOfValuesThatAreNoNumbers) {
  const double kInf = INFINITY;
  Graph(Arr({0, 1, 2}), Arr({1, -kInf, 3}), "Y(x) with -Inf");
  const TWorldWin* W = P->LWorldWin->GetWin(Last().WinY);
  ASSERT_NE(W, nullptr);
  // The scale is taken from the finite values 1 and 3 alone; letting -Inf in would leave no usable
  // range for anything drawn over it.
  EXPECT_EQ(W->P1, 1);
  EXPECT_EQ(W->P2, 3);
  // the calculator's line over the scale of Y: its ends are numbers
  AddLinePicDef(*P, 2, 1, 0);
  ASSERT_EQ(Last().N, 2);
  EXPECT_EQ(Last().AX[1], 1);
  EXPECT_EQ(Last().AX[2], 3);
  P->SetCurPic(P->GraphCount());
  struct Case {
    TARe X, Y;
    double h;
    std::string Want;
  } cases[] = {
      {Arr({5, 5}), Arr({1, 2}), 1, "интервал 0"_cp},
      {Arr({0, 1, 1}), Arr({0, 1, 2}), 0.5, "значение не определено (Y=+Inf)"_cp},
      {Arr({0, 1, 2, 3}), Arr({0, -kInf, 2, 3}), 1, "(Y=-Inf)"},
  };
  // The first case has an X span of 5-5 = 0. In the second, step 0.5 puts a grid point at 1.5,
  // past the zero-length segment at 1. In the third, the grid starts at 0+1 = 1, right on the -Inf
  // value.
  for (const Case& c : cases) {
    Graph(c.X, c.Y);
    Warns.clear();
    const int32_t n = P->GraphCount();
    ResampleCurPic(*P, '2', c.h);
    EXPECT_EQ(P->GraphCount(), n) << c.Want;
    EXPECT_TRUE(Warned(c.Want)) << c.Want << (Warns.empty() ? "" : " / " + Warns.back());
  }
}
