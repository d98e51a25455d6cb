// The Graf tab's "Grad" on a fresh root, as a new user meets it: the project has no graphics page
// yet, so the root's template is copied into the project's ONE folder and opened in the editor;
// the page is a graphics script that plays on the CORA picture from its own name (the two bundled
// models' temperature, each curve where its values put it), and its link to the root's
// demonstration script opens that script.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "app/cvEd.h"
#include "app/cvDirs.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabCORA.h"
#include "mainwindow/TabEd.h"
#include "mainwindow/TabGraf.h"
#include "mainwindow/support/ProgramEnv.h"
#include "platform/Controls.h"
#include "platform/qt/FormControls.h"
#include "plotting/cvGPlayer.h"
#include "plotting/cvGRAD.h"
#include "support/FocusedInput.h"
#include "support/TestSupport.h"

namespace {

using mwtest::AllBoxes;

class GradFile : public mwtest::ProgramTest {
 protected:
  void SetUp() override {
    Saved = std::filesystem::current_path();
    ProgramTest::SetUp();
  }
  void TearDown() override {
    // the editor works in the folder of the file it shows
    std::filesystem::current_path(Saved);
    ProgramTest::TearDown();
  }
  static std::vector<std::string> Lines(const std::string& File) {
    std::vector<std::string> L;
    const std::string bytes = testsupport::ReadFile(File);
    size_t at = 0;
    while (at < bytes.size()) {
      size_t end = bytes.find('\n', at);
      if (end == std::string::npos) end = bytes.size();
      std::string l = bytes.substr(at, end - at);
      if (!l.empty() && l.back() == '\r') l.pop_back();
      L.push_back(l);
      at = end + 1;
    }
    return L;
  }
  // The caret put inside the first word of the memo that is Word (a blank before it).
  static void CaretOn(const std::string& Word) {
    auto* M = Corvesta->EdTab().MemoEd;
    const std::vector<std::string> L = M->Lines();
    for (size_t i = 0; i < L.size(); ++i) {
      const size_t c = (L[i] + " ").find(" " + Word + " ");
      if (c == std::string::npos) continue;
      M->SetCaret(static_cast<int>(i), static_cast<int>(c) + 3);
      Ed->UpdateStatus();
      return;
    }
    ADD_FAILURE() << "no line holds " << Word;
  }
  // Pixels of a colour: their count and the box around them.
  struct TSpread {
    int N = 0, X1 = INT_MAX, X2 = -1, Y1 = INT_MAX, Y2 = -1;
  };
  static TSpread Spread(uint32_t Color, int X1 = 0, int X2 = INT_MAX, int Y1 = 0,
                        int Y2 = INT_MAX) {
    const platform::TBitmap& B = Corvesta->CORATab().ImageCORA->Bitmap();
    TSpread S;
    for (int y = std::max(0, Y1); y < std::min(B.Height(), Y2 + 1); ++y)
      for (int x = std::max(0, X1); x < std::min(B.Width(), X2 + 1); ++x)
        if (B.Pixel(x, y) == Color) {
          ++S.N;
          S.X1 = std::min(S.X1, x);
          S.X2 = std::max(S.X2, x);
          S.Y1 = std::min(S.Y1, y);
          S.Y2 = std::max(S.Y2, y);
        }
    return S;
  }
  std::filesystem::path Saved;
};

TEST_F(GradFile, FreshRootCopiesTheTemplateOpensItAndItPlays) {
  const std::string tpl = root->File("ONE/GRAD.dat");
  EXPECT_TRUE(std::filesystem::is_regular_file(tpl)) << "the root ships the template";
  Corvesta->ShowPage("TabGraf");
  QApplication::processEvents();
  TTabGraf& G = Corvesta->GrafTab();
  const std::string file = cvDirList("GRAD", "CTRL");
  ASSERT_EQ(G.btGRAD->Hint(), file);
  ASSERT_FALSE(std::filesystem::exists(file)) << "a fresh project has no graphics page";

  Click(G.btGRAD);
  EXPECT_TRUE(boxes->Shown().empty()) << AllBoxes(*boxes);
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "не найден файл - шаблон"_cp));
  // the project's copy, line for line the template, open on the Texts tab
  ASSERT_TRUE(std::filesystem::is_regular_file(file));
  const std::vector<std::string> want = Lines(tpl);
  EXPECT_EQ(Lines(file), want);
  EXPECT_EQ(Corvesta->ActivePageName(), "TabEd");
  EXPECT_EQ(Corvesta->EdTab().edFile->Text(), file);
  EXPECT_EQ(Corvesta->EdTab().MemoEd->Lines(), want);
  ASSERT_GE(want.size(), 2u);
  EXPECT_EQ(want[0], "[CVCTRL]");
  EXPECT_EQ(want[1], "GRAPH");

  // Ctrl+Enter on the page's own name plays it on the CORA picture.
  Corvesta->CORATab().ImageCORA->SetPictureSize(1220, 660);
  auto* M = Corvesta->EdTab().MemoEd;
  CaretOn("GRAD.dat");
  ASSERT_TRUE(Ed->IsFile) << Ed->Word;
  focused::Key(M, Qt::Key_Return, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_TRUE(boxes->Shown().empty()) << AllBoxes(*boxes);
  EXPECT_EQ(Corvesta->ActivePageName(), "TabCORA");
  ASSERT_NE(GPlayer, nullptr);
  ASSERT_TRUE(GPlayer->Curv);
  EXPECT_EQ(GPlayer->Curv->X.size(), 26u);  // the last curve: HOLMU's 25 depths
  // The page of 1200 x 640 pixels (GRAD\graddev.dat), the viewport 10..95 % by 12..90 % of it,
  // the world lg tau -5..1.5 by T 4000..10000 K: a point's pixel.
  auto px = [](double lgTau) { return static_cast<int>(120 + (lgTau + 5) / 6.5 * 1020 + 0.5); };
  auto py = [](double T) {
    return static_cast<int>(640 - (0.12 + 0.78 * (T - 4000) / 6000) * 640 + 0.5);
  };
  // HOLMU in red (colour 9) from its shallowest depth (lg tau -4.75, 4212.2 K) to its deepest
  // (1.25, 8793.9 K); HSRA in blue (12) from tau 1e-4 (4170 K) to 25.1 (9560 K).
  const uint32_t red = TGRAF::IdxToColor(9), blue = TGRAF::IdxToColor(12);
  struct TEnd {
    uint32_t Color;
    double LgTau, T;
  } ends[] = {{red, -4.75, 4212.2}, {red, 1.25, 8793.9}, {blue, -4.0, 4170}, {blue, 1.4, 9560}};
  for (const TEnd& e : ends) {
    SCOPED_TRACE(testing::Message() << e.LgTau << " " << e.T);
    const int x = px(e.LgTau), y = py(e.T);
    EXPECT_GT(Spread(e.Color, x - 8, x + 8, y - 8, y + 8).N, 10);
  }
  // each curve only between its ends (markers 1.5 mm wide beyond them)
  const TSpread R = Spread(red, 0, INT_MAX, py(8793.9) - 8, INT_MAX);
  EXPECT_GE(R.X1, px(-4.75) - 8);
  EXPECT_LE(R.X2, px(1.25) + 8);
  const TSpread B = Spread(blue, 0, INT_MAX, py(9560) - 8, INT_MAX);
  EXPECT_GE(B.X1, px(-4.0) - 8);
  EXPECT_LE(B.X2, px(1.4) + 8);

  // Enter on the root's demonstration script opens it in the editor.
  Corvesta->ShowPage("TabEd");
  QApplication::processEvents();
  CaretOn("..\\..\\..\\GRAD\\demo.grf");
  ASSERT_TRUE(Ed->IsFile) << Ed->Word;
  focused::Key(M, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_TRUE(boxes->Shown().empty()) << AllBoxes(*boxes);
  EXPECT_TRUE(std::filesystem::equivalent(Corvesta->EdTab().edFile->Text(),
                                          root->File("GRAD/demo.grf")))
      << Corvesta->EdTab().edFile->Text();
  EXPECT_EQ(M->Lines(), Lines(root->File("GRAD/demo.grf")));
}

// The page plays whole on a picture lower or narrower than the description's page (the window at
// 1366 x 768 leaves the picture about 400 pixels high): the page is cut to the picture at the
// same density, so the coolest layers at the viewport's foot land on it; a picture as large as
// the page again gets the whole page.
TEST_F(GradFile, ThePagePlaysWholeOnAPictureSmallerThanItsPage) {
  Corvesta->ShowPage("TabGraf");
  QApplication::processEvents();
  Click(Corvesta->GrafTab().btGRAD);
  ASSERT_TRUE(boxes->Shown().empty()) << AllBoxes(*boxes);
  platform::TImage* Img = Corvesta->CORATab().ImageCORA;
  // the window at 1366 x 768 (a title bar's height off) sizes the picture
  Corvesta->ShowPage("TabCORA");
  Corvesta->showNormal();
  const QSize want = QSize(1366, 740).expandedTo(Corvesta->minimumSize());
  Corvesta->resize(want);
  QApplication::processEvents();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Corvesta->size() == want; }, 10000));
  QApplication::processEvents();
  const QSize small(Img->Bitmap().Width(), Img->Bitmap().Height());
  ASSERT_LT(small.height(), 640) << "the window leaves the picture lower than the page";
  const QSize sizes[] = {small, QSize(900, 500), QSize(1220, 660)};
  for (const QSize& s : sizes) {
    SCOPED_TRACE(testing::Message() << s.width() << " x " << s.height());
    Img->SetPictureSize(s.width(), s.height());
    Corvesta->ShowPage("TabEd");
    QApplication::processEvents();
    CaretOn("GRAD.dat");
    ASSERT_TRUE(Ed->IsFile) << Ed->Word;
    focused::Key(Corvesta->EdTab().MemoEd, Qt::Key_Return, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_TRUE(boxes->Shown().empty()) << AllBoxes(*boxes);
    // the page: the description's 1200 x 640, cut to the picture
    const double W = std::min(1200, s.width()), H = std::min(640, s.height());
    auto px = [W](double lgTau) { return static_cast<int>(W * (0.10 + 0.85 * (lgTau + 5) / 6.5) + 0.5); };
    auto py = [H](double T) {
      return static_cast<int>(H - (0.12 + 0.78 * (T - 4000) / 6000) * H + 0.5);
    };
    const uint32_t red = TGRAF::IdxToColor(9), blue = TGRAF::IdxToColor(12);
    // the ends of both curves, the coolest layers (lowest on the page) among them
    const struct {
      uint32_t Color;
      double LgTau, T;
    } ends[] = {{red, -4.75, 4212.2}, {red, 1.25, 8793.9}, {blue, -4.0, 4170}, {blue, 1.4, 9560}};
    for (const auto& e : ends) {
      SCOPED_TRACE(testing::Message() << e.LgTau << " " << e.T);
      const int x = px(e.LgTau), y = py(e.T);
      ASSERT_LT(y, s.height());
      EXPECT_GT(Spread(e.Color, x - 8, x + 8, y - 8, y + 8).N, 5);
    }
    // nothing of the curves below the viewport's foot (T 4000 K)
    EXPECT_LE(Spread(red).Y2, py(4000) + 8);
    EXPECT_LE(Spread(blue).Y2, py(4000) + 8);
    // with CORVESTA_SHOTS set, the screen with the CORA tab's picture is saved there
    if (const char* d = std::getenv("CORVESTA_SHOTS"); d && s == small) {
      Corvesta->ShowPage("TabCORA");
      QTest::qWait(150);
      if (QScreen* sc = QGuiApplication::primaryScreen())
        sc->grabWindow(0).save(QString(d) + "/grad-cora.png");
    }
  }
}

}  // namespace
