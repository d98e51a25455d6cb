// The Unno tab's boxes say what is so, once: every group's warnings on the fault fixtures and
// README step 5's "pair", pressed one group at a time, then the table filled again in the five
// ways a user does (the tab shown again, another group pressed and released, pages, a filter):
// no box repeats a row's cause told since the row was loaded or measured; the group pressed
// again, and rows of a new Load DC, are told again. Rows the "b" job has not measured are blank
// without a box; WH names a wing the wing search refused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/AppLinks.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabProj.h"
#include "mainwindow/TabUnno.h"
#include "mainwindow/support/ProgramEnv.h"
#include "mainwindow/support/UnnoPress.h"
#include "platform/qt/FormControls.h"
#include "support/FocusedInput.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnno.h"
#include "synthesis/profiles/cvUnnoTable.h"

namespace {

namespace fs = std::filesystem;
using mwtest::ProgramTest;

constexpr auto& kGroups = mwtest::kUnnoGroups;

std::string QuestOf(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::string first;
  std::getline(in, first);
  const size_t a = first.find('<'), b = first.find('>');
  return a == std::string::npos || b == std::string::npos ? "" : first.substr(a + 1, b - a - 1);
}

class UnnoBoxes : public mwtest::UnnoPressTest {
 protected:
  void ShowTab() {
    Corvesta->ShowPage("TabProj");
    Corvesta->ShowPage("TabUnno");
    QApplication::processEvents();
  }
  void Append() {
    Corvesta->ShowPage("TabProj");
    if (!Corvesta->ProjTab().cbAppendRes->Checked()) Click(Corvesta->ProjTab().cbAppendRes);
  }
  // The fixture as a quest's result file (its own quest when none is given), read by "Load DC"
  // (Append on). A quest loaded again replaces its rows.
  void LoadDC(const std::string& Path, std::string Quest = {}) {
    const std::string quest = Quest.empty() ? QuestOf(Path) : Quest;
    const std::string dc = root->File("Projects/Demo/DC/" + quest + ".txt");
    fs::create_directories(fs::path(dc).parent_path());
    fs::copy_file(Path, dc, fs::copy_options::overwrite_existing);
    ChooseQuest(quest);
    Click(Corvesta->ProjTab().btDC_Load2);
    Tab().Jobs.Wait();
    QApplication::processEvents();
  }
  // The fault fixtures (results files and Unno profiles) standing for the shared fault files.
  static std::vector<std::string> Fixtures() {
    std::vector<std::string> r;
    const std::string dir = testsupport::SourceRoot() + "/tests/data/synth/";
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string n = e.path().filename().string();
      if ((n.rfind("unno_", 0) == 0 || n.rfind("result_file_", 0) == 0) &&
          e.path().extension() == ".txt")
        r.push_back(e.path().string());
    }
    std::sort(r.begin(), r.end());
    return r;
  }

  // The entries of the boxes shown since the last call (an action's box holds each text once,
  // with its repeats counted), the boxes forgotten.
  std::vector<std::string> Entries() {
    std::vector<std::string> r;
    const std::string sep = "\r\n\r\n", rep = " (повторилось "_cp;
    for (const auto& b : boxes->Shown()) {
      for (size_t from = 0;;) {
        const size_t at = b.text.find(sep, from);
        std::string e = b.text.substr(from, at == std::string::npos ? std::string::npos : at - from);
        if (const size_t k = e.rfind(rep); k != std::string::npos) e.erase(k);
        r.push_back(e);
        if (at == std::string::npos) break;
        from = at + sep.size();
      }
    }
    boxes->Clear();
    return r;
  }
  static std::string List(const std::vector<std::string>& L) {
    std::string s;
    for (const std::string& t : L) s += "\n  [" + t + "]";
    return s;
  }
};

// Every group in turn on pair's six rows and the fault fixtures appended (every row shown):
// pressed, its warnings are told; then the table shown again, another group pressed and
// released, the pages shown one by one and the rows shown again, a quest unchecked in the filter
// and checked again, the sVari filter on and off: no box. Pressed again, the group tells the
// same warnings again. A group that tells nothing is told nothing on a refill either.
TEST_F(UnnoBoxes, ARefillTellsNoRowsCauseAgain) {
  Append();
  RunQuest("pair");
  ASSERT_EQ(LUNNO->Count(), 6) << mwtest::AllBoxes(*boxes);
  // each fixture under a quest of its own (several share one), so that every one adds its rows
  const std::vector<std::string> fixtures = Fixtures();
  for (size_t i = 0; i < fixtures.size(); ++i)
    LoadDC(fixtures[i], QuestOf(fixtures[i]) + "_" + std::to_string(i + 1));
  const int32_t rows = LUNNO->Count();
  ASSERT_GT(rows, 20) << mwtest::AllBoxes(*boxes);
  Corvesta->resize(1400, 640);  // a page shorter than the list
  QApplication::processEvents();
  Corvesta->ShowPage("TabUnno");
  TTabUnno& T = Tab();
  for (int s = 0; s < US_Count; ++s) SetDown(s, false);
  if (T.btngUNNOPages->Down()) Click(T.btngUNNOPages);  // every row
  ASSERT_EQ(T.ngUnno->RowCount(), rows);
  ASSERT_LT(T.Page.PageRows, rows) << "the pages must be more than one";
  Entries();
  // the quest filter's first row (pair) unchecked, then checked again
  auto quests = [&](bool On) {
    ASSERT_GT(T.ngQUEST->RowCount(), 1);
    T.ngQUEST->CellAt(0, 0)->SetAsBoolean(On);
    T.ngQUESTAfterEdit({});
    QApplication::processEvents();
  };
  int told = 0;
  std::string perGroup;
  for (int s = 0; s < US_Count; ++s) {
    const std::string g = kGroups[s];
    Press(s);
    ASSERT_TRUE(Button(s)->Down()) << g << mwtest::AllBoxes(*boxes);
    const std::vector<std::string> first = Entries();
    told += static_cast<int>(first.size());
    perGroup += " " + g + ":" + std::to_string(first.size());
    // the five refills
    const int other = s == US_K ? US_TT : US_K;
    struct TWay {
      const char* What;
      std::function<void()> Do;
    };
    const TWay ways[] = {
        {"the tab shown again", [&] { ShowTab(); }},
        {"another group pressed", [&] { Press(other); }},
        {"another group released", [&] { Press(other); }},
        {"pages", [&] {
           Click(T.btngUNNOPages);
           for (int p = 2; p <= (rows + T.Page.PageRows - 1) / T.Page.PageRows; ++p) {
             focused::Key(T.edngUNNOpage, Qt::Key_Up);
             QApplication::processEvents();
           }
           focused::Key(T.edngUNNOpage, Qt::Key_Down);
           QApplication::processEvents();
           Click(T.btngUNNOPages);  // every row again
         }},
        {"a filter", [&] {
           quests(false);
           quests(true);
           Click(T.btFILTsVARI);
           Click(T.btFILTsVARI);
         }}};
    for (const TWay& w : ways) {
      w.Do();
      EXPECT_EQ(List(Entries()), "") << g << ", " << w.What;
    }
    ASSERT_EQ(T.ngUnno->RowCount(), rows) << g;
    // measured again: the same warnings told again (with the rows' causes told since their load,
    // as their group measures them again)
    Press(s);
    EXPECT_EQ(List(Entries()), "") << g << " released";
    Press(s);
    const std::vector<std::string> again = Entries();
    std::vector<std::string> missing;
    for (const std::string& t : first)
      if (std::find(again.begin(), again.end(), t) == again.end()) missing.push_back(t);
    EXPECT_EQ(List(missing), "") << g << " pressed again:" << List(again);
    Press(s);
    Entries();
  }
  std::printf("rows %d, entries told per group:%s\n", rows, perGroup.c_str());
  // the groups that measure tell something on the fixtures
  EXPECT_GT(told, 10) << perGroup;
}

// An action on the rows tells again the causes of the groups that read what it sets, and no
// other: W's limits (pressed twice, beyond the lines' grids) tell W's and M's "EqWidth" again;
// neither they nor the level curve's cut (pressed twice; pair's level curves tell nothing) tell
// WH's "не достигнут" of README step 5's row 6 again.
TEST_F(UnnoBoxes, AnActionTellsAgainOnlyTheCausesItCanChange) {
  RunQuest("pair");
  ASSERT_EQ(LUNNO->Count(), 6) << mwtest::AllBoxes(*boxes);
  Corvesta->ShowPage("TabUnno");
  TTabUnno& T = Tab();
  if (T.btngUNNOPages->Down()) Click(T.btngUNNOPages);
  for (int s : {US_W, US_M, US_D, US_WH}) SetDown(s, true);
  ASSERT_EQ(T.ngUnno->RowCount(), 6);
  const std::string notReached = " не достигнут"_cp;
  auto count = [](const std::vector<std::string>& E, const std::string& Part) {
    int n = 0;
    for (const std::string& t : E) n += t.find(Part) != std::string::npos;
    return n;
  };
  ASSERT_GT(count(Entries(), notReached), 0) << "README step 5: pair's row 6";
  auto type = [&](platform::TEdit* E, const char* Text) {
    E->selectAll();
    focused::Keys(E, QString::fromUtf8(Text));
  };
  struct TAction {
    const char* What;
    std::function<void()> Do;
    const char* Retold;  // a part of the causes told again (nullptr: none)
  };
  const TAction actions[] = {
      {"W", [&] {
         type(T.edSplitMin, "6303.0");
         type(T.edSplitMax, "6303.1");
         Click(T.btUNsetWL);
       }, "EqWidth LAM1/2="},
      {"the level curve's cut", [&] {
         type(T.edUnnoLevel, "0.50");
         Click(T.btUNsetDCut);
       }, nullptr}};
  for (const TAction& a : actions)
    for (int press = 1; press <= 2; ++press) {
      Entries();
      a.Do();
      const std::vector<std::string> told = Entries();
      if (a.Retold) {
        EXPECT_GT(count(told, a.Retold), 0) << a.What << " pressed " << press << List(told);
      }
      EXPECT_EQ(count(told, notReached), 0) << a.What << " pressed " << press << List(told);
    }
}

// With b, WH, d and L down and their warnings told, rows appended by RUN and Load DC are told
// their own causes once: the b cells of rows its job has not measured are blank without a box
// (they were told "нет уровня"); WH on the noisy lines says the wing search refused a wing (it
// said the level was not reached), and on the shallow line that the level is not reached. b
// pressed again measures every row, and only rows where it found no level are told so.
TEST_F(UnnoBoxes, NewRowsAreToldTheirOwnCausesOnce) {
  Append();
  RunQuest("pair");
  ASSERT_EQ(LUNNO->Count(), 6) << mwtest::AllBoxes(*boxes);
  Corvesta->ShowPage("TabUnno");
  TTabUnno& T = Tab();
  if (T.btngUNNOPages->Down()) Click(T.btngUNNOPages);
  for (int s : {US_b, US_WH, US_D, US_L}) SetDown(s, true);
  std::vector<std::string> e = Entries();
  // README step 5's data: pair's row 6 does not reach the width's level
  const std::string pairWH = List(e);
  ASSERT_EQ(T.ngUnno->RowCount(), 6);
  ShowTab();
  EXPECT_EQ(List(Entries()), "") << "pair told again";
  // appended: sun69 by RUN, the noisy and the shallow line by Load DC
  RunQuest("sun69");
  ShowTab();
  e = Entries();
  const std::string nobis = "UNNO.BisecPoints - нет уровня"_cp;
  for (const std::string& t : e) {
    EXPECT_EQ(t.find(nobis), std::string::npos) << List(e);
    EXPECT_EQ(t.find("pair KVari"), std::string::npos) << List(e);
  }
  const std::string dir = testsupport::SourceRoot() + "/tests/data/synth/";
  LoadDC(dir + "unno_wh_noisy_wing_end_falls.txt");
  LoadDC(dir + "unno_wh_level_not_reached.txt");
  ShowTab();
  e = Entries();
  const std::string refused = "крыло отвергнуто поиском крыла (глубина профиля НЕ убывает в крыло)"_cp,
                    notReached = " не достигнут на "_cp;
  auto has = [&](const std::string& A, const std::string& B) {
    for (const std::string& t : e)
      if (t.find("UNNO.WidthAt") != std::string::npos && t.find(A) != std::string::npos &&
          t.find(B) != std::string::npos)
        return true;
    return false;
  };
  EXPECT_TRUE(has(refused, "wh_noisy")) << List(e);
  EXPECT_FALSE(has(notReached, "wh_noisy")) << List(e);
  EXPECT_TRUE(has(notReached, "из расчета p "_cp)) << List(e);
  for (const std::string& t : e) {
    EXPECT_EQ(t.find(nobis), std::string::npos) << List(e);
    EXPECT_EQ(t.find("sun69 KVari"), std::string::npos) << List(e);
  }
  // the b cells of the rows the job has not measured: blank
  const int n = T.ngUnno->RowCount();
  ASSERT_EQ(n, LUNNO->Count());
  auto bCells = [&](int R) {
    std::string r;
    for (const char* c : UnnoButton(US_b).Columns)
      r += TrimSp(T.ngUnno->CellAt(UnnoColumnIndex(c), R)->GetAsText());
    return r;
  };
  for (int r = 6; r < n; ++r) EXPECT_EQ(bCells(r), "") << r;
  ShowTab();
  EXPECT_EQ(List(Entries()), "");
  // b pressed again: its job measures every row; the rows without a level with both wings are
  // told so, once
  Press(US_b);
  Press(US_b);
  e = Entries();
  int measured = 0;
  for (int r = 0; r < n; ++r) measured += !bCells(r).empty();
  EXPECT_GT(measured, 6);
  int none = 0;
  for (const std::string& t : e) none += t.find(nobis) != std::string::npos;
  EXPECT_EQ(none + measured, n) << List(e);
  ShowTab();
  EXPECT_EQ(List(Entries()), "");
  std::printf("pair with WH, b, d, L:%s\n", pairWH.c_str());
  if (const char* d = std::getenv("CORVESTA_SHOTS")) {
    // the window over the screen's available area, the b and WH columns in view
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    Corvesta->setGeometry(a);
    ShowTab();
    T.ngUnno->SelectCell(UnnoColumnIndex("GxUwH"), n - 1, 0);
    QTest::qWait(200);
    Corvesta->grab().toImage().save(QString(d) + QString("/unnobox-%1x%2.png").arg(a.width()).arg(
                                                      a.height()));
  }
}

}  // namespace
