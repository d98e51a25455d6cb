// The Unno tab's thirteen column-group buttons on the demo quest "pair", pressed and released as
// a user does: a group's columns show with its numbers while its button is down (the bisector
// and field groups once their job has measured the rows), stay over refills, read whole in their
// cells, and hide when it comes up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QScrollBar>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/AppLinks.h"
#include "app/cvApp.h"
#include "app/qt/QtJobRunner.h"
#include "foundation/cvStr.h"
#include "foundation/cvTunes.h"
#include "grid/qt/cvGxForm.h"
#include "grid/qt/cvGxGrid.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabProj.h"
#include "mainwindow/TabUnno.h"
#include "mainwindow/support/ProgramEnv.h"
#include "platform/qt/FormControls.h"
#include "support/FocusedInput.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnnoTable.h"

namespace {

using mwtest::ProgramTest;

class UnnoGroups : public ProgramTest {
 protected:
  TTabUnno& Tab() { return Corvesta->UnnoTab(); }
  platform::TSpeedButton* Button(TUnnoSwitch S) {
    return Corvesta->Registry.As<platform::TSpeedButton>(UnnoButton(S).Control);
  }
  // A click on the button, and the job it starts waited for.
  void Press(TUnnoSwitch S) {
    platform::TSpeedButton* b = Button(S);
    focused::Click(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2));
    QApplication::processEvents();
    Tab().Jobs.Wait();
    QApplication::processEvents();
  }
  // The table filled again as a user gets it: another tab, then back.
  void Refill() {
    Corvesta->ShowPage("TabProj");
    Corvesta->ShowPage("TabUnno");
    QApplication::processEvents();
  }
  std::string Cell(const char* Col, int Row) {
    return Tab().ngUnno->CellAt(UnnoColumnIndex(Col), Row)->GetAsText();
  }
  bool Visible(const char* Col) { return Tab().ngUnno->ColumnByName(Col)->Visible(); }
  // The group's columns not in the state On ("" when all are).
  std::string NotInState(TUnnoSwitch S, bool On) {
    std::string r;
    for (const char* c : UnnoButton(S).Columns)
      if (Visible(c) != On) r += std::string(c) + " ";
    return r;
  }
  // The group's shown cells whose text is wider than its column (drawn 2 pixels in at each side).
  std::string CutCells(TUnnoSwitch S) {
    std::string r;
    for (const char* n : UnnoButton(S).Columns) {
      const TGxCustomColumn* c = Tab().ngUnno->ColumnByName(n);
      if (!c->Visible()) continue;
      const QFontMetrics fm(GxQFont(c->Font()));
      for (int row = 0; row < Tab().ngUnno->RowCount(); ++row) {
        const std::string t = Cell(n, row);
        if (fm.horizontalAdvance(QString::fromStdString(t)) + 4 > c->Width())
          r += std::string(n) + "[" + std::to_string(row) + "] <" + t + "> in " +
               std::to_string(c->Width()) + " px; ";
      }
    }
    return r;
  }
  // Row R's texts of the group's columns.
  std::vector<std::string> RowCells(TUnnoSwitch S, int R) {
    std::vector<std::string> r;
    for (const char* c : UnnoButton(S).Columns) r.push_back(std::string(c) + "=" + TrimSp(Cell(c, R)));
    return r;
  }
  void Shot(const std::string& Name, const char* Column) {
    const char* d = std::getenv("CORVESTA_SHOTS");
    if (!d) return;
    // the column in view: row 1's cell chosen
    Tab().ngUnno->SelectCell(UnnoColumnIndex(Column), 1, 0);
    QApplication::processEvents();
    QTest::qWait(30);
    const QString file = QString(d) + "/" + QString::fromStdString(Name);
    // under a window manager the screen, frames and other windows included
    QScreen* screen = QGuiApplication::primaryScreen();
    if (std::getenv("CORVESTA_WM") && screen) screen->grabWindow(0).save(file);
    else Corvesta->grab().toImage().save(file);
  }
};

// "b", "b9" and "B", each pressed and released in turn: when its job has ended the button is
// down, its columns show with row 1's numbers, and the numbers read whole; a refill and another
// group's fill keep them; released, they hide and the key is cleared.
TEST_F(UnnoGroups, BisectorAndFieldGroupsShowTheirColumnsAfterTheirJob) {
  RunQuest("pair");
  ASSERT_EQ(LUNNO->Count(), 6) << mwtest::AllBoxes(*boxes);
  Corvesta->ShowPage("TabUnno");
  TTabUnno& T = Tab();
  ASSERT_EQ(T.ngUnno->RowCount(), 6);
  struct TCase {
    TUnnoSwitch S;
    const char* Shot;
    // a cell of row 1 that a measured profile gives a value other than 0
    const char* Nonzero;
  };
  for (const TCase& k : {TCase{US_b, "unno_b.png", "GxUbiRIR"}, TCase{US_b9, "unno_b9.png", "GxUbi5"},
                         TCase{US_B, "unno_B.png", "GxUivB5"}}) {
    const char* key = UnnoButton(k.S).Key;
    ASSERT_EQ(NotInState(k.S, false), "") << key << " hidden before";
    Press(k.S);
    ASSERT_TRUE(Button(k.S)->Down()) << key << mwtest::AllBoxes(*boxes);
    EXPECT_TRUE(App->TunCommon->Flag(key)) << key;
    EXPECT_EQ(NotInState(k.S, true), "") << key << " shown";
    const std::vector<std::string> row1 = RowCells(k.S, 1);
    for (const std::string& c : row1) {
      const std::string v = c.substr(c.find('=') + 1);
      double x = 0;
      EXPECT_TRUE(!v.empty() && UnnoNumber(v, x) && std::isfinite(x)) << key << " " << c;
    }
    EXPECT_NE(ValRealOr0(Cell(k.Nonzero, 1)), 0.0) << key << " " << Cell(k.Nonzero, 1);
    EXPECT_EQ(CutCells(k.S), "") << key;
    Shot(k.Shot, UnnoButton(k.S).Columns.front());
    // a refill, and another group's fill (W pressed and released): the columns and numbers stay
    Refill();
    EXPECT_EQ(NotInState(k.S, true), "") << key << " after a refill";
    EXPECT_EQ(RowCells(k.S, 1), row1) << key;
    Press(US_W);
    Press(US_W);
    EXPECT_EQ(NotInState(k.S, true), "") << key << " after W";
    EXPECT_EQ(RowCells(k.S, 1), row1) << key;
    EXPECT_EQ(CutCells(k.S), "") << key;
    // released: hidden, the key cleared, and a refill does not bring them back
    Press(k.S);
    EXPECT_FALSE(Button(k.S)->Down()) << key;
    EXPECT_FALSE(App->TunCommon->Flag(key)) << key;
    EXPECT_EQ(NotInState(k.S, false), "") << key << " released";
    Refill();
    EXPECT_EQ(NotInState(k.S, false), "") << key << " released, refilled";
  }
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
}

// Every group button, on a full-Stokes list ("pair") and on one of intensity only ("sun69"):
// pressed, its columns show (less the Stokes columns an intensity list hides) over two fills,
// and released they all hide.
TEST_F(UnnoGroups, EveryGroupShowsAndHidesItsColumns) {
  struct TList {
    const char* Quest;
    int32_t Profiles;
    bool IQUV;
  };
  for (const TList& l : {TList{"pair", 6, true}, TList{"sun69", 10, false}}) {
    LUNNO->Clear();  // the list of this quest alone
    RunQuest(l.Quest);
    ASSERT_EQ(LUNNO->Count(), l.Profiles) << mwtest::AllBoxes(*boxes);
    Corvesta->ShowPage("TabUnno");
    ASSERT_GT(Tab().ngUnno->RowCount(), 0) << l.Quest;
    std::array<bool, US_Count> on{};
    for (int s = 0; s < US_Count; ++s) {
      const auto S = static_cast<TUnnoSwitch>(s);
      const std::string what = std::string(l.Quest) + " " + UnnoButton(S).Control;
      if (Button(S)->Down()) Press(S);  // a restored group starts up
      ASSERT_FALSE(Button(S)->Down()) << what;
      EXPECT_EQ(NotInState(S, false), "") << what << " up";
      Press(S);
      ASSERT_TRUE(Button(S)->Down()) << what << mwtest::AllBoxes(*boxes);
      on = {};
      on[static_cast<size_t>(S)] = true;
      // the columns an intensity list hides
      std::vector<int> hidden;
      for (const auto& [c, v] : UnnoIQUVColumns(l.IQUV, on))
        if (!v) hidden.push_back(c);
      for (int fill = 0; fill < 2; ++fill) {
        for (const char* c : UnnoButton(S).Columns) {
          const bool want =
              std::find(hidden.begin(), hidden.end(), UnnoColumnIndex(c)) == hidden.end();
          EXPECT_EQ(Visible(c), want) << what << " " << c << " fill " << fill;
        }
        EXPECT_EQ(CutCells(S), "") << what << " fill " << fill;
        Refill();
      }
      Press(S);
      EXPECT_FALSE(Button(S)->Down()) << what;
      EXPECT_EQ(NotInState(S, false), "") << what << " released";
    }
  }
}

// W with a slit from the line's centre (0 to 100 mA) measures pair's half profiles in their stored
// form, its half doubled, as the slit -100 to 100 does, after the "b" and "==" jobs that spread
// working copies and move their arrays back.
TEST_F(UnnoGroups, SlitFromTheCentreMeasuresTheStoredHalfAfterEveryJob) {
  RunQuest("pair");
  ASSERT_EQ(LUNNO->Count(), 6) << mwtest::AllBoxes(*boxes);
  Corvesta->ShowPage("TabUnno");
  auto slit = [&](const char* Min, const char* Max) {
    for (auto [name, text] : {std::pair{"edSplitMin", Min}, std::pair{"edSplitMax", Max}}) {
      auto* e = Corvesta->Registry.As<platform::TEdit>(name);
      e->selectAll();
      focused::Keys(e, QString::fromLatin1(text));
    }
    Refill();
    return ValRealOr0(Cell("GxUwI", 1));
  };
  // "b" first: its job spreads the profiles before any fill of the table has
  Press(US_b);
  Press(US_W);
  const double both = slit("-100", "100");
  ASSERT_GT(both, 50.0) << Cell("GxUwI", 1);
  EXPECT_NEAR(slit("0", "100"), both, 1e-3) << "after b";
  Press(US_b);
  EXPECT_NEAR(slit("0", "100"), both, 1e-3) << "b released";
  focused::Click(Corvesta->Registry.Widget("btUNSpreadAll"), Qt::LeftButton);
  QApplication::processEvents();
  Tab().Jobs.Wait();
  QApplication::processEvents();
  EXPECT_NEAR(slit("0", "100"), both, 1e-3) << "after ==";
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
}

// The slit fields' limits given to the rows with the "W" beside them: for each pair of limits
// (a 0 among them; swapped ones, which W takes as the fill does: 100 / -100 as -100 / 100;
// wavelengths, a red one beyond a row's LAMB making both wavelengths there, as the fill takes
// them) every row's wI, wV, wQ, wU read as the fields give them on rows without limits, on pair
// and with sun69 appended (pair's rows keep their limits); a 0 typed into the wL1 cell measures
// as the fields' 0; a slit or a cell that is no number is refused by name.
TEST_F(UnnoGroups, RowLimitsMeasureAsTheSlitFields) {
  auto click = [](QWidget* W) {
    focused::Click(W, Qt::LeftButton, {}, QPoint(5, W->height() / 2));
    QApplication::processEvents();
  };
  Corvesta->ShowPage("TabProj");
  if (!Corvesta->ProjTab().cbAppendRes->Checked()) click(Corvesta->ProjTab().cbAppendRes);
  RunQuest("pair");
  ASSERT_EQ(LUNNO->Count(), 6) << mwtest::AllBoxes(*boxes);
  Corvesta->ShowPage("TabUnno");
  TTabUnno& T = Tab();
  if (T.btngUNNOPages->Down()) click(T.btngUNNOPages);  // every row
  Press(US_W);
  auto type = [&](const char* Min, const char* Max) {
    for (auto [e, text] : {std::pair{T.edSplitMin, Min}, std::pair{T.edSplitMax, Max}}) {
      e->selectAll();
      focused::Keys(e, QString::fromLatin1(text));
      // a typed limit shows whole
      EXPECT_TRUE(platform::CutText(e).isEmpty()) << text << " cut in " << e->width() << " pixels";
    }
  };
  auto widths = [&](int From, int To) {
    std::vector<std::string> w;
    for (int r = From; r < To; ++r)
      for (const char* c : {"GxUwI", "GxUwV", "GxUwQ", "GxUwU"}) w.push_back(Cell(c, r));
    return w;
  };
  // the rows' limits from the fields by the "W" beside them
  auto setRows = [&](const char* Min, const char* Max) {
    type(Min, Max);
    click(T.btUNsetWL);
    EXPECT_EQ(T.edSplitMin->Text() + T.edSplitMax->Text(), "");
  };
  const std::pair<const char*, const char*> lims[] = {
      {"-100", "100"}, {"0", "100"}, {"40", "100"}, {"0", "150"},
      {"-100", "0"},   {"100", "-100"}, {"150", "40"},
      {"6301.4012", "6301.6012"}, {"6301.6012", "6301.4012"}, {"0", "6301.6012"}};
  std::vector<std::vector<std::string>> byFields;
  auto check = [&](const std::string& What) {
    const int n = T.ngUnno->RowCount();
    byFields.clear();
    for (auto [mn, mx] : lims) {
      setRows("0", "0");
      type(mn, mx);
      Refill();
      byFields.push_back(widths(0, n));
      ASSERT_GT(ValRealOr0(byFields.back()[0]), 10) << What << " " << mn << " " << mx;
      const bool shot = What == "pair" && std::string(mn) == "6301.4012";
      if (shot) Shot("unno_slit_typed.png", "GxUwI");
      setRows(mn, mx);
      if (shot) Shot("unno_slit_after_W.png", "GxUwI");
      ASSERT_EQ(T.ngUnno->RowCount(), n);
      EXPECT_EQ(widths(0, n), byFields.back()) << What << ", limits " << mn << " " << mx;
    }
    EXPECT_EQ(byFields[5], byFields[0]) << What << ": the fields 100 / -100 as -100 / 100";
    // pair's first row (FE6301): the window 100 mA about its LAMB typed as wavelengths
    EXPECT_EQ(byFields[7][0], byFields[0][0]) << What;
    EXPECT_EQ(byFields[8], byFields[7]) << What << ": swapped wavelengths";
  };
  check("pair");
  // pair's rows keep their limits 0 .. 100 when sun69 is appended; then every row as above
  setRows("0", "100");
  RunQuest("sun69");
  ASSERT_EQ(LUNNO->Count(), 16) << mwtest::AllBoxes(*boxes);
  Corvesta->ShowPage("TabUnno");
  ASSERT_EQ(T.ngUnno->RowCount(), 16);
  EXPECT_EQ(widths(0, 6), byFields[1]) << "pair's rows after sun69";
  check("pair and sun69");
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
  // the wL1 cell: 0 typed into it, wL2 100, measures as the fields' 0 .. 100
  setRows("-100", "100");
  auto edit = [&](const char* Col, int Row, const char* Text) {
    T.ngUnno->EditCell(UnnoColumnIndex(Col), Row, gx::W(Text));
    focused::Key(T.ngUnno->Editor(), Qt::Key_Return);
    QApplication::processEvents();
  };
  for (int r = 0; r < 16; ++r) edit("GxUwL1", r, "0");
  Refill();
  EXPECT_EQ(Cell("GxUwL1", 3), "0");
  EXPECT_EQ(widths(0, 16), byFields[1]) << "wL1 typed 0";
  // no number: a box naming the field and the text, the limits as they were
  edit("GxUwL1", 3, "nan");
  type("nan", "100");
  click(T.btUNsetWL);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "\"wL1\" <nan>")) << mwtest::AllBoxes(*boxes);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "\"slit\" <nan>")) << mwtest::AllBoxes(*boxes);
  boxes->Clear();
  type("", "");
  Refill();
  EXPECT_EQ(widths(0, 16), byFields[1]) << "after the refusals";
}

// The wL1 and wL2 cells typed as a user does (a click, the text, Enter) read a limit as the slit
// fields and the "W" beside them do: a blue limit with or without its minus sign, one limit typed
// alone beside the other's; on pair's row 2 each pair of limits reads the wI, wV, wQ, wU of the
// same limits in the fields. A text that is no number is refused by name, the limits kept.
TEST_F(UnnoGroups, LimitCellsReadAsTheSlitFields) {
  RunQuest("pair");
  ASSERT_EQ(LUNNO->Count(), 6) << mwtest::AllBoxes(*boxes);
  Corvesta->ShowPage("TabUnno");
  TTabUnno& T = Tab();
  Press(US_W);
  // the slit fields clicked, their texts selected and typed over (erased when Min, Max are "")
  auto fields = [&](const char* Min, const char* Max) {
    for (auto [e, text] : {std::pair{T.edSplitMin, Min}, std::pair{T.edSplitMax, Max}}) {
      focused::Click(e, Qt::LeftButton);
      e->selectAll();
      focused::Key(e, Qt::Key_Backspace);
      focused::Keys(e, QString::fromLatin1(text));
      EXPECT_EQ(e->Text(), text);
    }
    Refill();
  };
  auto widths = [&](int Row) {
    std::vector<std::string> w;
    for (const char* c : {"GxUwI", "GxUwV", "GxUwQ", "GxUwU"}) w.push_back(TrimSp(Cell(c, Row)));
    return w;
  };
  auto type = [&](const char* Col, int Row, const char* Text) {
    TFormCvGrid* g = T.ngUnno;
    g->SelectCell(UnnoColumnIndex(Col), Row, 0);  // scrolled into view
    QApplication::processEvents();
    const TGxRect r = g->GetCellRect(UnnoColumnIndex(Col), Row);
    focused::Click(g->viewport(), Qt::LeftButton, {},
                      QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    QApplication::processEvents();
    QWidget* to = g->Editing() ? static_cast<QWidget*>(g->Editor()) : g;
    if (g->Editing()) g->Editor()->selectAll();
    focused::Keys(to, QString::fromLatin1(Text));
    focused::Key(g->Editing() ? static_cast<QWidget*>(g->Editor()) : g, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(TrimSp(Cell(Col, Row)), Text) << "typed into " << Col;
  };
  struct TLim {
    const char *Min, *Max;  // in the fields
    const char *L1, *L2;    // typed into the cells (nullptr: left as it is)
  };
  const TLim lims[] = {{"-100", "100", "-100", "100"}, {"-40", "100", "-40", nullptr},
                       {"40", "100", "40", nullptr},   {"-40", "150", nullptr, "150"},
                       {"0", "150", "0", nullptr},     {"-100", "100", "100", "100"}};
  for (const TLim& l : lims) {
    fields(l.Min, l.Max);
    const std::vector<std::string> want = widths(1);
    ASSERT_GT(ValRealOr0(want[0]), 10) << l.Min << " " << l.Max;
    fields("", "");
    if (l.L1) type("GxUwL1", 1, l.L1);
    if (l.L2) type("GxUwL2", 1, l.L2);
    Refill();
    EXPECT_EQ(widths(1), want) << "cells " << (l.L1 ? l.L1 : "-") << " " << (l.L2 ? l.L2 : "-")
                               << " against the fields " << l.Min << " " << l.Max;
  }
  EXPECT_EQ(TrimSp(Cell("GxUwI", 1)), "116.1810796");
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
  // no number: a box naming the cell and the text, the limits as they were
  const std::vector<std::string> kept = widths(1);
  for (const char* bad : {"nan", "inf", "1e400", "abc"}) {
    type("GxUwL1", 1, bad);
    Refill();
    EXPECT_TRUE(mwtest::BoxShown(*boxes, std::string("\"wL1\" <") + bad + ">"))
        << bad << mwtest::AllBoxes(*boxes);
    EXPECT_EQ(widths(1), kept) << bad;
    boxes->Clear();
  }
}

// Every group pressed on pair's six rows (the b, b9 and B jobs measure them), then with Append on
// RUN sun69, RUN pair again and Load DC of its result file: a row whose profile the jobs have not
// measured reads blank in every column of b, b9 and B (they read 0.000000, measured-looking), and
// every other column of the grid reads as the measured row of the same combination.
TEST_F(UnnoGroups, RowsAddedAfterTheJobsAreBlankInTheJobsColumns) {
  auto click = [](QWidget* W) {
    focused::Click(W, Qt::LeftButton, {}, QPoint(5, W->height() / 2));
    QApplication::processEvents();
  };
  Corvesta->ShowPage("TabProj");
  TTabProj& P = Corvesta->ProjTab();
  if (!P.cbAppendRes->Checked()) click(P.cbAppendRes);
  RunQuest("pair");
  ASSERT_EQ(LUNNO->Count(), 6) << mwtest::AllBoxes(*boxes);
  Corvesta->ShowPage("TabUnno");
  TTabUnno& T = Tab();
  if (T.btngUNNOPages->Down()) click(T.btngUNNOPages);  // every row
  for (int s = 0; s < US_Count; ++s)
    if (!Button(static_cast<TUnnoSwitch>(s))->Down()) Press(static_cast<TUnnoSwitch>(s));
  ASSERT_EQ(T.ngUnno->RowCount(), 6);
  std::vector<const TUNNO*> measured;
  for (int32_t i = 0; i < LUNNO->Count(); ++i) measured.push_back(LUNNO->Items(i));
  TFormCvGrid& g = *T.ngUnno;
  const int cols = g.Columns().ColumnCount();
  ASSERT_EQ(cols, kUnnoColumns);
  auto jobColumn = [](int C) {
    const TUnnoGroup k = UnnoColumn(C).Group;
    return k == UG_b || k == UG_b9 || k == UG_B;
  };
  // the measured rows by combination: every job column holds a number
  std::map<std::string, std::vector<std::string>> byK;
  auto key = [&](int R) { return Cell("GxUQuest", R) + "." + TrimSp(Cell("GxUKVari", R)); };
  for (int r = 0; r < 6; ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < cols; ++c) {
      row.push_back(TrimSp(g.CellAt(c, r)->GetAsText()));
      if (jobColumn(c)) {
        EXPECT_NE(row.back(), "") << UnnoColumn(c).Name << " row " << r;
      }
    }
    byK[key(r)] = row;
  }
  ASSERT_EQ(byK.size(), 6u);
  // Every row against the measured one of its combination (numbers within Tol relative: a loaded
  // profile holds the written digits).
  auto check = [&](const std::string& What, int Rows, double Tol) {
    ASSERT_EQ(g.RowCount(), Rows) << What << mwtest::AllBoxes(*boxes);
    int blankRows = 0;
    for (int r = 0; r < Rows; ++r) {
      const int32_t idx = static_cast<int32_t>(ValRealOr0(Cell("GxUIdx", r)));
      ASSERT_LT(idx, LUNNO->Count()) << What;
      const bool was = std::find(measured.begin(), measured.end(), LUNNO->Items(idx)) != measured.end();
      blankRows += !was;
      // another quest's row: its job columns alone
      const auto it = byK.find(key(r));
      const std::vector<std::string> none(static_cast<size_t>(cols));
      const auto& want = it == byK.end() ? none : it->second;
      for (int c = 0; c < cols; ++c) {
        const std::string t = TrimSp(g.CellAt(c, r)->GetAsText()), at = What + " row " +
            std::to_string(r) + " " + UnnoColumn(c).Name + " <" + t + ">";
        // the index moves; the slots' keys follow the quests listed (their captions change); the
        // spline flag tells whether a measure has built the splines yet
        if (c == UnnoColumnIndex("GxUIdx") || c == UnnoColumnIndex("GxUKSpl") ||
            UnnoIsParamColumn(UnnoColumn(c).Name))
          continue;
        if (jobColumn(c) && !was) {
          EXPECT_EQ(t, "") << at;
          continue;
        }
        if (it == byK.end()) continue;
        double x = 0, y = 0;
        if (t != want[static_cast<size_t>(c)] && UnnoNumber(t, x) &&
            UnnoNumber(want[static_cast<size_t>(c)], y)) {
          EXPECT_NEAR(x, y, Tol * std::max(1.0, std::fabs(y))) << at;
        } else {
          EXPECT_EQ(t, want[static_cast<size_t>(c)]) << at;
        }
      }
    }
    EXPECT_GT(blankRows, 0) << What;
  };
  // another quest appended, then pair run again (its six profiles replaced)
  RunQuest("sun69");
  ASSERT_EQ(LUNNO->Count(), 16) << mwtest::AllBoxes(*boxes);
  Corvesta->ShowPage("TabUnno");
  check("RUN sun69 with Append", 16, 0);
  if (const char* d = std::getenv("CORVESTA_SHOTS")) {
    // the jobs' columns in view (the other groups up a while; a job's button pressed again
    // would measure every row): pair's rows measured, sun69's blank
    auto others = [&] {
      for (int s = 0; s < US_Count; ++s)
        if (s != US_b && s != US_b9 && s != US_B) Press(static_cast<TUnnoSwitch>(s));
    };
    others();
    QTest::qWait(30);
    Corvesta->grab().toImage().save(QString(d) + "/unno_rows_after_jobs.png");
    others();
  }
  RunQuest("pair");
  ASSERT_EQ(LUNNO->Count(), 16) << mwtest::AllBoxes(*boxes);
  measured.clear();  // the measured profiles replaced (a new one may take a freed address)
  Corvesta->ShowPage("TabUnno");
  check("RUN pair again with Append", 16, 0);
  Corvesta->ShowPage("TabProj");
  click(P.btDC_Load2);
  Corvesta->ShowPage("TabUnno");
  check("Load DC with Append", LUNNO->Count(), 1e-5);
}

// "b" pressed while another job runs: the job is refused, the button comes up and the key is
// not kept; the columns stay hidden.
TEST_F(UnnoGroups, ARefusedBisectorJobLeavesTheButtonUp) {
  RunQuest("pair");
  ASSERT_EQ(LUNNO->Count(), 6) << mwtest::AllBoxes(*boxes);
  Corvesta->ShowPage("TabUnno");
  std::atomic<bool> go{false};
  ASSERT_TRUE(Tab().Jobs.Start(std::make_shared<TJob>("hold"), [&go](TJob&) {
    while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }));
  platform::TSpeedButton* b = Button(US_b);
  focused::Click(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2));
  QApplication::processEvents();
  EXPECT_FALSE(b->Down());
  EXPECT_FALSE(App->TunCommon->Flag("UnnoB"));
  EXPECT_EQ(NotInState(US_b, false), "");
  go = true;
  Tab().Jobs.Wait();
  QApplication::processEvents();
  EXPECT_EQ(NotInState(US_b, false), "");
}

}  // namespace
