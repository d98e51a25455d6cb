// The Unno tab's table, wider than its pane, edited as a user does: Right walks the selected cell
// past the pane's right edge into the "W" group's wL1 column and every cell it reaches shows; the
// value typed there is stored into the cell on the screen. The wheel turned while the editor is
// open leaves the table where it is, and Enter then stores into the cell under the editor; turned
// without an editor it scrolls the table sideways, and a typed character brings the selected cell
// back before its editor opens. With CORVESTA_SHOTS set, the screen at each step is saved there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "app/AppLinks.h"
#include "foundation/cvStr.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabUnno.h"
#include "mainwindow/support/ProgramEnv.h"
#include "mainwindow/support/UnnoPress.h"
#include "support/FocusedInput.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnnoTable.h"

namespace {

class UnnoGridEdit : public mwtest::UnnoPressTest {
 protected:
  TFormCvGrid& G() { return *Tab().ngUnno; }
  // The demo quest "pair" as the table's rows, the "W" group's columns shown.
  void Open() {
    RunQuest("pair");
    ASSERT_EQ(LUNNO->Count(), 6) << mwtest::AllBoxes(*boxes);
    Corvesta->ShowPage("TabUnno");
    ASSERT_EQ(G().RowCount(), 6);
    SetDown(US_W, true);
    ASSERT_TRUE(G().Columns().Column(UnnoColumnIndex("GxUwL1"))->Visible());
    QApplication::processEvents();
  }
  std::string Cell(const char* Col, int Row) {
    return TrimSp(G().CellAt(UnnoColumnIndex(Col), Row)->GetAsText());
  }
  // The column's cells show whole between the indicator and the pane's right edge.
  bool ColumnInView(int Col) {
    const TGxCustomColumn* c = G().Columns().Column(Col);
    const int left = G().ColumnScreenLeft(c);
    return c->Visible() && left >= G().IndicatorWidth() &&
           left + c->Width() <= G().viewport()->width();
  }
  bool RowInView(int Row) {
    const QRect body = G().BodyRect();
    return Row >= G().TopRow() &&
           G().RowTop(Row) + G().GetRowHeight(Row) <= body.top() + body.height();
  }
  // The cell as it reaches the screen: its rectangle inside the pane, and the pixels of its text
  // (those that differ from the colour most of the cell has); -1 when the cell is off the pane.
  int InkInCell(int Col, int Row) {
    const TGxRect r = G().GetCellRect(Col, Row);
    const QRect cell(QPoint(r.Left + 2, r.Top + 1), QPoint(r.Right - 3, r.Bottom - 2));
    const QImage img = G().viewport()->grab().toImage();
    if (!img.rect().contains(cell)) return -1;
    std::map<QRgb, int> count;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x) ++count[img.pixel(x, y)];
    int most = 0;
    for (const auto& [c, n] : count) most = std::max(most, n);
    return cell.width() * cell.height() - most;
  }
  void Shot(const char* Name) {
    const char* d = std::getenv("CORVESTA_SHOTS");
    if (!d) return;
    QApplication::processEvents();
    QTest::qWait(30);
    const QString file = QString(d) + "/" + Name;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (std::getenv("CORVESTA_WM") && screen) screen->grabWindow(0).save(file);
    else Corvesta->grab().toImage().save(file);
  }
  // Row's cell of the first shown column clicked, then Right until the column Col is selected,
  // each cell reached checked on the screen.
  void WalkRightTo(int Row, const char* Col) {
    const int want = UnnoColumnIndex(Col);
    TGxCustomColumn* first = G().Columns().FirstVisible();
    const TGxRect r = G().GetCellRect(first->Index(), Row);
    ASSERT_TRUE(focused::Click(G().viewport(), Qt::LeftButton, {},
                               QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
    ASSERT_EQ(G().SelectedRow(), Row);
    ASSERT_FALSE(ColumnInView(want)) << "the column already shows: the pane is "
                                     << G().viewport()->width() << " pixels wide";
    for (int k = 0; k < kUnnoColumns && G().SelectedColumn() != want; ++k) {
      const int before = G().SelectedColumn();
      ASSERT_TRUE(focused::Key(&G(), Qt::Key_Right));
      ASSERT_NE(G().SelectedColumn(), before) << "Right stopped";
      ASSERT_TRUE(ColumnInView(G().SelectedColumn()))
          << UnnoColumn(G().SelectedColumn()).Name << " out of the pane";
    }
    ASSERT_EQ(G().SelectedColumn(), want);
    ASSERT_EQ(G().SelectedRow(), Row);
    boxes->Clear();  // the tab's key handler names the keys it does not take
  }
  void Wheel(QWidget* At, int Dy) {
    ASSERT_TRUE(focused::Activate(At));
    const QPointF p(At->width() / 2, At->height() / 2);
    QWheelEvent e(p, At->mapToGlobal(p), QPoint(), QPoint(0, Dy), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(At, &e);
    QApplication::processEvents();
  }
};

TEST_F(UnnoGridEdit, RightPastThePaneThenTypedIntoTheCellOnTheScreen) {
  Open();
  const int wl1 = UnnoColumnIndex("GxUwL1");
  WalkRightTo(1, "GxUwL1");
  const std::string other = Cell("GxUwL1", 2);
  // a typed character opens the editor over the cell, on the screen
  ASSERT_TRUE(focused::Keys(&G(), "-"));
  ASSERT_EQ(G().EditCell(), std::make_pair(wl1, 1));
  ASSERT_TRUE(G().Editor()->isVisible());
  EXPECT_TRUE(G().viewport()->rect().contains(G().Editor()->geometry()));
  const TGxRect r = G().GetCellRect(wl1, 1);
  EXPECT_TRUE(QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom))
                  .contains(G().Editor()->geometry()));
  ASSERT_TRUE(focused::Keys(G().Editor(), "40"));
  Shot("unnogrid_edit_typed.png");
  ASSERT_TRUE(focused::Key(G().Editor(), Qt::Key_Return));
  QApplication::processEvents();
  EXPECT_FALSE(G().Editing());
  EXPECT_EQ(Cell("GxUwL1", 1), "-40");
  EXPECT_EQ(Cell("GxUwL1", 2), other);
  EXPECT_TRUE(ColumnInView(wl1));
  EXPECT_TRUE(RowInView(1));
  EXPECT_GT(InkInCell(wl1, 1), 10);
  Shot("unnogrid_edit_stored.png");
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
}

TEST_F(UnnoGridEdit, WheelWhileEditingThenEnterStoresUnderTheEditor) {
  Open();
  const int wl1 = UnnoColumnIndex("GxUwL1"), wl2 = UnnoColumnIndex("GxUwL2");
  WalkRightTo(1, "GxUwL1");
  const std::string l2 = Cell("GxUwL2", 1);
  ASSERT_TRUE(focused::Keys(&G(), "-"));
  ASSERT_TRUE(focused::Keys(G().Editor(), "60"));
  const int hscroll = G().HScroll();
  const QRect at = G().Editor()->geometry();
  for (int k = 0; k < 3; ++k) Wheel(G().Editor(), -120);
  Shot("unnogrid_wheel_editing.png");
  EXPECT_EQ(G().HScroll(), hscroll);
  EXPECT_EQ(G().TopRow(), 0);
  ASSERT_TRUE(G().Editing());
  EXPECT_EQ(G().Editor()->geometry(), at);
  ASSERT_TRUE(focused::Key(G().Editor(), Qt::Key_Return));
  QApplication::processEvents();
  EXPECT_EQ(Cell("GxUwL1", 1), "-60");
  EXPECT_EQ(Cell("GxUwL2", 1), l2);
  EXPECT_TRUE(ColumnInView(wl1));
  EXPECT_GT(InkInCell(wl1, 1), 10);
  // without an editor the wheel scrolls the table back; a typed digit brings the selected cell
  // (now wL2) into view before its editor opens there
  ASSERT_TRUE(focused::Key(&G(), Qt::Key_Right));
  ASSERT_EQ(G().SelectedColumn(), wl2);
  for (int k = 0; k < 2000 && G().HScroll() > 0; ++k) Wheel(G().viewport(), 120);
  EXPECT_EQ(G().HScroll(), 0);
  ASSERT_FALSE(ColumnInView(wl2));
  ASSERT_TRUE(focused::Keys(&G(), "1"));
  ASSERT_EQ(G().EditCell(), std::make_pair(wl2, 1));
  EXPECT_TRUE(ColumnInView(wl2));
  ASSERT_TRUE(focused::Keys(G().Editor(), "20"));
  ASSERT_TRUE(focused::Key(G().Editor(), Qt::Key_Return));
  QApplication::processEvents();
  EXPECT_EQ(Cell("GxUwL2", 1), "120");
  EXPECT_GT(InkInCell(wl2, 1), 10);
  Shot("unnogrid_typed_after_wheel.png");
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
}

}  // namespace
