/*
 * Turns the program's state (profiles, vectors, database tables, maps, files) into plain text that
 * can be compared between two runs, and drives the main window's jobs so that one can be stopped
 * in mid-run. Each job kind pairs a preparation, the press that starts the job and a function that
 * reads its result. StartHeld builds a fresh program, prepares, arms the progress hook and
 * presses; the hook pauses the job at its first progress text. The tests share the held job and
 * the collected progress lines through the fixture. Settle is the counterpart, waiting until no
 * job, queued change or follow-up is left.
 */
#include "mainwindow/support/HeldJobs.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/AppLinks.h"
#include "app/cvApp.h"
#include "app/cvEd.h"
#include "app/qt/QtJobRunner.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "grid/qt/cvGxForm.h"
#include "linedata/cvDM.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/FFiltr.h"
#include "mainwindow/FTAnalize.h"
#include "mainwindow/JobGate.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabModels.h"
#include "mainwindow/TabProj.h"
#include "mainwindow/TabStart.h"
#include "mainwindow/TabUnno.h"
#include "mainwindow/TabVEMO.h"
#include "mainwindow/TabEd.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvLVemo.h"
#include "models/vectors/cvVemo.h"
#include "platform/Memo.h"
#include "plotting/qt/cvFCalc.h"
#include "plotting/qt/cvFMap.h"
#include "plotting/qt/cvFPicTool.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"
#include "scans/cvFIOut.h"
#include "scans/cvFitsCard.h"
#include "scans/cvLFIOut.h"
#include "scans/cvLFITS.h"
#include "scans/cvScanServices.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnno.h"
#include "support/FocusedInput.h"

namespace heldjob {

namespace fs = std::filesystem;

// Session names as the grid column GxFITS_DaTi shows them: SessionRow compares the whole cell text
// with them, so a change of format there makes the row search give -1.
const char* const kJune = "20190622_164505";
const char* const kJuly = "20190703_081000";

// ---------------------------------------------------------------- results as text

std::string Num(double V) {
  // Seventeen significant digits tell any two different doubles apart, so equal texts mean equal
  // values and not merely values that round alike.
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", V);
  return b;
}

static std::string Nums(const TARe& A) {
  std::string s;
  for (double v : A) s += Num(v) + " ";
  return s;
}

// The profile list: every profile's keys, arrays and measured values.
std::string Profiles() {
  // Profiles stay in list order, unlike the sorted vectors and maps, so a job that leaves the same
  // profiles in another order gives a different text.
  std::string s;
  if (!LUNNO) return "(no list)\n";
  for (int32_t i = 0; i < LUNNO->Count(); ++i) {
    const TUNNO& U = *LUNNO->Items(i);
    s += "profile " + U.QUEST + "." + IntStr(U.IQ) + " KV" + IntStr(U.KVARI) + " " + U.sULin +
         " NDL " + IntStr(U.NDL) + " LAMB " + Num(U.LAMB) + " CONT " + Num(U.CONT) + "\n";
    s += "  L " + Nums(U.UL) + "\n  I " + Nums(U.UI) + "\n  Q " + Nums(U.UQ) + "\n  U " +
         Nums(U.UU) + "\n  V " + Nums(U.UV) + "\n";
    // A plus or minus after a field strength is its found flag: 1500 found with CogV 0.25 reads
    // "1500+ 0.25". CogBFound and CogV are read by CogB's index, so they must be at least as long
    // as CogB.
    s += "  B ";
    for (size_t k = 0; k < U.CogB.size(); ++k)
      s += Num(U.CogB[k]) + (U.CogBFound[k] ? "+ " : "- ") + Num(U.CogV[k]) + " ";
    s += Num(U.B06) + (U.B06Found ? "+ " : "- ") + Num(U.B94) + (U.B94Found ? "+ " : "- ") +
         Num(U.CoreB) + (U.CoreBFound ? "+" : "-") + "\n";
  }
  return s;
}

// The keeper's vectors (by their keys) with their values.
std::string Vectors() {
  std::vector<std::string> v;
  for (int32_t i = 0; i < Keeper().Count(); ++i) {
    const TVEMO* e = Keeper().Items(i);
    if (!e) continue;
    v.push_back("vector " + e->sId + " N " + IntStr(e->N) + (e->IsFilled() ? " filled " : " ") +
                Nums(e->A));
  }
  // Sorted, so that the order in which vectors entered the keeper does not count as a difference;
  // only keys, lengths, filled marks and values do.
  std::sort(v.begin(), v.end());
  std::string s;
  for (const std::string& l : v) s += l + "\n";
  return s;
}

// A table of the database, every record's fields in the table's order.
std::string Table(const std::string& Name) {
  std::string s;
  // A table object of its own, so that the position and the open state of the data module's table
  // objects are not touched by the reading.
  TcvTable t(&DM->ADOConnection, Name);
  t.Open();
  for (t.First(); !t.Eof(); t.Next()) {
    s += Name + ":";
    for (int f = 0; f < t.FieldCount(); ++f) s += " " + t.Fields(f).AsString();
    s += "\n";
  }
  t.Close();
  return s;
}

// The maps of the map registry: session, name, size and values.
std::string Maps() {
  std::vector<std::string> v;
  TLFIOut& R = LFIOReg();
  for (int32_t i = 0; i < R.Count(); ++i) {
    TFIOut* m = R.Item(i);
    if (!m) continue;
    std::string s = "map " + m->DTKey() + " " + m->Name + " " + IntStr(m->nX) + "x" + IntStr(m->nY);
    // A map that cannot be loaded still leaves its line with key, name and size, so a lost content
    // shows up as a line without values instead of vanishing.
    if (m->EnsureLoaded())
      for (int x = 0; x < m->nX; ++x)
        for (int y = 0; y < m->nY; ++y) s += " " + Num(m->aData[x][y]);
    v.push_back(s);
  }
  std::sort(v.begin(), v.end());
  std::string s;
  for (const std::string& l : v) s += l + "\n";
  return s;
}

// A FITS file's main header and its size (the times of writing left out: the cards DATE...,
// CRE_TIME and the comment of SIMPLE).
std::string FitsFile(const std::string& File) {
  // A missing file becomes a text of its own and not a failure here, so the comparison of two
  // results reports it.
  if (!fs::exists(File)) return "(no file " + fs::path(File).filename().string() + ")\n";
  std::string s = fs::path(File).filename().string() + " " +
                  std::to_string(fs::file_size(File)) + " bytes\n";
  TStringList l;
  int32_t n = 0;
  GetFITSHead(File, 0, n, &l);
  for (int i = 0; i < l.Count(); ++i) {
    const std::string key = CardLookupKey(l[i]);
    if (key.rfind("DATE", 0) == 0 || key == "CRE_TIME") continue;
    // In a FITS card the fixed-format logical value ends at column 30 and the comment follows, so
    // the first 30 characters keep the value of SIMPLE and drop its comment.
    s += "  " + (key == "SIMPLE" ? l[i].substr(0, 30) : l[i]) + "\n";
  }
  return s;
}

// The text files under Dir (relative names and contents), as the job left them.
std::string TextFiles(const std::string& Dir, const std::string& Ext) {
  std::vector<std::string> v;
  if (!fs::exists(Dir)) return "";
  for (const auto& e : fs::recursive_directory_iterator(Dir)) {
    if (!e.is_regular_file() || e.path().extension() != Ext) continue;
    // Read as binary, so line ends are compared byte for byte as the job wrote them.
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream b;
    b << in.rdbuf();
    v.push_back("file " + fs::relative(e.path(), Dir).string() + "\n" + b.str());
  }
  // The directory iterator promises no order; sorting by the relative name that opens each entry
  // makes two runs comparable.
  std::sort(v.begin(), v.end());
  std::string s;
  for (const std::string& f : v) s += f + "\n";
  return s;
}

// The lines where two results part (at most a few), for the failure's text.
std::string Parting(const std::string& A, const std::string& B) {
  std::istringstream a(A), b(B);
  std::string la, lb, out;
  int n = 0, shown = 0;
  while (shown < 6) {
    const bool ga = static_cast<bool>(std::getline(a, la));
    const bool gb = static_cast<bool>(std::getline(b, lb));
    if (!ga && !gb) break;
    ++n;
    // Both flags are needed: after the end of a text its line variable is empty, and without them
    // an ended text would pass as equal to an empty line in the other.
    if (ga && gb && la == lb) continue;
    out += "line " + std::to_string(n) + ":\n  clean: " + (ga ? la.substr(0, 300) : "(none)") +
           "\n  swept: " + (gb ? lb.substr(0, 300) : "(none)") + "\n";
    ++shown;
  }
  return out;
}

// ---------------------------------------------------------------- the held job

void HeldJobTest::SetUp() {
  ProgramTest::SetUp();
  dialogs_ = std::make_unique<platform::ScriptedDialogs>();
}

// The progress hook captures this fixture, so it is taken off before the base class takes the
// program down; the scripted dialogs go before the program too, in the reverse order of SetUp.
void HeldJobTest::TearDown() {
  if (Corvesta) Jobs().ShowProgress = nullptr;
  dialogs_.reset();
  ProgramTest::TearDown();
}

TQtJobRunner& HeldJobTest::Jobs() { return Corvesta->Jobs; }

// Looks at the active runner as well as the main window's own, since a job may run under another
// runner.
bool HeldJobTest::JobRuns() { return Corvesta->Jobs.Busy() || TQtJobRunner::Active() != nullptr; }

// Replaces the whole program within one test, so nothing of an earlier job remains. Corvesta must
// exist on entry, because Jobs() reaches through it, and pointers to its tabs or grids taken
// before the call must not be used after it.
void HeldJobTest::Fresh() {
  Jobs().ShowProgress = nullptr;
  dialogs_.reset();
  ProgramTest::TearDown();
  ProgramTest::SetUp();
  dialogs_ = std::make_unique<platform::ScriptedDialogs>();
}

void HeldJobTest::Settle() {
  QElapsedTimer t;
  t.start();
  // (idle three looks in a row, the last one after the program's queued work: a job that a
  // kept change starts a little after the last one's end is waited for too, and so are the kept
  // changes and the put-back of what was typed)
  int idle = 0;
  // With 20 ms between looks, a quiet program leaves after about 40 ms: idle counts 1, 2, 3. A job
  // or a pending change seen at any look sets the count back to 0. The limit of two minutes is
  // tested between looks only, not inside Wait().
  while (t.elapsed() < 120000) {
    if (JobRuns()) {
      idle = 0;
      Jobs().Wait();
    } else if (jobgate::Pending()) {
      idle = 0;
    } else if (++idle >= 3) {
      break;
    }
    // Runs the event loop, not just a sleep: queued work of the window's thread gets done here and
    // may start the next job.
    QTest::qWait(20);
  }
  const TQtJobRunner* a = TQtJobRunner::Active();
  const TJob* j = a && a->Current() ? a->Current() : Jobs().Current();
  ASSERT_FALSE(JobRuns()) << "a job still runs after two minutes: " << (j ? j->Name() : "?")
                          << (j && j->Paused() ? " (paused)" : "");
}

// Pauses only the first job that reports progress after this call; once held_ is set, later jobs
// run freely and only add their texts to lines_. The shared pointer keeps the job object readable
// after the runner has let go of it.
void HeldJobTest::HoldNextJob() {
  held_.reset();
  lines_.clear();
  Jobs().ShowProgress = [this](const std::string& T) {
    lines_.push_back(T);
    if (!held_ && Jobs().Current()) {
      held_ = Jobs().CurrentShared();
      held_->SetPaused(true);
    }
  };
}

void HeldJobTest::StartHeld(const TJobKind& K) {
  Fresh();
  K.Prepare();
  // A failed ASSERT inside Prepare leaves only that lambda, so the failure has to be asked for
  // here before the press.
  if (HasFatalFailure()) return;
  // Armed after Prepare on purpose: several preparations run jobs of their own and wait for them
  // in Settle, and the hook would pause one of those instead of the job under test.
  HoldNextJob();
  K.Press();
  ASSERT_TRUE(held_ && Jobs().Busy()) << K.Name << ": the job did not start\n"
                                      << mwtest::AllBoxes(*boxes);
  WaitHeld();
}

// Returns when the held job has ended, stands paused before a step on the window's thread, or has
// reported some progress, whichever comes first. The progress test serves jobs that work off that
// thread, which may still be starting when the press returns.
void HeldJobTest::WaitHeld() {
  ASSERT_TRUE(held_);
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 60000 && !held_->Ended()) {
    // (a job of steps on the window's thread waits before its next step)
    if (const TQtJobRunner* a = TQtJobRunner::Active();
        a && a->Current() == held_.get() && a->RunsSteps() && held_->Paused())
      break;
    const TJobProgress p = held_->LastProgress();
    if (p.Total != 0 || p.Done != 0 || !p.Text.empty()) break;
    QTest::qWait(5);
  }
  QTest::qWait(20);
}

// Looks for a line that begins with the busy message among the texts gathered since HoldNextJob;
// without that hook nothing is collected.
bool HeldJobTest::SaidBusy() const {
  for (const std::string& l : lines_)
    if (l.rfind("Идёт расчёт "_cp, 0) == 0) return true;
  return false;
}

void HeldJobTest::ChooseQuest(const std::string& Quest) {
  TTabProj& P = Corvesta->ProjTab();
  Corvesta->ShowPage("TabProj");
  int i = 0;
  while (i < P.cbQuestName->ItemCount() && P.cbQuestName->Item(i) != Quest) ++i;
  ASSERT_LT(i, P.cbQuestName->ItemCount()) << Quest;
  P.cbQuestName->SetItemIndex(i);
  // Qt sends activated for a user's choice and not for an index set by code, so the signal is
  // emitted by hand to run the tab's handler.
  emit P.cbQuestName->activated(i);
  QApplication::processEvents();
}

void HeldJobTest::NoReports() {
  Jobs().ShowReport = [](const std::string&, const std::vector<std::string>&) {};
}

void HeldJobTest::OpenFITS(const std::string& Choice) {
  Corvesta->resize(1600, 900);
  Corvesta->ShowPage("TabFITS");
  QApplication::processEvents();
  TTabFITS& T = Corvesta->FITSTab();
  T.edFITSpath->SetText(root->File("FITS"));
  QApplication::processEvents();
  ASSERT_TRUE(mwtest::ChooseMonth(Choice)) << Choice;
  Settle();
}

// Gives -1 when the session is not listed, which is the case until its month has been opened with
// OpenFITS.
int HeldJobTest::SessionRow(const std::string& Session) {
  TCvGrid* g = Corvesta->FITSTab().ngFITS_YM;
  const int c = g->ColumnByName("GxFITS_DaTi")->Index();
  for (int r = 0; r < g->RowCount(); ++r)
    if (g->CellAt(c, r)->GetAsText() == Session) return r;
  return -1;
}

// Calls the tab's click handler directly with only column and row filled in; no mouse event is
// sent, so the cell need not be scrolled into view.
void HeldJobTest::ClickSession(const std::string& Session) {
  TTabFITS& T = Corvesta->FITSTab();
  platform::TFormEventArgs e;
  e.Col = T.ngFITS_YM->ColumnByName("GxFITS_DaTi")->Index();
  e.Row = SessionRow(Session);
  ASSERT_GE(e.Row, 0) << Session;
  T.ngFITS_YMCellClick(e);
  QApplication::processEvents();
}

// Runs the stage to its end, so the result file and its maps are there for whatever follows. The
// month must be open before the session can be clicked.
void HeldJobTest::RunCont() {
  TTabFITS& T = Corvesta->FITSTab();
  OpenFITS("2019_06");
  ClickSession(kJune);
  T.cbFITSrunCase->SetText("CONT");
  T.btRunFOs->Click();
  Settle();
}

// Column must match Text exactly while KeyCol need only contain Part: "T" with "HSRA" finds the
// temperature row of that model and not the T of another one. The first match wins; -1 means none.
int HeldJobTest::RowWith(TCvGrid* G, const char* Column, const std::string& Text,
                         const char* KeyCol, const std::string& Part) {
  const int c = G->ColumnByName(Column)->Index(), k = G->ColumnByName(KeyCol)->Index();
  for (int r = 0; r < G->RowCount(); ++r)
    if (G->CellAt(c, r)->GetAsText() == Text &&
        G->CellAt(k, r)->GetAsText().find(Part) != std::string::npos)
      return r;
  return -1;
}

namespace {
// A cell of Column clicked as the user does.
void ClickCell(TCvGrid* G, const char* Column, int Row) {
  const int c = G->ColumnByName(Column)->Index();
  // The row is brought into view first, because the click goes to the middle of the cell's
  // rectangle in the viewport and would miss a row scrolled out of sight.
  G->ScrollRowIntoView(Row);
  QApplication::processEvents();
  const TGxRect rc = G->GetCellRect(c, Row);
  focused::Click(G->viewport(), Qt::LeftButton, {},
                 QPoint((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2));
  QApplication::processEvents();
}
}  // namespace

// The order matters: the map window needs the maps that stage CONT made and the load took in, the
// picture and temperature windows need the HSRA vectors in the keeper, and the picture tool is
// opened from the picture window's own menu action.
void HeldJobTest::OpenEveryWindow() {
  NoReports();
  TTabFITS& F = Corvesta->FITSTab();
  RunCont();
  // An ASSERT that fails in a called method returns from that method only, so the failure is
  // checked here before going on.
  if (::testing::Test::HasFatalFailure()) return;
  F.pmYM_Load->trigger();
  Settle();
  ASSERT_TRUE(mwtest::ShowMap("CONT")) << mwtest::AllBoxes(*boxes);
  ASSERT_TRUE(FMap && FMap->isVisible()) << "the map window did not open";

  Corvesta->ShowPage("TabModels");
  Settle();
  Corvesta->ModelsTab().cbModNam->SetText("HSRA");
  Click(Corvesta->ModelsTab().btVeMoLoad);
  Settle();
  Corvesta->ShowPage("TabVEMO");
  QApplication::processEvents();
  TTabVEMO& V = Corvesta->VEMOTab();
  const int t = RowWith(V.ngVEMO, "GxVEMOName", "T", "GxVEMOsId", "HSRA");
  ASSERT_GE(t, 0) << mwtest::AllBoxes(*boxes);
  ClickCell(V.ngVEMO, "GxVEMOName", t);
  Click(V.btPicVEMO);
  ASSERT_TRUE(FPict && FPict->isVisible()) << "the picture window did not open\n"
                                           << mwtest::AllBoxes(*boxes);
  ClickCell(V.ngVEMO, "GxVEMOName", t);
  Click(V.btTAnalize);
  ASSERT_TRUE(FTAnalize && FTAnalize->isVisible()) << "the temperature window did not open\n"
                                                   << mwtest::AllBoxes(*boxes);
  QAction* tools = FPict->Item("MShowTools");
  ASSERT_TRUE(tools);
  tools->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(FPicTool && FPicTool->isVisible()) << "the picture tool did not open";

  Corvesta->ShowPage("TabEd");
  QApplication::processEvents();
  Click(Corvesta->EdTab().btShowCalculator);
  ASSERT_TRUE(FCalc && FCalc->isVisible()) << "the calculator did not open";
  Click(Corvesta->EdTab().btFilt);
  ASSERT_TRUE(FFiltr && FFiltr->isVisible()) << "the filters did not open";
  Settle();
}

std::string HeldJobTest::OwnFile() const {
  return root->File("FITS/2019_06/20190622_1645/20190622_1645.fits");
}

// Only builds the list; nothing runs until Prepare, Press or the result function is called. The
// lambdas capture this fixture and must not be used after it is gone.
std::vector<TJobKind> HeldJobTest::Kinds() {
  std::vector<TJobKind> k;
  // a Project RUN of the demo quest "fe6302": its profiles, vectors and result files
  k.push_back({"Project RUN",
               [this] {
                 NoReports();
                 ChooseQuest("fe6302");
               },
               [this] { Click(Corvesta->ProjTab().btRUN); },
               [this] {
                 return Profiles() + Vectors() + TextFiles(root->File("Projects"), ".txt");
               }});
  // the Start tab's central depths of the range's lines (a run per line and model, then the
  // table written)
  k.push_back({"d0",
               [this] {
                 NoReports();
                 ASSERT_TRUE(DMReady());
                 DM->ADOConnection.Exec("DELETE FROM KurLines");
                 // Two lines lie inside the range 6300 to 6303 set below and the third, at 6400,
                 // outside it, so the table's text also shows whether the job kept to the range.
                 DM->ADOConnection.Exec(
                     "INSERT INTO KurLines (Id, LAMB, ELEM) VALUES ('8x000001', 6301.501, 2600), "
                     "('8x000002', 6302.494, 2600), ('8x9', 6400.0, 2600)");
                 Corvesta->ShowPage("TabStart");
                 TTabStart& S = Corvesta->StartTab();
                 S.edLamb1->SetText("6300");
                 S.edLamb2->SetText("6303");
               },
               [] { Corvesta->StartTab().btCalcD0KurLines->click(); },
               [] { return Table("KurLines") + Profiles(); }});
  // the FITS tab's stage CONT of the June session: its own file's cards
  k.push_back({"FITS stage CONT",
               [this] {
                 NoReports();
                 OpenFITS("2019_06");
                 ClickSession(kJune);
                 Corvesta->FITSTab().cbFITSrunCase->SetText("CONT");
               },
               [] { Corvesta->FITSTab().btRunFOs->Click(); },
               [this] { return FitsFile(OwnFile()); }});
  // "Load LFIO" of the June session after its stage CONT: the maps the registry takes
  k.push_back({"Load LFIO",
               [this] {
                 NoReports();
                 RunCont();
                 // RunCont may leave maps in the registry; emptying it makes sure that the maps
                 // read afterwards come from the load itself.
                 LFIOReg().ClearAll();
               },
               [] { Corvesta->FITSTab().pmYM_Load->trigger(); },
               [] { return Maps(); }});
  // the Models tab's "Load" of HSRA into the keeper
  k.push_back({"keeper load",
               [this] {
                 NoReports();
                 Corvesta->ShowPage("TabModels");
                 Settle();
                 Corvesta->ModelsTab().cbModNam->SetText("HSRA");
               },
               [] { Click(Corvesta->ModelsTab().btVeMoLoad); },
               [] { return Vectors(); }});
  // the Unno tab's "B" over the profiles of the demo quest "pair"
  k.push_back({"Unno B",
               [this] {
                 NoReports();
                 RunQuest("pair");
                 // Makes sure the job has the six profiles to work on; with an empty list two
                 // results would agree without showing anything.
                 ASSERT_EQ(LUNNO->Count(), 6) << mwtest::AllBoxes(*boxes);
                 Corvesta->ShowPage("TabUnno");
                 QApplication::processEvents();
               },
               [] { Click(Corvesta->UnnoTab().btUnno_COGiv); },
               [] { return Profiles(); }});
  // the Start tab's "Load VALD Line Short": 250 lines of the editor's text into the line table
  k.push_back({"Load VALD Line Short",
               [this] {
                 NoReports();
                 ASSERT_TRUE(DMReady());
                 ASSERT_NE(Ed, nullptr);
                 DM->ADOConnection.Exec("DELETE FROM Lines_");
                 std::vector<std::string> lines;
                 // The wavelengths run from 6000.4936 to 6249.4936 in steps of 1, so no two of the
                 // 250 lines are repeats of each other.
                 for (int i = 0; i < 250; ++i)
                   lines.push_back("'Fe 1', " + std::to_string(6000 + i) +
                                   ".4936, 3.6864, -1.131, 8.190,-5.670,-7.820, 2.500,'K07'");
                 Ed->Memo->SetLines(lines);
                 Corvesta->ShowPage("TabStart");
                 QApplication::processEvents();
               },
               [] { Corvesta->StartTab().btLoadLineVALDShort->click(); },
               [] { return Table("Lines_"); }});
  return k;
}

// The kind is returned as a copy, since the list lives only as long as the loop. An unknown name
// is recorded as a failure and gives an empty kind, which has nothing to prepare or press.
TJobKind HeldJobTest::Kind(const std::string& Name) {
  for (TJobKind& k : Kinds())
    if (k.Name == Name) return k;
  ADD_FAILURE() << "no job kind " << Name;
  return {};
}

}  // namespace heldjob
