// The FITS tab's map operations as a user meets them on the demo session: the maps "d2Circ" makes
// listed, "Plus" loading the scan and its header keys, "Prof" run twice keeping one LV51, "5 D,H"
// bringing the Test tab forward, "23 CB0 " listing the maps it computes, the "ERROR" table of
// "3.5 List" on a histogram without a peak, the session a stage works on taken from the map
// list when the list was used last, the row the program selects in the list current as a clicked
// one, and the popups of the lists acting on the row right-clicked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabEd.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabTest.h"
#include "mainwindow/support/ProgramEnv.h"
#include "scans/cvFIOut.h"
#include "scans/cvFOOps.h"
#include "scans/cvFitsCard.h"
#include "scans/cvLFIOut.h"
#include "scans/cvLFITS.h"
#include "scans/cvSessionConsts.h"
#include "support/FocusedInput.h"

namespace {

using mwtest::ProgramTest;
namespace fs = std::filesystem;

const char* const kSes = "20190622_164505";

class FITSSteps : public ProgramTest {
 protected:
  TTabFITS& Tab() { return Corvesta->FITSTab(); }
  void Settle() {
    Tab().Jobs.Wait();
    QApplication::processEvents();
  }
  void Run(platform::TButton* B) {
    B->Click();
    Settle();
  }
  void ClickSession(int Row) {
    platform::TFormEventArgs e;
    e.Col = Tab().ngFITS_YM->ColumnByName("GxFITS_DaTi")->Index();
    e.Row = Row;
    Tab().ngFITS_YMCellClick(e);
    QApplication::processEvents();
  }
  // The month of the demo scan chosen and its session row clicked.
  void Session() {
    Corvesta->ShowPage("TabFITS");
    QApplication::processEvents();
    Tab().edFITSpath->SetText(root->File("FITS"));
    QApplication::processEvents();
    ASSERT_TRUE(mwtest::ChooseMonth("2019_06"));
    ASSERT_GE(Tab().ngFITS_YM->RowCount(), 1) << mwtest::AllBoxes(*boxes);
    ClickSession(0);
  }
  // A map of the list clicked as a user clicks it (the list used last).
  void ClickMap(const std::string& Name) {
    const int r = mwtest::MapListRow(Name);
    ASSERT_GE(r, 0) << Name;
    platform::TFormEventArgs e;
    e.Col = Tab().ngFIO->ColumnByName("GxFIO_Name")->Index();
    e.Row = r;
    Tab().FIOCellClick(e);
    QApplication::processEvents();
    ASSERT_TRUE(Tab().CurFIOut());
    ASSERT_EQ(Tab().CurFIOut()->Name, Name);
  }
  void LoadLFIO() {
    Tab().pmYM_Load->trigger();
    Settle();
  }
  // CONT, the KVI maps and the wings written by the stage buttons, the own file's maps listed.
  void MakeMaps(bool Wings) {
    TTabFITS& T = Tab();
    Run(T.btLoadFITS);
    ASSERT_TRUE(T.CurLFITS);
    Run(T.btCONT_CV1);
    if (Wings) {
      T.btOnCalcs->Click();
      T.ed_rC90->SetText("0.95");
      Run(T.btAnyCalc_CV);
      Run(T.btLW);
    }
    LoadLFIO();
    ASSERT_GE(mwtest::MapListRow("CONT"), 0) << mwtest::AllBoxes(*boxes);
  }
  int Registered(const std::string& Name) {
    int n = 0;
    for (int i = 0; i < LFIOReg().Count(); ++i)
      if (TFIOut* m = LFIOReg().Item(i); FIOutAssigned(m) && m->Name == Name && m->DTKey() == kSes) ++n;
    return n;
  }
  // A map of the session written into the file of Kind as a copy of CONT with the values of F.
  void WriteLike(const std::string& Name, int32_t Kind, float (*F)(int, int)) {
    TFIOut* cont = LFIOReg().GetFIOutDT("20190622", "164505", "CONT");
    ASSERT_TRUE(cont && cont->EnsureLoaded());
    std::unique_ptr<TFIOut> m = cont->Clone();
    m->Name = Name;
    m->kSoft = Kind;
    m->nb0 = 0;
    for (int x = 0; x < m->nX; ++x)
      for (int y = 0; y < m->nY; ++y) m->aData[x][y] = F(x, y);
    m->kLoad = 8;  // computed, as the map algebra marks its results
    m->MinMaxMean();
    TFIOut* r = LFIOReg().Add(std::move(m));
    ASSERT_TRUE(r->Save()) << Name << mwtest::AllBoxes(*boxes);
    LFIOReg().Remove(r);
  }
  std::string EdTitle() { return Corvesta->EdTab().edFile->Text(); }
  // With CORVESTA_SHOTS set, the main window as it stands is saved there.
  static void Shot(const char* Name) {
    if (const char* d = std::getenv("CORVESTA_SHOTS"))
      Corvesta->grab().toImage().save(QString(d) + "/" + Name);
  }
};

TEST_F(FITSSteps, D2CircMapsListedPlusLoadsTheScanAndItsKeys) {
  Session();
  MakeMaps(false);
  TTabFITS& T = Tab();
  // the inversion-result file: the own file's main header with the two coordinate maps, and
  // the limb circle in the own file's header
  const std::string own = T.CurLFITS->OutFolder + "/" + T.CurLFITS->sFN;
  const std::string me = T.CurLFITS->OutFolder + "/" + T.CurLFITS->sFNME;
  fs::copy_file(own, me, fs::copy_options::overwrite_existing);
  WriteLike("X_Coordinate", 2, [](int x, int) { return 40.0f * static_cast<float>(x); });
  WriteLike("Y_Coordinate", 2, [](int, int y) { return 4.0f * static_cast<float>(y); });
  ASSERT_TRUE(SetSessionCards(kSes,
                              {{"SOLRA_LM", FITCardRD("SOLRA_LM", 1, "", 500)},
                               {"SOLXC_LM", FITCardRD("SOLXC_LM", 1, "", 0)},
                               {"SOLYC_LM", FITCardRD("SOLYC_LM", 1, "", 0)}},
                              {}));

  // "d2Circ" for the map clicked: both maps in the list at once
  ClickMap("CONT");
  Run(T.btd2Circ);
  for (const char* n : {"rR_LM", "cosTet"})
    EXPECT_GE(mwtest::MapListRow(n), 0) << n << mwtest::AllBoxes(*boxes);
  TFIOut* rr = LFIOReg().GetFIOutDT("20190622", "164505", "rR_LM");
  ASSERT_TRUE(rr);
  EXPECT_FLOAT_EQ(rr->aData[0][0], 0);
  EXPECT_NEAR(rr->aData[10][0], 400.0 / 500, 1e-5);
  Shot("fits2_d2circ_listed.png");

  // "Plus": the "Ld" road (the varying header keys into cbSrcFITSKey), then the scan's run with
  // the clicked map's session
  T.cbSrcFITSKey->ClearItems();
  ClickMap("CONT");
  Run(T.btCalcMap);
  Settle();
  EXPECT_GT(T.cbSrcFITSKey->ItemCount(), 0) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(T.CurLFITS->ScanName, kSes);
  EXPECT_GT(T.ngFITS->RowCount(), 0);
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "Список LFITS не заполнен!"_cp)) << mwtest::AllBoxes(*boxes);
}

TEST_F(FITSSteps, ProfTwiceKeepsOneLineCentreMapAndDHShowsTheTestTab) {
  Session();
  MakeMaps(true);
  TTabFITS& T = Tab();
  T.cbFilt1->SetText("CONT");
  T.edFilt11->SetText("0 100000");
  Corvesta->Events.Fire("edFilt11", "OnExit");
  QApplication::processEvents();
  T.cbVLOSprof->SetChecked(true);
  T.cb_ses->SetChecked(false);
  for (int run = 1; run <= 2; ++run) {
    Run(T.bt_Prof);
    ASSERT_TRUE(T.ProfLFITS) << mwtest::AllBoxes(*boxes);
    EXPECT_EQ(Registered("LV51"), 1) << "run " << run;
    EXPECT_EQ(Registered("LV52"), 1) << "run " << run;
  }
  EXPECT_EQ(EdTitle(), "Stokes_Profiles ");

  // "5 D,H" and RUN with its case: the Test tab comes forward
  for (int way = 0; way < 2; ++way) {
    Corvesta->ShowPage("TabFITS");
    QApplication::processEvents();
    if (way == 0) {
      T.bt_HCalc->Click();
    } else {
      T.cbFITSrunCase->SetText("5_D,H");
      T.btRunFOs->Click();
    }
    EXPECT_EQ(Corvesta->ActivePageName(), "TabTest") << way;
    Settle();
    if (way == 1) Shot("fits2_dh_testtab.png");
  }
}

TEST_F(FITSSteps, CB0ListsItsMapsAndTheSummaryShowsAFlatHistogram) {
  Session();
  MakeMaps(true);
  TTabFITS& T = Tab();
  ClickMap("CONT");
  Run(T.btCB0);
  for (const char* n : {"W2QUV", "VW1", "VW2"})
    EXPECT_GE(mwtest::MapListRow(n), 0) << n << mwtest::AllBoxes(*boxes);

  // the polarisation maps made flat: the summary's histogram has no peak to cross
  LFIOReg().ClearAll();
  LoadLFIO();
  std::vector<TFIOut*> w;
  for (const char* n : {"W2QUV195", "W2QUV295"})
    if (TFIOut* m = LFIOReg().GetFIOutDT("20190622", "164505", n)) w.push_back(m);
  ASSERT_EQ(w.size(), 2u);
  ASSERT_TRUE(foops::EraseMaps(w, false));
  LFIOReg().ClearAll();
  LoadLFIO();
  // (one value everywhere, not 0: a map of zeros holds no data and is not written)
  WriteLike("W2QUV195", 1, [](int, int) { return 1.0f; });
  WriteLike("W2QUV295", 1, [](int, int) { return 1.0f; });

  // "3.5 List", ">" and RUN with "3.5_List": the warning and the histogram table as "ERROR"
  struct TWay {
    const char* What;
    platform::TButton* Button;
    const char* Case;
  };
  for (const TWay& way : {TWay{"3.5 List", T.btListCalc_CV, nullptr},
                          TWay{">", T.btListCalc_CV_, nullptr},
                          TWay{"RUN", T.btRunFOs, "3.5_List"}}) {
    boxes->Clear();
    Corvesta->ShowPage("TabFITS");
    ClickSession(0);
    if (way.Case) T.cbFITSrunCase->SetText(way.Case);
    Run(way.Button);
    // (the warning is in the job's report; the table follows it)
    EXPECT_EQ(EdTitle(), "ERROR") << way.What << mwtest::AllBoxes(*boxes);
    const std::vector<std::string> ed = Corvesta->EdTab().MemoEd->Lines();
    EXPECT_GT(ed.size(), 10u) << way.What;
    if (way.Case) Shot("fits2_error_table.png");
  }
}

// The Test tab's start centre of a line from the wing maps of the map clicked last: "ReStart"
// without them warns and takes the line's default; with them it takes the mean of the red and
// blue wing maps (over the map when no pixel is set, else at the pixel), and the switch to the
// other line takes that line's pair.
TEST_F(FITSSteps, ReStartAndTheLineSwitchTakeTheCentreFromTheWingMaps) {
  Session();
  MakeMaps(false);
  TTabTest& S = Corvesta->TestTab();
  auto restart = [&] {
    Corvesta->ShowPage("TabTest");
    QApplication::processEvents();
    boxes->Clear();
    S.bt_gsRestart->Click();
    QApplication::processEvents();
  };
  ClickMap("CONT");
  S.cb_6301_02->SetText("6301");
  S.lb_iX->SetCaption("-1");
  S.lb_iY->SetCaption("-1");
  S.edDLD6301->SetText("9");
  S.ed_a3->SetText("7");
  restart();
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Запустите расчёт карт LW(b,r) для текущей сессии!"_cp))
      << mwtest::AllBoxes(*boxes);
  struct TField {
    platform::TEdit* Edit;
    const char* Text;
  };
  for (const TField& f : {TField{S.edILam6301, "30.0000"}, TField{S.edILam1_1, "1"},
                          TField{S.edILam1_2, "61"}, TField{S.edDLD6301, "4.15"},
                          TField{S.edDLDk6301, "0.8"}, TField{S.edDLD_0, "4.15"},
                          TField{S.edGSa, "0"}, TField{S.ed_a3, "0"}, TField{S.ed_a3_0, "0"}})
    EXPECT_EQ(f.Edit->Text(), f.Text) << f.Edit->objectName().toStdString();

  // the wing maps made and listed
  Corvesta->ShowPage("TabFITS");
  TTabFITS& T = Tab();
  T.btOnCalcs->Click();
  T.ed_rC90->SetText("0.95");
  Run(T.btAnyCalc_CV);
  Run(T.btLW);
  LoadLFIO();
  // the current map of the wing maps' algorithm version
  ClickMap("LWb1");
  auto wing = [](const char* N) {
    TFIOut* m = LFIOReg().GetFIOutDT("20190622", "164505", N);
    EXPECT_TRUE(m && m->EnsureLoaded()) << N;
    return m;
  };
  TFIOut *r1 = wing("LWr1"), *b1 = wing("LWb1"), *r2 = wing("LWr2"), *b2 = wing("LWb2");
  ASSERT_TRUE(r1 && b1 && r2 && b2);
  restart();
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "Запустите расчёт карт LW(b,r)"_cp)) << mwtest::AllBoxes(*boxes);
  const double mean1 = r1->vMeanAv != b1->vMeanAv ? (r1->vMeanAv + b1->vMeanAv) / 2
                                                  : (r1->vMean + b1->vMean) / 2;
  EXPECT_GT(mean1, 1);
  EXPECT_LT(mean1, 61);
  EXPECT_EQ(S.edILam6301->Text(), FDecSt(4, mean1));

  // the pixel of the profile: the two maps' values there
  S.lb_iX->SetCaption("10");
  S.lb_iY->SetCaption("4");
  restart();
  EXPECT_EQ(S.edILam6301->Text(), FDecSt(4, (r1->aData[10][4] + b1->aData[10][4]) / 2));

  // to line 2: a centre of line 1 is replaced by line 2's, its range and its start values follow
  S.lb_iX->SetCaption("-1");
  boxes->Clear();
  S.cb_6301_02->SetItemIndex(0);
  emit S.cb_6301_02->activated(0);
  QApplication::processEvents();
  const double mean2 = r2->vMeanAv != b2->vMeanAv ? (r2->vMeanAv + b2->vMeanAv) / 2
                                                  : (r2->vMean + b2->vMean) / 2;
  EXPECT_GT(mean2, 61);
  EXPECT_EQ(S.edILam6301->Text(), FDecSt(4, mean2)) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(S.edILam1_1->Text(), "62");
  EXPECT_EQ(S.edILam1_2->Text(), "112");
  // a centre of line 2 typed in is kept by the switch
  S.edILam6301->SetText("70");
  S.cb_6301_02->SetItemIndex(0);
  emit S.cb_6301_02->activated(0);
  QApplication::processEvents();
  EXPECT_EQ(S.edILam6301->Text(), "70");
  restart();
  EXPECT_EQ(S.edDLD6301->Text(), "3.31");
  EXPECT_EQ(S.edDLDk6301->Text(), "0.88");
  EXPECT_EQ(S.edILam6301->Text(), FDecSt(4, mean2));

  // the wing section's labels in their wing's colour
  QApplication::processEvents();
  auto inked = [](QWidget* W, QRgb Want) {
    const QImage im = W->grab().toImage();
    for (int y = 0; y < im.height(); ++y)
      for (int x = 0; x < im.width(); ++x)
        if (im.pixel(x, y) == Want) return true;
    return false;
  };
  for (QWidget* w : {static_cast<QWidget*>(S.lbLeI1), static_cast<QWidget*>(S.lbNLe2)})
    EXPECT_TRUE(inked(w, qRgb(0, 0, 255))) << w->objectName().toStdString();
  for (QWidget* w : {static_cast<QWidget*>(S.lbRiI1), static_cast<QWidget*>(S.lbNRi2)})
    EXPECT_TRUE(inked(w, qRgb(255, 0, 0))) << w->objectName().toStdString();
  EXPECT_FALSE(inked(S.lbLeWi, qRgb(0, 0, 255)));
  Shot("testtab_restart_wings.png");
}

// A second session of the month: the demo scan's slit files under another time.
class FITSStepsTwoSessions : public FITSSteps {
 protected:
  void PrepareRoot(mwtest::TRootCopy& R) override {
    fs::copy(R.File("FITS/2019_06/20190622_164505"), R.File("FITS/2019_06/20190622_170005"),
             fs::copy_options::recursive);
  }
};

// A row the program selects is the current map as a clicked one: the first session's CONT
// clicked, "Load LFIO" of the second selects that session's CONT, which "!", "Map", "Inv" and
// "RepMem" keep. A popup opened on a row that is not current acts on that row: the sessions
// grid's "Load LFIO" loads the session right-clicked, the map list's "Map" shows the map.
TEST_F(FITSStepsTwoSessions, TheRowTheProgramSelectsIsTheCurrentMap) {
  Session();
  ASSERT_EQ(Tab().ngFITS_YM->RowCount(), 2);
  TTabFITS& T = Tab();
  MakeMaps(false);
  ClickSession(1);
  Run(T.btLoadFITS);
  Run(T.btCONT_CV1);
  const std::string first = kSes, second = "20190622_170005";
  auto rowOf = [&](const std::string& Session) {
    for (int r = 0; r < T.ngFIO->RowCount(); ++r)
      if (TFIOut* m = T.FIOutOfRow(r); m && m->Name == "CONT" && m->DTKey() == Session) return r;
    return -1;
  };
  auto current = [&] {
    TFIOut* m = T.CurFIOut();
    return m ? m->Name + " " + m->DTKey() : std::string("none");
  };
  platform::TFormEventArgs e;
  e.Col = T.ngFIO->ColumnByName("GxFIO_Name")->Index();
  e.Row = rowOf(first);
  ASSERT_GE(e.Row, 0);
  T.FIOCellClick(e);
  ClickSession(1);
  LoadLFIO();
  ASSERT_GE(rowOf(second), 0) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(current(), "CONT " + second);
  T.edLFIO_UpDate->Click();
  QApplication::processEvents();
  EXPECT_EQ(current(), "CONT " + second);
  T.pm_Map->trigger();
  QApplication::processEvents();
  EXPECT_EQ(current(), "CONT " + second);
  ASSERT_TRUE(T.CurFIOut());
  EXPECT_EQ(GetLFOPCur(), T.CurFIOut()->DisplayName());
  T.btInvMap->Click();
  QApplication::processEvents();
  EXPECT_EQ(current(), "CONT " + second);
  boxes->Clear();
  T.btRepMem->Click();
  ASSERT_EQ(boxes->Shown().size(), 1u) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(boxes->Shown()[0].text.rfind(T.CurFIOut()->DisplayName() + " ", 0), 0u)
      << boxes->Shown()[0].text.substr(0, 80);

  // the right button on a row that is not current, then an item of the popup
  auto popup = [&](TCvGrid* G, const char* Column, int Row, const std::string& Item) {
    const TGxRect c = G->GetCellRect(G->ColumnByName(Column)->Index(), Row);
    focused::Click(G->viewport(), Qt::RightButton, {},
                   QPoint((c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2));
    QApplication::processEvents();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu) << Item;
    for (QAction* a : menu->actions())
      if (a->text().toStdString() == Item) {
        focused::Click(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        Settle();
        return;
      }
    FAIL() << Item;
  };
  popup(T.ngFIO, "GxFIO_Name", rowOf(first), "Map");
  EXPECT_EQ(current(), "CONT " + first);
  EXPECT_EQ(GetLFOPCur(), T.CurFIOut()->DisplayName());
  T.pm_LFIOClear->trigger();
  QApplication::processEvents();
  ASSERT_EQ(T.YMRow, 1);
  boxes->Clear();
  popup(T.ngFITS_YM, "GxFITS_DaTi", 0, "Load LFIO");
  EXPECT_GE(rowOf(first), 0) << mwtest::AllBoxes(*boxes);
  EXPECT_LT(rowOf(second), 0);
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "не загружена"_cp)) << mwtest::AllBoxes(*boxes);
}

// The session of a stage and of "23 CB0 " is the map list's current map's when the list was used
// last, whatever row of the sessions grid is chosen.
TEST_F(FITSStepsTwoSessions, StagesTakeTheSessionOfTheMapClickedLast) {
  Session();
  ASSERT_EQ(Tab().ngFITS_YM->RowCount(), 2);
  TTabFITS& T = Tab();
  MakeMaps(false);
  const std::string other = root->File("FITS/2019_06/20190622_1700");
  ClickSession(1);
  ClickMap("CONT");
  // "23 CB0 ": the clicked map's session lacks W2QUV195; its report names that session
  Run(T.btCB0);
  EXPECT_EQ(EdTitle(), std::string("23_CB0 ") + kSes);
  bool named = false;
  for (const std::string& l : Corvesta->EdTab().MemoEd->Lines())
    named |= l.find("В сеансе 20190622_164505 не рассчитана карта W2QUV195"_cp) != std::string::npos;
  EXPECT_TRUE(named) << testing::PrintToString(Corvesta->EdTab().MemoEd->Lines());
  // RUN with "CONT" and the button "1": the clicked map's session is computed, the grid's row
  // (whose output folder would be made) is left alone
  Corvesta->ShowPage("TabFITS");
  ClickMap("CONT");
  T.cbFITSrunCase->SetText("CONT");
  Run(T.btRunFOs);
  EXPECT_FALSE(fs::exists(other)) << mwtest::AllBoxes(*boxes);
  ClickSession(0);
  LoadLFIO();
  ClickSession(1);
  ClickMap("CONT");
  Run(T.btCONT_CV1);
  EXPECT_FALSE(fs::exists(other)) << mwtest::AllBoxes(*boxes);
}

}  // namespace
