// The Unno tab's bisector on inputs without bounds: a result file with one -Inf intensity
// measures every other row and names the one it cannot, and a step giving more levels than the
// table's bound is refused at its field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <fstream>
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
#include "platform/CodePage.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnnoTable.h"

namespace {

using mwtest::ProgramTest;

class UnnoBoundsTab : public ProgramTest {
 protected:
  TTabUnno& Tab() { return Corvesta->UnnoTab(); }
  void Click(QWidget* W) {
    QTest::mouseClick(W, Qt::LeftButton, {}, QPoint(5, W->height() / 2));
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
    T.ngUnno->setFocus();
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

}  // namespace
