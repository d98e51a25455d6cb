// In-place editing through the grid's editor, driven offscreen with QTest: what stores and
// what fires, refusal, Esc with and without goEscClearEdit, ReadOnly, a program SelectCell
// against a click, goSecondClickEdit, a typed character opening the editor, and a text the
// cell cannot convert (reported; the cell keeps its value and the editor closes).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/cvGxNum.h"
#include "gridqt/support/GridFixture.h"

using gridtest::TGridFixture;

namespace {

using Events = std::vector<std::string>;

// Columns: a text column and a number column, both editable.
struct TEditGrid : TGridFixture {
  Events E;
  TEditGrid() : TGridFixture(1, 3) {
    TCvGrid& g = *G;
    g.Columns().Add<TGxNumberColumn>("Num");
    for (int c = 0; c < 2; ++c)
      g.Columns().Column(c)->SetOptions(g.Columns().Column(c)->Options() | Opt(coEditing));
    for (int r = 0; r < 3; ++r) g.SetCellTextA(0, r, "t" + std::to_string(r));
    g.OnEditAccept = [this](QObject*, int c, int r, const WideString& v, bool& ok) {
      E.push_back("accept " + Cell(c, r) + " " + gx::ToUtf8(v));
      ok = Accept;
    };
    g.OnAfterEdit = [this](QObject*, int c, int r, const WideString& v) {
      E.push_back("after " + Cell(c, r) + " " + gx::ToUtf8(v));
    };
    g.OnEditExit = [this](QObject*) { E.push_back("exit"); };
    (void)Focus();
  }
  static std::string Cell(int C, int R) { return std::to_string(C) + "," + std::to_string(R); }
  bool Accept = true;
  QLineEdit* Ed() { return G->Editor(); }
  QPoint CellPoint(int C, int R) {
    const TGxRect r = G->GetCellRect(C, R);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  void Type(const QString& S) { focused::Keys(Ed(), S); }
  void Key(Qt::Key K) { focused::Key(Ed(), K); }
};

TEST(GridEdit, StoreRefuseAndEqualText) {
  TEditGrid f;
  TCvGrid& g = *f.G;
  g.EditCell(0, 1);
  ASSERT_TRUE(g.Editor()->isVisible());
  EXPECT_EQ(g.Editor()->text(), "t1");
  f.Key(Qt::Key_Return);  // the same text: nothing fires but the exit
  EXPECT_EQ(f.E, Events{"exit"});
  EXPECT_FALSE(g.Editing());
  f.E.clear();
  g.EditCell(0, 1);
  f.Type("x");
  f.Key(Qt::Key_Return);
  EXPECT_EQ(f.E, (Events{"accept 0,1 t1x", "after 0,1 t1x", "exit"}));
  EXPECT_EQ(g.CellText(0, 1), "t1x");
  EXPECT_TRUE(g.hasFocus());
  // refused: the value stays, the editor is closed by the Enter
  f.E.clear();
  f.Accept = false;
  g.EditCell(0, 1);
  f.Type("y");
  f.Key(Qt::Key_Return);
  EXPECT_EQ(f.E, (Events{"accept 0,1 t1xy", "exit"}));
  EXPECT_EQ(g.CellText(0, 1), "t1x");
  EXPECT_FALSE(g.Editing());
}

TEST(GridEdit, EscapeReadOnlyAndProgramSelection) {
  TEditGrid f;
  TCvGrid& g = *f.G;
  g.EditCell(0, 0);
  f.Type("z");
  f.Key(Qt::Key_Escape);
  EXPECT_FALSE(g.Editing());
  EXPECT_EQ(g.CellText(0, 0), "t0");
  g.SetOptions(g.Options() | Go(goEscClearEdit));
  g.EditCell(0, 0);
  f.Key(Qt::Key_Escape);
  EXPECT_TRUE(g.Editing());
  EXPECT_EQ(g.Editor()->text(), "");
  g.EndEdit();
  // a program selection closes the editor without storing
  g.EditCell(0, 2);
  f.Type("q");
  g.SelectCell(1, 0, 0);
  EXPECT_FALSE(g.Editing());
  EXPECT_EQ(g.CellText(0, 2), "t2");
  // ReadOnly: nothing opens and nothing fires
  g.ReadOnly = true;
  bool asked = false;
  g.OnBeforeEdit = [&](QObject*, int, int, bool&) { asked = true; };
  g.EditCell(0, 0);
  EXPECT_FALSE(g.Editing());
  EXPECT_FALSE(asked);
}

TEST(GridEdit, AClickAppliesTheEditAndSecondClickEdit) {
  TEditGrid f;
  TCvGrid& g = *f.G;
  g.EditCell(0, 0);
  f.Type("a");
  focused::Click(g.viewport(), Qt::LeftButton, {}, f.CellPoint(0, 2));
  EXPECT_EQ(g.CellText(0, 0), "t0a");
  EXPECT_EQ(g.SelectedRow(), 2);
  EXPECT_EQ(g.EditCell(), std::make_pair(0, 2));  // the click opened the editor there
  g.EndEdit();
  g.SetOptions(g.Options() | Go(goSecondClickEdit));
  focused::Click(g.viewport(), Qt::LeftButton, {}, f.CellPoint(1, 1));
  EXPECT_FALSE(g.Editing());
  QTest::qWait(QApplication::doubleClickInterval() + 20);
  focused::Click(g.viewport(), Qt::LeftButton, {}, f.CellPoint(1, 1));
  EXPECT_EQ(g.EditCell(), std::make_pair(1, 1));
}

TEST(GridEdit, EveryCellPressEndsEditingWithOnEditExit) {
  TEditGrid f;
  TCvGrid& g = *f.G;
  // no editor open: the press still ends editing, once
  ASSERT_FALSE(g.Editing());
  focused::Press(g.viewport(), Qt::LeftButton, {}, f.CellPoint(1, 0));
  EXPECT_EQ(f.E, Events{"exit"});
  focused::Release(g.viewport(), Qt::LeftButton, {}, f.CellPoint(1, 0));
  ASSERT_TRUE(g.Editing());  // the release opened the editor
  // with the editor open: the edit stored, then the exit
  f.E.clear();
  f.Type("4");
  focused::Press(g.viewport(), Qt::LeftButton, {}, f.CellPoint(0, 2));
  EXPECT_EQ(f.E, (Events{"accept 1,0 4", "after 1,0 4", "exit"}));
  focused::Release(g.viewport(), Qt::LeftButton, {}, f.CellPoint(0, 2));
}

TEST(GridEdit, TypedCharacterOpensAndBadNumberIsReported) {
  TEditGrid f;
  TCvGrid& g = *f.G;
  std::vector<std::string> reports;
  TGxErrorReport old = SetGxErrorReport(
      [&](QObject*, const std::string&, const std::string& M) { reports.push_back(M); });
  g.CellAt(1, 0)->SetAsFloat(2.5);
  g.SelectCell(1, 0, 0);
  g.setFocus();
  focused::Keys(&g, "7");
  ASSERT_EQ(g.EditCell(), std::make_pair(1, 0));
  EXPECT_EQ(g.Editor()->text(), "7");
  f.Type(".5");
  f.Key(Qt::Key_Tab);
  EXPECT_DOUBLE_EQ(g.CellAt(1, 0)->GetAsFloat(), 7.5);  // "." whatever the locale
  // letters into an eoAllowAll number cell
  static_cast<TGxNumberColumn*>(g.Columns().Column(1))->EditOptions =
      Eo(eoAllowAll) | Eo(eoAllowFloat) | Eo(eoAllowSigns);
  g.EditCell(1, 0);
  g.Editor()->setText("abc");
  f.Key(Qt::Key_Return);
  SetGxErrorReport(std::move(old));
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_FALSE(g.Editing());
  EXPECT_DOUBLE_EQ(g.CellAt(1, 0)->GetAsFloat(), 7.5);
}

}  // namespace

namespace {

TEST(GridEdit, InputRowAddsARowAndARefusalKeepsTheValues) {
  TGridFixture f(2, 1, 300, 200, Go(goGrid) | Go(goHeader) | Go(goInput));
  TCvGrid& g = *f.G;
  g.Columns().Column(1)->DefaultValue = gx::W("dflt");
  (void)f.Focus();
  const QRect in = g.InputCellRect(g.Columns().Column(0));
  focused::Click(g.viewport(), Qt::LeftButton, {}, in.center());
  ASSERT_EQ(g.InputEditColumn(), 0);
  EXPECT_TRUE(g.InputSelected());
  focused::Keys(g.Editor(), "new");
  bool accept = false;
  int added = 0;
  g.OnInputAccept = [&](QObject*, bool& ok) { ok = accept; };
  g.OnInputAdded = [&](QObject*) { ++added; };
  focused::Key(g.Editor(), Qt::Key_Return);
  EXPECT_EQ(g.RowCount(), 1);  // refused: no row
  EXPECT_EQ(g.Columns().Column(0)->InputValue(), gx::W("new"));
  EXPECT_EQ(g.Editor()->text(), "new");  // shown again
  accept = true;
  focused::Key(g.Editor(), Qt::Key_Return);
  ASSERT_EQ(g.RowCount(), 2);
  EXPECT_EQ(g.CellText(0, 1), "new");
  EXPECT_EQ(g.CellText(1, 1), "dflt");
  EXPECT_TRUE(g.Columns().Column(0)->InputValue().empty());
  EXPECT_EQ(added, 1);
  // a click on a body cell leaves the input row
  const TGxRect r = g.GetCellRect(1, 0);
  focused::Click(g.viewport(), Qt::LeftButton, {}, QPoint(r.Left + 5, r.Top + 5));
  EXPECT_FALSE(g.InputSelected());
  EXPECT_EQ(g.InputEditColumn(), -1);
}

}  // namespace

namespace {

TEST(GridNumberEdit, TypingFiltersAndValueRules) {
  testsupport::QtTestApp();
  TGxSpinEdit e;
  e.show();
  auto typed = [&](TGxNumberEditOptions O, const char* Keys) {
    e.Options = O;
    e.clear();
    focused::Keys(&e, Keys);
    return e.text().toStdString();
  };
  const TGxNumberEditOptions fs = Eo(eoAllowFloat) | Eo(eoAllowSigns);
  struct Case {
    TGxNumberEditOptions O;
    const char* Keys;
    const char* Text;
  } cases[] = {
      {0, "1.5", "15"},           {fs, "1.5.2", "1.52"},   {fs, "-12", "-12"},
      {fs, "1-2+", "12"},         {Eo(eoAllowFloat), "-3", "3"}, {fs, "a1b", "1"},
      {Eo(eoAllowAll), "x.-", "x.-"}, {Eo(eoDisableTyping), "12", ""},
      // an exponent: after a digit of the mantissa, once, its sign right after the letter
      {Eo(eoAllowFloat), "1e-4", "1e-4"}, {fs, "-2.5E+3", "-2.5E+3"}, {fs, "e1", "1"},
      {fs, "1e2e.5-", "1e25"}, {0, "1e4", "14"},
  };
  for (const Case& c : cases) EXPECT_EQ(typed(c.O, c.Keys), c.Text) << c.Keys;
  // the reading of a value: empty reads Min; the range applies when either bound is set
  e.Options = fs;
  e.Min = 5;
  e.Max = 0;
  e.setText("");
  EXPECT_EQ(e.Value(), 5);
  e.setText("3");
  EXPECT_EQ(e.Value(), 5);  // Min 5 / Max 0: 5
  e.Min = 0;
  e.Max = 10;
  e.setText("12");
  EXPECT_EQ(e.Value(), 10);
  EXPECT_EQ(e.CleanText("+-1.2.3x", true, true), "1.23");  // the second sign is dropped
  // what the grid writes is read back as that number
  e.Max = 0;
  for (const char* t : {"1E-7", "-3.18261E-09", "2.5e+3", "1e-4"}) {
    double v = 0;
    ASSERT_TRUE(gx::TryParseFloat(t, v)) << t;
    EXPECT_EQ(e.CleanText(t, true, true), gx::FloatText(v)) << t;
  }
  EXPECT_EQ(e.CleanText("1e-", true, true), "1");  // an exponent without digits
  e.Max = 10;
  // spin within the range; Precision formats
  e.SetPrecision(1);
  e.Increment = 4;
  e.setText("8");
  e.Spin(sbUp);
  EXPECT_EQ(e.text(), "8");  // 12 would pass Max: nothing
  e.Spin(sbDown);
  EXPECT_EQ(e.text(), "4.0");
  e.Options = 0;
  e.setText("0");
  e.Spin(sbDown);
  EXPECT_EQ(e.text(), "0");  // no signs: not below 0
}

TEST(GridNumberEdit, OnePointFiveIntoAnIntegerNumberCellStoresFifteen) {
  TGridFixture f(0, 1);
  TCvGrid& g = *f.G;
  auto* n = g.Columns().Add<TGxNumberColumn>("N");
  n->EditOptions = 0;
  n->SetOptions(n->Options() | Opt(coEditing));
  (void)f.Focus();
  g.SelectCell(0, 0, 0);
  focused::Keys(&g, "1");
  focused::Keys(g.Editor(), ".5");
  focused::Key(g.Editor(), Qt::Key_Return);
  EXPECT_DOUBLE_EQ(g.CellAt(0, 0)->GetAsFloat(), 15);
}

// A real number typed as the program writes it is stored as that number; the cell's own text
// taken into the editor and accepted keeps its value.
TEST(GridNumberEdit, AnExponentTypedIntoAFloatCellKeepsItsValue) {
  TGridFixture f(0, 1);
  TCvGrid& g = *f.G;
  auto* n = g.Columns().Add<TGxNumberColumn>("N");
  n->EditOptions = Eo(eoAllowFloat);
  n->SetOptions(n->Options() | Opt(coEditing));
  (void)f.Focus();
  const struct {
    const char* Typed;
    double Value;
  } cases[] = {{"1e-4", 1e-4}, {"2.5E+3", 2500}, {"7E-9", 7e-9}};
  for (const auto& c : cases) {
    g.SelectCell(0, 0, 0);
    focused::Keys(&g, std::string(c.Typed, 1).c_str());
    focused::Keys(g.Editor(), c.Typed + 1);
    focused::Key(g.Editor(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(g.CellAt(0, 0)->GetAsFloat(), c.Value) << c.Typed;
    // opened again on its own text and accepted unchanged
    g.EditCell(0, 0);
    ASSERT_TRUE(g.Editor() && g.Editor()->isVisible()) << c.Typed;
    focused::Key(g.Editor(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(g.CellAt(0, 0)->GetAsFloat(), c.Value) << c.Typed;
  }
}

}  // namespace

// ---- combo cells typed into: a click opens the editor on the cell's item, and what is typed
// then replaces the item as a pick from the list does; a text that is no item is added to

namespace {

TEST(GridComboEdit, TypingOverAnItemReplacesItAsAPickDoes) {
  TGridFixture f(0, 4);
  TCvGrid& g = *f.G;
  auto* axis = g.Columns().Add<TGxComboBoxColumn>("Axis");
  axis->SetItems({u" ", u"X", u"Y", u"T", u"C"});
  axis->SetOptions(axis->Options() | Opt(coEditing));
  auto* unit = g.Columns().Add<TGxComboBoxColumn>("Unit");
  unit->SetItems({u"a=km", u"b=mA"});
  unit->DataMode = dmValueList;
  unit->SetOptions(unit->Options() | Opt(coEditing));
  g.SetCellTextA(0, 0, " ");
  g.SetCellTextA(0, 1, "X");
  g.SetCellTextA(0, 2, "ab");
  g.SetCellTextA(1, 0, "km");
  std::vector<std::string> after;
  g.OnAfterEdit = [&](QObject*, int c, int r, const WideString& v) {
    after.push_back(std::to_string(c) + "," + std::to_string(r) + " " + gx::ToUtf8(v));
  };
  (void)f.Focus();
  auto type = [&](int C, int R, const QString& Text) {
    const TGxRect r = g.GetCellRect(C, R);
    focused::Click(g.viewport(), Qt::LeftButton, {},
                      QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    ASSERT_EQ(g.EditCell(), std::make_pair(C, R));
    ASSERT_EQ(g.Editor(), g.ComboEditor());
    focused::Keys(g.Editor(), Text);
    focused::Key(g.Editor(), Qt::Key_Return);
  };
  struct Case {
    int C, R;
    const char* Typed;
    const char* Stored;
  };
  for (const Case& c : {Case{0, 0, "Y", "Y"}, Case{0, 1, "T", "T"}, Case{0, 2, "c", "abc"},
                        Case{0, 3, "C", "C"}, Case{1, 0, "mA", "mA"}}) {
    type(c.C, c.R, c.Typed);
    EXPECT_FALSE(g.Editing()) << c.Typed;
    EXPECT_EQ(g.CellText(c.C, c.R), c.Stored) << c.Typed;
  }
  EXPECT_EQ(after, (std::vector<std::string>{"0,0 Y", "0,1 T", "0,2 abc", "0,3 C", "1,0 mA"}));
}

}  // namespace

// ---- list cells typed into: the keys typed select the item whose whole text they are (else the
// first item they begin, or, one letter typed again, the next item beginning with it), as a pick
// from the list does; a typed text that is no item keeps the cell's item. Typed into the editor
// a click opens, into a selected cell, and into the open list.

namespace {

TEST(GridListEdit, TypedTextTakesItsItemOrKeepsTheCell) {
  TGridFixture f(0, 3);
  TCvGrid& g = *f.G;
  auto* op = g.Columns().Add<TGxListColumn>("Op");
  op->SetItems({u"", u"=", u"<>", u">", u">=", u"<", u"<="});
  auto* dir = g.Columns().Add<TGxListColumn>("Dir");
  dir->SetItems({u"ASC", u"DESC"});
  auto* elem = g.Columns().Add<TGxComboBoxColumn>("Elem");  // holds the text
  elem->SetItems({u"Ca", u"Cr", u"Fe"});
  elem->Style = cbsDropDownList;
  for (TGxStringsColumn* c : {static_cast<TGxStringsColumn*>(op), static_cast<TGxStringsColumn*>(dir),
                              static_cast<TGxStringsColumn*>(elem)})
    c->SetOptions(c->Options() | Opt(coEditing));
  (void)f.Focus();
  auto items = [&](int C) { return static_cast<TGxStringsColumn*>(g.Columns().Column(C))->Items(); };
  auto setItem = [&](int C, int R, const std::string& Item) {
    if (C == 2) return g.SetCellTextA(C, R, Item);
    const auto& it = items(C);
    const auto i = std::find(it.begin(), it.end(), gx::W(Item)) - it.begin();
    g.SetCellTextA(C, R, std::to_string(i));
  };
  auto item = [&](int C, int R) {
    if (C == 2) return g.CellText(C, R);
    const int i = static_cast<int>(g.CellAt(C, R)->GetAsInteger());
    return i >= 0 && i < static_cast<int>(items(C).size()) ? gx::A(items(C)[i]) : "#" + std::to_string(i);
  };
  enum How { click, key, dropped };
  auto type = [&](How H, int C, int R, const QString& Keys) -> std::string {
    if (H == key) {
      g.SelectCell(C, R, 0);
      focused::Keys(&g, Keys.left(1));
      if (!g.Editing()) return "";  // a key that begins no item opens nothing
      focused::Keys(g.Editor(), Keys.mid(1));
    } else {
      const TGxRect r = g.GetCellRect(C, R);
      focused::Click(g.viewport(), Qt::LeftButton, {},
                        QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
      if (g.EditCell() != std::make_pair(C, R) || g.Editor() != g.ComboEditor()) return "no editor";
      if (H == dropped) {
        TGxComboBox* c = g.ComboEditor();
        focused::Press(c, Qt::LeftButton, {}, QPoint(5, c->height() / 2));
        if (!c->Dropped()) return "not dropped";
        focused::Release(c->List(), Qt::LeftButton, {}, QPoint(-5, -5));
        QTest::keyClicks(c->List(), Keys);
      } else {
        focused::Keys(g.Editor(), Keys);
      }
    }
    const std::string shown = g.Editor()->text().toStdString();
    if (H == dropped) QTest::keyClick(g.ComboEditor()->List(), Qt::Key_Return);  // the pick
    focused::Key(g.Editor(), Qt::Key_Return);
    return g.Editing() ? "still editing" : shown;
  };
  struct Case {
    int C;
    const char* From;
    const char* Keys;
    const char* Item;
  } cases[] = {
      // each operator typed whole
      {0, "", "=", "="}, {0, "", "<>", "<>"}, {0, "", ">", ">"}, {0, "=", ">=", ">="},
      {0, ">", "<", "<"}, {0, "<>", "<=", "<="}, {0, ">=", ">", ">"}, {0, "<", "<", "<"},
      // no item: the cell keeps its item
      {0, "<", "=>", "<"}, {0, "=", ">>", "="}, {0, ">=", "<<", ">="}, {0, "<=", "<>=", "<="},
      {0, ">", "=<", ">"},
      // Backspace takes a key back
      {0, "", "<>\b=", "<="}, {0, "=", ">=\b", ">"}, {0, "<", "=>\b", "="},
      // letters: a prefix, the whole, a letter again walks on, no item
      {1, "ASC", "D", "DESC"}, {1, "ASC", "de", "DESC"}, {1, "ASC", "DESC", "DESC"},
      {1, "DESC", "a", "ASC"}, {1, "ASC", "dx", "ASC"}, {1, "DESC", "dd", "DESC"},
      {2, "Fe", "c", "Ca"}, {2, "Fe", "cc", "Cr"}, {2, "Fe", "CR", "Cr"}, {2, "Fe", "ccc", "Cr"},
      {2, "Ca", "f", "Fe"}, {2, "Fe", "cf", "Fe"}, {2, "Cr", "fe", "Fe"},
  };
  int n = 0;
  for (How h : {click, key, dropped})
    for (const Case& c : cases) {
      const int r = n++ % 3;  // the first, middle and last rows in turn
      setItem(c.C, r, c.From);
      const std::string shown = type(h, c.C, r, QString::fromUtf8(c.Keys));
      EXPECT_EQ(item(c.C, r), c.Item) << h << " " << c.From << " + " << c.Keys;
      EXPECT_EQ(shown, c.Item) << h << " " << c.From << " + " << c.Keys;
    }
}

}  // namespace
