// Every field of every tab and window whose change has a handler, taken from the program's own
// bound events: a value typed into it during a job and left by Tab acts at the job's end as the
// same typing acts with no job. Each tab or window is walked twice from a fresh start over the
// same data, field by field in the same order: once typing each field during a job held at its
// first step, once with no job; after each field every field of the tab or window is read, and
// the two readings must agree, or the change is refused with words that name the field.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/qt/QtJobRunner.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/FTAnalize.h"
#include "mainwindow/JobGate.h"
#include "mainwindow/TabCOPI.h"
#include "mainwindow/TabEd.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabModels.h"
#include "mainwindow/TabVEMO.h"
#include "mainwindow/TabGraf.h"
#include "mainwindow/TabTest.h"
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

// The main window's top page a widget stands on ("" when none), else its window's name.
std::string GroupOf(const std::string& Window, QWidget* W) {
  if (Window != "Corvesta") return Window;
  std::string page;
  for (QWidget* p = W; p && p->parentWidget(); p = p->parentWidget())
    if (auto* tw = qobject_cast<QTabWidget*>(p->parentWidget()->parentWidget());
        tw && tw->indexOf(p) >= 0)
      page = p->objectName().toStdString();
  return page;
}

// A field with a handler of its change: its window, the control's name and its events.
struct TField {
  std::string Window, Group, Control, Events;
  QPointer<QWidget> W;
};

// The program's fields whose change (typed text, a value stepped, the field left) has a handler,
// kept while a job runs, by group, in the order the windows bind them.
std::map<std::string, std::vector<TField>> FieldsWithHandlers() {
  std::map<std::string, std::vector<TField>> out;
  std::map<std::string, size_t> at;  // window.control -> index in its group
  for (platform::TEventSource* s : platform::EventSources())
    for (const platform::TGateEvent& e : s->GateEvents()) {
      QWidget* f = FieldOf(e.Sender);
      if (!f || e.Event == "OnClick" || e.Event == "OnDblClick" || e.Event == "OnEnter") continue;
      if (jobgate::WhileAJobRuns(e) != jobgate::TWhile::Keep) continue;
      const std::string group = GroupOf(e.Window, f);
      if (group.empty()) continue;
      const std::string key = e.Window + "." + e.Control;
      if (const auto it = at.find(key); it != at.end()) {
        out[group][it->second].Events += " " + e.Event;
        continue;
      }
      at[key] = out[group].size();
      out[group].push_back({e.Window, group, e.Control, e.Event, f});
    }
  return out;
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
      for (int row = 0; row < std::min(g->RowCount(), 60); ++row)
        for (int col = 0; col < cols; ++col)
          if (TCell* cell = g->CellAt(col, row))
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

class KeptFields : public HeldJobTest {
 protected:
  // A job of the test's own held at its first step (the gate holds back what the user changes
  // as for any job); the words after its end are marked.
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

  // One field's typing and what the tab or window reads after it.
  struct TStep {
    std::string Control, Typed;
    bool Skipped = false, Said = false;
    std::map<std::string, std::string> After;
  };
  // A fresh program over the data; each field of Group typed in turn (during a held job, else
  // with no job) with the values of Typed (none: each field's own), the group read after each.
  std::vector<TStep> Walk(const std::string& Group, bool DuringJob, const std::vector<TStep>* Typed) {
    std::vector<TStep> steps;
    Fresh();
    // (the line styles the picture tool adds live as long as the process; a program starts
    // with none, and so does each walk)
    PlotLineStyles().List->Clear();
    PlotLineStyles().Selected = -1;
    Loaded();
    if (HasFatalFailure()) return steps;
    const std::vector<TField> fields = FieldsWithHandlers()[Group];
    for (size_t i = 0; i < fields.size(); ++i) {
      const TField& f = fields[i];
      TStep s;
      s.Control = f.Control;
      QWidget* W = f.W;
      if (W) {
        if (f.Window != "Corvesta") {
          W->window()->show();
        }
        ShowSheetOf(W);
      }
      Settle();
      if (!W || !W->isVisible() || !W->isEnabled()) {
        s.Skipped = true;
        steps.push_back(s);
        continue;
      }
      s.Typed = Typed && i < Typed->size() ? (*Typed)[i].Typed : ValueFor(W);
      if (DuringJob) StartHold();
      if (HasFatalFailure()) return steps;
      Mark();
      TypeAndLeave(W, s.Typed);
      if (DuringJob)
        EndHold();
      else
        Settle();
      if (HasFatalFailure()) return steps;
      s.Said = Said(f.Control);
      QWidget* root = W->window();
      if (f.Window == "Corvesta")
        for (QWidget* p = W; p; p = p->parentWidget())
          if (p->objectName().toStdString() == Group) root = p;
      s.After = Reading(root);
      steps.push_back(s);
    }
    return steps;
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
    std::string report;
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
      report += "\n  " + k + ": " + va.substr(0, 200) + "   (no job: " + vb.substr(0, 200) + ")";
    }
    before = parts;
    EXPECT_TRUE(report.empty() || a.Said)
        << group << ": " << a.Control << " typed \"" << a.Typed
        << "\" during a job and left by Tab; at the job's end, against the same with no job:" << report;
  }
  std::printf("%s: %d fields typed, %zu skipped, %.1f s\n", group.c_str(), typed, job.size() - typed,
              t.elapsed() / 1000.0);
  EXPECT_GT(typed, 0);
}

INSTANTIATE_TEST_SUITE_P(Tabs, KeptFieldsOf, ::testing::Values("TabTest", "TabCOPI", "TabDB", "TabDi", "TabDialog",
                                                            "TabGIF", "TabGraf",
                                                            "TabModels", "TabProj", "TabStart", "TabUnno",
                                                            "TabVARI", "TabFITS", "PicTool", "FTAnalize", "TabDebug"),
                         [](const ::testing::TestParamInfo<std::string>& I) { return I.param; });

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

}  // namespace
