// Changes the user makes while a job runs, on controls whose meaning depends on the object their
// tab shows: each acts at the job's end on the object shown when the user made it, or is refused
// with words naming the control. Every such control of the tabs that show objects is declared
// with its owner (or declared to have none), the declarations taken against the program's own
// bound events.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/cvApp.h"
#include "app/cvEd.h"
#include "app/cvInf.h"
#include "app/cvTimeSup.h"
#include "app/qt/QtJobRunner.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/JobGate.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabGraf.h"
#include "mainwindow/TabModels.h"
#include "mainwindow/TabProj.h"
#include "mainwindow/TabUnno.h"
#include "mainwindow/TabVARI.h"
#include "mainwindow/support/HeldJobs.h"
#include "mainwindow/support/ProgramEnv.h"
#include "models/variator/cvLVari.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "platform/qt/FormControls.h"
#include "platform/qt/FormRegistry.h"
#include "plotting/cvPLOT.h"
#include "plotting/qt/cvFPicTool.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"
#include "scans/cvFIOut.h"
#include "scans/cvLFIOut.h"
#include "scans/cvR4Pict.h"
#include "support/FocusedInput.h"

namespace {

using namespace heldjob;

class KeptOwners : public HeldJobTest {
 protected:
  // The words the user saw since Mark about Control: a panel line or a box naming it.
  bool Said(const std::string& Control) const {
    for (size_t i = lineMark_; i < lines_.size(); ++i)
      if (lines_[i].find(Control) != std::string::npos) return true;
    for (size_t i = boxMark_; i < boxes->Shown().size(); ++i)
      if (boxes->Shown()[i].text.find(Control) != std::string::npos) return true;
    return false;
  }
  // Load LFIO's maps and the Graf tab's series drawn, the picture tool shown: its plotter, the
  // plot area shown and that area's three tile fields.
  struct TToolTiles {
    TPLOTTER* P = nullptr;
    std::string Area;
    QSpinBox* NX = nullptr;
    QSpinBox* NY = nullptr;
    QLineEdit* NT = nullptr;
  };
  // The Graf tab's series drawn, the picture and its tool shown.
  void ShowTheTool() {
    mwtest::GrafSeriesTables();
    Click(Corvesta->GrafTab().btNewGraf);
    Settle();
    ASSERT_TRUE(FPict && FPict->isVisible()) << mwtest::AllBoxes(*boxes);
    FPict->Item("MShowTools")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(FPicTool && FPicTool->isVisible());
  }
  void ShowToolTiles(TToolTiles& T) {
    Kind("Load LFIO").Prepare();
    if (HasFatalFailure()) return;
    ShowTheTool();
    if (HasFatalFailure()) return;
    T.P = FPicTool->Model.P;
    ASSERT_TRUE(T.P && T.P->ArrPlot());
    T.Area = T.P->ArrPlot()->sChain;
    T.NX = qobject_cast<QSpinBox*>(FPicTool->Control("edNX"));
    T.NY = qobject_cast<QSpinBox*>(FPicTool->Control("edNY"));
    T.NT = qobject_cast<QLineEdit*>(FPicTool->Control("edNT"));
    ASSERT_TRUE(T.NX && T.NY && T.NT);
  }
  // A value typed into a control as a user types it (the keys to the control with the focus, its
  // text selected first), the control left by Tab.
  static void TypeInto(QWidget* W, const char* Text) {
    focused::Key(W, Qt::Key_A, Qt::ControlModifier);
    focused::Keys(W, Text);
    focused::Key(W, Qt::Key_Tab);
  }
  // A map load started and held, the words marked at its end.
  void HoldALoad() {
    HoldNextJob();
    Kind("Load LFIO").Press();
    ASSERT_TRUE(held_ && Jobs().Busy()) << "the load did not start";
    WaitHeld();
    Jobs().AfterJob("mark", [this] { Mark(); });
  }
  void Mark() {
    lineMark_ = lines_.size();
    boxMark_ = boxes->Shown().size();
  }
  // The demo scan's CONT stage run, its session's maps loaded and CONT shown.
  void ContShown() {
    NoReports();
    RunCont();
    if (HasFatalFailure()) return;
    Corvesta->FITSTab().pmYM_Load->trigger();
    Settle();
    ASSERT_TRUE(mwtest::ShowMap("CONT")) << mwtest::AllBoxes(*boxes);
  }
  // A keeper load held running in the same program; the words after its end are marked.
  void KeeperLoadHeld() {
    Kind("keeper load").Prepare();
    HoldNextJob();
    Kind("keeper load").Press();
    ASSERT_TRUE(held_ && Jobs().Busy()) << "the load did not start";
    WaitHeld();
    // (the words after the job's end: the panel's announcement of the kept change is not one)
    Jobs().AfterJob("mark", [this] { Mark(); });
  }
  // "Lo Hi" typed over a range field's text and the field left by Tab; what was typed.
  static QString TypeRange(platform::TComboBox* Field, double Lo, double Hi) {
    focused::Focus(Field);
    Field->lineEdit()->selectAll();
    const QString typed = QString::fromStdString(ShortSt(5, Lo) + " " + ShortSt(5, Hi));
    focused::Keys(Field, typed);
    focused::Key(Field, Qt::Key_Tab);
    return typed;
  }
  // Whether A and B are Lo and Hi.
  static bool SameRange(double A, double B, double Lo, double Hi) {
    return std::fabs(A - Lo) < 1e-6 * (1 + std::fabs(Lo)) &&
           std::fabs(B - Hi) < 1e-6 * (1 + std::fabs(Hi));
  }
  size_t lineMark_ = 0, boxMark_ = 0;
};

int32_t StepOf(const std::string& Quest, int32_t Step) {
  TLVARI* L = VariCtx().LVARI;
  TVARIATOR* V = L ? L->GetIQuestVARI(Quest, Step) : nullptr;
  return V ? V->KIdx : -1;
}

// The VARI tab's step box typed into during a RUN of another quest while the tab still shows
// pair 1: at the end pair 1 has the step typed, or the change is refused with words naming the
// box; the RUN's variator never takes it.
TEST_F(KeptOwners, VariStepBoxTypedDuringARunOfAnotherQuest) {
  NoReports();
  RunQuest("pair");
  Corvesta->ShowPage("TabVARI");
  QApplication::processEvents();
  TTabVARI& V = Corvesta->VARITab();
  ASSERT_EQ(V.lbVARI_Name->Caption(), "pair 1");
  const int32_t pairBefore = StepOf("pair", 1);
  ASSERT_GT(pairBefore, 0);
  ChooseQuest("fe6302");
  HoldNextJob();
  Click(Corvesta->ProjTab().btRUN);
  ASSERT_TRUE(held_ && Jobs().Busy());
  WaitHeld();
  const int32_t runSteps = VariCtx().LVARI->CountQuest("fe6302") + 1;
  Jobs().AfterJob("mark", [this] { Mark(); });

  Corvesta->ShowPage("TabVARI");
  QApplication::processEvents();
  ASSERT_EQ(V.lbVARI_Name->Caption(), "pair 1") << "the tab was refilled during the job";
  auto* k = Corvesta->findChild<QSpinBox*>("edVARI_K");
  ASSERT_TRUE(k);
  const int32_t typed = pairBefore == 2 ? 3 : 2;
  focused::Focus(k->findChild<QLineEdit*>());
  k->findChild<QLineEdit*>()->selectAll();
  focused::Keys(k->findChild<QLineEdit*>(), QString::number(typed));
  ASSERT_EQ(k->value(), typed);

  held_->SetPaused(false);
  Settle();
  // (the box sets the step a little after the last key: waited for)
  ASSERT_TRUE(QTest::qWaitFor([] { return TimeSup->Find("variK") == 0; }, 20000));
  Settle();
  const int32_t runStep = StepOf("fe6302", runSteps);
  EXPECT_TRUE(StepOf("pair", 1) == typed || Said("edVARI_K"))
      << "pair 1: K=" << StepOf("pair", 1) << ", typed " << typed << ", and no word";
  EXPECT_NE(runStep, typed) << "the step typed for pair 1 went onto fe6302 " << runSteps;
  EXPECT_TRUE(StepOf("pair", 1) == pairBefore || StepOf("pair", 1) == typed);
  // the box reads the step of the variator beside it (a refused value is not left in it)
  const std::string shown = V.lbVARI_Name->Caption();
  const size_t sp = shown.rfind(' ');
  ASSERT_NE(sp, std::string::npos) << shown;
  EXPECT_EQ(k->value(), StepOf(shown.substr(0, sp), ValIntOr0(shown.substr(sp + 1))))
      << "beside " << shown << ", typed " << typed;
}

// The cut's first column typed into its edit and stepped with its up-down during a job, in either
// order: each change acts at the job's end in the user's order, so both show the later value and
// the cut starts there, as with no job (the earlier field is not put back over the later change).
TEST_F(KeptOwners, AnUpDownAndItsEditChangedDuringAJobEndOnTheLaterValue) {
  for (const bool editFirst : {true, false}) {
    SCOPED_TRACE(editFirst ? "the edit, then the up-down" : "the up-down, then the edit");
    StartHeld(Kind("keeper load"));
    if (HasFatalFailure()) return;
    TTabFITS& F = Corvesta->FITSTab();
    Corvesta->ShowPage("TabFITS");
    QApplication::processEvents();
    // the sheet the cut stands on shown, as the user reaches it
    for (QWidget* p = F.ed_IX1; p; p = p->parentWidget())
      if (auto* tw = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget()
                                                                 : nullptr);
          tw && tw->indexOf(p) >= 0)
        tw->setCurrentWidget(p);
    QApplication::processEvents();
    QLineEdit* edit = F.ed_IX1;
    platform::TUpDown* ud = F.udXCut;
    ASSERT_TRUE(edit->isVisible() && ud->isVisible());
    auto type = [edit] {
      focused::Focus(edit);
      edit->selectAll();
      focused::Keys(edit, "7");
    };
    auto step = [ud] {
      focused::Focus(ud);
      focused::Key(ud, Qt::Key_Up);
    };
    if (editFirst) {
      type();
      step();
    } else {
      step();
      type();
    }
    // (the up-down steps from what it showed: the edit's change waited for the job's end)
    const QString later = editFirst ? ud->text() : "7";
    ASSERT_NE(later, "0") << "the up-down took no key";
    held_->SetPaused(false);
    Settle();
    EXPECT_EQ(edit->text(), later);
    EXPECT_EQ(F.udXCut->text(), later);
    EXPECT_EQ(QString::number(F.CutX1), later);
  }
}

// A formula picked in "cbMaps" during a stage, then text typed at the end of the memo's first
// line: the pick's handler, kept for the job's end, would write that line over the typing. It is
// refused with words naming the list and the memo, and the memo keeps what the user typed. With
// no job the pick writes the line and the typing follows it.
TEST_F(KeptOwners, AKeptPickDoesNotWriteOverTextTypedAfterIt) {
  StartHeld(Kind("FITS stage CONT"));
  if (HasFatalFailure()) return;
  TTabFITS& T = Corvesta->FITSTab();
  auto* maps = Corvesta->findChild<QComboBox*>("cbMaps");
  auto* memo = Corvesta->findChild<QPlainTextEdit*>("memoFIOut");
  ASSERT_TRUE(maps && memo);
  const int w2 = maps->findText("W2QUV");
  ASSERT_GT(w2, maps->currentIndex());
  Jobs().AfterJob("mark", [this] { Mark(); });
  // the pick by the keys, on the list's sheet; then the memo's sheet and the typing
  auto pick = [&](int Index) {
    T.pcFITSMaps->setCurrentWidget(T.tsFOFiltr);
    QApplication::processEvents();
    ASSERT_TRUE(focused::Focus(maps));
    for (int i = maps->currentIndex(); i < Index; ++i) focused::Key(maps, Qt::Key_Down);
    ASSERT_EQ(maps->currentIndex(), Index);
  };
  auto type = [&](const char* Text) {
    T.pcFITSMaps->setCurrentWidget(T.tsPlusMap);
    QApplication::processEvents();
    ASSERT_TRUE(focused::Focus(memo));
    focused::Key(memo, Qt::Key_Home, Qt::ControlModifier);
    focused::Key(memo, Qt::Key_End);
    focused::Keys(memo, Text);
  };
  pick(w2);
  type(" MINE");
  const QString typed = memo->toPlainText();
  ASSERT_TRUE(typed.contains(" MINE"));

  held_->SetPaused(false);
  Settle();
  EXPECT_TRUE(QTest::qWaitFor([this] { return Said("memoFIOut"); }, 10000))
      << mwtest::AllBoxes(*boxes);
  EXPECT_TRUE(Said("cbMaps")) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(memo->toPlainText().toStdString(), typed.toStdString());

  // no job: the pick's line, then the typing after it
  pick(w2 + 1);
  const std::string line = memo->toPlainText().split('\n').first().toStdString();
  ASSERT_EQ(line.rfind(maps->itemText(w2 + 1).toStdString() + "=", 0), 0u) << line;
  type(" MINE");
  EXPECT_EQ(memo->toPlainText().split('\n').first().toStdString(), line + " MINE");
}

// The value of Key in the current combination of the variator Quest, Step ("": none).
std::string ValueOf(const std::string& Quest, int32_t Step, const std::string& Key) {
  TLVARI* L = VariCtx().LVARI;
  TVARIATOR* V = L ? L->GetIQuestVARI(Quest, Step) : nullptr;
  for (int32_t j = 1; V && j <= V->Count(); ++j)
    if (V->Rec(j)->Key == Key) return V->PeekJKS(j, V->KIdx);
  return "";
}

// The sheets a widget stands on shown, as the user reaches it.
void ShowSheetOf(QWidget* W) {
  for (QWidget* p = W; p; p = p->parentWidget())
    if (auto* tw = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget()
                                                               : nullptr);
        tw && tw->indexOf(p) >= 0)
      tw->setCurrentWidget(p);
  QApplication::processEvents();
}

// A map of the registry by the name the FITS tab gives it (nullptr: none).
TFIOut* MapNamed(const std::string& DisplayName) {
  TLFIOut* reg = LFIOOrNull();
  for (int32_t i = 0; reg && i < reg->Count(); ++i)
    if (TFIOut* m = reg->Item(i); FIOutAssigned(m) && m->DisplayName() == DisplayName) return m;
  return nullptr;
}

// During a job another map of the map list is clicked, then a pixel column typed into the FITS
// tab's "edFITSiX" (its change belongs to the map the tab shows while it is typed; the click,
// kept for the job's end, shows the other one first). At the end the map the change belonged
// to holds the column, or the change is refused with words naming the field; the other map,
// read from the registry, never takes it.
TEST_F(KeptOwners, APixelTypedForOneMapNeverLandsOnAnother) {
  ContShown();
  if (HasFatalFailure()) return;
  TTabFITS& F = Corvesta->FITSTab();
  ASSERT_TRUE(F.CurFIOut() && F.CurFIOut()->Name == "CONT");
  int other = -1;
  for (int r = 0; r < F.ngFIO->RowCount() && other < 0; ++r)
    if (mwtest::MapListCell("GxFIO_Name", r) != "CONT" && FIOutAssigned(F.FIOutOfRow(r)))
      other = r;
  ASSERT_GE(other, 0) << "one map in the list";
  const std::string cont = F.CurFIOut()->DisplayName(), next = F.FIOutOfRow(other)->DisplayName();
  const int32_t typed = MapNamed(cont)->ixFocus == 7 || MapNamed(next)->ixFocus == 7 ? 9 : 7;
  const int32_t nextBefore = MapNamed(next)->ixFocus;

  KeeperLoadHeld();
  if (HasFatalFailure()) return;
  Corvesta->ShowPage("TabFITS");
  QApplication::processEvents();
  ShowSheetOf(F.ngFIO);
  {
    TCvGrid* g = F.ngFIO;
    g->ScrollRowIntoView(other);
    QApplication::processEvents();
    const TGxRect c = g->GetCellRect(g->ColumnByName("GxFIO_Name")->Index(), other);
    focused::Click(g->viewport(), Qt::LeftButton, {},
                   QPoint((c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2));
  }
  ShowSheetOf(F.edFITSiX);
  ASSERT_TRUE(F.edFITSiX->isVisible());
  // (the map the change belongs to, in the program's words for the field)
  const platform::TPlaceOwner owner = platform::PlaceOwnerOf(F.edFITSiX);
  ASSERT_TRUE(owner);
  const std::string shown = owner().Words;
  const std::string mark = ", карта "_cp;
  ASSERT_NE(shown.find(mark), std::string::npos) << shown;
  const std::string typedFor = shown.substr(shown.find(mark) + mark.size());
  ASSERT_TRUE(typedFor == cont || typedFor == next) << typedFor;
  const std::string otherMap = typedFor == cont ? next : cont;
  const int32_t otherBefore = typedFor == cont ? nextBefore : MapNamed(cont)->ixFocus;
  focused::Focus(F.edFITSiX);
  F.edFITSiX->selectAll();
  focused::Keys(F.edFITSiX, QString::number(typed));
  ASSERT_EQ(F.edFITSiX->text(), QString::number(typed));

  held_->SetPaused(false);
  Settle();
  const TFIOut* own = MapNamed(typedFor);
  const TFIOut* another = MapNamed(otherMap);
  ASSERT_TRUE(own && another) << "a map left the registry";
  EXPECT_TRUE(own->ixFocus == typed || Said("edFITSiX"))
      << typedFor << " has the column " << own->ixFocus << ", " << typed << " typed, and no word";
  // (a map shown takes the tab's pixel, as with no job: only one not shown is read)
  if (F.CurFIOut() != another) {
    EXPECT_EQ(another->ixFocus, otherBefore)
        << typed << " typed for " << typedFor << " landed on " << otherMap;
  }
}

// A map's value range or histogram range typed during a job and left by Tab: at the job's end the
// map shown when it was typed is drawn over that range, as when typed with no job, or the change
// is refused with words naming the field.
TEST_F(KeptOwners, ARangeTypedForTheMapShownActsAtTheJobsEnd) {
  ContShown();
  if (HasFatalFailure()) return;
  TTabFITS& F = Corvesta->FITSTab();
  const std::string cont = F.CurFIOut()->DisplayName();
  struct TCase {
    platform::TComboBox* Field;
    std::string Name;
    double Lo, Hi;  // what is typed
    bool Hist;      // the histogram's fractions, else the values
  };
  const TR4Pict* p0 = MapNamed(cont)->Pict.get();
  ASSERT_TRUE(p0);
  const double lo = p0->VMin + 0.25 * (p0->VMax - p0->VMin), hi = p0->VMin + 0.75 * (p0->VMax - p0->VMin);
  for (const TCase& c : {TCase{F.cbMapMiMa, "cbMapMiMa", std::round(lo), std::round(hi), false},
                         TCase{F.cbHistMiMa, "cbHistMiMa", 0.02, 0.97, true}}) {
    SCOPED_TRACE(c.Name);
    KeeperLoadHeld();
    if (HasFatalFailure()) return;
    Corvesta->ShowPage("TabFITS");
    QApplication::processEvents();
    ShowSheetOf(c.Field);
    ASSERT_TRUE(c.Field->isVisible());
    const QString typed = TypeRange(c.Field, c.Lo, c.Hi);
    held_->SetPaused(false);
    Settle();
    const TFIOut* m = MapNamed(cont);
    ASSERT_TRUE(m && m->Pict);
    const double a = c.Hist ? m->Pict->PLow : m->Pict->LevLo, b = c.Hist ? m->Pict->PHigh : m->Pict->LevHi;
    EXPECT_TRUE(SameRange(a, b, c.Lo, c.Hi) || Said(c.Name))
        << cont << " is drawn over " << a << " " << b << ", " << typed.toStdString()
        << " typed, and no word";
  }
}

// The FITS tab's "ME" switch clicked during a job started from that tab: at the job's end the
// filter-set list holds the ME sets, as the click gives with no job, or the click is refused with
// words naming the switch.
TEST_F(KeptOwners, TheSetsSwitchClickedDuringAJobFillsItsListAtTheEnd) {
  Kind("Load LFIO").Prepare();
  if (HasFatalFailure()) return;
  Corvesta->ShowPage("TabFITS");
  Settle();
  TTabFITS& F = Corvesta->FITSTab();
  ASSERT_TRUE(App && App->TunFITS);
  // (a key the section's set names are read from: its first word the prefix, its second the set)
  App->TunFITS->Set("FiltME mine", "1");
  auto listed = [&F](const std::string& Set) {
    for (int i = 0; i < F.cb_FiltSet->ItemCount(); ++i)
      if (F.cb_FiltSet->Item(i) == Set) return true;
    return false;
  };
  ShowSheetOf(F.rbME);
  ASSERT_TRUE(F.rbCV->Checked());
  ASSERT_FALSE(listed("mine"));
  HoldALoad();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(F.rbME->isVisible());
  focused::Click(F.rbME, Qt::LeftButton, {}, F.rbME->rect().center());
  held_->SetPaused(false);
  Settle();
  EXPECT_TRUE((F.rbME->Checked() && listed("mine")) || Said("rbME"))
      << "ME ticked: " << F.rbME->Checked() << "; the list holds " << F.cb_FiltSet->ItemCount()
      << " sets, \"mine\" not among them, and no word";
}

// Limits typed into the FITS tab's sessions filter after the tab was shown during a job stay
// after its end, as with no job the tab's show comes first and the typing after it (the show
// fills the filter anew), or a word names the grid.
TEST_F(KeptOwners, LimitsTypedIntoTheSessionsFilterAfterItsTabIsShownStay) {
  NoReports();
  OpenFITS("2019_06");
  if (HasFatalFailure()) return;
  TTabFITS& F = Corvesta->FITSTab();
  TCvGrid* f = F.ngSesFilt;
  ASSERT_GT(f->RowCount(), 3);
  Kind("keeper load").Prepare();
  HoldNextJob();
  Kind("keeper load").Press();
  ASSERT_TRUE(held_ && Jobs().Busy()) << "the load did not start";
  WaitHeld();
  Jobs().AfterJob("mark", [this] { Mark(); });
  // the FITS tab shown by its tab, as the user reaches it, then "40" typed into a "from" cell
  for (QWidget* p = f; p; p = p->parentWidget())
    if (auto* s = dynamic_cast<platform::TTabSheet*>(p)) {
      platform::TPageControl* pages = s->PageControl();
      if (!pages || pages->currentWidget() == s) continue;
      QTabBar* bar = pages->tabBar();
      focused::Click(bar, Qt::LeftButton, {}, bar->tabRect(pages->indexOf(s)).center());
      QApplication::processEvents();
      ASSERT_EQ(pages->currentWidget(), s);
    }
  ASSERT_TRUE(f->isVisible());
  const int from = f->ColumnByName("GxValFrom")->Index(), row = 2;
  f->ScrollRowIntoView(row);
  QApplication::processEvents();
  const TGxRect c = f->GetCellRect(from, row);
  focused::Click(f->viewport(), Qt::LeftButton, {},
                 QPoint((c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2));
  QApplication::processEvents();
  TGxCustomEdit* ed = f->Editor();
  ASSERT_TRUE(ed && ed->isVisible());
  ed->selectAll();
  focused::Keys(ed, "40");
  focused::Key(ed, Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_EQ(f->CellAt(from, row)->GetAsText(), "40");
  held_->SetPaused(false);
  Settle();
  EXPECT_TRUE(f->CellAt(from, row)->GetAsText() == "40" || Said("ngSesFilt"))
      << "the cell shows \"" << f->CellAt(from, row)->GetAsText() << "\" and no word";
}

// A change whose handler starts a job at the held job's end (a year chosen: its sessions are
// filled by a job), then a map's range typed: the range waits for that job's end, as with no
// job it comes after it, and acts on the map or is refused with words naming the field; it never
// runs while the year's job does.
TEST_F(KeptOwners, ChangesAfterOneThatStartsAJobWaitForItsEnd) {
  ContShown();
  if (HasFatalFailure()) return;
  TTabFITS& F = Corvesta->FITSTab();
  const std::string cont = F.CurFIOut()->DisplayName();
  const TR4Pict* p0 = MapNamed(cont)->Pict.get();
  ASSERT_TRUE(p0);
  const double lo = std::round(p0->VMin + 0.3 * (p0->VMax - p0->VMin)),
               hi = std::round(p0->VMin + 0.7 * (p0->VMax - p0->VMin));
  // (a year or the whole archive: its sessions are filled by a job)
  int year = -1;
  for (int i = 0; i < F.cbFITS_YM->ItemCount() && year < 0; ++i)
    if (const std::string t = F.cbFITS_YM->Item(i);
        i != F.cbFITS_YM->ItemIndex() && (t.size() == 4 || t == "All"))
      year = i;
  ASSERT_GE(year, 0);
  KeeperLoadHeld();
  if (HasFatalFailure()) return;
  Corvesta->ShowPage("TabFITS");
  QApplication::processEvents();
  focused::Focus(F.cbFITS_YM);
  while (F.cbFITS_YM->ItemIndex() != year) {
    const int was = F.cbFITS_YM->ItemIndex();
    focused::Key(F.cbFITS_YM, was < year ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_NE(F.cbFITS_YM->ItemIndex(), was);
  }
  ShowSheetOf(F.cbMapMiMa);
  ASSERT_TRUE(F.cbMapMiMa->isVisible());
  const QString typed = TypeRange(F.cbMapMiMa, lo, hi);
  held_->SetPaused(false);
  Settle();
  EXPECT_FALSE(Jobs().Busy());
  const TFIOut* m = MapNamed(cont);
  ASSERT_TRUE(m && m->Pict);
  EXPECT_TRUE(SameRange(m->Pict->LevLo, m->Pict->LevHi, lo, hi) || Said("cbMapMiMa"))
      << cont << " is drawn over " << m->Pict->LevLo << " " << m->Pict->LevHi << ", "
      << typed.toStdString() << " typed, and no word";
}

// The Models tab's line list, filled from pair 1 (FE6301, FE6302), chosen during a RUN of demo,
// whose variator is the working one at the RUN's end (one line after a dimension of
// wavelengths): the choice steps pair 1 or is refused with words naming the list; demo's
// combination stays as a RUN without the choice leaves it.
TEST_F(KeptOwners, ModelsLineChosenDuringARunOfAnotherQuest) {
  auto pairThenDemo = [this](bool Hold) {
    NoReports();
    RunQuest("pair");
    Corvesta->ShowPage("TabModels");
    Settle();
    ChooseQuest("demo");
    if (Hold) HoldNextJob();
    Click(Corvesta->ProjTab().btRUN);
  };
  pairThenDemo(false);
  Settle();
  const TVARIATOR* D = VariCtx().VARI;
  ASSERT_TRUE(D && D->QUEST == "demo") << mwtest::AllBoxes(*boxes);
  const int32_t demoStep = D->IQ, demoK = D->KIdx;
  Fresh();
  pairThenDemo(true);
  ASSERT_TRUE(held_ && Jobs().Busy());
  WaitHeld();
  Jobs().AfterJob("mark", [this] { Mark(); });
  Corvesta->ShowPage("TabModels");
  QApplication::processEvents();
  auto* lines = Corvesta->findChild<QComboBox*>("cbVeLines");
  ASSERT_TRUE(lines && lines->isVisible());
  ASSERT_EQ(lines->count(), 2) << "the list does not show pair 1's lines";
  const bool up = lines->currentIndex() == 1;
  focused::Focus(lines);
  focused::Key(lines, up ? Qt::Key_Up : Qt::Key_Down);
  const std::string chosen = lines->currentText().toStdString();
  ASSERT_EQ(lines->currentIndex(), up ? 0 : 1) << "the list took no key";

  held_->SetPaused(false);
  Settle();
  EXPECT_EQ(StepOf("demo", demoStep), demoK) << "the line chosen for pair 1 stepped demo "
                                             << demoStep << "'s combination";
  EXPECT_TRUE(ValueOf("pair", 1, "#LIN") == chosen || Said("cbVeLines"))
      << "pair 1's line is " << ValueOf("pair", 1, "#LIN") << ", " << chosen
      << " chosen, and no word";
}

// The Models tab's line and cos theta lists over pair 1, the working variator (an editable list
// and one entry of cos theta), picked from their popups with no job and during a keeper load,
// where the keeper's refill at the job's end shows the variator's line again: the picks act at
// the job's end on what the user chose, and both lists show what the variator holds, as with no
// job.
TEST_F(KeptOwners, TwoListsOverOneVariatorShowWhatItHoldsAfterAJob) {
  // the list's other entry (its only one when it has one) picked from its popup by the keys
  auto pick = [](const char* Name) {
    auto* c = Corvesta->findChild<QComboBox*>(Name);
    ASSERT_TRUE(c && c->isVisible() && c->count() > 0) << Name;
    const int i = c->count() > 1 && c->currentIndex() == 0 ? 1 : 0;
    focused::Focus(c);
    focused::Key(c, Qt::Key_F4);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 10000))
        << Name << ": its list did not open";
    auto* v = QApplication::activePopupWidget()->findChild<QAbstractItemView*>();
    ASSERT_TRUE(v);
    while (v->currentIndex().row() != i)
      focused::Key(v, v->currentIndex().row() < i ? Qt::Key_Down : Qt::Key_Up);
    focused::Key(v, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 10000))
        << Name << ": its list stayed open";
    ASSERT_EQ(c->currentIndex(), i) << Name;
  };
  auto text = [](const char* Name) {
    return Corvesta->findChild<QComboBox*>(Name)->currentText().toStdString();
  };
  // what the lists show beside what pair 1 holds (a key it has not: the list's own entry)
  auto shown = [&] { return text("cbVeLines") + " " + text("cbVeCTETA"); };
  auto held = [&] {
    const std::string c = ValueOf("pair", 1, "#CTETA");
    return ValueOf("pair", 1, "#LIN") + " " + (c.empty() ? text("cbVeCTETA") : c);
  };
  std::string noJob;
  for (const bool job : {false, true}) {
    SCOPED_TRACE(job ? "during a keeper load" : "with no job");
    if (job) Fresh();
    NoReports();
    RunQuest("pair");
    Corvesta->ShowPage("TabModels");
    Settle();
    ASSERT_TRUE(VariCtx().VARI && VariCtx().VARI->QUEST == "pair");
    if (job) {
      Corvesta->ModelsTab().cbModNam->SetText("HSRA");
      HoldNextJob();
      Click(Corvesta->ModelsTab().btVeMoLoad);
      ASSERT_TRUE(held_ && Jobs().Busy());
      WaitHeld();
    }
    pick("cbVeLines");
    if (HasFatalFailure()) return;
    pick("cbVeCTETA");
    if (HasFatalFailure()) return;
    if (job) held_->SetPaused(false);
    Settle();
    std::string panel;
    for (const std::string& l : lines_) panel += "\n  " + l;
    EXPECT_EQ(shown(), held()) << "the lists show another combination than pair 1 holds\n"
                               << mwtest::AllBoxes(*boxes) << panel;
    if (!job) noJob = held();
    else EXPECT_EQ(held(), noJob);
  }
}

// Every control of the tabs that show objects whose change the gate keeps while a job runs is
// declared: with the object it belongs to (a shown object given by words, or a grid's row by its
// key), or as belonging to none. Declarations name controls that exist.
TEST_F(KeptOwners, EveryKeptControlOfTheObjectTabsIsDeclared) {
  mwtest::WaitStartupEnd();
  const std::set<std::string> sheets = {"TabVARI", "TabVEMO", "TabModels", "TabUnno", "TabFITS"};
  const auto& owned = jobgate::OwnedControls();
  const auto& free = jobgate::OwnerFreeControls();
  auto onSheet = [&](QObject* O) {
    for (QObject* p = O; p; p = p->parent())
      if (sheets.count(p->objectName().toStdString())) return true;
    return false;
  };
  int kept = 0;
  std::set<std::string> seen;
  for (platform::TEventSource* s : platform::EventSources()) {
    auto* d = dynamic_cast<platform::TFormDispatcher*>(s);
    if (!d || d->Window() != "Corvesta") continue;
    for (const platform::TGateEvent& e : d->GateEvents()) {
      if (jobgate::WhileAJobRuns(e) != jobgate::TWhile::Keep || !onSheet(e.Sender)) continue;
      ++kept;
      seen.insert(e.Control);
      const bool isOwned = owned.count(e.Control), isFree = free.count(e.Control);
      EXPECT_TRUE(isOwned != isFree) << e.Control << " (" << e.Handler << "): "
                                     << (isOwned ? "declared twice" : "not declared");
      if (!isOwned) continue;
      if (owned.at(e.Control).Shows)
        EXPECT_TRUE(platform::PlaceOwnerOf(e.Sender)) << e.Control << ": its owner is not found";
      else
        EXPECT_TRUE(dynamic_cast<TFormCvGrid*>(e.Sender))
            << e.Control << ": an owner by the row is a grid's";
    }
  }
  EXPECT_GT(kept, 30);
  for (const auto& [name, o] : owned)
    EXPECT_TRUE(seen.count(name)) << name << ": declared with an owner, but no such kept control";
  for (const auto& [name, why] : free)
    EXPECT_TRUE(seen.count(name)) << name << ": declared owner-free, but no such kept control";
}

// The picture tool's kept controls likewise: each belongs to the curve shown (its style, plot
// area or scale window), found for its widget, or to none.
TEST_F(KeptOwners, EveryKeptControlOfThePictureToolIsDeclared) {
  mwtest::WaitStartupEnd();
  ASSERT_TRUE(FPicTool);
  FPicTool->BuildWidgets();
  const auto& owned = TPicTool::Owned();
  const auto& free = TPicTool::OwnerFree();
  int kept = 0;
  std::set<std::string> seen;
  for (platform::TEventSource* s : platform::EventSources()) {
    const std::vector<platform::TGateEvent> events = s->GateEvents();
    for (const platform::TGateEvent& e : events) {
      if (e.Window != "PicTool" || jobgate::WhileAJobRuns(e) != jobgate::TWhile::Keep) continue;
      ++kept;
      seen.insert(e.Control);
      const bool isOwned = owned.count(e.Control), isFree = free.count(e.Control);
      EXPECT_TRUE(isOwned != isFree) << e.Control << ": " << (isOwned ? "declared twice" : "not declared");
      if (isOwned) {
        const platform::TPlaceOwner o = platform::PlaceOwnerOf(e.Sender);
        EXPECT_TRUE(o && !o().Id.empty()) << e.Control << ": its owner is not found";
      }
    }
  }
  EXPECT_GT(kept, 30);
  for (const auto& [name, o] : owned)
    EXPECT_TRUE(seen.count(name)) << name << ": declared with an owner, but no such kept control";
  for (const auto& [name, why] : free)
    EXPECT_TRUE(seen.count(name)) << name << ": declared owner-free, but no such kept control";
}

}  // namespace

namespace {

// Values typed and chosen while a job runs stay after its end, whatever refreshes follow it and
// whenever they come: the Unno tab's page box and the one-profile box, each refreshed again after
// the put-back (the tab's fill, its show, the profile box's refill), show what the user left, as
// they do when the same is typed with no job. (The page typed first: its kept change selects a
// row of the table, which writes the one-profile box before the pick is put back.)
TEST_F(KeptOwners, TypedValuesSurviveTheRefreshesAfterTheJob) {
  StartHeld(Kind("Unno B"));
  if (HasFatalFailure()) return;
  TTabUnno& U = Corvesta->UnnoTab();
  Corvesta->ShowPage("TabUnno");
  QApplication::processEvents();
  auto* page = Corvesta->findChild<QSpinBox*>("edngUNNOpage");
  auto* one = Corvesta->findChild<QComboBox*>("cbOneCont");
  ASSERT_TRUE(page && one && one->isVisible());
  ASSERT_GE(one->count(), 4);
  QLineEdit* pageEdit = page->findChild<QLineEdit*>();
  auto type = [&](const char* Text) {
    focused::Focus(pageEdit);
    pageEdit->selectAll();
    focused::Keys(pageEdit, Text);
  };
  type("2");
  focused::Focus(one);
  for (int i = 0; i < 3; ++i) focused::Key(one, Qt::Key_Down);
  const QString picked = one->currentText();
  ASSERT_NE(picked, "0") << "the box took no keys";
  const QString pageTyped = page->text();

  held_->SetPaused(false);
  Settle();
  EXPECT_TRUE(QTest::qWaitFor([&] { return one->currentText() == picked; }, 10000))
      << "the one-profile box after the job: " << one->currentText().toStdString();
  // refreshes after the put-back
  U.UnnoRefresh();
  U.CORAFillOneCont();
  Corvesta->ShowPage("TabVARI");
  QApplication::processEvents();
  Corvesta->ShowPage("TabUnno");
  QApplication::processEvents();
  Settle();
  const QString pageAfter = page->text();
  EXPECT_EQ(one->currentText(), picked) << "the one-profile box after the refreshes";
  // the same typed with no job
  type("2");
  QApplication::processEvents();
  Settle();
  EXPECT_EQ(pageAfter, page->text()) << "the page box after the refreshes, typed " << pageTyped.toStdString();
}

// A curve's dash gap typed, then a style typed with Enter into the picture tool's style list,
// during a keeper load: at the job's end the gap's change adds its style to the list first, and
// the style typed still acts on the curve as with no job (its entry taken by its text then, not by
// the place it had in the list when Enter was pressed).
TEST_F(KeptOwners, AStyleEnteredDuringAJobActsAfterTheCurvesOtherChanges) {
  NoReports();
  ShowTheTool();
  if (HasFatalFailure()) return;
  TPLOTTER* P = FPicTool->Model.P;
  ASSERT_TRUE(P && P->CurPict());
  auto* gap = qobject_cast<QLineEdit*>(FPicTool->Control("edDashGap"));
  auto* style = qobject_cast<QComboBox*>(FPicTool->Control("edLineStyle"));
  ASSERT_TRUE(gap && style && style->lineEdit());
  const uint32_t curve = P->CurPict()->Serial;
  auto enter = [style](const char* Style) {
    focused::Focus(style->lineEdit());
    style->lineEdit()->selectAll();
    focused::Keys(style->lineEdit(), Style);
    focused::Key(style->lineEdit(), Qt::Key_Return);
  };
  // (a style applied with no job: the list holds the styles known)
  enter("-.G");
  ASSERT_EQ(P->CurPict()->CurvShowFormat.rfind("-.G", 0), 0u) << P->CurPict()->CurvShowFormat;

  KeeperLoadHeld();
  if (HasFatalFailure()) return;
  focused::Focus(gap);
  gap->selectAll();
  focused::Keys(gap, "3");
  enter("-.R");
  held_->SetPaused(false);
  Settle();
  ASSERT_TRUE(P->CurPict() && P->CurPict()->Serial == curve) << "the curve shown changed";
  const std::string held = P->CurPict()->CurvShowFormat;
  EXPECT_TRUE(held.rfind("-.R", 0) == 0 || Said("edLineStyle"))
      << "the curve holds \"" << held << "\", \"-.R\" entered, and no word";
}

}  // namespace

namespace {

// A picture made by a Graf series, its tool open, and the series run again, held: 2 typed into
// the Graf tab's "edMoveStep", "mine" into the tool's X title and 7 into its rows, the curve's
// visibility unticked (each with a handler kept for the job's end, each written from the current
// curve by the tool's refresh: the next curve made current beside the job, the series' steps).
// Until the job's end each field shows what the user gave. Then the step acts (the step in
// pixels is the one the typed step gives with no job); the title, the rows and the tick belong to
// the curve shown then, now not current: they act on it, or are refused with words naming the
// field, which then shows the current curve's own.
TEST_F(KeptOwners, ValuesTypedDuringASeriesStayOnScreenThroughItsRedraws) {
  NoReports();
  Corvesta->resize(1400, 1000);
  // six tables in the editor, the caret on the first, the series from there
  auto tables = [] { mwtest::GrafSeriesTables(); };

  tables();
  Click(Corvesta->GrafTab().btNewGraf);
  Settle();
  ASSERT_TRUE(FPict && FPict->isVisible()) << mwtest::AllBoxes(*boxes);
  QAction* tools = FPict->Item("MShowTools");
  ASSERT_TRUE(tools);
  tools->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(FPicTool && FPicTool->isVisible());
  auto* ny = qobject_cast<QSpinBox*>(FPicTool->Control("edNY"));
  auto* step = Corvesta->findChild<QLineEdit*>("edMoveStep");
  auto* pixels = Corvesta->findChild<QLineEdit*>("edMoveStepP");
  ASSERT_TRUE(ny && step && pixels);
  ASSERT_NE(ny->value(), 7);
  const int rows0 = ny->value();

  tables();
  HoldNextJob();
  Click(Corvesta->GrafTab().btNewGraf);
  ASSERT_TRUE(held_ && Jobs().Busy()) << "the series did not start\n" << mwtest::AllBoxes(*boxes);
  WaitHeld();
  // (the job's end: what the kept changes do after it is theirs)
  bool ended = false;
  Jobs().AfterJob("mark", [this, &ended] {
    Mark();
    ended = true;
  });
  auto type = [](QLineEdit* E, const char* Text) {
    focused::Focus(E);
    E->selectAll();
    focused::Keys(E, Text);
  };
  Corvesta->ShowPage("TabGraf");
  QApplication::processEvents();
  ASSERT_TRUE(step->isVisible());
  auto* title = qobject_cast<QLineEdit*>(FPicTool->Control("edsXTit"));
  ASSERT_TRUE(title);
  // (the curve and the plot area the tool shows, by their own number and name: what the kept
  // changes belong to, read from the plotter at the end)
  TPLOTTER* P = FPicTool->Model.P;
  ASSERT_TRUE(P && P->CurPict() && P->ArrPlot());
  const uint32_t typedFor = P->CurPict()->Serial;
  const std::string area = P->ArrPlot()->sChain;
  type(step, "2");
  type(title, "mine");
  type(ny->findChild<QLineEdit*>(), "7");
  ASSERT_EQ(ny->value(), 7);
  ASSERT_EQ(step->text(), "2");
  ASSERT_EQ(title->text(), "mine");
  auto* visible = qobject_cast<QCheckBox*>(FPicTool->Control("cbGraVisible"));
  ASSERT_TRUE(visible && visible->isChecked());
  focused::Click(visible, Qt::LeftButton, {}, QPoint(6, visible->height() / 2));
  ASSERT_FALSE(visible->isChecked());
  // the active point switched on (a radio button of a group each redraw ticks from the curve)
  auto* capture = Corvesta->findChild<QRadioButton*>("rbActPointStart");
  ASSERT_TRUE(capture && capture->isVisible() && !capture->isChecked());
  focused::Click(capture, Qt::LeftButton, {}, QPoint(6, capture->height() / 2));
  ASSERT_TRUE(capture->isChecked());
  // what the fields show at every turn of the event loop (a step of the series each) until the
  // job's end, where it is not what the user typed
  std::set<std::string> shown;
  auto look = [&] {
    if (ended) return;
    if (ny->value() != 7) shown.insert("edNY " + std::to_string(ny->value()));
    if (step->text() != "2") shown.insert("edMoveStep " + step->text().toStdString());
    if (title->text() != "mine") shown.insert("edsXTit " + title->text().toStdString());
    if (visible->isChecked()) shown.insert("cbGraVisible ticked");
    if (!capture->isChecked()) shown.insert("rbActPointStart unticked");
  };
  QTimer turns;
  QObject::connect(&turns, &QTimer::timeout, look);
  turns.start(0);
  const int32_t drawn = FPicTool->Model.P ? FPicTool->Model.P->GraphCount() : 0;
  // the next curve made current (a press free beside the job): the tool shows it
  const std::string curve = FPicTool->Model.Get("edKPic");
  QWidget* next = FPicTool->Control("btKGraInc");
  ASSERT_TRUE(next && next->isVisible());
  focused::Click(next, Qt::LeftButton, {}, next->rect().center());
  QApplication::processEvents();
  ASSERT_NE(FPicTool->Model.Get("edKPic"), curve) << "the next curve was not made current";
  look();
  // the tool refreshed by the program's own timer (its writes of the Graf tab's fields are not
  // the user's)
  bool refreshed = false;
  QTimer::singleShot(0, qApp, [&refreshed] {
    FPicTool->Model.P->ToolsRefresh();
    refreshed = true;
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed; }, 5000));
  look();
  // (with CORVESTA_SHOTS set, the Graf tab and the tool as they stand during the series)
  if (const char* d = std::getenv("CORVESTA_SHOTS")) {
    Corvesta->grab().toImage().save(QString(d) + "/series-graf.png");
    FPicTool->grab().toImage().save(QString(d) + "/series-tool.png");
  }

  held_->SetPaused(false);
  Settle();
  turns.stop();
  ASSERT_GT(FPicTool->Model.P->GraphCount(), drawn) << "the series drew nothing";
  std::string over;
  for (const std::string& s : shown) over += "\n  " + s;
  EXPECT_TRUE(shown.empty()) << "written over during the series:" << over;
  // the series' steps write the Graf tab's fields as the program: none of them is announced, or
  // kept as a change of the user's
  const std::string later = " будет выполнено после окончания "_cp;
  for (const std::string& l : lines_) {
    const auto at = l.find(later);
    if (at == std::string::npos) continue;
    const auto bar = l.rfind(" | ", at);
    const std::string kept = bar == std::string::npos ? l.substr(0, at) : l.substr(bar + 3, at - bar - 3);
    const std::string name = kept.substr(0, kept.find_first_of(" :"));
    const bool users = name == "edMoveStep" || name == "rbActPointStart" || name.empty() ||
                       !Corvesta->Registry.Find(name);
    EXPECT_TRUE(users) << "kept as the user's change: " << kept;
  }
  // the tool's rows belong to the curve shown (the series drew others): acted on, or refused
  // with words and the curve's own shown
  const TArrPlot* a = P->ArrPlotByID(area);
  ASSERT_TRUE(a) << "the plot area " << area << " is gone";
  EXPECT_TRUE(a->ny == 7 || Said("edNY"))
      << "the area has " << a->ny << " rows, 7 typed, and no word";
  const TOneGraph* typed = nullptr;
  for (int32_t i = 1; i <= P->GraphCount(); ++i)
    if (P->Graph(i)->Serial == typedFor) typed = P->Graph(i);
  ASSERT_TRUE(typed) << "the curve typed for is gone";
  EXPECT_TRUE(typed->OXName == "mine" || Said("edsXTit"))
      << "the curve typed for is named " << typed->OXName << ", mine typed, and no word";
  EXPECT_TRUE(!typed->QViz || Said("cbGraVisible")) << "the curve is visible, and no word";
  // (the fields show the curve and the area the tool shows now)
  const std::string rows = FPicTool->Model.Get("edNY");
  EXPECT_EQ(std::to_string(ny->value()), rows);
  EXPECT_EQ(title->text().toStdString(), FPicTool->Model.Get("edsXTit"));
  EXPECT_EQ(visible->isChecked(), FPicTool->Model.Get("cbGraVisible") == "1");
  // the switch shown is what the curve shown holds
  ASSERT_TRUE(FPicTool->Model.P->CurPict());
  EXPECT_EQ(capture->isChecked(), FPicTool->Model.P->CurPict()->IAUsed);
  // the step acted on the area of the curve shown at the end; rows typed for that same area
  // acted after it and, as with no job, the step shown follows them: the same step in pixels
  // spans 7 / rows0 times the world units
  const bool rescaled = a->ny == 7 && FPicTool->Model.P->CurPict()->Chain == area;
  const std::string stepShown = rescaled ? std::to_string(2 * 7 / rows0) : "2";
  EXPECT_EQ(step->text().toStdString(), stepShown);
  EXPECT_FALSE(Said("edMoveStep")) << mwtest::AllBoxes(*boxes);
  // the step in pixels is what the step shown gives with no job
  const std::string pixelsAfter = pixels->text().toStdString();
  type(step, "3");
  type(step, stepShown.c_str());
  Settle();
  EXPECT_EQ(pixels->text().toStdString(), pixelsAfter);
}


// A value typed into the picture tool while a Graf series runs, a step of the series drawing the
// next table and making its curve current between the keys: the whole value acts on the curve
// the typing began on, the curve the step made current keeps its own, and no word. Only the
// user's own move to another curve (the tool's arrow) between the keys starts a change for that
// curve: each then takes its own value.
TEST_F(KeptOwners, OneFieldsTypingIsOneChangeWhileTheSeriesMakesAnotherCurveCurrent) {
  NoReports();
  Corvesta->resize(1400, 1000);
  ShowTheTool();
  if (HasFatalFailure()) return;
  TPLOTTER* P = FPicTool->Model.P;
  ASSERT_TRUE(P);
  auto current = [P] { return P->CurPict() ? P->CurPict()->Serial : 0u; };
  // what the field gives the curve of that number, as the field shows it
  auto holds = [P](const std::string& Field, uint32_t Serial) -> std::string {
    for (int32_t i = 1; i <= P->GraphCount(); ++i)
      if (const TOneGraph* g = P->Graph(i); g->Serial == Serial)
        return Field == "edLineSize" ? Num(g->Dash.Width) : g->OXName;
    return "(no curve)";
  };
  struct TCase {
    const char *Field, *First, *Then;
    bool UserMoves;  // the user shows the next curve with the tool's arrow between the keys
  };
  for (const TCase& c : {TCase{"edLineSize", "1", "2", false}, TCase{"edsXTit", "M", "ine", false},
                         TCase{"edLineSize", "3", "4", true}}) {
    SCOPED_TRACE(std::string(c.Field) + (c.UserMoves ? ", the user moves" : ""));
    auto* field = qobject_cast<QLineEdit*>(FPicTool->Control(c.Field));
    ASSERT_TRUE(field && field->isVisible());
    mwtest::GrafSeriesTables();
    HoldNextJob();
    Click(Corvesta->GrafTab().btNewGraf);
    ASSERT_TRUE(held_ && Jobs().Busy()) << "the series did not start\n" << mwtest::AllBoxes(*boxes);
    WaitHeld();
    Jobs().AfterJob("mark", [this] { Mark(); });
    const uint32_t typedFor = current();
    focused::Focus(field);
    field->selectAll();
    focused::Keys(field, c.First);
    // one step of the series, then held again
    TQtJobRunner::TWatch& watch = TQtJobRunner::Watch();
    const auto stepEnded = watch.StepEnded;
    int steps = 0;
    watch.StepEnded = [&](const TJob& J) {
      if (stepEnded) stepEnded(J);
      if (++steps == 1) held_->SetPaused(true);
    };
    held_->SetPaused(false);
    const bool stepped = QTest::qWaitFor([&steps] { return steps > 0; }, 30000);
    watch.StepEnded = stepEnded;
    ASSERT_TRUE(stepped) << "no step of the series ran";
    const uint32_t stepMade = current();
    ASSERT_NE(stepMade, typedFor) << "the step made no other curve current";
    const std::string stepHolds = holds(c.Field, stepMade);
    uint32_t moved = 0;
    std::string movedHolds;
    if (c.UserMoves) {
      QWidget* next = FPicTool->Control("btKGraInc");
      focused::Click(next, Qt::LeftButton, {}, next->rect().center());
      moved = current();
      ASSERT_TRUE(moved != stepMade && moved != typedFor) << "the arrow showed no other curve";
      movedHolds = holds(c.Field, moved);
    }
    focused::Keys(field, c.Then);
    const std::string whole = std::string(c.First) + c.Then;
    ASSERT_EQ(field->text().toStdString(), whole);
    focused::Key(field, Qt::Key_Tab);
    held_->SetPaused(false);
    Settle();

    auto as = [&c](const std::string& Typed) {
      return std::string(c.Field) == "edLineSize" ? Num(std::stod(Typed)) : Typed;
    };
    EXPECT_EQ(holds(c.Field, typedFor), as(c.UserMoves ? c.First : whole));
    EXPECT_EQ(holds(c.Field, stepMade), stepHolds) << "the curve the step made current was changed";
    if (c.UserMoves) {
      EXPECT_EQ(holds(c.Field, moved), as(whole)) << "was " << movedHolds;
    }
    EXPECT_FALSE(Said(c.Field)) << mwtest::AllBoxes(*boxes);
    EXPECT_EQ(field->text().toStdString(), FPicTool->Model.Get(c.Field));
  }
}

}  // namespace

namespace {

// The wheel as the window system gives it to the widget under the pointer.
void WheelOn(QWidget* W, int Dy) {
  const QPoint p = W->rect().center();
  QWheelEvent e(QPointF(p), QPointF(W->mapToGlobal(p)), QPoint(), QPoint(0, Dy), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&e);
  qApp->notify(W, &e);
}

// A choice in a list and a step of a spin box, made during a job by each road the user has (the
// list: a pick from its popup with the mouse, an arrow key, the wheel; the box: an arrow key, the
// wheel, its up button) and refused with words naming the control: the control shows what the
// program has, as after a typed change. The list: a formula picked in "cbMaps" during a stage,
// then text typed into the memo whose first line the pick would write (the list shows what it
// showed before the pick). The box: the VARI tab's step of pair 1 while fe6302 runs (the box
// shows the step of the variator beside it; pair 1 takes the step or the box is named).
TEST_F(KeptOwners, ARefusedChoiceIsPutBackByEveryRoadOfIt) {
  struct TRoad {
    const char* Name;
    bool Spin;
    std::function<void(QWidget*, bool Up)> Act;
  };
  const std::vector<TRoad> roads = {
      {"list: mouse pick", false,
       [](QWidget* W, bool Up) {
         auto* c = qobject_cast<QComboBox*>(W);
         focused::Focus(c);
         c->showPopup();
         ASSERT_TRUE(QTest::qWaitFor([&] { return c->view()->isVisible(); }, 5000));
         const QModelIndex at = c->model()->index(c->currentIndex() + (Up ? -1 : 1), 0);
         QWidget* v = c->view()->viewport();
         const QPoint p = c->view()->visualRect(at).center();
         QTest::mouseMove(v, p);
         QTest::mouseClick(v, Qt::LeftButton, {}, p);
       }},
      {"list: arrow key", false,
       [](QWidget* W, bool Up) {
         focused::Focus(W);
         focused::Key(W, Up ? Qt::Key_Up : Qt::Key_Down);
       }},
      {"list: wheel", false, [](QWidget* W, bool Up) { WheelOn(W, Up ? 120 : -120); }},
      {"box: arrow key", true,
       [](QWidget* W, bool Up) {
         focused::Focus(W);
         focused::Key(W, Up ? Qt::Key_Up : Qt::Key_Down);
       }},
      {"box: wheel", true, [](QWidget* W, bool Up) { WheelOn(W, Up ? 120 : -120); }},
      {"box: its buttons", true,
       [](QWidget* W, bool Up) {
         focused::Click(W, Qt::LeftButton, {}, QPoint(W->width() - 4, Up ? 3 : W->height() - 3));
       }},
  };
  for (const TRoad& r : roads) {
    SCOPED_TRACE(r.Name);
    int32_t pairBefore = 0;
    if (r.Spin) {
      Fresh();
      NoReports();
      RunQuest("pair");
      Corvesta->ShowPage("TabVARI");
      QApplication::processEvents();
      ASSERT_EQ(Corvesta->VARITab().lbVARI_Name->Caption(), "pair 1");
      pairBefore = StepOf("pair", 1);
      ChooseQuest("fe6302");
      HoldNextJob();
      Click(Corvesta->ProjTab().btRUN);
      ASSERT_TRUE(held_ && Jobs().Busy());
      WaitHeld();
      Jobs().AfterJob("mark", [this] { Mark(); });
      Corvesta->ShowPage("TabVARI");
      QApplication::processEvents();
    } else {
      StartHeld(Kind("FITS stage CONT"));
      if (HasFatalFailure()) return;
      Jobs().AfterJob("mark", [this] { Mark(); });
      Corvesta->FITSTab().pcFITSMaps->setCurrentWidget(Corvesta->FITSTab().tsFOFiltr);
      QApplication::processEvents();
      // (the list shows its first formula, as the program would show it)
      auto* maps = Corvesta->findChild<QComboBox*>("cbMaps");
      ASSERT_TRUE(maps && maps->count() > 2);
      const QSignalBlocker hold(maps);
      maps->setCurrentIndex(0);
    }
    QWidget* w = r.Spin ? static_cast<QWidget*>(Corvesta->findChild<QSpinBox*>("edVARI_K"))
                        : Corvesta->findChild<QComboBox*>("cbMaps");
    ASSERT_TRUE(w && w->isVisible());
    auto shows = [w, &r]() -> std::string {
      if (r.Spin) return std::to_string(static_cast<QSpinBox*>(w)->value());
      return static_cast<QComboBox*>(w)->currentText().toStdString();
    };
    const std::string before = shows();
    auto* box = qobject_cast<QSpinBox*>(w);
    auto* list = qobject_cast<QComboBox*>(w);
    const bool up = box ? box->value() < box->maximum() : list->currentIndex() + 1 >= list->count();
    r.Act(w, up);
    if (HasFatalFailure()) return;
    const std::string chosen = shows();
    ASSERT_NE(chosen, before) << "the control took no change";
    QString typed;
    if (!r.Spin) {
      // the memo's first line typed after the pick
      TTabFITS& T = Corvesta->FITSTab();
      auto* memo = Corvesta->findChild<QPlainTextEdit*>("memoFIOut");
      ASSERT_TRUE(memo);
      T.pcFITSMaps->setCurrentWidget(T.tsPlusMap);
      QApplication::processEvents();
      ASSERT_TRUE(focused::Focus(memo));
      focused::Key(memo, Qt::Key_Home, Qt::ControlModifier);
      focused::Key(memo, Qt::Key_End);
      focused::Keys(memo, " MINE");
      typed = memo->toPlainText();
    }

    held_->SetPaused(false);
    Settle();
    if (r.Spin) {
      ASSERT_TRUE(QTest::qWaitFor([] { return TimeSup->Find("variK") == 0; }, 20000));
      Settle();
      const std::string beside = Corvesta->VARITab().lbVARI_Name->Caption();
      const size_t sp = beside.rfind(' ');
      ASSERT_NE(sp, std::string::npos) << beside;
      const int32_t acted = StepOf("pair", 1);
      EXPECT_TRUE(acted == std::stoi(chosen) || Said("edVARI_K"))
          << "pair 1: K=" << acted << ", " << chosen << " stepped, and no word";
      EXPECT_TRUE(acted == pairBefore || acted == std::stoi(chosen));
      EXPECT_EQ(shows(),
                std::to_string(StepOf(beside.substr(0, sp), ValIntOr0(beside.substr(sp + 1)))))
          << "beside " << beside << ", " << chosen << " stepped";
    } else {
      auto* memo = Corvesta->findChild<QPlainTextEdit*>("memoFIOut");
      EXPECT_TRUE(QTest::qWaitFor([this] { return Said("cbMaps"); }, 10000))
          << mwtest::AllBoxes(*boxes);
      EXPECT_EQ(memo->toPlainText().toStdString(), typed.toStdString());
      EXPECT_EQ(shows(), before) << chosen << " picked and refused";
    }
  }
}

}  // namespace

namespace {

// The picture tool's columns, rows and frames (one handler reads all three from the tool) typed
// one after another, each left by Tab, while a map load is held: at the job's end the picture's
// area holds all three, as it does when they are typed with no job, and the fields show them.
TEST_F(KeptOwners, AnAreasThreeTilesTypedDuringAJobAllLand) {
  TToolTiles t;
  ShowToolTiles(t);
  if (HasFatalFailure()) return;
  const auto& [P, area, nx, ny, nt] = t;

  HoldALoad();
  if (HasFatalFailure()) return;
  TypeInto(nx, "40");
  TypeInto(ny, "71");
  TypeInto(nt, "140");
  held_->SetPaused(false);
  Settle();
  const TArrPlot* a = P->ArrPlotByID(area);
  ASSERT_TRUE(a) << "the plot area " << area << " is gone";
  EXPECT_EQ(a->nx, 40) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(a->ny, 71);
  EXPECT_EQ(a->nt, 140);
  EXPECT_EQ(nx->value(), 40);
  EXPECT_EQ(ny->value(), 71);
  EXPECT_EQ(nt->text(), "140");
}

// Tiles typed into the tool, then a pick of the FITS tab's matrix side N, and the list's edit
// typed into after the pick (a text that still names N), all during a job: at its end the area
// holds N x N tiles of one frame, as with no job in that order, and the tool's fields show them.
TEST_F(KeptOwners, AnAreasTilesShowWhatALaterPickOfTheMatrixSideMadeOfThem) {
  TToolTiles t;
  ShowToolTiles(t);
  if (HasFatalFailure()) return;
  const auto& [P, area, nx, ny, nt] = t;
  QComboBox* side = Corvesta->FITSTab().cbArrPlotNN;
  ASSERT_TRUE(side && side->lineEdit());

  HoldALoad();
  if (HasFatalFailure()) return;
  TypeInto(nx, "4");
  Corvesta->ShowPage("TabFITS");
  QApplication::processEvents();
  ASSERT_TRUE(side->isVisible());
  focused::Focus(side);
  side->showPopup();
  ASSERT_TRUE(QTest::qWaitFor([&] { return side->view()->isVisible(); }, 5000));
  {
    QWidget* v = side->view()->viewport();
    const QPoint p = side->view()->visualRect(side->model()->index(side->findText("3"), 0)).center();
    QTest::mouseMove(v, p);
    QTest::mouseClick(v, Qt::LeftButton, {}, p);
  }
  ASSERT_EQ(side->currentText(), "3");
  focused::Key(side, Qt::Key_Home);
  focused::Keys(side, "0");  // "03": still 3, typed after the pick
  focused::Key(side, Qt::Key_Tab);
  held_->SetPaused(false);
  Settle();
  const TArrPlot* a = P->ArrPlotByID(area);
  ASSERT_TRUE(a) << "the plot area " << area << " is gone";
  EXPECT_EQ(a->nx, 3) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(a->ny, 3);
  EXPECT_EQ(a->nt, 1);
  EXPECT_EQ(nx->value(), a->nx);
  EXPECT_EQ(ny->value(), a->ny);
  EXPECT_EQ(nt->text().toStdString(), std::to_string(a->nt));
  EXPECT_EQ(side->currentText(), "03");
}

}  // namespace
