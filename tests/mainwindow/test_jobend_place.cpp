// A job's end leaves the user where they work: the user goes to a field on another tab or sheet
// (or only to another tab) while a job runs and types on through its end; after it the active
// tab, every page control's sheet and the focus are as the user left them, every key landed in
// the field, and the panel's end line says where the result the end would have shown is. The
// Texts tab's own fields keep the focus from the report the end loads into the editor. Text
// typed during the job comes back before the keys typed after its end. With the user idle on the
// job's tab, the end shows what it shows (a report on Texts with the memo focused, a sheet).
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/cvApp.h"
#include "app/cvEd.h"
#include "app/cvInf.h"
#include "app/qt/QtInfWidget.h"
#include "app/qt/QtJobRunner.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabEd.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabModels.h"
#include "mainwindow/TabProj.h"
#include "mainwindow/TabStart.h"
#include "mainwindow/TabTest.h"
#include "mainwindow/support/HeldJobs.h"
#include "platform/qt/FormControls.h"
#include "platform/qt/QtCanvas.h"
#include "scans/cvLFIOut.h"
#include "support/FocusedInput.h"

namespace {

using namespace heldjob;

std::string NameOf(const QWidget* W) { return W ? W->objectName().toStdString() : "none"; }

std::string FieldText(QWidget* W) {
  auto* e = qobject_cast<QLineEdit*>(W);
  return e ? e->text().toStdString() : std::string();
}

// The sheet each page control of the main window shows.
std::vector<std::string> Sheets() {
  std::vector<std::string> s;
  for (const QTabWidget* P : Corvesta->findChildren<QTabWidget*>())
    s.push_back(NameOf(P) + ":" + NameOf(P->currentWidget()));
  return s;
}

// The user shows the sheets W stands on, outermost first, by their tabs.
void GoTo(QWidget* W) {
  std::vector<platform::TTabSheet*> path;
  for (QWidget* p = W; p; p = p->parentWidget())
    if (auto* s = dynamic_cast<platform::TTabSheet*>(p)) path.insert(path.begin(), s);
  for (platform::TTabSheet* s : path) {
    platform::TPageControl* pages = s->PageControl();
    if (!pages || pages->currentWidget() == s) continue;
    QTabBar* bar = pages->tabBar();
    focused::Click(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(pages->indexOf(s)).center());
    QApplication::processEvents();
    ASSERT_EQ(pages->currentWidget(), s) << NameOf(s);
  }
}

class JobEndPlace : public HeldJobTest {};

// Where a job's end would move the user: the job, the place the user goes to while it runs (a
// field typed into, or a button on another tab) and where the end line says the result is.
struct TPlace {
  std::string Name;
  std::function<void()> Prepare;
  std::function<void()> Press;
  std::function<QWidget*()> Field;  // typed into; nullptr: the user goes to Other
  std::function<QWidget*()> Other;  // a control that takes no typing
  std::string Where;
};

TEST_F(JobEndPlace, AJobsEndLeavesTheTabTheSheetTheFocusAndTheTypedText) {
  auto proj = [] { return static_cast<QWidget*>(Corvesta->ProjTab().edBasePath); };
  const TPlace places[] = {
      // the FITS filters' "List": its end loads the table into the editor and shows Texts
      {"List",
       [this] {
         NoReports();
         RunCont();
         Corvesta->FITSTab().pmYM_Load->trigger();
         Settle();
         TTabFITS& F = Corvesta->FITSTab();
         F.cbFilt1->SetText("CONT");
         F.edFilt11->SetText("0 100000");
         Corvesta->Events.Fire("edFilt11", "OnExit");
         QApplication::processEvents();
         F.cb_OpX->SetText("CONT");
       },
       [] { Corvesta->FITSTab().bt_List->Click(); }, proj, nullptr, "на вкладке Texts"_cp},
      // the Test tab's "Gauss Cores": its end shows the FITS tab (the user only shows Models, the
      // focus on its "Load")
      {"Gauss Cores",
       [this] {
         NoReports();
         OpenFITS("2019_06");
         ClickSession(kJune);
       },
       [] { Corvesta->TestTab().btGaussCalcClick(platform::TFormEventArgs{}); }, nullptr,
       [] { return static_cast<QWidget*>(Corvesta->ModelsTab().btVeMoLoad); },
       "на вкладке FITS"_cp},
      // a RUN of the demo quest "dia": its end shows the Dialog tab with the page built
      {"RUN dia", [this] {
         NoReports();
         ChooseQuest("dia");
       },
       [] { Corvesta->ProjTab().btRUN->Click(); },
       [] { return static_cast<QWidget*>(Corvesta->StartTab().edLamb1); }, nullptr,
       "на вкладке Dialog"_cp},
      // "Load LFIO" of the session: its end shows the map list's sheet of the FITS tab
      {"Load LFIO", [this] { Kind("Load LFIO").Prepare(); },
       [] { Corvesta->FITSTab().pmYM_Load->trigger(); },
       [] { return static_cast<QWidget*>(Corvesta->FITSTab().ed_IX1); }, nullptr,
       "на вкладке FITS, лист LFIO"_cp},
  };
  for (const TPlace& P : places) {
    SCOPED_TRACE(P.Name);
    Fresh();
    P.Prepare();
    if (HasFatalFailure()) return;
    HoldNextJob();
    P.Press();
    ASSERT_TRUE(held_ && Jobs().Busy())
        << "the job did not start: " << (lines_.empty() ? "" : lines_.back()) << "\n"
        << mwtest::AllBoxes(*boxes);
    WaitHeld();
    ASSERT_FALSE(held_->Ended());
    QWidget* field = P.Field ? P.Field() : nullptr;
    GoTo(field ? field : P.Other());
    if (HasFatalFailure()) return;
    if (field) {
      focused::Click(field);
      focused::Key(field, Qt::Key_A, Qt::ControlModifier);
      focused::Keys(field, "ab");
    } else {
      focused::Focus(P.Other());
      ASSERT_FALSE(TQtJobRunner::TypingInFocus());
    }
    const std::string tab = Corvesta->ActivePageName();
    const std::vector<std::string> sheets = Sheets();
    QWidget* focus = QApplication::focusWidget();
    held_->SetPaused(false);
    Settle();
    EXPECT_EQ(held_->State(), TJobState::Done) << lines_.back();
    EXPECT_EQ(Corvesta->ActivePageName(), tab);
    EXPECT_EQ(Sheets(), sheets);
    EXPECT_EQ(QApplication::focusWidget(), focus) << NameOf(QApplication::focusWidget());
    if (field) {
      // the next key goes where the focus is
      focused::KeyToWindow(Corvesta, Qt::Key_C);
      EXPECT_EQ(FieldText(field), "abc");
    }
    ASSERT_FALSE(lines_.empty());
    EXPECT_NE(lines_.back().find(" (результат - "_cp + P.Where + ")"), std::string::npos)
        << lines_.back();
  }
}

// On the Texts tab the user types into the search field or the file name while a job ends with
// a warning: its report goes to the editor, the focus and every key stay in the field.
TEST_F(JobEndPlace, TheReportLeavesTheTextsTabsOwnFields) {
  for (const char* name : {"edReply", "edFile"}) {
    SCOPED_TRACE(name);
    Fresh();
    TTabEd& T = Corvesta->EdTab();
    QWidget* field = std::string(name) == "edReply" ? static_cast<QWidget*>(T.edReply)
                                                    : static_cast<QWidget*>(T.edFile);
    Jobs().ShowReport = nullptr;  // the report goes to the editor
    Corvesta->ShowPage("TabEd");
    Ed->Memo->SetLines({"alpha", "beta"});
    HoldNextJob();
    auto release = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(Jobs().Start(std::make_shared<TJob>("Held"), [release](TJob& J) {
      J.Warn("a warning for the report");
      for (int i = 1; !*release && J.Step(i, 0, "step"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }));
    WaitHeld();
    focused::Click(field);
    focused::Key(field, Qt::Key_A, Qt::ControlModifier);
    focused::Keys(field, "ab");
    *release = true;
    held_->SetPaused(false);
    Settle();
    EXPECT_EQ(Corvesta->ActivePageName(), "TabEd");
    EXPECT_EQ(QApplication::focusWidget(), field) << NameOf(QApplication::focusWidget());
    const std::vector<std::string> report = Ed->Memo->Lines();
    focused::KeyToWindow(Corvesta, Qt::Key_C);
    EXPECT_EQ(FieldText(field), "abc");
    EXPECT_EQ(Ed->Memo->Lines(), report);
    std::string memo;
    for (const std::string& l : report) memo += l + "\n";
    EXPECT_NE(memo.find("a warning for the report"), std::string::npos) << memo;
    ASSERT_FALSE(lines_.empty());
    EXPECT_NE(lines_.back().find("(отчёт - на вкладке Texts)"_cp), std::string::npos)
        << lines_.back();
  }
}

// The user clicks a field on a tab first opened during a job and types; at the job's end the
// tab's first fill writes the field, and the user types on: what they typed during the job comes
// back first, the keys after the end follow it.
TEST_F(JobEndPlace, TextTypedDuringAJobIsPutBackBeforeTheKeysAfterItsEnd) {
  StartHeld(Kind("keeper load"));
  if (HasFatalFailure()) return;
  auto* field = Corvesta->ProjTab().edBasePath;
  GoTo(field);
  if (HasFatalFailure()) return;
  focused::Click(field);
  focused::Key(field, Qt::Key_A, Qt::ControlModifier);
  focused::Keys(field, "abc");
  // a key right after the end's kept work (the tab's fill), before anything queued runs
  QObject listener;
  std::string filled;
  bool once = false;
  Jobs().WhenAnyJobEnds(&listener, [&] {
    if (std::exchange(once, true)) return;
    filled = FieldText(field);
    focused::Keys(field, "d");
  });
  held_->SetPaused(false);
  Settle();
  EXPECT_TRUE(once);
  EXPECT_NE(filled, "abc") << "the end wrote nothing over the typing: the case shows nothing";
  focused::Keys(field, "ef");
  EXPECT_EQ(FieldText(field), "abcdef");
}

// A job's end with the user idle on the job's tab (the focus on no field): what the end shows is
// shown. A report on Texts gives the memo the focus (the Texts tab's buttons had it last), so a
// Space types there; a sheet the end switches is switched; the end line points to no place the
// program has shown, nor to a result a failed job does not have.
struct TIdleEnd {
  std::string Name;
  std::function<void()> Prepare;  // ends on the job's tab
  std::function<void()> Press;
  std::string Tab;                // the tab shown after the end
  bool Report = false;            // a report on Texts: the memo has the focus
  bool LFIOSheet = false;         // the FITS tab's map list shows the LFIO sheet
  std::string Says;               // the end line holds it
};

TEST_F(JobEndPlace, AnEndWithTheUserIdleOnTheJobsTabShowsWhatItShows) {
  TTabFITS* F = nullptr;
  auto fits = [&] { return F = &Corvesta->FITSTab(); };
  const TIdleEnd ends[] = {
      // the Models tab's load of a model that does not exist: a report
      {"Models load",
       [this] {
         Corvesta->ShowPage("TabModels");
         Settle();
         Corvesta->ModelsTab().cbModNam->SetText("NOSUCHMODEL");
       },
       [] { Click(Corvesta->ModelsTab().btVeMoLoad); }, "TabEd", true, false, ""},
      // a FITS stage before the maps it needs: a report with its warnings
      {"FITS stage with warnings",
       [&] {
         OpenFITS("2019_06");
         ClickSession(kJune);
         fits()->cbFITSrunCase->SetText("9_Filt");
       },
       [&] { F->btRunFOs->Click(); }, "TabEd", true, false, ""},
      // the FITS filters' "List": the table in the editor, Texts shown
      {"List",
       [&] {
         RunCont();
         fits()->pmYM_Load->trigger();
         Settle();
         F->cbFilt1->SetText("CONT");
         F->edFilt11->SetText("0 100000");
         Corvesta->Events.Fire("edFilt11", "OnExit");
         QApplication::processEvents();
         F->cb_OpX->SetText("CONT");
       },
       [&] { F->bt_List->Click(); }, "TabEd", true, false, ""},
      // the Test tab's "Gauss Cores": its end shows the FITS tab
      {"Gauss Cores",
       [this] {
         OpenFITS("2019_06");
         ClickSession(kJune);
         Corvesta->ShowPage("TabTest");
       },
       [] { Corvesta->TestTab().btGaussCalcClick(platform::TFormEventArgs{}); }, "TabFITS", false,
       false, ""},
      // a RUN of the demo quest "dia": its end shows the Dialog tab
      {"RUN dia", [this] { ChooseQuest("dia"); }, [] { Corvesta->ProjTab().btRUN->Click(); },
       "TabDialog", false, false, ""},
      // "Load LFIO": the map list's sheet
      {"Load LFIO",
       [&] {
         RunCont();
         LFIOReg().ClearAll();
         fits();
       },
       [&] { F->pmYM_Load->trigger(); }, "TabFITS", false, true, ""},
      // "Load LFIO" of a file whose last map is cut short: the maps, and a report
      {"Load LFIO with warnings",
       [&] {
         RunCont();
         LFIOReg().ClearAll();
         const std::string own = OwnFile();
         std::filesystem::resize_file(own, std::filesystem::file_size(own) - 2881);
         fits();
       },
       [&] { F->pmYM_Load->trigger(); }, "TabEd", true, true, "данные обрезаны"_cp},
      // "Load LFIO" before any stage: nothing loaded, a report
      {"Load LFIO failing",
       [&] {
         OpenFITS("2019_06");
         ClickSession(kJune);
         LFIOReg().ClearAll();
         fits();
       },
       [&] { F->pmYM_Load->trigger(); }, "TabEd", true, false, " не загружена!"_cp},
  };
  for (const TIdleEnd& E : ends) {
    SCOPED_TRACE(E.Name);
    Fresh();
    Jobs().ShowReport = nullptr;  // the report goes to the editor
    // the Texts tab's "Home" had the focus last there
    Corvesta->ShowPage("TabEd");
    focused::Focus(Corvesta->EdTab().btHome);
    E.Prepare();
    if (HasFatalFailure()) return;
    const std::string from = Corvesta->ActivePageName();
    // idle on the job's tab: the focus on its tabs' bar
    focused::Focus(Corvesta->PageControl->tabBar());
    HoldNextJob();
    E.Press();
    ASSERT_TRUE(held_ && Jobs().Busy())
        << "the job did not start: " << (lines_.empty() ? "" : lines_.back()) << "\n"
        << mwtest::AllBoxes(*boxes);
    WaitHeld();
    // (a load that finds no file ends before its first step)
    if (!held_->Ended()) {
      ASSERT_EQ(Corvesta->ActivePageName(), from);
    }
    held_->SetPaused(false);
    Settle();
    EXPECT_EQ(Corvesta->ActivePageName(), E.Tab);
    if (E.LFIOSheet) {
      EXPECT_EQ(NameOf(Corvesta->FITSTab().pcFITSMaps->currentWidget()), "tsLFIO");
    }
    ASSERT_FALSE(lines_.empty());
    const std::string line = lines_.back();
    EXPECT_EQ(line.find("(результат - "_cp), std::string::npos) << line;
    EXPECT_EQ(line.find("(отчёт - "_cp), std::string::npos) << line;
    if (!E.Says.empty()) {
      std::string memo;
      for (const std::string& l : Ed->Memo->Lines()) memo += l + "\n";
      EXPECT_NE((line + memo).find(E.Says), std::string::npos) << line << "\n" << memo;
    }
    if (E.Report) {
      QWidget* memo = Corvesta->EdTab().MemoEd;
      EXPECT_EQ(QApplication::focusWidget(), memo) << NameOf(QApplication::focusWidget());
      // a Space types into the report, which stays
      auto unspaced = [] {
        std::string t;
        for (const std::string& l : Ed->Memo->Lines()) t += l + "\n";
        std::erase(t, ' ');
        return t;
      };
      const std::string before = unspaced();
      focused::KeyToWindow(Corvesta, Qt::Key_Space);
      EXPECT_EQ(unspaced(), before);
    }
  }
}

// A failed "Load LFIO" (no stage run before it) ends while the user types into a field of the
// FITS tab: its report goes to the editor unshown, and the panel's end line says so. On a
// 1366 x 768 screen the words that say where the report went stand within the panel's field,
// before the job's long error (the field's own font measures them).
TEST_F(JobEndPlace, TheEndLineSaysWhereTheReportWentWithinThePanel) {
  Jobs().ShowReport = nullptr;  // the report goes to the editor
  OpenFITS("2019_06");
  ClickSession(kJune);
  LFIOReg().ClearAll();
  mwtest::SizeForScreen(1366, 768);
  QWidget* field = Corvesta->FITSTab().ed_IX1;
  GoTo(field);
  if (HasFatalFailure()) return;
  focused::Click(field);
  focused::Keys(field, "1");
  ASSERT_TRUE(TQtJobRunner::TypingInFocus());
  Corvesta->FITSTab().pmYM_Load->trigger();
  Settle();
  ASSERT_EQ(Corvesta->ActivePageName(), "TabFITS");
  EXPECT_EQ(QApplication::focusWidget(), field);

  auto* strip = Corvesta->findChild<QtInfWidget*>();
  TInfField* um = App->Inf->FindFld("UM");
  ASSERT_TRUE(strip && um && um->Log);
  QApplication::processEvents();
  const std::string line = um->Log->StoredText();
  const std::string where = "(отчёт - на вкладке Texts)"_cp;
  const size_t at = line.find(where);
  ASSERT_NE(at, std::string::npos) << platform::QtStr(line).toStdString();
  EXPECT_NE(line.find(" не загружена!"_cp), std::string::npos) << line;
  platform::TCanvas& C = strip->Surface().Canvas();
  C.Font = App->Inf->Fonts[static_cast<size_t>(um->iFont)];
  const int room = strip->MessageRect().width();
  EXPECT_LE(Corvesta->width(), 1366);
  EXPECT_LE(C.TextWidth(line.substr(0, at + where.size())), room)
      << "in " << room << " px: " << platform::QtStr(line).toStdString();
  // (with CORVESTA_SHOTS set, the screen as it stands)
  if (const char* d = std::getenv("CORVESTA_SHOTS"))
    if (QScreen* s = QGuiApplication::primaryScreen(); s && (QTest::qWait(150), true))
      s->grabWindow(0).save(QString(d) + "/endline-1366.png");
}

}  // namespace

