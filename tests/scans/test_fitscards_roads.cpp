// Every road that writes the main header of a session's own map file, on a file made with options
// other than the defaults (300 / 320 / 1.07 / 90): each statistics card is what the road itself
// measured over the whole scan, or stays as the file has it. Each road runs as after a fresh
// start (the tab's fields back at 350 / 350 / 1 / 90, the registry empty) and as after a pixel's
// profile was drawn in the window (those options set on the scan, one slit file measured). The
// scan summary's header values after a stage close the file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>

#include "foundation/cvJob.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "scans/cvFITSRuns.h"
#include "scans/cvFOOps.h"
#include "scans/cvFitsCard.h"
#include "scans/cvLFIOut.h"
#include "scans/cvScanInfo.h"
#include "scans/cvSessionConsts.h"
#include "scans/support/MapRuns.h"
#include "support/MainHeaderCards.h"
#include "support/TestSupport.h"
#include "tools/scangen/cvScanGen.h"

namespace {

class FitsCardRoads : public ::testing::Test {
 protected:
  FitsCardRoads() : g(8, 12) {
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
    std::string s;
    if (g.job)
      for (const auto& w : g.job->Warnings()) s += w.Text + "\n";
    return s;
  }
  // The file as the tab set to 300 / 320 / 1.07 / 90 leaves it: the stages up to "23_CB0".
  void MakeFile() {
    ctx.W1 = 300;
    ctx.W2 = 320;
    ctx.KRC = 1.07;
    ctx.Smooth = 90;
    for (const char* c : {"CONT", "LIV", "WIQUV", "3_LW(b,r)", "KVI", "23_CB0"})
      ASSERT_TRUE(Run(c)) << c << "\n" << Said();
    made = testsupport::ReadFile(g.Own());
    before = testsupport::MainHeaderValues(g.Own());
    ASSERT_EQ(ValRealQuiet(before.at("K_CONT")), 1.07);
    ASSERT_EQ(ValRealQuiet(before.at("DL6301")), 300);
    ASSERT_GT(ValRealQuiet(before.at("CNT_MA")), 0);
  }
  // As after a start: the file as made, a new scan linked to the session, the registry empty,
  // the tab's fields at their defaults; with View, a pixel's profile drawn (the fields' options
  // set on the scan, slit file 5 measured).
  void Start(bool View) {
    {
      std::ofstream f(g.Own(), std::ios::binary | std::ios::trunc);
      f << made;
    }
    LFIOReg().ClearAll();
    fresh = std::make_unique<TLFITS>();
    fresh->Link(g.folder);
    ctx.Scan = fresh.get();
    ctx.W1 = ctx.W2 = 350;
    ctx.KRC = 1;
    ctx.Smooth = 90;
    if (!View) return;
    fresh->SetOptions(350, 350, 1, 90);
    ASSERT_TRUE(g.Run([&](TJob& J) { return fresh->LoadHeaders(J); }));
    TFITS& f = *fresh->Files[5];
    ASSERT_TRUE(f.LoadData());
    f.GetContAll();
    ASSERT_EQ(static_cast<int32_t>(f.ACnt.size()), f.nY + 1);
  }
  runtest::GenScan g;
  fitsruns::TRunCtx ctx;
  std::unique_ptr<TLFITS> fresh;
  std::string made;
  std::map<std::string, std::string> before;
};

// The CONT map of the own file, read back.
const TFIOut* FileCont(const std::string& Da, const std::string& Ti) {
  LFIOReg().ClearAll();
  TStringList w;
  w.Add("CONT");
  LFIOReg().LoadOwn(Da, Ti, &w, false);
  TFIOut* m = LFIOReg().GetFIOutDT(Da, Ti, "CONT");
  return m && m->EnsureLoaded() ? m : nullptr;
}

TEST_F(FitsCardRoads, EachCardIsWhatTheRoadMeasuredOrStaysAsTheFileHasIt) {
  MakeFile();
  const std::string da = g.scan->ScanDa(), ti = g.scan->ScanTi();
  using TWant = std::map<std::string, double>;
  struct TRoad {
    const char* Name;
    // The road run; the cards it measured with their figures.
    std::function<bool(TWant&)> Run;
  };
  auto stage = [this](const char* C) { return [this, C](TWant&) { return Run(C); }; };
  const TRoad roads[] = {
      // the CONT map made again: its extremes and the options it was made with
      {"CONT",
       [&](TWant& W) {
         if (!Run("CONT")) return false;
         const TFIOut* c = FileCont(da, ti);
         if (!c) return false;
         W = {{"ICNT_MA", std::nearbyint(c->vMax)}, {"ICNT_MI", std::nearbyint(c->vMin)},
              {"K_CONT", 1}, {"DL6301", 350}, {"DL6302", 350}};
         return true;
       }},
      {"LIV", stage("LIV")},
      {"WIQUV", stage("WIQUV")},
      {"3_LW(b,r)", stage("3_LW(b,r)")},
      {"KVI", stage("KVI")},
      {"4_DFull", stage("4_DFull")},
      {"1Ldxx", stage("1Ldxx")},
      {"7_IV", stage("7_IV")},
      {"8_IV", stage("8_IV")},
      {"9_Filt", stage("9_Filt")},
      {"3.5_List", stage("3.5_List")},
      {"BML", stage("BML")},
      // the continuum level without field and the CONT map's extremes over it
      {"23_CB0",
       [&](TWant& W) {
         if (!Run("23_CB0")) return false;
         const double cb0 = ValRealQuiet(testsupport::MainHeaderValues(g.Own()).at("CB0"));
         const TFIOut* c = FileCont(da, ti);
         if (!c || cb0 == 0) return false;
         W = {{"CNT_H0", cb0}, {"CNT_MA", c->vMax / cb0}, {"CNT_MI", c->vMin / cb0}};
         return true;
       }},
      // the queue of the pending cases (none of them automatic) and of a named one
      {"RUN",
       [&](TWant&) {
         return g.Run([&](TJob& J) {
           return fitsruns::RunQueue(J, ctx, {ctx.Session}, 0, "") &&
                  fitsruns::RunQueue(J, ctx, {ctx.Session}, 0, "LIV");
         });
       }},
      // the scan statistics without their maps and without every slit file: nothing measured
      {"BigCalc2", [&](TWant&) { return g.Run([&](TJob& J) { return fresh->BigCalc2(J); }); }},
  };
  for (const bool view : {false, true})
    for (const TRoad& r : roads) {
      SCOPED_TRACE(std::string(r.Name) + (view ? " after a pixel's view" : " after a start"));
      Start(view);
      TWant want;
      ASSERT_TRUE(r.Run(want)) << Said();
      const auto after = testsupport::MainHeaderValues(g.Own());
      for (const char* k : testsupport::kStatCardKeys) {
        ASSERT_TRUE(after.count(k)) << k;
        if (!want.count(k)) {
          EXPECT_EQ(after.at(k), before.at(k)) << k;
        } else {
          const double w = want.at(k);
          EXPECT_NEAR(ValRealQuiet(after.at(k)), w, 1e-5 * std::fabs(w)) << k;
        }
      }
    }
}

// BigCalc2 writes what its steps measured over the whole scan: the line positions, velocity and
// field extremes of its maps; the continuum extremes only over every slit file measured with the
// options the file's CONT map was made with; never from the files measured so far.
TEST_F(FitsCardRoads, BigCalc2WritesTheFiguresItsStepsMeasured) {
  MakeFile();
  auto run = [&](const std::function<void(TLFITS&)>& Measure) {
    Start(true);
    TLFITS& s = *fresh;
    if (!s.Bit(1)) g.Run([&](TJob& J) { return s.LoadHeaders(J); });
    Measure(s);
    // the maps of the lines, velocities and fields
    auto ramp = [](float A, float B) { return [A, B](int x, int y) { return A + B * x - y; }; };
    g.Fixture(s.OuGc1, "GRC_6301", 1, "1", ramp(28, 0.25f), s.nX, s.ScanNY());
    g.Fixture(s.OuGc2, "GRC_6302", 1, "1", ramp(84, -0.5f), s.nX, s.ScanNY());
    g.Fixture(s.OuH1, "H_L_6301", 1, "1", ramp(100, 20), s.nX, s.ScanNY());
    g.Fixture(s.OuH2, "H_L_6302", 1, "1", ramp(-50, 30), s.nX, s.ScanNY());
    EXPECT_TRUE(g.Run([&](TJob& J) { return s.BigCalc2(J); })) << Said();
    return testsupport::MainHeaderValues(g.Own());
  };
  // slit file 5 alone measured (the pixel's view): no continuum card changes
  auto c = run([](TLFITS&) {});
  TLFITS& s = *fresh;
  ASSERT_TRUE(s.LinesMeasured && s.VelMeasured && s.FieldMeasured) << Said();
  EXPECT_FALSE(s.ContWhole);
  EXPECT_NE(std::nearbyint(s.ContMax), ValRealQuiet(before.at("ICNT_MA")));
  for (const char* k : {"ICNT_MA", "ICNT_MI", "CNT_H0", "CNT_MA", "CNT_MI", "K_CONT", "DL6301",
                        "DL6302"})
    EXPECT_EQ(c.at(k), before.at(k)) << k;
  EXPECT_NEAR(ValRealQuiet(c.at("GC_1")), s.LC1Pix, 1e-9);
  EXPECT_NEAR(ValRealQuiet(c.at("LC_2")), s.rLC2, 1e-6);
  EXPECT_NEAR(ValRealQuiet(c.at("VL_R_MA")), s.VelMax, 1e-5 * std::fabs(s.VelMax));
  EXPECT_NEAR(ValRealQuiet(c.at("VL_B_MA")), s.VelMin, 1e-5 * std::fabs(s.VelMin));
  EXPECT_NEAR(ValRealQuiet(c.at("HL_N_MA")), s.HLMax, 1e-5 * std::fabs(s.HLMax));
  EXPECT_NEAR(ValRealQuiet(c.at("HL_S_MA")), s.HLMin, 1e-5 * std::fabs(s.HLMin));
  // every slit file measured, with the fields' options (not the file's): the same
  auto every = [](TLFITS& S) {
    for (auto& f : S.Files) {
      f->LoadData();
      TARe().swap(f->ACnt);  // (slit file 5 measured again with the options of now)
      f->GetContAll();
    }
  };
  c = run(every);
  EXPECT_TRUE(fresh->ContWhole);
  for (const char* k : {"ICNT_MA", "ICNT_MI", "K_CONT", "DL6301", "DL6302", "CNT_MA"})
    EXPECT_EQ(c.at(k), before.at(k)) << k;
  // every slit file measured with the options of the file: the extremes the files give (over
  // cards set to 1 first, to see them written)
  c = run([&](TLFITS& S) {
    ASSERT_TRUE(SetSessionCards(ctx.Session,
                                {{"ICNT_MA", FITCardI("ICNT_MA", 1, "I CONT MAX")},
                                 {"ICNT_MI", FITCardI("ICNT_MI", 1, "I CONT MIN")}},
                                {}));
    S.SetOptions(300, 320, 1.07, 90);
    every(S);
  });
  ASSERT_TRUE(fresh->ContWhole);
  EXPECT_EQ(ValRealQuiet(c.at("ICNT_MA")), std::nearbyint(fresh->ContMax));
  EXPECT_EQ(ValRealQuiet(c.at("ICNT_MI")), std::nearbyint(fresh->ContMin));
  for (const char* k : {"K_CONT", "DL6301", "DL6302", "CNT_H0", "CNT_MA", "CNT_MI"})
    EXPECT_EQ(c.at(k), before.at(k)) << k;
}

// After a stage the scan summary shows the session's centre, start, radius and angles from its
// inversion file's header, whether the stage linked the scan itself or found it linked.
TEST_F(FitsCardRoads, TheScanSummaryAfterAStageShowsTheSessionsHeader) {
  MakeFile();
  const auto me = testsupport::MainHeaderValues(g.ME());
  ASSERT_NE(ValRealQuiet(me.at("SOLAR_RA")), 0);
  for (const char* c : {"LIV", "3.5_List", "BML", "23_CB0", "KVI"}) {
    SCOPED_TRACE(c);
    Start(false);
    ASSERT_TRUE(Run(c)) << Said();
    const TScanInfoView v = ShowScanInfo(fresh.get());
    EXPECT_EQ(v.Label("lbLFITS_xCen"), ShortSt(8, ValRealQuiet(me.at("XCEN"))));
    EXPECT_EQ(v.Label("lbLFITS_yCen"), ShortSt(8, ValRealQuiet(me.at("YCEN"))));
    EXPECT_EQ(v.Label("lb_RSun"), ShortSt(8, ValRealQuiet(me.at("SOLAR_RA"))));
    EXPECT_EQ(v.Label("lb_PAngle"), ShortSt(8, ValRealQuiet(me.at("P_ANGLE"))));
    EXPECT_EQ(v.Label("lb_BAngle"), ShortSt(8, ValRealQuiet(me.at("B_ANGLE"))));
    const std::string t = me.at("TSTART");  // yyyy-mm-ddThh:mm:ss...
    ASSERT_GE(t.size(), 19u) << t;
    EXPECT_EQ(v.Label("lbLFITS_TStart"), t.substr(0, 4) + t.substr(5, 2) + t.substr(8, 2) + " " +
                                             t.substr(11, 2) + t.substr(14, 2) + t.substr(17, 2));
  }
  // a session without an inversion file: the stage reads nothing and says nothing of it
  std::filesystem::remove(g.ME());
  Start(false);
  ASSERT_TRUE(Run("LIV")) << Said();
  EXPECT_EQ(Said().find("GetFITKey"), std::string::npos) << Said();
  EXPECT_EQ(Said().find(g.scan->sFNME), std::string::npos) << Said();
  EXPECT_EQ(ShowScanInfo(fresh.get()).Label("lb_RSun"), "0");
}

}  // namespace
