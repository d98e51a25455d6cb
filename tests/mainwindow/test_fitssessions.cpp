// The FITS tab's sessions and the map list as one road, on a copy of the bundled root (the demo
// scan of 2019_06 and the small session of 2019_07): a session's map shown and listed by the
// sessions grid's "Map" and by "AutoMap"; the session a later step works on taken from the map
// list; the current map's cursor moved by iX and iY; "Hd" of a map; the session filter's grid
// seen and typed into; the Start tab's debug switches reporting into memoHH; the hints.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <string>
#include <vector>

#include "support/FocusedInput.h"
#include "app/cvApp.h"
#include "foundation/cvCentre.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "foundation/cvTunes.h"
#include "grid/qt/cvGxEdits.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabEd.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabStart.h"
#include "mainwindow/support/PictScreen.h"
#include "mainwindow/support/ProgramEnv.h"
#include "platform/CodePage.h"
#include "platform/Memo.h"
#include "plotting/qt/cvFMap.h"
#include "scans/cvFIOut.h"
#include "scans/cvLFIOut.h"
#include "scans/cvLFITS.h"
#include "scans/cvMapView.h"

namespace {

using mwtest::ProgramTest;

const char* kJune = "20190622_164505";
const char* kJuly = "20190703_081000";

class FITSSessions : public ProgramTest {
 protected:
  TTabFITS& Tab() { return Corvesta->FITSTab(); }
  void Open() {
    Corvesta->resize(1600, 900);
    Corvesta->ShowPage("TabFITS");
    QApplication::processEvents();
    Tab().edFITSpath->SetText(root->File("FITS"));
    QApplication::processEvents();
  }
  // The month chosen and its only session clicked in the column Col.
  void Session(const std::string& Month, const char* Col = "GxFITS_DaTi") {
    ASSERT_TRUE(mwtest::ChooseMonth(Month));
    ASSERT_EQ(Tab().ngFITS_YM->RowCount(), 1) << mwtest::AllBoxes(*boxes);
    platform::TFormEventArgs e;
    e.Col = Tab().ngFITS_YM->ColumnByName(Col)->Index();
    e.Row = 0;
    Tab().ngFITS_YMCellClick(e);
  }
  // The sessions grid's popup on row 0 and its item Item clicked.
  void Popup(const std::string& Item) {
    TTabFITS& T = Tab();
    const TGxRect c = T.ngFITS_YM->GetCellRect(T.ngFITS_YM->ColumnByName("GxFITS_DaTi")->Index(), 0);
    focused::Click(T.ngFITS_YM->viewport(), Qt::RightButton, {},
                      QPoint((c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2));
    QApplication::processEvents();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu) << Item;
    for (QAction* a : menu->actions())
      if (a->text().toStdString() == Item) {
        focused::Click(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        QApplication::processEvents();
        T.Jobs.Wait();
        QApplication::processEvents();
        return;
      }
    FAIL() << Item;
  }
  // A click on the map list's row of the map Name of Session.
  void ClickMap(const std::string& Name, const std::string& Session) {
    TTabFITS& T = Tab();
    int row = -1;
    for (int r = 0; r < T.ngFIO->RowCount(); ++r)
      if (TFIOut* m = T.FIOutOfRow(r); m && m->Name == Name && m->DTKey() == Session) row = r;
    ASSERT_GE(row, 0) << Name << " " << Session;
    platform::TFormEventArgs e;
    e.Sender = T.ngFIO;
    e.Control = "ngFIO";
    e.Col = T.ngFIO->ColumnByName("GxFIO_Name")->Index();
    e.Row = row;
    const auto* h = Corvesta->Handlers.Find("ngFIOCellClick");
    ASSERT_TRUE(h);
    (*h)(e);
    QApplication::processEvents();
    T.Jobs.Wait();
    QApplication::processEvents();
  }
  std::string Selected() {
    TCvGrid* g = Tab().ngFITS_YM;
    return g->CellAt(g->ColumnByName("GxFITS_DaTi")->Index(), Tab().YMRow)->GetAsText();
  }
};

// "Map" of the popup and a click with "AutoMap": the session's map drawn in the map window,
// listed in the map list and current there; a name that neither file holds falls back to the
// inversion file's continuum.
TEST_F(FITSSessions, TheSessionsMapIsShownAndListed) {
  struct TCase {
    const char* Month;
    const char* OpY;
    bool AutoMap;
    const char* Shown;
    const char* Size;
  };
  const TCase cases[] = {
      {"2019_06", "Field_Strength", false, "Field_Strength", "(24,80)"},
      {"2019_07", "Blos", false, "Blos", "(6,20)"},
      {"2019_06", "CONT", true, "Original_Continuum_Intensity", "(24,80)"},
  };
  Open();
  TTabFITS& T = Tab();
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Month) + " " + c.OpY);
    T.cb_OpY->SetText(c.OpY);
    T.cbAutoMap->SetChecked(c.AutoMap);
    Session(c.Month);
    if (!c.AutoMap) Popup("Map");
    const std::string session = c.Month == std::string("2019_06") ? kJune : kJuly;
    TFIOut* m = T.CurFIOut();
    ASSERT_TRUE(m) << mwtest::AllBoxes(*boxes);
    EXPECT_EQ(m->Name, c.Shown);
    EXPECT_EQ(m->DTKey(), session);
    // listed: the list's current row is the map's, its name in the name column
    EXPECT_EQ(mwtest::MapListCell("GxFIO_Name", T.FIORow), c.Shown);
    // shown: the map window open on it, its size and figures in the panel
    ASSERT_TRUE(FMap);
    EXPECT_TRUE(FMap->isVisible());
    EXPECT_EQ(GetLFOPCur(), m->DisplayName());
    EXPECT_EQ(T.cb_Map->Text(), m->DisplayName());
    EXPECT_EQ(T.lbFIOnxy->Caption(), c.Size);
    EXPECT_EQ(T.lbFIOma->Caption(), ShortSt(5, m->vMax));
    mwtest::Shot(std::string("fitssessions-map-") + c.Shown);
  }
}

// The session a step works on: after a click on a map of another session the map's session
// ("Ld" loads its scan); with "Auto Session" the sessions grid moves to the map's month and
// selects its row; a click on the sessions grid afterwards gives the grid's session again.
TEST_F(FITSSessions, TheSessionIsTakenFromTheMapList) {
  Open();
  TTabFITS& T = Tab();
  T.cb_OpY->SetText("Blos");
  Session("2019_07");
  Popup("Map");
  ASSERT_TRUE(T.CurFIOut()) << mwtest::AllBoxes(*boxes);
  struct TCase {
    bool AutoSes;
    bool GridAfter;  // the sessions grid clicked after the map
    const char* Month;
    const char* Row;
    const char* Loaded;
  };
  const TCase cases[] = {
      {false, false, "2019_06", kJune, kJuly},
      {true, false, "2019_07", kJuly, kJuly},
      {false, true, "2019_06", kJune, kJune},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.AutoSes ? "AutoSes " : "") + (c.GridAfter ? "grid after" : ""));
    T.cbAutoSes->SetChecked(false);
    Session("2019_06");
    T.cbAutoSes->SetChecked(c.AutoSes);
    ClickMap("Blos", kJuly);
    if (c.GridAfter) Session("2019_06");
    EXPECT_EQ(T.cbFITS_YM->Text(), c.Month);
    EXPECT_EQ(Selected(), c.Row);
    if (c.AutoSes) {
      EXPECT_EQ(T.ngFITS_YM->SelectedRow(), T.YMRow);
      EXPECT_EQ(T.CurSession, kJuly);
      EXPECT_EQ(App->TunFITS->Get("s15_last"), kJuly);
      EXPECT_EQ(T.CurSessionName(), kJuly);
    }
    const std::string month = std::string(c.Loaded).substr(0, 4) + "_" + std::string(c.Loaded).substr(4, 2);
    EXPECT_EQ(T.CurSessionFolder(), root->File("FITS/") + month + "/" + c.Loaded);
    T.btLoadFITS->Click();
    T.Jobs.Wait();
    QApplication::processEvents();
    ASSERT_TRUE(T.CurLFITS);
    EXPECT_EQ(T.CurLFITS->ScanName, c.Loaded) << mwtest::AllBoxes(*boxes);
    EXPECT_EQ(T.gbLFITS->Caption().substr(0, 20), "LFITS  " + std::string(c.Loaded).substr(0, 13));
    if (c.AutoSes) mwtest::Shot("fitssessions-autoses");
  }
}

// iX and iY move the current map's cursor: typed into the edits or stepped by the up-down, the
// map's focus pixel, its value and place in the panel; the up-down without a current map says so
// when "Prof" is on.
TEST_F(FITSSessions, IXAndIYMoveTheMapsCursor) {
  Open();
  TTabFITS& T = Tab();
  T.cb_OpY->SetText("Field_Strength");
  Session("2019_06");
  Popup("Map");
  TFIOut* m = T.CurFIOut();
  ASSERT_TRUE(m && m->EnsureLoaded()) << mwtest::AllBoxes(*boxes);
  const int pixels[][2] = {{6, 47}, {0, 0}, {23, 79}, {12, 3}};
  for (const auto& p : pixels) {
    SCOPED_TRACE(IntStr(p[0]) + "," + IntStr(p[1]));
    T.edFITSiX->SetText(IntStr(p[0]));
    T.edFITSiY->SetText(IntStr(p[1]));
    QApplication::processEvents();
    m = T.CurFIOut();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->ixFocus, p[0]);
    EXPECT_EQ(m->iyFocus, p[1]);
    EXPECT_EQ(T.lbFIOfocusIdx->Caption(), "(" + IntStr(p[0]) + "," + IntStr(p[1]) + ")");
    EXPECT_EQ(T.lbFIOval->Caption(),
              ShortSt(5, m->aData[static_cast<size_t>(p[0])][static_cast<size_t>(p[1])]));
  }
  // the up-down: one step up in iX
  T.udFITSiX->setMaximum(23);
  T.udFITSiX->setValue(12);
  T.udFITSiX->stepUp();
  QApplication::processEvents();
  EXPECT_EQ(T.edFITSiX->Text(), "13");
  EXPECT_EQ(T.CurFIOut()->ixFocus, 13);
  EXPECT_EQ(T.lbFIOfocusIdx->Caption(), "(13,3)");
  // no current map: the up-down says so with "Prof" on, and is quiet with it off
  const auto* clear = Corvesta->Handlers.Find("pm_LFIOClearClick");
  ASSERT_TRUE(clear);
  (*clear)({});
  ASSERT_FALSE(T.CurFIOut());
  for (const bool prof : {false, true}) {
    boxes->Clear();
    T.cbAutoProf->SetChecked(prof);
    T.udFITSiX->stepDown();
    QApplication::processEvents();
    EXPECT_EQ(mwtest::BoxShown(*boxes, "В списке LFIO не выбрана карта!"_cp), prof)
        << mwtest::AllBoxes(*boxes);
  }
}

// "Hd" shows the header of what was clicked: the map list's current map (also when the sessions
// grid was clicked in its name column after it), the inversion file of the ME column.
TEST_F(FITSSessions, HdShowsTheHeaderOfTheMapClicked) {
  Open();
  TTabFITS& T = Tab();
  T.cb_OpY->SetText("Field_Strength");
  Session("2019_06");
  Popup("Map");
  ASSERT_TRUE(T.CurFIOut()) << mwtest::AllBoxes(*boxes);
  const std::string me = root->File("FITS/") + "2019_06/20190622_1645/20190622_164505.fits";
  struct TCase {
    const char* After;  // the sessions grid's column clicked after the map, or none
    std::string First;
  };
  const TCase cases[] = {
      {nullptr, std::string(kJune) + " Field_Strength"},
      {"GxFITS_DaTi", std::string(kJune) + " Field_Strength"},
      {"GxFITS_ME", me + " 0 "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.After ? c.After : "map");
    ClickMap("Field_Strength", kJune);
    if (c.After) Session("2019_06", c.After);
    boxes->Clear();
    T.btHdRepClick({});
    EXPECT_EQ(Corvesta->EdTab().edFile->Text(), "Header") << mwtest::AllBoxes(*boxes);
    const std::vector<std::string> h = Corvesta->EdTab().MemoEd->Lines();
    ASSERT_GT(h.size(), 3u) << mwtest::AllBoxes(*boxes);
    EXPECT_EQ(h[0].substr(0, c.First.size()), c.First);
    EXPECT_EQ(h[1], "-------------------");
    if (!c.After || std::string(c.After) == "GxFITS_DaTi") {
      TFIOut* m = T.CurFIOut();
      ASSERT_TRUE(m && m->HSL);
      ASSERT_EQ(h.size(), static_cast<size_t>(m->HSL->Count()) + 2);
      EXPECT_EQ(h[2], (*m->HSL)[0]);
    }
    EXPECT_FALSE(mwtest::BoxShown(*boxes, "LastFocus")) << mwtest::AllBoxes(*boxes);
  }
}

// The session filter: its grid beside the sessions grid, a limit put there by the popup and one
// typed, the filter applied by "F": sessions outside the limits leave the grid.
TEST_F(FITSSessions, TheSessionFilterIsSeenAndTyped) {
  Open();
  TTabFITS& T = Tab();
  EXPECT_TRUE(T.cb_ses->Checked());
  ASSERT_TRUE(mwtest::ChooseMonth("2019"));
  T.Jobs.Wait();
  QApplication::processEvents();
  ASSERT_EQ(T.ngFITS_YM->RowCount(), 2) << mwtest::AllBoxes(*boxes);
  auto* f = T.ngSesFilt;
  EXPECT_TRUE(f->isVisible());
  EXPECT_GT(f->height(), 40);
  ASSERT_GT(f->RowCount(), 10);
  const int fld = f->ColumnByName("GxSesFld")->Index();
  int nx = -1;
  for (int r = 0; r < f->RowCount(); ++r)
    if (f->CellAt(fld, r)->GetAsText() == "nX") nx = r;
  ASSERT_GE(nx, 0);
  // "Set Filter From" on the nX cell of the 2019_06 session (24 slit positions)
  int june = 0;
  const int dc = T.ngFITS_YM->ColumnByName("GxFITS_DaTi")->Index();
  while (june < 2 && T.ngFITS_YM->CellAt(dc, june)->GetAsText() != kJune) ++june;
  ASSERT_LT(june, 2);
  platform::TFormEventArgs e;
  e.Col = T.ngFITS_YM->ColumnByName("GxFITS_nX")->Index();
  e.Row = june;
  T.ngFITS_YMCellClick(e);
  T.pmYM_FldFromClick({});
  EXPECT_EQ(f->CellAt(f->ColumnByName("GxValFrom")->Index(), nx)->GetAsText(), "24");
  // "Val to" typed in its cell
  f->ScrollRowIntoView(nx);
  QApplication::processEvents();
  const TGxRect c = f->GetCellRect(f->ColumnByName("GxValTo")->Index(), nx);
  focused::Click(f->viewport(), Qt::LeftButton, {}, QPoint((c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2));
  QApplication::processEvents();
  TGxCustomEdit* ed = f->Editor();
  ASSERT_TRUE(ed && ed->isVisible());
  ed->selectAll();
  focused::Keys(ed, "30");
  focused::Key(ed, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(f->CellAt(f->ColumnByName("GxValTo")->Index(), nx)->GetAsText(), "30");
  // "F" down: only the session of 24 positions stays (the other has 6)
  T.sbSesFilter->click();
  QApplication::processEvents();
  EXPECT_TRUE(T.sbSesFilter->Down());
  ASSERT_EQ(T.ngFITS_YM->RowCount(), 1) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(T.ngFITS_YM->CellAt(dc, 0)->GetAsText(), kJune);
  mwtest::Shot("fitssessions-sesfilter");
}

// The Start tab's debug switches: "Dbg FITS" reaches the scan, "Dbg LineCenter" the line-centre
// trace; "Calc HH" of a pixel writes its line into the Start tab's memoHH.
TEST_F(FITSSessions, DebugSwitchesReportIntoMemoHH) {
  Open();
  TTabFITS& T = Tab();
  Session("2019_06");
  T.btLoadFITS->Click();
  T.Jobs.Wait();
  QApplication::processEvents();
  ASSERT_TRUE(T.CurLFITS && T.CurLFITS->Count() == 24) << mwtest::AllBoxes(*boxes);
  TTabStart& S = Corvesta->StartTab();
  S.edKuruczPath->SetText(root->File("FITS/") + "2019_06/" + kJune);
  T.edFITSiX->SetText("6");
  T.edFITSiY->SetText("47");
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    S.memoHH->Clear();
    S.cbDbgFITS->SetChecked(on);
    S.cbLineCenterDebug->SetChecked(on);
    const auto* dbg = Corvesta->Handlers.Find("cbLineCenterDebugClick");
    ASSERT_TRUE(dbg);
    (*dbg)({});
    EXPECT_EQ(T.CurLFITS->LineCenterDebug, on);
    S.btCalcHH->Click();
    T.Jobs.Wait();
    QApplication::processEvents();
    const std::vector<std::string> m = S.memoHH->Lines();
    std::string all;
    for (const std::string& l : m) all += l + "\n";
    ASSERT_FALSE(m.empty()) << mwtest::AllBoxes(*boxes);
    EXPECT_NE(m.back().find(" // "), std::string::npos) << all;
    // the line-centre trace switched with its box (this pixel's class skips the centre of
    // gravity, so no report lines come with it)
    EXPECT_EQ(AReDebug.load(), on);
    if (on) {
      Corvesta->ShowPage("TabStart");
      mwtest::Shot("fitssessions-memoHH");
      Corvesta->ShowPage("TabFITS");
    }
  }
}

// Hints and captions of the FITS tab's and the Start tab's controls as their tables give them.
TEST_F(FITSSessions, ControlsCarryTheirTexts) {
  Open();
  Corvesta->ShowPage("TabStart");
  QApplication::processEvents();
  struct TCase {
    const char* Control;
    const char* Caption;
    const char* Hint;
  };
  const TCase cases[] = {
      {"btMeanX", "<x>(y)", "Срез средних значений X (по точкам сканирования)"},
      {"btMeanY", "<y>(x)", "Срез средних  (по высоте щели) значений Y от X"},
      {"btMeanY_t", "<y>(t)", "Срез средних  (по высоте щели) значений Y от t"},
      {"btMeanY_vO", "<y>(v)", "Срез средних  (по высоте щели) значений Y от орбитальной скорости"},
      {"bt_vO_t", "vO(t)", "Орбитальная скорость от времени сессии в минутах"},
      {"btFITSRepHeaders", "Rep Headers", "Сводный отчет хидеров всех aFITS (повтор.поля и т.д.)"},
      {"btWrFITS", "Wr CV FITS", ""},
      {"btMeToEd", "ME to Ed", ""},
      {"btCVToEd", "4 col to Ed", ""},
      {"btLoadMEfit", "Ld ME/CV FITS", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Control);
    auto* b = Corvesta->ControlAs<platform::TButton>(c.Control);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Caption(), platform::Utf8ToCp1251(c.Caption));
    EXPECT_EQ(b->Hint(), platform::Utf8ToCp1251(c.Hint));
  }
  EXPECT_GE(Corvesta->StartTab().memoHH->width(), 334);
}

}  // namespace
