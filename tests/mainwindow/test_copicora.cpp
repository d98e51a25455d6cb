// The CoPi and CORA tabs as a new user meets them: the demo quest "pair" RUN, its varied keys LIN
// and H spread over the picture's rows and columns, the description written by "=>", drawn by
// "CORA" as 2 x 3 plots; H on the frames instead: animated back and forth, saved as a looping
// GIF by a job; a chosen profile added in millimetres; bad counts refused; and the harness's
// copi-made and cora-gif on the run's result file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppLinks.h"
#include "app/cvApp.h"
#include "app/cvDirs.h"
#include "app/qt/QtJobRunner.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "foundation/cvTunes.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabCOPI.h"
#include "mainwindow/TabCORA.h"
#include "mainwindow/TabProj.h"
#include "mainwindow/support/HandlerLoopTurns.h"
#include "mainwindow/support/ProgramEnv.h"
#include "plotting/gif/cvGIF.h"
#include "support/FocusedInput.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnno.h"

namespace {

using mwtest::ProgramTest;

class CoPiCora : public ProgramTest {
 protected:
  TTabCOPI& CoPi() { return Corvesta->COPITab(); }
  TTabCORA& Cora() { return Corvesta->CORATab(); }
  void RunPair() {
    RunQuest("pair");
    ASSERT_EQ(LUNNO->Count(), 6) << mwtest::AllBoxes(*boxes);
  }
  int Row(const char* Key) {
    TFormCvGrid* G = CoPi().ngVARICORA;
    for (int r = 0; r < G->RowCount(); ++r)
      if (G->CellAt(0, r)->GetAsText() == Key) return r;
    return -1;
  }
  void Axis(const char* Key, const char* A) {
    const int r = Row(Key);
    ASSERT_GE(r, 0) << Key;
    CoPi().ngVARICORA->CellAt(3, r)->SetAsText(A);
    CoPi().ngVARICORAAfterEdit({});
  }
  // "<=" (entered first, as the mouse does) and "=>": the description's lines.
  std::vector<std::string> Made() {
    CoPi().btCOPI_LEnter({});
    Click(CoPi().btCOPI_L);
    Click(CoPi().btCOPI_Made);
    const std::string f = DescFile();
    std::vector<std::string> lines;
    std::istringstream in(testsupport::ReadFile(f));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  std::string DescFile() { return Cora().btRACHPIC->Hint(); }
  // Curve pixels (black, the demo project's curve colour) in cell (col, row) of a cols x rows
  // division of the picture.
  int Dark(int col, int row, int cols, int rows) {
    platform::TBitmap& B = Cora().ImageCORA->Bitmap();
    int n = 0;
    for (int32_t y = B.Height() * row / rows; y < B.Height() * (row + 1) / rows; ++y)
      for (int32_t x = B.Width() * col / cols; x < B.Width() * (col + 1) / cols; ++x)
        n += B.Pixel(x, y) == 0u;
    return n;
  }
};

TEST_F(CoPiCora, PairQuestSpreadDrawnAnimatedSavedAsGif) {
  RunPair();
  Corvesta->ShowPage("TabCOPI");
  TTabCOPI& C = CoPi();
  ASSERT_EQ(C.ngVARICORA->RowCount(), 2) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(C.ngVARICORA->CellAt(2, Row("#LIN"))->GetAsText(), "2");
  EXPECT_EQ(C.ngVARICORA->CellAt(2, Row("#H"))->GetAsText(), "3");
  EXPECT_EQ(C.lbNUnno->Caption(), "NUnno = 6");
  EXPECT_EQ(C.lbMVari->Caption(), "NVari = 2");
  EXPECT_EQ(C.ngStoPar->CellAt(0, 0)->GetAsText(), "RI");

  // LIN on the rows, H on the columns
  Axis("#LIN", "Y");
  Axis("#H", "X");
  std::vector<std::string> lines = Made();
  EXPECT_EQ(C.edCOPInX->Text(), "3");
  EXPECT_EQ(C.edCOPInY->Text(), "2");
  EXPECT_EQ(C.lbCORA_NN->Caption(), "6 =");
  ASSERT_EQ(lines.size(), 7u) << DescFile() << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(lines[0].substr(0, 9), "6 O 1 100");
  EXPECT_EQ(lines[1].substr(0, 15), "O pair.1   1 RI");
  EXPECT_FALSE(App->TunPict->Get("StoPar0").empty());

  // CORA: six plots, 2 rows x 3 columns
  Corvesta->ShowPage("TabCORA");
  TTabCORA& T = Cora();
  Click(T.btCORA);
  ASSERT_NE(T.CurCORA, nullptr) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(T.lbKadr->Caption(), "1/1");
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_GT(Dark(c, r, 3, 2), 20) << c << "," << r;
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);

  // H on the frames: three frames of two plots
  Corvesta->ShowPage("TabCOPI");
  Axis("#H", "T");
  lines = Made();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0].substr(0, 9), "6 O 3 100");
  Corvesta->ShowPage("TabCORA");
  EXPECT_EQ(T.lbKadr->Caption(), "1/3");
  Click(T.btCORA);
  EXPECT_EQ(T.lbKadr->Caption(), "1/3");
  EXPECT_GT(Dark(0, 0, 1, 2), 20);
  EXPECT_GT(Dark(0, 1, 1, 2), 20);
  Click(T.btTimer);
  ASSERT_TRUE(Corvesta->ViewTimer->Enabled());
  EXPECT_EQ(Corvesta->ViewTimer->Interval(), 100);
  // the ticks below are fired by hand: the running timer itself must not step on a loaded machine
  Corvesta->ViewTimer->SetInterval(3600 * 1000);
  std::string seq;
  for (int i = 0; i < 6; ++i) {
    Corvesta->Events.Fire("ViewTimer", "OnTimer");
    seq += " " + T.lbKadr->Caption();
  }
  EXPECT_EQ(seq, " 2/3 3/3 3/3 2/3 1/3 1/3");
  // stepping by hand is refused while the timer runs
  Click(T.btTimR);
  EXPECT_EQ(T.lbKadr->Caption(), "1/3");
  Click(T.btTimer);
  EXPECT_FALSE(Corvesta->ViewTimer->Enabled());
  Click(T.btTimL);
  EXPECT_EQ(T.lbKadr->Caption(), "3/3");

  // Save GIF: 6 frames looping 1000 times, written by a job
  const std::string gif = T.GifFileName();
  EXPECT_NE(gif.find("GIF/pair.gif"), std::string::npos) << gif;
  Click(T.btSaveGIF);
  T.Jobs.Wait();
  ASSERT_TRUE(std::filesystem::exists(gif)) << mwtest::AllBoxes(*boxes);
  TCvGIF G;
  G.LoadFromFile(gif);
  EXPECT_EQ(G.FrameCount(), 6);
  EXPECT_TRUE(G.Looping);
  EXPECT_EQ(G.RepeatCount, 1000);
  EXPECT_EQ(G.FrameAt(0).Delay, 100);
  EXPECT_EQ(T.lbKadr->Caption(), "1/3");
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(gif).parent_path()))
    EXPECT_EQ(e.path().filename().string(), "pair.gif");

  // all frames drawn one after another (thicker lines), the last one stays
  Click(T.btCORAPrint);
  T.Jobs.Wait();
  EXPECT_EQ(T.lbKadr->Caption(), "3/3");
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);

  // "+": only in millimetres; then the chosen profile in the added colour (blue)
  boxes->Clear();
  Click(T.btCORAAdd);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Допускается работать только с масштабом, заданным в миллиметрах"_cp));
  Click(C.sbView_M);
  ASSERT_TRUE(C.sbView_M->Down());
  boxes->Clear();
  Click(T.btCORAAdd);
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
  platform::TBitmap& B = T.ImageCORA->Bitmap();
  int blue = 0;
  for (int32_t y = 0; y < B.Height(); ++y)
    for (int32_t x = 0; x < B.Width(); ++x) blue += B.Pixel(x, y) == 0xFF0000u;
  EXPECT_GT(blue, 20);
}

// The profile list as text: each profile's quest, quest number and combination.
std::string ProfileList() {
  std::string s;
  for (int32_t i = 0; i < LUNNO->Count(); ++i)
    s += LUNNO->Items(i)->QUEST + "." + std::to_string(LUNNO->Items(i)->IQ) + ":" +
         std::to_string(LUNNO->Items(i)->KVARI) + " ";
  return s;
}

// "Save GIF" and "Print" draw their frames as a job on the window's thread: no handler turns the
// event loop, and RUN and VARI clicked on the Project tab while the frames are drawn are refused
// with the busy line; the GIF is written whole and the profile list stays as it was.
TEST_F(CoPiCora, FramesDrawnAsAJobRefuseRunAndVariMeanwhile) {
  RunPair();
  Corvesta->ShowPage("TabCOPI");
  Axis("#LIN", "Y");
  Axis("#H", "T");
  ASSERT_EQ(Made().size(), 7u) << mwtest::AllBoxes(*boxes);
  Corvesta->ShowPage("TabCORA");
  TTabCORA& T = Cora();
  Click(T.btCORA);
  ASSERT_NE(T.CurCORA, nullptr) << mwtest::AllBoxes(*boxes);
  const std::string profiles = ProfileList();
  const std::string gif = T.GifFileName();
  TTabProj& P = Corvesta->ProjTab();
  struct TCase {
    platform::TButton* Button;
    const char* Job;  // the drawing job's name in the panel
  };
  for (const TCase& c : {TCase{T.btSaveGIF, "Save GIF"}, TCase{T.btCORAPrint, "CORA Print"}}) {
    SCOPED_TRACE(c.Job);
    std::vector<std::string> lines;
    // the drawing is held at its start (as a user's Space would) to press beside it
    T.Jobs.ShowProgress = [&lines, &T](const std::string& L) {
      lines.push_back(L);
      if (lines.size() == 1 && T.Jobs.Current()) T.Jobs.Current()->SetPaused(true);
    };
    mwtest::HandlerLoopTurns turns;
    Corvesta->ShowPage("TabCORA");
    Click(c.Button);
    ASSERT_TRUE(T.Jobs.Busy());
    ASSERT_TRUE(T.Jobs.Current()->Paused());
    Corvesta->ShowPage("TabProj");
    for (platform::TButton* b : {P.btRUN, P.btLoadVARI}) {
      lines.clear();
      Click(b);
      ASSERT_TRUE(T.Jobs.Busy()) << b->objectName().toStdString();
      ASSERT_FALSE(lines.empty()) << b->objectName().toStdString();
      EXPECT_EQ(lines.back().rfind("Идёт расчёт "_cp + c.Job, 0), 0u) << lines.back();
    }
    T.Jobs.Current()->SetPaused(false);
    T.Jobs.Wait();
    T.Jobs.ShowProgress = nullptr;
    EXPECT_EQ(turns.InHandlers(), 0) << "of " << turns.All() << " turns of the event loop";
    EXPECT_GT(turns.All(), 0);
    EXPECT_EQ(ProfileList(), profiles);
    EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
  }
  ASSERT_TRUE(std::filesystem::exists(gif));
  TCvGIF G;
  G.LoadFromFile(gif);
  EXPECT_EQ(G.FrameCount(), 6);
  EXPECT_EQ(T.lbKadr->Caption(), "3/3");
}

// "Save GIF" draws every frame at the picture's size when it starts: the window resized while
// the drawing is held after its third frame leaves the GIF as a clean run writes it, every frame
// of the first one's size.
TEST_F(CoPiCora, FramesOfOneGifKeepTheSizeTakenAtItsStart) {
  RunPair();
  Corvesta->ShowPage("TabCOPI");
  Axis("#LIN", "Y");
  Axis("#H", "T");
  ASSERT_EQ(Made().size(), 7u) << mwtest::AllBoxes(*boxes);
  Corvesta->ShowPage("TabCORA");
  TTabCORA& T = Cora();
  Click(T.btCORA);
  ASSERT_NE(T.CurCORA, nullptr) << mwtest::AllBoxes(*boxes);
  const std::string gif = T.GifFileName();
  const int32_t W = T.ImageCORA->Bitmap().Width(), H = T.ImageCORA->Bitmap().Height();
  ASSERT_GT(W, 100);
  Click(T.btSaveGIF);
  T.Jobs.Wait();
  const std::string clean = testsupport::ReadFile(gif);
  ASSERT_FALSE(clean.empty()) << mwtest::AllBoxes(*boxes);
  std::filesystem::remove(gif);

  // held after the third frame, the window made smaller, then let go
  TQtJobRunner::TWatch& watch = TQtJobRunner::Watch();
  const auto stepEnded = watch.StepEnded;
  int steps = 0;
  watch.StepEnded = [&](const TJob& J) {
    if (stepEnded) stepEnded(J);
    if (++steps == 3 && T.Jobs.Current()) T.Jobs.Current()->SetPaused(true);
  };
  Click(T.btSaveGIF);
  for (int i = 0; i < 4000 && steps < 3; ++i) Wait(5);
  watch.StepEnded = stepEnded;
  ASSERT_EQ(steps, 3);
  ASSERT_TRUE(T.Jobs.Busy() && T.Jobs.Current()->Paused());
  Corvesta->resize(Corvesta->width() - 60, Corvesta->height() - 200);
  for (int i = 0; i < 4000 && T.ImageCORA->Bitmap().Height() == H; ++i) Wait(5);
  ASSERT_NE(T.ImageCORA->Bitmap().Height(), H) << "the picture kept its size";
  T.Jobs.Current()->SetPaused(false);
  T.Jobs.Wait();
  TCvGIF G;
  G.LoadFromFile(gif);
  ASSERT_EQ(G.FrameCount(), 6) << mwtest::AllBoxes(*boxes);
  for (int32_t i = 0; i < G.FrameCount(); ++i) {
    EXPECT_EQ(G.FrameAt(i).Width(), W) << i;
    EXPECT_EQ(G.FrameAt(i).Height(), H) << i;
  }
  EXPECT_TRUE(testsupport::ReadFile(gif) == clean) << "the GIF differs from a clean run's";
}

TEST_F(CoPiCora, BadInputIsRefused) {
  RunPair();
  Corvesta->ShowPage("TabCOPI");
  TTabCOPI& C = CoPi();
  Axis("#H", "X");
  std::vector<std::string> lines = Made();
  ASSERT_EQ(lines.size(), 7u);
  const std::string before = testsupport::ReadFile(DescFile());
  // a count below 1 would divide the frame count by 0: refused, naming the field
  boxes->Clear();
  C.edCOPInY->SetText("0");
  Click(C.btCOPI_Made);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "edCOPInY"));
  EXPECT_EQ(testsupport::ReadFile(DescFile()), before);
  C.edCOPInY->SetText("1");
  // a bad real: emptied or zeroed, no file
  C.edCORAtileX->SetText("x");
  Click(C.btCOPI_Made);
  EXPECT_EQ(C.edCORAtileX->Text(), "0");
  C.edCORAtileX->SetText("100");
  C.edCORAdI->SetText("0");
  boxes->Clear();
  Click(C.btCOPI_Made);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Размах графика по шкале инт-тей не должен быть нулевым!"_cp));
  C.edCORAdI->SetText("100");
  // "N=?" when the quantities' label is no number
  C.lbNPar->SetCaption("N=x");
  Click(C.btCOPI_Made);
  EXPECT_EQ(C.lbNPar->Caption(), "N=?");
  EXPECT_EQ(testsupport::ReadFile(DescFile()), before);

  // the animation before any drawing, and an interval out of range
  Corvesta->ShowPage("TabCORA");
  TTabCORA& T = Cora();
  T.CurCORA.reset();
  boxes->Clear();
  Click(T.btTimer);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Рисование ещё не запущено! Нажмите кнопку \"CORA\""_cp));
  Click(T.btCORA);
  ASSERT_NE(T.CurCORA, nullptr);
  T.CurCORA->Interval = 70000;
  boxes->Clear();
  Click(T.btTimer);
  EXPECT_FALSE(Corvesta->ViewTimer->Enabled());
  EXPECT_FALSE(boxes->Shown().empty());
  const std::string gif = T.GifFileName();
  Click(T.btSaveGIF);
  T.Jobs.Wait();
  EXPECT_FALSE(std::filesystem::exists(gif));

  // the settings: RI, empty, RV keep two keys; the tab shown again fills the first two rows
  C.ngStoPar->CellAt(0, 1)->SetAsText("");
  C.ngStoPar->CellAt(0, 2)->SetAsText("RV");
  C.StoParToTunes();
  EXPECT_EQ(App->TunPict->Get("StoPar0"), "RI");
  EXPECT_EQ(App->TunPict->Get("StoPar1"), "RV");
  EXPECT_EQ(App->TunPict->Get("StoPar2"), "");
  EXPECT_EQ(C.lbNPar->Caption(), "N=2");
  Corvesta->ShowPage("TabCOPI");
  EXPECT_EQ(C.ngStoPar->CellAt(0, 1)->GetAsText(), "RV");

  // the listings of the profile list go to the editor
  Click(C.btLUNNOList);
  EXPECT_EQ(Corvesta->EdTab().edFile->Text(), "LUNNO.List pair");
  Click(C.btLUNNOReport);
  EXPECT_EQ(Corvesta->EdTab().edFile->Text(), "LUNNO.ReportQuest pair");
}

// "List 2" of the CoPi and the CORA tab after the demo's two quests run one after the other
// (results appended), in both orders: every line decodes its profile by its own quest's
// variator, without a box, whichever quest ran last.
TEST_F(CoPiCora, ListTwoDecodesEachProfileByItsOwnQuest) {
  Corvesta->ShowPage("TabProj");
  TTabProj& P = Corvesta->ProjTab();
  if (!P.cbAppendRes->Checked()) Click(P.cbAppendRes);
  ASSERT_TRUE(P.cbAppendRes->Checked());
  // the combination texts by quest and KVARI
  const std::map<std::string, std::string> own = {
      {"pair 1", "#LIN=FE6301 #H=0"},    {"pair 2", "#LIN=FE6301 #H=1000"},
      {"pair 3", "#LIN=FE6301 #H=2000"}, {"pair 4", "#LIN=FE6302 #H=0"},
      {"pair 5", "#LIN=FE6302 #H=1000"}, {"pair 6", "#LIN=FE6302 #H=2000"},
      {"fe6302 1", ""}};
  auto list2 = [&](auto* Button, const std::string& Last) {
    boxes->Clear();
    Click(Button);
    EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
    EXPECT_EQ(Corvesta->EdTab().edFile->Text(), "LUNNO.ListVari " + Last);
    const std::vector<std::string> lines = Corvesta->EdTab().MemoEd->Lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(LUNNO->Count()) + 1);
    for (int32_t i = 0; i < LUNNO->Count(); ++i) {
      const TUNNO& U = *LUNNO->Items(i);
      const std::string key = U.QUEST + " " + IntStr(U.KVARI);
      ASSERT_TRUE(own.count(key)) << key;
      EXPECT_EQ(lines[static_cast<size_t>(i) + 1],
                PadLeft(IntStr(i), static_cast<int32_t>(IntStr(LUNNO->Count()).size())) + " " + U.QUEST + " " + PadLeft(IntStr(U.KVARI), 3) + " " + own.at(key));
    }
  };
  RunPair();
  RunQuest("fe6302");
  ASSERT_EQ(LUNNO->Count(), 7) << mwtest::AllBoxes(*boxes);
  Corvesta->ShowPage("TabCOPI");
  list2(CoPi().btLUNNOListVari, "fe6302");
  RunQuest("pair");
  ASSERT_GE(LUNNO->Count(), 7) << mwtest::AllBoxes(*boxes);
  Corvesta->ShowPage("TabCORA");
  list2(Cora().btLUNNOListVari2, "pair");
}

TEST_F(CoPiCora, HarnessOnTheRunsResultFile) {
  RunPair();
  const std::string dc = App->sProjDir + "DC/pair.txt";
  ASSERT_TRUE(std::filesystem::exists(dc)) << dc;
  testsupport::TempDir dir;
  const std::string desc = dir.str() + "/pair.pic", gif = dir.str() + "/pair.gif";
  auto r = testsupport::RunBatch("copi-made --axis LIN=Y --axis H=T '" + dc + "' '" + desc + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string text = testsupport::ReadFile(desc);
  EXPECT_EQ(text.substr(0, 9), "6 O 3 100");
  EXPECT_NE(text.find("\r\nO pair.1   4 RI "), std::string::npos) << text;
  r = testsupport::RunBatch("copi-made --counts 0 1 1 1 '" + dc + "' '" + desc + "'");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("edCOPInX"), std::string::npos) << r.out;
  r = testsupport::RunBatch("cora-gif '" + desc + "' '" + dc + "' '" + gif + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("frames 6 plots not drawn 0"), std::string::npos) << r.out;
  TCvGIF G;
  G.LoadFromFile(gif);
  EXPECT_EQ(G.FrameCount(), 6);
  EXPECT_EQ(G.RepeatCount, 1000);
  if (std::system("command -v giftext >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "giftext is not installed: the independent check is skipped";
  const std::string t = testsupport::RunShell("giftext '" + gif + "' 2>&1");
  size_t images = 0;
  for (size_t p = t.find("Image #"); p != std::string::npos; p = t.find("Image #", p + 1)) ++images;
  EXPECT_EQ(images, 6u) << t;
}

}  // namespace

// ---- typed cells: a letter typed into the "ось" column and Enter counts as a pick does

namespace {

class CoPiTyped : public CoPiCora {
 protected:
  // Clicks the cell, types Text into it as a user does and presses Enter.
  void Type(TFormCvGrid* G, int Col, int Row, const QString& Text) {
    const TGxRect r = G->GetCellRect(Col, Row);
    focused::Click(G->viewport(), Qt::LeftButton, {},
                      QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    QApplication::processEvents();
    QWidget* to = G->Editing() ? static_cast<QWidget*>(G->Editor()) : G;
    focused::Keys(to, Text);
    focused::Key(G->Editing() ? static_cast<QWidget*>(G->Editor()) : G, Qt::Key_Return);
    QApplication::processEvents();
  }
};

TEST_F(CoPiTyped, AxisLettersTypedIntoTheCellAreTaken) {
  RunPair();
  Corvesta->ShowPage("TabCOPI");
  QApplication::processEvents();
  TTabCOPI& C = CoPi();
  TFormCvGrid* G = C.ngVARICORA;
  const int axis = G->ColumnByName("gxVariGCh")->Index();
  Type(G, axis, Row("#LIN"), "Y");
  Type(G, axis, Row("#H"), "X");
  EXPECT_EQ(G->CellAt(axis, Row("#LIN"))->GetAsText(), "Y");
  EXPECT_EQ(G->CellAt(axis, Row("#H"))->GetAsText(), "X");
  EXPECT_EQ(C.edCOPInX_P->Text(), "3");
  EXPECT_EQ(C.edCOPInY_P->Text(), "2");
  EXPECT_EQ(C.edCOPInC_P->Text(), "1");
  EXPECT_EQ(C.edCOPInT_P->Text(), "1");
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
}

}  // namespace
