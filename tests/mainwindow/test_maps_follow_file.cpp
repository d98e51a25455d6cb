// The map list, the FO panel and the map window against the session's file after "Load LFIO":
// CONT computed again with another continuum factor is redrawn with the file's figures and keeps
// its row; a save refused by a read-only file keeps the loaded maps and says so; "Erase" of the
// map shown empties the window and RUN takes the highlighted session; a refused map leaves the
// line under the list on the map shown; "1 Ldxx" refused names a remedy that works.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/cvApp.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabEd.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/support/ProgramEnv.h"
#include "platform/CodePage.h"
#include "plotting/qt/cvFMap.h"
#include "scans/cvFIOut.h"
#include "scans/cvLFIOut.h"
#include "scans/cvMapView.h"
#include "support/FocusedInput.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using mwtest::ProgramTest;

// The values of the map Name of a map file (big-endian float32); empty when it has none.
std::vector<float> MapValues(const std::string& File, const std::string& Name) {
  std::vector<TMapExt> dir;
  std::vector<float> v;
  if (!ReadMapDir(File, dir, nullptr, true)) return v;
  for (const TMapExt& e : dir) {
    if (e.Name != Name) continue;
    std::ifstream in(File, std::ios::binary);
    in.seekg(e.nbData0);
    for (int64_t k = 0; k < e.nbData / 4; ++k) {
      unsigned char b[4];
      in.read(reinterpret_cast<char*>(b), 4);
      const uint32_t u =
          (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
      float f;
      std::memcpy(&f, &u, 4);
      v.push_back(f);
    }
  }
  return v;
}

float Max(const std::vector<float>& V) {
  float m = -1e30f;
  for (float x : V)
    if (std::isfinite(x)) m = std::max(m, x);
  return m;
}

class MapsFollowFile : public ProgramTest {
 protected:
  TTabFITS& Tab() { return Corvesta->FITSTab(); }
  void Settle() {
    // a stage and the refill it starts
    for (int i = 0; i < 3; ++i) {
      Tab().Jobs.Wait();
      QApplication::processEvents();
    }
  }
  void ClickSession() {
    platform::TFormEventArgs e;
    e.Col = Tab().ngFITS_YM->ColumnByName("GxFITS_DaTi")->Index();
    e.Row = 0;
    Tab().ngFITS_YMCellClick(e);
    QApplication::processEvents();
  }
  void RunCase(const std::string& Case) {
    Tab().cbFITSrunCase->SetText(Case);
    Tab().btRunFOs->Click();
    Settle();
  }
  void ClickMap(const std::string& Name) {
    platform::TFormEventArgs e;
    e.Col = Tab().ngFIO->ColumnByName("GxFIO_Name")->Index();
    e.Row = mwtest::MapListRow(Name);
    ASSERT_GE(e.Row, 0) << Name;
    Tab().FIOCellClick(e);
    QApplication::processEvents();
  }
  std::string Own() { return root->File("FITS/2019_06/20190622_1645/20190622_1645.fits"); }
  // The editor's report of the last job named What: its lines from the name on.
  static std::string LastReport(const std::string& What) {
    std::string r;
    bool in = false;
    for (const std::string& l : Corvesta->EdTab().MemoEd->Lines()) {
      if (l.find("=== ") == 0) in = l.find(What + ": ") != std::string::npos, r = in ? "" : r;
      if (in) r += l + "\n";
    }
    return r;
  }
  std::vector<std::string> ListNames() {
    std::vector<std::string> n;
    for (int r = 0; r < Tab().ngFIO->RowCount(); ++r) n.push_back(mwtest::MapListCell("GxFIO_Name", r));
    return n;
  }
  // The month, the session, its file with CONT and LIV's maps, the maps loaded and CONT shown.
  void LoadedAndShown() {
    TTabFITS& T = Tab();
    Corvesta->ShowPage("TabFITS");
    QApplication::processEvents();
    T.edFITSpath->SetText(root->File("FITS"));
    QApplication::processEvents();
    ASSERT_TRUE(mwtest::ChooseMonth("2019_06"));
    ASSERT_GE(T.ngFITS_YM->RowCount(), 1) << mwtest::AllBoxes(*boxes);
    ClickSession();
    for (const char* c : {"CONT", "LIV"}) {
      RunCase(c);
      ClickSession();
    }
    T.pmYM_Load->trigger();
    Settle();
    ASSERT_EQ(mwtest::MapListRow("CONT"), 0) << mwtest::AllBoxes(*boxes);
    ASSERT_GE(mwtest::MapListRow("LIV1"), 1);
    ASSERT_TRUE(mwtest::ShowMap("CONT"));
    ASSERT_TRUE(FMap && FMap->isVisible());
  }
  static std::string Caption() { return FMap->windowTitle().toStdString(); }
  // The panel's and the window's CONT against the file's: the largest value, the map drawn.
  void ExpectShownAsTheFile(const char* When) {
    SCOPED_TRACE(When);
    const std::vector<float> file = MapValues(Own(), "CONT");
    ASSERT_FALSE(file.empty());
    TFIOut* cont = LFIOReg().GetFIOutDT("20190622", "164505", "CONT");
    ASSERT_TRUE(cont && cont->EnsureLoaded());
    EXPECT_EQ(FITSMapCtls().Get("lbFIOma"), ShortSt(5, Max(file)));
    EXPECT_EQ(FITSMapCtls().Get("lbFIONa"), "<CONT>");
    EXPECT_EQ(FMap->State().ShownSerial, cont->Serial);
    EXPECT_EQ(Caption().rfind("CONT ", 0), 0u) << Caption();
    EXPECT_EQ(CurFOName, cont->DisplayName());
  }
};

// CONT* with K_CONT 1.5 after "Load LFIO": the list keeps its order, CONT its first row, and the
// panel and the window show the file's new CONT; with the file read-only the next CONT* fails,
// says the loaded maps stay, and the list, panel and window stay on the file's CONT.
TEST_F(MapsFollowFile, ARecomputedMapIsRedrawnInItsPlaceAndAFailedSaveKeepsTheLoadedOne) {
  LoadedAndShown();
  TTabFITS& T = Tab();
  const std::vector<std::string> order = ListNames();
  const float before = Max(MapValues(Own(), "CONT"));
  ExpectShownAsTheFile("loaded");

  T.edKRC->SetText("1.5");
  ClickMap("CONT");
  RunCase("CONT*");
  const std::string report = LastReport("RUN CONT* 20190622_164505");
  ASSERT_EQ(report.find("RUN CONT* 20190622_164505: выполнено"_cp), 4u) << report;
  const float after = Max(MapValues(Own(), "CONT"));
  ASSERT_GT(std::fabs(after - before), 1e-3f * before);
  EXPECT_EQ(ListNames(), order);
  ExpectShownAsTheFile("computed again");
  // the first row, where CONT stood, opens CONT
  ClickMap("CONT");
  ASSERT_TRUE(T.CurFIOut());
  EXPECT_EQ(T.CurFIOut()->Name, "CONT");

  // the file refused: nothing of the run is taken in
  const std::string own = Own();
  fs::permissions(own, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const std::string bytes = [&] {
    std::ifstream f(own, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }();
  T.edKRC->SetText("1");
  RunCase("CONT*");
  // the harness on the same file says what the window says
  int status = -1;
  const std::string harness = platform::Utf8ToCp1251(testsupport::RunShell(
      std::string("'") + CORVESTA_BATCH + "' fits-run '" +
          root->File("FITS/2019_06/20190622_164505") + "' LFIO CONT 2>&1",
      &status));
  fs::permissions(own, fs::perms::owner_write, fs::perm_options::add);
  const std::string failed = LastReport("RUN CONT* 20190622_164505");
  auto line = [](const std::string& Text, const std::string& Part) {
    const size_t p = Text.find(Part);
    if (p == std::string::npos) return std::string();
    const size_t b = Text.rfind('\n', p) + 1, e = Text.find_first_of("\r\n", p);
    return Text.substr(b, e == std::string::npos ? std::string::npos : e - b);
  };
  EXPECT_EQ(status, 1) << harness;
  EXPECT_NE(harness.find("case CONT stopped"), std::string::npos) << harness;
  EXPECT_NE(harness.find("RUN CONT 20190622_164505: не выполнено"_cp), std::string::npos) << harness;
  EXPECT_EQ(line(harness, "не записаны"_cp), line(failed, "не записаны"_cp)) << harness << failed;
  EXPECT_NE(failed.find("RUN CONT* 20190622_164505: не выполнено"_cp), std::string::npos) << failed;
  EXPECT_NE(failed.find("Рассчитанные карты CONT"_cp), std::string::npos) << failed;
  EXPECT_NE(failed.find("в списке карт остались карты из файла"_cp), std::string::npos) << failed;
  {
    std::ifstream f(own, std::ios::binary);
    ASSERT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), bytes);
  }
  EXPECT_EQ(ListNames(), order);
  ExpectShownAsTheFile("save refused");
  TFIOut* cont = LFIOReg().GetFIOutDT("20190622", "164505", "CONT");
  ASSERT_TRUE(cont);
  EXPECT_FLOAT_EQ(static_cast<float>(cont->vMax), after);
}

// "Erase" of the map shown: the window shows none ("Map 0(..)", no map name), its "Cut X" says
// once that there is no map, and RUN runs on the highlighted session.
TEST_F(MapsFollowFile, EraseOfTheShownMapEmptiesTheWindowAndRunTakesTheSession) {
  LoadedAndShown();
  ClickMap("LIV1");
  ASSERT_TRUE(mwtest::ShowMap("LIV1"));
  ASSERT_EQ(Caption().rfind("LIV1 ", 0), 0u) << Caption();
  boxes->Answer(platform::MsgResult::Yes);
  mwtest::FireFITS("btDelMapClick");
  EXPECT_TRUE(MapValues(Own(), "LIV1").empty());
  EXPECT_EQ(mwtest::MapListRow("LIV1"), -1);
  EXPECT_EQ(Caption().rfind("Map 0(", 0), 0u) << Caption();
  EXPECT_TRUE(CurFOName.empty());
  EXPECT_EQ(FMap->State().ShownSerial, 0u);
  boxes->Clear();
  FMap->Item("MapCutX")->trigger();
  QApplication::processEvents();
  ASSERT_EQ(boxes->Shown().size(), 1u) << mwtest::AllBoxes(*boxes);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Текущая карта не задана!"_cp));

  boxes->Clear();
  RunCase("LIV");
  const std::string report = LastReport("RUN LIV 20190622_164505");
  EXPECT_EQ(report.find("RUN LIV 20190622_164505: выполнено"_cp), 4u)
      << report << mwtest::AllBoxes(*boxes);
  EXPECT_FALSE(MapValues(Own(), "LIV1").empty());
}

// The words under the list and the panel's map name follow the map shown: empty after "Erase" of
// the map shown; "Clear" of the list empties the window as "Erase" does, its "Cut X" and a click
// into the empty list saying only that no map is shown.
TEST_F(MapsFollowFile, TheWordsFollowTheMapShownAfterEraseAndClear) {
  LoadedAndShown();
  TTabFITS& T = Tab();
  ClickMap("LIV1");
  ASSERT_TRUE(mwtest::ShowMap("LIV1"));
  TFIOut* liv = LFIOReg().GetFIOutDT("20190622", "164505", "LIV1");
  ASSERT_TRUE(liv);
  ASSERT_EQ(T.lbFO->Caption(), liv->Com);
  ASSERT_EQ(FITSMapCtls().Get("lbFIONa"), "<LIV1>");
  boxes->Answer(platform::MsgResult::Yes);
  mwtest::FireFITS("btDelMapClick");
  ASSERT_EQ(mwtest::MapListRow("LIV1"), -1);
  ASSERT_TRUE(CurFOName.empty());
  EXPECT_EQ(T.lbFO->Caption(), "");
  EXPECT_EQ(FITSMapCtls().Get("lbFIONa"), "<>");
  EXPECT_EQ(T.gbFIOut->Caption(), "FO");

  // CONT shown, then the list cleared
  ClickMap("CONT");
  ASSERT_TRUE(mwtest::ShowMap("CONT"));
  TFIOut* cont = LFIOReg().GetFIOutDT("20190622", "164505", "CONT");
  ASSERT_TRUE(cont);
  EXPECT_EQ(T.lbFO->Caption(), cont->Com);
  EXPECT_EQ(FITSMapCtls().Get("lbFIONa"), "<CONT>");
  T.pm_LFIOClear->trigger();
  QApplication::processEvents();
  ASSERT_EQ(T.ngFIO->RowCount(), 0);
  EXPECT_EQ(Caption().rfind("Map 0(", 0), 0u) << Caption();
  EXPECT_TRUE(CurFOName.empty());
  EXPECT_EQ(FMap->State().ShownSerial, 0u);
  EXPECT_FALSE(FOBitmapExists());
  EXPECT_EQ(T.lbFO->Caption(), "");
  EXPECT_EQ(FITSMapCtls().Get("lbFIONa"), "<>");
  boxes->Clear();
  FMap->Item("MapCutX")->trigger();
  QApplication::processEvents();
  ASSERT_EQ(boxes->Shown().size(), 1u) << mwtest::AllBoxes(*boxes);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Текущая карта не задана!"_cp)) << mwtest::AllBoxes(*boxes);
  boxes->Clear();
  Corvesta->ShowPage("TabFITS");
  T.pcFITSMaps->setCurrentWidget(T.tsLFIO);
  QApplication::processEvents();
  focused::Click(T.ngFIO, Qt::LeftButton, {}, QPoint(T.ngFIO->width() / 2, T.ngFIO->height() / 2));
  QApplication::processEvents();
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
}

// The map window the user closed stays closed when the maps change under it ("Erase" of another
// map, CONT* computed again): its picture follows the map it shows, hidden, and it opens again on
// the user's own "Map".
TEST_F(MapsFollowFile, AClosedMapWindowStaysClosedAfterRefreshes) {
  LoadedAndShown();
  FMap->close();
  QApplication::processEvents();
  ASSERT_FALSE(FMap->isVisible());
  ClickMap("LIV1");
  boxes->Answer(platform::MsgResult::Yes);
  mwtest::FireFITS("btDelMapClick");
  ASSERT_EQ(mwtest::MapListRow("LIV1"), -1);
  QApplication::processEvents();
  EXPECT_FALSE(FMap->isVisible()) << "after the erase of another map";
  ClickMap("CONT");
  RunCase("CONT*");
  QApplication::processEvents();
  EXPECT_FALSE(FMap->isVisible()) << "after CONT computed again";
  TFIOut* cont = LFIOReg().GetFIOutDT("20190622", "164505", "CONT");
  ASSERT_TRUE(cont);
  EXPECT_EQ(FMap->State().ShownSerial, cont->Serial);
  EXPECT_EQ(CurFOName, cont->DisplayName());
  ASSERT_TRUE(mwtest::ShowMap("CONT"));
  EXPECT_TRUE(FMap->isVisible());
}

// A map refused (a bad range word) after the pointer rested on its row: the line under the list
// goes back to the text of the map shown.
TEST_F(MapsFollowFile, TheLineUnderTheListFollowsTheMapShown) {
  LoadedAndShown();
  TTabFITS& T = Tab();
  TFIOut* cont = LFIOReg().GetFIOutDT("20190622", "164505", "CONT");
  TFIOut* liv = LFIOReg().GetFIOutDT("20190622", "164505", "LIV1");
  ASSERT_TRUE(cont && liv);
  ASSERT_NE(cont->Com, liv->Com);
  EXPECT_EQ(T.lbFO->Caption(), cont->Com);
  // the pointer over LIV1's row
  const TGxRect c =
      T.ngFIO->GetCellRect(T.ngFIO->ColumnByName("GxFIO_Name")->Index(), mwtest::MapListRow("LIV1"));
  platform::TFormEventArgs e;
  e.X = (c.Left + c.Right) / 2;
  e.Y = (c.Top + c.Bottom) / 2;
  mwtest::FireFITS("ngFIOMouseMove", e);
  ASSERT_EQ(T.lbFO->Caption(), liv->Com);
  T.cbMapMiMa->SetText("0");
  ASSERT_TRUE(mwtest::ShowMap("LIV1"));
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Запрошено слово 2!"_cp)) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(Caption().rfind("CONT ", 0), 0u) << Caption();
  ASSERT_TRUE(T.CurFIOut());
  EXPECT_EQ(T.CurFIOut()->Name, "CONT");
  EXPECT_EQ(T.lbFO->Caption(), cont->Com);
}

// "1 Ldxx" on a level the file holds: the refusal names erasing the level's maps; done so from
// the list, "1 Ldxx" computes them again into the file.
TEST_F(MapsFollowFile, LdxxRefusedNamesARemedyThatWorks) {
  LoadedAndShown();
  TTabFITS& T = Tab();
  T.ed_LCxx->SetText("0.5");
  ClickSession();
  T.btLdxx->Click();
  Settle();
  const std::vector<float> lc = MapValues(Own(), "LC501");
  ASSERT_FALSE(lc.empty()) << mwtest::AllBoxes(*boxes);
  // the list cleared, as the refusal used to advise: still refused, now naming the remedy
  T.pm_LFIOClear->trigger();
  QApplication::processEvents();
  boxes->Clear();
  ClickSession();
  T.btLdxx->Click();
  Settle();
  std::string said = LastReport("Ldxx 20190622_164505") + mwtest::AllBoxes(*boxes);
  EXPECT_NE(said.find("уже есть в LFIO - расчёт не выполнялся (удалите карты LC501, LC502 из "
                      "файла сеанса (\"Erase\" в списке карт), чтобы рассчитать заново)"_cp),
            std::string::npos)
      << said;
  // the remedy followed: both erased from the list (the refused stage listed the file's maps),
  // then "1 Ldxx"
  for (const char* n : {"LC501", "LC502"}) {
    ClickMap(n);
    boxes->Answer(platform::MsgResult::Yes);
    mwtest::FireFITS("btDelMapClick");
    ASSERT_TRUE(MapValues(Own(), n).empty()) << n;
  }
  boxes->Clear();
  ClickSession();
  T.btLdxx->Click();
  Settle();
  said = LastReport("Ldxx 20190622_164505");
  const std::vector<float> again = MapValues(Own(), "LC501");
  ASSERT_EQ(again.size(), lc.size()) << said << mwtest::AllBoxes(*boxes);
  for (size_t i = 0; i < lc.size(); ++i)
    if (std::isfinite(lc[i])) {
      ASSERT_NEAR(again[i], lc[i], 1e-4f * (1 + std::fabs(lc[i]))) << i;
    }
}

}  // namespace
