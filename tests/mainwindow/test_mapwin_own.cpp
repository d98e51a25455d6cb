// The map window on the map it shows, on the demo session with two maps (CONT and a map BML1
// written beside it): a click and "Cut X" after "Prev", the walk after the list was cleared and
// loaded again, "Mask", the iX / iY up-downs after a typed pixel, "Square" with the half sizes
// of the tab, the map list refilled and the operand keys written when the program sets them; a
// map refused for a bad range field and a walk onto a map whose data is gone leave the window's
// map and title.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "app/cvApp.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "foundation/cvTunes.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/support/PictScreen.h"
#include "mainwindow/support/ProgramEnv.h"
#include "platform/qt/FormControls.h"
#include "plotting/cvGraph.h"
#include "plotting/cvMapWin.h"
#include "plotting/cvPLOT.h"
#include "plotting/qt/cvFMap.h"
#include "scans/cvFIOut.h"
#include "scans/cvLFIOut.h"
#include "scans/cvMapView.h"
#include "support/FocusedInput.h"
#include "support/MapPointer.h"

namespace {

using mwtest::ProgramTest;

class MapWinOwn : public ProgramTest {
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
  void LoadLFIO() {
    Tab().pmYM_Load->trigger();
    Settle();
  }
  // The demo session's CONT and a map BML1 (1000 y + x) in its own file, both listed.
  void TwoMaps() {
    TTabFITS& T = Tab();
    Corvesta->resize(1241, 756);
    Corvesta->ShowPage("TabFITS");
    QApplication::processEvents();
    T.edFITSpath->SetText(root->File("FITS"));
    QApplication::processEvents();
    ASSERT_TRUE(mwtest::ChooseMonth("2019_06"));
    platform::TFormEventArgs e;
    e.Col = T.ngFITS_YM->ColumnByName("GxFITS_DaTi")->Index();
    e.Row = 0;
    T.ngFITS_YMCellClick(e);
    QApplication::processEvents();
    Run(T.btLoadFITS);
    ASSERT_TRUE(T.CurLFITS);
    Run(T.btCONT_CV1);
    LoadLFIO();
    TFIOut* cont = LFIOReg().GetFIOutDT("20190622", "164505", "CONT");
    ASSERT_TRUE(cont && cont->EnsureLoaded()) << mwtest::AllBoxes(*boxes);
    std::unique_ptr<TFIOut> m = cont->Clone();
    m->Name = "BML1";
    m->kSoft = 1;
    m->nb0 = 0;
    for (int x = 0; x < m->nX; ++x)
      for (int y = 0; y < m->nY; ++y) m->aData[x][y] = 1000.0f * y + x;
    m->kLoad = 8;
    m->MinMaxMean();
    TFIOut* r = LFIOReg().Add(std::move(m));
    ASSERT_TRUE(r->Save()) << mwtest::AllBoxes(*boxes);
    LFIOReg().Remove(r);
    T.pm_LFIOClear->trigger();
    LoadLFIO();
    ASSERT_GE(mwtest::MapListRow("BML1"), 0) << mwtest::AllBoxes(*boxes);
    ASSERT_GE(mwtest::MapListRow("CONT"), 0);
  }
  void ClickMap(const std::string& Name) {
    platform::TFormEventArgs e;
    e.Col = Tab().ngFIO->ColumnByName("GxFIO_Name")->Index();
    e.Row = mwtest::MapListRow(Name);
    ASSERT_GE(e.Row, 0) << Name;
    Tab().FIOCellClick(e);
    QApplication::processEvents();
  }
  // "Map" from the list's popup on the named map.
  void ShowMap(const std::string& Name) {
    ClickMap(Name);
    Tab().pm_Map->trigger();
    QApplication::processEvents();
  }
  // A left click on the named map's row of the list, as the user gives it.
  void ClickRow(const std::string& Name) {
    TCvGrid* G = Tab().ngFIO;
    const int r = mwtest::MapListRow(Name);
    ASSERT_GE(r, 0) << Name;
    const TGxRect c = G->GetCellRect(G->ColumnByName("GxFIO_Name")->Index(), r);
    focused::Click(G->viewport(), Qt::LeftButton, {},
                   QPoint((c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2));
    Settle();
  }
  static void Item(const char* Name) {
    QAction* a = FMap->Item(Name);
    ASSERT_TRUE(a) << Name;
    a->trigger();
    QApplication::processEvents();
  }
  static std::string Caption() { return FMap->windowTitle().toStdString(); }
  // The pointer over a cell of the shown map, then the left button.
  static void ClickCell(int32_t X, int32_t Y) {
    const TMapWinState& S = FMap->State();
    const QPoint p(S.PixX * X + 1, S.PixY * (S.MapNY - 1 - Y) + 1);
    ASSERT_TRUE(mappointer::To(p));
    focused::Click(FMap, Qt::LeftButton, {}, p);
    QApplication::processEvents();
  }
  // The colour the list paints the named map's row in (its date cell, not the focused one).
  static QRgb RowColour(const std::string& Name) {
    TCvGrid* G = Corvesta->FITSTab().ngFIO;
    const int r = mwtest::MapListRow(Name);
    const TGxRect c = G->GetCellRect(G->ColumnByName("GxFIO_Da")->Index(), r);
    const QImage I = G->viewport()->grab().toImage();
    return I.pixel(c.Left + 2, (c.Top + c.Bottom) / 2) & 0xFFFFFF;
  }
  static size_t Levels(const QImage& I) {
    std::set<QRgb> seen;
    for (int y = 0; y < I.height(); y += 2)
      for (int x = 0; x < I.width(); x += 2) seen.insert(I.pixel(x, y) & 0xFFFFFF);
    return seen.size();
  }
};

// "Prev" back to CONT, a click on a cell and "Cut X": the cut is CONT's row of that cell, CONT's
// figures are on the panel; after "Clear" (the window empty) and "Load LFIO" the walk draws each
// map again under its own title.
TEST_F(MapWinOwn, ClickCutAndWalkActOnTheMapShown) {
  TwoMaps();
  TTabFITS& T = Tab();
  ShowMap("CONT");
  ASSERT_TRUE(FMap && FMap->isVisible());
  const QImage contShown = FMap->grab().toImage();
  ShowMap("BML1");
  EXPECT_EQ(Caption(), "BML1 2(2)");
  const QImage bmlShown = FMap->grab().toImage();
  ASSERT_NE(contShown, bmlShown);
  // the map list's current map stays BML1
  ASSERT_EQ(T.CurFIOut()->Name, "BML1");

  Item("MapPrev");
  EXPECT_EQ(Caption(), "CONT 1(2)");
  TFIOut* cont = LFIOReg().GetFIOutDT("20190622", "164505", "CONT");
  TFIOut* bml = LFIOReg().GetFIOutDT("20190622", "164505", "BML1");
  ASSERT_TRUE(cont && bml);
  const int32_t cx = std::min(12, cont->nX - 1), cy = std::min(54, cont->nY - 1);
  ASSERT_GT(cy, 0);
  ClickCell(cx, cy);
  EXPECT_EQ(T.edFITSiX->Text(), IntStr(cx));
  EXPECT_EQ(T.edFITSiY->Text(), IntStr(cy));
  EXPECT_EQ(cont->ixFocus, cx);
  EXPECT_EQ(cont->iyFocus, cy);
  EXPECT_EQ(T.lbFIOmi->Caption(), ShortSt(5, cont->vMin));
  EXPECT_EQ(T.lbFIOma->Caption(), ShortSt(5, cont->vMax));

  Item("MapCutX");
  const int32_t g = PLOTTER->FindPicByTitle("CutX(CONT)(X)");
  ASSERT_GT(g, 0) << mwtest::AllBoxes(*boxes);
  const TOneGraph& G = *PLOTTER->Graph(g);
  ASSERT_EQ(static_cast<int32_t>(G.AY.size()), cont->nX + 1);
  for (int32_t i = 1; i <= cont->nX; ++i)
    ASSERT_FLOAT_EQ(G.AY[static_cast<size_t>(i)], cont->aData[static_cast<size_t>(i - 1)][static_cast<size_t>(cy)]) << i;
  mwtest::Shot("mapwin-cut-after-prev");

  // the maps made again under their keys: each drawn as the window reaches it
  T.pm_LFIOClear->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Caption(), "Map 0(2)");
  LoadLFIO();
  Item("MapNext");
  EXPECT_EQ(Caption(), "CONT 1(2)");
  Item("MapNext");
  EXPECT_EQ(Caption(), "BML1 2(2)");
  const QImage bmlAgain = FMap->grab().toImage();
  EXPECT_EQ(bmlAgain, bmlShown);
  Item("MapPrev");
  EXPECT_EQ(Caption(), "CONT 1(2)");
  const QImage contAgain = FMap->grab().toImage();
  EXPECT_NE(contAgain, bmlAgain);
  EXPECT_GT(Levels(contAgain), 8u);
  mwtest::Shot("mapwin-remade");
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
}

// "Map" ticked and one word typed into the map range box: BML1 clicked in the list is refused
// with the warning; the window keeps CONT (its title, its entry of the shown maps, its
// picture), the list's highlight and current map stay on CONT, and a click on a cell and
// "Cut X" cut CONT.
TEST_F(MapWinOwn, ARefusedMapLeavesTheMapShownCurrent) {
  TwoMaps();
  TTabFITS& T = Tab();
  ShowMap("CONT");
  ASSERT_TRUE(FMap && FMap->isVisible());
  ASSERT_EQ(Caption(), "CONT 1(1)");
  const std::string shown = GetLFOPCur();
  const QImage before = FMap->grab().toImage();
  const QRgb contRow = RowColour("CONT"), bmlRow = RowColour("BML1");
  ASSERT_NE(contRow, bmlRow);
  T.cbMap->SetChecked(true);
  T.pcFITSMaps->setCurrentWidget(T.tsOperands);
  QApplication::processEvents();
  ASSERT_TRUE(focused::Focus(T.cbMapMiMa));
  T.cbMapMiMa->lineEdit()->selectAll();
  focused::Keys(T.cbMapMiMa, "0");
  ASSERT_EQ(T.cbMapMiMa->Text(), "0");
  boxes->Clear();
  T.pcFITSMaps->setCurrentWidget(T.tsLFIO);
  QApplication::processEvents();
  ClickRow("BML1");
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Запрошено слово 2!"_cp)) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(Caption(), "CONT 1(1)");
  EXPECT_EQ(GetLFOPCur(), shown);
  EXPECT_EQ(T.cb_Map->Text(), shown);
  EXPECT_EQ(FMap->grab().toImage(), before);
  ASSERT_TRUE(T.CurFIOut());
  EXPECT_EQ(T.CurFIOut()->Name, "CONT");
  EXPECT_EQ(T.ngFIO->SelectedRow(), mwtest::MapListRow("CONT"));
  EXPECT_EQ(RowColour("CONT"), contRow);
  EXPECT_EQ(RowColour("BML1"), bmlRow);
  EXPECT_EQ(FITSMapCtls().Get("lbFIONa"), "<CONT>");

  TFIOut* cont = LFIOReg().GetFIOutDT("20190622", "164505", "CONT");
  ASSERT_TRUE(cont && cont->IsFilled());
  const int32_t cx = std::min(11, cont->nX - 1), cy = std::min(44, cont->nY - 1);
  ClickCell(cx, cy);
  Item("MapCutX");
  EXPECT_LE(PLOTTER->FindPicByTitle("CutX(BML1)(X)"), 0);
  const int32_t g = PLOTTER->FindPicByTitle("CutX(CONT)(X)");
  ASSERT_GT(g, 0) << mwtest::AllBoxes(*boxes);
  const TOneGraph& G = *PLOTTER->Graph(g);
  ASSERT_EQ(static_cast<int32_t>(G.AY.size()), cont->nX + 1);
  for (int32_t i = 1; i <= cont->nX; ++i)
    ASSERT_FLOAT_EQ(G.AY[static_cast<size_t>(i)],
                    cont->aData[static_cast<size_t>(i - 1)][static_cast<size_t>(cy)])
        << i;
}

// "Prev" and "Next" onto a map whose data can no longer be read (freed by a double click on its
// "Data" cell, its file gone): the window stays on the map it shows, its title, picture, entry
// of the shown maps and the cut all BML1's.
TEST_F(MapWinOwn, AWalkOntoAMapWithoutDataKeepsTheTitle) {
  TwoMaps();
  TTabFITS& T = Tab();
  ShowMap("CONT");
  ShowMap("BML1");
  ASSERT_EQ(Caption(), "BML1 2(2)");
  TFIOut* cont = LFIOReg().GetFIOutDT("20190622", "164505", "CONT");
  ASSERT_TRUE(cont && cont->IsFilled());
  platform::TFormEventArgs e;
  e.Col = T.ngFIO->ColumnByName("GxFIO_Map")->Index();
  e.Row = mwtest::MapListRow("CONT");
  const auto* dbl = Corvesta->Handlers.Find("ngFIOCellDblClick");
  ASSERT_TRUE(dbl);
  (*dbl)(e);
  ASSERT_FALSE(cont->IsFilled());
  const std::string file = cont->FileName();
  ASSERT_EQ(std::rename(file.c_str(), (file + ".away").c_str()), 0) << file;
  const QSize size = FMap->size();
  const QImage shown = FMap->grab().toImage();
  TFIOut* bml = LFIOReg().GetFIOutDT("20190622", "164505", "BML1");
  ASSERT_TRUE(bml);
  for (const char* walk : {"MapPrev", "MapNext"}) {
    SCOPED_TRACE(walk);
    Item(walk);
    EXPECT_FALSE(cont->IsFilled());
    EXPECT_EQ(Caption(), "BML1 2(2)");
    EXPECT_EQ(FMap->size(), size);
    EXPECT_EQ(FMap->grab().toImage(), shown);
    EXPECT_EQ(GetLFOPCur(), bml->DisplayName());
    EXPECT_EQ(T.cb_Map->Text(), bml->DisplayName());
  }
  ClickCell(std::min(9, bml->nX - 1), 0);
  Item("MapCutX");
  EXPECT_LE(PLOTTER->FindPicByTitle("CutX(CONT)(X)"), 0);
  EXPECT_GT(PLOTTER->FindPicByTitle("CutX(BML1)(X)"), 0) << mwtest::AllBoxes(*boxes);
}

// "Mask" as the first showing: the window under the mask's entry and number, sized for the map
// as "Map" sizes it.
TEST_F(MapWinOwn, MaskUnderItsOwnTitleFitted) {
  TwoMaps();
  TTabFITS& T = Tab();
  ClickMap("CONT");
  TFIOut* cont = T.CurFIOut();
  ASSERT_TRUE(cont && cont->EnsureLoaded());
  ASSERT_LT(cont->vMin, cont->vMean);
  T.cbFilt1->SetText("CONT");
  T.edFilt11->SetText(ShortSt(6, cont->vMin) + " " + ShortSt(6, cont->vMean));
  T.bt_Mask->Click();
  QApplication::processEvents();
  ASSERT_TRUE(FMap && FMap->isVisible()) << mwtest::AllBoxes(*boxes);
  const std::string c = Caption();
  EXPECT_EQ(c.rfind("CONT[", 0), 0u) << c;
  EXPECT_EQ(c.substr(c.size() - 5), " 1(1)") << c;
  const QSize masked = FMap->size();
  mwtest::Shot("mapwin-mask");
  ShowMap("BML1");
  EXPECT_EQ(FMap->size(), masked);
}

// iY typed, then the up-down: the step is from the typed value; "Square" takes the tab's half
// sizes.
TEST_F(MapWinOwn, UpDownsStepFromTheEditsAndSquareReadsItsHalfSizes) {
  TwoMaps();
  TTabFITS& T = Tab();
  ASSERT_GT(T.udFITSiY->maximum(), 3);
  const int32_t v = std::min(47, T.udFITSiY->maximum() - 1);
  ASSERT_TRUE(focused::Focus(T.edFITSiY));
  T.edFITSiY->selectAll();
  focused::Keys(T.edFITSiY, IntStr(v).c_str());
  EXPECT_EQ(T.edFITSiY->Text(), IntStr(v));
  focused::Key(T.udFITSiY, Qt::Key_Up);
  QApplication::processEvents();
  EXPECT_EQ(T.edFITSiY->Text(), IntStr(v + 1));

  ShowMap("CONT");
  for (platform::TEdit* e : {T.edSquareX, T.edSquareY}) {
    EXPECT_FALSE(e->isHidden());
    EXPECT_EQ(e->Text(), "5");
  }
  T.edSquareX->SetText("3");
  T.edSquareY->SetText("2");
  ClickCell(10, 20);
  Item("MapSquare");
  EXPECT_EQ(T.ed_IX1->Text(), "7");
  EXPECT_EQ(T.ed_IX2->Text(), "13");
  EXPECT_EQ(T.ed_IY1->Text(), "18");
  EXPECT_EQ(T.ed_IY2->Text(), "22");
  T.pcFITSMaps->setCurrentWidget(T.tsOperands);
  QApplication::processEvents();
  mwtest::Shot("fits-show-square");
}

// "Map" refills the list; the popup's "Set X", "Set Y", "Set Filt" write their settings keys.
TEST_F(MapWinOwn, MapRefillsTheListAndSetOperandsWriteTheirKeys) {
  TwoMaps();
  TTabFITS& T = Tab();
  ClickMap("CONT");
  // a map computed behind the list's back is listed by the next "Map"
  TFIOut* cont = T.CurFIOut();
  ASSERT_TRUE(cont && cont->EnsureLoaded());
  std::unique_ptr<TFIOut> m = cont->Clone();
  ASSERT_TRUE(m);
  m->Name = "EXTRA";
  LFIOReg().Add(std::move(m));
  ASSERT_LT(mwtest::MapListRow("EXTRA"), 0);
  T.pm_Map->trigger();
  QApplication::processEvents();
  EXPECT_GE(mwtest::MapListRow("EXTRA"), 0);
  EXPECT_EQ(T.CurFIOut()->Name, "CONT");
  EXPECT_EQ(Corvesta->focusWidget(), T.ngFIO);

  ClickMap("BML1");
  T.pm_SetX->trigger();
  T.pm_SetY->trigger();
  T.pm_SetFilt->trigger();
  TTunes* t = App->TunFITS.get();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Get("OpX_Map"), "BML1");
  EXPECT_EQ(t->Get("OpY_Map"), "BML1");
  EXPECT_EQ(t->Get("Filt1_Map"), "BML1");
}

}  // namespace
