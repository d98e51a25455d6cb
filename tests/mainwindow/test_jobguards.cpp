// Handlers beside a running job: every control whose handler reads or writes what a job may write
// (the scan and its CurI, the keeper, the map registry, the profile list) only says that the
// runner is busy while one runs; the Test tab's "xxx" pressed during "5 D,H" leaves the saved maps
// as a run without the press; the Models tab shown during a RUN lists the run's vectors after it;
// a box of the Gauss-fit group and of the temperature window says its cause once.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/AppLinks.h"
#include "app/cvApp.h"
#include "app/cvInf.h"
#include "app/cvLog.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/FTAnalize.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabModels.h"
#include "mainwindow/TabProj.h"
#include "mainwindow/TabTest.h"
#include "mainwindow/TabVEMO.h"
#include "mainwindow/support/ProgramEnv.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvLVemo.h"
#include "models/vectors/cvVemo.h"
#include "platform/qt/FormControls.h"
#include "scans/cvFIOut.h"
#include "scans/cvFOOps.h"
#include "scans/cvLFIOut.h"
#include "scans/cvLFITS.h"
#include "scans/cvCurI.h"
#include "scans/cvScanServices.h"
#include "synthesis/profiles/cvLUnno.h"

namespace {

using mwtest::ProgramTest;

class JobGuards : public ProgramTest {
 protected:
  TQtJobRunner& Jobs() { return Corvesta->Jobs; }
  // The panel lines of the runner from now on.
  std::vector<std::string>& Lines() {
    lines_.clear();
    Jobs().ShowProgress = [this](const std::string& T) { lines_.push_back(T); };
    return lines_;
  }
  // With CORVESTA_SHOTS set, the main window as it stands is saved there.
  static void Shot(const char* Name) {
    if (const char* d = std::getenv("CORVESTA_SHOTS"))
      Corvesta->grab().toImage().save(QString(d) + "/" + Name);
  }
  bool SaidBusy() const {
    for (const std::string& l : lines_)
      if (l.rfind("Идёт расчёт "_cp, 0) == 0) return true;
    return false;
  }
  // The runner is busy, or the change is kept for the job's end.
  bool SaidBusyOrKept() const {
    for (const std::string& l : lines_)
      if (l.rfind("Идёт расчёт "_cp, 0) == 0 ||
          l.find("будет выполнено после окончания "_cp) != std::string::npos)
        return true;
    return false;
  }
  // The demo quest chosen on the Project tab and its RUN pressed (the job left paused).
  void StartRun(const std::string& Quest) {
    TTabProj& P = Corvesta->ProjTab();
    Corvesta->ShowPage("TabProj");
    int i = 0;
    while (i < P.cbQuestName->ItemCount() && P.cbQuestName->Item(i) != Quest) ++i;
    ASSERT_LT(i, P.cbQuestName->ItemCount());
    P.cbQuestName->SetItemIndex(i);
    emit P.cbQuestName->activated(i);
    QApplication::processEvents();
    Jobs().ShowReport = [](const std::string&, const std::vector<std::string>&) {};
    // (paused at its first line, before its worker can end it)
    Jobs().ShowProgress = [this](const std::string&) {
      if (TJob* j = Jobs().Current()) j->SetPaused(true);
    };
    Click(P.btRUN);
    Jobs().ShowProgress = nullptr;
  }
  // The sheet a control lies on ("" for none).
  static std::string SheetOf(QObject* O) {
    for (QObject* p = O; p; p = p->parent())
      if (auto* s = dynamic_cast<platform::TTabSheet*>(p)) return s->objectName().toStdString();
    return "";
  }
  // The FITS tab on the demo month, its first session clicked.
  void Session() {
    TTabFITS& T = Corvesta->FITSTab();
    Corvesta->ShowPage("TabFITS");
    QApplication::processEvents();
    T.edFITSpath->SetText(root->File("FITS"));
    QApplication::processEvents();
    ASSERT_TRUE(mwtest::ChooseMonth("2019_06"));
    ASSERT_GE(T.ngFITS_YM->RowCount(), 1) << mwtest::AllBoxes(*boxes);
    platform::TFormEventArgs e;
    e.Col = T.ngFITS_YM->ColumnByName("GxFITS_DaTi")->Index();
    e.Row = 0;
    T.ngFITS_YMCellClick(e);
    QApplication::processEvents();
  }
  void Run(platform::TButton* B) {
    B->Click();
    Jobs().Wait();
    QApplication::processEvents();
  }
  // The stage maps of "5 D,H" as the session's own file holds them (Erase: taken out of the file
  // after they are read).
  std::map<std::string, std::vector<float>> SavedDH(bool Erase) {
    LFIOReg().ClearAll();
    Corvesta->FITSTab().pmYM_Load->trigger();
    Jobs().Wait();
    QApplication::processEvents();
    std::map<std::string, std::vector<float>> r;
    std::vector<TFIOut*> maps;
    for (const char* n : {"Dtilt1", "Dtilt2", "BWdl", "BWd2", "Dktilt1", "Dktilt2", "kat1", "kat2"}) {
      TFIOut* m = LFIOReg().GetFIOutDT("20190622", "164505", n);
      if (!m || !m->EnsureLoaded()) continue;
      maps.push_back(m);
      std::vector<float>& v = r[n];
      for (int x = 0; x < m->nX; ++x)
        for (int y = 0; y < m->nY; ++y) v.push_back(m->aData[x][y]);
    }
    if (Erase) {
      EXPECT_TRUE(foops::EraseMaps(maps, false));
    }
    LFIOReg().ClearAll();
    return r;
  }

 private:
  std::vector<std::string> lines_;
};

// Every control bound to a guarded handler, pressed while a RUN's job is held paused: each says
// the runner is busy (a change: that it is kept for the job's end) and the RUN ends as it would.
TEST_F(JobGuards, EveryControlOverAJobsDataSaysTheRunnerIsBusy) {
  // the handlers whose guard is their first line, beside those registered as guarded
  std::set<std::string> guarded = JobFreeHandlerNames();
  for (const char* h :
       {"bt_DHkClick", "pmYM_mapClick", "pm_SetXClick", "pm_SetYClick", "pm_SetFiltClick",
        "pm_GraphClick", "btMeanXClick", "btMeanYClick", "btMeanY_tClick", "btMeanY_vOClick",
        "btFITSHeaderClick", "btLFITSMemClick", "edFOFiltCurChange", "btTAnalizeClick"})
    guarded.insert(h);
  ASSERT_GT(JobFreeHandlerNames().size(), 50u);
  StartRun("fe6302");
  ASSERT_TRUE(Jobs().Busy());
  Jobs().Current()->SetPaused(true);
  int pressed = 0;
  std::set<std::string> seen;
  for (const platform::TFormEvent& b : Corvesta->Events.Bindings()) {
    if (!guarded.count(b.Handler) || !seen.insert(std::string(b.Control) + "." + b.Event).second)
      continue;
    QObject* o = Corvesta->Control(b.Control);
    if (!o) continue;
    std::vector<std::string>& lines = Lines();
    auto* w = qobject_cast<QAbstractButton*>(o);
    const std::string sheet = SheetOf(o);
    if (w && std::string(b.Event) == "OnClick" && !sheet.empty()) {
      Corvesta->ShowPage(sheet);
      QApplication::processEvents();
    }
    if (w && std::string(b.Event) == "OnClick" && w->isVisible()) {
      Click(w);
    } else {
      platform::TFormEventArgs e;
      e.Sender = o;
      Corvesta->Events.Fire(b.Control, b.Event, e);
    }
    ASSERT_TRUE(Jobs().Busy()) << b.Control;
    EXPECT_TRUE(SaidBusyOrKept()) << b.Control << "." << b.Event << " -> " << b.Handler << ": "
                            << (lines.empty() ? std::string("(no panel line)") : lines.back());
    ++pressed;
  }
  EXPECT_GT(pressed, 80);
  // the temperature window's buttons look their vector up in the keeper
  if (FTAnalize)
    for (const char* c : {"btCALC_byTeff", "btCALC_byCONT", "btVEMOReturn"}) {
      Lines();
      FTAnalize->Events.Fire(c, "OnClick");
      EXPECT_TRUE(SaidBusy()) << c;
    }
  Jobs().ShowProgress = nullptr;
  Jobs().Current()->SetPaused(false);
  Jobs().Wait();
  EXPECT_GE(LUNNO->Count(), 1) << mwtest::AllBoxes(*boxes);
  EXPECT_TRUE(Keeper().FindVeMo("T", "HSRA", "", 1)) << mwtest::AllBoxes(*boxes);
}

// "xxx" pressed while "5 D,H" fits the scan's CurI pixel by pixel: the press is refused, and the
// maps the stage saves equal those of a run without it.
TEST_F(JobGuards, XxxDuringDHLeavesTheSavedMapsAsARunWithoutIt) {
  Session();
  TTabFITS& T = Corvesta->FITSTab();
  Run(T.btLoadFITS);
  ASSERT_TRUE(T.CurLFITS);
  Run(T.btCONT_CV1);
  T.btOnCalcs->Click();
  T.ed_rC90->SetText("0.95");
  Run(T.btAnyCalc_CV);
  Run(T.btLW);
  LFIOReg().ClearAll();

  // (a first run makes CurI: the two compared runs start from the state a whole run leaves)
  Corvesta->ShowPage("TabFITS");
  Run(T.bt_HCalc);
  ASSERT_EQ(SavedDH(true).size(), 8u) << mwtest::AllBoxes(*boxes);
  Corvesta->ShowPage("TabFITS");
  Run(T.bt_HCalc);
  const auto clean = SavedDH(true);
  ASSERT_EQ(clean.size(), 8u) << mwtest::AllBoxes(*boxes);

  Corvesta->ShowPage("TabFITS");
  QApplication::processEvents();
  T.bt_HCalc->Click();
  ASSERT_TRUE(Jobs().Busy());
  Jobs().Current()->SetPaused(true);
  // (the progress the worker sent before it paused is shown first; a later one waits behind the
  // busy line's hold)
  QApplication::sendPostedEvents();
  QApplication::processEvents();
  ASSERT_EQ(Corvesta->ActivePageName(), "TabTest");
  Click(Corvesta->TestTab().bt_DHk);
  const TInfField* um = App->Inf->FindFld("UM");
  ASSERT_TRUE(um && um->Log);
  EXPECT_EQ(um->Log->StoredText().rfind("Идёт расчёт "_cp, 0), 0u) << um->Log->StoredText();
  Shot("jobguards_xxx_busy.png");
  Jobs().Current()->SetPaused(false);
  Jobs().Wait();
  QApplication::processEvents();
  const auto pressed = SavedDH(false);
  ASSERT_EQ(pressed.size(), 8u) << mwtest::AllBoxes(*boxes);
  for (const auto& [name, v] : clean) EXPECT_EQ(pressed.at(name), v) << name;
}

// The Models tab shown while a RUN fills the keeper: its selectors list the run's models once
// the job has ended, without showing the tab again.
TEST_F(JobGuards, ModelSelectorsFilledWhenTheRunTheyWereShownDuringEnds) {
  StartRun("fe6302");
  ASSERT_TRUE(Jobs().Busy());
  Jobs().Current()->SetPaused(true);
  Corvesta->ShowPage("TabModels");
  QApplication::processEvents();
  Jobs().Current()->SetPaused(false);
  Jobs().Wait();
  QApplication::processEvents();
  TTabModels& M = Corvesta->TabObject<TTabModels>();
  ASSERT_EQ(Corvesta->ActivePageName(), "TabModels");
  Shot("jobguards_models_after_run.png");
  bool hsra = false;
  for (int i = 0; i < M.cbSMod->ItemCount(); ++i) hsra = hsra || M.cbSMod->Item(i) == "HSRA";
  EXPECT_TRUE(hsra) << M.cbSMod->ItemCount() << mwtest::AllBoxes(*boxes);
}

// The Gauss-fit group without the wing crossings: "Report", "Mult" (a drawing per field step)
// and "xxx" say so once, and "Loop" with a filled operation list says nothing of the list.
TEST_F(JobGuards, GaussGroupSaysTheMissingWingsOnce) {
  TTabTest& TT = Corvesta->TestTab();
  Corvesta->FITSTab().memoFIOut->SetLines({"2", "k3", "L6"});
  Corvesta->ShowPage("TabTest");
  QApplication::processEvents();
  // a profile in CurI, as "Load I" takes it from the editor
  TARe x(1, 0.0), y(1, 0.0);
  for (int i = 1; i <= 112; ++i) {
    x.push_back(i);
    const double d1 = (i - 30) / 4.0, d2 = (i - 77) / 3.5;
    y.push_back(20000 * (1 - 0.6 * std::exp(-d1 * d1) - 0.5 * std::exp(-d2 * d2)));
  }
  ScanCurI().SetAXAY(x, y);
  const std::string wings = "Запустите расчёт крыльев!"_cp;
  for (platform::TButton* b : {TT.btGSrep, TT.btMult, TT.btGSloop, TT.bt_DHk}) {
    boxes->Clear();
    Click(b);
    EXPECT_TRUE(mwtest::BoxShown(*boxes, wings)) << b->objectName().toStdString()
                                                 << mwtest::AllBoxes(*boxes);
    EXPECT_FALSE(mwtest::BoxShown(*boxes, "повторилось"_cp))
        << b->objectName().toStdString() << mwtest::AllBoxes(*boxes);
    EXPECT_FALSE(mwtest::BoxShown(*boxes, "Список операций"_cp))
        << b->objectName().toStdString() << mwtest::AllBoxes(*boxes);
  }
}

// The temperature window on HSRAI (built by the demo quest "ion"), which has no continuum at the
// line of "fe6302": the opening says so; a "Return" (whose end refreshes the window) does not
// say it again.
TEST_F(JobGuards, TemperatureWindowSaysAMissingContinuumOnce) {
  Jobs().ShowReport = [](const std::string&, const std::vector<std::string>&) {};
  RunQuest("ion");
  RunQuest("fe6302");
  TVEMO* t = Keeper().FindVeMo("T", "HSRAI", "", 1);
  ASSERT_TRUE(t && t->IsFilled()) << mwtest::AllBoxes(*boxes);
  const std::string missing = "Не найден вектор CONT для модели HSRAI"_cp;
  auto count = [&] {
    int n = 0;
    // (the sink's question on a repeated text quotes it: not counted)
    for (const auto& b : boxes->Shown()) n += b.text.rfind(missing, 0) == 0;
    return n;
  };
  boxes->Clear();
  ASSERT_TRUE(OpenTAnalize(t));
  QApplication::processEvents();
  EXPECT_EQ(count(), 1) << mwtest::AllBoxes(*boxes);
  ASSERT_TRUE(FTAnalize);
  for (int press = 0; press < 2; ++press) {
    FTAnalize->edC_dTETA->SetText("0.001");
    Click(FTAnalize->btVEMOReturn);
    Jobs().Wait();
    QApplication::processEvents();
  }
  EXPECT_EQ(count(), 1) << mwtest::AllBoxes(*boxes);
  // opened again: said again
  ASSERT_TRUE(OpenTAnalize(Keeper().FindVeMo("T", "HSRAI", "", 1)));
  EXPECT_EQ(count(), 2) << mwtest::AllBoxes(*boxes);
  LUNNO->Clear();
}

}  // namespace
