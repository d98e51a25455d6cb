// The Data tab as a new user meets it: a table picked, a filter and a sort set in the grids,
// "Apply" writes the statement and runs it as a job, the Fe I pair in the result grid, "P" puts
// the result into the editor; the order clicks of the sort grid; the energy converter; a dump
// without a result warns.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <string>

#include "app/cvApp.h"
#include "foundation/cvLit.h"
#include "foundation/cvTunes.h"
#include "grid/qt/cvGxEdits.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabDB.h"
#include "mainwindow/TabEd.h"
#include "mainwindow/support/PictScreen.h"
#include "mainwindow/support/ProgramEnv.h"
#include "support/FocusedInput.h"

namespace {

using mwtest::ProgramTest;

class DataTab : public ProgramTest {
 protected:
  TTabDB& Tab() { return Corvesta->DBTab(); }
  void Pick(const std::string& Table) {
    TTabDB& T = Tab();
    int i = 0;
    while (i < T.ListDB->ItemCount() && T.ListDB->Item(i) != Table) ++i;
    ASSERT_LT(i, T.ListDB->ItemCount()) << Table;
    T.ListDB->setCurrentIndex(i);
    emit T.ListDB->activated(i);
    QApplication::processEvents();
    T.Jobs.Wait();
    QApplication::processEvents();
  }
  int Row(TFormCvGrid* G, const char* Col, const std::string& Text) {
    const int c = G->Columns().IndexOf(G->ColumnByName(Col));
    for (int r = 0; r < G->RowCount(); ++r)
      if (G->CellAt(c, r)->GetAsText() == Text) return r;
    return -1;
  }
  void Set(TFormCvGrid* G, const char* Col, int R, const std::string& Text) {
    G->CellAt(G->Columns().IndexOf(G->ColumnByName(Col)), R)->SetAsText(Text);
  }
  // A cell's centre in the grid's viewport, clicked (only a grid on screen takes a click).
  void ClickCell(TFormCvGrid* G, const char* Col, int R) {
    ASSERT_TRUE(G->isVisible()) << G->objectName().toStdString();
    const TGxRect c = G->GetCellRect(G->ColumnByName(Col)->Index(), R);
    focused::Click(G->viewport(), Qt::LeftButton, {},
                      QPoint((c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2));
    QApplication::processEvents();
  }
  // A list cell: clicked once (its editor opens), its list dropped, the item clicked, Enter.
  void ChooseItem(TFormCvGrid* G, const char* Col, int R, const std::string& Item) {
    ClickCell(G, Col, R);
    TGxComboBox* c = G->ComboEditor();
    ASSERT_TRUE(c && G->Editor() == c && c->isVisible()) << Col;
    int i = 0;
    while (i < static_cast<int>(c->Items.size()) && gx::ToUtf8(c->Items[i]) != Item) ++i;
    ASSERT_LT(i, static_cast<int>(c->Items.size())) << Item;
    focused::Press(c, Qt::LeftButton, {}, QPoint(5, c->height() / 2));
    ASSERT_TRUE(c->Dropped()) << Col;
    TGxPopupList* list = c->List();
    focused::Release(list, Qt::LeftButton, {}, QPoint(-5, -5));
    focused::Click(list, Qt::LeftButton, {}, list->EntryTextRect(i).center());
    EXPECT_EQ(c->text().toStdString(), Item);
    focused::Key(c, Qt::Key_Return);
    QApplication::processEvents();
  }
  // A text cell: clicked once (its editor opens), the text typed over, Enter.
  void TypeInto(TFormCvGrid* G, const char* Col, int R, const QString& Text) {
    ClickCell(G, Col, R);
    TGxCustomEdit* e = G->Editor();
    ASSERT_TRUE(e && e->isVisible()) << Col;
    e->selectAll();
    focused::Keys(e, Text);
    focused::Key(e, Qt::Key_Return);
    QApplication::processEvents();
  }
  std::string ResultColumn(const std::string& Field) {
    const TDBResult& r = Tab().Result();
    std::string s;
    for (size_t c = 0; c < r.Fields.size(); ++c)
      if (r.Fields[c] == Field)
        for (int row = 0; row < Tab().DBGrid->RowCount(); ++row)
          s += Tab().DBGrid->CellAt(static_cast<int>(c), row)->GetAsText() + " ";
    return s;
  }
};

TEST_F(DataTab, FilterSortRunAndDump) {
  Corvesta->resize(1400, 900);
  Corvesta->ShowPage("TabDB");
  QApplication::processEvents();
  TTabDB& T = Tab();
  // a dump before any query ran
  Click(T.btDataPrint);
  ASSERT_EQ(boxes->Shown().size(), 1u);
  EXPECT_EQ(boxes->Shown()[0].text, "Таблица ADOQuery не активна!"_cp);
  boxes->Clear();

  Pick("Lines_");
  ASSERT_EQ(T.MemoSQL->Lines(), std::vector<std::string>{"select * from Lines_"});
  EXPECT_EQ(App->TunCommon->Get("Data_ListDB"), "Lines_");
  ASSERT_TRUE(T.btAutoPlay->Down());
  ASSERT_TRUE(T.ResultOpen()) << mwtest::AllBoxes(*boxes);  // Auto Play is down: the table ran at once
  ASSERT_GT(T.ngDBSort->RowCount(), 5);
  EXPECT_EQ(T.ngDBSort->RowCount(), T.ngDBFilter->RowCount());

  // LAMB > 6000 and < 6400, sorted by LAMB
  const int fr = Row(T.ngDBFilter, "gxFDBFld", "LAMB");
  ASSERT_GE(fr, 0);
  T.ngDBFilter->CellAt(T.ngDBFilter->Columns().IndexOf(T.ngDBFilter->ColumnByName("gxFDBOnOff")), fr)
      ->SetAsBoolean(true);
  // the comparison lists hold the item's index: "", "=", "<>", ">", ">=", "<", "<="
  T.ngDBFilter->CellAt(T.ngDBFilter->Columns().IndexOf(T.ngDBFilter->ColumnByName("gxFDBOper1")), fr)
      ->SetAsInteger(3);
  Set(T.ngDBFilter, "gxFDBVal1", fr, "6000");
  T.ngDBFilter->CellAt(T.ngDBFilter->Columns().IndexOf(T.ngDBFilter->ColumnByName("gxFDBOper2")), fr)
      ->SetAsInteger(5);
  Set(T.ngDBFilter, "gxFDBVal2", fr, "6400");
  platform::TFormEventArgs e;
  e.Col = T.ngDBFilter->Columns().IndexOf(T.ngDBFilter->ColumnByName("gxFDBOnOff"));
  e.Row = fr;
  T.ngDBFilterAfterEdit(e);
  EXPECT_EQ(Row(T.ngDBFilter, "gxFDBFld", "LAMB"), 0);  // the switched-on row goes first

  const int sr = Row(T.ngDBSort, "gxSDBFld", "LAMB");
  ASSERT_GE(sr, 0);
  e.Col = T.ngDBSort->Columns().IndexOf(T.ngDBSort->ColumnByName("gxSDBOrd"));
  e.Row = sr;
  T.ngDBSortClick(e);
  EXPECT_EQ(Row(T.ngDBSort, "gxSDBFld", "LAMB"), 0);

  Click(T.btDBApply);
  T.Jobs.Wait();
  QApplication::processEvents();
  ASSERT_EQ(T.MemoSQL->Lines(),
            std::vector<std::string>{
                "select * from Lines_ where (LAMB > 6000) AND (LAMB < 6400) order by LAMB"});
  const std::string lin = ResultColumn("LIN6");
  EXPECT_NE(lin.find("FE6301"), std::string::npos) << lin;
  EXPECT_NE(lin.find("FE6302"), std::string::npos) << lin;
  EXPECT_LT(lin.find("FE6301"), lin.find("FE6302")) << lin;
  for (int r = 0; r < T.DBGrid->RowCount(); ++r) {
    const double x = std::stod(T.DBGrid->CellAt(
        static_cast<int>(std::find(T.Result().Fields.begin(), T.Result().Fields.end(), "LAMB") -
                         T.Result().Fields.begin()),
        r)->GetAsText());
    EXPECT_GT(x, 6000);
    EXPECT_LT(x, 6400);
  }

  // "P": the result into the editor under the statement's title
  Click(T.btDataPrint);
  const std::vector<std::string> ed = Corvesta->EdTab().MemoEd->Lines();
  ASSERT_GE(ed.size(), 3u);
  EXPECT_NE(ed[0].find(" LIN6"), std::string::npos) << ed[0];
  bool pair = false;
  for (const std::string& l : ed) pair = pair || l.find(" FE6302") != std::string::npos;
  EXPECT_TRUE(pair);

  // the converter: each field updates the other, a text that is no number changes nothing
  T.edEV->SetText("1");
  QApplication::processEvents();
  EXPECT_EQ(T.edSM_1->Text(), "8065.463");
  T.edSM_1->SetText("abc");
  QApplication::processEvents();
  EXPECT_EQ(T.edEV->Text(), "1");
}

// The grids take a condition and an order from the mouse and the keyboard: "On" clicked, the
// operators chosen from their lists, the values typed, "DESC" chosen; "Apply" runs the statement
// they make and the result holds the lines it selects, in that order.
TEST_F(DataTab, ConditionAndOrderEnteredInTheGrids) {
  Corvesta->resize(1400, 900);
  Corvesta->ShowPage("TabDB");
  QApplication::processEvents();
  TTabDB& T = Tab();
  ASSERT_FALSE(T.PanelSortFilt->isVisible());  // a new user opens the grids with ">>"
  Click(T.btSFTunes);
  ASSERT_TRUE(T.PanelSortFilt->isVisible());
  Pick("Lines_");
  ASSERT_TRUE(T.ResultOpen()) << mwtest::AllBoxes(*boxes);
  TFormCvGrid* F = T.ngDBFilter;
  const int fr = Row(F, "gxFDBFld", "LAMB");
  ASSERT_GT(fr, 0);
  ClickCell(F, "gxFDBOnOff", fr);
  ASSERT_EQ(Row(F, "gxFDBFld", "LAMB"), 0);  // the switched-on row goes first
  ChooseItem(F, "gxFDBOper1", 0, ">=");
  TypeInto(F, "gxFDBVal1", 0, "6301");
  ChooseItem(F, "gxFDBOper2", 0, "<");
  TypeInto(F, "gxFDBVal2", 0, "6303");
  TFormCvGrid* S = T.ngDBSort;
  ClickCell(S, "gxSDBOrd", Row(S, "gxSDBFld", "LAMB"));
  ASSERT_EQ(Row(S, "gxSDBFld", "LAMB"), 0);
  ChooseItem(S, "gxSDBDir", 0, "DESC");

  Click(T.btDBApply);
  T.Jobs.Wait();
  QApplication::processEvents();
  mwtest::Shot("datatab-condition");
  ASSERT_EQ(T.MemoSQL->Lines(),
            std::vector<std::string>{"select * from Lines_ where (LAMB >= 6301) AND (LAMB < 6303) "
                                     "order by LAMB DESC"});
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
  const std::string lin = ResultColumn("LIN6");
  ASSERT_NE(lin.find("FE6301"), std::string::npos) << lin;
  ASSERT_NE(lin.find("FE6302"), std::string::npos) << lin;
  EXPECT_LT(lin.find("FE6302"), lin.find("FE6301")) << lin;
  EXPECT_EQ(T.DBGrid->RowCount(), 2) << lin;
}

// The sort-and-filter panel: hidden by "<<" (the setting removed), shown again (">>").
TEST_F(DataTab, SortFilterPanelToggles) {
  Corvesta->ShowPage("TabDB");
  TTabDB& T = Tab();
  App->TunCommon->Set("Data_SFTunesDown", "1");
  T.RestoreDBTunes();
  EXPECT_TRUE(T.PanelSortFilt->isVisibleTo(T.Sheet()));
  Click(T.btSFTunes);
  EXPECT_FALSE(T.btSFTunes->Down());
  EXPECT_FALSE(T.PanelSortFilt->isVisibleTo(T.Sheet()));
  EXPECT_EQ(T.btSFTunes->Caption(), ">>");
  EXPECT_EQ(App->TunCommon->Get("Data_SFTunesDown"), "");
  Click(T.btSFTunes);
  EXPECT_TRUE(T.PanelSortFilt->isVisibleTo(T.Sheet()));
  EXPECT_EQ(App->TunCommon->Get("Data_SFTunesDown"), "1");
}

}  // namespace

// ---- typed table names: the name typed whole into the table list and Enter opens that table;
// no key before it opens a table of its own

namespace {

TEST_F(DataTab, TableNameTypedWholeOpensThatTable) {
  Corvesta->resize(1400, 900);
  Corvesta->ShowPage("TabDB");
  QApplication::processEvents();
  TTabDB& T = Tab();
  QLineEdit* e = T.ListDB->lineEdit();
  ASSERT_NE(e, nullptr);
  T.ListDB->setFocus();
  e->selectAll();
  focused::Keys(e, "Quests");
  QApplication::processEvents();
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(T.ListDB->Text(), "Quests");
  focused::Key(e, Qt::Key_Return);
  QApplication::processEvents();
  T.Jobs.Wait();
  QApplication::processEvents();
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(T.ListDB->Text(), "Quests");
  EXPECT_EQ(T.MemoSQL->Lines(), std::vector<std::string>{"select * from Quests"});
  EXPECT_EQ(App->TunCommon->Get("Data_ListDB"), "Quests");
  EXPECT_TRUE(T.ResultOpen()) << mwtest::AllBoxes(*boxes);
  EXPECT_GT(T.ngDBSort->RowCount(), 1);
  // a name the database lacks is reported once, on Enter
  e->selectAll();
  focused::Keys(e, "Nosuch");
  QApplication::processEvents();
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
  focused::Key(e, Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_EQ(boxes->Shown().size(), 1u) << mwtest::AllBoxes(*boxes);
  EXPECT_NE(boxes->Shown()[0].text.find("<Nosuch>"), std::string::npos) << mwtest::AllBoxes(*boxes);
}

}  // namespace

// ---- operators typed into the filter grid's list cells: the cell takes the operator typed whole
// (">=" gave "=", the last key's item), or keeps its own when the text is none

namespace {

TEST_F(DataTab, OperatorsTypedIntoTheListCellsAreTaken) {
  Corvesta->resize(1400, 900);
  Corvesta->ShowPage("TabDB");
  QApplication::processEvents();
  TTabDB& T = Tab();
  Click(T.btSFTunes);
  ASSERT_TRUE(T.PanelSortFilt->isVisible());
  Pick("Lines_");
  ASSERT_TRUE(T.ResultOpen()) << mwtest::AllBoxes(*boxes);
  auto lambs = [&] {  // the LAMB column of the result grid
    const auto& f = T.Result().Fields;
    const int c = static_cast<int>(std::find(f.begin(), f.end(), "LAMB") - f.begin());
    std::vector<double> v;
    for (int r = 0; c < static_cast<int>(f.size()) && r < T.DBGrid->RowCount(); ++r)
      v.push_back(std::stod(T.DBGrid->CellAt(c, r)->GetAsText()));
    return v;
  };
  const std::vector<double> all = lambs();
  TFormCvGrid* F = T.ngDBFilter;
  ClickCell(F, "gxFDBOnOff", Row(F, "gxFDBFld", "LAMB"));
  ASSERT_EQ(Row(F, "gxFDBFld", "LAMB"), 0);
  const int o1 = F->ColumnByName("gxFDBOper1")->Index(), o2 = F->ColumnByName("gxFDBOper2")->Index();
  auto shown = [&](int C) {
    WideString t;
    F->GetDrawText(C, 0, t);
    return gx::A(t);
  };
  // O1: ">=" typed into the editor a click opens; O2: "=>" (no operator) typed into the selected
  // cell keeps its "<", then "<=" typed over it
  TypeInto(F, "gxFDBOper1", 0, ">=");
  EXPECT_EQ(shown(o1), ">=");
  ChooseItem(F, "gxFDBOper2", 0, "<");
  F->SelectCell(o2, 0, 0);
  focused::Key(F, '=');
  focused::Keys(F->Editor(), ">");
  focused::Key(F->Editor(), Qt::Key_Return);
  EXPECT_EQ(shown(o2), "<");
  F->SelectCell(o2, 0, 0);
  focused::Key(F, '<');
  focused::Keys(F->Editor(), "=");
  focused::Key(F->Editor(), Qt::Key_Return);
  EXPECT_EQ(shown(o2), "<=");
  // the bounds are FE6301's and FE6302's own wavelengths: both rows only with >= and <=
  TypeInto(F, "gxFDBVal1", 0, "6301.5012");
  TypeInto(F, "gxFDBVal2", 0, "6302.4936");

  Click(T.btDBApply);
  T.Jobs.Wait();
  QApplication::processEvents();
  ASSERT_EQ(T.MemoSQL->Lines(), std::vector<std::string>{"select * from Lines_ where (LAMB >= "
                                                         "6301.5012) AND (LAMB <= 6302.4936)"});
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
  const std::vector<double> got = lambs();
  const auto in = [](double L) { return L >= 6301.5012 && L <= 6302.4936; };
  EXPECT_EQ(static_cast<long>(got.size()), std::count_if(all.begin(), all.end(), in));
  EXPECT_TRUE(std::all_of(got.begin(), got.end(), in));
  const std::string lin = ResultColumn("LIN6");  // the bounds themselves are in
  EXPECT_NE(lin.find("FE6301"), std::string::npos) << lin;
  EXPECT_NE(lin.find("FE6302"), std::string::npos) << lin;
}

}  // namespace
