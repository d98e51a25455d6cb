// The Unno tab's bisector on inputs without bounds: a result file with one -Inf intensity
// measures every other row and names the one it cannot, and a step giving more levels than the
// table's bound is refused at its field. pair's file with a -Inf intensity: every measuring group
// pressed, the box names the point once and the row's measures of the intensity are blank.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/AppLinks.h"
#include "app/cvApp.h"
#include "foundation/cvFile.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabEd.h"
#include "mainwindow/TabProj.h"
#include "mainwindow/TabUnno.h"
#include "mainwindow/support/ProgramEnv.h"
#include "mainwindow/support/UnnoPress.h"
#include "platform/CodePage.h"
#include "support/FocusedInput.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnnoTable.h"

namespace {

using mwtest::ProgramTest;

class UnnoBoundsTab : public ProgramTest {
 protected:
  TTabUnno& Tab() { return Corvesta->UnnoTab(); }
  void Click(QWidget* W) {
    focused::Click(W, Qt::LeftButton, {}, QPoint(5, W->height() / 2));
    QApplication::processEvents();
  }
  std::string Cell(const char* Col, int Row) {
    return TrimSp(Tab().ngUnno->CellAt(UnnoColumnIndex(Col), Row)->GetAsText());
  }
  // The -Inf fixture's profile three times (#H 0, 100, 200), the -Inf kept in the second only
  // when Inf, loaded by Load DC as the quest "pair".
  void LoadThree(bool Inf) {
    std::string text = testsupport::ReadFile(testsupport::SourceRoot() +
                                             "/tests/data/synth/result_file_minus_inf_intensity.txt");
    const size_t body = text.find("<FE6301>");
    std::string head = text.substr(0, body), block = text.substr(body), all;
    head.replace(head.find("#H 0 #"), 6, "#H \n0 \n100 \n200 #");
    for (int k = 1; k <= 3; ++k) {
      std::string b = block;
      const std::string h = "#H=" + std::to_string((k - 1) * 100);
      for (size_t at = b.find("#H=0"); at != std::string::npos; at = b.find("#H=0", at + 1))
        b.replace(at, 4, h);
      b.replace(b.find("VARI(1)"), 7, "VARI(" + std::to_string(k) + ")");
      b.replace(b.find("KV=001"), 6, "KV=00" + std::to_string(k));
      b.replace(b.find("VARI_K=1 VARI_N=1"), 17, "VARI_K=" + std::to_string(k) + " VARI_N=3");
      if (!Inf || k != 2) b.replace(b.find(" -Inf "), 6, " 1.0000000000 ");
      all += b;
    }
    const std::string file = root->File("Projects/Demo/DC/pair.txt");
    ForceFileDir(file);
    std::ofstream(file, std::ios::binary) << head << all;
    Corvesta->ShowPage("TabProj");
    App->sQuest = "pair";
    App->iStep = 1;
    Click(Corvesta->ProjTab().btDC_Load2);
    ASSERT_EQ(LUNNO->Count(), 3) << mwtest::AllBoxes(*boxes);
    boxes->Clear();
    Corvesta->ShowPage("TabUnno");
    ASSERT_EQ(Tab().ngUnno->RowCount(), 3);
  }
  void PressB() {
    Click(Tab().btUnnoBisector);
    Tab().Jobs.Wait();
    QApplication::processEvents();
  }
};

// b over three rows, the second with a -Inf intensity: the first and third read as without it,
// the second is blank, and the one box names its profile (no "cannot create std::vector").
TEST_F(UnnoBoundsTab, InfiniteIntensityLeavesOnlyItsOwnRowBlank) {
  LoadThree(false);
  PressB();
  ASSERT_TRUE(Tab().btUnnoBisector->Down()) << mwtest::AllBoxes(*boxes);
  std::string clean[3];
  for (int r = 0; r < 3; ++r) {
    clean[r] = Cell("GxUbiLamC", r);
    EXPECT_NE(clean[r], "") << r;
  }
  Click(Tab().btUnnoBisector);  // up again
  LoadThree(true);
  PressB();
  ASSERT_TRUE(Tab().btUnnoBisector->Down()) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(Cell("GxUbiLamC", 0), clean[0]);
  EXPECT_EQ(Cell("GxUbiLamC", 1), "");
  EXPECT_EQ(Cell("GxUbiLamC", 2), clean[2]);
  // the job's warning reaches its report in the editor
  std::string report;
  for (const std::string& l : Corvesta->EdTab().MemoEd->Lines()) report += l + "\n";
  EXPECT_NE(report.find("бисектор не строится: FE6301 из расчета pair KVari=2"_cp),
            std::string::npos)
      << report << mwtest::AllBoxes(*boxes);
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "std::vector")) << mwtest::AllBoxes(*boxes);
}

// The step field: what is no number, or a step below the bound (more than 10000 levels) or
// negative, is refused with a box and the field takes the focus; no row is measured. The
// bound's own step measures.
TEST_F(UnnoBoundsTab, StepBeyondTheBoundIsRefusedAtItsField) {
  LoadThree(false);
  TTabUnno& T = Tab();
  Corvesta->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Corvesta));
  const struct {
    const char* Text;
    const char* Said;
  } cases[] = {
      {"1e-300", "Шаг для бисектора <1e-300> %: нужен 0 (шаг 0.5 %) или от 0.01 %"},
      {"0.001", "Шаг для бисектора <0.001> %: нужен 0 (шаг 0.5 %) или от 0.01 %"},
      {"-3", "Шаг для бисектора <-3> %: нужен 0"},
      {"nan", "Неправильное число в поле \"Шаг для бисектора\" <nan> - не число!"},
      {"inf", "Неправильное число в поле \"Шаг для бисектора\" <inf> - не число!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    T.edUnnoRStep->SetText(c.Text);
    ASSERT_TRUE(focused::Focus(T.ngUnno));
    boxes->Clear();
    PressB();
    EXPECT_TRUE(mwtest::BoxShown(*boxes, platform::Utf8ToCp1251(c.Said))) << mwtest::AllBoxes(*boxes);
    EXPECT_TRUE(T.edUnnoRStep->hasFocus());
    EXPECT_TRUE(LUNNO->Items(0)->YInt.empty());
    if (T.btUnnoBisector->Down()) Click(T.btUnnoBisector);
  }
  T.edUnnoRStep->SetText("0.01");
  boxes->Clear();
  PressB();
  ASSERT_TRUE(T.btUnnoBisector->Down()) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(NOf(LUNNO->Items(0)->YInt), 5975);
  EXPECT_NE(Cell("GxUbiLamC", 0), "");
}

class UnnoInfiniteTab : public mwtest::UnnoPressTest {
 protected:
  std::string Cell(const char* Col, int Row) {
    return TrimSp(Tab().ngUnno->CellAt(UnnoColumnIndex(Col), Row)->GetAsText());
  }
};

// pair's result file with a -Inf intensity at the fifth point of its second row (#H 1000), read
// by Load DC, every measuring group pressed in turn: over the whole journey one box line names
// the point, once, and no other line of a box speaks of the row (no "не достигнут", no
// "LAM= Nan", no GetD0 error) nor formats the infinity ("переполнение порядка", a blank number).
// The row's cells that read the intensity are blank, never 0, as the harness gives them on the
// same file; V's own cells read as there.
TEST_F(UnnoInfiniteTab, TheBoxNamesTheInfinitePointOnceAndItsMeasuresAreBlank) {
  const std::string src =
      testsupport::SourceRoot() + "/tests/data/synth/result_file_pair_minus_inf_in_row_2.txt";
  const std::string dc = root->File("Projects/Demo/DC/pair.txt");
  ForceFileDir(dc);
  std::ofstream(dc, std::ios::binary) << testsupport::ReadFile(src);
  ChooseQuest("pair");
  Click(Corvesta->ProjTab().btDC_Load2);
  Tab().Jobs.Wait();
  Corvesta->ShowPage("TabUnno");
  QApplication::processEvents();
  ASSERT_EQ(LUNNO->Count(), 6) << mwtest::AllBoxes(*boxes);
  ASSERT_EQ(Tab().ngUnno->RowCount(), 6);
  ASSERT_EQ(Cell("GxUKVari", 1), "2");
  boxes->Clear();
  for (int s : {US_W, US_M, US_D, US_T, US_WH, US_DD, US_L, US_b, US_b9, US_B}) SetDown(s, true);
  const std::string named = platform::Utf8ToCp1251(
      "UNNO - интенсивность бесконечна: I=-Inf в точке 5 (D_LAMB=40.0000) - по интенсивности "
      "профиль не измеряется: FE6301 из расчета pair KVari=2");
  int times = 0;
  std::string others;
  for (const auto& b : boxes->Shown()) {
    for (size_t at = b.text.find(named); at != std::string::npos; at = b.text.find(named, at + 1))
      ++times;
    std::istringstream lines(b.text);
    for (std::string l; std::getline(lines, l);)
      if ((l.find("KVari=2") != std::string::npos || l.find("KVARI=2") != std::string::npos) &&
          l.find(named) == std::string::npos)
        others += l + "\n";
  }
  EXPECT_EQ(times, 1) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(others, "") << mwtest::AllBoxes(*boxes);
  for (const char* no : {"переполнение порядка", "LAM=", "Nan", "GetD0"})
    EXPECT_FALSE(mwtest::BoxShown(*boxes, platform::Utf8ToCp1251(no))) << no << "\n"
                                                                      << mwtest::AllBoxes(*boxes);
  // the harness on the file, with the slit and dLam the tab measures with
  const auto h = testsupport::RunBatch(
      "unno-table --groups K,T,TT,W,M,D,WH,R,L,DD,b,b9,B --slit '" + Tab().edSplitMin->Text() +
      "' '" + Tab().edSplitMax->Text() + "' --dlam '" + Tab().edUnnoDLam->Text() + "' '" + dc + "'");
  ASSERT_EQ(h.status, 0) << h.out;
  std::map<std::string, std::string> row2;
  {
    std::istringstream in(h.out);
    int n = 0;
    for (std::string l; std::getline(in, l);) {
      if (l.rfind("row ", 0) != 0 || ++n != 2) continue;
      std::istringstream w(l.substr(4));
      for (std::string t; w >> t;)
        row2.emplace(t.substr(0, t.find('=')), TrimSp(t.substr(t.find('=') + 1)));
    }
  }
  ASSERT_EQ(row2["KV"], "2") << h.out;
  for (const char* col : {"GxUwI", "GxUvw", "GxUMV1", "GxUML", "GxUMV2", "GxUMQ1", "GxUMQ2",
                          "GxUMU2", "GxUMI1", "GxUd0", "GxUdMax", "GxUwH", "GxURI", "GxULV",
                          "GxUbiLamC", "GxUbi1", "GxUbi9", "GxUDWmax", "GxUivB1"}) {
    EXPECT_EQ(Cell(col, 1), "") << col;
    EXPECT_EQ(row2[UnnoColumn(UnnoColumnIndex(col)).Caption], "") << col;
  }
  for (const char* col : {"GxUwV", "GxUMVa", "GxURVMax", "GxURQ"}) {
    EXPECT_NE(Cell(col, 1), "") << col;
    EXPECT_EQ(Cell(col, 1), row2[UnnoColumn(UnnoColumnIndex(col)).Caption]) << col;
  }
  // the other rows measured
  EXPECT_NE(Cell("GxUwI", 0), "");
  EXPECT_NE(Cell("GxUbi1", 2), "");
}

}  // namespace
