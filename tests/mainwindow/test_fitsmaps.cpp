// The FITS tab's maps as a new user meets them on a copy of the bundled root: RUN of "CONT" as a
// job (progress, the case marked, the next selected, the session's file checked), "Load LFIO",
// a map shown in the map window with its figures, the histogram cut and "Inv", "=>" and "<=",
// a new map from the memo written and erased; and the refusals of bad input.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include "foundation/cvJob.h"
#include <QImage>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/cvApp.h"
#include "app/cvInf.h"
#include "app/qt/QtJobRunner.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabStart.h"
#include "mainwindow/TabTest.h"
#include "mainwindow/TabEd.h"
#include "platform/Memo.h"
#include <memory>
#include "foundation/cvSayer.h"
#include "mainwindow/support/ProgramEnv.h"
#include "platform/Canvas.h"
#include "platform/CodePage.h"
#include "platform/Clipboard.h"
#include "platform/FileErr.h"
#include "plotting/cvPLOT.h"
#include "plotting/qt/cvFMap.h"
#include "scans/cvCurI.h"
#include "scans/cvFIOut.h"
#include "scans/cvFITSRuns.h"
#include "scans/cvFOOps.h"
#include <future>
#include "scans/cvScanServices.h"
#include "foundation/cvStrList.h"
#include <cmath>
#include "scans/cvLFIOut.h"
#include "scans/cvLFITS.h"
#include "scans/cvMapView.h"
#include "scans/cvSessions.h"
#include "support/FocusedInput.h"

namespace {

using mwtest::ProgramTest;

class FITSMaps : public ProgramTest {
 protected:
  TTabFITS& Tab() { return Corvesta->FITSTab(); }
  static void Fire(const char* Handler, platform::TFormEventArgs E = {}) {
    mwtest::FireFITS(Handler, E);
  }
  void Month() {
    Corvesta->resize(1600, 900);
    Corvesta->ShowPage("TabFITS");
    QApplication::processEvents();
    Tab().edFITSpath->SetText(root->File("FITS"));
    QApplication::processEvents();
    TTabFITS& T = Tab();
    ASSERT_TRUE(mwtest::ChooseMonth("2019_06"));
    ASSERT_EQ(T.ngFITS_YM->RowCount(), 1) << mwtest::AllBoxes(*boxes);
    ClickSession();
  }
  void Click(QWidget* W) {
    focused::Click(W, Qt::LeftButton, {}, QPoint(W->width() / 2, W->height() / 2));
    QApplication::processEvents();
  }
  void ClickSession() {
    platform::TFormEventArgs e;
    e.Col = Tab().ngFITS_YM->ColumnByName("GxFITS_DaTi")->Index();
    e.Row = 0;
    Tab().ngFITS_YMCellClick(e);
  }
  std::string FIO(const char* Col, int Row) { return mwtest::MapListCell(Col, Row); }
  int RowOf(const std::string& Name) { return mwtest::MapListRow(Name); }
  // Presses Button (a job of the tab): the panel's progress field and the editor afterwards.
  struct TSaid {
    std::string panel, report;
  };
  template <class TB>
  TSaid Press(TB* Button) {
    Button->Click();
    Tab().Jobs.Wait();
    QApplication::processEvents();
    TSaid r;
    const TInfField* f = App->Inf->FindFld("UM");
    if (f && f->Log) r.panel = f->Log->StoredText();
    for (const std::string& l : Corvesta->EdTab().MemoEd->Lines()) r.report += l + "\n";
    return r;
  }
  void SelectMap(const std::string& Name) {
    platform::TFormEventArgs e;
    e.Sender = Tab().ngFIO;
    e.Control = "ngFIO";
    e.Col = Tab().ngFIO->ColumnByName("GxFIO_Name")->Index();
    e.Row = RowOf(Name);
    ASSERT_GE(e.Row, 0) << Name;
    Fire("ngFIOSelectCell", e);
  }
};

TEST_F(FITSMaps, JourneyFromRunToAnErasedMap) {
  Month();
  TTabFITS& T = Tab();
  EXPECT_EQ(T.cbFITSrunCase->Text(), "CONT");
  // backups of cut files are kept unless the user unchecks "BAK"
  EXPECT_TRUE(T.cbBakFile->Checked());
  EXPECT_EQ(T.cbBakFile->Hint(), "Сохранять BAK-файлы?"_cp);
  // RUN "CONT": a job whose progress goes to the panel
  std::vector<std::string> progress;
  auto shown = T.Jobs.ShowProgress;
  const auto interval = T.Jobs.ProgressInterval;
  T.Jobs.ProgressInterval = std::chrono::milliseconds(0);
  T.Jobs.ShowProgress = [&](const std::string& Text) {
    progress.push_back(Text);
    if (shown) shown(Text);
  };
  T.btRunFOs->Click();
  T.Jobs.Wait();
  QApplication::processEvents();
  T.Jobs.ShowProgress = shown;
  T.Jobs.ProgressInterval = interval;
  bool cont = false;
  for (const std::string& p : progress) cont = cont || p.find("|CONT|iX=") != std::string::npos;
  EXPECT_TRUE(cont) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(T.cbFITSrunCase->Item(0), "CONT*");
  EXPECT_EQ(T.cbFITSrunCase->Text(), "LIV");
  EXPECT_TRUE(T.ngFITS_YM->CellAt(T.ngFITS_YM->ColumnByName("GxFITS_CV")->Index(), 0)->GetAsBoolean());

  // "Load LFIO" of the session's own file
  ClickSession();
  Fire("btLoadAllClick");
  ASSERT_EQ(T.ngFIO->RowCount(), 4) << mwtest::AllBoxes(*boxes);
  const char* names[] = {"CONT", "CONT2", "LCONT", "LCONT2"};
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(FIO("GxFIO_Name", r), names[r]);
    EXPECT_EQ(FIO("GxFIO_Writed", r), "1");
    EXPECT_EQ(FIO("GxFIO_kSoft", r), "1");
    EXPECT_EQ(FIO("GxFIO_KH", r), IntStr(r + 1));
  }

  // CONT with "Map" checked: drawn in the map window, its figures in the panel
  T.cbMap->SetChecked(true);
  SelectMap("CONT");
  TFIOut* m = T.CurFIOut();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Name, "CONT");
  ASSERT_TRUE(FMap);
  EXPECT_TRUE(FMap->isVisible());
  EXPECT_EQ(T.lbFIOma->Caption(), ShortSt(5, m->vMax));
  EXPECT_EQ(T.lbFIOmi->Caption(), ShortSt(5, m->vMin));
  EXPECT_EQ(T.lbFIOmean->Caption(), ShortSt(5, m->vMean));
  const std::string maxAt = "(" + IntStr(m->ixMax) + "," + IntStr(m->iyMax) + ")";
  EXPECT_EQ(T.lbFIOmaIdx->Caption(), maxAt);
  // the brightest cell is white, the darkest black (top row = highest y)
  platform::TBitmap& b = FOBitmap();
  auto px = [&](int X, int Y) {
    return b.Pixel(static_cast<int32_t>(X * FOZoom), static_cast<int32_t>((m->nY - 1 - Y) * FOZoom));
  };
  EXPECT_EQ(px(m->ixMax, m->iyMax) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(px(m->ixMin, m->iyMin) & 0xFFFFFF, 0u);
  Corvesta->grab().toImage().save("fitsmaps_cont.png");
  // a scale whose picture passes 2^26 pixels (its w * h once overflowed and drew 0 x 0 without a
  // word), or has none: refused in a box, the picture and the scale in use as they were
  const std::string scale = T.cbMapScale->Text();
  const int32_t width = b.Width();
  const double zoom = FOZoom;
  for (const char* s : {"1e20", "1e-9"}) {
    T.cbMapScale->SetText(s);
    boxes->Clear();
    SelectMap("CONT");
    EXPECT_TRUE(mwtest::BoxShown(*boxes, "Масштаб карты <"_cp + s + ">: рисунок карты "_cp +
                                             IntStr(m->nX) + "x" + IntStr(m->nY) +
                                             " с ним недопустим (нужно от 1 до 67108864 точек)"_cp))
        << mwtest::AllBoxes(*boxes);
    EXPECT_EQ(FOBitmap().Width(), width);
    EXPECT_EQ(FOZoom, zoom);
  }
  T.cbMapScale->SetText(scale);
  boxes->Clear();
  SelectMap("CONT");
  // a click on the value label puts its text on the clipboard
  platform::SetClipboardText("");
  Click(T.lbFIOval);
  EXPECT_EQ(platform::ClipboardText(), T.lbFIOval->Caption());
  // the level list of the shown map into the editor
  Fire("btGetScaleClick");
  EXPECT_EQ(Corvesta->EdTab().edFile->Text(), "aLvl");
  ASSERT_EQ(Corvesta->EdTab().MemoEd->Lines().size(), 256u);
  EXPECT_EQ(Corvesta->EdTab().MemoEd->Lines()[0].substr(0, 4), "  0 ");

  // the histogram cut 0.01: its fractions, "Val" off, the map drawn again; "Inv" swaps them
  T.cbMapVal->SetChecked(true);
  T.cbHistScale->SetText("0.01");
  Fire("cbHistScaleChange");
  EXPECT_EQ(T.cbHistMiMa->Text(), "0.0100 0.9900");
  EXPECT_FALSE(T.cbMapVal->Checked());
  Fire("btInvMapClick");
  EXPECT_EQ(T.cbHistMiMa->Text(), "0.9900 0.0100");
  EXPECT_EQ(px(m->ixMax, m->iyMax) & 0xFFFFFF, 0u);  // inverted: the maximum black

  // "=>" at the maximum, "<=" draws that pixel
  Fire("btFIOmaIdxClick");
  EXPECT_EQ(T.edFITSiX->Text(), IntStr(m->ixMax));
  EXPECT_EQ(T.edFITSiY->Text(), IntStr(m->iyMax));
  const int graphs = PLOTTER->GraphCount();
  T.cb_FITS3->SetText("I");
  T.btFIT2EdNorm->Click();
  QApplication::processEvents();
  EXPECT_EQ(PLOTTER->GraphCount(), graphs + 1) << mwtest::AllBoxes(*boxes);

  // a map from the memo: w 0, written: w 1, erased after the question
  T.memoFIOut->SetLines({"Cnt=mid(CONT,CONT2)"});
  Fire("btNewFOClick");
  const int cr = RowOf("Cnt");
  ASSERT_GE(cr, 0) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(FIO("GxFIO_Writed", cr), "0");
  T.cbMap->SetChecked(false);
  SelectMap("Cnt");
  Fire("btWriteMapClick");
  ASSERT_GE(RowOf("Cnt"), 0);
  EXPECT_EQ(FIO("GxFIO_Writed", RowOf("Cnt")), "1");
  EXPECT_EQ(FIO("GxFIO_KH", RowOf("Cnt")), "5");
  SelectMap("Cnt");
  const std::string own = sessions::SessionMapFile(T.Root(), "20190622_164505", 1);
  const auto written = std::filesystem::file_size(platform::SysPath(own));
  boxes->Clear();
  boxes->Answer(platform::MsgResult::Yes);
  Fire("btDelMapClick");
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Вы точно хотите удалить карту с именем Cnt ?"_cp));
  EXPECT_EQ(RowOf("Cnt"), -1);
  EXPECT_EQ(T.ngFIO->RowCount(), 4);
  std::vector<TMapExt> dir;
  ReadMapDir(own, dir, nullptr, true);
  EXPECT_EQ(dir.size(), 4u);
  // the file as it was before the cut is kept beside it
  const std::string bak = own.substr(0, own.size() - 4) + "0000";
  ASSERT_TRUE(platform::IsRegularFile(bak));
  EXPECT_EQ(std::filesystem::file_size(platform::SysPath(bak)), written);
}

TEST_F(FITSMaps, BadInputIsRefusedAndDrawsNothing) {
  Month();
  TTabFITS& T = Tab();
  // no map chosen
  T.FIORow = -1;
  Fire("pm_HdClick");
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Карта не выбрана! Выберите карту в таблице LFIO!"_cp));
  boxes->Clear();
  platform::TFormEventArgs e;
  e.Sender = T.ngFIO;
  Fire("btMapClick", e);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Карта не выбрана! Выберите карту в таблице LFIO!"_cp));
  // one word where two are read
  boxes->Clear();
  T.cbHistMiMa->SetText("0.1");
  Fire("btMapClick", e);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Число слов в поле = 1 Запрошено слово 2!"_cp));
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "Карта не выбрана!"_cp));
  // a name without a definition stops "New FOs": the line after it makes nothing
  T.memoFIOut->SetLines({"NOPE", "Two=mul(CONT,2)"});
  boxes->Clear();
  platform::TFormEventArgs c;
  c.Col = T.ngFITS_YM->ColumnByName("GxFITS_DaTi")->Index();
  c.Row = 0;
  T.ngFITS_YMCellClick(c);
  Fire("btNewFOClick");
  EXPECT_EQ(RowOf("Two"), -1);
}

// The Start tab's scan buttons: a line index out of 1..112 refuses "Load Headers" and takes the
// focus; the warning switch turned off and on again shows boxes again.
// "LFIO Hd" on a session without its own map file (July holds only the inversion results): the
// words name the session and the file it lacks.
TEST_F(FITSMaps, HeaderOfASessionWithoutItsOwnFileSaysSo) {
  Corvesta->resize(1600, 900);
  Corvesta->ShowPage("TabFITS");
  QApplication::processEvents();
  TTabFITS& T = Tab();
  T.edFITSpath->SetText(root->File("FITS"));
  QApplication::processEvents();
  ASSERT_TRUE(mwtest::ChooseMonth("2019_07"));
  ASSERT_EQ(T.ngFITS_YM->RowCount(), 1) << mwtest::AllBoxes(*boxes);
  ClickSession();
  boxes->Clear();
  T.pm_LFIOHd->trigger();
  QApplication::processEvents();
  const std::string file = root->File("FITS/2019_07/20190703_0810/20190703_0810.fits");
  ASSERT_FALSE(platform::IsRegularFile(file));
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "у сеанса 20190703_081000 нет своего файла карт <"_cp +
                                           file + ">"))
      << mwtest::AllBoxes(*boxes);
}

TEST_F(FITSMaps, StartTabScanButtons) {
  TTabStart& S = Corvesta->StartTab();
  Corvesta->ShowPage("TabStart");
  // keyboard focus lives in the active window; with no window manager nothing activates it
  Corvesta->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Corvesta));
  S.edKuruczPath->SetText(root->File("FITS/2019_06/20190622_164505"));
  S.edIdx6302r->SetText("113");
  boxes->Clear();
  Click(S.btFITS_Headers);
  Tab().Jobs.Wait();
  QApplication::processEvents();
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Ошибка в числе!"_cp)) << mwtest::AllBoxes(*boxes);
  EXPECT_TRUE(S.edIdx6302r->hasFocus());
  EXPECT_FALSE(Tab().CurLFITS && Tab().CurLFITS->Bit(1));
  S.edIdx6302r->SetText("100");
  Click(S.btFITS_Headers);
  Tab().Jobs.Wait();
  QApplication::processEvents();
  ASSERT_TRUE(Tab().CurLFITS);
  EXPECT_EQ(Tab().CurLFITS->Count(), 24);
  // the warning switch: unchecked, no boxes; checked again, a suppressed repeat shows again
  // and the boxes stay off
  ASSERT_TRUE(S.cbWarnAbs->Checked());
  Click(S.cbWarnAbs);
  EXPECT_FALSE(S.cbWarnAbs->Checked());
  EXPECT_FALSE(Sayer->qBoxes);
  WarnRepeatOn = false;
  Click(S.cbWarnAbs);
  EXPECT_TRUE(WarnRepeatOn);
  EXPECT_FALSE(Sayer->qBoxes);
  Sayer->BoxesOn();

  // a folder that is not a scan (by its name, or without FITS files): the panel names the
  // failure, never "выполнено"
  const std::string empty = root->File("FITS/2020_01/20200101_000000");
  std::filesystem::create_directories(empty);
  for (const std::string& folder : {root->File("FITS/2019_06"), empty}) {
    SCOPED_TRACE(folder);
    S.edKuruczPath->SetText(folder);
    boxes->Clear();
    Click(S.btFITS_Headers);
    Tab().Jobs.Wait();
    QApplication::processEvents();
    const TInfField* F = App->Inf->FindFld("UM");
    ASSERT_NE(F, nullptr);
    const std::string um = F->Log->StoredText();
    EXPECT_NE(um.find("LoadHeaders: ошибка"_cp), std::string::npos) << um;
    EXPECT_EQ(um.find("выполнено"_cp), std::string::npos) << um;
    EXPECT_NE(um.find(folder), std::string::npos) << um;
  }
}

// Space in the name column gives every map of that name one letter, each with its own session
// character; the next name gets the next free letter; other keys only warn.
TEST_F(FITSMaps, VariablesByTheSpaceKey) {
  Month();
  TTabFITS& T = Tab();
  TLFIOut& reg = LFIOReg();
  reg.ClearAll();
  const char* ses[][2] = {{"20190622", "164505"}, {"20190703", "081000"}, {"20190704", "090000"}};
  for (int i = 0; i < 3; ++i) {
    auto m = std::make_unique<TFIOut>();
    m->Name = "CONT";
    m->Da = ses[i][0];
    m->Ti = ses[i][1];
    m->kSoft = 1;
    m->DaNum = static_cast<char>('1' + i);
    reg.Add(std::move(m));
  }
  auto x = std::make_unique<TFIOut>();
  x->Name = "X";
  x->Da = ses[0][0];
  x->Ti = ses[0][1];
  x->DaNum = '1';
  reg.Add(std::move(x));
  Fire("btLFIO_UpDateClick");
  ASSERT_EQ(T.ngFIO->RowCount(), 4);
  platform::TFormEventArgs k;
  T.FIOCol = T.ngFIO->ColumnByName("GxFIO_Name")->Index();
  struct TKey {
    int Row;
    uint16_t Key;
    std::vector<std::string> Vars;  // of the four rows afterwards
  };
  const TKey keys[] = {{0, 0x20, {"A1", "A2", "A3", ""}},
                       {3, 'Q', {"A1", "A2", "A3", ""}},
                       {3, 0x20, {"A1", "A2", "A3", "B1"}}};
  for (const TKey& c : keys) {
    T.FIORow = c.Row;
    k.Key = c.Key;
    boxes->Clear();
    Fire("ngFIOKeyDown", k);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(FIO("GxFIO_Var", r), c.Vars[static_cast<size_t>(r)]) << r;
  }
  T.FIORow = 3;
  k.Key = 'Q';
  boxes->Clear();
  Fire("ngFIOKeyDown", k);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Нажат символ <Q>"_cp));
}

// "Load" of the refined set: only the maps whose name carries a variable, for the current
// session; each press moves the sessions grid one row down, so pressing again loads the next.
TEST_F(FITSMaps, LoadRefinedWalksTheSessions) {
  Corvesta->resize(1600, 900);
  Corvesta->ShowPage("TabFITS");
  QApplication::processEvents();
  TTabFITS& T = Tab();
  T.edFITSpath->SetText(root->File("FITS"));
  QApplication::processEvents();
  int i = 0;
  while (i < T.cbFITS_YM->ItemCount() && T.cbFITS_YM->Item(i) != "2019") ++i;
  T.cbFITS_YM->SetItemIndex(i);
  emit T.cbFITS_YM->activated(i);
  T.Jobs.Wait();
  QApplication::processEvents();
  ASSERT_EQ(T.ngFITS_YM->RowCount(), 2) << mwtest::AllBoxes(*boxes);
  LFIOReg().ClearAll();
  // the first session's inversion-result maps ("ME" column), one of them given a variable
  platform::TFormEventArgs c;
  c.Col = T.ngFITS_YM->ColumnByName("GxFITS_ME")->Index();
  c.Row = 0;
  T.ngFITS_YMCellClick(c);
  Fire("btLoadAllClick");
  const int r = RowOf("Field_Strength");
  ASSERT_GE(r, 0) << mwtest::AllBoxes(*boxes);
  platform::TFormEventArgs k;
  T.FIOCol = T.ngFIO->ColumnByName("GxFIO_Name")->Index();
  T.FIORow = r;
  k.Key = 0x20;
  Fire("ngFIOKeyDown", k);
  EXPECT_EQ(FIO("GxFIO_Var", r).substr(0, 1), "A");
  T.FIORow = r;
  for (int press = 0; press < 2; ++press) {
    const int before = LFIOReg().Count();
    Fire("btLoadRefinedClick");
    EXPECT_EQ(T.YMRow, 1) << press;  // one row down, never past the last
    if (press == 1) {
      EXPECT_EQ(LFIOReg().Count(), before + 1);
    }
  }
  // the second session's map of that name, and only it, with the variable's letter
  int found = 0;
  for (const auto& m : LFIOReg().Items)
    if (FIOutAssigned(m.get()) && m->Da == "20190703") {
      ++found;
      EXPECT_EQ(m->Name, "Field_Strength");
      EXPECT_EQ(m->sVar.substr(0, 1), "A");
    }
  EXPECT_EQ(found, 1);
}

// The Test tab's "xxx": with no profile it asks for the wing section first; with a pixel's
// profile handed over by "<=" and its wings found by "Bi", the fit sequence runs, its reports
// reach the memo under the steps' titles and the fitted lines are drawn.
TEST_F(FITSMaps, TheTestTabsFitSequence) {
  TTabTest& TT = Corvesta->TestTab();
  Corvesta->ShowPage("TabTest");
  QApplication::processEvents();
  boxes->Clear();
  Click(TT.bt_DHk);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Запустите расчёт крыльев! (Кнопка \"Bi\")"_cp))
      << mwtest::AllBoxes(*boxes);
  EXPECT_TRUE(TT.memoGSparam->Lines().empty() ||
              TT.memoGSparam->Lines() == std::vector<std::string>{""});

  // a pixel of the loaded scan drawn with "<=" hands its intensity to the Test tab
  Month();
  TTabFITS& T = Tab();
  T.btLoadFITS->Click();
  T.Jobs.Wait();
  QApplication::processEvents();
  ASSERT_TRUE(T.CurLFITS);
  T.edFITSiX->SetText("10");
  T.edFITSiY->SetText("4");
  T.cb_FITS3->SetText("I");
  Click(T.btFIT2EdNorm);
  EXPECT_EQ(TT.lb_iX->Caption(), "10") << mwtest::AllBoxes(*boxes);
  Corvesta->ShowPage("TabTest");
  QApplication::processEvents();
  Click(TT.btBi);
  ASSERT_NE(TT.lbLeWi->Caption(), "00.0000") << mwtest::AllBoxes(*boxes);
  // the steps' reports go to the memo while "DEBUG Print" is checked
  Click(TT.cbDebug);
  ASSERT_TRUE(TT.cbDebug->Checked());
  // "F" takes the wings found into the measurer
  Click(TT.btTestFunc);
  ASSERT_TRUE(Scans().CurI);
  const TCurI before = *Scans().CurI;
  const std::string depth = TT.lb_d0->Caption();
  const int graphs = PLOTTER ? PLOTTER->GraphCount() : 0;
  boxes->Clear();
  Click(TT.bt_DHk);
  std::string all;
  for (const std::string& l : TT.memoGSparam->Lines()) all += l + "\n";
  for (const char* t : {" k3L6_2\n", " xDLoop\n", " bH6k3\n"})
    EXPECT_NE(all.find(t), std::string::npos) << t << "\n" << all << mwtest::AllBoxes(*boxes);
  EXPECT_LT(all.find(" k3L6_2\n"), all.find(" xDLoop\n"));
  EXPECT_LT(all.find(" xDLoop\n"), all.find(" bH6k3\n"));
  // the same measurer through the sequence outside the window: the same fit; with the last
  // step's field left out (the k3/b6 loop alone) another
  auto sequence = [&before](bool Field) {
    TCurI c = before;
    TStringList rep;
    Scans().GaussParamsToCurI(c);
    c.BindSLRep(&rep, false, false);
    c.FitK3L6x2();
    c.FitLamDLD();
    if (Field)
      c.FitK3xHB6();
    else
      c.FitK3B6();
    return c.gs;
  };
  // (the window's values come back through the group's fields, 6 to 9 digits)
  const Tgs window = Scans().CurI->gs, fit = sequence(true), loop = sequence(false);
  for (auto [got, want] : {std::pair{window.A, fit.A}, {window.B, fit.B}, {window.H, fit.H},
                           {window.DLD, fit.DLD}, {window.Lam0, fit.Lam0}})
    EXPECT_NEAR(got, want, 1e-5 * std::fabs(want) + 1e-12);
  EXPECT_GT(std::fabs(window.A - loop.A), 1e-4 * std::fabs(loop.A));
  // the fitted line's depth shown in its label, the fits drawn
  EXPECT_NE(TT.lb_d0->Caption(), depth);
  ASSERT_TRUE(PLOTTER);
  EXPECT_GT(PLOTTER->GraphCount(), graphs);
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "нет профиля"_cp)) << mwtest::AllBoxes(*boxes);
}

// "Auto FOs" runs every line of the root's "FO.txt" as the list loader keeps it (blanks
// removed, comments cut), a failing line not stopping it, the last line without a line end too.
TEST_F(FITSMaps, AutoFOsRunsTheRootsDefinitionFile) {
  Month();
  TTabFITS& T = Tab();
  Fire("btCONT_CV1Click");
  ClickSession();
  LFIOReg().ClearAll();
  testsupport::WriteFile(root->File("FITS/FO.txt"),
                         "! test list\nTwo = mul( CONT , 2 )  ! doubled\nBad=abs(NOPE)\n"
                         "$CB0=1\nLast=abs(CONT2)");
  Fire("btAutoFOClick");
  Fire("btLFIO_UpDateClick");
  EXPECT_GE(RowOf("Two"), 0) << mwtest::AllBoxes(*boxes);
  EXPECT_GE(RowOf("Last"), 0);
  EXPECT_EQ(RowOf("Bad"), -1);
  EXPECT_EQ(FIO("GxFIO_Writed", RowOf("Two")), "0");
  (void)T;
}

// RUN cancelled (as Esc does) saves nothing: the session keeps no own file and the case stays
// unmarked.
TEST_F(FITSMaps, ACancelledRunSavesNothing) {
  Month();
  TTabFITS& T = Tab();
  T.btRunFOs->Click();
  std::shared_ptr<TJob> job = T.Jobs.CurrentShared();
  ASSERT_TRUE(job);
  job->Cancel();
  T.Jobs.Wait();
  QApplication::processEvents();
  if (job->State() != TJobState::Cancelled) GTEST_SKIP() << "the run ended before the cancel";
  EXPECT_FALSE(std::filesystem::exists(
      sessions::SessionMapFile(T.Root(), "20190622_164505", 1)));
  EXPECT_EQ(T.cbFITSrunCase->Text(), "CONT");
}

// A stage job's maps are made off the registry: while the job is held, the window's registry is as
// it was; they enter it after the job, and a cancelled job leaves it as it was.
TEST_F(FITSMaps, StageMapsEnterTheRegistryAfterTheJob) {
  Month();
  TTabFITS& T = Tab();
  T.btRunFOs->Click();  // CONT
  T.Jobs.Wait();
  QApplication::processEvents();
  ClickSession();
  struct THookBack {
    fitsruns::TStageHook Saved = fitsruns::StageHooks()["23_CB0"];
    ~THookBack() { fitsruns::StageHooks()["23_CB0"] = Saved; }
  } back;
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "completed");
    LFIOReg().ClearAll();
    auto reached = std::make_shared<std::promise<bool>>();
    auto release = std::make_shared<std::promise<void>>();
    fitsruns::StageHooks()["23_CB0"] = [reached, release](TJob& J, fitsruns::TRunCtx&) {
      bool ok = true, number = false;
      foops::CalcFO("Cnt=mid(CONT,CONT2)", "20190622", "164505", ok, number);
      reached->set_value(LFIOReg().GetFIOutDT("20190622", "164505", "Cnt") != nullptr);
      release->get_future().wait();
      return !J.Cancelled();
    };
    T.cbFITSrunCase->SetText("23_CB0");
    T.btRunFOs->Click();
    std::shared_ptr<TJob> job = T.Jobs.CurrentShared();
    ASSERT_TRUE(job);
    auto f = reached->get_future();
    ASSERT_EQ(f.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_TRUE(f.get());  // made in the job's own registry
    EXPECT_EQ(LFIOReg().Count(), 0);
    QApplication::processEvents();
    EXPECT_EQ(LFIOReg().Count(), 0);
    if (cancel) job->Cancel();
    release->set_value();
    T.Jobs.Wait();
    QApplication::processEvents();
    const std::string da = "20190622", ti = "164505";
    if (cancel) {
      EXPECT_EQ(LFIOReg().Count(), 0);
      EXPECT_EQ(RowOf("Cnt"), -1);
    } else {
      TFIOut* cnt = LFIOReg().GetFIOutDT(da, ti, "Cnt");
      ASSERT_TRUE(cnt);
      EXPECT_TRUE(LFIOReg().GetFIOutDT(da, ti, "CONT"));  // the operands loaded by the job
      EXPECT_GE(RowOf("Cnt"), 0);
      EXPECT_EQ(FIO("GxFIO_Writed", RowOf("Cnt")), "0");
    }
  }
}

// "New FOs" says what it made: nothing (a line of a wrong form, named as written) is no success,
// part of the lines is done partly, every line done.
TEST_F(FITSMaps, NewFOsStatusSaysWhatWasMade) {
  std::string deep;
  for (int i = 0; i < 25000; ++i) deep += "abs(";
  deep += "CONT" + std::string(25000, ')');
  Month();
  TTabFITS& T = Tab();
  Fire("btCONT_CV1Click");
  ClickSession();
  struct TCase {
    std::vector<std::string> Lines;
    std::string Panel;   // a part of the panel line
    std::string Report;  // a part of the report, empty: none checked
  };
  const TCase cases[] = {
      {{"X=add(CONT,CONT2,)"}, "New FOs: ошибка"_cp, "<add(CONT,CONT2,)>: пустой аргумент 3"_cp},
      {{"Y=add(CONT,CONT2,7)"}, "New FOs: ошибка"_cp, "функции add(FO1,FO2,R) нет"_cp},
      {{"Cnt=mid(CONT,CONT2)", "Z=mid(CONT"}, "New FOs: выполнено частично: 1 из 2 строк"_cp,
       "<mid(CONT>: не закрыта скобка"_cp},
      {{"Cnt=mid(CONT,CONT2)", "", "Two=mul(CONT,2)"}, "New FOs: выполнено, предупреждений: 0"_cp,
       ""},
      // nested deeper than the evaluator takes: refused with its name, the program goes on
      {{"Y=" + deep}, "New FOs: ошибка"_cp,
       "Карта <Y> не может быть рассчитана: скобки вложены на глубину 25000, больше допустимой "_cp
       "(256)"_cp},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Lines[0].substr(0, 40));
    T.memoFIOut->SetLines(c.Lines);
    const TSaid said = Press(T.btNewFO);
    EXPECT_NE(said.panel.find(c.Panel), std::string::npos) << said.panel << "\n" << said.report;
    if (!c.Report.empty()) {
      EXPECT_NE(said.report.find(c.Report), std::string::npos) << said.report;
    }
    // no text names a function form the user did not write
    EXPECT_EQ(said.report.find("add(FO1,FO2) не существует"_cp), std::string::npos) << said.report;
    if (const char* d = std::getenv("CORVESTA_SHOTS"))
      Corvesta->grab().save(QString(d) + "newfos-" + QString::number(&c - cases) + ".png");
  }
  EXPECT_GE(RowOf("Two"), 0) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(RowOf("X"), -1);
  EXPECT_EQ(RowOf("Y"), -1);
}

// The place of each warning in a job's report: the lines that begin "строка " (code page 1251,
// the carriage returns inside a warning dropped).
std::vector<std::string> LinePlaces(const std::string& Report) {
  std::vector<std::string> r;
  std::string t;
  for (char c : Report)
    if (c != '\r') t += c;
  std::istringstream in(t);
  for (std::string l; std::getline(in, l);)
    if (l.rfind("строка "_cp, 0) == 0) r.push_back(l);
  return r;
}

// "New FOs" goes on after a bracket warning and after text past a closing bracket, and stops at a
// name without a definition; each warning names its line. The harness's mapalg, given the same
// lines on the same root, makes the same maps and says the same.
TEST_F(FITSMaps, NewFOsGoesOnAfterABracketWarningAsMapalgDoes) {
  Month();
  TTabFITS& T = Tab();
  Fire("btCONT_CV1Click");
  ClickSession();
  const std::vector<std::string> lines = {"Z=mid(CONT", "Y=abs(CONT)x", "Two=mul(CONT,2)", "NOPE",
                                          "Three=mul(CONT,3)"};
  T.memoFIOut->SetLines(lines);
  const TSaid said = Press(T.btNewFO);
  EXPECT_NE(said.panel.find("New FOs: выполнено частично: 2 из 5 строк"_cp), std::string::npos)
      << said.panel << "\n" << said.report;
  EXPECT_GE(RowOf("Y"), 0) << said.report;
  EXPECT_GE(RowOf("Two"), 0) << said.report;
  EXPECT_EQ(RowOf("Z"), -1);
  EXPECT_EQ(RowOf("Three"), -1);
  const std::vector<std::string> shown = LinePlaces(said.report);
  const std::vector<std::string> want = {
      "строка 1 <Z=mid(CONT>: В выражении <mid(CONT> лишняя открывающая скобка ("_cp,
      "строка 2 <Y=abs(CONT)x>: Неверная запись <abs(CONT)x>: текст после закрывающей скобки "_cp
      "функции"_cp,
      "строка 4 <NOPE>: Карта с именем <NOPE>"_cp};
  for (const std::string& w : want)
    EXPECT_NE(std::find(shown.begin(), shown.end(), w), shown.end()) << w << "\n" << said.report;

  // the harness on this root: the same maps, the same warnings
  testsupport::TempDir home;
  std::filesystem::create_directories(home.str() + "/Corvesta");
  std::filesystem::create_directory_symlink(root->File("FITS"), home.str() + "/Corvesta/FITS");
  std::string args;
  for (const std::string& l : lines) args += " '" + l + "'";
  int status = -1;
  const std::string out = platform::Utf8ToCp1251(testsupport::RunShell(
      "XDG_DATA_HOME='" + home.str() + "' '" + CORVESTA_BATCH + "' mapalg 20190622 164505" +
          args + " 2>&1",
      &status));
  EXPECT_EQ(status, 3) << out;
  EXPECT_EQ(LinePlaces(out), shown) << out << "\n" << said.report;
  for (const char* n : {"Y", "Two"}) EXPECT_NE(out.find(std::string(n) + ": ["), std::string::npos) << n;
  for (const char* n : {"Z", "Three"}) EXPECT_EQ(out.find(std::string(n) + ": ["), std::string::npos) << n;
}

// A definition in the root's FO.txt that needs itself, directly or through another map, is
// refused on "New FOs" with the chain of names; the program goes on and the next line is made.
class FITSMapsCycle : public FITSMaps {
 protected:
  void PrepareRoot(mwtest::TRootCopy& R) override {
    const std::string fo = R.File("FITS/FO.txt");
    testsupport::WriteFile(fo, testsupport::ReadFile(fo) +
                                   "AA=abs(AA)\nBB=abs(CC)\nCC=mul(BB,2)\n");
  }
};

TEST_F(FITSMapsCycle, NewFOsRefusesADefinitionCycleWithItsNames) {
  Month();
  TTabFITS& T = Tab();
  Fire("btCONT_CV1Click");
  ClickSession();
  T.memoFIOut->SetLines({"Q=add(AA,CONT)", "R=add(BB,CONT)", "Two=mul(CONT,2)"});
  const TSaid said = Press(T.btNewFO);
  EXPECT_NE(said.panel.find("New FOs: выполнено частично: 1 из 3 строк"_cp), std::string::npos)
      << said.panel << "\n" << said.report;
  EXPECT_NE(said.report.find("строка 1 <Q=add(AA,CONT)>: Карта <AA> не может быть рассчитана: "_cp
                             "её определение в FO.txt ссылается само на себя через цепочку "_cp
                             "AA -> AA"_cp),
            std::string::npos)
      << said.report;
  EXPECT_NE(said.report.find("строка 2 <R=add(BB,CONT)>: Карта <BB> не может быть рассчитана: "_cp
                             "её определение в FO.txt ссылается само на себя через цепочку "_cp
                             "BB -> CC -> BB"_cp),
            std::string::npos)
      << said.report;
  EXPECT_GE(RowOf("Two"), 0);
  EXPECT_EQ(RowOf("Q"), -1);
  EXPECT_EQ(RowOf("R"), -1);
  // the program lives on: the next run works
  T.memoFIOut->SetLines({"Three=mul(CONT,3)"});
  EXPECT_NE(Press(T.btNewFO).panel.find("New FOs: выполнено"_cp), std::string::npos);
  EXPECT_GE(RowOf("Three"), 0);
}

// A cycle of 10,000 definitions in the root's FO.txt (CY0 needs CY1, ..., CY9999 needs CY0): "New
// FOs" refuses it with its chain cut to its first and last names, and the program lives on.
class FITSMapsLongCycle : public FITSMaps {
 protected:
  void PrepareRoot(mwtest::TRootCopy& R) override {
    const std::string fo = R.File("FITS/FO.txt");
    std::string add;
    for (int i = 0; i < 10000; ++i)
      add += "CY" + std::to_string(i) + "=abs(CY" + std::to_string((i + 1) % 10000) + ")\n";
    testsupport::WriteFile(fo, testsupport::ReadFile(fo) + add);
  }
};

TEST_F(FITSMapsLongCycle, NewFOsRefusesItWithItsChainCut) {
  Month();
  TTabFITS& T = Tab();
  Fire("btCONT_CV1Click");
  ClickSession();
  T.memoFIOut->SetLines({"Q=add(CY0,CONT)", "Two=mul(CONT,2)"});
  const TSaid said = Press(T.btNewFO);
  EXPECT_NE(said.panel.find("New FOs: выполнено частично: 1 из 2 строк"_cp), std::string::npos)
      << said.panel << "\n" << said.report;
  std::string chain;
  for (int i = 0; i < 10; ++i) chain += "CY" + std::to_string(i) + " -> ";
  chain += "... (пропущено имён: 9980) -> "_cp;
  for (int i = 9990; i < 10000; ++i) chain += "CY" + std::to_string(i) + " -> ";
  EXPECT_NE(said.report.find("строка 1 <Q=add(CY0,CONT)>: Карта <CY0> не может быть "_cp
                             "рассчитана: её определение в FO.txt ссылается само на себя через "_cp
                             "цепочку "_cp + chain + "CY0"),
            std::string::npos)
      << said.report.substr(0, 2000);
  EXPECT_GE(RowOf("Two"), 0);
  EXPECT_EQ(RowOf("Q"), -1);
  T.memoFIOut->SetLines({"Three=mul(CONT,3)"});
  EXPECT_NE(Press(T.btNewFO).panel.find("New FOs: выполнено"_cp), std::string::npos);
  EXPECT_GE(RowOf("Three"), 0);
}

// RUN over a scan one of whose slit files lost its data on disk: the maps are made over the
// other files and the panel says it was done partly, with how many files were read.
class FITSMapsCutFile : public FITSMaps {
 protected:
  void PrepareRoot(mwtest::TRootCopy& R) override {
    namespace fs = std::filesystem;
    const std::vector<std::string> files = mwtest::SlitFiles(R, "FITS/2019_06/20190622_164505");
    ASSERT_GT(files.size(), 6u);
    total = static_cast<int>(files.size());
    fs::resize_file(files[6], 2880 + 500);
  }
  int total = 0;
};

TEST_F(FITSMapsCutFile, RunSaysDonePartlyWithTheFilesRead) {
  Month();
  TTabFITS& T = Tab();
  EXPECT_EQ(T.cbFITSrunCase->Text(), "CONT");
  const TSaid said = Press(T.btRunFOs);
  const std::string partly = "выполнено частично: "_cp + IntStr(total - 1) + " из "_cp +
                             IntStr(total) + " файлов щели"_cp;
  EXPECT_NE(said.panel.find(partly), std::string::npos) << said.panel << "\n" << said.report;
  EXPECT_EQ(said.panel.find("выполнено,"_cp), std::string::npos) << said.panel;
  if (const char* d = std::getenv("CORVESTA_SHOTS"))
    Corvesta->grab().save(QString(d) + "run-partly.png");
  // the maps made over the files read are kept
  EXPECT_TRUE(std::filesystem::exists(sessions::SessionMapFile(T.Root(), "20190622_164505", 1)));
}

}  // namespace
