// The selection and the in-place editor stay where the user looks on a grid wider and taller than
// its pane: the keys that move the selection to another column scroll it into view (at the ends
// and in the middle, with and without a fixed column), a typed character opens the editor on the
// selected cell brought into view, a scroll command, a new size or a column's move, hide or
// resize ends an open edit without storing it, the wheel leaves the cells under an open editor,
// and other layout changes place the open editor over its cell again. A pressed header is drawn
// pressed until the release.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QWheelEvent>
#include <functional>
#include <string>
#include <vector>

#include "gridqt/support/GridFixture.h"
#include "support/FocusedInput.h"

using gridtest::TGridFixture;

namespace {

using Events = std::vector<std::string>;

constexpr int kCols = 12, kRows = 30;

// Twelve editable text columns of 80 pixels and thirty rows in a 300 x 200 pane with an
// indicator, as the Unno table is laid out; each cell holds its column and row ("c3r7").
struct TWideGrid : TGridFixture {
  Events E;
  TWideGrid()
      : TGridFixture(kCols, kRows, 300, 200, Go(goGrid) | Go(goHeader) | Go(goIndicator)) {
    TCvGrid& g = *G;
    for (int c = 0; c < kCols; ++c) {
      TGxCustomColumn* col = g.Columns().Column(c);
      col->SetOptions(col->Options() | Opt(coEditing));
      for (int r = 0; r < kRows; ++r) g.SetCellTextA(c, r, Text(c, r));
    }
    g.OnAfterEdit = [this](QObject*, int c, int r, const WideString& v) {
      E.push_back("after " + std::to_string(c) + "," + std::to_string(r) + " " + gx::ToUtf8(v));
    };
    g.OnEditExit = [this](QObject*) { E.push_back("exit"); };
  }
  static std::string Text(int C, int R) { return "c" + std::to_string(C) + "r" + std::to_string(R); }
  // The cells whose text is no longer their own.
  std::string Changed() {
    std::string s;
    for (int c = 0; c < kCols; ++c)
      for (int r = 0; r < kRows; ++r)
        if (G->CellText(c, r) != Text(c, r)) s += Text(c, r) + "=" + G->CellText(c, r) + " ";
    return s;
  }
  // The column shows whole: right of the indicator and the fixed columns (unless it is one of
  // them) and left of the pane's right edge.
  bool ColumnInView(int C) {
    TCvGrid& g = *G;
    const TGxCustomColumn* col = g.Columns().Column(C);
    const bool fixed = col->VisibleIndex() < g.FixedCols();
    const int band = g.IndicatorWidth() + (fixed ? 0 : g.Columns().FixedWidth());
    const int left = g.ColumnScreenLeft(col);
    return left >= band && left + col->Width() <= g.ClientWidth();
  }
  bool RowInView(int R) {
    const QRect body = G->BodyRect();
    const int top = G->RowTop(R);
    return R >= G->TopRow() && top + G->GetRowHeight(R) <= body.top() + body.height();
  }
  // Where the open editor belongs: over its cell inside the grid lines, one pixel in.
  QRect EditorBox() {
    TCvGrid& g = *G;
    const auto [c, r] = g.EditCell();
    const TGxRect rc = g.GetCellRect(c, r);
    return QRect(QPoint(rc.Left + g.LineWidths().Left3D + 1, rc.Top + 1),
                 QPoint(rc.Right - g.LineWidths().Vert - 2, rc.Bottom - 2));
  }
  void Key(Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier) { focused::Key(G.get(), K, M); }
  void EditorKey(Qt::Key K) { focused::Key(G->Editor(), K); }
  void Wheel(int Dy) {
    QWidget* v = G->viewport();
    QWheelEvent e(QPointF(100, 100), v->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, Dy),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(G->Editing() ? static_cast<QWidget*>(G->Editor()) : v, &e);
  }
};

// Each key that moves the selection to another column, from the left end, the middle (a column
// the view was scrolled away from) and the right end: the new cell shows whole.
TEST(GridEditView, ColumnKeysScrollTheSelectionIntoView) {
  struct TCase {
    const char* What;
    int Fixed;
    bool ScrolledToEnd;  // the view scrolled to its right end before the key
    int Col, Row;        // the selection before the key
    Qt::Key Key;
    Qt::KeyboardModifiers Mod;
    int WantCol, WantRow;
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier;
  const TCase cases[] = {
      {"Right at the left end", 0, false, 0, 0, Qt::Key_Right, none, 1, 0},
      {"Right past the pane's right edge", 0, false, 2, 0, Qt::Key_Right, none, 3, 0},
      {"Right from a middle column out of view", 0, false, 6, 4, Qt::Key_Right, none, 7, 4},
      {"Right on the last column brings it whole", 0, false, 11, 0, Qt::Key_Right, none, 11, 0},
      {"Left past the pane's left edge", 0, true, 7, 2, Qt::Key_Left, none, 6, 2},
      {"Left to the first column", 0, true, 1, 0, Qt::Key_Left, none, 0, 0},
      {"Left under the fixed column", 1, true, 5, 0, Qt::Key_Left, none, 4, 0},
      {"Left onto the fixed column", 1, true, 1, 0, Qt::Key_Left, none, 0, 0},
      {"Tab from a middle column out of view", 0, false, 6, 1, Qt::Key_Tab, none, 7, 1},
      {"Tab from the last column to the next row", 0, true, 11, 1, Qt::Key_Tab, none, 0, 2},
      {"Shift+Tab from the first column to the prior row", 0, false, 0, 2, Qt::Key_Tab, shift,
       11, 1},
      {"Shift+Tab under the fixed column", 1, true, 3, 0, Qt::Key_Tab, shift, 2, 0},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.What);
    TWideGrid f;
    TCvGrid& g = *f.G;
    g.WantTabs = true;
    g.SetFixedCols(k.Fixed);
    ASSERT_TRUE(f.Focus());
    TGxScrollBar& bar = g.HorzScrollBar();
    ASSERT_GT(bar.ScrollMax, 0);
    bar.SetScrollPos(k.ScrolledToEnd ? bar.ScrollMax : 0);
    g.SelectCell(k.Col, k.Row, 0);  // a program's selection does not scroll
    int scrolls = 0;
    g.OnHorizontalScroll = [&](QObject*, int) { ++scrolls; };
    f.Key(k.Key, k.Mod);
    EXPECT_EQ(std::make_pair(g.SelectedColumn(), g.SelectedRow()),
              std::make_pair(k.WantCol, k.WantRow));
    EXPECT_TRUE(f.ColumnInView(g.SelectedColumn())) << "left " << g.ColumnScreenLeft(
        g.Columns().Column(g.SelectedColumn())) << " scroll " << bar.ScrollPos;
    EXPECT_EQ(scrolls, 0);  // moved without a scroll command
  }
}

// Left and Right walk the whole row and back: every selected cell shows.
TEST(GridEditView, WalkingTheRowKeepsEachCellInView) {
  TWideGrid f;
  TCvGrid& g = *f.G;
  ASSERT_TRUE(f.Focus());
  g.SelectCell(0, 3, 0);
  for (int c = 1; c < kCols; ++c) {
    f.Key(Qt::Key_Right);
    ASSERT_EQ(g.SelectedColumn(), c);
    EXPECT_TRUE(f.ColumnInView(c)) << c;
  }
  EXPECT_EQ(g.HorzScrollBar().ScrollPos, g.HorzScrollBar().ScrollMax);
  for (int c = kCols - 2; c >= 0; --c) {
    f.Key(Qt::Key_Left);
    ASSERT_EQ(g.SelectedColumn(), c);
    EXPECT_TRUE(f.ColumnInView(c)) << c;
  }
  EXPECT_EQ(g.HorzScrollBar().ScrollPos, 0);
}

// A character typed on a selected cell that the view left (to the right and below) opens the
// editor on that cell brought into view; Enter stores the text there and nowhere else.
TEST(GridEditView, TypedCharacterOpensTheEditorOnTheSelectedCellInView) {
  TWideGrid f;
  TCvGrid& g = *f.G;
  ASSERT_TRUE(f.Focus());
  g.SelectCell(9, 25, 0);
  ASSERT_FALSE(f.ColumnInView(9));
  ASSERT_FALSE(f.RowInView(25));
  focused::Keys(&g, "x");
  ASSERT_EQ(g.EditCell(), std::make_pair(9, 25));
  EXPECT_TRUE(f.ColumnInView(9));
  EXPECT_TRUE(f.RowInView(25));
  ASSERT_TRUE(g.Editor()->isVisible());
  EXPECT_EQ(g.Editor()->geometry(), f.EditorBox());
  EXPECT_TRUE(g.viewport()->rect().contains(g.Editor()->geometry()));
  focused::Keys(g.Editor(), "yz");
  f.EditorKey(Qt::Key_Return);
  EXPECT_FALSE(g.Editing());
  EXPECT_EQ(f.Changed(), "c9r25=xyz ");
  EXPECT_TRUE(f.ColumnInView(9));
  EXPECT_TRUE(f.RowInView(25));
}

// What moves the cells under an open editor ends the edit without storing it: the scroll bars'
// commands, a new size, a column moved, hidden or resized. Enter afterwards stores nothing.
TEST(GridEditView, ScrollsResizeAndColumnChangesEndTheEdit) {
  struct TCase {
    const char* What;
    std::function<void(TCvGrid&)> Do;
  };
  const TCase cases[] = {
      {"vertical bar, a line down",
       [](TCvGrid& g) { g.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
      {"vertical bar, a page down",
       [](TCvGrid& g) { g.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd); }},
      {"horizontal bar, a line right",
       [](TCvGrid& g) { g.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
      {"the grid made narrower", [](TCvGrid& g) { g.resize(g.width() - 40, g.height()); }},
      {"the grid made lower", [](TCvGrid& g) { g.resize(g.width(), g.height() - 40); }},
      {"a column widened", [](TCvGrid& g) { g.Columns().Column(0)->SetWidth(120); }},
      {"a column hidden", [](TCvGrid& g) { g.Columns().Column(0)->SetVisible(false); }},
      {"a column moved", [](TCvGrid& g) { g.Columns().Move(0, 4); }},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.What);
    TWideGrid f;
    TCvGrid& g = *f.G;
    ASSERT_TRUE(f.Focus());
    g.SelectCell(1, 2, 0);
    g.EditCell(1, 2);
    focused::Keys(g.Editor(), "q");
    ASSERT_TRUE(g.Editor()->isVisible());
    k.Do(g);
    QApplication::processEvents();
    EXPECT_FALSE(g.Editing());
    EXPECT_FALSE(g.Editor()->isVisible());
    EXPECT_TRUE(g.hasFocus());
    f.Key(Qt::Key_Return);
    EXPECT_EQ(f.Changed(), "");
    EXPECT_EQ(f.E, Events{"exit"});
  }
}

// The wheel leaves the cells under an open cell editor; Enter then stores into the cell the
// editor stands on, which is still in view. Without an editor the wheel scrolls.
TEST(GridEditView, WheelThenEnterStoresIntoTheCellInView) {
  TWideGrid f;
  TCvGrid& g = *f.G;
  ASSERT_TRUE(f.Focus());
  g.SelectCell(1, 2, 0);
  g.EditCell(1, 2);
  focused::Keys(g.Editor(), "w");
  const QRect at = g.Editor()->geometry();
  f.Wheel(-120);
  f.Wheel(-120);
  EXPECT_EQ(g.TopRow(), 0);
  EXPECT_EQ(g.VertScrollBar().ScrollPos, 0);
  ASSERT_TRUE(g.Editing());
  EXPECT_EQ(g.Editor()->geometry(), at);
  f.EditorKey(Qt::Key_Return);
  EXPECT_EQ(f.Changed(), "c1r2=c1r2w ");
  EXPECT_TRUE(f.RowInView(2));
  f.Wheel(-120);
  EXPECT_GT(g.TopRow(), 0);
}

// Layout changes that keep the edit open place the editor over its cell again; a cell moved
// above the body hides the editor with the focus kept by the grid, and it shows again when the
// cell comes back.
TEST(GridEditView, LayoutChangesPlaceTheOpenEditorAgain) {
  struct TCase {
    const char* What;
    std::function<void(TCvGrid&)> Do;
  };
  const TCase cases[] = {
      {"a taller header", [](TCvGrid& g) { g.SetHeaderSize(30); }},
      {"the input row shown", [](TCvGrid& g) { g.SetOptions(g.Options() | Go(goInput)); }},
      {"the indicator hidden", [](TCvGrid& g) { g.SetOptions(g.Options() & ~Go(goIndicator)); }},
      {"a row above hidden", [](TCvGrid& g) { g.SetRowVisible(0, false); }},
      {"a row above made taller", [](TCvGrid& g) { g.RowHeightChanged(1, 40); }},
      {"the program scrolls a column into view", [](TCvGrid& g) { g.ScrollColumnIntoView(4); }},
      {"the program scrolls the view", [](TCvGrid& g) { g.HorzScrollBar().SetScrollPos(50); }},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.What);
    TWideGrid f;
    TCvGrid& g = *f.G;
    ASSERT_TRUE(f.Focus());
    g.EditCell(3, 4);
    focused::Keys(g.Editor(), "e");
    const QRect before = g.Editor()->geometry();
    ASSERT_EQ(before, f.EditorBox());
    k.Do(g);
    ASSERT_TRUE(g.Editing());
    EXPECT_NE(g.Editor()->geometry(), before);
    EXPECT_EQ(g.Editor()->geometry(), f.EditorBox());
    EXPECT_TRUE(g.Editor()->isVisible());
    EXPECT_TRUE(g.Editor()->hasFocus());
    f.EditorKey(Qt::Key_Return);
    EXPECT_EQ(f.Changed(), "c3r4=c3r4e ");
  }
  TWideGrid f;
  TCvGrid& g = *f.G;
  ASSERT_TRUE(f.Focus());
  g.EditCell(3, 4);
  g.VertScrollBar().SetScrollPos(8);  // the program's scroll: the cell above the body
  ASSERT_TRUE(g.Editing());
  EXPECT_FALSE(g.Editor()->isVisible());
  EXPECT_TRUE(g.hasFocus());
  g.VertScrollBar().SetScrollPos(0);
  EXPECT_TRUE(g.Editor()->isVisible());
  EXPECT_TRUE(g.Editor()->hasFocus());
  EXPECT_EQ(g.Editor()->geometry(), f.EditorBox());
}

// A header pressed with the left button is drawn pressed (inverted, the look without visual
// styles) until the release; a header without coCanClick is not.
TEST(GridEditView, PressedHeaderIsDrawnPressedUntilTheRelease) {
  TGridFixture f(2, 3, 300, 120, Go(goGrid) | Go(goHeader));
  TCvGrid& g = *f.G;
  for (int c = 0; c < 2; ++c)  // a release sorts nothing (no arrow drawn)
    g.Columns().Column(c)->SetOptions(g.Columns().Column(c)->Options() & ~Opt(coCanSort));
  const QRect h0(2, 2, 76, 14), h1(82, 2, 76, 14);  // inside the headers' edges
  const QPoint p0(40, 9), p1(120, 9);
  auto differ = [](const QImage& A, const QImage& B, const QRect& R, bool Inverted) {
    int n = 0;
    for (int y = R.top(); y <= R.bottom(); ++y)
      for (int x = R.left(); x <= R.right(); ++x) {
        const QRgb a = A.pixel(x, y), b = B.pixel(x, y);
        n += Inverted ? (b & 0xFFFFFF) != (~a & 0xFFFFFF) : a != b;
      }
    return n;
  };
  const QImage idle = f.Render();
  focused::Press(g.viewport(), Qt::LeftButton, {}, p0);
  EXPECT_EQ(g.PressedHeader(), 0);
  const QImage pressed = f.Render();
  EXPECT_EQ(differ(idle, pressed, h0, true), 0);   // every pixel inverted
  EXPECT_EQ(differ(idle, pressed, h1, false), 0);  // the other header as it was
  focused::Release(g.viewport(), Qt::LeftButton, {}, p0);
  EXPECT_EQ(g.PressedHeader(), -1);
  EXPECT_EQ(differ(idle, f.Render(), h0, false), 0);
  // without coCanClick nothing is pressed
  TGxCustomColumn* c1 = g.Columns().Column(1);
  c1->SetOptions(c1->Options() & ~Opt(coCanClick));
  focused::Press(g.viewport(), Qt::LeftButton, {}, p1);
  EXPECT_EQ(differ(idle, f.Render(), h1, false), 0);
  focused::Release(g.viewport(), Qt::LeftButton, {}, p1);
  // the header under the mouse is the hot one (drawn hot by a style that tracks it)
  focused::Move(g.viewport(), p1);
  EXPECT_EQ(g.HotHeaderColumn(), 1);
  focused::Move(g.viewport(), QPoint(40, 60));
  EXPECT_EQ(g.HotHeaderColumn(), -1);
}

}  // namespace
