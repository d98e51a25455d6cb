// The FITS tab's runs as a user meets them: the sessions grid brought up to date after a RUN with
// a year chosen, "Load LFIO" of a session without an own file saying that nothing was loaded,
// and the second session's own file written with its own times.
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabEd.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/support/ProgramEnv.h"
#include "scans/cvFIOut.h"
#include "scans/cvFitsCard.h"
#include "scans/cvLFIOut.h"
#include "scans/cvLFITS.h"

namespace {

using mwtest::ProgramTest;
namespace fs = std::filesystem;

class FITSRuns : public ProgramTest {
 protected:
  TTabFITS& Tab() { return Corvesta->FITSTab(); }
  void Settle() {
    // a run and the refill it starts
    for (int i = 0; i < 3; ++i) {
      Tab().Jobs.Wait();
      QApplication::processEvents();
    }
  }
  void Open(const std::string& Choice) {
    Corvesta->ShowPage("TabFITS");
    QApplication::processEvents();
    Tab().edFITSpath->SetText(root->File("FITS"));
    QApplication::processEvents();
    ASSERT_TRUE(mwtest::ChooseMonth(Choice)) << Choice;
    Settle();
  }
  int Row(const std::string& Session) {
    auto* g = Tab().ngFITS_YM;
    const int c = g->ColumnByName("GxFITS_DaTi")->Index();
    for (int r = 0; r < g->RowCount(); ++r)
      if (g->CellAt(c, r)->GetAsText() == Session) return r;
    return -1;
  }
  std::string Cell(const std::string& Session, const char* Col) {
    const int r = Row(Session);
    return r < 0 ? "?" : Tab().ngFITS_YM->CellAt(Tab().ngFITS_YM->ColumnByName(Col)->Index(), r)->GetAsText();
  }
  void Click(const std::string& Session, const char* Col = "GxFITS_DaTi") {
    platform::TFormEventArgs e;
    e.Col = Tab().ngFITS_YM->ColumnByName(Col)->Index();
    e.Row = Row(Session);
    ASSERT_GE(e.Row, 0) << Session;
    Tab().ngFITS_YMCellClick(e);
    QApplication::processEvents();
  }
  std::string Report() {
    std::string s;
    for (const std::string& l : Corvesta->EdTab().MemoEd->Lines()) s += l + "\n";
    return s;
  }
  // The card of Key as the file holds it (its 80 characters, blanks at the end dropped).
  static std::string CardKeyLine(const std::string& File, const std::string& Key) {
    TStringList l;
    int32_t n = 0;
    GetFITSHead(File, 0, n, &l);
    for (int i = 0; i < l.Count(); ++i)
      if (CardLookupKey(l[i]) == Key) return CardTrim(CardValue(l[i]));
    return "?";
  }
  static std::string HeaderValue(const std::string& File, const std::string& Key) {
    TStringList l;
    int32_t n = 0;
    GetFITSHead(File, 0, n, &l);
    return CardTrim(CardUnquote(CardTrim(GetFITKeyAll(Key, &l))));
  }
};

// With the year chosen, RUN "CONT" on the June session: its row shows the own file at once.
TEST_F(FITSRuns, RunWithAYearChosenBringsTheSessionsGridUpToDate) {
  Open("2019");
  const std::string ses = "20190622_164505";
  ASSERT_GE(Row(ses), 0) << mwtest::AllBoxes(*boxes);
  ASSERT_GE(Row("20190703_081000"), 0);
  EXPECT_NE(Cell(ses, "GxFITS_CV"), "True");
  // options other than the start's
  Tab().edKRC->SetText("1.03");
  Tab().edd6301->SetText("300");
  Click(ses);
  Tab().cbFITSrunCase->SetText("CONT");
  Tab().btRunFOs->Click();
  Settle();
  ASSERT_TRUE(fs::exists(root->File("FITS/2019_06/20190622_1645/20190622_1645.fits")))
      << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(Cell(ses, "GxFITS_CV"), "True") << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(Cell(ses, "GxFITS_CB0"), "0");
  // the run's row stays the chosen one
  EXPECT_EQ(Tab().CurSession, ses);
  // the file's main header holds the options the tab's fields gave the run and the continuum's
  // extremes the run measured (the map the list loads from the file)
  const std::string own = root->File("FITS/2019_06/20190622_1645/20190622_1645.fits");
  auto same = [](const std::string& Card, const std::string& Field) {
    return std::fabs(ValRealQuiet(Card) - ValRealQuiet(Field)) < 1e-9;
  };
  EXPECT_TRUE(same(HeaderValue(own, "K_CONT"), Tab().edKRC->Text())) << HeaderValue(own, "K_CONT");
  EXPECT_TRUE(same(HeaderValue(own, "DL6301"), Tab().edd6301->Text()));
  EXPECT_TRUE(same(HeaderValue(own, "DL6302"), Tab().edd6302->Text()));
  Tab().pmYM_Load->trigger();
  Settle();
  TFIOut* cont = LFIOReg().GetFIOutDT("20190622", "164505", "CONT");
  ASSERT_TRUE(cont && cont->EnsureLoaded()) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(ValRealQuiet(HeaderValue(own, "ICNT_MA")), std::nearbyint(cont->vMax));
  EXPECT_EQ(ValRealQuiet(HeaderValue(own, "ICNT_MI")), std::nearbyint(cont->vMin));
  // the map list's header item shows the same cards
  Tab().pm_LFIOHd->trigger();
  QApplication::processEvents();
  const std::string shown = Report();
  for (const char* k : {"K_CONT", "DL6301", "ICNT_MA"})
    EXPECT_NE(shown.find(k + std::string(" ")), std::string::npos) << k << "\n" << shown;
  EXPECT_NE(shown.find(CardKeyLine(own, "K_CONT")), std::string::npos) << shown;
  if (const char* d = std::getenv("CORVESTA_SHOTS")) {
    Corvesta->EdTab().MemoEd->SetTopLine(19);  // the statistics cards
    QApplication::processEvents();
    Corvesta->grab().toImage().save(QString(d) + "/fitsruns-header.png");
  }
}

// "Load LFIO" of the July session before it has an own file: the job says what it did not load;
// after CONT of June and of July each own file carries its own inversion file's times.
TEST_F(FITSRuns, LoadWithoutAnOwnFileFailsAndEachSessionKeepsItsTimes) {
  Open("2019");
  const std::string jun = "20190622_164505", jul = "20190703_081000";
  Click(jun);
  Tab().cbFITSrunCase->SetText("CONT");
  Tab().btRunFOs->Click();
  Settle();
  Click(jul);
  Tab().pmYM_Load->trigger();
  Settle();
  const std::string report = Report();
  EXPECT_NE(report.find("Load LFIO 20190703_081000: ошибка"_cp), std::string::npos) << report;
  EXPECT_NE(report.find("btLoadAllClick Карта 20190703_081000 "_cp), std::string::npos) << report;
  EXPECT_NE(report.find(" не загружена!"_cp), std::string::npos) << report;
  Click(jul);
  Tab().cbFITSrunCase->SetText("CONT");
  Tab().btRunFOs->Click();
  Settle();
  const std::string own6 = root->File("FITS/2019_06/20190622_1645/20190622_1645.fits");
  const std::string own7 = root->File("FITS/2019_07/20190703_0810/20190703_0810.fits");
  const std::string me7 = root->File("FITS/2019_07/20190703_0810/20190703_081000.fits");
  ASSERT_TRUE(fs::exists(own7)) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(HeaderValue(own7, "TSTART"), HeaderValue(me7, "TSTART"));
  EXPECT_EQ(HeaderValue(own7, "TEND"), HeaderValue(me7, "TEND"));
  EXPECT_NE(HeaderValue(own7, "TSTART"), HeaderValue(own6, "TSTART"));
  EXPECT_EQ(HeaderValue(own7, "TSTART").substr(0, 10), "2019-07-03");
  ASSERT_TRUE(Tab().CurLFITS);
  EXPECT_EQ(Tab().lbLFITS_TStart->Caption().substr(0, 8), "20190703");
  if (const char* d = std::getenv("CORVESTA_SHOTS"))
    Corvesta->grab().toImage().save(QString(d) + "/fitsruns-july.png");
}

}  // namespace
