// The cards of a session's own map file as the runs computed them: the main header's statistics
// after a stage and after the scan statistics, the session cards of "23_CB0", "3.5_List" and
// "BML" kept by every later road (the scan summary of a fresh start included), and the
// inversion file's times and radius of one session never carried into another's file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "scans/cvFITSRuns.h"
#include "scans/cvFOOps.h"
#include "scans/cvFitsCard.h"
#include "scans/cvLFIOut.h"
#include "scans/cvScanInfo.h"
#include "scans/cvSessionConsts.h"
#include "scans/support/MapRuns.h"
#include "support/SinkRecorder.h"
#include "support/MainHeaderCards.h"
#include "support/TestSupport.h"
#include "tools/scangen/cvScanGen.h"

namespace {

double Real(const std::map<std::string, std::string>& C, const std::string& Key) {
  auto it = C.find(Key);
  return it == C.end() ? std::nan("") : ValRealQuiet(it->second);
}

// The CONT map of the session's own file (header statistics of its extension).
const TFIOut* FileCont(const TLFITS& S) {
  LFIOReg().ClearAll();
  TStringList w;
  w.Add("CONT");
  LFIOReg().LoadOwn(S.ScanDa(), S.ScanTi(), &w, false);
  TFIOut* m = LFIOReg().GetFIOutDT(S.ScanDa(), S.ScanTi(), "CONT");
  return m && m->EnsureLoaded() ? m : nullptr;
}

class FitsCards : public ::testing::Test {
 protected:
  FitsCards() : g(8, 12) {
    foops::FOLines().clear();
    foops::InstallCalcFO();
    GenerateInversionFile(g.dir.str(), g.opt);
    ctx.Scan = g.scan.get();
    ctx.Session = g.scan->ScanName;
  }
  bool Run(const std::string& Case) {
    return g.Run([&](TJob& J) { return fitsruns::RunCase(J, ctx, Case); });
  }
  std::string Said() const {
    return g.job && !g.job->Warnings().empty() ? g.job->Warnings()[0].Text : "";
  }
  // As after a start: a new scan object linked to the session, the registry empty.
  void Restart() {
    LFIOReg().ClearAll();
    fresh = std::make_unique<TLFITS>();
    fresh->Link(g.folder);
    ctx.Scan = fresh.get();
  }
  runtest::GenScan g;
  fitsruns::TRunCtx ctx;
  std::unique_ptr<TLFITS> fresh;
};

// CONT starts the file: the continuum's extremes, the correction and the line windows the run
// used; the cards of figures no run made yet are 0. The scan statistics later fill theirs.
TEST_F(FitsCards, TheMainHeaderCarriesTheRunsFigures) {
  // the run's own options (the tab's fields), not the defaults of a link
  ctx.KRC = 1.07;
  ctx.W1 = 300;
  ctx.W2 = 320;
  ASSERT_TRUE(Run("CONT")) << Said();
  auto c = testsupport::MainHeaderValues(g.Own());
  const TFIOut* cont = FileCont(*g.scan);
  ASSERT_TRUE(cont);
  ASSERT_GT(cont->vMax, 1000);
  EXPECT_EQ(Real(c, "ICNT_MA"), std::nearbyint(cont->vMax));
  EXPECT_EQ(Real(c, "ICNT_MI"), std::nearbyint(cont->vMin));
  EXPECT_EQ(Real(c, "K_CONT"), 1.07);
  EXPECT_EQ(Real(c, "DL6301"), 300);
  EXPECT_EQ(Real(c, "DL6302"), 320);
  for (const char* k : {"CNT_H0", "CNT_MI", "CNT_MA", "HL_N_MA", "HL_S_MA", "VL_R_MA",
                        "VL_B_MA", "IVABS_MA", "VIABS_MA"})
    EXPECT_EQ(Real(c, k), 0) << k;
  // the scan statistics as BigCalc2's steps leave them (each figure marked measured) go into the
  // file's cards; a figure no run measures (IVABS_MA) stays as the file has it; a second refresh
  // without news writes nothing
  TLFITS& s = *g.scan;
  s.MaxMinCont();
  s.HLMax = 812.5;
  s.HLMin = -640.25;
  s.VelMax = 1.5;
  s.VelMin = -2.25;
  s.LC1Pix = 28.5;
  s.LC2Pix = 84.25;
  s.rLC1 = s.Pix2Lam(28.5);
  s.rLC2 = s.Pix2Lam(84.25);
  s.LinesMeasured = s.VelMeasured = s.FieldMeasured = true;
  const TRoadFigures bigCalc2{nullptr, true};
  ASSERT_TRUE(RefreshStatCards(s, bigCalc2));
  c = testsupport::MainHeaderValues(g.Own());
  EXPECT_EQ(Real(c, "HL_N_MA"), 812.5);
  EXPECT_EQ(Real(c, "HL_S_MA"), -640.25);
  EXPECT_EQ(Real(c, "VL_R_MA"), 1.5);
  EXPECT_EQ(Real(c, "VL_B_MA"), -2.25);
  EXPECT_EQ(Real(c, "GC_1"), 28.5);
  EXPECT_EQ(Real(c, "GC_2"), 84.25);
  EXPECT_NEAR(Real(c, "LC_1"), s.Pix2Lam(28.5), 1e-6);
  EXPECT_NEAR(Real(c, "LC_2"), s.Pix2Lam(84.25), 1e-6);
  EXPECT_EQ(Real(c, "ICNT_MA"), std::nearbyint(s.ContMax));
  EXPECT_EQ(Real(c, "IVABS_MA"), 0);
  const std::string bytes = testsupport::ReadFile(g.Own());
  ASSERT_TRUE(RefreshStatCards(s, bigCalc2));
  EXPECT_EQ(testsupport::ReadFile(g.Own()), bytes);
  // a scan linked afresh has computed nothing and holds only a link's options (1.05, 350, 350):
  // the file keeps its figures
  Restart();
  ASSERT_TRUE(RefreshStatCards(*fresh, bigCalc2));
  EXPECT_EQ(testsupport::ReadFile(g.Own()), bytes);
}

// Every road that writes cards keeps the others: the stages up to "23_CB0" as the harness runs
// them, then each of "3.5_List", "BML" and "23_CB0" as the first action after a start, followed
// by the summary the window shows after it (which records its DOP_RCV cards into the file).
TEST_F(FitsCards, EveryRoadKeepsTheCardsOfTheOthers) {
  for (const char* c : {"CONT", "LIV", "WIQUV", "3_LW(b,r)", "KVI", "23_CB0"})
    ASSERT_TRUE(Run(c)) << c << " " << Said();
  auto c = testsupport::MainHeaderValues(g.Own());
  // 23_CB0's level and the continuum over it
  const TFIOut* cont = FileCont(*g.scan);
  ASSERT_TRUE(cont);
  const double cb0 = Real(c, "CB0");
  ASSERT_GT(cb0, 0);
  EXPECT_NEAR(Real(c, "CNT_H0"), cb0, 1e-6 * cb0);
  EXPECT_NEAR(Real(c, "CNT_MA"), cont->vMax / cb0, 1e-5 * cont->vMax / cb0);
  EXPECT_NEAR(Real(c, "CNT_MI"), cont->vMin / cb0, 1e-5 * cont->vMin / cb0);
  EXPECT_EQ(Real(c, "ICNT_MA"), std::nearbyint(cont->vMax));
  EXPECT_EQ(Real(c, "DL6301"), 350);
  ASSERT_NE(g.scan->DopMin, g.scan->DopMax);  // the summary records its four cards
  std::vector<const char*> kept = {"CB0", "VW1", "VW2"};
  const std::pair<const char*, std::vector<const char*>> roads[] = {
      {"3.5_List", {"pLimb", "pU", "ppu", "minCB0", "pB077", "pB007", "tDura", "tDay"}},
      {"BML", {"maBML1", "maBML2", "maBIV", "miBIV"}},
      {"23_CB0", {}}};
  for (const auto& [road, adds] : roads) {
    SCOPED_TRACE(road);
    Restart();
    ASSERT_TRUE(Run(road)) << Said();
    ShowScanInfo(fresh.get());
    kept.insert(kept.end(), adds.begin(), adds.end());
    const auto after = testsupport::MainHeaderValues(g.Own());
    for (const char* k : kept) EXPECT_TRUE(after.count(k)) << k;
    for (const char* k : {"ICNT_MA", "ICNT_MI", "K_CONT", "DL6301", "DL6302", "CNT_H0", "CNT_MA",
                          "CB0", "VW1"})
      EXPECT_EQ(after.at(k), c.at(k)) << k;
    EXPECT_TRUE(after.count("dVCmi"));
    // the registry's copy of the header (the road read it) follows the file
    const TLFIOut& reg = LFIOReg();
    ASSERT_TRUE(reg.HcvSL);
    EXPECT_TRUE(std::filesystem::equivalent(reg.HcvFile, g.Own())) << reg.HcvFile;
    for (const char* k : kept) EXPECT_FALSE(GetFITKey(k, reg.HcvSL.get(), 0, 72).empty()) << k;
    EXPECT_FALSE(GetFITKey("dVCmi", reg.HcvSL.get(), 0, 72).empty());
  }
  // the marks follow the cards
  for (const char* k : {"23_CB0", "3.5_List", "BML"}) {
    const auto marks = fitsruns::CaseMarks(ctx.Session);
    for (size_t i = 0; i < marks.size(); ++i)
      if (fitsruns::RunCases()[i] == k) {
        EXPECT_TRUE(marks[i]) << k;
      }
  }
}

// A second session's file takes its own inversion file's times (the scan object is the same).
TEST_F(FitsCards, ASecondSessionTakesItsOwnTimesAndRadius) {
  ASSERT_TRUE(Run("CONT")) << Said();
  const auto first = testsupport::MainHeaderValues(g.Own());
  const auto me1 = testsupport::MainHeaderValues(g.ME());
  EXPECT_EQ(first.at("TSTART"), me1.at("TSTART"));
  // the second session of the month, with its inversion file: other times, another radius
  TScanGenOptions o = g.opt;
  o.Start = "2019-06-22T17:30:00.000";
  GenerateScan(g.dir.str(), o);
  const std::string me2path = GenerateInversionFile(g.dir.str(), o);
  auto me2 = testsupport::MainHeaderValues(me2path);
  ASSERT_NE(me2.at("TSTART"), me1.at("TSTART"));
  ctx.Session = "20190622_173000";
  ASSERT_TRUE(Run("CONT")) << Said();
  TLFITS& s = *g.scan;
  EXPECT_EQ(s.ScanName, "20190622_173000");
  const auto second = testsupport::MainHeaderValues(s.OutFolder + "/" + s.sFN);
  EXPECT_EQ(second.at("TSTART"), me2.at("TSTART"));
  EXPECT_EQ(second.at("TEND"), me2.at("TEND"));
  EXPECT_EQ(s.SOLAR_RA, Real(me2, "SOLAR_RA"));
  // a scan emptied holds nothing of its session
  s.Clear();
  EXPECT_TRUE(s.TSTART.empty());
  EXPECT_EQ(s.SOLAR_RA, 0);
  EXPECT_EQ(s.DopMin, s.DopMax);
  EXPECT_FALSE(s.HMERead);
}

}  // namespace

namespace {

bool MarkOf(const std::vector<bool>& Marks, const std::string& Case) {
  for (size_t i = 0; i < Marks.size(); ++i)
    if (fitsruns::RunCases()[i] == Case) return Marks[i];
  return false;
}

// With the inversion file chosen ("ME") the map cases count as done, "1Ldxx" stays to do, and
// the three session-constant cases follow their cards (0 or missing: to do).
TEST_F(FitsCards, MEMarksFollowTheSessionCards) {
  ASSERT_TRUE(Run("CONT")) << Said();
  auto marks = fitsruns::CaseMarks(ctx.Session, false);
  for (const char* c : {"23_CB0", "3.5_List", "BML", "1Ldxx"}) EXPECT_FALSE(MarkOf(marks, c)) << c;
  for (const char* c : {"CONT", "LIV", "KVI", "9_Filt"}) EXPECT_TRUE(MarkOf(marks, c)) << c;
  ASSERT_TRUE(SetSessionCards(ctx.Session,
                              {{"CB0", FITCardRD("CB0", 1, "", 0)},
                               {"tDura", FITCardRD("tDura", 2, "", 1.75)},
                               {"maBML2", FITCardRD("maBML2", 1, "", 640)}},
                              {}));
  marks = fitsruns::CaseMarks(ctx.Session, false);
  EXPECT_FALSE(MarkOf(marks, "23_CB0"));
  EXPECT_TRUE(MarkOf(marks, "3.5_List"));
  EXPECT_TRUE(MarkOf(marks, "BML"));
}

// "1Ldxx" computes a level that is not registered: with the continuum registered alone (the map
// list loaded it) the level the file holds is computed again with the options of now and its
// maps rewritten in their place; after a start the file's maps are read with the continuum, so
// the level is registered and kept.
TEST_F(FitsCards, LdxxComputesALevelTheRegistryDoesNotHold) {
  ctx.LCxx = "0.5";
  ASSERT_TRUE(Run("1Ldxx")) << Said();
  const int64_t size = std::filesystem::file_size(g.Own());
  ASSERT_TRUE(FileCont(*g.scan));
  ASSERT_FALSE(LFIOReg().GetFIOutDT(g.scan->ScanDa(), g.scan->ScanTi(), "LC501"));
  ctx.Saved.clear();
  ASSERT_TRUE(Run("1Ldxx")) << Said();
  for (const char* m : {"LC501", "LC502"})
    EXPECT_NE(std::find(ctx.Saved.begin(), ctx.Saved.end(), m), ctx.Saved.end()) << m;
  EXPECT_EQ(static_cast<int64_t>(std::filesystem::file_size(g.Own())), size);
  LFIOReg().ClearAll();
  ctx.Saved.clear();
  ASSERT_TRUE(Run("1Ldxx")) << Said();
  EXPECT_TRUE(ctx.Saved.empty());
}

// The crossings of the peak histogram: interpolated where the histogram falls to the level, the
// peak's own x on a side where it never does.
TEST(PeakCrossings, ASideThatNeverFallsGivesThePeaksX) {
  TPeakHist h;
  h.X = {0, 1, 2, 3, 4, 5};
  h.Lo = 0.5;
  h.Hi = 5.5;
  struct TCase {
    std::vector<double> Smooth;
    double Level, Lo, Hi;
  };
  const TCase cases[] = {
      {{0, 2, 6, 10, 6, 2}, 5, 1.75, 4.25},  // both sides cross
      {{0, 10, 8, 6, 4, 2}, 5, 1, 3.5},      // the peak at the first bin
      {{0, 2, 4, 6, 8, 10}, 5, 2.5, 5},      // the peak at the last bin
      {{0, 9, 9.5, 10, 9.5, 9}, 5, 3, 3},    // never below the level
  };
  for (const TCase& c : cases) {
    h.Smooth = c.Smooth;
    h.IMax = 1;
    for (int i = 2; i <= 5; ++i)
      if (h.Smooth[static_cast<size_t>(i)] > h.Smooth[static_cast<size_t>(h.IMax)]) h.IMax = i;
    h.PMax = h.Smooth[static_cast<size_t>(h.IMax)];
    h.XPeak = h.X[static_cast<size_t>(h.IMax)];
    double lo = 0, hi = 0;
    PeakCrossings(h, c.Level, lo, hi);
    EXPECT_DOUBLE_EQ(lo, c.Lo) << c.Smooth[1];
    EXPECT_DOUBLE_EQ(hi, c.Hi) << c.Smooth[1];
  }
}

}  // namespace
