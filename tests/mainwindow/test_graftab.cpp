// The Graf tab as a new user meets it: tables of the editor plotted by the popup "Graphic" and
// by the tab's button with a line step (a series of tables), the picture window's graphs listed
// in the grid, the bulk buttons ("Evn", "Fill", "Oper" shifting a family apart, "JoinY", "Del"),
// "Hist Y", the scale list, the animation's interval, the tool-host fields, the refusals of
// table plotting word for word, and the picture's warnings over bad unit cells, each cause once.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/cvApp.h"
#include "app/cvEd.h"
#include "app/cvInf.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "foundation/cvWarnBox.h"
#include "grid/qt/cvGxForm.h"
#include "grid/qt/cvGxGrid.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/PictPlotter.h"
#include "mainwindow/TabGraf.h"
#include "mainwindow/TabProj.h"
#include "mainwindow/support/HandlerLoopTurns.h"
#include "mainwindow/support/PictScreen.h"
#include "mainwindow/support/ProgramEnv.h"
#include "plotting/cvGRAD.h"
#include "plotting/cvGraph.h"
#include "plotting/cvPLOT.h"
#include "plotting/qt/cvFCalc.h"
#include "plotting/qt/cvFPicTool.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"
#include "platform/MsgBox.h"
#include "platform/qt/QtMsgBox.h"
#include "support/FocusedInput.h"

namespace {

using mwtest::ProgramTest;

// N tables of 15 lines (a header and 14 rows) every 20 lines.
std::vector<std::string> Tables(int N = 3) {
  std::vector<std::string> L;
  for (int t = 0; t < N; ++t) {
    L.push_back("Lambda[A] I[cont]");
    for (int i = 0; i < 14; ++i)
      L.push_back(FSt(9, 3, 6301.0 + 0.01 * i) + " " + FSt(7, 4, 1 - 0.1 * t - 0.01 * (i % 5)));
    for (int i = 0; i < 5; ++i) L.push_back("");
  }
  return L;
}

class GrafTab : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Corvesta->resize(1400, 1000);
    Corvesta->ShowPage("TabEd");
    QApplication::processEvents();
    if (PLOTTER) PLOTTER->ClearAll();
  }
  TTabGraf& Tab() { return Corvesta->GrafTab(); }
  // The demo tables in the editor, the caret in the second one, the Graf tab shown with a
  // vertical step of 20: what "New Graf" draws as a series.
  TTabGraf& TablesForASeries() {
    Ed->Memo->SetLines(Tables());
    Caret(2, 12, 1);
    Corvesta->ShowPage("TabGraf");
    QApplication::processEvents();
    Tab().edVertStep->SetText("20");
    return Tab();
  }
  // The caret on line L (from 1), character C (from 1), and the X column in the panel.
  void Caret(int32_t L, int32_t C, int32_t ColX) {
    Ed->Memo->SetCaret(L - 1, C - 1);
    Ed->UpdateStatus();
    Ed->TabTop = Ed->TabBottom = 0;
    App->Inf->LogInt("nX", ColX);
  }
  int Col(const char* Name) {
    TGxCustomColumn* c = Tab().gx_PicList->ColumnByName(Name);
    return c ? Tab().gx_PicList->Columns().IndexOf(c) : -1;
  }
  std::string Cell(const char* Name, int Row) {
    return Tab().gx_PicList->CellAt(Col(Name), Row)->GetAsText();
  }
  void Click(platform::TButton* B) {
    B->click();
    QApplication::processEvents();
  }
};

TEST_F(GrafTab, TablesPlottedListedAndEditedInBulk) {
  ASSERT_NE(PLOTTER, nullptr);
  ASSERT_NE(FPicTool, nullptr);
  Ed->Memo->SetLines(Tables());
  Caret(2, 12, 1);
  ASSERT_EQ(Ed->Line, 2);
  // the popup "Graphic": one curve
  Corvesta->EdTab().pmedGr->trigger();
  QApplication::processEvents();
  ASSERT_EQ(PLOTTER->GraphCount(), 1) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(PLOTTER->Graph(1)->N, 14);
  EXPECT_EQ(PLOTTER->Graph(1)->OXName, "Lambda");
  EXPECT_EQ(PLOTTER->Graph(1)->OYName, "I");
  EXPECT_TRUE(FPict->isVisible());
  // the curve drawn in the picture window: dark pixels in its buffer
  {
    platform::TBitmap& B = FPict->WinCanvas()->Surface();
    int dark = 0;
    for (int32_t y = 0; y < B.Height(); y += 2)
      for (int32_t x = 0; x < B.Width(); x += 2) dark += (B.Pixel(x, y) & 0xFF) < 100;
    EXPECT_GT(dark, 20);
  }

  // the tab's button with a step of 20: this table and each one after it
  Corvesta->ShowPage("TabGraf");
  QApplication::processEvents();
  TTabGraf& T = Tab();
  T.edVertStep->SetText("20");
  Click(T.btNewGraf);
  T.Jobs.Wait();
  ASSERT_EQ(PLOTTER->GraphCount(), 4) << mwtest::AllBoxes(*boxes);
  EXPECT_DOUBLE_EQ(PLOTTER->Graph(4)->AY[1], 1 - 0.2);

  // the graphs listed, numbered from 0
  ASSERT_EQ(T.gx_PicList->RowCount(), 4);
  EXPECT_EQ(Cell("gxPL_Num", 0), "0");
  EXPECT_EQ(Cell("gxPL_Num", 3), "3");
  EXPECT_EQ(Cell("gxPL_NPoint", 2), "14");
  EXPECT_EQ(Cell("gxPL_TitY", 0), "I");
  EXPECT_GT(T.gx_WindList->RowCount(), 1);

  // "Evn": rows 0 and 2
  Click(T.btGActEvn);
  EXPECT_TRUE(PLOTTER->Graph(1)->Act);
  EXPECT_FALSE(PLOTTER->Graph(2)->Act);
  EXPECT_TRUE(PLOTTER->Graph(3)->Act);
  EXPECT_FALSE(PLOTTER->Graph(4)->Act);

  // "Fill" the titles of the active rows from the memo
  T.gx_PicListCellClick([&] {
    platform::TFormEventArgs a;
    a.Col = Col("gxPL_TITLE");
    a.Row = 0;
    return a;
  }());
  EXPECT_EQ(T.lbCurCol->Caption(), "TITLE");
  T.memoPicListFldVal->SetLines({"a", "b"});
  Click(T.btFill);
  EXPECT_EQ(PLOTTER->Graph(1)->Name, "a");
  EXPECT_EQ(PLOTTER->Graph(3)->Name, "b");
  EXPECT_EQ(Cell("gxPL_TITLE", 2), "b");

  // "Oper" on Y: the active family shifted apart by 0 and 10
  FPicTool->Model.Put("cbZoomX", "0");
  FPicTool->Model.Put("cbZoomY", "1");
  T.btOper->click();
  QApplication::processEvents();
  ASSERT_EQ(PLOTTER->GraphCount(), 6);
  EXPECT_DOUBLE_EQ(PLOTTER->Graph(5)->AY[1], PLOTTER->Graph(3)->AY[1] + 10);
  EXPECT_DOUBLE_EQ(PLOTTER->Graph(6)->AY[1], PLOTTER->Graph(1)->AY[1]);
  EXPECT_EQ(PLOTTER->Graph(5)->Name, "10+b");
  ASSERT_EQ(T.gx_PicList->RowCount(), 6);

  // "JoinY": the active graphs on one Y window
  Click(T.btGActAll);
  Click(T.btJoinY);
  for (int32_t i = 2; i <= 6; ++i) EXPECT_EQ(PLOTTER->Graph(i)->WinY, PLOTTER->Graph(1)->WinY) << i;

  // "Hist Y" of the current graph
  PLOTTER->SetCurPic(2);
  Click(T.btGraHist);
  ASSERT_EQ(PLOTTER->GraphCount(), 7);
  EXPECT_EQ(PLOTTER->Graph(7)->Name, "Hist(I)");
  EXPECT_NE(T.edMaVal->Text(), "0");

  // "Del" with every row active: all gone
  Click(T.btGActAll);
  Click(T.btDelPicList);
  EXPECT_EQ(PLOTTER->GraphCount(), 0);
  EXPECT_EQ(T.gx_PicList->RowCount(), 0);
  // the plotter's own replay after its last graph went notes that none is left; nothing else
  for (const auto& b : boxes->Shown())
    EXPECT_NE(b.text.find("LGraph.Count = 0"), std::string::npos) << mwtest::AllBoxes(*boxes);
}

// The tables after the first of "New Graf" are drawn by a job on the window's thread: no handler
// turns the event loop, RUN and VARI clicked on the Project tab meanwhile are refused with the
// busy line, and back on the tab the series ends with every table drawn; Esc ends a series.
TEST_F(GrafTab, TheSeriesIsAJobBesideWhichRunAndVariAreRefused) {
  TTabGraf& T = TablesForASeries();
  TQtJobRunner& J = T.Jobs;
  std::vector<std::string> lines;
  // the series held at its start (as a user's Space would) to press beside it
  J.ShowProgress = [&lines, &J](const std::string& L) {
    lines.push_back(L);
    if (lines.size() == 1 && J.Current()) J.Current()->SetPaused(true);
  };
  mwtest::HandlerLoopTurns turns;
  ProgramTest::Click(T.btNewGraf);
  ASSERT_TRUE(J.Busy());
  EXPECT_EQ(PLOTTER->GraphCount(), 1) << mwtest::AllBoxes(*boxes);
  TTabProj& P = Corvesta->ProjTab();
  Corvesta->ShowPage("TabProj");
  for (platform::TButton* b : {P.btRUN, P.btLoadVARI}) {
    lines.clear();
    ProgramTest::Click(b);
    ASSERT_TRUE(J.Busy()) << b->objectName().toStdString();
    ASSERT_FALSE(lines.empty()) << b->objectName().toStdString();
    EXPECT_EQ(lines.back().rfind("Идёт расчёт New Graf"_cp, 0), 0u) << lines.back();
  }
  Corvesta->ShowPage("TabGraf");
  J.Current()->SetPaused(false);
  J.Wait();
  EXPECT_EQ(turns.InHandlers(), 0) << "of " << turns.All() << " turns of the event loop";
  EXPECT_GT(turns.All(), 0);
  EXPECT_EQ(PLOTTER->GraphCount(), 3) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(lines.back(), "New Graf: выполнено, предупреждений: 0"_cp);

  // Esc while the series is held: it ends there
  PLOTTER->ClearAll();
  Caret(2, 12, 1);
  lines.clear();
  ProgramTest::Click(T.btNewGraf);
  ASSERT_TRUE(J.Busy());
  focused::Key(T.btNewGraf, Qt::Key_Escape);
  J.Wait();
  J.ShowProgress = nullptr;
  EXPECT_EQ(PLOTTER->GraphCount(), 1);
  EXPECT_EQ(lines.back(), "New Graf: прервано, предупреждений: 0"_cp);
}

// The series draws the tables the editor held when it started: the Calculator's "Auto Corr"
// (21 lines inserted at the editor's line) pressed while the series is held leaves its twelve
// curves as a clean run draws them, the series ends done, and the editor keeps the new lines.
TEST_F(GrafTab, TheSeriesDrawsTheTablesTheEditorHeldAtItsStart) {
  const std::vector<std::string> text = Tables(12);
  Ed->Memo->SetLines(text);
  Caret(2, 12, 1);
  Click(Corvesta->EdTab().btShowCalculator);
  ASSERT_TRUE(FCalc && FCalc->isVisible());
  Corvesta->ShowPage("TabGraf");
  QApplication::processEvents();
  TTabGraf& T = Tab();
  T.edVertStep->SetText("20");
  TQtJobRunner& J = T.Jobs;
  auto curves = [] {
    std::string s;
    for (int32_t i = 1; i <= PLOTTER->GraphCount(); ++i) {
      const TOneGraph& G = *PLOTTER->Graph(i);
      s += IntStr(G.N) + ":";
      for (int32_t k = 1; k <= G.N; ++k) {
        char b[64];
        std::snprintf(b, sizeof b, " %.17g,%.17g", G.AX[k], G.AY[k]);
        s += b;
      }
      s += "\n";
    }
    return s;
  };
  std::vector<std::string> lines;
  J.ShowProgress = [&lines](const std::string& L) { lines.push_back(L); };
  PLOTTER->ClearAll();
  ProgramTest::Click(T.btNewGraf);
  J.Wait();
  ASSERT_EQ(PLOTTER->GraphCount(), 12) << mwtest::AllBoxes(*boxes);
  const std::string clean = curves();

  PLOTTER->ClearAll();
  Ed->Memo->SetLines(text);
  Caret(2, 12, 1);
  lines.clear();
  // held at its start, after its first curve
  J.ShowProgress = [&lines, &J](const std::string& L) {
    lines.push_back(L);
    if (lines.size() == 1 && J.Current()) J.Current()->SetPaused(true);
  };
  ProgramTest::Click(T.btNewGraf);
  ASSERT_TRUE(J.Busy());
  ProgramTest::Click(FCalc->Control("btAutoCorr"));
  ASSERT_EQ(Ed->Memo->LineCount(), static_cast<int>(text.size()) + 21) << mwtest::AllBoxes(*boxes);
  const std::vector<std::string> edited = Ed->Memo->Lines();
  J.Current()->SetPaused(false);
  J.Wait();
  J.ShowProgress = nullptr;
  EXPECT_EQ(curves(), clean) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(lines.back(), "New Graf: выполнено, предупреждений: 0"_cp);
  EXPECT_EQ(Ed->Memo->Lines(), edited);
}

// The series draws into the picture window as it is: one the user closed while the series ran
// stays closed and holds every table when opened again, no table takes the keyboard from the
// field the user types into on another tab, and the series ends done.
class GrafSeries : public GrafTab {
 protected:
  // A series of three tables held after its first, the picture window closed and "ab" typed into
  // the Project tab's base path; then the series' end waited for. The field typed into.
  platform::TEdit* SeriesWithThePictureClosed() {
    TTabGraf& T = TablesForASeries();
    TQtJobRunner& J = T.Jobs;
    J.ShowProgress = [this, &J](const std::string& L) {
      lines_.push_back(L);
      if (lines_.size() == 1 && J.Current()) J.Current()->SetPaused(true);
    };
    ProgramTest::Click(T.btNewGraf);
    EXPECT_TRUE(J.Busy());
    EXPECT_TRUE(FPict && FPict->isVisible());
    EXPECT_EQ(PLOTTER->GraphCount(), 1);
    if (!J.Busy() || !FPict) return nullptr;
    FPict->close();
    QApplication::processEvents();
    platform::TEdit* field = Corvesta->ProjTab().edBasePath;
    Corvesta->ShowPage("TabProj");
    focused::Click(field);
    focused::Key(field, Qt::Key_A, Qt::ControlModifier);
    focused::Keys(field, "ab");
    J.Current()->SetPaused(false);
    J.Wait();
    J.ShowProgress = nullptr;
    return field;
  }
  void ExpectTheUsersPlace(platform::TEdit* Field) {
    EXPECT_FALSE(FPict->isVisible());
    EXPECT_EQ(PLOTTER->GraphCount(), 3) << mwtest::AllBoxes(*boxes);
    EXPECT_TRUE(Corvesta->isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(Field));
    focused::KeyToWindow(Corvesta, Qt::Key_C);
    EXPECT_EQ(Field->Text(), "abc");
    ASSERT_FALSE(lines_.empty());
    EXPECT_EQ(lines_.back(), "New Graf: выполнено, предупреждений: 0"_cp);
  }
  std::vector<std::string> lines_;
};

TEST_F(GrafSeries, AClosedPictureWindowStaysClosed) {
  platform::TEdit* field = SeriesWithThePictureClosed();
  ASSERT_NE(field, nullptr);
  ExpectTheUsersPlace(field);
  // opened again from the picture tool: the three tables' curves where their values put them
  ShowPictTools();
  ASSERT_TRUE(FPicTool && FPicTool->isVisible());
  QWidget* show = FPicTool->Control("btShowPic");
  ASSERT_TRUE(show && show->isVisible());
  focused::Click(show, Qt::LeftButton, {}, show->rect().center());
  ASSERT_TRUE(QTest::qWaitFor([] { return FPict->isVisible(); }, 10000));
  ASSERT_EQ(PLOTTER->GraphCount(), 3);
  for (int32_t i = 1; i <= 3; ++i)
    EXPECT_DOUBLE_EQ(PLOTTER->Graph(i)->AY[1], 1 - 0.1 * (i - 1)) << "curve " << i;
  // (the tool, kept on top, closed so that the picture's pixels are the picture's)
  FPicTool->close();
  ASSERT_TRUE(QTest::qWaitFor([] { return !FPicTool->isVisible(); }, 10000));
  mwtest::Replayed(FPict);
  EXPECT_TRUE(mwtest::CurvesWhereValuesPutThem(mwtest::OnScreen(FPict), *PLOTTER));
}

// The same under a window manager, which hands a window shown anew the focus.
class WmGrafSeries : public GrafSeries {};

TEST_F(WmGrafSeries, NoTableTakesTheKeyboard) {
  if (!mwtest::OnXcb() || qgetenv("CORVESTA_WM").isEmpty())
    GTEST_SKIP() << "needs the xcb platform under a window manager (scripts/under-wm)";
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Corvesta, 30000));
  platform::TEdit* field = SeriesWithThePictureClosed();
  ASSERT_NE(field, nullptr);
  // (a manager that hands a new window the focus does so once it is mapped: looked at a second
  // later)
  QTest::qWait(1000);
  ExpectTheUsersPlace(field);
}

TEST_F(GrafTab, FieldsTheToolReadsScaleAndAnimation) {
  Corvesta->ShowPage("TabGraf");
  QApplication::processEvents();
  TTabGraf& T = Tab();
  ASSERT_NE(FPicTool, nullptr);
  TPicTool& Tool = FPicTool->Model;
  // the tool's host calls answer from the tab's fields
  EXPECT_EQ(Tool.MainGet("edkMi"), ".0010");
  EXPECT_EQ(Tool.MainGet("edkMa"), ".9990");
  EXPECT_EQ(Tool.MainGet("ed_tGIF"), "0.2");
  EXPECT_EQ(Tool.MainGet("cb_gif_2side"), "1");
  EXPECT_EQ(Tool.MainGet("cbMoveKind"), "Touch Segment");
  T.cb_gif_2side->SetChecked(false);
  EXPECT_EQ(Tool.MainGet("cb_gif_2side"), "0");
  T.memoGridX->SetLines({"-2.3", "-2.2"});
  EXPECT_EQ(Tool.MainGet("memoGridX"), "-2.3\r\n-2.2");
  Tool.MainSet({{"cbMoveKind", "Hit point"}, {"edAneG_IX", "12.5"}});
  EXPECT_EQ(T.cbMoveKind->Text(), "Hit point");
  EXPECT_EQ(T.edAneG_IX->Text(), "12.5");
  // the scale list: 4 decimals without the leading zero
  T.cbScale->SetText("0.001");
  T.cbScaleChange({});
  EXPECT_EQ(T.edkMi->Text(), ".0010");
  EXPECT_EQ(T.edkMa->Text(), ".9990");
  // the animation: a time that is not a number counts as 1 s; a negative one is refused
  T.ed_tGIF->SetText("abc");
  T.btStartGIF->SetDown(true);
  T.btStartGIFClick({});
  EXPECT_TRUE(FPict->GIFTimer.isActive());
  EXPECT_EQ(FPict->GIFTimer.interval(), 1000);
  T.btStartGIF->SetDown(false);
  T.btStartGIFClick({});
  EXPECT_FALSE(FPict->GIFTimer.isActive());
  T.ed_tGIF->SetText("-1");
  T.btStartGIF->SetDown(true);
  T.btStartGIFClick({});
  EXPECT_FALSE(FPict->GIFTimer.isActive());
  EXPECT_FALSE(T.btStartGIF->Down());
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Интервал анимации"_cp));
  // without a plotter graph: the grid's edit is refused word for word
  boxes->Clear();
  PLOTTER->ClearAll();
  T.gx_PicList->AddRows(1);
  T.ApplyRow(0, "gxPL_Act");
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "PLOTTER.OneG Not Assigned"));
}

// The move step in world units belongs to the current graph: making another graph current in
// the tool shows that graph's step at once, the value a retyped pixel step gives.
TEST_F(GrafTab, MoveStepFollowsTheCurrentGraph) {
  Corvesta->ShowPage("TabGraf");
  QApplication::processEvents();
  ASSERT_TRUE(PrepPictPlotter());
  ASSERT_NE(FPicTool, nullptr);
  // two graphs on their own Y scales, a thousand times apart; the last one made is current
  PLOTTER->NewGraph(TARe{0, 1, 2, 3}, TARe{0, 0, 0.5, 1}, 1, 0, "-K", "small", "x", "y", "", "a");
  PLOTTER->NewGraph(TARe{0, 1, 2, 3}, TARe{0, 0, 500, 1000}, 1, 0, "-K", "large", "x", "y", "", "b");
  PLOTTER->PlayOnce();
  QApplication::processEvents();
  TTabGraf& T = Tab();
  auto tool = [](const char* Name) {
    auto* B = qobject_cast<QAbstractButton*>(FPicTool->Control(Name));
    ASSERT_NE(B, nullptr) << Name;
    B->click();
    QApplication::processEvents();
  };
  auto retyped = [&T] {
    T.edMoveStepP->SetText("3");
    T.edMoveStepP->SetText("2");
    QApplication::processEvents();
    return T.edMoveStep->Text();
  };
  ASSERT_EQ(PLOTTER->CurPict()->Name, "large");
  const std::string large = retyped();
  tool("btKGraInc");  // past the last graph: the first
  ASSERT_EQ(PLOTTER->CurPict()->Name, "small");
  const std::string small = T.edMoveStep->Text();
  EXPECT_NE(large, small);
  EXPECT_EQ(retyped(), small);
  EXPECT_EQ(T.edMoveStepP->Text(), "2");
  tool("btKGraDec");  // before the first: the last
  ASSERT_EQ(PLOTTER->CurPict()->Name, "large");
  EXPECT_EQ(T.edMoveStep->Text(), large);
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
}

TEST_F(GrafTab, TablePlottingRefusals) {
  std::vector<std::string> L = Tables();
  L.push_back("6301.5 0.5");  // line 61: a table of one line
  Ed->Memo->SetLines(L);
  struct Case {
    int32_t Line, Char, ColX;
    std::string Message;
  };
  const Case cases[] = {
      {2, 12, 0, "Колонка X не выбрана!"_cp},
      {2, 12, 2, "Текущая колонка, которая определяет Y совпадает с колонкой X!"_cp},
      {61, 9, 1, "Диапазон строк от 61 до 61 задан неверно!\r\nТекущая строка №61"_cp},
  };
  for (const Case& c : cases) {
    boxes->Clear();
    Caret(c.Line, c.Char, c.ColX);
    Corvesta->GrafTab().PlayGraphic();
    EXPECT_TRUE(mwtest::BoxShown(*boxes, c.Message)) << mwtest::AllBoxes(*boxes);
    EXPECT_EQ(PLOTTER->GraphCount(), 0);
  }
  boxes->Clear();
  Corvesta->GrafTab().PlayGraphic(TPlaySource::Other, "TLabel");
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "PlayGrafic - неизвестный Sender :TLabel"_cp));
}

// A Yunits cell typed with a unit no scale has ("km") + Enter: the replay warns "Y1 = YN" in a
// real modal box. The picture keeps being replayed while the box is open (its blink timer, its
// repaints) and after it: the warning they raise again for the same graph is logged, neither a
// second box over the first nor a repeat question after it.
TEST_F(GrafTab, AWarningOfTheReplayUnderItsOpenBoxRaisesNoSecondBox) {
  Ed->Memo->SetLines(Tables());
  Caret(2, 12, 1);
  Corvesta->EdTab().pmedGr->trigger();
  QApplication::processEvents();
  ASSERT_EQ(PLOTTER->GraphCount(), 1) << mwtest::AllBoxes(*boxes);
  // the picture's blink timer on, as when a user clicked it
  ASSERT_TRUE(focused::Activate(FPict));
  ASSERT_TRUE(QTest::qWaitFor([] { return FPict->State().BlinkTimerOn; }, 30000))
      << "the picture's blink timer is off";
  Corvesta->ShowPage("TabGraf");
  Corvesta->activateWindow();
  QApplication::processEvents();
  TTabGraf& T = Tab();
  ASSERT_EQ(T.gx_PicList->RowCount(), 1);
  // real boxes; each recorded with the number of boxes open under it, answered after a while
  struct TSeen {
    std::string text;
    int depth;
  };
  std::vector<TSeen> seen;
  int open = 0;
  platform::MsgBoxHandler scripted = platform::SetMsgBoxHandler({});
  platform::InstallQtMsgBoxes();
  platform::MsgBoxHandler qt = platform::SetMsgBoxHandler({});
  platform::SetMsgBoxHandler([&](const std::string& t, const std::string& c, platform::MsgButtons b) {
    seen.push_back({t, open});
    // (a runaway of boxes is answered at once, so that the test ends)
    if (seen.size() > 40) return b == platform::MsgButtons::YesNo ? platform::MsgResult::Yes
                                                                 : platform::MsgResult::Ok;
    ++open;
    const platform::MsgResult r = qt(t, c, b);
    --open;
    return r;
  });
  platform::MsgResult answer = platform::MsgResult::No;
  QTimer answering;
  answering.setInterval(400);  // a user reads the box first; the picture replays meanwhile
  QObject::connect(&answering, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    QAbstractButton* B = box->button(QMessageBox::Ok);
    if (!B) B = box->button(answer == platform::MsgResult::Yes ? QMessageBox::Yes : QMessageBox::No);
    if (B) B->click();
  });
  answering.start();
  const int col = Col("gxPL_YUnits");
  T.gx_PicList->EditCell(col, 0, gx::W("km"));
  focused::Key(T.gx_PicList->Editor(), Qt::Key_Return);
  // the warning's box, answered; then the replays go on a while
  EXPECT_TRUE(QTest::qWaitFor([&] { return !seen.empty() && open == 0; }, 30000))
      << seen.size() << " boxes seen, " << open << " open";
  QTest::qWait(2000);
  answer = platform::MsgResult::Yes;
  QTest::qWait(1500);
  const size_t afterYes = seen.size();
  QTest::qWait(1000);
  answering.stop();
  for (int i = 0; i < 40 && QApplication::activeModalWidget(); ++i) {
    QApplication::activeModalWidget()->close();
    QApplication::processEvents();
  }
  platform::SetMsgBoxHandler(scripted);
  std::string log;
  for (const TSeen& s : seen) log += "[" + std::to_string(s.depth) + "] " + s.text.substr(0, 60) + "\n";
  const std::string warning = "Graf.WINDOW(6301.000,6301.130:0,0)\r\nY1 = YN !!!";
  ASSERT_EQ(seen.size(), 1u) << log;
  EXPECT_EQ(seen[0].text, warning) << log;
  EXPECT_EQ(seen[0].depth, 0) << log;
  EXPECT_EQ(seen.size(), afterYes) << log;
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Both unit cells of the one graph typed with a unit no scale has ("km"): each flat window is
// boxed once. The X cell corrected, the Y warning's text carries the X range now drawn, but the
// replay knows the cause by its graph, axis and kind: it is logged, not boxed again. Clicks and
// moves into the picture while the Y cell stays bad map through the flat window: logged, neither
// a box nor the repeat question. The X cause back is boxed again, and only it.
TEST_F(GrafTab, CorrectingOneOfAGraphsTwoBadCellsBoxesNothingForTheOther) {
  Ed->Memo->SetLines(Tables());
  Caret(2, 12, 1);
  Corvesta->EdTab().pmedGr->trigger();
  QApplication::processEvents();
  ASSERT_EQ(PLOTTER->GraphCount(), 1) << mwtest::AllBoxes(*boxes);
  // the picture's blink timer on, as when a user clicked it
  ASSERT_TRUE(focused::Activate(FPict));
  ASSERT_TRUE(QTest::qWaitFor([] { return FPict->State().BlinkTimerOn; }, 30000))
      << "the picture's blink timer is off";
  Corvesta->ShowPage("TabGraf");
  Corvesta->activateWindow();
  QApplication::processEvents();
  TTabGraf& T = Tab();
  std::vector<std::string> logged;
  const auto wasLog = Plotting().Log;
  Plotting().Log = [&](const std::string& t) {
    logged.push_back(t);
    WARNLogged(t);
  };
  auto Type = [&](const char* Name, const std::string& Text) {
    T.gx_PicList->EditCell(Col(Name), 0, gx::W(Text));
    focused::Key(T.gx_PicList->Editor(), Qt::Key_Return);
    QApplication::processEvents();
  };
  auto Count = [](const std::vector<std::string>& L, const std::string& Part) {
    return std::count_if(L.begin(), L.end(),
                         [&](const std::string& s) { return s.find(Part) != std::string::npos; });
  };
  auto Boxed = [&](const std::string& Part) {
    std::vector<std::string> L;
    for (const auto& b : boxes->Shown()) L.push_back(b.text);
    return Count(L, Part);
  };
  const std::string x0 = Cell("gxPL_XUnits", 0), y0 = Cell("gxPL_YUnits", 0);
  boxes->Clear();
  Type("gxPL_XUnits", "km");
  Type("gxPL_YUnits", "km");
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Boxed("X1 = XN") >= 1 && Boxed("Y1 = YN") >= 1; }, 30000))
      << mwtest::AllBoxes(*boxes);
  mwtest::Replayed(FPict, 2);  // (the replays after them box neither again)
  EXPECT_EQ(Boxed("X1 = XN"), 1) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(Boxed("Y1 = YN"), 1) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(boxes->Shown().size(), 2u) << mwtest::AllBoxes(*boxes);

  boxes->Clear();
  logged.clear();
  Type("gxPL_XUnits", x0);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Count(logged, "Graf.WINDOW(6301.000,6301.130:0,0)\r\nY1 = YN") > 1; }, 30000))
      << logged.size() << " lines logged";
  mwtest::Shot("graf-one-of-two-corrected-" + std::to_string(FPict->screen()->size().width()));
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
  EXPECT_GT(Count(logged, "Graf.WINDOW(6301.000,6301.130:0,0)\r\nY1 = YN"), 1);
  EXPECT_EQ(Count(logged, "X1 = XN"), 0);

  logged.clear();
  const QPoint Mid(FPict->width() / 2, FPict->height() / 2);
  for (const QPoint& At : {Mid, Mid / 2, Mid + Mid / 2}) {
    focused::Move(FPict, At);
    focused::Click(FPict, Qt::LeftButton, {}, At);
    QTest::qWait(150);
  }
  mwtest::Replayed(FPict);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Count(logged, "Y1 = YN") > 1; }, 30000))
      << logged.size() << " lines logged";
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
  EXPECT_GT(Count(logged, "Y1 = YN"), 1);

  Type("gxPL_XUnits", "km");
  EXPECT_TRUE(QTest::qWaitFor([&] { return Boxed("X1 = XN") >= 1; }, 30000))
      << mwtest::AllBoxes(*boxes);
  mwtest::Replayed(FPict, 2);  // (the replays after it box nothing more)
  EXPECT_EQ(Boxed("X1 = XN"), 1) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(boxes->Shown().size(), 1u) << mwtest::AllBoxes(*boxes);
  Type("gxPL_XUnits", x0);
  Type("gxPL_YUnits", y0);
  QTest::qWait(300);
  Plotting().Log = wasLog;
}

}  // namespace
