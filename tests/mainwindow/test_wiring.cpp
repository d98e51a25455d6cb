// The program as `main` starts it, wired whole: every link has its provider, every control
// with a handler is shown inside its sheet and can be pressed, every bundled quest is listed
// and runs from the Project tab, a model-file error inside a run reaches the editor only after
// the job (no widget is touched from the worker), and closing the main window ends the program
// with the map window open.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <algorithm>
#include <chrono>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QRegion>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "app/AppLinks.h"
#include "app/cvApp.h"
#include "app/cvEd.h"
#include "app/cvInf.h"
#include "foundation/cvLink.h"
#include "foundation/cvLit.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/FormScale.h"
#include "mainwindow/TabModels.h"
#include "mainwindow/TabProj.h"
#include "mainwindow/support/ProgramEnv.h"
#include "plotting/qt/cvFMap.h"
#include "support/FocusedInput.h"
#include "synthesis/profiles/cvLUnno.h"

namespace {

using mwtest::ProgramTest;
namespace fs = std::filesystem;

// Qt's warnings while alive (a widget touched from a worker says "different thread").
class TQtWarnings {
 public:
  TQtWarnings() {
    Self() = this;
    previous_ = qInstallMessageHandler([](QtMsgType T, const QMessageLogContext&, const QString& M) {
      if (T == QtDebugMsg || T == QtInfoMsg) return;
      std::lock_guard<std::mutex> g(Self()->lock_);
      Self()->texts_.push_back(M.toStdString());
    });
  }
  ~TQtWarnings() {
    qInstallMessageHandler(previous_);
    Self() = nullptr;
  }
  std::string All() {
    std::lock_guard<std::mutex> g(lock_);
    std::string s;
    for (const std::string& t : texts_) s += t + "\n";
    return s;
  }

 private:
  static TQtWarnings*& Self() {
    static TQtWarnings* s = nullptr;
    return s;
  }
  QtMessageHandler previous_ = nullptr;
  std::mutex lock_;
  std::vector<std::string> texts_;
};

void Pick(platform::TComboBox* C, const std::string& Text) {
  int i = 0;
  while (i < C->ItemCount() && C->Item(i) != Text) ++i;
  ASSERT_LT(i, C->ItemCount()) << Text;
  C->SetItemIndex(i);
  emit C->activated(i);
  QApplication::processEvents();
}

// ---------------------------------------------------------------- links

TEST_F(ProgramTest, EveryLinkHasItsProviderOnceTheProgramHasStarted) {
  const std::vector<cvlink::TLinkState> all = cvlink::AllLinks();
  // the list is kept by the links themselves: the services', the window's and the tabs' links
  EXPECT_GT(all.size(), 80u);
  std::string missing;
  for (const cvlink::TLinkState& l : all)
    if (!l.Provided) missing += l.Name + "\n";
  EXPECT_EQ(missing, "");
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "функция пока недоступна"_cp)) << mwtest::AllBoxes(*boxes);
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "Связи без исполнителя"_cp)) << mwtest::AllBoxes(*boxes);
}

// ---------------------------------------------------------------- controls

// The page of every tab widget between W and the main window that holds W made current.
void Reveal(QWidget* W) {
  for (QWidget* c = W; c && c != Corvesta; c = c->parentWidget()) {
    QWidget* p = c->parentWidget();
    // a QTabWidget holds its pages in a stacked widget
    QTabWidget* tw = p && p->parentWidget() ? qobject_cast<QTabWidget*>(p->parentWidget()) : nullptr;
    if (tw && tw->indexOf(c) >= 0) tw->setCurrentWidget(c);
  }
  QApplication::processEvents();
}

TEST_F(ProgramTest, EveryControlWithAHandlerIsShownInsideItsSheetAndCanBePressed) {
  Corvesta->showNormal();
  // the size the program gives its window on a 1920 x 1080 screen (the offscreen screen is
  // smaller)
  const TFormScale at = ScaleFormToScreen(1920, 1080, 96, Corvesta->property("designWidth").toInt(),
                                          Corvesta->property("designHeight").toInt(),
                                          Corvesta->property("designFontHeight").toInt());
  Corvesta->resize(at.Width, at.Height);
  QApplication::processEvents();
  // panels the design keeps hidden until a control of their tab shows them
  const std::set<std::string> shownOnDemand = {
      "gb_Buttons",         // FITS: ">" (btSesWide) shows the column-group toggles
      "gbLUNNO_Filters",    // Unno: ">>" shows the filters panel
      "PanelSortFilt",      // Data: the sort and filter panel's switch
      "PanelEdNavigate",    // Texts: the editor companions chosen in cbEdCTRL
      "PanelEdTable"};
  std::string failures;
  std::set<std::string> seen;
  int checked = 0;
  for (const platform::TFormEvent& e : Corvesta->Events.Bindings()) {
    QWidget* w = qobject_cast<QWidget*>(Corvesta->Registry.Find(e.Control));
    if (!w || w == Corvesta || !seen.insert(e.Control).second) continue;
    if (qobject_cast<QMenu*>(w) || w->isWindow()) continue;
    // a sheet's own events (Show, Hide, Exit) are not pressed
    if (dynamic_cast<platform::TTabSheet*>(w)) continue;
    // hidden or disabled by the design itself
    if (w->isHidden() || !w->isEnabled()) continue;
    bool onDemand = false;
    for (QWidget* c = w->parentWidget(); c && c != Corvesta; c = c->parentWidget())
      onDemand = onDemand || shownOnDemand.count(c->objectName().toStdString()) > 0;
    if (onDemand) continue;
    Reveal(w);
    ++checked;
    if (!w->isVisible()) {
      std::string why;
      for (QWidget* c = w->parentWidget(); c && c != Corvesta; c = c->parentWidget())
        if (c->isHidden()) why = " (hidden " + c->objectName().toStdString() + ")";
      failures += std::string(e.Control) + ": not shown" + why + "\n";
      continue;
    }
    // the part of the control its parents leave on the screen holds its centre
    QRect seenPart = w->rect();
    for (QWidget* c = w; c->parentWidget() && c != Corvesta; c = c->parentWidget())
      seenPart = seenPart.intersected(c->parentWidget()->rect().translated(-w->mapTo(c->parentWidget(), QPoint(0, 0))));
    const QPoint centre(w->width() / 2, w->height() / 2);
    const bool inside = seenPart.contains(centre) && seenPart.height() >= w->height() / 2 &&
                        seenPart.width() >= std::min(w->width() / 2, 16);
    if (!inside)
      failures += std::string(e.Control) + ": outside its sheet (" +
                  std::to_string(seenPart.width()) + "x" + std::to_string(seenPart.height()) +
                  " of " + std::to_string(w->width()) + "x" + std::to_string(w->height()) +
                  " in a window of " + std::to_string(Corvesta->width()) + "x" +
                  std::to_string(Corvesta->height()) + ")\n";
  }
  EXPECT_GT(checked, 400);
  EXPECT_EQ(failures, "");
}

// Every handler the tabs register is fired by a control of the form: a handler that no control
// binds cannot be reached by the user. Left out: the sheets' own Hide and Exit events (each tab
// registers them; the shell binds those its pages use) and the handlers of a field and of a
// hidden button that the forms do not carry (edPictVal, "Gauss Cores").
TEST_F(ProgramTest, EveryHandlerIsBoundToAControl) {
  std::set<std::string> bound;
  for (const platform::TFormEvent& e : Corvesta->Events.Bindings()) bound.insert(e.Handler);
  const std::set<std::string> noControl = {"edPictValExit", "btGaussCalcClick"};
  std::string unbound;
  for (const std::string& n : Corvesta->Handlers.Names()) {
    if (bound.count(n) || noControl.count(n)) continue;
    const bool sheet = n.rfind("Tab", 0) == 0 && (n.size() > 4 && (n.substr(n.size() - 4) == "Hide" ||
                                                                   n.substr(n.size() - 4) == "Exit"));
    if (!sheet) unbound += n + "\n";
  }
  EXPECT_EQ(unbound, "");
}

// The FITS tab's level filters, graphs and statistics stand in the group "Operands".
TEST_F(ProgramTest, TheFITSTabsFiltersAndStatisticsStandInTheOperandsGroup) {
  QWidget* group = Corvesta->Registry.Widget("gbOperands");
  ASSERT_NE(group, nullptr);
  for (const char* n : {"cbFilt1", "edFilt11", "lbNFilt", "bt_FOGra", "bt_Hist", "bt_List", "bt_Cut",
                        "bt_Prof", "btMeanX", "btd2Circ", "memoCurFilt", "udFilt", "edFOFiltCur"}) {
    QWidget* w = Corvesta->Registry.Widget(n);
    ASSERT_NE(w, nullptr) << n;
    EXPECT_TRUE(group->isAncestorOf(w)) << n;
  }
  EXPECT_FALSE(Corvesta->Registry.Has("pnFITSMaps"));
}

// ---------------------------------------------------------------- quests

std::vector<std::string> BundledQuests() {
  std::vector<std::string> q;
  for (const auto& f : fs::directory_iterator(fs::path(testsupport::SourceRoot()) / "data/Projects/Demo/ONE"))
    if (f.path().extension() == ".DAT") q.push_back(f.path().stem().string());
  std::sort(q.begin(), q.end());
  return q;
}

TEST_F(ProgramTest, EveryBundledQuestIsListedOnTheProjectTab) {
  Corvesta->ShowPage("TabProj");
  std::vector<std::string> listed = Corvesta->ProjTab().cbQuestName->Items();
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, BundledQuests());
  EXPECT_EQ(BundledQuests().size(), 13u);
}

// Each bundled quest picked on the Project tab and RUN: the job ends done (the five-angle
// observations first, which "adjust" and "dia" read).
TEST_F(ProgramTest, EveryBundledQuestRunsFromTheProjectTab) {
  Corvesta->ShowPage("TabProj");
  TTabProj& T = Corvesta->ProjTab();
  std::vector<std::string> quests = BundledQuests();
  std::stable_partition(quests.begin(), quests.end(), [](const std::string& Q) { return Q == "sun69"; });
  std::string last;
  T.Jobs.ProgressInterval = std::chrono::milliseconds(0);
  T.Jobs.ShowProgress = [&](const std::string& S) { last = S; };
  for (const std::string& q : quests) {
    Pick(T.cbQuestName, q);
    ASSERT_EQ(App->sQuest, q);
    last.clear();
    Click(T.btRUN);
    T.Jobs.Wait();
    QApplication::processEvents();
    EXPECT_NE(last.find("выполнено"_cp), std::string::npos) << q << ": " << last << "\n"
                                                           << mwtest::AllBoxes(*boxes);
  }
  if (LUNNO) LUNNO->Clear();
}

// A quest name typed into the box, not picked from it, is the one RUN runs.
TEST_F(ProgramTest, ATypedQuestNameIsTheOneRun) {
  Corvesta->ShowPage("TabProj");
  TTabProj& T = Corvesta->ProjTab();
  Pick(T.cbQuestName, "ion");
  T.cbQuestName->SetText("fe6302");
  std::string last;
  T.Jobs.ProgressInterval = std::chrono::milliseconds(0);
  T.Jobs.ShowProgress = [&](const std::string& S) { last = S; };
  Click(T.btRUN);
  T.Jobs.Wait();
  EXPECT_EQ(App->sQuest, "fe6302");
  EXPECT_NE(last.find("RUN fe6302"), std::string::npos) << last;
  if (LUNNO) LUNNO->Clear();
}

// ---------------------------------------------------------------- a run's model-file error

class BrokenModel : public ProgramTest {
 protected:
  void PrepareRoot(mwtest::TRootCopy& R) override {
    const std::string f = R.File("MODS/HSRA.mel");
    std::ifstream in(f, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    // one temperature of the model spoilt
    const size_t p = text.find("9390.0");
    ASSERT_NE(p, std::string::npos);
    text.replace(p, 6, "93x90.0");
    std::ofstream(f, std::ios::binary) << text;
  }
};

TEST_F(BrokenModel, ARunThatMeetsANumberErrorFailsAndOpensTheFileAfterTheJob) {
  TQtWarnings warnings;
  Corvesta->ShowPage("TabProj");
  TTabProj& T = Corvesta->ProjTab();
  Pick(T.cbQuestName, "pair");
  std::vector<std::string> progress;
  T.Jobs.ProgressInterval = std::chrono::milliseconds(0);
  T.Jobs.ShowProgress = [&](const std::string& S) { progress.push_back(S); };
  Click(T.btRUN);
  T.Jobs.Wait();
  QApplication::processEvents();
  EXPECT_EQ(warnings.All(), "");
  ASSERT_FALSE(progress.empty());
  EXPECT_NE(progress.back().find("ошибка"_cp), std::string::npos) << progress.back();
  EXPECT_EQ(progress.back().find("выполнено"_cp), std::string::npos) << progress.back();
  // the editor shows the model file at the error, on the window's thread after the job
  ASSERT_TRUE(EdAssigned(Ed));
  auto* file = qobject_cast<QLineEdit*>(Corvesta->Registry.Widget("edFile"));
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->text().contains("HSRA.mel", Qt::CaseInsensitive)) << file->text().toStdString();
  if (LUNNO) LUNNO->Clear();
}

// The Models tab's load of the same model file is a job too: its error reaches the editor
// after the job, and the Texts tab's import of a malformed ".INP" table reports without a widget
// touched from its worker.
TEST_F(BrokenModel, OtherJobsOnMalformedInputTouchNoWidget) {
  TQtWarnings warnings;
  Corvesta->ShowPage("TabModels");
  TTabModels& M = Corvesta->ModelsTab();
  M.Jobs.Wait();
  QApplication::processEvents();
  M.cbModNam->SetText("HSRA");
  Click(M.btVeMoLoad);
  M.Jobs.Wait();
  QApplication::processEvents();
  auto* file = qobject_cast<QLineEdit*>(Corvesta->Registry.Widget("edFile"));
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->text().contains("HSRA.mel", Qt::CaseInsensitive)) << file->text().toStdString();
  const std::string inp = root->File("bad.inp");
  std::ofstream(inp) << "[CVCTRL]\nINPUTDATA\n#TABLE NoSuchTable\n\x01\x02 1 2 x\n";
  Corvesta->ShowPage("TabEd");
  Ed->Word = inp;
  Ed->Done = false;
  Corvesta->EdTab().OpenEdFile();
  Corvesta->Jobs.Wait();
  QApplication::processEvents();
  EXPECT_EQ(warnings.All(), "");
}

// ---------------------------------------------------------------- closing

TEST_F(ProgramTest, ClosingTheMainWindowEndsTheProgramWithTheMapWindowOpen) {
  ASSERT_NE(FMap, nullptr);
  FMap->show();
  QApplication::processEvents();
  Corvesta->close();
  QApplication::processEvents();
  // the application quits when its last shown window closes: none is left shown
  EXPECT_FALSE(FMap->isVisible());
  std::string shown;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) shown += w->objectName().toStdString() + " ";
  EXPECT_EQ(shown, "");
}

}  // namespace
