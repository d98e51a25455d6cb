// Under a window manager (scripts/under-wm: openbox on a virtual X server, CORVESTA_WM set, the
// xcb platform), at the screen size it runs on. After README steps 1-2 (the demo scan loaded on
// the FITS tab, pixel (6, 47) drawn in I, V, Q and U with "<=", so that the picture window and
// the picture tool open) every shown window of the program has its whole frame, title bar
// included, inside the screen's available area, by the frames the X server has (the manager's
// frame windows), and the program reckons with the same frames; step 3's RUN on the FITS tab's
// Calc page is under no other window, or the window over it can be taken by its title bar; the
// map of step 3 and the program's boxes open with their frames on the screen too.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define CORVESTA_HAVE_XCB 1
#endif

#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/support/PictScreen.h"
#include "mainwindow/support/ProgramEnv.h"
#include "platform/MsgBox.h"
#include "platform/qt/QtFrame.h"
#include "platform/qt/QtMsgBox.h"
#include "plotting/qt/cvFMap.h"
#include "plotting/qt/cvFPicTool.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"
#include "support/FocusedInput.h"

namespace {

// A generous limit for what a loaded machine does late.
constexpr int kLimitMs = 20000;

std::string At(const QRect& R) {
  return std::to_string(R.x()) + "," + std::to_string(R.y()) + " " + std::to_string(R.width()) +
         "x" + std::to_string(R.height());
}

std::string Name(const QWidget* W) {
  const std::string T = W->windowTitle().toStdString();
  return (W->objectName().isEmpty() ? std::string(W->metaObject()->className())
                                    : W->objectName().toStdString()) +
         (T.empty() ? "" : " \"" + T + "\"");
}

#ifdef CORVESTA_HAVE_XCB

xcb_connection_t* Xcb() {
  auto* X = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return X ? X->connection() : nullptr;
}

// A window's frame as the X server has it: the window manager's frame window (the ancestor of
// the window's own that is a child of the root), its outer rectangle, and where the client area
// stands on the root.
struct TXFrame {
  xcb_window_t Id = 0;
  bool Reparented = false;
  QRect Outer;
  QPoint Client;
  QRect Title() const { return QRect(Outer.left(), Outer.top(), Outer.width(), Client.y() - Outer.top()); }
};

TXFrame XFrameOf(const QWidget* W) {
  xcb_connection_t* C = Xcb();
  TXFrame F;
  const xcb_window_t own = static_cast<xcb_window_t>(W->winId());
  xcb_window_t top = own, root = 0;
  for (int i = 0; i < 16; ++i) {
    xcb_query_tree_reply_t* T = xcb_query_tree_reply(C, xcb_query_tree(C, top), nullptr);
    if (!T) return F;
    root = T->root;
    const xcb_window_t parent = T->parent;
    free(T);
    if (parent == root || parent == XCB_NONE) break;
    top = parent;
  }
  F.Id = top;
  F.Reparented = top != own;
  if (auto* G = xcb_get_geometry_reply(C, xcb_get_geometry(C, top), nullptr)) {
    F.Outer = QRect(G->x, G->y, G->width + 2 * G->border_width, G->height + 2 * G->border_width);
    free(G);
  }
  if (auto* T = xcb_translate_coordinates_reply(C, xcb_translate_coordinates(C, own, root, 0, 0),
                                                nullptr)) {
    F.Client = QPoint(T->dst_x, T->dst_y);
    free(T);
  }
  return F;
}

// The uppermost shown child of the root under the point P (in the root's stacking order).
xcb_window_t TopmostAt(const QPoint& P) {
  xcb_connection_t* C = Xcb();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(C)).data->root;
  xcb_query_tree_reply_t* T = xcb_query_tree_reply(C, xcb_query_tree(C, root), nullptr);
  if (!T) return 0;
  const xcb_window_t* kids = xcb_query_tree_children(T);
  xcb_window_t found = 0;
  for (int i = xcb_query_tree_children_length(T) - 1; i >= 0 && !found; --i) {
    auto* A = xcb_get_window_attributes_reply(C, xcb_get_window_attributes(C, kids[i]), nullptr);
    const bool shown = A && A->map_state == XCB_MAP_STATE_VIEWABLE;
    free(A);
    if (!shown) continue;
    if (auto* G = xcb_get_geometry_reply(C, xcb_get_geometry(C, kids[i]), nullptr)) {
      if (QRect(G->x, G->y, G->width + 2 * G->border_width, G->height + 2 * G->border_width)
              .contains(P))
        found = kids[i];
      free(G);
    }
  }
  free(T);
  return found;
}

// The program's shown windows that a window manager frames.
std::vector<QWidget*> ShownWindows() {
  std::vector<QWidget*> L;
  for (QWidget* W : QApplication::topLevelWidgets()) {
    const Qt::WindowType k = W->windowType();
    if (W->isVisible() && (k == Qt::Window || k == Qt::Dialog || k == Qt::Tool)) L.push_back(W);
  }
  return L;
}

// Waits until W is framed by the manager and its place has settled (no move for 300 ms).
bool WaitFramed(QWidget* W) {
  if (!QTest::qWaitFor([W] { return XFrameOf(W).Reparented && platform::Framed(*W); }, kLimitMs))
    return false;
  QRect last = XFrameOf(W).Outer;
  QElapsedTimer still;
  still.start();
  return QTest::qWaitFor(
      [&] {
        const QRect now = XFrameOf(W).Outer;
        if (now != last) still.restart();
        last = now;
        return still.elapsed() >= 300;
      },
      kLimitMs);
}

// W's frame, by the X server, whole inside the available area A, with a title bar, and as the
// program reckons it.
void ExpectFrameInside(QWidget* W, const QRect& A) {
  const TXFrame F = XFrameOf(W);
  const std::string where =
      Name(W) + ": frame " + At(F.Outer) + ", title " + At(F.Title()) + ", area " + At(A);
  EXPECT_TRUE(F.Reparented) << where << ": not framed by the window manager";
  EXPECT_GT(F.Title().height(), 0) << where;
  EXPECT_TRUE(A.contains(F.Outer)) << where;
  EXPECT_EQ(platform::FrameRect(*W), F.Outer) << where << ": the program's own reckoning";
}

// The main window's control at P (on the root) under no other window, or under a window of the
// program whose title bar is on the screen and uppermost, so that it can be moved off.
void ExpectWithinReach(const QPoint& P, const std::string& What, const std::vector<QWidget*>& Shown,
                       const QRect& A) {
  const xcb_window_t over = TopmostAt(P);
  if (over == XFrameOf(Corvesta).Id) return;
  QWidget* cover = nullptr;
  for (QWidget* W : Shown)
    if (XFrameOf(W).Id == over) cover = W;
  ASSERT_NE(cover, nullptr) << What << " at " << P.x() << "," << P.y()
                            << " lies under a window not of the program";
  const QRect title = XFrameOf(cover).Title();
  EXPECT_TRUE(!title.isEmpty() && A.contains(title) && TopmostAt(title.center()) == over)
      << What << " at " << P.x() << "," << P.y() << " lies under " << Name(cover)
      << ", whose title bar " << At(title) << " cannot be taken";
}

class WmPlace : public mwtest::ProgramTest {
 protected:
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
  void Click(QWidget* W) {
    focused::Click(W, Qt::LeftButton, {}, W->rect().center());
    QApplication::processEvents();
  }
  std::string Size() const {
    const QSize S = Corvesta->screen()->geometry().size();
    return std::to_string(S.width()) + "x" + std::to_string(S.height());
  }
  // README steps 1-2: the month 2019_06, its session, "Ld"; pixel (6, 47), its I, V, Q and U
  // with "<=", the picture and its tool shown and framed
  void ShowPixel() {
    ASSERT_EQ(mwtest::LoadScan(root->File("FITS")), 24) << mwtest::AllBoxes(*boxes);
    TTabFITS& F = Corvesta->FITSTab();
    F.edFITSiX->SetText("6");
    F.edFITSiY->SetText("47");
    F.cb_FITS3->SetText("IVQU");
    Click(F.btFIT2EdNorm);
    ASSERT_TRUE(FPict && FPict->isVisible() && FPicTool && FPicTool->isVisible())
        << mwtest::AllBoxes(*boxes);
    for (QWidget* W : ShownWindows()) EXPECT_TRUE(WaitFramed(W)) << Name(W);
  }
};

TEST_F(WmPlace, EveryWindowsFrameOnTheScreenAndRunWithinReach) {
  ASSERT_NE(Corvesta->screen(), nullptr);
  const QRect A = Corvesta->screen()->availableGeometry();
  ASSERT_TRUE(WaitFramed(Corvesta));
  ExpectFrameInside(Corvesta, A);

  ShowPixel();
  if (HasFatalFailure()) return;
  TTabFITS& F = Corvesta->FITSTab();
  mwtest::Shot("steps12-" + Size());
  const std::vector<QWidget*> shown = ShownWindows();
  EXPECT_GE(shown.size(), 3u);
  for (QWidget* W : shown) ExpectFrameInside(W, A);

  // 3. the Calc page clicked; its RUN under no other window, or the window over it taken by its
  // title bar (uppermost there and on the screen)
  Corvesta->ShowPage("TabFITS");
  QApplication::processEvents();
  auto* pages = qobject_cast<QTabWidget*>(Corvesta->Control("pcFITSMaps"));
  ASSERT_NE(pages, nullptr);
  QTabBar* bar = pages->tabBar();
  int calc = 0;
  while (calc < bar->count() && bar->tabText(calc) != "Calc") ++calc;
  ASSERT_LT(calc, bar->count());
  ExpectWithinReach(bar->mapToGlobal(bar->tabRect(calc).center()), "the Calc tab", shown, A);
  focused::Click(bar, Qt::LeftButton, {}, bar->tabRect(calc).center());
  QApplication::processEvents();
  ASSERT_EQ(pages->currentIndex(), calc);
  auto* run = qobject_cast<QWidget*>(Corvesta->Control("btRunFOs"));
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->isVisible());
  ExpectWithinReach(run->mapToGlobal(run->rect().center()), "RUN", shown, A);

  // RUN, "Load LFIO" and CONT in the map window: its frame on the screen as well
  Click(run);
  F.Jobs.Wait();
  QApplication::processEvents();
  ASSERT_TRUE(mwtest::ChooseLoadLFIO());
  F.Jobs.Wait();
  QApplication::processEvents();
  ASSERT_GT(F.ngFIO->RowCount(), 0) << mwtest::AllBoxes(*boxes);
  ASSERT_TRUE(mwtest::ShowMap("CONT"));
  ASSERT_TRUE(FMap && FMap->isVisible()) << mwtest::AllBoxes(*boxes);
  for (QWidget* W : ShownWindows()) EXPECT_TRUE(WaitFramed(W)) << Name(W);
  mwtest::Shot("step3-" + Size());
  for (QWidget* W : ShownWindows()) ExpectFrameInside(W, A);
}

// The program's own boxes through its box handler (a short and a tall text, a question, the
// FITS tab's "Chk Lamb"), shown for real over the main window alone and then after README steps
// 1-2 with the picture and its tool (a window kept above the others) shown: each box's frame on
// the screen once the manager has framed it, each of its buttons in the uppermost window at its
// centre by the X server's stacking, and after the box the picture tool shown and uppermost
// again where it stands over the main window.
TEST_F(WmPlace, ABoxStandsOnTheScreenAboveEveryWindow) {
  ASSERT_TRUE(WaitFramed(Corvesta));
  const QRect A = Corvesta->screen()->availableGeometry();
  std::string Tall;
  for (int i = 1; i <= 90; ++i) Tall += "Bisector: строка "_cp + IntStr(i) + ": профиль не измерен\r\n"_cp;
  TTabFITS& F = Corvesta->FITSTab();
  const platform::MsgBoxHandler Scripted = platform::SetMsgBoxHandler({});
  platform::InstallQtMsgBoxes();
  // the frame window of the program's window W, or of none
  auto whose = [](xcb_window_t Frame) {
    for (QWidget* W : QApplication::topLevelWidgets())
      if (W->isVisible() && XFrameOf(W).Id == Frame) return Name(W);
    return std::string("a window not of the program");
  };
  // the box the program shows next, looked at once framed and closed with its default button
  auto look = [&](const std::string& Case, const std::function<void()>& Raise) {
    SCOPED_TRACE(Case);
    bool Looked = false;
    QTimer T;
    T.setInterval(50);
    QObject::connect(&T, &QTimer::timeout, [&] {
      auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!Box || !Box->isVisible()) return;
      T.stop();
      if (WaitFramed(Box)) {
        Looked = true;
        ExpectFrameInside(Box, A);
        const xcb_window_t own = XFrameOf(Box).Id;
        for (QAbstractButton* B : Box->buttons()) {
          const QPoint P = B->mapToGlobal(B->rect().center());
          const xcb_window_t top = TopmostAt(P);
          EXPECT_EQ(top, own) << "the box's \"" << B->text().toStdString() << "\" at " << P.x()
                              << "," << P.y() << " lies under " << whose(top) << "; box "
                              << At(XFrameOf(Box).Outer);
        }
        mwtest::Shot("box-" + Size() + "-" + Case);
      }
      if (QAbstractButton* B = Box->defaultButton()) B->click();
      else Box->close();
    });
    T.start();
    Raise();
    EXPECT_TRUE(Looked) << "the box was not framed";
  };
  auto showBoxes = [&](const std::string& When) {
    look(When + "-short", [] { platform::ShowMsgBox("Bisector: строка 3 не измерена"_cp, "Corvesta"); });
    look(When + "-tall", [&] { platform::ShowMsgBox(Tall, "Corvesta"); });
    look(When + "-question", [] {
      platform::ShowMsgBox("Сохранить карту?"_cp, "Corvesta", platform::MsgButtons::YesNo);
    });
  };
  showBoxes("main");

  platform::SetMsgBoxHandler(Scripted);
  ShowPixel();
  if (HasFatalFailure()) return;
  platform::InstallQtMsgBoxes();
  // the picture tool where it stands over the main window (or at its centre)
  auto toolSpot = [] {
    const QRect t = XFrameOf(FPicTool).Outer, m = XFrameOf(Corvesta).Outer;
    return t.intersects(m) ? t.intersected(m).center() : t.center();
  };
  auto toolOnTop = [&](const std::string& Case) {
    (void)QTest::qWaitFor([&] { return TopmostAt(toolSpot()) == XFrameOf(FPicTool).Id; }, kLimitMs);
    EXPECT_TRUE(FPicTool->isVisible()) << Case << ": the picture tool is hidden";
    EXPECT_EQ(TopmostAt(toolSpot()), XFrameOf(FPicTool).Id)
        << Case << ": the picture tool at " << toolSpot().x() << "," << toolSpot().y()
        << " lies under " << whose(TopmostAt(toolSpot()));
  };
  toolOnTop("steps 1-2");
  showBoxes("tool");
  toolOnTop("the boxes");
  // "Chk Lamb" on the FITS tab, pressed with the main window active
  Corvesta->ShowPage("TabFITS");
  Corvesta->raise();
  Corvesta->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(Corvesta, kLimitMs));
  look("ChkLamb", [&] { Click(F.btCheck12Lamb); });
  toolOnTop("Chk Lamb");
  platform::SetMsgBoxHandler(Scripted);
}

#else

TEST(WmPlace, NeedsXcb) { GTEST_SKIP() << "built without the X protocol library (libxcb1-dev)"; }

#endif

}  // namespace
