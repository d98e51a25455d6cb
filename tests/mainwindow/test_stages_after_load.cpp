// The FITS tab's stages after the session's maps were loaded into the map list ("Load LFIO" of
// the sessions grid's popup) and after "1 Ldxx": the button "1" and RUN of "CONT*", "KVI*" and
// "LIV*" compute their maps again and write them into the session's file (a map wiped in the
// file holds its values again), and the panel's report says the stage was done.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/cvApp.h"
#include "app/cvInf.h"
#include "foundation/cvLit.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabEd.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/support/ProgramEnv.h"
#include "scans/cvFIOut.h"

namespace {

using mwtest::ProgramTest;

const char* const kSes = "20190622_164505";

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
      const uint32_t u = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
      float f;
      std::memcpy(&f, &u, 4);
      v.push_back(f);
    }
  }
  return v;
}

// The map Name's values in the file set to 0 (its header and place stay).
bool WipeMap(const std::string& File, const std::string& Name) {
  std::vector<TMapExt> dir;
  if (!ReadMapDir(File, dir, nullptr, true)) return false;
  for (const TMapExt& e : dir)
    if (e.Name == Name) {
      std::fstream f(File, std::ios::binary | std::ios::in | std::ios::out);
      f.seekp(e.nbData0);
      const std::string zeros(static_cast<size_t>(e.nbData), '\0');
      f.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
      return static_cast<bool>(f);
    }
  return false;
}

class StagesAfterLoad : public ProgramTest {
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
  std::string Own() { return root->File("FITS/2019_06/20190622_1645/20190622_1645.fits"); }
  // The editor's report of the last job named What: its line from the name on.
  static std::string LastReport(const std::string& What) {
    std::string line;
    for (const std::string& l : Corvesta->EdTab().MemoEd->Lines())
      if (l.find(What + ": ") != std::string::npos) line = l.substr(l.find(What + ": "));
    return line;
  }
};

TEST_F(StagesAfterLoad, StagesAfterLoadLFIOAndLdxxComputeAndSave) {
  TTabFITS& T = Tab();
  Corvesta->ShowPage("TabFITS");
  QApplication::processEvents();
  T.edFITSpath->SetText(root->File("FITS"));
  QApplication::processEvents();
  ASSERT_TRUE(mwtest::ChooseMonth("2019_06"));
  ASSERT_GE(T.ngFITS_YM->RowCount(), 1) << mwtest::AllBoxes(*boxes);
  ClickSession();
  // the session's file with the continuum, the line centres and the polarisation integrals
  T.ed_rC90->SetText("0.95");
  for (const char* c : {"CONT", "LIV", "KVI"}) {
    RunCase(c);
    ClickSession();
  }
  const std::string own = Own();
  const std::vector<float> cont = MapValues(own, "CONT"), liv = MapValues(own, "LIV1"),
                           kvi = MapValues(own, "wVp195");
  ASSERT_FALSE(cont.empty() || liv.empty() || kvi.empty()) << mwtest::AllBoxes(*boxes);

  struct TStep {
    const char* Before;  // "Load LFIO" or "1 Ldxx"
    const char* Stage;   // a button's name, else the RUN case
    const char* Report;  // the job's name in the report
    const char* Map;
    const std::vector<float>* Values;
  };
  const TStep steps[] = {
      {"Load LFIO", "btCONT_CV1", "CONT 20190622_164505", "CONT", &cont},
      {"Load LFIO", "CONT*", "RUN CONT* 20190622_164505", "CONT", &cont},
      {"Load LFIO", "KVI*", "RUN KVI* 20190622_164505", "wVp195", &kvi},
      {"Load LFIO", "LIV*", "RUN LIV* 20190622_164505", "LIV1", &liv},
      {"1 Ldxx", "btCONT_CV1", "CONT 20190622_164505", "CONT", &cont},
  };
  for (const TStep& s : steps) {
    SCOPED_TRACE(std::string(s.Before) + " then " + s.Stage);
    ClickSession();
    if (std::string(s.Before) == "Load LFIO") {
      T.pmYM_Load->trigger();
      Settle();
      ASSERT_GE(mwtest::MapListRow(s.Map), 0) << mwtest::AllBoxes(*boxes);
    } else {
      T.btLdxx->Click();
      Settle();
      // (a report only when it warned; else the panel's end line)
      std::string said = LastReport("Ldxx 20190622_164505");
      if (said.empty())
        if (const TInfField* f = App->Inf->FindFld("UM"); f && f->Log) said = f->Log->StoredText();
      ASSERT_NE(said.find("выполнено"_cp), std::string::npos) << said;
      ASSERT_EQ(said.find("не выполнено"_cp), std::string::npos) << said;
    }
    ASSERT_TRUE(WipeMap(own, s.Map));
    ClickSession();
    if (std::string(s.Stage).rfind("bt", 0) == 0) {
      T.btCONT_CV1->Click();
      Settle();
    } else {
      RunCase(s.Stage);
    }
    const std::string report = LastReport(s.Report);
    EXPECT_EQ(report.find(std::string(s.Report) + ": выполнено"_cp), 0u) << report;
    const std::vector<float> now = MapValues(own, s.Map);
    ASSERT_EQ(now.size(), s.Values->size());
    float top = 0;
    for (float v : *s.Values) top = std::max(top, std::fabs(v));
    ASSERT_GT(top, 0);
    for (size_t i = 0; i < now.size(); ++i) ASSERT_NEAR(now[i], (*s.Values)[i], 1e-3 * top) << i;
  }
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
}

}  // namespace
