// The program's start-up and shut-down on a copy of the bundled root: the documented order, the
// panel's test text and clock, the guard of a second initialisation, a failing initialisation
// that the program survives, the settings saved at close, and a picture of the whole window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "app/AppLinks.h"
#include "app/cvApp.h"
#include "app/cvDirs.h"
#include "app/cvEd.h"
#include "app/cvInf.h"
#include "app/cvTimeSup.h"
#include "app/qt/QtInfWidget.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvTunes.h"
#include "foundation/cvStrList.h"
#include "linedata/cvDM.h"
#include "linedata/cvMend.h"
#include "platform/FileErr.h"
#include "platform/qt/QtCanvas.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/FFiltr.h"
#include "mainwindow/MainLinks.h"
#include "mainwindow/Program.h"
#include "mainwindow/support/ProgramEnv.h"
#include "support/FocusedInput.h"
#include "synthesis/cvSynServices.h"

namespace {

using mwtest::ProgramTest;

std::string FieldText(const std::string& Code) {
  TInfField* F = App && App->Inf ? App->Inf->FindFld(Code) : nullptr;
  return F ? F->DisplayText() : std::string("<no field>");
}

TEST_F(ProgramTest, StartsInTheDocumentedOrder) {
  const std::vector<std::string> expected = {
      "units", "DM", "Corvesta", "FMap", "FFiltr",
      "Init:LVEMO", "Init:MainWindow", "Init:cvDirs", "Init:Ed", "Init:Inf", "Init:Bind",
      "Init:Ed.Init", "Init:MEND", "Init:ModelLists", "Init:TimeSup", "Init:EE",
      "App.Init", "FPict/FPicTool/FTAnalize/FCalc", "events", "show"};
  EXPECT_EQ(StartupLog(), expected);
  EXPECT_EQ(App->iGuard, TAppCase::GuardWord);
  EXPECT_EQ(App->sRoot, root->Root());
  ASSERT_NE(DM, nullptr);
  ASSERT_NE(MEND, nullptr);
  EXPECT_TRUE(MEND->Loaded());
  ASSERT_NE(Corvesta, nullptr);
  ASSERT_NE(FFiltr, nullptr);
  ASSERT_NE(cvDirs, nullptr);
  EXPECT_GT(cvDirs->Count(), 10);
  ASSERT_NE(Ed, nullptr);
  EXPECT_EQ(Ed->Memo, static_cast<platform::Memo*>(Corvesta->EdTab().MemoEd));
  ASSERT_NE(App->Inf, nullptr);
  EXPECT_EQ(Corvesta->InfStrip->Inf(), App->Inf);
  EXPECT_TRUE(Corvesta->isVisible());
  EXPECT_EQ(Corvesta->ActivePageName(), "TabEd");

  // The panel's test field, and the three standard timers, due at once.
  EXPECT_EQ(FieldText("EE"), "Проверка! 123"_cp);
  ASSERT_NE(TimeSup, nullptr);
  ASSERT_GE(TimeSup->Count, 3);
  EXPECT_EQ(TimeSup->Slot(1)->Name, "mousemove");
  EXPECT_EQ(TimeSup->Slot(2)->Name, "blink");
  EXPECT_EQ(TimeSup->Slot(3)->Name, "test");
  EXPECT_TRUE(Corvesta->MainTimer->isActive());
  // The main timer's ticks put the time of day into "TT".
  EXPECT_TRUE(QTest::qWaitFor(
      [] { return std::regex_match(FieldText("TT"), std::regex(R"(\d\d:\d\d:\d\d)")); }, 30000))
      << "no time of day in TT: " << FieldText("TT");

  // The sink follows the project's Common settings; its log lands in the project folder.
  EXPECT_TRUE(Sayer->qBoxes);
  EXPECT_TRUE(Corvesta->DebugTab().cbMesBox->Checked());
  EXPECT_TRUE(Corvesta->DebugTab().cbFile->Checked());
  EXPECT_TRUE(Sayer->qLog);
  EXPECT_EQ(Sayer->LogName, root->File("Projects/Demo/corvesta.log"));
  // The Data tab lists the data module's tables.
  EXPECT_GT(Corvesta->DBTab().ListDB->ItemCount(), 10);
  EXPECT_EQ(Corvesta->DBTab().ListDB->Item(0), "SOURCES");

  // The editor's panel codes are bound: "05" answers with its test box.
  TInfField* F = App->Inf->FindFld("05");
  ASSERT_NE(F, nullptr);
  ASSERT_TRUE(F->OnCmd);
  F->OnCmd(F);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Hellow WORLD! <")) << mwtest::AllBoxes(*boxes);
  for (const char* code : {"06", "Wd", "IR", "Cd", "RW", "eC", "tG", "sU", "sD", "tA", "jC", "cC",
                           "cB", "cL", "cR", "cs", "cT", "cP", "xI", "xE", "cN", "sX", "dG", "TG",
                           "xe", "xi"})
    EXPECT_TRUE(App->Inf->FindFld(code) && App->Inf->FindFld(code)->OnCmd) << code;
  EXPECT_TRUE(App->Inf->FindFld("eX")->OnEdit);
  EXPECT_TRUE(App->Inf->FindFld("eY")->OnEdit);
}

TEST_F(ProgramTest, ASecondInitialisationOnlyWarns) {
  const std::vector<std::string> before = StartupLog();
  TInf* inf = App->Inf;
  TcvEd* ed = Ed;
  Sayer->WarnOn();
  boxes->Clear();
  App->Init();
  EXPECT_EQ(StartupLog(), before);
  EXPECT_EQ(App->Inf, inf);
  EXPECT_EQ(Ed, ed);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "App.Init - повторное вхождение в процедуру"_cp))
      << mwtest::AllBoxes(*boxes);
}

TEST_F(ProgramTest, ClosingSavesTheFiveSetsWithOnlyTheirChanges) {
  const std::string rootIni = root->File("cvtunes.ini");
  const std::string projIni = root->File("Projects/Demo/cvtunes.ini");
  TStringList rootBefore, projBefore;
  rootBefore.LoadFromFile(rootIni);
  projBefore.LoadFromFile(projIni);
  App->TunCommon->Set("EdCurWord", "1");
  App->TunFITS->Set("LastScan", "S1");
  const QSize size = Corvesta->size();
  Corvesta->close();
  QApplication::processEvents();
  EXPECT_FALSE(Corvesta->isVisible());

  TStringList rootAfter, projAfter;
  rootAfter.LoadFromFile(rootIni);
  projAfter.LoadFromFile(projIni);
  // Sections and keys (comments and empty lines are not compared).
  auto entries = [](const TStringList& L) {
    std::vector<std::string> v;
    for (const auto& l : L.Lines())
      if (!l.empty() && l[0] != ';') v.push_back(l);
    return v;
  };
  auto added = [&](const TStringList& Before, const TStringList& After) {
    const std::vector<std::string> lines = entries(Before);
    std::multiset<std::string> b(lines.begin(), lines.end());
    std::vector<std::string> extra;
    for (const auto& l : entries(After)) {
      auto it = b.find(l);
      if (it != b.end())
        b.erase(it);
      else
        extra.push_back(l);
    }
    EXPECT_TRUE(b.empty()) << "a line was lost: " << *b.begin();
    return extra;
  };
  // (and the window's size, for the next start)
  EXPECT_EQ(added(projBefore, projAfter),
            (std::vector<std::string>{"EdCurWord=1", "MainW=" + std::to_string(size.width()),
                                      "MainH=" + std::to_string(size.height()), "MainMax=0"}));
  EXPECT_EQ(added(rootBefore, rootAfter), std::vector<std::string>{"LastScan=S1"});
  // Nothing was written into the source tree's root.
  EXPECT_FALSE(std::filesystem::exists(testsupport::SourceRoot() + "/data/Projects/Demo/corvesta.log"));
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "сообщает об ошибке"_cp)) << mwtest::AllBoxes(*boxes);
}

// A set that cannot be written does not keep the others from being saved; the failure is
// reported and the window closes all the same.
TEST_F(ProgramTest, ASetThatCannotBeSavedIsReportedAndTheOthersAreSaved) {
  const std::string projIni = root->File("Projects/Demo/cvtunes.ini");
  std::filesystem::remove(projIni);
  std::filesystem::create_directory(projIni);  // a folder in the file's place
  App->TunFITS->Set("LastScan", "S2");
  boxes->Clear();
  Corvesta->close();
  QApplication::processEvents();
  EXPECT_FALSE(Corvesta->isVisible());
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Система Corvesta сообщает об ошибке"_cp)) << mwtest::AllBoxes(*boxes);
  EXPECT_NE(testsupport::ReadFile(root->File("cvtunes.ini")).find("LastScan=S2"), std::string::npos);
}

TEST_F(ProgramTest, PictureOfTheWholeWindow) {
  const QSize want = QSize(1241, 756).expandedTo(Corvesta->minimumSize());
  Corvesta->resize(want);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Corvesta->size() == want; }, 30000))
      << "the window did not take its size";
  QApplication::sendPostedEvents();
  QApplication::processEvents();
  const QImage img = Corvesta->grab().toImage();
  ASSERT_FALSE(img.isNull());
  EXPECT_TRUE(img.save("mainwindow_window.png"));

  const QTabBar* bar = Corvesta->PageControl->tabBar();
  ASSERT_EQ(bar->count(), 18);
  const std::vector<std::string> captions = {"Texts", "Data", "Debug", "Start", "FITS", "Zeeman",
                                             "Graf", "GIF", "CORA", "Models", "VEMO", "Project",
                                             "Test", "CoPi", "Unno", "Dialog", "VARI", "Di"};
  for (int i = 0; i < 18; ++i) {
    EXPECT_EQ(bar->tabText(i).toStdString(), captions[static_cast<size_t>(i)]);
    EXPECT_TRUE(bar->tabRect(i).isValid());
    EXPECT_TRUE(img.rect().contains(bar->mapTo(Corvesta, bar->tabRect(i).center())));
  }
  // The panel's strip along the bottom shows something: more than its background colour.
  const QRect strip(Corvesta->InfStrip->mapTo(Corvesta, QPoint(0, 0)), Corvesta->InfStrip->size());
  ASSERT_GT(strip.height(), 8);
  EXPECT_GT(strip.bottom(), img.height() * 9 / 10);
  std::set<QRgb> colours;
  for (int y = strip.top(); y <= strip.bottom(); y += 2)
    for (int x = strip.left(); x < std::min(strip.right(), strip.left() + 600); x += 2)
      colours.insert(img.pixel(x, y));
  EXPECT_GT(colours.size(), 4u);
}

// A right-button release on the panel's strip opens the group menu 401 ms later; the clock
// stands still while it is open; an item shows or hides its group.
TEST_F(ProgramTest, RightReleaseOnTheStripOpensTheGroupMenu) {
  QWidget* strip = Corvesta->InfStrip;
  focused::Click(strip, Qt::RightButton, {}, QPoint(5, strip->height() / 2));
  EXPECT_EQ(TimeSup->Find("popup") > 0, true);
  EXPECT_FALSE(Corvesta->PopupMenuInf->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([] { return Corvesta->PopupMenuInf->isVisible(); }, 30000))
      << "the group menu did not open";
  EXPECT_FALSE(Corvesta->MainTimer->isActive());
  EXPECT_EQ(TimeSup->Find("popup"), 0);
  const auto actions = Corvesta->PopupMenuInf->actions();
  ASSERT_EQ(actions.size(), 1 + static_cast<int>(App->Inf->Groups.size()));
  EXPECT_EQ(actions[0]->objectName().toStdString(), "NDivider");
  // "Tests" starts hidden; its item shows it.
  int tests = -1;
  for (int i = 0; i < actions.size(); ++i)
    if (actions[i]->objectName() == "Tests") tests = i;
  ASSERT_GT(tests, 0);
  EXPECT_FALSE(actions[tests]->isChecked());
  actions[tests]->trigger();
  EXPECT_TRUE(App->Inf->FindGroup("Tests")->Shown);
  EXPECT_TRUE(actions[tests]->isChecked());
  Corvesta->PopupMenuInf->hide();
  QApplication::processEvents();
  EXPECT_TRUE(Corvesta->MainTimer->isActive());

  // A release outside the strip opens nothing.
  focused::Click(Corvesta, Qt::RightButton, {}, QPoint(1, 1));
  Wait(600);
  EXPECT_FALSE(Corvesta->PopupMenuInf->isVisible());
}

// What a tab's controls hold (not their places, which follow the sheet's first show).
std::string SheetState(const std::string& Page) {
  QWidget* sheet = qobject_cast<QWidget*>(Corvesta->Control(Page));
  return sheet ? mwtest::ControlsState(sheet, QPalette::Window) : "<no sheet>";
}

// The panel is held from its making to the window's first paint: the steps between draw
// nothing, the first paint draws it once, as a drawing of the whole panel does.
TEST_F(ProgramTest, ThePanelIsDrawnAtTheFirstPaint) {
  Restart();  // no event processed yet
  ASSERT_NE(App->Inf, nullptr);
  EXPECT_TRUE(App->Inf->Held);
  // the strip's first paint comes after the panel's drawing
  struct TFirst : QObject {
    int Paints = 0, Held = 0;
    bool eventFilter(QObject*, QEvent* E) override {
      if (E->type() == QEvent::Paint && Paints++ == 0) Held = App->Inf->Held ? 1 : 0;
      return false;
    }
  } first;
  Corvesta->InfStrip->installEventFilter(&first);
  QTRY_VERIFY_WITH_TIMEOUT(first.Paints > 0, 10000);
  Corvesta->InfStrip->removeEventFilter(&first);
  EXPECT_EQ(first.Held, 0);
  EXPECT_FALSE(App->Inf->Held);
  const QImage shown = platform::QtImageView(Corvesta->InfStrip->Surface()).copy();
  App->Inf->DrawAll();
  EXPECT_EQ(platform::QtImageView(Corvesta->InfStrip->Surface()), shown);
  // the fields have their places
  const TInfField* F = App->Inf->FindFld("EE");
  ASSERT_NE(F, nullptr);
  ASSERT_TRUE(F->Placed);
  const TRect R = App->Inf->FieldRect(F);
  EXPECT_EQ(App->Inf->FieldAt(R.Left + 1, R.Top + 1), F);
}

// The tabs the start-up does not reach are built right after the window's first paint; a way
// into one of them before then (a control by name, a page shown, a click on its tab) builds it
// first, and its controls show as on a sheet built at start. What the start-up and the resize
// leave for a tab (the query list, the picture colours, the view size, the rows per page, the
// picture's margins) reaches it whenever it is built.
TEST_F(ProgramTest, TabsLeftToAfterTheFirstPaintAreBuiltThenOrAtFirstUse) {
  auto built = [](const std::string& Page) {
    for (const auto& T : Corvesta->Tabs())
      if (T->PageName() == Page) return T->Built();
    return false;
  };
  // (the Texts tab is shown first)
  const std::vector<std::string> deferred = {
      "TabDB",   "TabStart", "TabFITS", "TabZee",  "TabGraf",   "TabGIF",  "TabCORA", "TabModels",
      "TabVEMO", "TabProj",  "TabTest", "TabCOPI", "TabUnno",   "TabDialog", "TabVARI", "TabDi",
      "TabDebug"};
  auto margins = [] {
    const TCorvesta& C = *Corvesta;
    return std::vector<int32_t>{C.iCORAdW, C.iCORAdH, C.iModdW, C.iModdH, C.iDialogdW, C.iDialogdH};
  };
  Restart();  // no event processed yet: nothing painted
  EXPECT_TRUE(built("TabEd"));
  for (const std::string& page : deferred) EXPECT_FALSE(built(page)) << page;
  EXPECT_TRUE(Corvesta->TabStart->findChildren<QWidget*>().isEmpty());
  EXPECT_TRUE(Corvesta->TabFITS->findChildren<QWidget*>().isEmpty());
  // a control looked up by name: every tab left is built
  EXPECT_NE(Corvesta->Control("edLamb1"), nullptr);
  EXPECT_TRUE(Corvesta->TabsBuilt());

  // the user's click on a tab not built: its form is made into the shown sheet and shows
  Restart();
  Corvesta->PageControl->setCurrentWidget(Corvesta->TabZee);
  EXPECT_TRUE(built("TabZee"));
  mwtest::WaitStartupEnd();
  EXPECT_TRUE(Corvesta->ZeeTab().btZeeTest->isVisible());
  EXPECT_TRUE(Corvesta->ZeeTab().edZeeInRow->isVisible());
  EXPECT_GT(Corvesta->ZeeTab().edZeeInRow->width(), 0);

  // left alone, the first paint builds them all, each bound to its handlers
  Restart();
  EXPECT_FALSE(Corvesta->TabsBuilt());
  mwtest::WaitStartupEnd();
  EXPECT_TRUE(Corvesta->BindProblems.empty());
  std::map<std::string, std::string> after;
  for (const std::string& page : deferred) after[page] = SheetState(page);
  const std::vector<int32_t> margins0 = margins();
  // what the start-up and the resize left for them is there
  TTabDB& db = Corvesta->DBTab();
  EXPECT_GT(db.ListDB->ItemCount(), 0);
  EXPECT_EQ(db.ListDB->ItemCount(), db.ListSFTunes->ItemCount());
  EXPECT_FALSE(Corvesta->COPITab().edView_PX->Text().empty());
  EXPECT_EQ(Corvesta->UnnoTab().lbngUNNOstrperpg->Caption(),
            IntStr(Corvesta->UnnoTab().Page.PageRows));
  for (int32_t m : margins0) EXPECT_GT(m, 0);
  EXPECT_EQ(Corvesta->iDialogdW, Corvesta->iCORAdW);  // both pictures fill their sheets' width
  EXPECT_EQ(Corvesta->CORATab().ImageCORA->width(), Corvesta->width() - Corvesta->iCORAdW);
  // the FITS tab's cut point ranges and a filter field's handler, the Unno tab's line centre
  // as the profile reports read it
  EXPECT_EQ(Corvesta->FITSTab().udXCut->maximum(), 2047);
  EXPECT_EQ(Corvesta->FITSTab().udYCut->maximum(), 1023);
  Corvesta->FITSTab().edFilt21->SetText("1 2");
  EXPECT_EQ(App->TunFITS->Get("Filt2_Val"), "1 2");
  Corvesta->UnnoTab().edLam0_for_Pu->SetText("6302.5");
  EXPECT_EQ(Synthesis().Lam0ForPu(), "6302.5");
  Corvesta->ShowPage("TabStart");
  QApplication::processEvents();
  EXPECT_TRUE(Corvesta->StartTab().edLamb1->isVisible());

  // each built at its first use before the paint holds the same once the start-up has ended
  for (const std::string& page : deferred) {
    Restart();
    ASSERT_NE(Corvesta->Tab(page), nullptr);
    EXPECT_TRUE(built(page)) << page;
    mwtest::WaitStartupEnd();
    EXPECT_EQ(SheetState(page), after[page]) << page;
    EXPECT_EQ(margins(), margins0) << page;
  }
}

// Without "INI\inf.ini" the initialisation fails at the panel: the failure is reported once the
// event loop runs, and the program goes on with its window.
class FailingStart : public ProgramTest {
 protected:
  void PrepareRoot(mwtest::TRootCopy& R) override {
    std::filesystem::remove(R.File("INI/inf.ini"));
  }
};

TEST_F(FailingStart, TheProgramSurvivesAFailingInitialisation) {
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return mwtest::BoxShown(*boxes, "Система Corvesta сообщает об ошибке:"_cp); }, 30000))
      << mwtest::AllBoxes(*boxes);
  ASSERT_NE(Corvesta, nullptr);
  EXPECT_TRUE(Corvesta->isVisible());
  EXPECT_TRUE(!App->Inf || !App->Inf->FindFld("EE"));
  EXPECT_EQ(StartupLog().back(), "show");
  // The steps after the failing one did not run.
  const auto& log = StartupLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "Init:Inf"), log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), "Init:Bind"), log.end());
  // The window still works: a search reports through its box.
  boxes->Clear();
  Corvesta->EdTab().edReply->SetText("nothing");
  focused::Click(Corvesta->EdTab().btEdSearcDn, Qt::LeftButton);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "шаблон <nothing> вниз по тексту не найден!"_cp))
      << mwtest::AllBoxes(*boxes);
}

}  // namespace

namespace {

// The project's option files are made from the root's templates at start, so that a calculation
// started from the window reads its switches, not a silent mask 0.
using mwtest::ProgramTest;

TEST_F(ProgramTest, StartMakesTheProjectsOptionFilesFromTheTemplates) {
  for (const char* name : {"CONT", "MOD", "PMOD1", "PMOD3", "RACH"}) {
    const std::string f = FindNoCase(App->sProjDir, std::string("OTL/") + name + ".otl");
    EXPECT_TRUE(platform::IsRegularFile(f)) << f;
  }
}

}  // namespace
