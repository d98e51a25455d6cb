// Hints under a window manager, as a user reads them: on every tab of the main window the mouse
// rests on a control with a hint (a button, an edit, a picture button, a grid's column header)
// and on a field of the panel's strip, and the hint is still on the screen, with its text, 1.5 s
// and 3 s later. The same in every other window of the program while another of its windows is
// the active one. The pointer really moves (the X server sends the motion), so Qt shows each
// hint as for a user.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QToolTip>
#include <QWindow>
#include <functional>
#include <optional>
#include <set>
#include <iostream>

#include "app/cvApp.h"
#include "app/cvInf.h"
#include "app/qt/QtInfWidget.h"
#include "grid/qt/cvGxEdits.h"
#include "grid/qt/cvGxGrid.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabEd.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/support/PictScreen.h"
#include "mainwindow/support/ProgramEnv.h"
#include "platform/qt/FormControls.h"
#include "platform/qt/QtCanvas.h"
#include "plotting/qt/cvFCalc.h"
#include "plotting/qt/cvFPicTool.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"
#include "support/FocusedInput.h"

namespace {

// A generous limit for what a loaded machine does late.
constexpr int kLimitMs = 20000;

bool UnderWm() { return mwtest::OnXcb() && qEnvironmentVariableIsSet("CORVESTA_WM"); }

class WmHints : public mwtest::ProgramTest {
 protected:
  void SetUp() override {
    mwtest::TheApp();
    if (!UnderWm())
      GTEST_SKIP() << "needs the xcb platform under a window manager (CORVESTA_WM, scripts/under-wm)";
    ProgramTest::SetUp();
    started_ = true;
  }
  void TearDown() override {
    if (started_) ProgramTest::TearDown();
  }

 private:
  bool started_ = false;
};

// A place where a hint should show: the widget under the pointer, the point (global) and the text.
struct TSpot {
  std::string where;  // tab, kind and control, for the messages
  QWidget* widget;
  QPoint at;
  QString hint;
};

// True when a user sees the widget's point: on the screen and not covered by another widget or
// window (the topmost widget there is W or inside it).
bool Reachable(QWidget* W, QPoint Local) {
  if (!W->isVisible() || !W->isEnabled()) return false;
  const QPoint G = W->mapToGlobal(Local);
  const QScreen* S = W->screen();
  if (!S || !S->availableGeometry().contains(G)) return false;
  QWidget* Top = QApplication::widgetAt(G);
  return Top && (Top == W || W->isAncestorOf(Top));
}

std::string Name(const QWidget* W) { return W->objectName().toStdString(); }

// A window's name for the messages: its object name, else its class, and its title.
std::string WindowName(const QWidget* W) {
  const std::string T = W->windowTitle().toStdString();
  return (W->objectName().isEmpty() ? std::string(W->metaObject()->className()) : Name(W)) +
         (T.empty() ? "" : " \"" + T + "\"");
}

// One control of each kind with a hint on the page, the first reachable one in child order.
std::vector<TSpot> SpotsOn(QWidget* Page, const std::string& Tab) {
  std::vector<TSpot> spots;
  auto first = [&](const char* Kind, const std::function<bool(QWidget*)>& Fits) {
    for (QWidget* W : Page->findChildren<QWidget*>()) {
      if (W->toolTip().isEmpty() || !Fits(W)) continue;
      const QPoint c = W->rect().center();
      if (!Reachable(W, c)) continue;
      // (a value cut by its box is read whole in the hint, before the hint itself)
      spots.push_back({Tab + " " + Kind + " " + Name(W), W, W->mapToGlobal(c), platform::HintShown(W)});
      return;
    }
  };
  first("button", [](QWidget* W) {
    auto* B = qobject_cast<QAbstractButton*>(W);
    return B && !B->text().isEmpty();
  });
  first("edit", [](QWidget* W) {
    return qobject_cast<QAbstractSpinBox*>(W) ||
           (qobject_cast<QLineEdit*>(W) && !qobject_cast<QAbstractSpinBox*>(W->parentWidget()));
  });
  first("picture button", [](QWidget* W) {
    auto* B = qobject_cast<QAbstractButton*>(W);
    return B && B->text().isEmpty() && !B->icon().isNull();
  });
  // a grid's column header: its hint shows under the header while the pointer is on it
  for (QWidget* W : Page->findChildren<QWidget*>()) {
    auto* G = dynamic_cast<TGxCustomGridControl*>(W);  // (the grid has no meta-object of its own)
    if (!G || !G->isVisible()) continue;
    QWidget* V = G->viewport();
    const QRect H = G->HeaderRect();
    for (int i = 0; i < G->Columns().ColumnCount() && H.height() > 0; ++i) {
      TGxCustomColumn* c = G->Columns().Column(i);
      if (!c->Visible() || c->Header().Hint.empty()) continue;
      const QPoint p(G->ColumnScreenLeft(c) + std::min(c->Width() / 2, 20), H.center().y());
      if (p.x() >= V->width() || !Reachable(V, p)) continue;
      spots.push_back({Tab + " grid header " + Name(G) + "/" + c->Name, V, V->mapToGlobal(p),
                       GxQString(c->Header().Hint)});
      return spots;
    }
  }
  return spots;
}

// The first field of the panel's strip with a hint in reach.
std::optional<TSpot> StripSpot() {
  QtInfWidget* strip = Corvesta->InfStrip;
  TInf* inf = App->Inf;
  if (!strip || !inf) return std::nullopt;
  for (const TInfField* F : inf->VisibleFields) {
    if (!F->Placed || F->Hint.empty()) continue;
    const TRect r = inf->FieldRect(F);
    const QPoint c((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    if (Reachable(strip, c))
      return TSpot{"strip field " + F->Code, strip, strip->mapToGlobal(c), platform::QtStr(F->Hint)};
  }
  return std::nullopt;
}

// The tooltip's own window while it shows.
QWidget* TipLabel() {
  for (QWidget* W : QApplication::topLevelWidgets())
    if (W->objectName() == "qtooltip_label" && W->isVisible()) return W;
  return nullptr;
}

// The hint on the screen: Qt's tooltip shows Hint, its window is mapped and exposed, and the
// screen's pixels where it stands are the ones it paints.
::testing::AssertionResult HintOnScreen(const QString& Hint) {
  if (!QToolTip::isVisible()) return ::testing::AssertionFailure() << "no hint shows";
  if (QToolTip::text() != Hint)
    return ::testing::AssertionFailure() << "the hint shows \"" << QToolTip::text().toStdString()
                                         << "\"";
  QWidget* L = TipLabel();
  if (!L || !L->windowHandle() || !L->windowHandle()->isExposed())
    return ::testing::AssertionFailure() << "the hint's window is not mapped";
  const QImage own = L->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect g = L->frameGeometry();
  const QImage screen = L->screen()->grabWindow(0, g.x(), g.y(), g.width(), g.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
  if (screen.size() != own.size())
    return ::testing::AssertionFailure() << "the hint's window lies partly off the screen";
  int same = 0;
  for (int y = 0; y < own.height(); ++y)
    for (int x = 0; x < own.width(); ++x) same += own.pixel(x, y) == screen.pixel(x, y);
  if (same < own.width() * own.height() * 9 / 10)
    return ::testing::AssertionFailure() << "the screen does not show the hint's pixels ("
                                         << same << " of " << own.width() * own.height() << ")";
  return ::testing::AssertionSuccess();
}

// Waits until Ms after the rest; Seen tells what hint showed meanwhile and when it went.
void WaitUntil(const QElapsedTimer& Clock, int Ms, std::string& Seen) {
  while (Clock.elapsed() < Ms) {
    QTest::qWait(std::max<int>(1, std::min<qint64>(20, Ms - Clock.elapsed())));
    const bool on = QToolTip::isVisible();
    const bool was = !Seen.empty() && Seen.back() != ')';
    if (on && !was) {
      const QRect g = TipLabel() ? TipLabel()->frameGeometry() : QRect();
      Seen += " shown at " + std::to_string(Clock.elapsed()) + " ms (\"" +
              QToolTip::text().left(60).toStdString() + "\" at " + std::to_string(g.x()) + "," +
              std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" +
              std::to_string(g.height()) + ", pointer " + std::to_string(QCursor::pos().x()) + "," +
              std::to_string(QCursor::pos().y()) + "";
    } else if (!on && was) {
      Seen += ", gone at " + std::to_string(Clock.elapsed()) + " ms)";
    }
  }
}

// The screen's size, for the screenshots' names.
std::string ScreenSize() {
  const QSize s = QGuiApplication::primaryScreen()->size();
  return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

// The pointer rests on the spot; the hint is waited for (a loaded machine shows it late) and
// checked again 3 s after the rest, and at least 1.5 s after it showed.
void RestAndCheck(const TSpot& S, const std::string& ShotName = {}) {
  SCOPED_TRACE(S.where + " \"" + S.hint.toStdString() + "\"");
  // the rest starts with no hint on the screen: the pointer away, the last hint gone
  QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
  QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), kLimitMs);
  QCursor::setPos(S.at);
  QElapsedTimer clock;
  clock.start();
  std::string seen;
  (void)QTest::qWaitFor([&] { return bool(HintOnScreen(S.hint)); }, kLimitMs);
  const qint64 shown = clock.elapsed();
  EXPECT_TRUE(HintOnScreen(S.hint)) << shown << " ms after the rest;" << seen;
  if (!ShotName.empty()) mwtest::Shot(ScreenSize() + "-" + ShotName);
  WaitUntil(clock, static_cast<int>(std::max<qint64>(3000, shown + 1500)), seen);
  EXPECT_TRUE(HintOnScreen(S.hint)) << clock.elapsed() << " ms after the rest;" << seen;
}

// The main window in front and active (a tab may have opened a window of its own): Qt shows
// hints in the active window.
void Activate() {
  Corvesta->raise();
  Corvesta->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(Corvesta, kLimitMs));
}

TEST_F(WmHints, EveryTabsHintsStayOnTheScreen) {
  QTabWidget* pages = Corvesta->PageControl;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Corvesta, kLimitMs));
  Activate();
  // the pointer starts in a corner of the screen, away from the window's controls
  QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());

  // a field of the panel's strip
  const std::optional<TSpot> field = StripSpot();
  ASSERT_TRUE(field) << "no field of the strip with a hint is in reach";
  RestAndCheck(*field, "strip");

  int tabs = 0, checked = 0, pictures = 0, headers = 0;
  for (int i = 0; i < pages->count(); ++i) {
    if (!pages->isTabVisible(i)) continue;
    ++tabs;
    // the tab chosen as a user does, by its tab
    QTabBar* bar = pages->tabBar();
    focused::Click(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    (void)QTest::qWaitFor([&] { return pages->currentIndex() == i; }, kLimitMs);
    ASSERT_EQ(pages->currentIndex(), i);
    Activate();
    const std::string tab = pages->widget(i)->objectName().toStdString();
    const std::vector<TSpot> spots = SpotsOn(pages->widget(i), tab);
    EXPECT_FALSE(spots.empty()) << tab << ": no control with a hint in reach";
    for (const TSpot& s : spots) {
      // screenshots of the Texts tab's hints when asked for (CORVESTA_SHOTS)
      RestAndCheck(s, tab == "TabEd" ? s.where.substr(s.where.rfind(' ') + 1) : std::string());
      ++checked;
      pictures += s.where.find(" picture button ") != std::string::npos;
      headers += s.where.find(" grid header ") != std::string::npos;
    }
  }
  EXPECT_EQ(tabs, pages->count());
  EXPECT_GT(pictures, 0);
  EXPECT_GT(headers, 0);
  std::cout << "[ hints  ] " << tabs << " tabs, " << checked << " controls (" << pictures
            << " picture buttons, " << headers << " grid headers) and a strip field checked\n";
}

// Every window of the program with hinted controls (taken from the application, whatever made
// it) shows their hints while another window of the program is the active one: after README
// steps 1-2 (the picture and its tool open) and the Texts tab's calculator opened, a window not
// shown yet is shown; then the main window is active while the pointer rests on the controls of
// each other window, and each other shown window in turn is active while it rests on the main
// window's (a field of the strip and the current tab's controls).
TEST_F(WmHints, EveryWindowsHintsWhileAnotherWindowIsActive) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Corvesta, kLimitMs));
  Activate();
  QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
  // 1. the month 2019_06, its session, "Ld"; 2. pixel (6, 47), its I, V, Q and U with "<="
  ASSERT_EQ(mwtest::LoadScan(root->File("FITS")), 24) << mwtest::AllBoxes(*boxes);
  TTabFITS& F = Corvesta->FITSTab();
  F.edFITSiX->SetText("6");
  F.edFITSiY->SetText("47");
  F.cb_FITS3->SetText("IVQU");
  focused::Click(F.btFIT2EdNorm, Qt::LeftButton);
  ASSERT_TRUE(FPicTool && FPicTool->isVisible()) << mwtest::AllBoxes(*boxes);
  // the calculator from the Texts tab
  Corvesta->ShowPage("TabEd");
  focused::Click(Corvesta->EdTab().btShowCalculator, Qt::LeftButton);
  Corvesta->ShowPage("TabFITS");

  auto isWindow = [](QWidget* W) {
    const Qt::WindowType k = W->windowType();
    return k == Qt::Window || k == Qt::Dialog || k == Qt::Tool;
  };
  auto hinted = [](QWidget* W) {
    for (QWidget* C : W->findChildren<QWidget*>())
      if (!C->toolTip().isEmpty()) return true;
    return false;
  };
  std::vector<QWidget*> windows, shownHere;
  std::string without;
  for (QWidget* W : QApplication::topLevelWidgets()) {
    if (!isWindow(W) || W->windowFlags().testFlag(Qt::FramelessWindowHint)) continue;
    if (!W->isVisible()) {
      if (!hinted(W)) {
        without += " " + WindowName(W) + ";";
        continue;
      }
      W->show();
      shownHere.push_back(W);
    }
    windows.push_back(W);
  }
  for (QWidget* W : windows) EXPECT_TRUE(QTest::qWaitForWindowExposed(W, kLimitMs)) << WindowName(W);
  std::cout << "[ windows ]";
  for (QWidget* W : windows) std::cout << " " << WindowName(W) << (hinted(W) ? "" : " (no hints)") << ";";
  std::cout << "\n[ hidden, no hints ]" << without << "\n";

  // Rests on Spots with Active the active window, which it stays.
  auto restWith = [&](QWidget* Active, const std::vector<TSpot>& Spots, const std::string& Shot) {
    bool shot = false;  // of the first control Qt's own hint shows for
    for (size_t i = 0; i < Spots.size(); ++i) {
      SCOPED_TRACE(WindowName(Active) + " active");
      const bool now = !shot && Spots[i].widget != Corvesta->InfStrip;
      shot = shot || now;
      RestAndCheck(Spots[i], now ? Shot : std::string());
      EXPECT_EQ(QApplication::activeWindow(), Active) << Spots[i].where;
    }
  };
  auto activate = [](QWidget* W) {
    W->raise();
    W->activateWindow();
    return QTest::qWaitForWindowActive(W, kLimitMs);
  };
  auto shotName = [](QWidget* W) {
    std::string n;
    for (QChar c : W->objectName().isEmpty() ? W->windowTitle() : W->objectName())
      if (c.isLetterOrNumber() && c.unicode() < 128) n += char(c.unicode());
    return n.empty() ? std::string(W->metaObject()->className()) : n;
  };
  int others = 0, spots = 0, actives = 0;
  std::set<QWidget*> checked, wereActive;
  for (QWidget* W : windows) {
    if (W == Corvesta || !hinted(W)) continue;
    W->raise();
    ASSERT_TRUE(activate(Corvesta));
    const std::vector<TSpot> on = SpotsOn(W, WindowName(W));
    EXPECT_FALSE(on.empty()) << WindowName(W) << ": no control with a hint in reach";
    restWith(Corvesta, on, shotName(W) + "-hint-main-active");
    checked.insert(W);
    ++others;
    spots += on.size();
  }
  for (QWidget* A : windows) {
    if (A == Corvesta) continue;
    SCOPED_TRACE(WindowName(A));
    if (!activate(A)) {
      ADD_FAILURE() << WindowName(A) << " does not become the active window";
      continue;
    }
    std::vector<TSpot> on;
    if (std::optional<TSpot> f = StripSpot()) on.push_back(*f);
    for (const TSpot& s : SpotsOn(Corvesta->PageControl->currentWidget(), "TabFITS")) on.push_back(s);
    EXPECT_GE(on.size(), 2u) << "the main window's controls with hints in reach";
    restWith(A, on, "main-hint-" + shotName(A) + "-active");
    wereActive.insert(A);
    ++actives;
    spots += on.size();
  }
  for (QWidget* W : shownHere) W->hide();
  // among them the picture tool's buttons with the main window active, and the main window's
  // with the picture and with the calculator active
  EXPECT_TRUE(checked.count(FPicTool));
  EXPECT_TRUE(wereActive.count(FPict) && wereActive.count(FCalc));
  std::cout << "[ hints  ] " << others << " windows' hints with the main window active, the main "
               "window's with " << actives << " others active, " << spots << " controls\n";
}

}  // namespace
