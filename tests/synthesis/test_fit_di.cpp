// The line-fit tables: the four "Make VARI" builders (the exact texts they give the variator and
// the variator they leave), the clearing of marked cases, the DI run from a variator (defaults,
// kept values, refused counts that store nothing), the Di page and the Dialog scale parser.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvStrList.h"
#include "models/cvModServices.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "models/vectors/cvCalcContext.h"
#include "synthesis/fit/cvDi.h"
#include "synthesis/fit/cvDialog.h"
#include "synthesis/fit/cvPageView.h"
#include "support/TestSupport.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/support/SynEnv.h"

namespace {

// Copies the call log into a plain vector so that a whole sequence is compared in one expectation:
// a missing, extra, reordered or differently spaced call fails the test and both lists are
// printed.
std::vector<std::string> Calls(const TStringList& L) {
  std::vector<std::string> r;
  for (int i = 0; i < L.Count(); ++i) r.push_back(L[i]);
  return r;
}

// Builds one observation case with a default weight of 1, so that a test names only the fields it
// varies. Other fields keep the defaults of TDiCase. The weight matters: VariLoadCases leaves out
// a case of weight 0.
TDiCase Case(const std::string& Name, double Cteta, double Weight = 1,
             const std::string& Quest = "OBS") {
  TDiCase c;
  c.Name = Name;
  c.CTETA = Cteta;
  c.Weight = Weight;
  c.QUEST = Quest;
  return c;
}

// A fresh variator with one varied key, so that ConcateP has something to join to.
struct TFixture {
  // The order of the members matters: scope is built from calc, so calc must be declared before
  // it. Destruction runs backwards, so the scope is closed while calc still exists.
  testsupport::SynEnv env;
  TOwnCalcContext calc;
  TCalcScope scope{calc};
  TDi D;
  TVARIATOR V{"DI", 1};
  TStringList calls;
};

TEST(DiBuilders, CasesWriteOneValueOrADimensionJoinedByCteta) {
  {
    TFixture f;  // two equal cases: one value each
    f.D.nCase = 2;
    f.D.Cases[1] = Case("A", 1.0);
    f.D.Cases[2] = Case("A", 1.0);
    ASSERT_TRUE(f.D.VariLoadCases(f.V, &f.calls));
    EXPECT_EQ(Calls(f.calls),
              (std::vector<std::string>{"AddP #QUESTObs OBS", "AddP #sObs A", "AddP #CTETA 1"}));
    // With one value per key there is nothing to vary, so the variator stays at a single
    // combination.
    EXPECT_EQ(f.V.NK, 1);
  }
  {
    TFixture f;  // A at 1.0 and B at 0.8, a case of weight 0 between them left out
    f.D.nCase = 3;
    f.D.Cases[1] = Case("A", 1.0);
    f.D.Cases[2] = Case("Z", 0.5, 0);
    f.D.Cases[3] = Case("B", 0.8);
    ASSERT_TRUE(f.D.VariLoadCases(f.V, &f.calls));
    EXPECT_EQ(Calls(f.calls), (std::vector<std::string>{"AddP #QUESTObs OBS", "AddP #sObs A B",
                                                        "ConcateP #CTETA 1 0.8"}));
    // Two names and two angles give 2 combinations, not 2 x 2 = 4, because "#CTETA" is joined to
    // "#sObs": A goes with 1 and B with 0.8.
    EXPECT_EQ(f.V.NK, 2);
    EXPECT_TRUE(f.V.IsJoined("#CTETA"));
  }
  {
    TFixture f;  // CTETA 0 first: one change only, the single value 0.8
    f.D.nCase = 3;
    f.D.Cases[1] = Case("A", 0);
    f.D.Cases[2] = Case("A", 0.8);
    f.D.Cases[3] = Case("A", 0.8);
    ASSERT_TRUE(f.D.VariLoadCases(f.V, &f.calls));
    EXPECT_EQ(Calls(f.calls).back(), "AddP #CTETA 0.8");
  }
  {
    TFixture f;  // no case, and more than five: boxes, nothing added
    EXPECT_FALSE(f.D.VariLoadCases(f.V, &f.calls));
    f.D.nCase = 6;
    EXPECT_FALSE(f.D.VariLoadCases(f.V, &f.calls));
    // Neither refused call may leave a trace: the log and the variator are both still empty, so
    // the count is checked before the first key is added.
    EXPECT_EQ(f.calls.Count(), 0);
    EXPECT_EQ(f.V.Count(), 0);
    EXPECT_EQ(f.env.Count("DiVariLoadCases nCase=6 > max(nCase)=5"), 1);
    EXPECT_EQ(f.env.Count("Не определено ни одной области наблюдений #QUESTObs"_cp), 1);
  }
}

TEST(DiBuilders, SpansWriteEveryPerPlusFirstOffset) {
  TFixture f;
  f.D.nLams = 2;
  TDiLamSpan& s = f.D.Span(1);
  s.Calc = true;
  s.LIN = "FE6302";
  s.LAMB = 6302.5;
  // Per is the number of points skipped after each one written, so the stride is Per + 1 = 3.
  s.Per = 2;
  // Wavelengths are counted from 1 and element 0 is unused, hence 11 elements for 10 points.
  s.Lams.assign(11, 0.0);
  // Point 5 falls on LAMB. The builder writes offsets from LAMB in thousandths: point 1 lies at -4
  // x 0.01 = -0.04 and becomes -40, point 10 lies at +0.05 and becomes 50.
  for (int k = 1; k <= 10; ++k) s.Lams[static_cast<size_t>(k)] = 6302.5 + (k - 5) * 0.01;
  f.D.Span(2).LIN = "FE6301";  // not calculated
  ASSERT_TRUE(f.D.VariLoadLins(f.V, &f.calls));
  // points 1, 4, 7, 10 of the span
  EXPECT_EQ(Calls(f.calls), (std::vector<std::string>{"AddP #LIN FE6302", "AddP #LAMB 6302.5",
                                                      "AddPSL #LAMS |-40 -10 20 50"}));
  // a span without wavelengths: the box, nothing written
  TFixture g;
  g.D.nLams = 1;
  g.D.Span(1).Calc = true;
  g.D.Span(1).LIN = "FE6301";
  EXPECT_FALSE(g.D.VariLoadLins(g.V, &g.calls));
  EXPECT_EQ(g.calls.Count(), 0);
  EXPECT_EQ(g.env.Count("массив длин волн для линии FE6301 не сформирован!"_cp), 1);
}

TEST(DiBuilders, LineParsAsWordsOrAsOneWholeValue) {
  TFixture f;
  f.D.nLin = 1;
  f.D.Lines[1].LIN = "FE6302";
  f.D.Lines[1].Calc = true;
  f.D.Lines[1].dLGGF = 0.25;
  ASSERT_TRUE(f.D.VariLoadLinePars(f.V, &f.calls));
  // With a single line the values go through plain AddP. The shift was never set, yet it is
  // written as 0, so the three parameters keep the same number of words.
  EXPECT_EQ(Calls(f.calls), (std::vector<std::string>{"AddP #LINn FE6302", "AddP #dLGGFn 0.25",
                                                      "AddP #dLAMBn 0"}));
  TFixture g;
  g.D.nLin = 2;
  g.D.Lines[1] = f.D.Lines[1];
  g.D.Lines[2].LIN = "FE6301";
  g.D.Lines[2].Calc = true;
  g.D.Lines[2].dLAMB = 0.001;
  ASSERT_TRUE(g.D.VariLoadLinePars(g.V, &g.calls));
  EXPECT_EQ(g.calls[0], "AddPQOneStr #LINn FE6302 FE6301");
  // Both names form one value, "FE6302 FE6301", so two lines do not open a dimension of the
  // variator. The n-th word of each parameter belongs to the n-th line: FE6302 has 0.25 and 0,
  // FE6301 has 0 and 0.001.
  EXPECT_EQ(g.V.NVals("#LINn"), 1);
  EXPECT_EQ(g.V.GetS("#dLAMBn"), "0 0.001");
  EXPECT_EQ(g.V.GetS("#dLGGFn"), "0.25 0");
}

TEST(DiBuilders, ComponentsInUseGiveModelsAndTheirChanges) {
  {
    TFixture f;  // three components, only the first in use, V_0 = 10: no "#VD "
    f.D.nMod = 3;
    for (int m = 1; m <= 3; ++m) {
      TDiMod& d = f.D.Mod(m);
      d.Name = m == 1 ? "HOLMU" : "CV";
      // A share of 0 takes a component out of use, so the name CV of components 2 and 3 must not
      // reach "#MOD".
      d.PART = m == 1 ? 1 : 0;
      d.EWAN = 1;
      d.Vmi_0 = 1;
      d.V_0 = 10;
      d.H_0 = 500;
      d.GM_0 = 30;
      d.XI_0 = 20;
    }
    ASSERT_TRUE(f.D.MakeVariPars(f.V, &f.calls));
    // The texts are compared exactly; the two blanks in "#H  500" belong to what the builder
    // writes.
    EXPECT_EQ(Calls(f.calls),
              (std::vector<std::string>{"AddPSL #MOD |T HOLMU", "AddP #PART 1", "AddP #EWAN 1",
                                        "AddP #VMI 1", "AddP #H  500", "AddP #GM 30",
                                        "AddP #XI 20"}));
    // The "|" in the logged call only separates values and is not stored. It lets a value such as
    // "T HOLMU" contain a blank.
    EXPECT_EQ(f.V.GetS("#MOD"), "T HOLMU");
  }
  for (double v2 : {5.0, 7.0}) {
    TFixture f;  // two named components, V_0 5 and 5 (one value) or 5 and 7 (joined to #MOD)
    f.D.nMod = 2;
    f.D.Mod(1).Name = "HOLMU";
    f.D.Mod(2).Name = "CV";
    f.D.Mod(1).PART = f.D.Mod(2).PART = 50;  // per cent
    f.D.Mod(1).V_0 = 5;
    f.D.Mod(2).V_0 = v2;
    // A value of -1 keeps its parameter out of the variator: no "#VMI", "#H", "#GM" or "#XI"
    // appears in the expected calls below.
    f.D.Mod(1).Vmi_0 = f.D.Mod(2).Vmi_0 = f.D.Mod(1).H_0 = f.D.Mod(2).H_0 = -1;
    f.D.Mod(1).GM_0 = f.D.Mod(2).GM_0 = f.D.Mod(1).XI_0 = f.D.Mod(2).XI_0 = -1;
    ASSERT_TRUE(f.D.MakeVariPars(f.V, &f.calls));
    if (v2 == 5) {
      EXPECT_EQ(Calls(f.calls), (std::vector<std::string>{"AddPSL #MOD |T HOLMU|T CV",
                                                          "AddP #PART 50", "AddP #VD 5"}));
      EXPECT_EQ(f.V.NK, 2);
    } else {
      // Differing velocities are joined directly after "#MOD", ahead of "#PART", while an equal
      // velocity is written last as a single value. Joining keeps NK at 2: HOLMU goes with 5 and
      // CV with 7.
      EXPECT_EQ(Calls(f.calls), (std::vector<std::string>{"AddPSL #MOD |T HOLMU|T CV",
                                                          "ConcateP #VD 5 7", "AddP #PART 50"}));
      EXPECT_TRUE(f.V.IsJoined("#VD"));
      EXPECT_EQ(f.V.NK, 2);
    }
  }
}

TEST(DiTables, ClearObsKeepsTheUnmarkedCasesInOrder) {
  TDi D;
  D.nCase = 5;
  for (int i = 1; i <= 5; ++i) {
    D.Cases[static_cast<size_t>(i)] = Case("C" + std::to_string(i), i / 10.0);
    // Show is the mark for removal here: cases 2 and 4 go, and 1, 3 and 5 move up to rows 1 to 3.
    D.Cases[static_cast<size_t>(i)].Show = i == 2 || i == 4;
  }
  D.ClearObs();
  ASSERT_EQ(D.nCase, 3);
  EXPECT_EQ(D.Cases[1].Name, "C1");
  EXPECT_EQ(D.Cases[2].Name, "C3");
  EXPECT_EQ(D.Cases[3].Name, "C5");
  // The rows freed at the end must be reset too, otherwise old copies of C4 and C5 would remain
  // behind the new count.
  for (int i = 4; i <= 5; ++i) {
    EXPECT_TRUE(D.Cases[static_cast<size_t>(i)].Name.empty());
    EXPECT_EQ(D.Cases[static_cast<size_t>(i)].CTETA, 0);
  }
  // lines likewise, by their Calc marks
  D.nLin = 3;
  for (int i = 1; i <= 3; ++i) {
    D.Lines[static_cast<size_t>(i)].LIN = "L" + std::to_string(i);
    D.Lines[static_cast<size_t>(i)].Calc = i != 2;
  }
  D.ClearLin();
  ASSERT_EQ(D.nLin, 1);
  EXPECT_EQ(D.Lines[1].LIN, "L2");
  EXPECT_TRUE(D.Lines[2].LIN.empty());
}

// A DI step's variator from control lines ("#KEY values").
struct TDiRun {
  testsupport::SynEnv env;
  TOwnCalcContext calc;
  TCalcScope scope{calc};
  TVARIATOR V{"DIQ", 2};
  explicit TDiRun(const std::vector<std::string>& Lines) {
    for (const auto& l : Lines) V.AddP(l);
    // AlgDi receives only the job and finds its variator through the context, so the pointer has
    // to be set before Run. It points into this object, which must therefore stay where it was
    // built.
    env.ctx.VARI = &V;
  }
  void Run() {
    TJob job("DI");
    {
      TJobScope js(job);
      AlgDi(job);
    }
    // The job is local to Run, so its warning texts are copied out before it is destroyed.
    for (const auto& w : job.Warnings()) warnings.push_back(w.Text);
  }
  // Adds the messages caught by the environment to the warnings kept from the job, so a test need
  // not know which of the two received a text. A warning counts once even if it contains Part
  // several times.
  int Count(const std::string& Part) const {
    int n = env.Count(Part);
    for (const auto& t : warnings) n += t.find(Part) != std::string::npos;
    return n;
  }
  std::vector<std::string> warnings;
};

TEST(DiRun, FillsTheTablesWithDefaultsAndKeepsWhatItDoesNotRead) {
  TDiRun r({"#nMOD 2", "#PART1 0.7", "#LIN0 FE6301 FE6302 TI5000",
            "#VMA1 1 2 3", "#VMA2 4 5 6", "#VMA3 7 8 9", "#ObsList P1 P2", "#CTETA 1 0.8"});
  TVARIATOR& V = r.V;
  // "T CV" must stay one value, so it is added whole; the words of "#LIN0" in the list above are
  // separate values instead.
  V.AddPQOneStr("#MOD1 T CV", true);
  V.AddPQOneStr("#MOD3 HSRA", true);  // one word: an empty name
  Di().Lines[2].dLAMB = 0.003;        // no "#dLAM0": kept
  r.Run();
  TDi& D = Di();
  EXPECT_EQ(D.nMod, 2);
  EXPECT_EQ(D.Mod(1).Name, "CV");
  // There is no "#MOD2" and no "#PART2", so component 2 shows the defaults: the name HOLMU and a
  // share of 1.
  EXPECT_EQ(D.Mod(2).Name, "HOLMU");
  EXPECT_EQ(D.Mod(3).Name, "");
  EXPECT_EQ(D.Mod(1).PART, 0.7);
  EXPECT_EQ(D.Mod(2).PART, 1);
  EXPECT_EQ(D.Mod(2).EWAN, 1);
  ASSERT_EQ(D.nLin, 3);
  EXPECT_EQ(D.nLams, 3);
  EXPECT_EQ(D.Lines[2].LIN, "FE6302");
  EXPECT_EQ(D.Lines[2].dLAMB, 0.003);
  EXPECT_EQ(D.Lines[3].Vma[2], 6);
  EXPECT_TRUE(D.Lines[3].Calc);
  EXPECT_TRUE(D.Span(3).Calc);
  ASSERT_EQ(D.nCase, 2);
  EXPECT_EQ(D.Cases[2].Name, "P2");
  EXPECT_EQ(D.Cases[2].CTETA, 0.8);
  // No observation quest is given, so each case falls back to the name and number of the running
  // variator, "DIQ" and 2.
  EXPECT_EQ(D.Cases[2].QUEST, "DIQ");
  EXPECT_EQ(D.Cases[2].IQ, 2);
  // Three lines give two atoms: FE6301 and FE6302 share FE, and TI5000 adds TI.
  ASSERT_EQ(D.nAt, 2);
  EXPECT_EQ(D.Atoms[1].At, "FE");
  EXPECT_EQ(D.Atoms[2].At, "TI");
  // the Di page was refreshed
  EXPECT_EQ(DiPage().Grid("ngDiLines").RowCount(), 3);
  // Grid rows count from 0 and cases from 1, so row 1 shows case 2.
  EXPECT_EQ(DiPage().Grid("ngCases").At("gxObsName", 1), "P2");
}

// The spans the Di tab filled ("UN to Di" over FE6302, then a grid of its own) keep their line,
// centre and wavelengths through a DI step over other lines; the step sets their bounds, steps
// and skips only.
TEST(DiRun, LeavesTheSpansTheTabFilledAlone) {
  TDiRun r({"#LIN0 FE6301 FE6302", "#VMA1 1 2", "#VMA2 3 4", "#VMA3 5 6", "#LAM_1 -300 -200",
            "#LAM_2 300 200", "#DL 10 20", "#LSkip 0 1"});
  TDi& D = Di();
  // The tables are filled before the run, and the span's line deliberately differs from the first
  // word of "#LIN0": a step that rewrote the span would turn FE6302 into FE6301.
  D.nLams = 1;
  TDiLamSpan& s = D.Span(1);
  s.LIN = "FE6302";
  s.MainLine = "FE6302";
  s.LAMB = 6302.5;
  s.Lams = {0, 6302.49, 6302.5, 6302.51};
  s.nL = 3;
  s.KL = 1;
  r.Run();
  ASSERT_EQ(D.nLams, 2);
  EXPECT_EQ(D.Lines[1].LIN, "FE6301");
  const TDiLamSpan& a = D.Span(1);
  EXPECT_EQ(a.LIN, "FE6302");
  EXPECT_EQ(a.MainLine, "FE6302");
  EXPECT_EQ(a.LAMB, 6302.5);
  EXPECT_EQ(a.Lams, (TARe{0, 6302.49, 6302.5, 6302.51}));
  EXPECT_EQ(a.nL, 3);
  EXPECT_EQ(a.KL, 1);
  // "#LAM_1" holds the lower bounds of all spans and "#LAM_2" the upper ones, one word per span.
  // Span 1 therefore runs from -300 to 300 and span 2 from -200 to 200.
  EXPECT_EQ(a.la1, -300);
  EXPECT_EQ(a.dL, 10);
  // a span the step made anew has no line, centre or wavelengths until the tab gives them
  const TDiLamSpan& b = D.Span(2);
  EXPECT_EQ(b.LIN, "");
  EXPECT_EQ(b.MainLine, "");
  EXPECT_EQ(b.LAMB, 0);
  EXPECT_EQ(b.nL, 0);
  EXPECT_EQ(b.Per, 1);
  EXPECT_EQ(b.la2, 200);
}

TEST(DiRun, RefusedCountsStoreNothing) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"#ObsList A B C D E F", "#CTETA 1 1 1 1 1 1"}, "AlgDi nCase=6 > max(nCase)=5"},
      {{"#nMOD 4"}, "AlgDi #nMOD=4 > max(nMod)=3"},
      {{"#LIN0 A1 A2 A3 A4 A5 A6", "#VMA1 1 1 1 1 1 1", "#VMA2 1 1 1 1 1 1", "#VMA3 1 1 1 1 1 1"},
       "AlgDi #LIN0: nLams=6 > max(nLams)=5"},
  };
  for (const auto& [lines, message] : cases) {
    TDiRun r(lines);
    // Recognisable old contents: a step that stored part of its input before refusing the count
    // would overwrite them.
    Di().nCase = 1;
    Di().Cases[1].Name = "KEEP";
    Di().nLin = 1;
    Di().Lines[1].LIN = "KEEPLIN";
    r.Run();
    EXPECT_EQ(r.Count(message), 1) << message;
    EXPECT_EQ(Di().nCase, 1) << message;
    EXPECT_EQ(Di().Cases[1].Name, "KEEP");
    EXPECT_EQ(Di().nLin, 1);
    EXPECT_EQ(Di().Lines[1].LIN, "KEEPLIN");
    EXPECT_EQ(Di().nMod, 0);
  }
}

TEST(DiPageView, ModelNumberIsCorrectedAndLinesShowTheRequestedComponent) {
  TDi D;
  D.nMod = 2;
  D.Mod(1).EWAN = 1.5;
  D.Mod(2).EWAN = 2.5;
  D.nLin = 1;
  D.Lines[1].LIN = "FE6302";
  D.Lines[1].Vma = {0, 1.1, 2.2, 3.3};
  TPageView P;
  // The model number is passed in and corrected in place: 0 is no component, so UpDate sets it to
  // 1 and shows component 1.
  int32_t m = 0;
  D.UpDate(P, m, {"CV", "HOLMU"});
  EXPECT_EQ(m, 1);
  EXPECT_TRUE(P.Ctl("rbCurMod1").Checked);
  EXPECT_EQ(P.Text("edEwan"), "1.5");
  EXPECT_EQ(P.Ctl("cb_Mod2").Items, (std::vector<std::string>{"CV", "HOLMU"}));
  m = 3;  // beyond nMod: the lines show component 3, the fields component 1
  D.UpDate(P, m, {});
  EXPECT_TRUE(P.Ctl("rbCurMod3").Checked);
  EXPECT_FALSE(P.Ctl("rbCurMod1").Checked);
  EXPECT_EQ(P.Grid("ngDiLines").At("gxVma", 0), "3.3");
  EXPECT_EQ(P.Text("edEwan"), "1.5");
  EXPECT_EQ(m, 1);
  // more than five cases: the box, after lines, spans and fields
  D.nCase = 6;
  // Declared just before the call that must raise the box, so that the count covers this call
  // alone.
  testsupport::SynEnv env;
  D.UpDate(P, m, {});
  EXPECT_EQ(env.Count("Di.UpDate nCase=6 > max(nCase)=5"), 1);
}

TEST(DialogPageBuild, ASecondRunDropsTheRowsItDoesNotBuild) {
  testsupport::SynEnv env;
  testsupport::TempDir dir;
  ResetModelServices();
  Models().ProjectDir.Install([&] { return dir.str() + "/"; });
  std::filesystem::create_directories(dir.file("ONE"));
  testsupport::WriteFile(dir.file("ONE/obs.DAT"), "#LIN A B #\n#RUN VARI #\n");
  TOwnCalcContext calc;
  TCalcScope scope(calc);
  // The list and the page outlive both runs; only then can the second run meet the controls left
  // by the first.
  TLUNNO list;
  TPageView page;
  auto run = [&](const std::vector<std::string>& Rows) {
    TVARIATOR V("QTEST", 1);
    V.AddP("#Q_OBS obs");
    V.AddP("#OBS_V LIN");
    for (const std::string& r : Rows) V.AddPQOneStr(r, true);
    env.ctx.VARI = &V;
    TJob job("DIA");
    EXPECT_TRUE(RunJob(job, [&](TJob& J) { DialogBuildInto(J, list, page); })) << job.Error();
    // V ends with this call of the lambda, so the context must not keep its address.
    env.ctx.VARI = nullptr;
  };
  run({"#ADJ_PAR1 A", "#ADJ_SCALE1 1 0 2", "#ADJ_PAR2 B", "#ADJ_SCALE2 1 0 4",
       "#ADJ_PAR4 C", "#ADJ_SCALE4 10 0 100"});
  EXPECT_EQ(page.Text("edKey4"), "C");
  // The slider position is the value's share of its range in per cent: 1 on 0 to 4 gives 25.
  EXPECT_EQ(page.Ctl("tbKey2").Position, 25);
  // Row 3 was not given, so row 4 sits directly below row 2 without a gap.
  EXPECT_EQ(page.Ctl("tbKey4").Top, page.Ctl("tbKey2").Top + page.Ctl("tbKey2").Height);
  EXPECT_EQ(page.Ctl("cbObsVal").Items, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(page.Grid("ngVARIobs").At("gxVariOCh", 0), "1");
  run({"#ADJ_PAR1 A", "#ADJ_SCALE1 1 0 2"});
  for (const char* gone : {"edKey2", "tbKey2", "edKey4", "btScalR4", "cbScalWN2"})
    EXPECT_FALSE(page.Has(gone)) << gone;
  EXPECT_EQ(page.Ctl("tbKey1").Position, 50);
  EXPECT_TRUE(page.Visible);
  // The installed service refers to the local dir, so it has to be removed before the test
  // returns.
  ResetModelServices();
}

TEST(DialogScale, ParsesWordsAndPlacesTheSlider) {
  testsupport::SynEnv env;
  TVARIATOR V("DIA", 1);
  V.AddPQOneStr("#ADJ_SCALE1 1000 2 4 L", true);
  V.AddPQOneStr("#ADJ_SCALE2 2.5 0 10", true);
  V.AddPQOneStr("#ADJ_SCALE3 1 x 10", true);
  TAdjScale s;
  ASSERT_TRUE(AdjScaleParse(V, "#ADJ_SCALE1", "F.DAT", s));
  EXPECT_EQ(s.Kind, 1);
  // With the word L the value is placed by its decimal logarithm and the bounds are exponents:
  // log10(1000) = 3 lies midway between 2 and 4, hence 50.
  EXPECT_EQ(AdjTrackPos(s), 50);
  ASSERT_TRUE(AdjScaleParse(V, "#ADJ_SCALE2", "F.DAT", s));
  // The same s is used again, so the parser must set Kind back to 0 when the fourth word is
  // absent. The position is then linear: 2.5 on 0 to 10 gives 25.
  EXPECT_EQ(s.Kind, 0);
  EXPECT_EQ(AdjTrackPos(s), 25);
  EXPECT_FALSE(AdjScaleParse(V, "#ADJ_SCALE3", "F.DAT", s));
  EXPECT_EQ(env.Count("Ошибка в стартовом файле данных F.DAT\r\nВо входном параметре "
                      "#ADJ_SCALE3 во втором слове <x>- не число!"_cp),
            1);
}

}  // namespace
