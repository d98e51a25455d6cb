// The FITS tab's KVI phase field: RUN with the case KVI and "1" typed into the phase field beside
// the case list computes the polarisation integrals as the harness's "mapruns ... kvi --step"
// does; both map files then hold the same 46 maps with the same bytes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "foundation/cvLit.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/support/ProgramEnv.h"
#include "scans/cvFIOut.h"
#include "support/FocusedInput.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using mwtest::ProgramTest;

// The data of every map of a map file whose name ends in the level text Level, by name.
std::map<std::string, std::string> LevelMaps(const std::string& File, const std::string& Level) {
  std::map<std::string, std::string> r;
  std::vector<TMapExt> dir;
  if (!ReadMapDir(File, dir, nullptr)) return r;
  std::ifstream in(File, std::ios::binary);
  for (const TMapExt& e : dir) {
    if (e.Name.size() <= Level.size() ||
        e.Name.compare(e.Name.size() - Level.size(), Level.size(), Level) != 0)
      continue;
    std::string bytes(static_cast<size_t>(e.nbData), '\0');
    in.seekg(e.nbData0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    r[e.Name] = bytes;
  }
  return r;
}

class FITSKVIStep : public ProgramTest {};

TEST_F(FITSKVIStep, RunWithPhaseOneGivesTheHarnessStepMaps) {
  // the harness's phase-1 run on a copy of the same scan, made before the window writes anything
  testsupport::TempDir dir;
  fs::copy(root->File("FITS"), dir.str(), fs::copy_options::recursive);
  Corvesta->resize(1241, 756);
  Corvesta->ShowPage("TabFITS");
  QApplication::processEvents();
  TTabFITS& T = Corvesta->FITSTab();
  T.edFITSpath->SetText(root->File("FITS"));
  QApplication::processEvents();
  ASSERT_TRUE(mwtest::ChooseMonth("2019_06"));
  ASSERT_EQ(T.ngFITS_YM->RowCount(), 1) << mwtest::AllBoxes(*boxes);
  platform::TFormEventArgs e;
  e.Col = T.ngFITS_YM->ColumnByName("GxFITS_DaTi")->Index();
  e.Row = 0;
  T.ngFITS_YMCellClick(e);
  QApplication::processEvents();

  // the phase field sits on the page Calc beside the case list, shown without "ON"
  Corvesta->show();
  auto* pages = qobject_cast<QTabWidget*>(Corvesta->Registry.Widget("pcFITSMaps"));
  ASSERT_TRUE(pages);
  QTabBar* bar = pages->tabBar();
  int p = 0;
  while (p < bar->count() && bar->tabText(p) != "Calc") ++p;
  ASSERT_LT(p, bar->count());
  focused::Click(bar, Qt::LeftButton, {}, bar->tabRect(p).center());
  QApplication::processEvents();
  ASSERT_TRUE(T.edKVI_Step->isVisible());
  EXPECT_EQ(T.edKVI_Step->Hint(), "Фаза выполнения алгоритма KVI (0 или 1)"_cp);
  const QWidget* page = pages->currentWidget();
  const QRect box(T.edKVI_Step->mapTo(page, QPoint(0, 0)), T.edKVI_Step->size());
  EXPECT_TRUE(page->rect().contains(box)) << box.x() << "+" << box.width();
  T.edKVI_Step->selectAll();
  focused::Keys(T.edKVI_Step, "1");
  T.cbFITSrunCase->SetText("KVI");
  // the harness with the line options the tab shows
  std::string opts;
  for (platform::TEdit* e : {T.edd6301, T.edd6302, T.edKRC, T.edContSmooth}) opts += " " + e->Text();
  const testsupport::TBatchRun h = testsupport::RunBatch(
      "mapruns " + dir.str() + "/2019_06/20190622_164505 --opts" + opts + " cont0 kvi --step save");
  ASSERT_EQ(h.status, 0) << h.out;
  const auto harness = LevelMaps(dir.str() + "/2019_06/20190622_1645/20190622_1645.fits", "95");
  ASSERT_EQ(harness.size(), 46u) << h.out;

  std::string last;
  T.Jobs.ProgressInterval = std::chrono::milliseconds(0);
  T.Jobs.ShowProgress = [&](const std::string& S) { last = S; };
  focused::Click(T.btRunFOs, Qt::LeftButton, {}, T.btRunFOs->rect().center());
  T.Jobs.Wait();
  QApplication::processEvents();
  T.Jobs.ShowProgress = nullptr;
  EXPECT_NE(last.find("выполнено"_cp), std::string::npos) << last << mwtest::AllBoxes(*boxes);

  const auto window = LevelMaps(root->File("FITS/2019_06/20190622_1645/20190622_1645.fits"), "95");
  ASSERT_EQ(window.size(), 46u);
  for (const auto& [name, bytes] : harness) {
    const auto w = window.find(name);
    ASSERT_NE(w, window.end()) << name;
    EXPECT_TRUE(w->second == bytes) << name;
  }
}

}  // namespace
