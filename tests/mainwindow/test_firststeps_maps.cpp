// The README's "Maps" step with the mouse, as a newcomer follows it on the bundled scan: the
// "Calc" page's RUN twice (CONT, then the field maps from I±V), "Load LFIO" from the session's
// context menu, "Map" on the "Show" page, CONT and LIV1 clicked in the map list and seen in the
// map window, their figures on the "FO" page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <set>
#include <string>

#include "foundation/cvStr.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/support/ProgramEnv.h"
#include "platform/qt/FormControls.h"
#include "plotting/cvMapWin.h"
#include "plotting/qt/cvFMap.h"
#include "scans/cvFIOut.h"
#include "support/FocusedInput.h"
#include "support/MapPointer.h"

namespace {

using mwtest::ProgramTest;

class FirstSteps : public ProgramTest {
 protected:
  TTabFITS& Tab() { return Corvesta->FITSTab(); }
  void Settle() {
    Tab().Jobs.Wait();
    QApplication::processEvents();
  }
  // A grid's cell centre in its viewport.
  static QPoint Cell(TCvGrid* G, const char* Column, int Row) {
    const TGxRect c = G->GetCellRect(G->ColumnByName(Column)->Index(), Row);
    return QPoint((c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2);
  }
  void ClickCell(TCvGrid* G, const char* Column, int Row) {
    focused::Click(G->viewport(), Qt::LeftButton, {}, Cell(G, Column, Row));
    Settle();
  }
  void Press(QWidget* W) {
    ASSERT_TRUE(W->isVisible());
    focused::Click(W, Qt::LeftButton, {}, W->rect().center());
    Settle();
  }
  // Clicks the caption of a page of the FITS tab's right-hand pages.
  void Page(const char* Caption) {
    auto* pages = qobject_cast<QTabWidget*>(Corvesta->Registry.Widget("pcFITSMaps"));
    ASSERT_TRUE(pages);
    QTabBar* bar = pages->tabBar();
    int i = 0;
    while (i < bar->count() && bar->tabText(i) != Caption) ++i;
    ASSERT_LT(i, bar->count()) << Caption;
    focused::Click(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    QApplication::processEvents();
    ASSERT_EQ(pages->currentIndex(), i);
  }
  int RowOf(const std::string& Name) { return mwtest::MapListRow(Name); }
  // The map window's picture as it reaches the screen: the number of its distinct grey levels.
  static size_t Levels() {
    const QImage img = FMap->grab().toImage();
    std::set<QRgb> seen;
    for (int y = 0; y < img.height(); y += 2)
      for (int x = 0; x < img.width(); x += 2) seen.insert(img.pixel(x, y) & 0xFFFFFF);
    return seen.size();
  }
};

TEST_F(FirstSteps, MapsFromTwoRunsShownInTheMapWindow) {
  TTabFITS& T = Tab();
  Corvesta->ShowPage("TabFITS");
  QApplication::processEvents();
  T.edFITSpath->SetText(root->File("FITS"));
  QApplication::processEvents();
  int m = 0;
  while (m < T.cbFITS_YM->ItemCount() && T.cbFITS_YM->Item(m) != "2019_06") ++m;
  ASSERT_LT(m, T.cbFITS_YM->ItemCount());
  T.cbFITS_YM->SetItemIndex(m);
  emit T.cbFITS_YM->activated(m);
  QApplication::processEvents();
  ASSERT_EQ(T.ngFITS_YM->RowCount(), 1);
  ClickCell(T.ngFITS_YM, "GxFITS_DaTi", 0);

  // "Calc": the next stage beside RUN is CONT on a fresh root; RUN, then RUN again for LIV
  Page("Calc");
  EXPECT_EQ(T.cbFITSrunCase->Text(), "CONT");
  Press(T.btRunFOs);
  EXPECT_EQ(T.cbFITSrunCase->Item(0), "CONT*") << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(T.cbFITSrunCase->Text(), "LIV");
  Press(T.btRunFOs);
  EXPECT_EQ(T.cbFITSrunCase->Item(1), "LIV*") << mwtest::AllBoxes(*boxes);
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);

  // "Load LFIO" from the session row's context menu
  Corvesta->ShowPage("TabFITS");
  QApplication::processEvents();
  ASSERT_TRUE(mwtest::ChooseLoadLFIO());
  Settle();
  for (const char* n : {"CONT", "CONT2", "LIV1", "LIV2", "LBIV1"}) EXPECT_GE(RowOf(n), 0) << n;

  // "Map" on "Show", then CONT in the map list: the map window opens with the continuum
  Page("Show");
  Press(T.cbMap);
  ASSERT_TRUE(T.cbMap->Checked());
  Page("LFIO");
  ASSERT_GE(RowOf("CONT"), 0);
  ClickCell(T.ngFIO, "GxFIO_Name", RowOf("CONT"));
  ASSERT_TRUE(FMap);
  ASSERT_TRUE(FMap->isVisible());
  TFIOut* cont = T.CurFIOut();
  ASSERT_TRUE(cont);
  EXPECT_EQ(cont->Name, "CONT");
  EXPECT_GT(Levels(), 8u);
  const QImage contShown = FMap->grab().toImage();
  Page("FO");
  EXPECT_EQ(T.lbFIOmi->Caption(), ShortSt(5, cont->vMin));
  EXPECT_EQ(T.lbFIOma->Caption(), ShortSt(5, cont->vMax));
  EXPECT_EQ(T.lbFIOmean->Caption(), ShortSt(5, cont->vMean));
  EXPECT_TRUE(T.lbFIOma->isVisible());

  // LIV1: the field map replaces it
  Page("LFIO");
  ClickCell(T.ngFIO, "GxFIO_Name", RowOf("LIV1"));
  TFIOut* liv = T.CurFIOut();
  ASSERT_TRUE(liv);
  EXPECT_EQ(liv->Name, "LIV1");
  EXPECT_NE(liv->vMin, liv->vMax);
  EXPECT_GT(Levels(), 8u);
  EXPECT_NE(FMap->grab().toImage(), contShown);

  // the pointer over the map: the cell under it on the FITS tab beside the Stokes choice
  const TMapWinState& S = FMap->State();
  ASSERT_GT(S.PixX, 0);
  ASSERT_GT(S.PixY, 0);
  // (the move waited for as the window takes it; support/MapPointer.h)
  const QPoint p(S.PixX * 7 + 1, S.PixY * 3 + 1);
  ASSERT_TRUE(mappointer::To(p));
  EXPECT_EQ(T.lbMapIX->Caption(), "7");
  EXPECT_EQ(T.lbMapIY->Caption(), IntStr(S.MapNY - 4));
  for (platform::TLabel* l : {T.lbMapIX, T.lbMapIY}) {
    EXPECT_TRUE(l->isVisible());
    EXPECT_GE(l->width(), l->sizeHint().width()) << l->Caption();
    EXPECT_TRUE(Corvesta->rect().contains(QRect(l->mapTo(Corvesta, QPoint(0, 0)), l->size())));
  }
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
}

}  // namespace
