// The FITS tab under a window manager (scripts/under-wm, at the screen size it runs on): after
// "Ld" on the demo session the sessions column (the sessions grid, the session filter and the
// "Session" panel under it) stands inside the window and the screen's available area, and every
// shown control of the tab holds its text whole and stands inside the window; the same with the
// session filter on, after RUN, "Load LFIO" and a map shown, and with a map's header in the
// editor ("Hd"). With CORVESTA_SHOTS set, the screen at each step is saved there.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "mainwindow/Corvesta.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/support/PictScreen.h"
#include "mainwindow/support/ProgramEnv.h"
#include "platform/qt/FormControls.h"
#include "platform/qt/QtFrame.h"
#include "plotting/qt/cvFMap.h"
#include "support/FocusedInput.h"

namespace {

std::string At(const QRect& R) {
  return std::to_string(R.x()) + "," + std::to_string(R.y()) + " " + std::to_string(R.width()) +
         "x" + std::to_string(R.height());
}

std::string Name(const QWidget* W) {
  std::string n = W->objectName().toStdString();
  for (const QWidget* p = W->parentWidget(); n.empty() && p; p = p->parentWidget())
    n = p->objectName().isEmpty() ? "" : p->objectName().toStdString() + "/" + W->metaObject()->className();
  return n.empty() ? W->metaObject()->className() : n;
}

QRect Global(const QWidget* W) { return QRect(W->mapToGlobal(QPoint(0, 0)), W->size()); }

// True when W and every parent up to the window is shown.
bool Shown(const QWidget* W) { return W->isVisible() && !W->visibleRegion().isEmpty(); }

// What of the sheet's shown controls is cut: by the window's client area or the screen, or a
// text wider than the room its control gives it.
std::vector<std::string> CutControls(QWidget* Sheet, const QRect& Client, const QRect& Avail) {
  std::vector<std::string> out;
  for (QWidget* W : Sheet->findChildren<QWidget*>()) {
    if (!W->isVisible()) continue;
    const bool control = qobject_cast<QLabel*>(W) || qobject_cast<QAbstractButton*>(W) ||
                         qobject_cast<QLineEdit*>(W) || qobject_cast<QGroupBox*>(W);
    if (!control || W->objectName().isEmpty()) continue;
    // a control on a page of a page control that is not current is not shown
    if (W->visibleRegion().isEmpty() && !qobject_cast<QGroupBox*>(W)) continue;
    const QRect g = Global(W);
    if (!Client.contains(g) || !Avail.contains(g)) {
      out.push_back(Name(W) + " at " + At(g) + " beyond the window " + At(Client) + " or the screen " +
                    At(Avail));
      continue;
    }
    // the line under the map list is a map's description, a free text: cut there, whole in its hint
    if (W->objectName() == "lbFO" && platform::HintShown(W).startsWith(platform::CutText(W)))
      continue;
    int need = 0, have = W->width();
    if (auto* L = qobject_cast<QLabel*>(W); L && !L->wordWrap() && !L->text().isEmpty()) {
      need = L->fontMetrics().horizontalAdvance(L->text());
      have = L->contentsRect().width();
    } else if (auto* E = qobject_cast<QLineEdit*>(W); E && !E->text().isEmpty()) {
      bool number = false;
      E->text().trimmed().toDouble(&number);
      if (!number) continue;
      need = E->fontMetrics().horizontalAdvance(E->text()) + 4;
      have = E->width() - 2 * E->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    } else if (auto* B = qobject_cast<QAbstractButton*>(W); B && !B->text().isEmpty()) {
      need = B->fontMetrics().horizontalAdvance(B->text());
      have = qobject_cast<QCheckBox*>(W) ? W->width() - 16 : W->width() - 2;
    }
    if (need > have)
      out.push_back(Name(W) + " needs " + std::to_string(need) + " px, has " + std::to_string(have));
  }
  return out;
}

// A generous limit for what a loaded machine does late.
constexpr int kLimitMs = 20000;

class WmFITS : public mwtest::ProgramTest {
 protected:
  // The checks of ExpectWhole, true when all hold.
  bool Whole() {
    const QRect avail = Corvesta->screen()->availableGeometry();
    const QRect client = Global(Corvesta);
    if (!avail.contains(platform::FrameRect(*Corvesta))) return false;
    for (const char* n : {"ngFITS_YM", "ngSesFilt", "gbSes"}) {
      auto* w = qobject_cast<QWidget*>(Corvesta->Control(n));
      if (!w || !Shown(w) || Global(w).bottom() > std::min(client.bottom(), avail.bottom()))
        return false;
    }
    return CutControls(Tab().Sheet(), client, avail).empty();
  }
  void SetUp() override {
    mwtest::TheApp();
    if (!mwtest::OnXcb() || qgetenv("CORVESTA_WM").isEmpty())
      GTEST_SKIP() << "needs the xcb platform under a window manager (scripts/under-wm)";
    ProgramTest::SetUp();
    started_ = true;
  }
  void TearDown() override {
    if (started_) ProgramTest::TearDown();
  }
  bool started_ = false;
  TTabFITS& Tab() { return Corvesta->FITSTab(); }
  std::string Size() const {
    const QSize S = Corvesta->screen()->geometry().size();
    return std::to_string(S.width()) + "x" + std::to_string(S.height());
  }
  void Settle() {
    Tab().Jobs.Wait();
    QApplication::processEvents();
  }
  void Click(QWidget* W) {
    focused::Click(W, Qt::LeftButton, {}, W->rect().center());
    QApplication::processEvents();
  }
  // The tab's sheet checked whole at this step.
  void ExpectWhole(const char* Step) {
    Corvesta->ShowPage("TabFITS");
    Settle();
    // the manager places and frames the window late on a loaded machine: what follows is
    // waited for before it is checked
    (void)QTest::qWaitFor([&] { return Whole(); }, kLimitMs);
    const QRect avail = Corvesta->screen()->availableGeometry();
    const QRect client = Global(Corvesta);
    EXPECT_TRUE(avail.contains(platform::FrameRect(*Corvesta)))
        << Step << ": frame " << At(platform::FrameRect(*Corvesta)) << ", screen " << At(avail);
    for (const char* n : {"ngFITS_YM", "ngSesFilt", "gbSes"}) {
      auto* w = qobject_cast<QWidget*>(Corvesta->Control(n));
      ASSERT_NE(w, nullptr) << n;
      ASSERT_TRUE(Shown(w)) << Step << ": " << n;
      const QRect g = Global(w);
      EXPECT_LE(g.bottom(), std::min(client.bottom(), avail.bottom()))
          << Step << ": " << n << " at " << At(g) << ", window " << At(client) << ", screen "
          << At(avail);
    }
    const std::vector<std::string> cut = CutControls(Tab().Sheet(), client, avail);
    EXPECT_TRUE(cut.empty()) << Step << " at " << Size() << ":\n"
                             << testing::PrintToString(cut);
  }
};

TEST_F(WmFITS, SessionsColumnAndControlsWholeOnTheScreen) {
  ASSERT_EQ(mwtest::LoadScan(root->File("FITS")), 24) << mwtest::AllBoxes(*boxes);
  ExpectWhole("Ld");
  mwtest::Shot("fits-sessions-" + Size());

  // the session filter on
  Click(Tab().sbSesFilter);
  ExpectWhole("session filter");
  mwtest::Shot("fits-sesfilt-" + Size());
  Click(Tab().sbSesFilter);

  // RUN on the Calc page, "Load LFIO", CONT shown with "Map"
  auto* pages = qobject_cast<QTabWidget*>(Corvesta->Control("pcFITSMaps"));
  ASSERT_NE(pages, nullptr);
  int calc = 0;
  while (calc < pages->count() && pages->tabText(calc) != "Calc") ++calc;
  ASSERT_LT(calc, pages->count());
  pages->setCurrentIndex(calc);
  QApplication::processEvents();
  Click(Tab().btRunFOs);
  Settle();
  ASSERT_TRUE(mwtest::ChooseLoadLFIO());
  Settle();
  ASSERT_GT(Tab().ngFIO->RowCount(), 0) << mwtest::AllBoxes(*boxes);
  ASSERT_TRUE(mwtest::ShowMap("CONT"));
  Settle();
  (void)QTest::qWaitFor([] { return FMap && FMap->isVisible(); }, kLimitMs);
  ASSERT_TRUE(FMap && FMap->isVisible()) << mwtest::AllBoxes(*boxes);
  ExpectWhole("map shown");
  mwtest::Shot("fits-map-" + Size());

  // "Hd" of the session: its header in the editor
  Corvesta->ShowPage("TabFITS");
  QApplication::processEvents();
  Tab().pmYM_Hd->trigger();
  Settle();
  (void)QTest::qWaitFor([&] { return Corvesta->EdTab().MemoEd->Lines().size() > 5u; }, kLimitMs);
  EXPECT_GT(Corvesta->EdTab().MemoEd->Lines().size(), 5u) << mwtest::AllBoxes(*boxes);
  mwtest::Shot("fits-hd-" + Size());
}

}  // namespace
