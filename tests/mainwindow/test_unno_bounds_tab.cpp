// The Unno tab's bisector on inputs without bounds: a result file with one -Inf intensity
// measures every other row and names the one it cannot, and a step giving more levels than the
// table's bound is refused at its field. pair's file with a -Inf intensity: every measuring group
// pressed, the box names the point once and the row's measures of the intensity are blank.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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
  for (const char* col : {"GxUwV", "GxURVMax", "GxURQ"}) {
    EXPECT_NE(Cell(col, 1), "") << col;
    EXPECT_EQ(Cell(col, 1), row2[UnnoColumn(UnnoColumnIndex(col)).Caption]) << col;
  }
  // the other rows measured
  EXPECT_NE(Cell("GxUwI", 0), "");
  EXPECT_NE(Cell("GxUbi1", 2), "");
}

// pair's result file with a value that is not finite in four rows: the intensity -Inf (row 2),
// V NaN (row 3), Q +Inf (row 5) and U -Inf (row 6), read by Load DC, every measuring group pressed
// in turn: the boxes name each value once by its point, as the harness names it on the same file,
// and say nothing else of those rows that the harness does not; every measured cell of those rows
// reads as the harness gives it (blank where it reads the column, a number where it does not).
TEST_F(UnnoInfiniteTab, EveryValueNotFiniteIsNamedOnceAsTheHarnessNamesIt) {
  std::string text = testsupport::ReadFile(testsupport::SourceRoot() +
                                           "/tests/data/synth/result_file_pair_minus_inf_in_row_2.txt");
  // word Word (1 RI .. 4 RV) of point Point of the profile of combination Kv set to Value
  auto set = [&](int Kv, int Point, int Word, const std::string& Value) {
    size_t at = text.find("KV=00" + std::to_string(Kv));
    ASSERT_NE(at, std::string::npos);
    at = text.find("D_LAMB", at);
    for (int k = 0; k < Point; ++k) at = text.find('\n', at) + 1;
    const size_t end = text.find('\n', at);
    std::istringstream in(text.substr(at, end - at));
    std::vector<std::string> w;
    for (std::string t; in >> t;) w.push_back(t);
    ASSERT_GT(w.size(), static_cast<size_t>(Word));
    w[static_cast<size_t>(Word)] = Value;
    std::string line;
    for (const std::string& t : w) line += " " + t;
    text.replace(at, end - at, line);
  };
  set(3, 7, 4, "NaN");
  set(5, 9, 2, "Inf");
  set(6, 3, 3, "-Inf");
  const std::string dc = root->File("Projects/Demo/DC/pair.txt");
  ForceFileDir(dc);
  std::ofstream(dc, std::ios::binary) << text;
  ChooseQuest("pair");
  Click(Corvesta->ProjTab().btDC_Load2);
  Tab().Jobs.Wait();
  Corvesta->ShowPage("TabUnno");
  QApplication::processEvents();
  ASSERT_EQ(LUNNO->Count(), 6) << mwtest::AllBoxes(*boxes);
  ASSERT_EQ(Tab().ngUnno->RowCount(), 6);
  boxes->Clear();
  for (int s : {US_W, US_M, US_D, US_T, US_WH, US_DD, US_L, US_b, US_b9, US_B}) SetDown(s, true);
  const auto h = testsupport::RunBatch(
      "unno-table --groups K,T,TT,W,M,D,WH,R,L,DD,b,b9,B --slit '" + Tab().edSplitMin->Text() +
      "' '" + Tab().edSplitMax->Text() + "' --dlam '" + Tab().edUnnoDLam->Text() + "' '" + dc + "'");
  ASSERT_EQ(h.status, 0) << h.out;
  const std::string said = h.out.substr(h.out.find("\n===") + 1);
  const char* named[] = {
      "UNNO - интенсивность бесконечна: I=-Inf в точке 5 (D_LAMB=40.0000) - по интенсивности "
      "профиль не измеряется: FE6301 из расчета pair KVari=2",
      "UNNO - параметр Стокса V не число: V=NaN в точке 7 (D_LAMB=60.0000) - по V профиль не "
      "измеряется: FE6301 из расчета pair KVari=3",
      "UNNO - параметр Стокса Q бесконечен: Q=Inf в точке 9 (D_LAMB=80.0000) - по Q профиль не "
      "измеряется: FE6302 из расчета pair KVari=5",
      "UNNO - параметр Стокса U бесконечен: U=-Inf в точке 3 (D_LAMB=20.0000) - по U профиль не "
      "измеряется: FE6302 из расчета pair KVari=6"};
  std::string all;
  for (const auto& b : boxes->Shown()) all += b.text + "\n";
  for (const char* n : named) {
    const std::string t = platform::Utf8ToCp1251(n);
    const size_t at = all.find(t);
    EXPECT_NE(at, std::string::npos) << n << "\n" << mwtest::AllBoxes(*boxes);
    EXPECT_EQ(all.find(t, at + 1), std::string::npos) << n << "\n" << mwtest::AllBoxes(*boxes);
    EXPECT_NE(said.find(n), std::string::npos) << n << "\n" << h.out;
  }
  // what the boxes say of those rows the harness says too (a box's lines end in CR LF, the
  // harness's in LF: the CR is not part of the line)
  std::istringstream lines(all);
  for (std::string l; std::getline(lines, l);)
    for (const char* kv : {"KVari=2", "KVari=3", "KVari=5", "KVari=6"})
      if (l.find(kv) != std::string::npos) {
        EXPECT_NE(said.find(platform::Cp1251ToUtf8(TrimCtl(l))), std::string::npos)
            << platform::Cp1251ToUtf8(l) << "\n" << h.out;
      }
  // the rows' measured cells as the harness's
  std::vector<std::map<std::string, std::string>> rows;
  {
    std::istringstream in(h.out);
    for (std::string l; std::getline(in, l);) {
      if (l.rfind("row ", 0) != 0) continue;
      rows.emplace_back();
      std::istringstream w(l.substr(4));
      for (std::string t; w >> t;) {
        std::string v = t.substr(t.find('=') + 1);
        std::replace(v.begin(), v.end(), '_', ' ');
        rows.back().emplace(t.substr(0, t.find('=')), TrimSp(v));
      }
    }
  }
  ASSERT_EQ(rows.size(), 6u) << h.out;
  int blank = 0, measured = 0;
  for (int r : {1, 2, 4, 5})
    for (int s : {US_W, US_M, US_D, US_T, US_WH, US_DD, US_L, US_b, US_b9, US_B})
      for (const char* col : UnnoButton(static_cast<TUnnoSwitch>(s)).Columns) {
        const std::string caption = UnnoColumn(UnnoColumnIndex(col)).Caption;
        if (!rows[static_cast<size_t>(r)].count(caption)) continue;
        const std::string cell = Cell(col, r);
        EXPECT_EQ(cell, rows[static_cast<size_t>(r)][caption]) << "row " << r + 1 << " " << caption;
        ++(cell.empty() ? blank : measured);
      }
  EXPECT_GT(blank, 40);
  EXPECT_GT(measured, 100);
}

}  // namespace
