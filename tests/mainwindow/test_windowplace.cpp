// Where the main window stands at start, on a 1366 x 768 and on a 1920 x 1080 screen (an
// offscreen screen of that size, set up before this test program's application is made: each
// suite needs a process of its own, as ctest runs it): the window, frame included, lies inside
// the screen's available area, centred at the size it has once every tab is built; every tab of
// the window's page controls stands whole on the screen and inside its row of tabs, so that the
// FITS tab's "Calc" page and its RUN button are reached.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <string>

#include "mainwindow/Corvesta.h"
#include "mainwindow/support/ProgramEnv.h"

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
  // One offscreen screen of W x H, unless this program's application is made already.
  static void UseScreen(int W, int H) {
    if (QCoreApplication::instance()) return;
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
    EXPECT_LE((frame.center() - avail.center()).manhattanLength(), 1) << where;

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
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(calc).center());
    QApplication::processEvents();
    ASSERT_EQ(pages->currentIndex(), calc) << "the Calc page cannot be clicked";
    auto* run = qobject_cast<QWidget*>(Corvesta->Control("btRunFOs"));
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->isVisible());
    EXPECT_TRUE(avail.contains(OnScreen(run, run->rect())))
        << "RUN at " << At(OnScreen(run, run->rect())) << ", " << where;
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

}  // namespace
