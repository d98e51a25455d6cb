// What a user meets on the Unno, CORA and CoPi tabs after the demo quest "pair" is RUN: the page
// field follows the arrow keys across pages; "Plot" draws in the picture tool's line style; "+"
// with no frames paints the GIF tab's picture again before the profile (and shows the profile's
// line); the CoPi colour label's hint; a profile deleted while a job holds the list waits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/FocusedInput.h"
#include "app/AppLinks.h"
#include "app/cvApp.h"
#include "app/cvGIFPict.h"
#include "app/cvInf.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabCOPI.h"
#include "mainwindow/TabCORA.h"
#include "mainwindow/TabGIF.h"
#include "mainwindow/TabUnno.h"
#include "mainwindow/support/ProgramEnv.h"
#include "platform/Controls.h"
#include "plotting/cvGraph.h"
#include "plotting/cvPLOT.h"
#include "plotting/qt/cvFPicTool.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnnoTable.h"

namespace {

using mwtest::ProgramTest;

class ProfilePages : public ProgramTest {
 protected:
  TTabUnno& Unno() { return Corvesta->UnnoTab(); }
  TTabCORA& Cora() { return Corvesta->CORATab(); }
  TTabCOPI& CoPi() { return Corvesta->COPITab(); }
  void RunPair() {
    RunQuest("pair");
    ASSERT_EQ(LUNNO->Count(), 6) << mwtest::AllBoxes(*boxes);
  }
  // With CORVESTA_SHOTS set, the window (and the picture window) saved there.
  void Shot(const std::string& Name) {
    QApplication::processEvents();
    if (const char* d = std::getenv("CORVESTA_SHOTS")) {
      Corvesta->grab().save(QString(d) + "/profiles-" + QString::fromStdString(Name) + ".png");
      if (FPict && FPict->isVisible())
        FPict->grab().save(QString(d) + "/profiles-" + QString::fromStdString(Name) + "-pict.png");
    }
  }
  std::string FirstIdx() {
    return Unno().ngUnno->CellAt(UnnoColumnIndex("GxUIdx"), 0)->GetAsText();
  }
};

// Six profiles on pages of two rows; the last row of the page selected, then Down and Up as a
// user presses them in the table: after each key the page field and the first-row field show
// where the table stands.
TEST_F(ProfilePages, ArrowKeysAcrossPagesShowThePage) {
  RunPair();
  Corvesta->ShowPage("TabUnno");
  TTabUnno& T = Unno();
  // a table two rows high
  const int rs = T.ngUnno->RowSize() > 0 ? T.ngUnno->RowSize() : 16;
  T.ngUnno->setFixedHeight((rs + 2) * 3 + 1);
  QApplication::processEvents();
  Corvesta->ShowPage("TabEd");
  Corvesta->ShowPage("TabUnno");
  ASSERT_EQ(T.Page.PageRows, 2);
  ASSERT_TRUE(T.btngUNNOPages->Down());
  ASSERT_EQ(T.ngUnno->RowCount(), 2);
  ASSERT_EQ(T.edngUNNOpage->Value(), 1);
  const int col = UnnoColumnIndex("GxUKVari");
  Corvesta->activateWindow();
  T.ngUnno->setFocus();
  T.ngUnno->SelectCell(col, 1, 0);
  QApplication::processEvents();
  ASSERT_EQ(T.Page.CurRow, 1);
  struct TStep {
    Qt::Key Key;
    int Page;         // the page field
    int FirstShown;   // edngUNNOstr1: the first profile on the page (from 1)
  };
  const std::vector<TStep> steps = {{Qt::Key_Down, 2, 2}, {Qt::Key_Down, 2, 3},
                                    {Qt::Key_Down, 3, 4}, {Qt::Key_Down, 3, 5},
                                    {Qt::Key_Down, 3, 5}, {Qt::Key_Up, 3, 5},
                                    {Qt::Key_Up, 2, 4},   {Qt::Key_Up, 2, 3}};
  for (size_t k = 0; k < steps.size(); ++k) {
    T.ngUnno->setFocus();
    focused::Key(T.ngUnno, steps[k].Key);
    QApplication::processEvents();
    EXPECT_EQ(T.edngUNNOpage->Value(), steps[k].Page) << "key " << k;
    EXPECT_EQ(T.lbngUNNOpg->Caption(), IntStr(steps[k].Page)) << "key " << k;
    EXPECT_EQ(T.edngUNNOstr1->Text(), IntStr(steps[k].FirstShown)) << "key " << k;
    // the rows on the screen start at that profile (its LUNNO index is one less)
    EXPECT_EQ(FirstIdx(), IntStr(steps[k].FirstShown - 1)) << "key " << k;
    if (k == 2) Shot("unno-page3");
  }
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
}

// "Plot" (and ">") draw the chosen row's profile with the line style typed into the picture tool.
TEST_F(ProfilePages, PlotTakesThePictureToolsLineStyle) {
  RunPair();
  Corvesta->ShowPage("TabUnno");
  TTabUnno& T = Unno();
  platform::TFormEventArgs sel;
  sel.Col = UnnoColumnIndex("GxUKVari");
  sel.Row = 0;
  T.ngUnnoSelectCell(sel);
  // the picture tool opened as a user opens it: the panel's field "TG"
  ASSERT_NE(FPicTool, nullptr);
  if (!FPicTool->isVisible()) {
    TInfField* tg = App->Inf->FindFld("TG");
    ASSERT_NE(tg, nullptr);
    tg->OnCmd(tg);
  }
  ASSERT_TRUE(QTest::qWaitFor([] { return FPicTool->isVisible(); }, 30000))
      << "the picture tool did not open";
  for (const char* style : {"-R", ":B", "-oG"}) {
    auto* box = qobject_cast<QComboBox*>(FPicTool->Control("edLineStyle"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->lineEdit(), nullptr);
    // typed as a user does: the old text selected, the style, Return
    ASSERT_TRUE(focused::Key(box->lineEdit(), Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(focused::Keys(box->lineEdit(), style));
    ASSERT_TRUE(focused::Key(box->lineEdit(), Qt::Key_Return));
    QApplication::processEvents();
    // the tool keeps a style with its marker place ("." for none): "-R" reads "-.R"
    auto bare = [](std::string T) {
      std::erase(T, '.');
      return T;
    };
    ASSERT_EQ(bare(PLOTTER->Tools->ToolGet("edLineStyle")), style);
    const int before = PLOTTER->GraphCount();
    Click(std::string(style) == ":B" ? static_cast<QWidget*>(T.btngUNNOstrgo) : T.btUnnoOne);
    ASSERT_EQ(PLOTTER->GraphCount(), before + 1) << style << mwtest::AllBoxes(*boxes);
    const std::string fmt = PLOTTER->Graph(PLOTTER->GraphCount())->CurvShowFormat;
    EXPECT_EQ(bare(fmt).substr(0, std::string(style).size()), style) << fmt;
  }
  Shot("unno-plot");
}

// "+" with no frames: the profile alone over the picture; with a spectrogram open on the GIF tab,
// that picture is painted again first, so earlier profiles go. The profile's line shows in the
// Unno tab's edGrCTRL. The CORA tab shown again puts the GIF tab's origin back into its fields.
TEST_F(ProfilePages, AddWithoutFramesRepaintsTheGifPicture) {
  RunPair();
  Corvesta->ShowPage("TabCOPI");
  Click(CoPi().sbView_M);
  ASSERT_TRUE(CoPi().sbView_M->Down());
  Corvesta->ShowPage("TabCORA");
  TTabCORA& C = Cora();
  C.CurCORA.reset();  // no frames described
  auto* one = Corvesta->ControlAs<platform::TComboBox>("cbOneCont");
  ASSERT_NE(one, nullptr);
  one->SetItemIndex(0);
  platform::TBitmap& B = C.ImageCORA->Bitmap();
  const uint32_t mark = 0x00FF00, blue = 0xFF0000;  // green, drawn by nobody; the profile's colour
  // a block in the corner: the profile's line may cross it, the GIF picture covers it whole
  auto Mark = [&] {
    for (int y = 2; y < 14; ++y)
      for (int x = 2; x < 14; ++x) B.SetPixel(x, y, mark);
  };
  auto MarkedLeft = [&] {
    int n = 0;
    for (int y = 2; y < 14; ++y)
      for (int x = 2; x < 14; ++x) n += B.Pixel(x, y) == mark;
    return n;
  };
  struct TCase {
    const char* What;
    bool WithGif;
    QWidget* Button;
  };
  const std::vector<TCase> cases = {{"+ without a GIF picture", false, C.btCORAAdd},
                                    {"> without a GIF picture", false, C.btCORAright},
                                    {"+ over the GIF picture", true, C.btCORAAdd},
                                    {"< over the GIF picture", true, C.btCORAleft}};
  for (const TCase& c : cases) {
    if (c.WithGif && !Corvesta->GIFTab().Pics.Pict) {
      Corvesta->ShowPage("TabGIF");
      Corvesta->GIFTab().OpenGIF(root->File("Projects/Demo/pair/GIF/FE6302_sp_07_12.gif"));
      ASSERT_NE(Corvesta->GIFTab().Pics.Pict, nullptr);
      Corvesta->ShowPage("TabCORA");
    }
    Mark();
    boxes->Clear();
    Click(c.Button);
    EXPECT_TRUE(boxes->Shown().empty()) << c.What << mwtest::AllBoxes(*boxes);
    if (!c.WithGif) {
      // the earlier picture stays: the block is left but where the line crosses it
      EXPECT_GT(MarkedLeft(), 12 * 12 / 2) << c.What;
    } else {
      // painted again: off the line the block shows the spectrogram's pixels
      EXPECT_EQ(MarkedLeft(), 0) << c.What;
      const platform::TBitmap& gif = *Corvesta->GIFTab().Pics.Pict;
      int same = 0, off = 0;
      for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x)
          if (B.Pixel(x, y) != blue) {
            ++off;
            same += B.Pixel(x, y) == gif.Pixel(x, y);
          }
      EXPECT_GT(off, 0) << c.What;
      EXPECT_EQ(same, off) << c.What;
    }
    // the added profile in its colour (blue)
    int lined = 0;
    for (int32_t y = 0; y < B.Height(); ++y)
      for (int32_t x = 0; x < B.Width(); ++x) lined += B.Pixel(x, y) == blue;
    EXPECT_GT(lined, 20) << c.What;
    EXPECT_EQ(Unno().edGrCTRL->Text().rfind("O pair 1 ", 0), 0u) << Unno().edGrCTRL->Text();
    Shot(std::string("cora-") + (c.WithGif ? "gif-" : "") + std::to_string(&c - cases.data()));
  }

  // a text typed into the GIF tab's origin field and left there: the CORA tab shows the origin
  TTabGIF& G = Corvesta->GIFTab();
  G.edGIForigX->SetText("x");
  G.lbBkFornax->SetCaption("?");
  Corvesta->ShowPage("TabEd");  // the CORA tab's show handler runs only when it is shown anew
  Corvesta->ShowPage("TabCORA");
  EXPECT_EQ(G.edGIForigX->Text(), IntStr(G.Work.OrigX));
  EXPECT_EQ(G.edGIForigY->Text(), IntStr(G.OrigY));
  EXPECT_EQ(G.lbBkFornax->Caption(), IntStr(G.Work.MirrorX) + ":" + IntStr(G.BkY));

  // the CoPi tab's background colour label tells what it is
  EXPECT_EQ(CoPi().lbColorBk->Hint(), "цвет фона"_cp);
}

// A job holds the list: the Unno tab's delete refuses (the panel says so) and frees nothing; once
// the job has ended it deletes the listed profiles.
TEST_F(ProfilePages, ProfilesHeldByAJobAreLeftAlone) {
  RunPair();
  Corvesta->ShowPage("TabUnno");
  TTabUnno& T = Unno();
  ASSERT_EQ(T.ngUnno->RowCount(), 6);
  // a job that waits until the test lets it end
  std::atomic<bool> go{false};
  auto job = std::make_shared<TJob>("hold");
  ASSERT_TRUE(T.Jobs.Start(job, [&go](TJob& J) {
    while (!go && !J.Cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }));
  Click(T.btngUNNOClear);
  EXPECT_EQ(LUNNO->Count(), 6);
  EXPECT_EQ(T.ngUnno->RowCount(), 6);
  go = true;
  T.Jobs.Wait();
  // after the job the delete works
  Click(T.btngUNNOClear);
  EXPECT_EQ(LUNNO->Count(), 0);
}

}  // namespace
