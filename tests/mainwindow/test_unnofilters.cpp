// The Unno tab's filter panel opened by ">>" and closed by "<<" on the demo quest "pair", at the
// window's size on a 1920 x 1080 and on a 1366 x 768 screen and at its smallest size: the window
// keeps its size, the controls above the table keep their places, and the panel's lists stay
// reachable inside the window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <map>
#include <string>

#include "app/AppLinks.h"
#include "app/qt/QtJobRunner.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/FormScale.h"
#include "mainwindow/TabUnno.h"
#include "mainwindow/support/ProgramEnv.h"
#include "support/FocusedInput.h"
#include "synthesis/profiles/cvLUnno.h"

namespace {

class UnnoFilters : public mwtest::ProgramTest {
 protected:
  // The window at the size the program gives it on a screen (no smaller than its layout needs);
  // 0 x 0: its smallest size.
  static void SizeFor(int ScreenW, int ScreenH) { mwtest::SizeForScreen(ScreenW, ScreenH); }
  static void Settle() { mwtest::SettleJobsAndPosted(); }
  // Every shown button, edit, list and label of the tab outside the panel and the table, with its
  // place in the window.
  std::map<std::string, QRect> Places() {
    TTabUnno& U = Corvesta->UnnoTab();
    std::map<std::string, QRect> m;
    for (QWidget* w : U.Sheet()->findChildren<QWidget*>()) {
      if (!w->isVisible() || w->objectName().isEmpty()) continue;
      if (U.gbLUNNO_Filters->isAncestorOf(w) || U.ngUnno->isAncestorOf(w)) continue;
      if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w) &&
          !qobject_cast<QComboBox*>(w) && !qobject_cast<QLabel*>(w))
        continue;
      m[w->objectName().toStdString()] = QRect(w->mapTo(Corvesta, QPoint(0, 0)), w->size());
    }
    return m;
  }
};

TEST_F(UnnoFilters, PanelOpensAndClosesInsideTheWindow) {
  RunQuest("pair");
  ASSERT_EQ(LUNNO->Count(), 6) << mwtest::AllBoxes(*boxes);
  Corvesta->ShowPage("TabUnno");
  TTabUnno& U = Corvesta->UnnoTab();
  struct Screen {
    const char* Name;
    int W, H;
  };
  for (const Screen& z : {Screen{"1920x1080", 1920, 1080}, Screen{"1366x768", 1366, 768},
                          Screen{"smallest", 0, 0}}) {
    SizeFor(z.W, z.H);
    ASSERT_FALSE(U.btLUNNO_Filters->Down()) << z.Name;
    const QSize window = Corvesta->size();
    const std::map<std::string, QRect> before = Places();
    ASSERT_GT(before.size(), 20u) << z.Name;
    const QRect table(U.ngUnno->mapTo(Corvesta, QPoint(0, 0)), U.ngUnno->size());

    Click(U.btLUNNO_Filters);
    Settle();
    ASSERT_TRUE(U.gbLUNNO_Filters->isVisible()) << z.Name;
    EXPECT_EQ(U.btLUNNO_Filters->Caption(), "<<") << z.Name;
    EXPECT_EQ(Corvesta->size(), window) << z.Name;
    EXPECT_EQ(Places(), before) << z.Name;
    // the table gives the panel its room on the left and keeps its top and bottom
    const QRect narrowed(U.ngUnno->mapTo(Corvesta, QPoint(0, 0)), U.ngUnno->size());
    EXPECT_EQ(narrowed.top(), table.top()) << z.Name;
    EXPECT_EQ(narrowed.bottom(), table.bottom()) << z.Name;
    EXPECT_EQ(narrowed.right(), table.right()) << z.Name;
    EXPECT_GT(narrowed.left(), table.left()) << z.Name;
    // the panel ends inside the tab; its lists are there to be scrolled to
    const QRect sheet(U.Sheet()->mapTo(Corvesta, QPoint(0, 0)), U.Sheet()->size());
    const QWidget* shown = U.gbLUNNO_Filters->parentWidget();
    const QRect panel(shown->mapTo(Corvesta, QPoint(0, 0)), shown->size());
    EXPECT_TRUE(sheet.contains(panel)) << z.Name;
    EXPECT_GE(U.gbLUNNO_Filters->width(), U.gbLUNNO_Filters->sizeHint().width()) << z.Name;
    EXPECT_GT(U.ngQUEST->height(), 40) << z.Name;
    EXPECT_GE(U.ngQUEST->RowCount(), 1) << z.Name;

    Click(U.btLUNNO_Filters);
    Settle();
    EXPECT_FALSE(U.gbLUNNO_Filters->isVisible()) << z.Name;
    EXPECT_EQ(U.btLUNNO_Filters->Caption(), ">>") << z.Name;
    EXPECT_EQ(Corvesta->size(), window) << z.Name;
    EXPECT_EQ(Places(), before) << z.Name;
    EXPECT_EQ(QRect(U.ngUnno->mapTo(Corvesta, QPoint(0, 0)), U.ngUnno->size()), table) << z.Name;
  }
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
}

}  // namespace
