// Where the windows stand on a 1366 x 768 and on a 1920 x 1080 screen (an offscreen screen of
// that size, set up before this test program's application is made, or the virtual X server's
// own screen under xcb: each suite needs a process of its own, as ctest runs it).
// At start the main window, frame included, lies inside the screen's available area: centred at
// the size it has once every tab is built, or, where the screen is wide enough for both, right of
// the room the picture tool opens in; every tab of the window's page controls stands whole on the
// screen and inside its row of tabs, so that the FITS tab's "Calc" page and its RUN button are
// reached. After the first steps of a session (a scan loaded, a pixel's Stokes profiles drawn, its
// maps shown) the picture tool, the picture window and the map window stand on the screen, the
// tool beside the main window where the screen has room for both.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "mainwindow/Corvesta.h"
#include "mainwindow/FormScale.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/support/PictScreen.h"
#include "mainwindow/support/ProgramEnv.h"
#include "plotting/qt/cvFMap.h"
#include "plotting/qt/cvFPicTool.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"
#include "support/FocusedInput.h"

namespace {

std::string At(const QRect& R) {
  return std::to_string(R.x()) + "," + std::to_string(R.y()) + " " + std::to_string(R.width()) +
         "x" + std::to_string(R.height());
}

QRect OnScreen(const QWidget* W, const QRect& R) {
  return QRect(W->mapToGlobal(R.topLeft()), R.size());
}

class ScreenStart : public mwtest::ProgramTest {
 protected:
  // One offscreen screen of W x H, unless this program's application is made already or runs
  // on an X server (whose screen it takes).
  static void UseScreen(int W, int H) {
    if (QCoreApplication::instance() || qgetenv("QT_QPA_PLATFORM").startsWith("xcb")) return;
    static testsupport::TempDir dir;
    const std::string config = dir.file("screen.json");
    testsupport::WriteFile(config, R"({"screens": [{"name": "S", "x": 0, "y": 0, "width": )" +
                                       std::to_string(W) + R"(, "height": )" +
                                       std::to_string(H) + R"(, "logicalDpi": 96, "dpr": 1}]})");
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.c_str());
  }

  void ExpectWhollyOnTheScreen(int W, int H) {
    QScreen* S = Corvesta->screen();
    ASSERT_NE(S, nullptr);
    if (S->geometry().size() != QSize(W, H))
      GTEST_SKIP() << "this program's screen is set up already: the suite runs in its own process";
    QApplication::processEvents();
    const QRect avail = S->availableGeometry(), frame = Corvesta->frameGeometry();
    const std::string where = "screen " + At(avail) + ", window " + At(frame);
    EXPECT_TRUE(avail.contains(frame)) << where;
    // centred, or right of the picture tool's room where the screen is wide enough for both
    ASSERT_TRUE(FPicTool && FPicTool->WidgetsBuilt());
    // (its frame, not known before it shows, as wide as the main window's)
    const int tool = FPicTool->sizeHint().width() + frame.width() - Corvesta->width();
    QRect centred = frame;
    centred.moveCenter(avail.center());
    const int left = avail.width() >= frame.width() + tool
                         ? std::max(centred.left(), avail.left() + tool)
                         : centred.left();
    EXPECT_LE(std::abs(frame.left() - left), 1) << where << ", tool " << tool << " wide";
    EXPECT_LE(std::abs(frame.center().y() - avail.center().y()), 1) << where;

    // every tab of every page control: whole on the screen and inside its row of tabs
    auto tabsOnScreen = [&](QTabWidget* Pages, const std::string& In) {
      QTabBar* bar = Pages->tabBar();
      for (int i = 0; i < bar->count(); ++i) {
        const QRect r = bar->tabRect(i);
        EXPECT_TRUE(bar->rect().contains(r) && avail.contains(OnScreen(bar, r)))
            << In << " tab \"" << bar->tabText(i).toStdString() << "\" at "
            << At(OnScreen(bar, r)) << ", " << where;
      }
    };
    tabsOnScreen(Corvesta->PageControl, "the window's");
    for (int t = 0; t < Corvesta->PageControl->count(); ++t) {
      QWidget* sheet = Corvesta->PageControl->widget(t);
      Corvesta->ShowPage(sheet->objectName().toStdString());
      QApplication::processEvents();
      for (QTabWidget* pages : sheet->findChildren<QTabWidget*>())
        if (pages->isVisible()) tabsOnScreen(pages, sheet->objectName().toStdString() + "'s");
    }

    // the FITS tab's "Calc" page clicked and its RUN button on the screen
    Corvesta->ShowPage("TabFITS");
    QApplication::processEvents();
    auto* pages = qobject_cast<QTabWidget*>(Corvesta->Control("pcFITSMaps"));
    ASSERT_NE(pages, nullptr);
    QTabBar* bar = pages->tabBar();
    int calc = 0;
    while (calc < bar->count() && bar->tabText(calc) != "Calc") ++calc;
    ASSERT_LT(calc, bar->count());
    focused::Click(bar, Qt::LeftButton, {}, bar->tabRect(calc).center());
    QApplication::processEvents();
    ASSERT_EQ(pages->currentIndex(), calc) << "the Calc page cannot be clicked";
    auto* run = qobject_cast<QWidget*>(Corvesta->Control("btRunFOs"));
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->isVisible());
    EXPECT_TRUE(avail.contains(OnScreen(run, run->rect())))
        << "RUN at " << At(OnScreen(run, run->rect())) << ", " << where;
  }
};

// A window that its layouts grow after it was placed (settled late, a tab built on a click
// before the others) is placed again for its new size while it stands where it was placed; a
// size the user drags, or a window the user has moved, keeps its place.
class ScreenGrowth : public ScreenStart {
 protected:
  void ExpectPlacedAgainAsItGrows(int W, int H) {
    QScreen* S = Corvesta->screen();
    ASSERT_NE(S, nullptr);
    if (S->geometry().size() != QSize(W, H))
      GTEST_SKIP() << "this program's screen is set up already: the suite runs in its own process";
    QApplication::processEvents();
    const QRect A = S->availableGeometry();
    ASSERT_EQ(Corvesta->pos(), FormPlaceOnScreen(Corvesta, Corvesta->size(), S));
    // its layouts grow it (they raise its minimum): placed again each time
    for (const QSize grow : {QSize(0, 60), QSize(0, 40)}) {
      Corvesta->setMinimumSize(Corvesta->size() + grow);
      QApplication::processEvents();
      EXPECT_EQ(Corvesta->pos(), FormPlaceOnScreen(Corvesta, Corvesta->size(), S))
          << "grown by " << grow.height() << " to " << At(Corvesta->frameGeometry());
      EXPECT_TRUE(A.contains(Corvesta->frameGeometry())) << At(Corvesta->frameGeometry());
    }
    // the user drags it larger: it keeps its place
    const QPoint placed = Corvesta->pos();
    Corvesta->resize(Corvesta->size() + QSize(0, 30));
    QApplication::processEvents();
    EXPECT_EQ(Corvesta->pos(), placed) << "a size the user drags";
    // moved by the user, then grown by its layouts: it stays where the user put it
    const QPoint user = Corvesta->pos() + QPoint(0, 7);
    Corvesta->move(user);
    QApplication::processEvents();
    Corvesta->setMinimumSize(Corvesta->size() + QSize(0, 20));
    QApplication::processEvents();
    EXPECT_EQ(Corvesta->pos(), user) << "moved by the user";
  }
};

class ScreenStart1366Growth : public ScreenGrowth {
 protected:
  static void SetUpTestSuite() { UseScreen(1366, 768); }
};
class ScreenStart1920Growth : public ScreenGrowth {
 protected:
  static void SetUpTestSuite() { UseScreen(1920, 1080); }
};

TEST_F(ScreenStart1366Growth, PlacedAgainAsItGrowsUntilTheUserMovesIt) { ExpectPlacedAgainAsItGrows(1366, 768); }
TEST_F(ScreenStart1920Growth, PlacedAgainAsItGrowsUntilTheUserMovesIt) { ExpectPlacedAgainAsItGrows(1920, 1080); }

// The first steps of a session on this screen, and the windows' frames against each other and
// the screen after each.
class ScreenSteps : public ScreenStart {
 protected:
  void Click(QWidget* W) {
    focused::Click(W, Qt::LeftButton, {}, W->rect().center());
    QApplication::processEvents();
  }

  void ExpectBeside(int W, int H) {
    QScreen* S = Corvesta->screen();
    ASSERT_NE(S, nullptr);
    if (S->geometry().size() != QSize(W, H))
      GTEST_SKIP() << "this program's screen is set up already: the suite runs in its own process";
    QApplication::processEvents();
    const QRect A = S->availableGeometry(), start = Corvesta->frameGeometry();
    const std::string size = std::to_string(W) + "x" + std::to_string(H);

    // 1. the month 2019_06, its session, "Ld"; 2. pixel (6, 47), its I, V, Q and U with "<="
    ASSERT_EQ(mwtest::LoadScan(root->File("FITS")), 24) << mwtest::AllBoxes(*boxes);
    TTabFITS& F = Corvesta->FITSTab();
    F.edFITSiX->SetText("6");
    F.edFITSiY->SetText("47");
    F.cb_FITS3->SetText("IVQU");
    Click(F.btFIT2EdNorm);
    ASSERT_TRUE(FPict && FPict->isVisible() && FPicTool && FPicTool->isVisible())
        << mwtest::AllBoxes(*boxes);
    if (mwtest::OnXcb()) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(FPicTool));
    }
    QApplication::processEvents();
    mwtest::Shot("steps12-" + size);
    const QRect Main = Corvesta->frameGeometry(), Tool = FPicTool->frameGeometry(),
                Pict = FPict->frameGeometry();
    QTabBar* bar = Corvesta->PageControl->tabBar();
    const QRect Tabs(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    std::string where = "screen " + At(A) + " main " + At(Main) + " tool " + At(Tool) +
                        " picture " + At(Pict);
    // the main window stays where it started; every window whole on the screen
    EXPECT_EQ(Main, start) << where;
    for (const QRect& R : {Main, Tool, Pict}) EXPECT_TRUE(A.contains(R)) << where;
    // where the screen has room for both, the tool beside the main window and off the picture
    const bool room = A.width() >= Main.width() + Tool.width();
    if (room) {
      EXPECT_FALSE(Tool.intersects(Main)) << where;
      EXPECT_FALSE(Tool.intersects(Pict)) << where;
    }

    // 3. the maps computed (RUN), loaded ("Load LFIO") and CONT shown in the map window
    Click(F.btRunFOs);
    F.Jobs.Wait();
    QApplication::processEvents();
    ASSERT_TRUE(mwtest::ChooseLoadLFIO());
    F.Jobs.Wait();
    QApplication::processEvents();
    ASSERT_GT(F.ngFIO->RowCount(), 0) << mwtest::AllBoxes(*boxes);
    ASSERT_TRUE(mwtest::ShowMap("CONT"));
    ASSERT_TRUE(FMap && FMap->isVisible()) << mwtest::AllBoxes(*boxes);
    if (mwtest::OnXcb()) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(FMap));
    }
    QApplication::processEvents();
    mwtest::Shot("step3-" + size);
    const QRect Map = FMap->frameGeometry();
    where += " map " + At(Map);
    EXPECT_EQ(Corvesta->frameGeometry(), Main) << where;
    EXPECT_EQ(FPicTool->frameGeometry(), Tool) << where;
    EXPECT_TRUE(A.contains(Map)) << where;
    if (room) {
      EXPECT_FALSE(Map.intersects(Tool)) << where;
      EXPECT_FALSE(Map.intersects(Tabs)) << where;
    }
  }
};

class ScreenStart1366 : public ScreenStart {
 protected:
  static void SetUpTestSuite() { UseScreen(1366, 768); }
};
class ScreenStart1920 : public ScreenStart {
 protected:
  static void SetUpTestSuite() { UseScreen(1920, 1080); }
};

TEST_F(ScreenStart1366, TheWindowStandsWhollyOnTheScreenCentred) { ExpectWhollyOnTheScreen(1366, 768); }
TEST_F(ScreenStart1920, TheWindowStandsWhollyOnTheScreenCentred) { ExpectWhollyOnTheScreen(1920, 1080); }

class ScreenStart1366Steps : public ScreenSteps {
 protected:
  static void SetUpTestSuite() { UseScreen(1366, 768); }
};
class ScreenStart1920Steps : public ScreenSteps {
 protected:
  static void SetUpTestSuite() { UseScreen(1920, 1080); }
};

TEST_F(ScreenStart1366Steps, TheToolAndPictureStandOnTheScreen) { ExpectBeside(1366, 768); }
TEST_F(ScreenStart1920Steps, TheToolOpensBesideTheWindow) { ExpectBeside(1920, 1080); }

}  // namespace
