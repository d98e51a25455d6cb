// The Test tab as a new user meets it, on the demo scan of a fresh root: the FITS tab's part of
// the journey (the month, the session, "Ld", pixel 10, 4 plotted with "<=") done on the FITS tab;
// then the Gauss-fit group ("Bi", "Ajst", the line switch, "Mult"; "xxx", "Report" and "Mult"
// waiting for "Bi" on a handed profile), the slice
// table of I±V, its graphs, "Algo Rithm", a long "Loop" as a job and "Gauss Cores" without its
// maps.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cvEd.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabTest.h"
#include "mainwindow/support/PictScreen.h"
#include "mainwindow/support/ProgramEnv.h"
#include "platform/CodePage.h"
#include "plotting/cvGRAD.h"
#include "plotting/cvGraph.h"
#include "plotting/cvPLOT.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"
#include "scans/cvCurI.h"
#include "scans/cvFIOut.h"
#include "scans/cvFITS.h"
#include "scans/cvLFIOut.h"
#include "scans/cvLFITS.h"
#include "scans/cvScanServices.h"
#include "support/FocusedInput.h"
#include "support/TestSupport.h"

namespace {

using mwtest::ProgramTest;

class TestTab : public ProgramTest {
 protected:
  // The FITS tab's part of the journey, as the user does it: the data root, the month, the
  // session, "Ld" and pixel 10, 4 of the intensity drawn with "<=".
  void SetUp() override {
    ProgramTest::SetUp();
    TTabFITS& F = Corvesta->FITSTab();
    Corvesta->ShowPage("TabFITS");
    QApplication::processEvents();
    F.edFITSpath->SetText(root->File("FITS"));
    QApplication::processEvents();
    platform::TComboBox* ym = F.cbFITS_YM;
    int i = 0;
    while (i < ym->ItemCount() && ym->Item(i) != "2019_06") ++i;
    ASSERT_LT(i, ym->ItemCount());
    ym->SetItemIndex(i);
    emit ym->activated(i);
    QApplication::processEvents();
    ASSERT_EQ(F.ngFITS_YM->RowCount(), 1) << mwtest::AllBoxes(*boxes);
    if (typeOptions) {
      F.edd6301->SetText("350");
      F.edd6302->SetText("350");
      F.edKRC->SetText("1.05");
      F.edContSmooth->SetText("20");
    }
    platform::TFormEventArgs e;
    e.Col = F.ngFITS_YM->ColumnByName("GxFITS_DaTi")->Index();
    e.Row = 0;
    F.ngFITS_YMCellClick(e);
    F.btLoadFITS->Click();
    F.Jobs.Wait();
    QApplication::processEvents();
    ASSERT_NE(F.CurLFITS, nullptr);
    ASSERT_GT(F.CurLFITS->Count(), 10);
    F.edFITSiX->SetText("10");
    F.edFITSiY->SetText("4");
  }
  TTabTest& Tab() { return Corvesta->TestTab(); }
  TLFITS& Scan() { return *Corvesta->FITSTab().CurLFITS; }
  // The FITS tab's "<=" on pixel 10, 4: the profile and its continuum handed to the Test tab
  // and to CurI.
  void PlotPixel() {
    TTabFITS& F = Corvesta->FITSTab();
    F.cb_FITS3->SetText("I");
    Corvesta->ShowPage("TabFITS");
    QApplication::processEvents();
    Click(F.btFIT2EdNorm);
    Corvesta->ShowPage("TabTest");
    QApplication::processEvents();
    contText = Tab().edICont6301->Text();
  }
  bool HasGraph(const std::string& Title) { return PLOTTER && PLOTTER->FindPicByTitle(Title) > 0; }
  std::vector<std::string> EdLines() { return Ed->Memo->Lines(); }

  std::string contText;
  bool typeOptions = true;  // the line options typed before "Ld" (else as the FITS tab starts)
};

// The same journey with the FITS tab's line options left as the tab starts.
class TestTabAsStarted : public TestTab {
 protected:
  TestTabAsStarted() { typeOptions = false; }
};

TEST_F(TestTab, GaussFitsOfOnePixel) {
  Corvesta->resize(1200, 800);
  Corvesta->ShowPage("TabTest");
  TTabTest& T = Tab();
  PlotPixel();
  EXPECT_GT(ValReal(contText), 1000.0) << contText;
  ASSERT_GE(ScanCurI().AY.size(), 100u);
  EXPECT_EQ(ScanCurI().iX, 10);
  EXPECT_EQ(T.lb_iX->Caption(), "10");
  EXPECT_EQ(T.lb_iY->Caption(), "4");
  // no wing crossings yet
  Click(T.btGSajust);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Запустите расчёт крыльев! (Кнопка \"Bi\")"_cp));
  Click(T.btBi);
  EXPECT_NE(T.lbLeWi->Caption(), "00.0000");
  EXPECT_NE(T.lbRiWi->Caption(), "00.0000");
  EXPECT_NE(T.lbLeI1->Caption(), "[00..00]");
  const std::string dld = T.edDLD6301->Text();
  const size_t memo = T.memoGSparam->Lines().size();
  Click(T.btGSajust);
  EXPECT_NE(T.edDLD6301->Text(), dld);
  EXPECT_GT(T.memoGSparam->Lines().size(), memo);
  const std::string sfx = "_" + IntStr(PLOTTER->kLayOut);
  for (const char* t : {"Gauss_1", "Lambda0_1", "d0Line_1"})
    EXPECT_TRUE(HasGraph(t + sfx)) << t;
  EXPECT_TRUE(HasGraph("Укос гауссианы_1"_cp + sfx));
  // "H(4.1)" leaves the splitting field showing H41
  Click(T.bt_1);
  EXPECT_EQ("H(41)=" + T.edGSdlh->Text(), T.lb_H41->Caption());
  // line 2: its search range and start values
  T.cb_6301_02->SetItemIndex(0);
  emit T.cb_6301_02->activated(0);
  QApplication::processEvents();
  EXPECT_EQ(T.edILam1_1->Text(), "62");
  EXPECT_EQ(T.edILam1_2->Text(), "112");
  EXPECT_GT(ValReal(T.edILam6301->Text()), 56.5);
  // no current map: the registry is empty, or (once the session's header was read) no map chosen
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Список карт LFIO ещё не заполнен!"_cp) ||
              mwtest::BoxShown(*boxes, "Текущая карта не задана! Выберите карту в таблице LFIO!"_cp));
  EXPECT_TRUE(HasGraph("Gauss_2" + sfx));
  // "Mult": nine models from 0 to 2400 G; a step of the wrong sign is refused
  Click(T.btMult);
  EXPECT_EQ(PLOTTER->kT, 9);
  EXPECT_EQ(T.ed_H_Gs->Text(), "2400.000");
  T.edHStep->SetText("-300");
  Click(T.btMult);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Mult: шаг поля"_cp));
  EXPECT_EQ(PLOTTER->kT, 9);
  boxes->Clear();
  T.edHStep->SetText("0");
  Click(T.btMult);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Mult: шаг поля"_cp));
  EXPECT_EQ(PLOTTER->kT, 9);
  QImage shot = Corvesta->grab().toImage();
  EXPECT_FALSE(shot.isNull());
  if (const char* d = std::getenv("CORVESTA_SHOTS")) shot.save(QString(d) + "/testtab_gauss.png");
}

// A pixel's profile handed over by "<=" before any "Bi": "xxx", "Report" and "Mult" each say once
// that the wings are missing and leave the group's fields and the plotter as they were; after
// "Bi" "xxx" fits the profile, its fields and curves finite.
TEST_F(TestTab, FitButtonsWaitForTheWingsOfAHandedProfile) {
  TTabTest& T = Tab();
  Corvesta->FITSTab().edFITSiX->SetText("6");
  Corvesta->FITSTab().edFITSiY->SetText("47");
  PlotPixel();
  ASSERT_GE(ScanCurI().AY.size(), 113u);
  ASSERT_EQ(T.lbLeWi->Caption(), "00.0000");
  const TGaussForm form = T.ReadForm();
  const int graphs = PLOTTER ? PLOTTER->GraphCount() : 0;
  const std::string wings = "Запустите расчёт крыльев! (Кнопка \"Bi\")"_cp;
  for (platform::TButton* b : {T.bt_DHk, T.btGSrep, T.btMult}) {
    const std::string name = b->objectName().toStdString();
    boxes->Clear();
    Click(b);
    ASSERT_EQ(boxes->Shown().size(), 1u) << name << mwtest::AllBoxes(*boxes);
    EXPECT_EQ(boxes->Shown()[0].text, wings) << name;
    EXPECT_EQ(T.ReadForm(), form) << name;
    EXPECT_EQ(PLOTTER ? PLOTTER->GraphCount() : 0, graphs) << name;
  }
  Click(T.btBi);
  ASSERT_NE(T.lbLeWi->Caption(), "00.0000");
  boxes->Clear();
  Click(T.bt_DHk);
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
  for (const char* f : {"edILam6301", "edDLDk6301", "edDLD6301", "edICont6301"}) {
    int32_t code = 0;
    const double v = ValRealCode(T.ReadForm().at(f), code);
    EXPECT_TRUE(code == 0 && std::isfinite(v)) << f << " <" << T.ReadForm().at(f) << ">";
  }
  ASSERT_TRUE(PLOTTER);
  const int32_t g = PLOTTER->FindPicByTitle("Gauss_1_" + IntStr(PLOTTER->kLayOut));
  ASSERT_GT(g, 0);
  const TOneGraph& G = *PLOTTER->Graph(g);
  ASSERT_GT(G.N, 50);
  for (int32_t k = 1; k <= G.N; ++k)
    ASSERT_TRUE(std::isfinite(G.AX[static_cast<size_t>(k)]) &&
                std::isfinite(G.AY[static_cast<size_t>(k)]))
        << k;
}

TEST_F(TestTab, CentresOfGravityOfIpmV) {
  Corvesta->resize(1200, 800);
  Corvesta->ShowPage("TabTest");
  TTabTest& T = Tab();
  Click(T.btCOGforIV);
  EXPECT_EQ(Ed->CurName(), "Sliced COG Fields");
  std::vector<std::string> lines = EdLines();
  ASSERT_GE(lines.size(), 10u);
  EXPECT_NE(lines[0].find("y11"), std::string::npos);
  EXPECT_EQ(T.LastCOG.N, 9);
  EXPECT_NE(T.edCont->Text(), "0");
  // the maps of the session are not there: each read once, 0 in the table
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "не рассчитана карта BIV1"_cp));
  // the field per slice drawn for both lines
  const int before = PLOTTER->GraphCount();
  Click(T.btB2Gra);
  EXPECT_EQ(PLOTTER->GraphCount(), before + 2);
  EXPECT_EQ(PLOTTER->Graph(before + 1)->Name, "I/Icont(Bscog)");
  // "Algo Rithm" on the pixel of the COG fields
  T.edFITiX->SetText("10");
  T.edFITiY->SetText("4");
  Click(T.bt_Algo);
  EXPECT_EQ(Ed->CurName(), "06%_Core");
  lines = EdLines();
  bool disp = false;
  for (const std::string& l : lines) disp = disp || l.rfind("Disp=", 0) == 0;
  EXPECT_TRUE(disp);
  // without a scan ("Free" on the FITS tab)
  Corvesta->FITSTab().btLFITS_free->Click();
  QApplication::processEvents();
  Click(T.btCOGforIV);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Нужно загрузить список LFITS!"_cp)) << mwtest::AllBoxes(*boxes);
}

// "COG(I)[ix,iy]" lists the slices of I alone, the lower "<=" draws their velocities.
TEST_F(TestTab, CentresOfGravityOfIAlone) {
  Corvesta->ShowPage("TabTest");
  TTabTest& T = Tab();
  Click(T.btCOGfor_I);
  EXPECT_EQ(Ed->CurName(), "Sliced COG Fields");
  EXPECT_EQ(T.LastCOG.N, 9);
  const int before = PLOTTER->GraphCount();
  Click(T.btV2Gra);
  ASSERT_EQ(PLOTTER->GraphCount(), before + 2);
  EXPECT_EQ(PLOTTER->Graph(before + 1)->Name, "I/Icont(Vicog)");
}

// "<=" of the COG fields over the pixel's profile: the fields of both lines on the screen, every
// point of each inside its tile, the second line's red triangles drawn where its points are.
TEST_F(TestTab, BothCOGFieldsInsideTheirTile) {
  Corvesta->resize(1200, 800);
  TTabTest& T = Tab();
  PlotPixel();
  Click(T.btCOGforIV);
  ASSERT_EQ(T.LastCOG.N, 9) << mwtest::AllBoxes(*boxes);
  const int before = PLOTTER->GraphCount();
  Click(T.btB2Gra);
  ASSERT_EQ(PLOTTER->GraphCount(), before + 2) << mwtest::AllBoxes(*boxes);
  ASSERT_NE(FPict, nullptr);
  mwtest::Replayed(FPict);
  const QImage I = mwtest::OnScreen(FPict);
  mwtest::Shot("testtab-cog-fields");
  const TGRAF& D = *PLOTTER->Gra;
  auto red = [&](int x, int y) {
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) {
        if (!I.valid(x + dx, y + dy)) continue;
        const QRgb c = I.pixel(x + dx, y + dy);
        if (qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 100) return true;
      }
    return false;
  };
  int bare = 0;
  for (int n = before + 1; n <= before + 2; ++n) {
    const TOneGraph& G = *PLOTTER->Graph(n);
    ASSERT_EQ(G.N, 9) << G.Name;
    PLOTTER->SetGraphView(G);
    const TRect W = D.ViewRect;
    for (int32_t k = 1; k <= G.N; ++k) {
      const double x = D.WXToPixR(G.AX[static_cast<size_t>(k)]);
      const double y = D.WYToPixR(G.AY[static_cast<size_t>(k)]);
      EXPECT_TRUE(x >= W.Left - 1 && x <= W.Right + 1 && y >= W.Top - 1 && y <= W.Bottom + 1)
          << "point " << k << " of graph " << n << " at (" << x << ", " << y
          << ") outside its tile (" << W.Left << ", " << W.Top << ") - (" << W.Right << ", "
          << W.Bottom << ")";
      if (n == before + 2) bare += !red(static_cast<int>(std::lround(x)),
                                        static_cast<int>(std::lround(y)));
    }
  }
  EXPECT_EQ(bare, 0) << "points of line 2 without red ink";
  // both lines on one field scale
  EXPECT_EQ(PLOTTER->Graph(before + 1)->WinX, PLOTTER->Graph(before + 2)->WinX);
}

TEST_F(TestTab, LongLoopAndGaussCoresAreJobs) {
  Corvesta->ShowPage("TabTest");
  TTabTest& T = Tab();
  PlotPixel();
  Click(T.btBi);
  // the operation list typed into the FITS tab's "Plus Map" memo
  Corvesta->FITSTab().memoFIOut->SetLines({"40", "k3", "L6"});
  T.LoopJobThreshold = 10;
  const int64_t checks = ScanCurI().CheckCount;
  Click(T.btGSloop);
  T.Jobs.Wait();
  QApplication::processEvents();
  EXPECT_EQ(ScanCurI().CheckCount, checks + 1 + 80);
  // "Gauss Cores": the scan's own map file lacks the field maps
  std::vector<std::string> report;
  T.Jobs.ShowReport = [&](const std::string&, const std::vector<std::string>& L) { report = L; };
  T.btGaussCalcClick(platform::TFormEventArgs{});
  T.Jobs.Wait();
  QApplication::processEvents();
  bool missing = false;
  for (const std::string& l : report)
    missing = missing || l.find("H_L_6301") != std::string::npos;
  EXPECT_TRUE(missing);
}

// "Prof" after the FITS tab's "<=": the model drawn over the profile the fit took, in its
// windows, and drawn again in place without a box about the windows' keys.
TEST_F(TestTab, ModelDrawnAgainOverTheProfile) {
  Corvesta->ShowPage("TabTest");
  TTabTest& T = Tab();
  PlotPixel();
  Click(T.btBi);
  boxes->Clear();
  Click(T.btProf6301);
  Click(T.btProf6301);
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "UpDateGraph Err")) << mwtest::AllBoxes(*boxes);
  const std::string sfx = "_" + IntStr(PLOTTER->kLayOut);
  const int g = PLOTTER->FindPicByTitle("Gauss_1" + sfx);
  const int p = PLOTTER->FindPicByTitle("(10,4)Stokes_I(pix)");
  ASSERT_GT(g, 0);
  ASSERT_GT(p, 0);
  EXPECT_EQ(PLOTTER->Graph(g)->WinX, PLOTTER->Graph(p)->WinX);
  EXPECT_EQ(PLOTTER->Graph(g)->WinY, PLOTTER->Graph(p)->WinY);
  EXPECT_GE(NOf(PLOTTER->Graph(g)->AY), 60);
}

// "COG_I±V(ix,iy)" with iX = -1 after the FITS tab's "Prof": the slice table of the current
// filter's summed profiles against their summed continuum, the same on a second press (the
// profiles kept), without a box, the scan's options left as "Ld" set them. Its fields agree with
// the demo scan's truth: the continuum-and-depth weighted mean of B cos(gamma) over the filter's
// pixels.
TEST_F(TestTab, CentresOfGravityOfAFiltersProfile) {
  TTabFITS& F = Corvesta->FITSTab();
  Corvesta->ShowPage("TabFITS");
  QApplication::processEvents();
  auto run = [&](platform::TButton* B) {
    B->Click();
    F.Jobs.Wait();
    QApplication::processEvents();
  };
  run(F.btCONT_CV1);
  F.pmYM_Load->trigger();
  F.Jobs.Wait();
  QApplication::processEvents();
  F.cbFilt1->SetText("CONT");
  F.edFilt11->SetText("15000 20000");
  Corvesta->Events.Fire("edFilt11", "OnExit");
  QApplication::processEvents();
  ASSERT_EQ(F.lbNFilt->Caption(), "1") << mwtest::AllBoxes(*boxes);
  F.cb_ses->SetChecked(false);
  run(F.bt_Prof);
  ASSERT_TRUE(F.ProfLFITS) << mwtest::AllBoxes(*boxes);
  ASSERT_EQ(F.ProfContSums.size(), 1u);
  const double contSum = F.ProfContSums[0];
  ASSERT_GT(contSum, 0);
  const double smooth = Scan().ContSmooth;
  F.edContSmooth->SetText("90");  // typed after "Ld": not the scan's until it is set again

  Corvesta->ShowPage("TabTest");
  TTabTest& T = Tab();
  T.edFITiX->SetText("-1");
  QApplication::processEvents();
  ASSERT_EQ(F.edFITSiX->Text(), "-1");
  boxes->Clear();
  Click(T.btCOGforIV);
  EXPECT_EQ(Ed->CurName(), "Sliced COG Fields");
  ASSERT_EQ(T.LastCOG.N, 9) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(T.edCont->Text(), FDecSt(3, contSum));
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "Header Not Loaded")) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(Scan().ContSmooth, smooth);
  // the middle slices sit inside the line, normalised by the summed continuum
  EXPECT_GT(T.LastCOG.y_1[5], 0.3);
  EXPECT_LT(T.LastCOG.y_1[5], 1.0);
  const std::vector<std::string> first = EdLines();
  boxes->Clear();
  Click(T.btCOGforIV);
  EXPECT_EQ(EdLines(), first);
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "Header Not Loaded")) << mwtest::AllBoxes(*boxes);

  // the truth of the filter's pixels (the CONT map's cells in 15000..20000)
  TFIOut* cont = LFIOReg().GetFIOutDT("20190622", "164505", "CONT");
  ASSERT_TRUE(cont && cont->EnsureLoaded());
  std::ifstream truth(root->File("FITS/2019_06/20190622_164505/truth.txt"));
  ASSERT_TRUE(truth.good());
  double w1 = 0, wb1 = 0, w2 = 0, wb2 = 0;
  int pixels = 0;
  for (std::string l; std::getline(truth, l);) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream in(l);
    int x = 0, y = 0, kind = 0;
    double ic = 0, v = 0, l1 = 0, l2 = 0, wd1 = 0, wd2 = 0, d1 = 0, d2 = 0, b = 0, g = 0;
    in >> x >> y >> kind >> ic >> v >> l1 >> l2 >> wd1 >> wd2 >> d1 >> d2 >> b >> g;
    const double c = cont->aData[static_cast<size_t>(x)][static_cast<size_t>(y - 1)];
    if (!(c >= 15000 && c < 20000) || kind > 1) continue;
    const double blos = b * std::cos(g * M_PI / 180);
    w1 += ic * d1 * wd1;
    wb1 += ic * d1 * wd1 * blos;
    w2 += ic * d2 * wd2;
    wb2 += ic * d2 * wd2 * blos;
    ++pixels;
  }
  ASSERT_GT(pixels, 20);
  const double b1 = wb1 / w1, b2 = wb2 / w2;
  ASSERT_GT(b1, 100);  // the filter takes the darker field pixels
  for (int k = 3; k <= 7; ++k) {
    EXPECT_NEAR(T.LastCOG.B1[static_cast<size_t>(k)], b1, 0.1 * b1) << "slice " << k;
    EXPECT_NEAR(T.LastCOG.B2[static_cast<size_t>(k)], b2, 0.1 * b2) << "slice " << k;
  }
}

// One pixel, iX 10 and iY 4 on the Test tab: the harness's "fitform", "cogiv" and "algo" on
// "10 4" of the same copy of the scan print what the tab shows, both with the line options the
// FITS tab starts with.
TEST_F(TestTabAsStarted, OnePixelAsTheHarnessPrintsIt) {
  Corvesta->resize(1200, 800);
  TTabTest& T = Tab();
  const std::string scan = root->File("FITS/2019_06/20190622_164505");
  auto harness = [&](const std::string& Cmd) {
    int status = -1;
    const std::string out = testsupport::RunShell(
        std::string("'") + CORVESTA_BATCH + "' " + Cmd + " '" + scan + "' 10 4 2>/dev/null", &status);
    EXPECT_EQ(status, 0) << Cmd << "\n" << out;
    return out;
  };
  // the lines of Out after the line Mark, and the editor's lines, as UTF-8
  auto after = [](const std::string& Out, const std::string& Mark) {
    std::vector<std::string> r;
    const size_t p = Out.find(Mark);
    if (p == std::string::npos) return r;
    std::istringstream in(Out.substr(Out.find('\n', p) + 1));
    for (std::string l; std::getline(in, l);) r.push_back(l);
    return r;
  };
  auto shown = [&] {
    std::vector<std::string> r;
    for (const std::string& l : EdLines()) r.push_back(platform::Cp1251ToUtf8(l));
    return r;
  };
  // "<=": the continuum handed to the Gauss-fit group
  PlotPixel();
  ASSERT_EQ(T.lb_iY->Caption(), "4");
  std::string out = harness("fitform");
  EXPECT_NE(out.find("before\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  edICont6301=" + contText + "\n"), std::string::npos) << contText << "\n" << out;
  EXPECT_NE(out.find("  lb_iY=4\n"), std::string::npos) << out;
  // the slice table of I±V
  Click(T.btCOGforIV);
  ASSERT_EQ(Ed->CurName(), "Sliced COG Fields");
  out = harness("cogiv");
  EXPECT_NE(out.find("Cont " + T.edCont->Text() + " "), std::string::npos)
      << T.edCont->Text() << "\n" << out;
  EXPECT_EQ(after(out, "Cont "), shown());
  // "Algo Rithm"
  T.edFITiX->SetText("10");
  T.edFITiY->SetText("4");
  Click(T.bt_Algo);
  ASSERT_EQ(Ed->CurName(), "06%_Core");
  EXPECT_EQ(after(harness("algo"), "06%_Core"), shown());
  // the options the tab read the scan with when it first used it
  EXPECT_EQ(Scan().KRC, 1.0);
  EXPECT_EQ(Scan().ContSmooth, 90.0);
}

}  // namespace
