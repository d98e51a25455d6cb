// Boxes a user can always end. The picture's replay (its blink timer, several a second) over
// graphs that cells of the Graf tab made flat: each cause is shown once, every box ends, and the
// cells can be corrected. A box whose text is taller than the screen: the text scrolls and the
// box with its buttons lies on the screen, for every kind of box the platform shows. The boxes
// are the real ones, shown and answered by a timer as a user reads and answers them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/cvApp.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvWarnBatch.h"
#include "foundation/cvWarnBox.h"
#include "grid/qt/cvGxForm.h"
#include "grid/qt/cvGxGrid.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabGraf.h"
#include "mainwindow/support/PictScreen.h"
#include "mainwindow/support/ProgramEnv.h"
#include "platform/MsgBox.h"
#include "platform/qt/QtMsgBox.h"
#include "plotting/cvGRAD.h"
#include "plotting/cvPLOT.h"
#include "plotting/qt/cvFPicTool.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"
#include "support/FocusedInput.h"

namespace {

using mwtest::ProgramTest;

// The platform's boxes shown for real while alive: each recorded with the number of boxes open
// under it, and answered after Ms by its default button (OK, "Yes") unless Look, called with the
// box shown, answers it itself. A runaway (more than 60) is answered at once so that a test ends.
class TRealBoxes {
 public:
  struct TSeen {
    std::string Text;
    int Depth;
  };
  std::vector<TSeen> Seen;
  std::function<void(QMessageBox&)> Look;

  explicit TRealBoxes(int Ms) {
    Scripted_ = platform::SetMsgBoxHandler({});
    platform::InstallQtMsgBoxes();
    Qt_ = platform::SetMsgBoxHandler(
        [this](const std::string& t, const std::string& c, platform::MsgButtons b) {
          Seen.push_back({t, Open_});
          if (Seen.size() > 60)
            return b == platform::MsgButtons::YesNo ? platform::MsgResult::Yes
                                                    : platform::MsgResult::Ok;
          ++Open_;
          const platform::MsgResult r = Qt_(t, c, b);
          --Open_;
          return r;
        });
    Timer_.setInterval(Ms);
    QObject::connect(&Timer_, &QTimer::timeout, [this] {
      auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!Box || !Box->isVisible()) return;
      if (Look) {
        Look(*Box);
        if (!Box->isVisible()) return;
      }
      if (QAbstractButton* B = Box->defaultButton()) B->click();
      else if (QAbstractButton* O = Box->button(QMessageBox::Ok)) O->click();
    });
    Timer_.start();
  }
  ~TRealBoxes() {
    Timer_.stop();
    for (int i = 0; i < 20 && QApplication::activeModalWidget(); ++i) {
      QApplication::activeModalWidget()->close();
      QApplication::processEvents();
    }
    platform::SetMsgBoxHandler(Scripted_);
  }
  int Open() const { return Open_; }
  std::string Log() const {
    std::string L;
    for (const TSeen& s : Seen) L += "[" + std::to_string(s.Depth) + "] " + s.Text + "\n";
    return L;
  }

 private:
  platform::MsgBoxHandler Scripted_, Qt_;
  QTimer Timer_;
  int Open_ = 0;
};

// A generous limit for what a loaded machine does late.
constexpr int kLimitMs = 20000;

class BoxEnds : public ProgramTest {
 protected:
  // README steps 1-2: the scan loaded, pixel (6, 47) drawn with "IVQU" and "<=".
  void PlotPixel() {
    TTabFITS& F = Corvesta->FITSTab();
    if (!F.CurLFITS) {
      Corvesta->resize(1241, 756);
      ASSERT_EQ(mwtest::LoadScan(root->File("FITS")), 24) << mwtest::AllBoxes(*boxes);
    }
    if (PLOTTER->GraphCount() > 0) {
      Click(FPicTool->Control("btClearView"));
      (void)QTest::qWaitFor([] { return PLOTTER->GraphCount() == 0; }, kLimitMs);
    }
    Corvesta->ShowPage("TabFITS");
    QApplication::processEvents();
    F.edFITSiX->SetText("6");
    F.edFITSiY->SetText("47");
    F.cb_FITS3->SetText("IVQU");
    Click(F.btFIT2EdNorm);
    ASSERT_GE(PLOTTER->GraphCount(), 4) << mwtest::AllBoxes(*boxes);
  }
  TTabGraf& Graf() { return Corvesta->GrafTab(); }
  std::string Cell(const char* Col, int Row) {
    TCvGrid& G = *Graf().gx_PicList;
    return G.CellAt(G.Columns().IndexOf(G.ColumnByName(Col)), Row)->GetAsText();
  }
  // A cell of the graph list typed and Enter pressed, as a user does.
  void Type(const char* Col, int Row, const std::string& Text) {
    TCvGrid& G = *Graf().gx_PicList;
    G.EditCell(G.Columns().IndexOf(G.ColumnByName(Col)), Row, gx::W(Text));
    focused::Key(G.Editor(), Qt::Key_Return);
    QApplication::processEvents();
  }
};

// Row 0's Yunits "km", row 3's Xunits "km" (and row 1's Xunits "km"), each with Enter: the
// replay makes those graphs' windows flat and warns. Each cause reaches the user once, in a box
// that ends, never over another; the replays after it log it; once the cells are corrected the
// picture draws every graph where its values put it, without a box.
TEST_F(BoxEnds, GrafReplayOverTwoAndThreeBadCellsEndsEveryBox) {
  struct TBad {
    const char* Col;
    int Row;
    const char* Says;
  };
  const TBad Cells[] = {{"gxPL_YUnits", 0, "Y1 = YN !!!"},
                        {"gxPL_XUnits", 3, "X1 = XN !!!"},
                        {"gxPL_XUnits", 1, "X1 = XN !!!"}};
  std::vector<std::string> Logged;
  const auto WasLog = Plotting().Log;
  Plotting().Log = [&](const std::string& T) {
    Logged.push_back(T);
    WARNLogged(T);
  };
  for (const int Bad : {2, 3}) {
    SCOPED_TRACE(std::to_string(Bad) + " bad cells");
    PlotPixel();
    if (HasFatalFailure()) break;
    FPict->activateWindow();  // its blink timer on, as when a user clicked it
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return FPict->isActiveWindow() && FPict->State().BlinkTimerOn; }, kLimitMs));
    Corvesta->ShowPage("TabGraf");
    Corvesta->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(Graf().gx_PicList->RowCount(), PLOTTER->GraphCount());
    std::vector<std::string> Was;
    {
      TRealBoxes Boxes(400);  // a user reads a box first; the picture replays meanwhile
      bool Shot = false;
      Boxes.Look = [&](QMessageBox&) {
        if (!Shot) mwtest::Shot("graf-" + std::to_string(Bad) + "-box");
        Shot = true;
      };
      for (int i = 0; i < Bad; ++i) {
        const TBad& C = Cells[i];
        SCOPED_TRACE(std::string(C.Col) + " row " + std::to_string(C.Row));
        Was.push_back(Cell(C.Col, C.Row));
        const size_t Before = Boxes.Seen.size();
        Logged.clear();
        Type(C.Col, C.Row, "km");
        const auto said = [&] {
          return std::any_of(Boxes.Seen.begin() + long(Before), Boxes.Seen.end(),
                             [&](const TRealBoxes::TSeen& s) {
                               return s.Text.find(C.Says) != std::string::npos;
                             });
        };
        (void)QTest::qWaitFor(
            [&] {
              return said() && Boxes.Open() == 0 && !QApplication::activeModalWidget() &&
                     Logged.size() > 2;
            },
            kLimitMs);
        // the new cause reached the user, every box ended, and the replays now only log
        ASSERT_GT(Boxes.Seen.size(), Before) << Boxes.Log();
        const bool Said = said();
        EXPECT_TRUE(Said) << Boxes.Log();
        EXPECT_EQ(Boxes.Open(), 0) << Boxes.Log();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        const size_t After = Boxes.Seen.size();
        mwtest::Replayed(FPict, 4);
        EXPECT_EQ(Boxes.Seen.size(), After) << "boxes of the replays\n" << Boxes.Log();
        EXPECT_GT(Logged.size(), 2u) << "the replays' repeats are logged";
      }
      for (const TRealBoxes::TSeen& s : Boxes.Seen) EXPECT_EQ(s.Depth, 0) << Boxes.Log();
      EXPECT_LE(Boxes.Seen.size(), size_t(3 * Bad)) << Boxes.Log();
      mwtest::Shot("graf-" + std::to_string(Bad) + "-bad");
      // the cells corrected: no box, nothing left to log
      const size_t Seen = Boxes.Seen.size();
      for (int i = Bad - 1; i >= 0; --i) Type(Cells[i].Col, Cells[i].Row, Was[size_t(i)]);
      mwtest::Replayed(FPict, 2);
      Logged.clear();
      mwtest::Replayed(FPict, 2);
      EXPECT_EQ(Boxes.Seen.size(), Seen) << Boxes.Log();
      EXPECT_TRUE(Logged.empty()) << Logged.front();
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    for (int i = 0; i < Bad; ++i) EXPECT_EQ(Cell(Cells[i].Col, Cells[i].Row), Was[size_t(i)]);
    mwtest::Replayed(FPict);
    EXPECT_TRUE(mwtest::CurvesWhereValuesPutThem(mwtest::OnScreen(FPict), *PLOTTER));
    mwtest::Shot("graf-" + std::to_string(Bad) + "-corrected");
  }
  Plotting().Log = WasLog;
}

// A text taller than the screen through every kind of box the platform shows (a message, a
// question) and through the one box that collects an action's warnings: the real box lies within
// the screen's available geometry, its buttons on the screen, its text whole and scrolling. A
// short text keeps the plain box.
TEST_F(BoxEnds, ATallTextScrollsInABoxThatFitsTheScreen) {
  std::string Tall, Wide;
  for (int i = 1; i <= 90; ++i)
    Tall += "Bisector: строка "_cp + IntStr(i) + ": профиль не измерен, уровень не достигнут\r\n"_cp;
  for (int i = 0; i < 40; ++i) Wide += "Lambda_" + IntStr(i) + "=6301.5012 ";
  Tall += Wide;
  struct TKind {
    const char* Name;
    std::function<void(const std::string&)> Show;
    bool Question;
  };
  const TKind Kinds[] = {
      {"message", [](const std::string& T) { platform::ShowMsgBox(T, "Corvesta"); }, false},
      {"question",
       [](const std::string& T) {
         platform::ShowMsgBox(T, "ВЫПОЛНИТЬ?"_cp, platform::MsgButtons::YesNo);
       },
       true},
      {"collected",
       [](const std::string& T) {
         // an action's warnings, held and shown at its end in one box
         BeginWarnBatch();
         size_t From = 0;
         for (size_t To; (To = T.find("\r\n", From)) != std::string::npos; From = To + 2)
           WARNAbs(T.substr(From, To - From));
         WARNAbs(T.substr(From));
         EndWarnBatch();
       },
       false}};
  static_assert(static_cast<int>(platform::MsgButtons::YesNo) == 1, "every kind of box listed");
  Sayer->BoxesOn();
  for (const TKind& K : Kinds)
    for (const bool Long : {true, false}) {
      SCOPED_TRACE(std::string(K.Name) + (Long ? " tall" : " short"));
      TRealBoxes Boxes(300);
      bool Looked = false;
      Boxes.Look = [&](QMessageBox& B) {
        Looked = true;
        const QRect Avail = B.screen()->availableGeometry();
        const QRect Frame = B.frameGeometry();
        EXPECT_TRUE(Avail.contains(Frame)) << Frame.x() << "," << Frame.y() << " " << Frame.width()
                                           << "x" << Frame.height() << " on " << Avail.width()
                                           << "x" << Avail.height();
        ASSERT_EQ(B.buttons().size(), K.Question ? 2 : 1);
        for (QAbstractButton* Btn : B.buttons()) {
          const QRect R(Btn->mapToGlobal(QPoint(0, 0)), Btn->size());
          EXPECT_TRUE(Btn->isVisible());
          EXPECT_TRUE(Avail.contains(R)) << Btn->text().toStdString() << " at " << R.y();
          EXPECT_TRUE(B.geometry().contains(R)) << Btn->text().toStdString();
        }
        auto* Area = B.findChild<QScrollArea*>("MsgBoxTextArea");
        EXPECT_EQ(Area != nullptr, Long);
        if (Area) {
          EXPECT_GT(Area->verticalScrollBar()->maximum(), 0) << "the text scrolls";
          EXPECT_GT(Area->viewport()->height(), Avail.height() / 3);
          auto* L = qobject_cast<QLabel*>(Area->widget());
          ASSERT_NE(L, nullptr);
          EXPECT_NE(L->text().toStdString().find("строка 90"), std::string::npos);  // utf-8: Qt's
          EXPECT_LE(L->width(), Area->viewport()->width()) << "no line runs beyond the box";
          mwtest::Shot(std::string("tall-") + K.Name);
        }
      };
      K.Show(Long ? Tall : "Bisector: строка 3 не измерена"_cp);
      EXPECT_TRUE(Looked);
      ASSERT_EQ(Boxes.Seen.size(), 1u) << Boxes.Log();
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

}  // namespace
