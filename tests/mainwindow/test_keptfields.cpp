// Every control of every tab and window a user sets (a field, a list, a check box, a radio
// button, a grid's cell), found from the widget tree: a value given to it during a job acts at
// the job's end as the same acts with no job. Each tab or window is walked twice from a fresh
// start over the same data, control by control in the same order: once giving each control its
// value during a job held at its first step, once with no job; after each control every control
// of the tab or window is read, and the two readings must agree, or the change is refused with
// words that name the control. The whole page set within one job (first shown during it, and
// over the data) is compared with the same set with no job too.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/qt/QtJobRunner.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "grid/qt/cvGxEdits.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/FFiltr.h"
#include "mainwindow/FTAnalize.h"
#include "mainwindow/JobGate.h"
#include "mainwindow/TabCOPI.h"
#include "mainwindow/TabEd.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabModels.h"
#include "mainwindow/TabStart.h"
#include "mainwindow/TabVEMO.h"
#include "mainwindow/TabGraf.h"
#include "mainwindow/TabTest.h"
#include "mainwindow/TabUnno.h"
#include "synthesis/profiles/cvUnnoTable.h"
#include "mainwindow/support/HeldJobs.h"
#include "mainwindow/support/ProgramEnv.h"
#include "platform/qt/FormRegistry.h"
#include "plotting/cvGraph.h"
#include "plotting/qt/cvFCalc.h"
#include "plotting/qt/cvFMap.h"
#include "plotting/qt/cvFPicTool.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"
#include "support/FocusedInput.h"

namespace {

using namespace heldjob;

// The field a control of the form is, or nullptr: an edit (not a box's own), an editable list,
// a spin box.
QWidget* FieldOf(QObject* O) {
  auto* w = qobject_cast<QWidget*>(O);
  if (!w) return nullptr;
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    QWidget* p = e->parentWidget();
    if (p && (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p))) return nullptr;
    return e->isReadOnly() ? nullptr : e;
  }
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->isEditable() ? c : nullptr;
  if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return s->isReadOnly() ? nullptr : s;
  return nullptr;
}

// What differs between any two runs by nature, not read.
const std::set<std::string>& Unread() {
  static const std::set<std::string> u = {
      "lbMemFree",    // the FITS tab's free memory,
      "lb_GrossDif",  //   and its growth since the start: the machine's, per run
      "edVEMOTime",   // the temperature window's clock
      "EdDbgFile",    // the debug tab's file: a temporary path, per run
  };
  return u;
}

// Every named field, list, box, label and grid cell under Root, by name.
std::map<std::string, std::string> Reading(QWidget* Root) {
  std::map<std::string, std::string> r;
  if (!Root) return r;
  for (QWidget* W : Root->findChildren<QWidget*>()) {
    const std::string n = W->objectName().toStdString();
    if (n.empty() || W->objectName().startsWith("qt_") || Unread().count(n)) continue;
    if (auto* e = qobject_cast<QLineEdit*>(W)) {
      QWidget* p = e->parentWidget();
      if (!(p && (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p))))
        r[n] = e->text().toStdString();
    } else if (auto* c = qobject_cast<QComboBox*>(W)) {
      std::string s = c->currentText().toStdString() + " (" + std::to_string(c->count()) + ":";
      for (int i = 0; i < std::min(c->count(), 40); ++i) s += "|" + c->itemText(i).toStdString();
      r[n] = s + ")";
    } else if (auto* sb = qobject_cast<QAbstractSpinBox*>(W)) {
      r[n] = sb->text().toStdString();
    } else if (auto* l = qobject_cast<QLabel*>(W)) {
      r[n] = l->text().toStdString();
    } else if (auto* b = qobject_cast<QAbstractButton*>(W); b && b->isCheckable()) {
      r[n] = b->isChecked() ? "checked" : "unchecked";
    } else if (auto* g = dynamic_cast<TCvGrid*>(W)) {
      const int cols = g->Columns().ColumnCount();
      r[n + " rows"] = std::to_string(g->RowCount());
      // (the VEMO grid's time a vector was made at: the clock's)
      const auto* time = g->ColumnByName("GxVEMOTime");
      for (int row = 0; row < std::min(g->RowCount(), 60); ++row)
        for (int col = 0; col < cols; ++col)
          if (TCell* cell = g->CellAt(col, row); cell && !(time && time->Index() == col))
            r[n + "[" + std::to_string(col) + "," + std::to_string(row) + "]"] = cell->GetAsText();
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(W)) {
      r[n] = m->toPlainText().left(2000).toStdString();
    }
  }
  return r;
}

// A number written in a field: the next one (an integer) or a tenth more; any other text: 3.
std::string NextNumber(const std::string& Text) {
  const std::string t = TrimSp(Text);
  char* end = nullptr;
  const double x = std::strtod(t.c_str(), &end);
  if (t.empty() || *end != 0) return "3";
  if (t.find_first_of(".eE") == std::string::npos && std::fabs(x) < 1e9)
    return std::to_string(static_cast<long long>(x) + 1);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.6g", x == 0 ? 0.5 : x * 1.1);
  return buf;
}

// What a user types into a field: a spin box's next step inside its range, another item of a
// list (a number when it has none), a number for an edit.
std::string ValueFor(QWidget* W) {
  if (auto* s = qobject_cast<QSpinBox*>(W))
    return std::to_string(s->value() < s->maximum() ? s->value() + 1 : s->value() - 1);
  if (auto* c = qobject_cast<QComboBox*>(W)) {
    for (int i = 0; i < c->count(); ++i)
      if (!c->itemText(i).trimmed().isEmpty() && c->itemText(i) != c->currentText())
        return c->itemText(i).toStdString();
    return NextNumber(c->currentText().toStdString());
  }
  if (auto* s = qobject_cast<QAbstractSpinBox*>(W)) return NextNumber(s->text().toStdString());
  if (auto* e = qobject_cast<QLineEdit*>(W)) return NextNumber(e->text().toStdString());
  return "3";
}

// Text typed over the whole of a field's text and the field left by Tab, as a user does.
void TypeAndLeave(QWidget* W, const std::string& Text) {
  focused::Focus(W);
  if (auto* e = qobject_cast<QLineEdit*>(W))
    e->selectAll();
  else if (auto* c = qobject_cast<QComboBox*>(W))
    c->lineEdit()->selectAll();
  else if (auto* s = qobject_cast<QAbstractSpinBox*>(W))
    s->selectAll();
  focused::Keys(W, QString::fromStdString(Text));
  focused::Key(W, Qt::Key_Tab);
}

// ---- every control a user sets, found from the widget tree

// How the user sets a control: a field typed (an edit, an editable list, a spin box), a plain
// list stepped by its keys, a box or a radio button clicked, a grid's cell typed.
enum class TSet { Field, List, Box, Cell };
struct TControl {
  std::string Name;
  TSet How;
  QPointer<QWidget> W;
};

bool InGrid(QWidget* W) {
  for (QWidget* p = W->parentWidget(); p; p = p->parentWidget())
    if (dynamic_cast<TCvGrid*>(p)) return true;
  return false;
}

// The controls under Root a user sets, in the order of the widget tree (a box whose tick the
// window's own drawing follows, not a setting, is a press: left out with the presses).
std::vector<TControl> ControlsUnder(QWidget* Root) {
  std::vector<TControl> v;
  if (!Root) return v;
  for (QWidget* W : Root->findChildren<QWidget*>()) {
    const std::string n = W->objectName().toStdString();
    if (n.empty() || W->objectName().startsWith("qt_") || Unread().count(n) || InGrid(W)) continue;
    if (FieldOf(W))
      v.push_back({n, TSet::Field, W});
    else if (qobject_cast<QComboBox*>(W))
      v.push_back({n, TSet::List, W});
    else if (qobject_cast<QCheckBox*>(W) || qobject_cast<QRadioButton*>(W))
      v.push_back({n, TSet::Box, W});
    else if (dynamic_cast<TCvGrid*>(W))
      v.push_back({n, TSet::Cell, W});
  }
  return v;
}

// The main window's page of that name, else the program's window of that name.
QWidget* RootOf(const std::string& Group) {
  if (Group == "PicTool") return FPicTool;
  if (Group == "FTAnalize") return FTAnalize;
  if (Group == "Calc") return FCalc;
  if (Group == "Filtr") return FFiltr;
  if (Group == "Map") return FMap;
  if (Group == "Pict") return FPict;
  for (int i = 0; Corvesta && i < Corvesta->PageControl->count(); ++i)
    if (Corvesta->PageControl->widget(i)->objectName().toStdString() == Group)
      return Corvesta->PageControl->widget(i);
  return nullptr;
}

// The user shows the sheets W stands on, outermost first, by their tabs.
void ShowByTabs(QWidget* W) {
  std::vector<QWidget*> path;
  for (QWidget* p = W; p; p = p->parentWidget())
    if (auto* tw = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget()
                                                               : nullptr);
        tw && tw->indexOf(p) >= 0)
      path.insert(path.begin(), p);
  for (QWidget* s : path) {
    auto* pages = qobject_cast<QTabWidget*>(s->parentWidget()->parentWidget());
    if (pages->currentWidget() == s) continue;
    QTabBar* bar = pages->tabBar();
    focused::Click(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(pages->indexOf(s)).center());
    QApplication::processEvents();
  }
}

// What the user gives a control: the text typed, the item chosen, "click", a cell's
// "col,row=text"; "" when it takes nothing now.
std::string GiveTo(const TControl& C, const std::string& Given) {
  QWidget* W = C.W;
  switch (C.How) {
    case TSet::Field: {
      const std::string v = Given.empty() ? ValueFor(W) : Given;
      TypeAndLeave(W, v);
      return v;
    }
    case TSet::List: {
      auto* c = qobject_cast<QComboBox*>(W);
      const std::string v = Given.empty() ? ValueFor(W) : Given;
      const int to = c->findText(QString::fromStdString(v));
      if (to < 0 || to == c->currentIndex()) return {};
      focused::Focus(c);
      for (int n = 0; n < 2 * c->count() && c->currentIndex() != to; ++n)
        focused::Key(c, c->currentIndex() < to ? Qt::Key_Down : Qt::Key_Up);
      focused::Key(c, Qt::Key_Tab);
      return v;
    }
    case TSet::Box: {
      // (the tick the user leaves: "1" or "0"; a radio button is ticked, never unticked)
      auto* b = qobject_cast<QAbstractButton*>(W);
      const bool on = Given.empty() ? !b->isChecked() : Given == "1";
      if (b->isChecked() == on || (!on && qobject_cast<QRadioButton*>(W))) return {};
      focused::Click(W);
      QApplication::processEvents();
      return on ? "1" : "0";
    }
    case TSet::Cell: {
      auto* g = dynamic_cast<TCvGrid*>(W);
      if (!g || g->RowCount() <= 0 || g->ReadOnly) return {};
      const int cols = g->Columns().ColumnCount();
      int want = -1, row = 0;
      std::string text;
      if (!Given.empty()) {
        const size_t comma = Given.find(','), eq = Given.find('=');
        want = std::stoi(Given.substr(0, comma));
        row = std::stoi(Given.substr(comma + 1, eq - comma - 1));
        text = Given.substr(eq + 1);
        if (row >= g->RowCount()) return {};
      }
      for (int col = std::max(want, g->FixedCols()); col < cols; ++col) {
        TCell* cell = g->CellAt(col, row);
        if (!cell) continue;
        const std::string v = Given.empty() ? NextNumber(cell->GetAsText()) : text;
        g->ScrollRowIntoView(row);
        g->ScrollColumnIntoView(col);
        QApplication::processEvents();
        const TGxRect rc = g->GetCellRect(col, row);
        // (a check cell takes a click: it toggles)
        const bool check = dynamic_cast<TGxCheckBoxColumn*>(g->Columns().Column(col));
        if (check && !Given.empty() && text != "click") return {};
        focused::Click(g->viewport(), Qt::LeftButton, {},
                       QPoint((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2));
        QApplication::processEvents();
        if (check) return std::to_string(col) + "," + std::to_string(row) + "=click";
        focused::Key(g->viewport(), v[0]);
        QApplication::processEvents();
        TGxCustomEdit* e = nullptr;
        for (TGxCustomEdit* x : g->findChildren<TGxCustomEdit*>())
          if (x->isVisible()) e = x;
        if (!e || g->EditCell().first != col) {
          if (e) focused::Key(e, Qt::Key_Escape);
          if (want >= 0) return {};
          continue;
        }
        e->selectAll();
        focused::Keys(e, QString::fromStdString(v));
        focused::Key(e, Qt::Key_Return);
        QApplication::processEvents();
        return std::to_string(col) + "," + std::to_string(row) + "=" + v;
      }
      return {};
    }
  }
  return {};
}

// Each difference between two readings, but those named in Said; "" when none.
std::string Differences(const std::map<std::string, std::string>& A,
                        const std::map<std::string, std::string>& B,
                        const std::function<bool(const std::string&)>& Said) {
  std::set<std::string> names;
  for (const auto& [k, v] : A) names.insert(k);
  for (const auto& [k, v] : B) names.insert(k);
  std::string report;
  for (const std::string& k : names) {
    const auto ia = A.find(k), ib = B.find(k);
    const std::string va = ia == A.end() ? "(none)" : ia->second,
                      vb = ib == B.end() ? "(none)" : ib->second;
    if (va == vb) continue;
    // (a grid's cell is named by its grid)
    const std::string control = k.substr(0, k.find_first_of(" ["));
    if (Said(control)) continue;
    report += "\n  " + k + ": " + va.substr(0, 200) + "   (no job: " + vb.substr(0, 200) + ")";
  }
  return report;
}


class KeptFields : public HeldJobTest {
 protected:
  // A job of the test's own held at its first step (the gate holds back what the user changes
  // as for any job); the words after its end are marked.
  // A click in the middle of a grid's cell.
  static void ClickCell(TCvGrid* G, int Col, int Row) {
    const TGxRect rc = G->GetCellRect(Col, Row);
    focused::Click(G->viewport(), Qt::LeftButton, {},
                   QPoint((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2));
    QApplication::processEvents();
  }
  // The demo quest run, its first profile chosen in the Unno table (the blur's wavelength).
  void ChooseARunsProfile() {
    const TJobKind run = Kind("Project RUN");
    run.Prepare();
    run.Press();
    Settle();
    Corvesta->ShowPage("TabUnno");
    Settle();
    TCvGrid* g = Corvesta->UnnoTab().ngUnno;
    ASSERT_GT(g->RowCount(), 0) << mwtest::AllBoxes(*boxes);
    ClickCell(g, g->ColumnByName("GxUKVari")->Index(), 0);
    Settle();
  }
  void StartHold() {
    hold_ = std::make_shared<TJob>("hold");
    hold_->SetPaused(true);
    ASSERT_TRUE(Jobs().Start(hold_, [](TJob& J) { J.Step(0, 1, "hold"); }));
    ASSERT_TRUE(JobRuns());
    Jobs().AfterJob("mark", [this] { Mark(); });
  }
  void EndHold() {
    hold_->SetPaused(false);
    Settle();
  }
  void Mark() {
    lineMark_ = lines_.size();
    boxMark_ = boxes->Shown().size();
  }
  // The words the user saw since Mark: the panel's lines and the boxes.
  std::string Words() const {
    std::string w;
    for (size_t i = lineMark_; i < lines_.size(); ++i) w += lines_[i] + "\n";
    for (size_t i = boxMark_; i < boxes->Shown().size(); ++i) w += boxes->Shown()[i].text + "\n";
    return w;
  }
  // The words the user saw since Mark naming Control: a panel line or a box.
  bool Said(const std::string& Control) const {
    for (size_t i = lineMark_; i < lines_.size(); ++i)
      if (lines_[i].find(Control) != std::string::npos) return true;
    for (size_t i = boxMark_; i < boxes->Shown().size(); ++i)
      if (boxes->Shown()[i].text.find(Control) != std::string::npos) return true;
    return false;
  }
  void KeepLines() {
    lines_.clear();
    Jobs().ShowProgress = [this](const std::string& T) { lines_.push_back(T); };
  }
  // Data in every window, each window opened through the control that opens it (the June
  // session's maps with CONT in the map window, HSRA's T in the picture and temperature windows,
  // the picture tool, the calculator, the filters).
  void Loaded() {
    KeepLines();
    OpenEveryWindow();
  }

  // One control's setting and what the tab or window reads after it.
  struct TStep {
    std::string Control, Typed;
    bool Skipped = false, Said = false;
    std::map<std::string, std::string> After;
  };
  // A fresh program over the data (none: FirstShown, the tabs as the start leaves them).
  void Start(bool FirstShown) {
    Fresh();
    // (the line styles the picture tool adds live as long as the process; a program starts
    // with none, and so does each walk)
    PlotLineStyles().List->Clear();
    PlotLineStyles().Selected = -1;
    if (FirstShown) {
      mwtest::WaitStartupEnd();
      KeepLines();
    } else {
      Loaded();
    }
  }
  // What Group reads (its page of the main window, or its window).
  std::map<std::string, std::string> Read(const std::string& Group) { return Reading(RootOf(Group)); }
  // Whether C can take the user's setting now, its window and sheets shown by the user.
  static bool Reach(const TControl& C) {
    QWidget* W = C.W;
    if (!W) return false;
    if (W->window() != Corvesta && !W->window()->isVisible()) W->window()->show();
    ShowByTabs(W);
    QApplication::processEvents();
    return W->isVisible() && W->isEnabled();
  }
  // A fresh program over the data; each control of Group set in turn (each during a held job of
  // its own, else with no job) with the values of Given (none: each control's own), the group
  // read after each.
  std::vector<TStep> Walk(const std::string& Group, bool DuringJob, const std::vector<TStep>* Given) {
    std::vector<TStep> steps;
    Start(false);
    if (HasFatalFailure()) return steps;
    const std::vector<TControl> controls = ControlsUnder(RootOf(Group));
    for (size_t i = 0; i < controls.size(); ++i) {
      const TControl& c = controls[i];
      TStep s;
      s.Control = c.Name;
      const bool reached = Reach(c);
      Settle();
      const std::string given = Given && i < Given->size() ? (*Given)[i].Typed : std::string();
      if (!reached || !c.W || !c.W->isVisible() || !c.W->isEnabled() ||
          (Given && given.empty())) {
        s.Skipped = true;
        steps.push_back(s);
        continue;
      }
      if (DuringJob) StartHold();
      if (HasFatalFailure()) return steps;
      Mark();
      s.Typed = GiveTo(c, given);
      if (DuringJob)
        EndHold();
      else
        Settle();
      if (HasFatalFailure()) return steps;
      s.Skipped = s.Typed.empty();
      s.Said = Said(c.Name);
      s.After = Read(Group);
      steps.push_back(s);
    }
    return steps;
  }
  // A fresh program (over the data, or as the start leaves it: FirstShown), every control of
  // Group set in turn within one held job (else with no job) with the values of Given (none:
  // each control's own), the page first shown during that job when FirstShown; the group read
  // at the end. Settings holds what each control took ("" none).
  std::map<std::string, std::string> WholePage(const std::string& Group, bool DuringJob,
                                               bool FirstShown, std::vector<std::string>& Settings) {
    Start(FirstShown);
    if (HasFatalFailure()) return {};
    const bool given = !Settings.empty();
    const std::vector<TControl> controls = ControlsUnder(RootOf(Group));
    if (!given) Settings.assign(controls.size(), std::string());
    EXPECT_EQ(Settings.size(), controls.size()) << Group;
    if (Settings.size() != controls.size()) return {};
    if (DuringJob) StartHold();
    if (HasFatalFailure()) return {};
    Mark();
    for (size_t i = 0; i < controls.size(); ++i) {
      if (given && Settings[i].empty()) continue;
      const std::string took = Reach(controls[i]) ? GiveTo(controls[i], Settings[i]) : std::string();
      if (!given) Settings[i] = took;
      // (an earlier setting's answer with no job, which the reading shows)
      if (given && took.empty())
        std::printf("%s: %s took \"%s\" during a job, nothing with none\n", Group.c_str(),
                    controls[i].Name.c_str(), Settings[i].c_str());
    }
    if (DuringJob) EndHold();
    Settle();
    return Read(Group);
  }
  // The sheets a widget stands on shown, as the user reaches it.
  static void ShowSheetOf(QWidget* W) {
    for (QWidget* p = W; p; p = p->parentWidget())
      if (auto* tw = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget()
                                                                 : nullptr);
          tw && tw->indexOf(p) >= 0)
        tw->setCurrentWidget(p);
    QApplication::processEvents();
  }

  std::shared_ptr<TJob> hold_;
  size_t lineMark_ = 0, boxMark_ = 0;
};

// The groups of fields, each walked on its own.
class KeptFieldsOf : public KeptFields, public ::testing::WithParamInterface<std::string> {};

TEST_P(KeptFieldsOf, TypedDuringAJobActAtItsEndAsWithNoJob) {
  const std::string group = GetParam();
  QElapsedTimer t;
  t.start();
  const std::vector<TStep> job = Walk(group, true, nullptr);
  if (HasFatalFailure()) return;
  const std::vector<TStep> free = Walk(group, false, &job);
  if (HasFatalFailure()) return;
  ASSERT_EQ(job.size(), free.size());
  int typed = 0;
  std::map<std::string, std::pair<std::string, std::string>> before;  // the last step's parting
  for (size_t i = 0; i < job.size(); ++i) {
    const TStep &a = job[i], &b = free[i];
    EXPECT_EQ(a.Skipped, b.Skipped) << a.Control;
    if (a.Skipped || b.Skipped) continue;
    ++typed;
    std::map<std::string, std::pair<std::string, std::string>> parts;
    std::map<std::string, std::string> ja, jb;  // the partings new at this step
    std::set<std::string> names;
    for (const auto& [k, v] : a.After) names.insert(k);
    for (const auto& [k, v] : b.After) names.insert(k);
    for (const std::string& k : names) {
      const auto ia = a.After.find(k), ib = b.After.find(k);
      const std::string va = ia == a.After.end() ? "(none)" : ia->second,
                        vb = ib == b.After.end() ? "(none)" : ib->second;
      if (va == vb) continue;
      parts[k] = {va, vb};
      // (one parting that stays from an earlier field is that field's)
      if (const auto p = before.find(k); p != before.end() && p->second == parts[k]) continue;
      ja[k] = va;
      jb[k] = vb;
    }
    before = parts;
    const std::string report = Differences(ja, jb, [](const std::string&) { return false; });
    EXPECT_TRUE(report.empty() || a.Said)
        << group << ": " << a.Control << " typed \"" << a.Typed
        << "\" during a job and left by Tab; at the job's end, against the same with no job:" << report;
  }
  std::printf("%s: %d fields typed, %zu skipped, %.1f s\n", group.c_str(), typed, job.size() - typed,
              t.elapsed() / 1000.0);
  EXPECT_GT(typed, 0);
}

// The main window's pages and the program's windows, as the start builds them.
const std::vector<std::string> kGroups = {
    "TabEd",  "TabDB",   "TabDebug", "TabStart",  "TabProj", "TabVARI", "TabDialog",
    "TabDi",  "TabModels", "TabVEMO", "TabUnno", "TabCOPI", "TabCORA", "TabGIF",
    "TabGraf", "TabFITS", "TabTest", "TabZee",   "PicTool", "FTAnalize", "Calc",
    "Filtr"};
// (the map and picture windows hold no control a user sets: their menus and the mouse only)

INSTANTIATE_TEST_SUITE_P(Tabs, KeptFieldsOf, ::testing::ValuesIn(kGroups),
                         [](const ::testing::TestParamInfo<std::string>& I) { return I.param; });

// Every control of a page or window set together, as a user sets up a page: within one job
// (the page first shown during it, on a program as the start leaves it; then again over the
// data, where the pages but those the data's windows need are first shown during the job) and
// with no job; at the end both readings agree, or words name what differs.
class WholePageOf : public KeptFields, public ::testing::WithParamInterface<std::string> {};

TEST_P(WholePageOf, GivenTogetherDuringAJobActsAtItsEndAsWithNoJob) {
  const std::string group = GetParam();
  QElapsedTimer t;
  t.start();
  int given = 0;
  for (const bool first : {true, false}) {
    // (a window other than the main one opens by a press, refused during a job)
    if (first && group.rfind("Tab", 0) != 0) continue;
    std::vector<std::string> settings;
    const std::map<std::string, std::string> job = WholePage(group, true, first, settings);
    if (HasFatalFailure()) return;
    const std::string words = Words();
    const std::map<std::string, std::string> free = WholePage(group, false, first, settings);
    if (HasFatalFailure()) return;
    std::string set;
    for (const std::string& v : settings)
      if (!v.empty()) ++given;
    const std::string report = Differences(
        job, free, [&](const std::string& k) { return words.find(k) != std::string::npos; });
    EXPECT_TRUE(report.empty())
        << group << (first ? " first shown during the job" : " over the data")
        << ": every control set during one job; at its end, against the same with no job:" << report;
  }
  std::printf("%s: %d settings, %.1f s\n", group.c_str(), given, t.elapsed() / 1000.0);
  EXPECT_GT(given, 0);
}

INSTANTIATE_TEST_SUITE_P(Tabs, WholePageOf, ::testing::ValuesIn(kGroups),
                         [](const ::testing::TestParamInfo<std::string>& I) { return I.param; });

// A box ticked on a tab first shown during a job (whose show, kept for the job's end, fills the
// box from the atlas kind) stays ticked at the job's end, as with no job.
TEST_F(KeptFields, ABoxTickedOnATabFirstShownDuringAJobStaysTicked) {
  for (const bool job : {false, true}) {
    SCOPED_TRACE(job ? "during a job" : "with no job");
    Fresh();
    mwtest::WaitStartupEnd();
    KeepLines();
    QCheckBox* box = Corvesta->StartTab().cbUsenAir;
    if (job) StartHold();
    if (HasFatalFailure()) return;
    ShowByTabs(box);
    ASSERT_TRUE(box->isVisible() && box->isEnabled());
    ASSERT_FALSE(box->isChecked());
    focused::Click(box);
    ASSERT_TRUE(box->isChecked());
    if (job) EndHold();
    Settle();
    EXPECT_TRUE(box->isChecked());
  }
}

// Two check cells of one grid clicked during a job end as the user left them: the depths' grid
// with row 0 unticked and row 1 ticked. (The same two clicks with no job end otherwise: row 0's
// handler ticks row 1 at once, so the second click unticks it. The user saw no such tick.)
TEST_F(KeptFields, CheckCellsClickedDuringAJobEndAsTheUserLeftThem) {
  Fresh();
  mwtest::WaitStartupEnd();
  KeepLines();
  TCvGrid* g = Corvesta->VEMOTab().ngFMOD;
  ShowByTabs(g);
  ASSERT_EQ(g->RowCount(), 3);
  const int col = g->ColumnByName("GxFMODQ")->Index();
  const auto ticks = [&] {
    std::string t;
    for (int r = 0; r < 3; ++r) t += g->CellAt(col, r)->GetAsText() == "True" ? '1' : '0';
    return t;
  };
  ASSERT_EQ(ticks(), "100");
  StartHold();
  if (HasFatalFailure()) return;
  for (const int r : {0, 1}) ClickCell(g, col, r);
  ASSERT_EQ(ticks(), "010");
  EndHold();
  Settle();
  EXPECT_EQ(ticks(), "010");
}

// A tab shown twice during a job gets each show in its place: CoPi first shown during a job
// (its show fills the screen's pixels), the screen's inches typed and left by Tab, another tab,
// CoPi again: at the end the millimetres follow the pixels the first show wrote, as with no job.
TEST_F(KeptFields, EachShowOfATabShownTwiceDuringAJobRunsInItsPlace) {
  std::string noJob;
  for (const bool job : {false, true}) {
    SCOPED_TRACE(job ? "during a job" : "with no job");
    Fresh();
    mwtest::WaitStartupEnd();
    KeepLines();
    TTabCOPI& C = Corvesta->COPITab();
    QWidget* inch = C.edScreenInch;
    if (job) StartHold();
    if (HasFatalFailure()) return;
    ShowByTabs(inch);
    TypeAndLeave(inch, "2.5");
    ShowByTabs(Corvesta->EdTab().MemoEd);
    ShowByTabs(inch);
    if (job) EndHold();
    Settle();
    const std::string mm = C.edScreen_MX->Text() + " x " + C.edScreen_MY->Text();
    if (!job) {
      // (from the screen's pixels, square offscreen)
      EXPECT_EQ(C.edScreen_MX->Text(), C.edScreen_MY->Text()) << mm;
      noJob = mm;
    } else {
      EXPECT_EQ(mm, noJob);
    }
  }
}

}  // namespace


namespace {

using namespace heldjob;

// The calculators whose partner field follows the field typed in: typed during a job and left by
// Tab, the partner shows at the job's end what it shows when the same is typed with no job.
TEST_F(KeptFields, ACalculatorTypedDuringAJobFillsItsPartnerAtTheEnd) {
  mwtest::WaitStartupEnd();
  KeepLines();
  struct TCase {
    const char* Field;
    const char* Typed;
    const char* Partner;
    const char* Shows;
  };
  for (const TCase& c : {TCase{"edEV_Calc", "3", "edSM_1_Calc", "24196.39"},
                         TCase{"edT_Calc", "5000", "edTETA_Calc", "1.007986917"},
                         TCase{"ed_H", "1000", "edDLH", "46.12"},
                         // (the millimetres follow the screen's pixels: offscreen 377.2)
                         TCase{"edScreenInch", "21", "edScreen_MX", nullptr}}) {
    std::string noJob;
    for (const bool job : {false, true}) {
      SCOPED_TRACE(std::string(c.Field) + (job ? " during a job" : " with no job"));
      Fresh();
      mwtest::WaitStartupEnd();
      KeepLines();
      auto* field = Corvesta->Registry.Widget(c.Field);
      auto* partner = qobject_cast<QLineEdit*>(Corvesta->Registry.Widget(c.Partner));
      ASSERT_TRUE(field && partner);
      ShowSheetOf(field);
      Settle();
      ASSERT_TRUE(field->isVisible());
      if (job) StartHold();
      if (HasFatalFailure()) return;
      TypeAndLeave(field, c.Typed);
      if (job) EndHold();
      Settle();
      const std::string shows = partner->text().toStdString();
      if (c.Shows) {
        EXPECT_EQ(shows, c.Shows) << c.Typed << " typed into " << c.Field;
      }
      if (job) {
        EXPECT_EQ(shows, noJob) << c.Typed << " typed into " << c.Field;
      } else {
        noJob = shows;
      }
      EXPECT_FALSE(shows.empty()) << c.Typed << " typed into " << c.Field;
    }
  }
}

// The Unno blur's unit typed key by key ("mA" over "km/s", each key a change of the list)
// converts the width once, as a pick of the unit does; then "km/s" converts it back.
TEST_F(KeptFields, TheBlurConvertsOnceForAUnitTypedKeyByKey) {
  mwtest::WaitStartupEnd();
  KeepLines();
  ChooseARunsProfile();
  if (HasFatalFailure()) return;
  TTabUnno& U = Corvesta->UnnoTab();
  auto* width = qobject_cast<QLineEdit*>(Corvesta->Registry.Widget("edUnnoBlur"));
  auto* unit = qobject_cast<QComboBox*>(Corvesta->Registry.Widget("cbUnnoBlur"));
  ASSERT_TRUE(width && unit && unit->lineEdit());
  TypeAndLeave(width, "1");
  std::string mA;
  ASSERT_TRUE(UnnoBlurConvert(U.lbLamCur->Caption(), "1", false, mA));
  TypeAndLeave(unit, "mA");
  Settle();
  EXPECT_EQ(width->text().toStdString(), mA);
  std::string back;
  ASSERT_TRUE(UnnoBlurConvert(U.lbLamCur->Caption(), mA, true, back));
  TypeAndLeave(unit, "km/s");
  Settle();
  EXPECT_EQ(width->text().toStdString(), back);
}

// Fields with no handler of their own, given with the page's other controls during a job, then
// written by a later change the user made on the same page: at the job's end they show what
// that later change wrote, as with no job (the user's order), not the earlier typing.
TEST_F(KeptFields, FieldsALaterChangeWritesEndAsWithNoJob) {
  struct TGive {
    const char* Control;
    const char* Text;  // typed and left by Tab; nullptr: a list's next item by the Down key
  };
  struct TRow {
    const char* Page;
    std::vector<TGive> Given;
    std::vector<const char*> Read;
    std::function<void()> Prep;  // the state the page needs
  };
  const auto profile = [this] { ChooseARunsProfile(); };
  const std::vector<TRow> rows = {
      // the line's bounds, then the line chosen again: its bounds
      {"TabTest", {{"edILam1_1", "2"}, {"edILam1_2", "62"}, {"cb_6301_02", "6302"}},
       {"edILam1_1", "edILam1_2"}, {}},
      // the scale's bounds, then the scale: its bounds
      {"TabGraf", {{"edkMi", "0.0011"}, {"edkMa", "1.0989"}, {"cbScale", "0.001"}},
       {"edkMi", "edkMa"}, {}},
      // the proposed axis counts, the button they go by entered (the counts written), the counts
      // typed, then an axis chosen: the counts again
      {"TabCOPI",
       {{"edCOPInT", "2"},
        {"edCOPInX_P", "2"},
        {"edCOPInY_P", "2"},
        {"edCOPInC_P", "2"},
        {"edCOPInT_P", "2"},
        {"cbParGCh", nullptr}},
       {"edCOPInX_P", "edCOPInY_P", "edCOPInC_P", "edCOPInT_P"}, {}},
      // the blur, then its unit: the blur converted
      {"TabUnno", {{"edUnnoBlur", "1"}, {"cbUnnoBlur", "mA"}}, {"edUnnoBlur"}, profile},
      // the vector's step count, then the wavelength: the vector shown again
      {"FTAnalize", {{"edVEMOKEd", "1"}, {"cbQLamb", "6000"}}, {"edVEMOKEd"},
       [this] { OpenEveryWindow(); }},
  };
  for (const TRow& r : rows) {
    std::map<std::string, std::string> noJob;
    for (const bool job : {false, true}) {
      SCOPED_TRACE(std::string(r.Page) + (job ? " during a job" : " with no job"));
      Fresh();
      mwtest::WaitStartupEnd();
      KeepLines();
      if (r.Prep) r.Prep();
      if (HasFatalFailure()) return;
      auto widget = [&](const char* Name) -> QWidget* {
        if (std::string(r.Page) == "FTAnalize")
          return FTAnalize ? FTAnalize->findChild<QWidget*>(Name) : nullptr;
        return Corvesta->Registry.Widget(Name);
      };
      if (std::string(r.Page) == "FTAnalize")
        FTAnalize->show();
      else
        Corvesta->ShowPage(r.Page);
      Settle();
      if (job) StartHold();
      if (HasFatalFailure()) return;
      for (const TGive& g : r.Given) {
        QWidget* w = widget(g.Control);
        ASSERT_TRUE(w) << g.Control;
        ShowSheetOf(w);
        ASSERT_TRUE(w->isVisible() && w->isEnabled()) << g.Control;
        if (g.Text) {
          TypeAndLeave(w, g.Text);
        } else {
          focused::Focus(w);
          focused::Key(w, Qt::Key_Down);
          focused::Key(w, Qt::Key_Tab);
        }
        if (!job) Settle();
      }
      if (job) EndHold();
      Settle();
      std::map<std::string, std::string> shows;
      for (const char* n : r.Read) {
        auto* e = qobject_cast<QLineEdit*>(widget(n));
        ASSERT_TRUE(e) << n;
        shows[n] = e->text().toStdString();
      }
      if (!job) {
        noJob = shows;
        continue;
      }
      for (const char* n : r.Read)
        EXPECT_EQ(shows[n], noJob[n]) << r.Page << ": " << n << " at the job's end against no job";
    }
    // (the later change wrote the field: what was typed is not what stays)
    bool wrote = false;
    for (const TGive& g : r.Given)
      if (g.Text && noJob.count(g.Control) && noJob[g.Control] != g.Text) wrote = true;
    EXPECT_TRUE(wrote) << r.Page << ": no field of the row was written by its later change";
  }
}

}  // namespace
