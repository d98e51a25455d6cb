// Real input while a job runs: every visible, enabled widget of every window, found by walking
// the windows (not from a list), gets what a user gives: clicks at its centre (on a few cells of
// a grid or a list), double and right clicks, the wheel as the window system delivers it, and
// keys (Enter, Ctrl+Enter, Delete, typed digits). Popups that open are answered by a chosen item,
// boxes by the tests' handler, file dialogs cancelled. This happens while a job of each kind is
// held paused, and while a handler that turns the event loop (the CORA frames, the Graf series)
// runs with a RUN started inside it. Afterwards the job's results equal a clean run's, both at the
// job's end and after the kept changes have run, and every change the user made to a grid cell, a
// session row, a combo box or an edit landed on what the user saw when making it, or was refused
// with words the user sees.
//
// The choices (order of the children, which inputs a widget gets, cells, popup items) come from
// a seed, printed with the counts; CORVESTA_INPUT_SEED=<n> repeats a walk, =random picks one.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QSignalBlocker>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppLinks.h"
#include "app/cvApp.h"
#include "app/cvEd.h"
#include "app/qt/QtJobRunner.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/FFiltr.h"
#include "mainwindow/FTAnalize.h"
#include "mainwindow/JobGate.h"
#include "mainwindow/TabCOPI.h"
#include "mainwindow/TabCORA.h"
#include "mainwindow/TabEd.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabGraf.h"
#include "mainwindow/TabModels.h"
#include "mainwindow/TabProj.h"
#include "mainwindow/TabUnno.h"
#include "mainwindow/TabVARI.h"
#include "mainwindow/TabVEMO.h"
#include "mainwindow/support/HeldJobs.h"
#include "mainwindow/support/ProgramEnv.h"
#include "models/variator/cvLVari.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvLVemo.h"
#include "models/vectors/cvVePa.h"
#include "models/vectors/cvVemo.h"
#include "platform/CodePage.h"
#include "platform/Memo.h"
#include "platform/qt/FormRegistry.h"
#include "platform/qt/QtCanvas.h"
#include "plotting/cvGraph.h"
#include "plotting/cvPLOT.h"
#include "plotting/cvPicTool.h"
#include "plotting/cvWorldWin.h"
#include "plotting/qt/cvFCalc.h"
#include "plotting/qt/cvFMap.h"
#include "plotting/qt/cvFPicTool.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"
#include "scans/cvFIOut.h"
#include "scans/cvLFIOut.h"
#include "scans/cvMapView.h"
#include "scans/cvR4Pict.h"
#include "support/FocusedInput.h"
#include "synthesis/fit/cvDialogCalc.h"
#include "synthesis/profiles/cvLUnno.h"

namespace {

using namespace heldjob;

std::string Name(const QObject* O) {
  if (!O) return "(none)";
  std::string s = O->objectName().toStdString();
  return s.empty() ? std::string(O->metaObject()->className()) : s;
}

// The control the words name for a widget: a spin box's or an editable list's own edit is named
// by its box.
std::string ControlName(const QWidget* W) {
  const QWidget* p = W ? W->parentWidget() : nullptr;
  if (qobject_cast<const QLineEdit*>(W) && p &&
      (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p)))
    return Name(p);
  return Name(W);
}

// A widget's place for a failure's text: its name and its named parents up to its window.
std::string Path(const QWidget* W) {
  std::string s = Name(W);
  for (const QWidget* p = W ? W->parentWidget() : nullptr; p; p = p->parentWidget())
    if (!p->objectName().isEmpty()) {
      s = Name(p) + "/" + s;
      if (p->isWindow()) break;
    }
  return s;
}

// The seed of a walk: CORVESTA_INPUT_SEED when set ("random": a fresh one), else fixed per test.
uint32_t SeedFor(const std::string& Test) {
  if (const char* e = std::getenv("CORVESTA_INPUT_SEED")) {
    if (std::string(e) == "random") return std::random_device{}();
    return static_cast<uint32_t>(std::strtoul(e, nullptr, 10));
  }
  return static_cast<uint32_t>(std::hash<std::string>{}(Test) & 0x7fffffffu);
}

// The texts of a grid's cells, rows by columns (at most 300 rows).
using TGridTexts = std::vector<std::vector<std::string>>;
TGridTexts Texts(TCvGrid* G) {
  TGridTexts t;
  const int cols = G->Columns().ColumnCount();
  for (int r = 0; r < std::min(G->RowCount(), 300); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < cols; ++c) {
      TCell* cell = G->CellAt(c, r);
      row.push_back(cell ? cell->GetAsText() : std::string());
    }
    t.push_back(std::move(row));
  }
  return t;
}

// Two cell texts that say the same: equal, or equal numbers.
bool SameValue(const std::string& A, const std::string& B) {
  if (TrimSp(A) == TrimSp(B)) return true;
  char* ea = nullptr;
  char* eb = nullptr;
  const std::string a = TrimSp(A), b = TrimSp(B);
  if (a.empty() || b.empty()) return false;
  const double x = std::strtod(a.c_str(), &ea), y = std::strtod(b.c_str(), &eb);
  return *ea == 0 && *eb == 0 && x == y;
}

// A change the user made, as the user saw it when making it.
struct TChange {
  enum TKind { Cell, Session, Value } Kind = Value;
  QPointer<QWidget> Control;
  std::string Control_;  // its place, for the report
  // Cell: the cell typed into, its text before and as shown after the typing, the grid then
  int Col = -1, Row = -1;
  std::string Before, Shown;
  TGridTexts Grid;
  std::string RowKey;  // the row's key as the program knows it ("": its other cells)
  int Seq = 0;         // its place among the walk's changes
  // Session: the session of the row clicked; Value: the text the control shows
};

// A picture tool field of the current curve's style.
bool StyleField(const std::string& Name) {
  static const std::set<std::string> style = {"edLineStyle", "cbMark",     "cbLineStile",
                                              "cbForeColor", "edMarkSize", "edLineSize",
                                              "edDashGap",   "edDashWide", "edDashDot"};
  return style.count(Name) > 0;
}

// What a walk did.
struct TWalkCount {
  std::map<std::string, int> WidgetsPerWindow;
  std::map<std::string, int> Events;  // by kind of input
  int Widgets = 0, Tabs = 0, TabsRefused = 0, Popups = 0, MenuItems = 0, Dialogs = 0;
  int Sampled = 0;  // widgets that got only a click, the time being up
  std::string Line() const {
    std::string s = "widgets " + std::to_string(Widgets) + " (by window:";
    for (const auto& [w, n] : WidgetsPerWindow) s += " " + w + " " + std::to_string(n);
    int all = 0;
    std::string ev;
    for (const auto& [k, n] : Events) {
      ev += " " + k + " " + std::to_string(n);
      all += n;
    }
    s += "), events " + std::to_string(all) + " (" + ev.substr(ev.empty() ? 0 : 1) + "), tabs " +
         std::to_string(Tabs) + " (not shown " + std::to_string(TabsRefused) + "), popups " +
         std::to_string(Popups) + " (items clicked " + std::to_string(MenuItems) +
         "), dialogs closed " + std::to_string(Dialogs) + ", click only " + std::to_string(Sampled);
    return s;
  }
};

// The FITS tab's map record, watched: the maps whose fields it put on the panel since the walk
// began (each took the tab's pixel and ranges then: a map shown, stepped or loaded from the list),
// by name, with the walk's change count at that moment.
class TPanelMaps : public TFITSMapCtls {
 public:
  TPanelMaps(TFITSMapCtls& Inner, const int& Seq) : inner_(Inner), seq_(Seq) {
    SetFITSMapCtls(this);
  }
  ~TPanelMaps() override {
    if (&FITSMapCtls() == this) SetFITSMapCtls(&inner_);
  }
  std::string Get(const std::string& Name) override { return inner_.Get(Name); }
  void Set(const std::string& Name, const std::string& Value) override {
    if (Name == "lbFIONa" && Value.size() > 2) Described[Value.substr(1, Value.size() - 2)] = seq_;
    inner_.Set(Name, Value);
  }
  void ShowFIOutInMap(TFIOut& Map) override { inner_.ShowFIOutInMap(Map); }
  void ShowFIOutRange(TFIOut& Map) override { inner_.ShowFIOutRange(Map); }
  bool PrepPictPlotter() override { return inner_.PrepPictPlotter(); }
  std::map<std::string, int> Described;

 private:
  TFITSMapCtls& inner_;
  const int& seq_;
};

class RealInput : public HeldJobTest {
 protected:
  void SetUp() override {
    HeldJobTest::SetUp();
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    seed_ = SeedFor(test);
    rng_.seed(seed_);
    if (const char* e = std::getenv("CORVESTA_INPUT_SHARE")) share_ = std::atof(e);
  }

  bool Chance(double P) { return std::uniform_real_distribution<double>(0, 1)(rng_) < P; }
  int Pick(int N) { return N <= 1 ? 0 : std::uniform_int_distribution<int>(0, N - 1)(rng_); }

  // ---------------------------------------------------------------- giving input

  // Popups, dialogs and windows that an input opened: a menu answered by one of its items (or
  // closed), a list popup by one of its rows, a dialog closed. Boxes go to the tests' handler
  // and file dialogs to the scripted answers: neither blocks.
  void Answer() {
    for (int round = 0; round < 6; ++round) {
      QApplication::processEvents();
      if (QWidget* p = QApplication::activePopupWidget()) {
        ++count_.Popups;
        AnswerPopup(p);
        continue;
      }
      if (QWidget* m = QApplication::activeModalWidget()) {
        ++count_.Dialogs;
        if (auto* d = qobject_cast<QDialog*>(m))
          d->reject();
        else
          m->close();
        continue;
      }
      break;
    }
  }
  void AnswerPopup(QWidget* P) {
    QPointer<QWidget> p(P);
    if (auto* m = qobject_cast<QMenu*>(P)) {
      std::vector<QAction*> items;
      for (QAction* a : m->actions())
        if (a->isEnabled() && a->isVisible() && !a->isSeparator() && !a->menu()) items.push_back(a);
      if (!items.empty() && Chance(0.8)) {
        QAction* a = items[static_cast<size_t>(Pick(static_cast<int>(items.size())))];
        ++count_.MenuItems;
        ++count_.Events["menu item"];
        focused::Click(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
        QApplication::processEvents();
      }
    } else if (auto* v = P->findChild<QAbstractItemView*>()) {
      // a combo box's list: one of its rows
      QAbstractItemModel* model = v->model();
      if (model && model->rowCount() > 0 && Chance(0.8)) {
        const QModelIndex i = model->index(Pick(model->rowCount()), 0);
        const QRect r = v->visualRect(i);
        if (r.isValid() && v->viewport()->rect().contains(r.center())) {
          ++count_.MenuItems;
          ++count_.Events["list item"];
          focused::Click(v->viewport(), Qt::LeftButton, {}, r.center());
          QApplication::processEvents();
        }
      }
    }
    if (p && p->isVisible()) p->close();
  }

  bool Usable(const QWidget* W) const {
    return W && W->isVisible() && W->isEnabled() && W->width() > 1 && W->height() > 1;
  }
  // Keys go to controls that take the focus.
  static bool TakesKeys(const QWidget* W) {
    return (W->focusPolicy() & Qt::ClickFocus) || (W->focusPolicy() & Qt::TabFocus);
  }

  // The wheel as the window system delivers it: a spontaneous event to the widget under the
  // point, passed on to its parents while none takes it.
  void Wheel(QWidget* W, QPoint P, int Dy) {
    if (!focused::Activate(W)) return;
    QWidget* at = W->childAt(P);
    QWidget* target = at ? at : W;
    const QPoint local = target->mapFrom(W, P);
    QWheelEvent e(QPointF(local), QPointF(target->mapToGlobal(local)), QPoint(), QPoint(0, Dy),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(target, &e);
    ++count_.Events["wheel"];
  }

  // A memo's text ("" for other widgets).
  static QString MemoText(QWidget* W) {
    if (auto* m = qobject_cast<QTextEdit*>(W)) return m->toPlainText();
    if (auto* m = qobject_cast<QPlainTextEdit*>(W)) return m->toPlainText();
    return {};
  }
  // A value control (an edit, a combo box, a spin box; an editable combo's or a spin box's edit
  // counts as its box) and what it shows.
  static QWidget* ValueOwner(QWidget* W, std::string& Value) {
    QWidget* owner = W;
    if (auto* le = qobject_cast<QLineEdit*>(W)) {
      if (auto* cb = qobject_cast<QComboBox*>(le->parentWidget())) owner = cb;
      if (auto* sb = qobject_cast<QAbstractSpinBox*>(le->parentWidget())) owner = sb;
    }
    if (auto* sb = qobject_cast<QAbstractSpinBox*>(owner)) {
      Value = sb->text().toStdString();
      return owner;
    }
    if (auto* cb = qobject_cast<QComboBox*>(owner)) {
      Value = cb->currentText().toStdString();
      return owner;
    }
    if (auto* le = qobject_cast<QLineEdit*>(owner)) {
      Value = le->text().toStdString();
      return owner;
    }
    return nullptr;
  }
  // Before the input: what the control showed (the first time only); after it: what the user
  // left in it.
  void NoteValueBefore(QWidget* W) {
    std::string v;
    if (QWidget* o = ValueOwner(W, v); o && !values_.count(o)) values_[o] = {o, Path(o), v, v};
  }
  // Took: the input ended by what gives a list's edit its text (Enter, a pick, the wheel).
  void NoteValue(QWidget* W, bool Took = true) {
    std::string v;
    if (QWidget* o = ValueOwner(W, v); o && values_.count(o)) {
      values_[o].Taken = Took || (v == values_[o].Last && values_[o].Taken);
      values_[o].Last = v;
      values_[o].Touched = ++changeSeq_;
      if (FPicTool && o->window() == FPicTool) curveAt_[o] = ToolCurve();
      if (v != values_[o].Before) {
        values_[o].Seq = changeSeq_;
        NoteOwner(o);
      }
    }
  }

  // Enter pressed on a value control (its entry ended so).
  void NoteEntered(QWidget* W) {
    std::string v;
    if (W)
      if (QWidget* o = ValueOwner(W, v)) entered_.insert(o);
  }

  // The input one widget gets (all of it, or a left click only once the time is up).
  void Give(QWidget* W, bool Full) {
    QPointer<QWidget> w(W);
    const QPoint c = W->rect().center();
    auto alive = [&] { return w && Usable(w); };
    NoteValueBefore(W);
    // (the control given input and the controls holding it: a grid's viewport is its grid's)
    ++changeSeq_;
    for (const QWidget* p = W; p; p = p->isWindow() ? nullptr : p->parentWidget())
      givenAt_[ControlName(p)] = changeSeq_;
    // (a memo's text changed by this input: the memo, or the memo whose viewport W is)
    QPointer<QWidget> memo =
        qobject_cast<QTextEdit*>(W) || qobject_cast<QPlainTextEdit*>(W) ? W
        : W->parentWidget() && (qobject_cast<QTextEdit*>(W->parentWidget()) ||
                                qobject_cast<QPlainTextEdit*>(W->parentWidget()))
            ? W->parentWidget()
            : nullptr;
    const QString memoBefore = memo ? MemoText(memo) : QString();
    struct TMemoTyped {
      RealInput& T;
      QPointer<QWidget>& Memo;
      const QString& Before;
      ~TMemoTyped() {
        if (Memo && MemoText(Memo) != Before)
          T.memoTyped_[ControlName(Memo)] = {++T.changeSeq_, ToolCurve()};
      }
    } memoTyped{*this, memo, memoBefore};
    focused::Click(W, Qt::LeftButton, {}, c);
    ++count_.Events["click"];
    Answer();
    if (!Full) {
      if (w) NoteValue(w);
      return;
    }
    if (alive() && Chance(share_)) {
      focused::DClick(w, Qt::LeftButton, {}, c);
      ++count_.Events["double click"];
      Answer();
    }
    if (alive() && Chance(share_)) {
      focused::Click(w, Qt::RightButton, {}, c);
      ++count_.Events["right click"];
      Answer();
    }
    // (whether the text left was given by Enter, a pick or the wheel, or typed after them)
    bool took = false;
    if (alive() && Chance(share_)) {
      Wheel(w, c, Chance(0.5) ? 120 : -120);
      took = true;
      Answer();
    }
    if (alive() && TakesKeys(w)) {
      // Esc and Space never: the runner takes them (cancel, pause) outside typed-text controls;
      // a control whose value belongs to an object is always typed into
      if (TOwned o; OwnedOf(w, o) || Chance(share_)) {
        focused::Keys(w, Chance(0.5) ? "7" : "40");
        took = false;
        ++count_.Events["digits"];
        Answer();
      }
      if (alive() && Chance(share_)) {
        focused::Key(w, Qt::Key_Delete);
        took = false;
        ++count_.Events["Delete"];
        Answer();
      }
      if (alive() && Chance(share_)) {
        focused::Key(w, Qt::Key_Return);
        NoteEntered(w);
        took = true;
        ++count_.Events["Enter"];
        Answer();
      }
      if (alive() && Chance(share_)) {
        focused::Key(w, Qt::Key_Return, Qt::ControlModifier);
        NoteEntered(w);
        took = true;
        ++count_.Events["Ctrl+Enter"];
        Answer();
      }
    }
    // a list whose value belongs to an object left on one of its entries (typed text that is
    // none has no value to act on): the wheel steps it, as a user picks an entry so
    if (TOwned o; alive() && w && OwnedOf(w, o))
      if (auto* cb = qobject_cast<QComboBox*>(o.Control.data());
          cb && cb->count() > 1 && cb->findText(cb->currentText()) < 0 && Usable(cb)) {
        Wheel(cb, cb->rect().center(), Chance(0.5) ? 120 : -120);
        took = true;
        Answer();
      }
    if (w) NoteValue(w, took);
  }

  // Where a key typed into a grid's cell goes: what holds the focus in the grid's window (the
  // editor the first key opened), else the grid.
  static QWidget* KeysTo(TCvGrid* G) {
    QWidget* f = QApplication::focusWidget();
    return f && f->window() == G->window() ? f : G->viewport();
  }

  // A grid: a few of its shown cells clicked, double-clicked, right-clicked and typed into; a
  // cell whose text took the typing is a change the user made.
  void GiveGrid(TCvGrid* G, bool Full) {
    QPointer<TCvGrid> g(G);
    const int cols = G->Columns().ColumnCount();
    const int rows = G->RowCount();
    if (cols == 0 || rows == 0) return;
    const int first = std::max(0, G->FirstShownRow());
    const int last = std::min(rows - 1, std::max(first, G->LastShownRow()));
    const int cells = Full ? 3 : 1;
    for (int k = 0; k < cells && g && Usable(g); ++k) {
      const int r = first + Pick(last - first + 1);
      const int c = Pick(cols);
      const TGxRect rc = g->GetCellRect(c, r);
      const QPoint p((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2);
      QWidget* vp = g->viewport();
      if (rc.Width() <= 2 || rc.Height() <= 2 || !vp->rect().contains(p)) continue;
      const std::string session = SessionOf(g, r);
      focused::Click(vp, Qt::LeftButton, {}, p);
      ++count_.Events["cell click"];
      Answer();
      if (!g) return;
      if (!session.empty() && g->RowCount() > r) {
        TChange s;
        s.Kind = TChange::Session;
        s.Control = g.data();
        s.Control_ = Path(g);
        s.Shown = session;
        changes_.push_back(s);
      }
      if (!Full) continue;
      if (Chance(share_)) {
        focused::DClick(vp, Qt::LeftButton, {}, p);
        ++count_.Events["cell double click"];
        Answer();
      }
      if (g && Usable(g) && Chance(share_ / 2)) {
        focused::Click(vp, Qt::RightButton, {}, p);
        ++count_.Events["cell right click"];
        Answer();
      }
      if (g && Usable(g) && Chance(share_) && r < g->RowCount()) {
        const TGridTexts then = Texts(g);
        const std::string rowKey = ProgramRowKey(g, r);
        const std::string digits = Chance(0.5) ? "7" : "40";
        focused::Click(vp, Qt::LeftButton, {}, p);
        for (char d : digits)
          if (g) focused::Key(KeysTo(g), d);
        if (g) focused::Key(KeysTo(g), Qt::Key_Return);
        ++count_.Events["cell typed"];
        Answer();
        if (g && r < g->RowCount() && r < static_cast<int>(then.size())) {
          TCell* cell = g->CellAt(c, r);
          const std::string shown = cell ? cell->GetAsText() : std::string();
          if (shown != then[static_cast<size_t>(r)][static_cast<size_t>(c)] &&
              shown.find(digits) != std::string::npos) {
            TChange e;
            e.Kind = TChange::Cell;
            e.Control = g.data();
            e.Control_ = Path(g);
            e.Col = c;
            e.Row = r;
            e.Before = then[static_cast<size_t>(r)][static_cast<size_t>(c)];
            e.Shown = shown;
            e.Grid = then;
            e.RowKey = rowKey;
            e.Seq = ++changeSeq_;
            changes_.push_back(e);
          }
        }
      }
    }
  }
  // The session a row of the FITS tab's sessions grid stands for (empty for other grids).
  static std::string SessionOf(TCvGrid* G, int Row) {
    if (G != Corvesta->FITSTab().ngFITS_YM || Row >= G->RowCount()) return "";
    TGxCustomColumn* c = G->ColumnByName("GxFITS_DaTi");
    return c ? G->CellAt(c->Index(), Row)->GetAsText() : "";
  }

  // A list, tree or table view: a few of its shown items clicked and double-clicked.
  void GiveItems(QAbstractItemView* V, bool Full) {
    QAbstractItemModel* m = V->model();
    if (!m || m->rowCount() == 0) return;
    for (int k = 0; k < (Full ? 3 : 1); ++k) {
      const QModelIndex i = m->index(Pick(m->rowCount()), Pick(std::max(1, m->columnCount())));
      const QRect r = V->visualRect(i);
      if (!r.isValid() || !V->viewport()->rect().contains(r.center())) continue;
      focused::Click(V->viewport(), Qt::LeftButton, {}, r.center());
      ++count_.Events["item click"];
      Answer();
      if (Full && Chance(share_) && Usable(V)) {
        focused::DClick(V->viewport(), Qt::LeftButton, {}, r.center());
        ++count_.Events["item double click"];
        Answer();
      }
    }
  }

  // ---------------------------------------------------------------- the walk

  void Walk(QWidget* W, const std::string& Window) {
    if (!Usable(W) || walked_.count(W)) return;
    walked_.insert(W);
    // (a control whose value belongs to an object gets all of its input, the time up or not)
    TOwned owned;
    const bool full = clock_.elapsed() < budgetMs_ || OwnedOf(W, owned);
    if (auto* tw = qobject_cast<QTabWidget*>(W)) {
      // every tab shown by a click on its tab, as the user reaches it, and walked
      for (int i = 0; i < tw->count(); ++i) {
        if (!tw->isTabEnabled(i) || !tw->isTabVisible(i) || !Usable(tw)) continue;
        QTabBar* bar = tw->tabBar();
        ++count_.Tabs;
        focused::Click(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        ++count_.Events["tab"];
        Answer();
        if (!tw || tw->currentIndex() != i) {
          ++count_.TabsRefused;
          continue;
        }
        walked_.erase(tw->widget(i));
        Walk(tw->widget(i), Window);
      }
      return;
    }
    ++count_.Widgets;
    ++count_.WidgetsPerWindow[Window];
    if (!full) ++count_.Sampled;
    QPointer<QWidget> w(W);
    if (auto* g = dynamic_cast<TCvGrid*>(W)) {
      GiveGrid(g, full);
      if (g && g->viewport()) walked_.insert(g->viewport());
    } else if (auto* v = qobject_cast<QAbstractItemView*>(W)) {
      GiveItems(v, full);
      if (v && v->viewport()) walked_.insert(v->viewport());
    }
    if (!w) return;
    if (Usable(w)) Give(w, full);
    if (!w) return;
    // the children as they are now, in an order of the seed's
    std::vector<QPointer<QWidget>> kids;
    for (QWidget* k : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (!k->isWindow()) kids.emplace_back(k);
    std::shuffle(kids.begin(), kids.end(), rng_);
    for (const QPointer<QWidget>& k : kids)
      if (k) Walk(k, Window);
  }

  // Every window shown, and any a walk showed, walked once.
  void WalkEverything(int BudgetMs) {
    budgetMs_ = BudgetMs;
    clock_.start();
    std::set<QWidget*> windows;
    for (int round = 0; round < 8; ++round) {
      std::vector<QPointer<QWidget>> tops;
      for (QWidget* t : QApplication::topLevelWidgets())
        if (t->isVisible() && !windows.count(t) && t->windowType() != Qt::Popup &&
            t->windowType() != Qt::ToolTip && t->windowType() != Qt::Desktop)
          tops.emplace_back(t);
      if (tops.empty()) break;
      std::shuffle(tops.begin(), tops.end(), rng_);
      for (const QPointer<QWidget>& t : tops) {
        if (!t) continue;
        windows.insert(t);
        reached_.insert(t);
        Walk(t, Name(t));
      }
    }
    if (everyWindow_) CheckReached("every window");
  }

  // ---------------------------------------------------------------- the checks

  // A row's key where the program gives its grid one (a session, a parameter, a vector's id).
  static std::string ProgramRowKey(TCvGrid* G, int Row) {
    auto* f = dynamic_cast<TFormCvGrid*>(G);
    return f && f->PlaceRowKey && Row >= 0 && Row < G->RowCount() ? f->PlaceRowKey(Row) : "";
  }

  // Words the user saw after the job's end about a control: a panel line or a box naming it, or
  // a line the program's warnings wrote where the user sent them (the Debug tab's memo, the log
  // file: the walk's clicks on the sink's switches turn the boxes off).
  bool Said(const std::string& Control) const {
    for (size_t i = lineMark_; i < lines_.size(); ++i)
      if (lines_[i].find(Control) != std::string::npos) return true;
    for (size_t i = boxMark_; i < boxes->Shown().size(); ++i)
      if (boxes->Shown()[i].text.find(Control) != std::string::npos) return true;
    return SinkSince().find(Control) != std::string::npos;
  }
  // The Debug tab's memo of the sink, when its tab is built (nullptr: not built; looking it up
  // builds nothing).
  static const platform::Memo* SinkMemo() {
    return dynamic_cast<const platform::Memo*>(Corvesta->Registry.Find("MemoDbg"));
  }
  // Where the sink's memo and log file stood at the job's end.
  void MarkSink() {
    const platform::Memo* m = SinkMemo();
    sinkMemoMark_ = m ? m->LineCount() : 0;
    sinkState_.clear();
    sinkLog_ = Sayer ? Sayer->LogName : std::string();
    std::error_code ec;
    const auto size = std::filesystem::file_size(platform::Cp1251ToUtf8(sinkLog_), ec);
    sinkLogMark_ = ec ? 0 : static_cast<size_t>(size);
  }
  // Their lines since (the log's in the program's code page, as the words are compared); read
  // again only when the memo or the log file has grown.
  const std::string& SinkSince() const {
    const platform::Memo* m = SinkMemo();
    const std::string log = Sayer ? Sayer->LogName : std::string();
    if (Sayer && Sayer->LogFile) std::fflush(Sayer->LogFile);
    std::error_code ec;
    const auto size = log.empty() ? 0 : std::filesystem::file_size(platform::Cp1251ToUtf8(log), ec);
    const std::string state = std::to_string(m ? m->LineCount() : 0) + "|" + log + "|" +
                              std::to_string(ec ? 0 : size);
    if (state == sinkState_) return sinkSeen_;
    sinkState_ = state;
    sinkSeen_.clear();
    for (int i = sinkMemoMark_; m && i < m->LineCount(); ++i) sinkSeen_ += m->Line(i) + "\n";
    if (log.empty()) return sinkSeen_;
    std::ifstream f(platform::Cp1251ToUtf8(log), std::ios::binary);
    if (log == sinkLog_) f.seekg(static_cast<std::streamoff>(sinkLogMark_));
    sinkSeen_ += Cp(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()));
    return sinkSeen_;
  }
  std::string SaidAfter() const {
    std::string s;
    for (size_t i = lineMark_; i < lines_.size() && i < lineMark_ + 12; ++i) s += "  panel: " + lines_[i] + "\n";
    for (size_t i = boxMark_; i < boxes->Shown().size() && i < boxMark_ + 6; ++i)
      s += "  box: " + boxes->Shown()[i].text.substr(0, 200) + "\n";
    return s;
  }

  // Text typed into a grid's cell with no job running (the cell's text replaced, then Enter), as
  // the walk types: what the cell shows then.
  std::string RetypeCell(TCvGrid* G, int Col, int Row, const std::string& Text) {
    if (JobRuns() || Text.empty() || !Usable(G)) return "(not typed again)";
    QPointer<TCvGrid> g(G);
    G->ScrollRowIntoView(Row);
    QApplication::processEvents();
    const TGxRect rc = G->GetCellRect(Col, Row);
    QWidget* vp = G->viewport();
    focused::Click(vp, Qt::LeftButton, {}, QPoint((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2));
    Answer();
    if (!g) return "(gone)";
    // the first key opens the cell's editor; its text is then replaced
    focused::Key(KeysTo(g), Text[0]);
    if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget())) e->selectAll();
    for (char ch : Text)
      if (g) focused::Key(KeysTo(g), ch);
    if (g) focused::Key(KeysTo(g), Qt::Key_Return);
    Answer();
    Settle();
    if (!g || Row >= g->RowCount()) return "(gone)";
    TCell* cell = g->CellAt(Col, Row);
    return cell ? cell->GetAsText() : "(no cell)";
  }

  // Each change landed on what the user saw when making it, or was refused with words naming
  // the control; never applied to another object, never lost without a word. (The last change of
  // each cell, row choice or value counts: a later one replaces it.)
  // What the controls, the grids typed into and the sessions grid show once the job and its kept
  // changes are done, read before the checks type anything again: typing into a field runs its
  // handler, which may write others, and typing into one of another tab shows that tab, which
  // fills its grids anew.
  struct TSeen {
    std::map<QWidget*, std::string> Shows;
    std::map<QWidget*, std::string> Owners;  // the object each owned control showed then
    std::map<const QObject*, TGridTexts> Grids;
    std::map<const QObject*, std::vector<std::string>> RowKeys;  // the program's own, by row
    std::string Session;
    uint32_t ToolCurve = 0;  // the picture tool's curve, by its own number
    // what the tool's refresh writes into its fields then (the checks' retyping may change the
    // curve's area or windows later)
    std::map<QWidget*, std::string> Refreshed;
  };
  // A style typed into the curves' grid after the walk's change Seq: it replaces the whole style
  // of its row's curve, which it makes current, as with no job.
  bool GridStyleAfter(int Seq) const {
    return std::any_of(changes_.begin(), changes_.end(), [&](const TChange& c) {
      auto* g = dynamic_cast<TGxCustomGrid*>(c.Control.data());
      return c.Kind == TChange::Cell && g && c.Seq > Seq && g->objectName() == "gx_PicList" &&
             c.Col >= 0 && c.Col < g->Columns().ColumnCount() &&
             g->Columns().Column(c.Col)->Name == "gxPL_sFmt";
    });
  }
  // The curve the picture tool shows, by its own number (0: none).
  static uint32_t ToolCurve() {
    TPLOTTER* P = FPicTool ? FPicTool->Model.P : nullptr;
    const TOneGraph* g = P ? P->CurPict() : nullptr;
    return g ? g->Serial : 0;
  }
  TSeen SeenNow() {
    TSeen s;
    s.ToolCurve = ToolCurve();
    for (const auto& [key, v] : values_)
      if (v.W) {
        ValueOwner(v.W, s.Shows[key]);
        if (TOwned o; OwnedOf(v.W, o)) s.Owners[key] = OwnerNow(o);
      }
    if (TPLOTTER* P = FPicTool ? FPicTool->Model.P : nullptr) {
      // (the refresh's writes read, then every edit of the tool as it was shown)
      std::vector<std::pair<QLineEdit*, QString>> shown;
      for (QLineEdit* e : FPicTool->findChildren<QLineEdit*>()) shown.emplace_back(e, e->text());
      P->ToolsRefresh();
      QApplication::processEvents();
      for (const auto& [key, v] : values_)
        if (v.W && v.W->window() == FPicTool) ValueOwner(v.W, s.Refreshed[key]);
      for (auto& [e, text] : shown) {
        const QSignalBlocker hold(e);
        if (e->text() != text) e->setText(text);
      }
    }
    for (const TChange& c : changes_)
      if (auto* g = dynamic_cast<TCvGrid*>(c.Control.data()); g && c.Kind == TChange::Cell)
        if (!s.Grids.count(g)) {
          s.Grids[g] = Texts(g);
          for (int r = 0; r < static_cast<int>(s.Grids[g].size()); ++r)
            s.RowKeys[g].push_back(ProgramRowKey(g, r));
        }
    s.Session = Corvesta->FITSTab().CurSession;
    return s;
  }
  void CheckChanges(const std::string& Where) { CheckChanges(Where, SeenNow()); }
  void CheckChanges(const std::string& Where, const TSeen& Seen) {
    std::map<QWidget*, std::string> shows = Seen.Shows;
    std::map<std::string, const TChange*> last;
    for (const TChange& c : changes_) {
      const std::string key = c.Control_ + "|" + std::to_string(c.Kind) +
                              (c.Kind == TChange::Cell ? "|" + std::to_string(c.Col) + "|" +
                                                             std::to_string(c.Row)
                                                       : "");
      last[key] = &c;
    }
    int cells = 0, sessions = 0;
    for (const auto& [key, pc] : last) {
      const TChange& c = *pc;
      auto* g = dynamic_cast<TCvGrid*>(c.Control.data());
      if (c.Kind == TChange::Cell && g) {
        ++cells;
        // the row the user typed into, known by its other cells (the columns typed into left out)
        std::set<int> typedCols;
        for (const TChange& o : changes_)
          if (o.Kind == TChange::Cell && o.Control == c.Control) typedCols.insert(o.Col);
        auto rowKey = [&](const std::vector<std::string>& R) {
          std::string k;
          for (size_t i = 0; i < R.size(); ++i)
            if (!typedCols.count(static_cast<int>(i))) k += R[i] + "\x1f";
          return k;
        };
        const std::string want = rowKey(c.Grid[static_cast<size_t>(c.Row)]);
        const auto seenGrid = Seen.Grids.find(g);
        const TGridTexts now = seenGrid != Seen.Grids.end() ? seenGrid->second : Texts(g);
        const auto seenKeys = Seen.RowKeys.find(g);
        auto rowKeyAt = [&](size_t r) {
          return seenKeys != Seen.RowKeys.end() && r < seenKeys->second.size()
                     ? seenKeys->second[r]
                     : ProgramRowKey(g, static_cast<int>(r));
        };
        int found = -1;
        for (size_t r = 0; r < now.size(); ++r)
          if (c.RowKey.empty() ? rowKey(now[r]) == want
                               : rowKeyAt(r) == c.RowKey)
            found = static_cast<int>(r);
        if (found >= 0) {
          const std::string v = now[static_cast<size_t>(found)][static_cast<size_t>(c.Col)];
          if (SameValue(v, c.Shown) || Said(Name(g))) continue;
          // typed again with no job: where the program keeps it then, the job's end lost it
          const std::string idle = RetypeCell(g, c.Col, found, c.Shown);
          EXPECT_FALSE(SameValue(idle, c.Shown))
              << Where << ": " << c.Control_ << " cell (" << c.Col << ", " << c.Row
              << "): typed to " << c.Shown << " (was " << c.Before << "); after the job its row "
              << found << " shows " << v << ", and nothing named the grid; typed again with no "
              << "job: " << idle << "\n" << SaidAfter();
        } else if (c.RowKey.empty() && c.Row < static_cast<int>(now.size())) {
          // (by the row's other texts: a row the program knows by its key is no longer there,
          // which says nothing of where the value went)
          const std::string v = now[static_cast<size_t>(c.Row)][static_cast<size_t>(c.Col)];
          EXPECT_FALSE(SameValue(v, c.Shown) && !SameValue(c.Before, c.Shown))
              << Where << ": " << c.Control_ << " cell (" << c.Col << ", " << c.Row
              << "): typed to " << c.Shown << " on the row [" << want
              << "]; after the job the grid shows another row there [" << rowKey(now[static_cast<size_t>(c.Row)])
              << "] holding the typed value: applied to another object\n" << SaidAfter();
        }
      } else if (c.Kind == TChange::Session) {
        ++sessions;
        const std::string cur = Seen.Session;
        EXPECT_TRUE(cur == c.Shown || Said(Name(c.Control)))
            << Where << ": the sessions grid's row " << c.Shown
            << " was clicked last; after the job the current session is " << cur
            << ", and nothing named the grid\n" << SaidAfter();
      }
    }
    // values of edits and combo boxes: the user's last one shown, or words naming the control.
    // Where it is not, the same value is typed again with no job running: when the program keeps
    // it then, the job's end lost it.
    int values = 0, replayed = 0;
    for (const auto& [key, v] : values_) {
      if (!v.W || v.Last == v.Before) continue;
      // a picture tool field whose window shows another curve than at the user's last change
      // shows that curve's value (the owner checks read the change on its own curve)
      if (const auto c = curveAt_.find(key); c != curveAt_.end() && c->second != Seen.ToolCurve)
        continue;
      // nor does a style field once a later style of the curves' grid replaced the whole style
      if (FPicTool && v.W->window() == FPicTool && StyleField(ControlName(v.W)) &&
          GridStyleAfter(v.Seq))
        continue;
      // a control whose window shows another object than at the user's last change shows that
      // object's value (the owner checks read the change on its own object)
      const auto ownerThen = Seen.Owners.find(key);
      if (owners_.count(key) && !owners_.at(key).empty() && ownerThen != Seen.Owners.end() &&
          !SameObject(ownerThen->second, owners_.at(key)))
        continue;
      ++values;
      const std::string now = shows[key];
      // a control whose value belongs to an object shows what that object holds once its change
      // acted (a later change of the user's may have moved the object): the owner checks read it
      if (TOwned o; now != v.Last && owners_.count(key) && !owners_.at(key).empty() &&
                    OwnedOf(v.W, o) && o.Kind != TOwnerKind::Curve) {
        std::string seen;
        if (Holds(o, ownerThen != Seen.Owners.end() ? ownerThen->second : OwnerNow(o), now, seen))
          continue;
      }
      if (now == v.Last || Said(ControlName(v.W))) continue;
      // a later change of the user's in a control that shows the same value (an up-down and its
      // edit) wrote it
      if (std::any_of(values_.begin(), values_.end(), [&](const auto& U) {
            const TValue& u = U.second;
            return u.W && u.W != v.W && u.Seq > v.Seq && u.Last != u.Before && u.Last == now;
          }))
        continue;
      // a field of the picture tool shows the curve the tool shows, and is written again from it
      // at each refresh: what it shows after the job is the curve's own when a refresh writes
      // the same (where the value went is checked on the curve by its own test)
      if (const auto r = Seen.Refreshed.find(key); r != Seen.Refreshed.end() && r->second == now)
        continue;
      // so does a field of the main window that the picture tool's refresh writes from the curve
      // (the Graf tab's active point and fulcrum, its move step): found by the refresh writing
      // over a mark left in it
      if (auto* e = qobject_cast<QLineEdit*>(v.W.data());
          e && FPicTool && FPicTool->Model.P && v.W->window() != FPicTool) {
        const QString shown = e->text();
        {
          const QSignalBlocker hold(e);
          e->setText(QStringLiteral("\u2060mark"));
        }
        FPicTool->Model.P->ToolsRefresh();
        QApplication::processEvents();
        const bool written = e->text() != QStringLiteral("\u2060mark");
        const bool same = e->text() == shown;
        if (!written) {
          const QSignalBlocker hold(e);
          e->setText(shown);
        }
        if (written && same) continue;
      }
      // its change acted at the job's end, then a change the walk made in another control wrote
      // it, as with no job (an up-down and its edit, two lists over one variator): the gate says
      // which; the value is that change's answer
      if (LaterWrite(v)) continue;
      std::string how;  // how the field was left when typed again
      bool again = false;
      std::string idle = Retype(v.W, v.Last, 1500, again, how);
      if (!v.W) continue;
      if (again) ++replayed;
      if (again && idle != v.Last) continue;  // the program's own answer, job or not
      ADD_FAILURE() << Where << ": " << v.Place << " was left by the user as \"" << v.Last
                    << "\" (was \"" << v.Before << "\"); after the job it shows \"" << now
                    << "\", and nothing named the control; typed again with no job: \"" << idle
                    << "\"" << how << Near(v, now)
                    << (owners_.count(key) ? "; its object then " + Utf8(owners_.at(key)) : "")
                    << (ownerThen != Seen.Owners.end() ? ", after the job " + Utf8(ownerThen->second)
                                                        : "")
                    << "\n" << SaidAfter();
    }
    std::printf("[real input %s] changes checked: cells %d, session rows %d, values %d (typed "
                "again with no job %d)\n",
                Where.c_str(), cells, sessions, values, replayed);
  }

  // The other value controls that show Now or were left so, and when the walk changed them and
  // gave them input (for a failure's text: a linked control's value).
  template <class TVal>
  std::string Near(const TVal& V, const std::string& Now) const {
    std::string s = "; its change " + std::to_string(V.Seq) + ", last input " +
                    std::to_string(V.Touched);
    if (const auto w = jobgate::WrittenByLaterChange().find(ControlName(V.W));
        w != jobgate::WrittenByLaterChange().end())
      s += "; the gate: written by the later change of " + w->second;
    for (const auto& [k, u] : values_) {
      if (!u.W || u.W == V.W) continue;
      std::string shows;
      ValueOwner(u.W, shows);
      if (shows == Now || u.Last == Now || u.Last == V.Last)
        s += "; " + ControlName(u.W) + " left \"" + u.Last + "\" (was \"" + u.Before +
             "\"), shows \"" + shows + "\", change " + std::to_string(u.Seq) + ", input " +
             std::to_string(u.Touched);
    }
    return s;
  }

  // The value typed again into W with no job (an empty one deleted), ended as the walk ended it
  // and the field left; what the field shows once it has stood StandMs (Again: it was typed
  // again). How: how the field was left. A job that ran meanwhile (one an earlier check's
  // typing started by its timer) keeps the typing: it is typed again once that job has ended.
  std::string Retype(QPointer<QWidget> W, const std::string& Value, int StandMs, bool& Again,
                     std::string& How) {
    TQtJobRunner::TWatch& watch = TQtJobRunner::Watch();
    int ended = 0;
    const auto was = watch.Ended;
    watch.Ended = [&ended, was](const TJob& J) {
      ++ended;
      if (was) was(J);
    };
    std::string idle;
    for (int attempt = 0; attempt < 3; ++attempt) {
      const int before = ended;
      idle = RetypeOnce(W, Value, StandMs, Again, How);
      if (ended == before && !JobRuns()) break;
      Settle();
    }
    watch.Ended = was;
    return idle;
  }
  std::string RetypeOnce(QPointer<QWidget> W, const std::string& Value, int StandMs, bool& Again,
                         std::string& How) {
    How.clear();
    Again = false;
    if (!W) return "(gone)";
    QLineEdit* le = qobject_cast<QLineEdit*>(W.data());
    if (auto* cb = qobject_cast<QComboBox*>(W.data())) le = cb->lineEdit();
    if (auto* sb = qobject_cast<QAbstractSpinBox*>(W.data()))
      le = sb->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    std::string idle = "(not typed again: a list without an edit)";
    // the tabs it stands on shown, as the user reaches it
    for (QWidget* p = le; p; p = p->parentWidget())
      if (auto* tw = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
        if (tw->indexOf(p) >= 0) tw->setCurrentWidget(p);
    QApplication::processEvents();
    // (a tab's show may start its own job: typed again once it has ended)
    Settle();
    // (QTest types ASCII only)
    const bool ascii = std::all_of(Value.begin(), Value.end(),
                                   [](char ch) { return ch >= 0x20 && ch < 0x7f; });
    if (!ascii) idle = "(not typed again: not ASCII)";
    else if (le && !Usable(le)) idle = "(not typed again: not shown)";
    else if (le && JobRuns()) idle = "(not typed again: a job runs)";
    if (ascii && le && Usable(le) && !JobRuns()) {
      Again = true;
      QPointer<QWidget> w = W;
      focused::Focus(le);
      le->selectAll();
      if (Value.empty())
        focused::Key(le, Qt::Key_Delete);
      else
        focused::Keys(le, QString::fromStdString(Value));
      // the entry ended as the walk ended it: Enter where it pressed Enter (an editable list
      // takes its text on Enter: its handler ran on the typed text only so), then the field
      // left
      if (w && (entered_.count(w.data()) || qobject_cast<QComboBox*>(w.data())))
        focused::Key(le, Qt::Key_Return);
      Answer();
      // (left by Tab, as the walk went on to another control: the field had the focus)
      if (w && !le->hasFocus()) {
        focused::Focus(le);
        static_cast<void>(QTest::qWaitFor([&] { return !w || le->hasFocus(); }, 5000));
      }
      const bool had = w && le->hasFocus();
      if (w && le->hasFocus()) focused::Key(le, Qt::Key_Tab);
      if (w && le->hasFocus()) le->clearFocus();
      const bool left = had && w && !le->hasFocus();
      const bool during = JobRuns();
      Answer();
      Settle();
      if (!w) return idle;
      // (a field's handler may act a little after the last key, by its timer: the value is
      // read once it has stood for longer than such a wait)
      ValueOwner(w, idle);
      QElapsedTimer all, stood;
      all.start();
      stood.start();
      while (w && all.elapsed() < 10000 && stood.elapsed() < StandMs) {
        QTest::qWait(50);
        std::string now;
        if (w) ValueOwner(w, now);
        if (w && now != idle) {
          idle = now;
          stood.restart();
        }
      }
      if (!w) return idle;
      How = had ? (left ? " (the field left by Tab" : " (the field kept the focus")
                : " (the field had no focus";
      How += during ? ", a job ran then)" : ")";
    }
    return idle;
  }

  // ---------------------------------------------------------------- the runs

  // The job run once clean; then, on a fresh program, held paused while the walk gives its
  // input; its results at its end and after the kept changes equal the clean run's.
  void Run(const TJobKind& K) {
    using clock = std::chrono::steady_clock;
    const auto t0 = clock::now();
    K.Prepare();
    if (HasFatalFailure()) return;
    K.Press();
    Jobs().Wait();
    QApplication::processEvents();
    const std::string clean = K.Results();
    Settle();
    StartHeld(K);
    if (HasFatalFailure()) return;
    Walked(K, clean, t0);
  }

  // The walk beside the held job, the job let go, and the checks.
  void Walked(const TJobKind& K, const std::string& Clean,
              std::chrono::steady_clock::time_point T0) {
    using clock = std::chrono::steady_clock;
    std::string atEnd;
    bool captured = false;
    Jobs().AfterJob("real input", [&] {
      atEnd = K.Results();
      captured = true;
      curvesAtEnd_.clear();
      if (TPLOTTER* P = FPicTool ? FPicTool->Model.P : nullptr)
        for (int32_t i = 1; i <= P->GraphCount(); ++i) curvesAtEnd_.insert(P->Graph(i)->Serial);
      lineMark_ = lines_.size();
      boxMark_ = boxes->Shown().size();
      MarkSink();
    });
    const auto t1 = clock::now();
    panelMaps_ = std::make_unique<TPanelMaps>(FITSMapCtls(), changeSeq_);
    WalkEverything(walkMs_);
    // (what the user saw last in each field the user changed: a later click elsewhere may have
    // written it)
    for (auto& [w, v] : values_)
      if (v.W && v.Last != v.Before) ValueOwner(v.W, v.Last);
    // (so of each cell the user typed into, on the same row: a later key the walk gave the grid
    // may have edited it)
    for (TChange& c : changes_) {
      auto* g = dynamic_cast<TCvGrid*>(c.Control.data());
      if (!g || c.Kind != TChange::Cell) continue;
      const TGridTexts now = Texts(g);
      const size_t r = static_cast<size_t>(c.Row);
      if (r >= now.size() || r >= c.Grid.size()) continue;
      auto typedCol = [&](size_t i) {
        return std::any_of(changes_.begin(), changes_.end(), [&](const TChange& o) {
          return o.Kind == TChange::Cell && o.Control == c.Control && o.Col == static_cast<int>(i);
        });
      };
      bool same = c.RowKey.empty() || ProgramRowKey(g, c.Row) == c.RowKey;
      for (size_t i = 0; same && i < now[r].size() && i < c.Grid[r].size(); ++i)
        same = now[r][i] == c.Grid[r][i] || typedCol(i);
      if (same) c.Shown = now[r][static_cast<size_t>(c.Col)];
    }
    const auto t2 = clock::now();
    ASSERT_TRUE(held_);
    EXPECT_FALSE(held_->Ended()) << K.Name << ": the job ended during the walk";
    held_->SetPaused(false);
    Settle();
    Answer();
    Settle();
    const auto t3 = clock::now();
    ASSERT_TRUE(captured) << K.Name;
    const std::string afterKept = K.Results();
    const bool stopped = held_->State() == TJobState::Cancelled;
    if (!stopped) {
      EXPECT_EQ(held_->State(), TJobState::Done) << K.Name << " " << held_->Error();
      EXPECT_TRUE(atEnd == Clean) << K.Name << ": at the job's end the results differ from a "
                                  << "clean run's\n" << Parting(Clean, atEnd);
      EXPECT_TRUE(afterKept == Clean) << K.Name << ": after the kept changes the results "
                                      << "differ from a clean run's\n" << Parting(Clean, afterKept);
    }
    EXPECT_GT(Clean.size(), 20u) << K.Name << ": the clean run gave no results";
    const TSeen seen = SeenNow();
    CheckOwners(K.Name);
    panelMaps_.reset();
    CheckChanges(K.Name, seen);
    auto ms = [](auto a, auto b) {
      return (long long)std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
    };
    std::printf("[real input %s] seed %u (CORVESTA_INPUT_SEED=%u repeats it); %s; boxes %zu, file "
                "dialogs %zu; %s; set-up and clean run %lld ms, walk %lld ms, job end and kept "
                "changes %lld ms\n",
                K.Name.c_str(), seed_, seed_, count_.Line().c_str(), boxes->Shown().size(),
                dialogs_->FileAsks().size(),
                stopped ? "the job says it was stopped"
                        : atEnd == Clean && afterKept == Clean ? "results equal" : "results differ",
                ms(T0, t1), ms(t1, t2), ms(t2, t3));
    std::fflush(stdout);
    EXPECT_GT(count_.Widgets, 100) << K.Name;
  }

  // A RUN of Quest started by the user inside a handler that turns the event loop, Start
  // pressing the control that starts that handler: the walk given while the RUN is held (or,
  // where the handler's work is a job of its own, while that job runs), then the same checks.
  void InsideALoop(const std::string& What, const std::function<void()>& Prepare,
                   const std::function<void()>& Start, const std::string& Quest) {
    using clock = std::chrono::steady_clock;
    const auto t0 = clock::now();
    TJobKind run{"RUN " + Quest + " inside " + What, Prepare, nullptr, [this] {
                   return Profiles() + Vectors() + TextFiles(root->File("Projects"), ".txt");
                 }};
    // the clean RUN from the same state
    Prepare();
    if (HasFatalFailure()) return;
    ChooseQuest(Quest);
    Click(Corvesta->ProjTab().btRUN);
    Settle();
    const std::string clean = run.Results();
    Fresh();
    Prepare();
    if (HasFatalFailure()) return;
    const std::string page = Corvesta->ActivePageName();
    ChooseQuest(Quest);
    Corvesta->ShowPage(page);
    QApplication::processEvents();
    // (where the handler's work is a job that refuses the user's RUN, nothing of the RUN's may
    // change)
    const std::string before = run.Results();
    // the walk from inside the handler (a timer's turn inside its event loop), or, when the
    // handler turns no loop, just after it
    bool inside = false, done = false;
    QObject owner;
    QTimer t(&owner);
    t.setSingleShot(true);
    t.setInterval(0);
    QObject::connect(&t, &QTimer::timeout, &owner, [&] {
      inside = !done;
      HoldNextJob();
      if (!JobRuns()) {
        // the user's RUN: the Project tab shown, RUN pressed
        Corvesta->ShowPage("TabProj");
        QApplication::processEvents();
        focused::Click(Corvesta->ProjTab().btRUN, Qt::LeftButton, {}, QPoint(5, 5));
        QApplication::processEvents();
      }
      bool ours = true;
      if (!held_ && JobRuns()) {
        ours = false;
        held_ = Jobs().CurrentShared();
        if (held_) held_->SetPaused(true);
      }
      if (!held_) {
        ADD_FAILURE() << What << ": no job runs: the RUN did not start";
        return;
      }
      WaitHeld();
      Walked(run, ours ? clean : before, t0);
    });
    t.start();
    Start();
    done = true;
    QElapsedTimer w;
    w.start();
    while (!held_ && w.elapsed() < 60000 && t.isActive()) QTest::qWait(10);
    Settle();
    std::printf("[real input %s] the walk ran %s the handler\n", What.c_str(),
                inside ? "inside" : "after");
  }

  // ---- single changes by the user, on named controls

  // Row's cell of Column (a column's name) clicked, Text typed into it and Enter; the change is
  // noted as the walk notes one.
  void TypeIntoCell(TCvGrid* G, const std::string& Column, int Row, const std::string& Text) {
    const int c = G->Columns().IndexOf(G->ColumnByName(Column));
    ASSERT_GE(c, 0) << Column;
    ASSERT_TRUE(G->IsValidRow(Row)) << Name(G) << " row " << Row;
    G->ScrollRowIntoView(Row);
    QApplication::processEvents();
    const TGridTexts then = Texts(G);
    const std::string rowKey = ProgramRowKey(G, Row);
    const TGxRect rc = G->GetCellRect(c, Row);
    QWidget* vp = G->viewport();
    focused::Click(vp, Qt::LeftButton, {}, QPoint((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2));
    Answer();
    for (char d : Text) focused::Key(KeysTo(G), d);
    focused::Key(KeysTo(G), Qt::Key_Return);
    Answer();
    TChange e;
    e.Kind = TChange::Cell;
    e.Control = G;
    e.Control_ = Path(G);
    e.Col = c;
    e.Row = Row;
    e.Before = then[static_cast<size_t>(Row)][static_cast<size_t>(c)];
    e.Shown = G->CellAt(c, Row)->GetAsText();
    e.Grid = then;
    e.RowKey = rowKey;
    e.Seq = ++changeSeq_;
    changes_.push_back(e);
  }
  // A combo box's item chosen from its list as the user does.
  void ChooseItem(QComboBox* B, const std::string& Item) {
    const int i = B->findText(QString::fromStdString(Item));
    ASSERT_GE(i, 0) << Name(B) << " has no " << Item;
    NoteValueBefore(B);
    // (on the arrow: an editable box takes a click on its text as the edit's)
    focused::Click(B, Qt::LeftButton, {}, QPoint(B->width() - 6, B->height() / 2));
    QElapsedTimer t;
    t.start();
    while (!QApplication::activePopupWidget() && t.elapsed() < 10000) QTest::qWait(5);
    QWidget* p = QApplication::activePopupWidget();
    ASSERT_TRUE(p) << Name(B) << ": its list did not open";
    auto* v = p->findChild<QAbstractItemView*>();
    ASSERT_TRUE(v);
    const QModelIndex idx = v->model()->index(i, B->modelColumn());
    v->scrollTo(idx);
    focused::Click(v->viewport(), Qt::LeftButton, {}, v->visualRect(idx).center());
    Answer();
    NoteValue(B);
  }

  // ---------------------------------------------------------------- every window

  // The window a control stands on, through the menus it opens from.
  static QWidget* HostWindow(QObject* O) {
    QWidget* w = qobject_cast<QWidget*>(O);
    if (!w)
      if (auto* a = qobject_cast<QAction*>(O)) w = qobject_cast<QWidget*>(a->parent());
    for (int i = 0; w && i < 8; ++i) {
      w = w->window();
      if (w->windowType() != Qt::Popup || !w->parentWidget()) break;
      w = w->parentWidget();
    }
    return w;
  }
  // The program's windows as it has them now: every top-level widget shown or titled (a hidden
  // one without a title is a part waiting for its page) and every window a control of an event
  // source stands on, but popups, tooltips and dialogs (the walk answers those).
  static std::vector<QWidget*> ProgramWindows() {
    std::set<QWidget*> s;
    auto add = [&](QWidget* W) {
      if (!W) return;
      const Qt::WindowType t = W->windowType();
      if (t == Qt::Popup || t == Qt::ToolTip || t == Qt::Desktop || qobject_cast<QDialog*>(W))
        return;
      s.insert(W);
    };
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->isVisible() || !t->windowTitle().isEmpty()) add(t);
    for (platform::TEventSource* src : platform::EventSources())
      for (const platform::TGateEvent& e : src->GateEvents())
        if (e.Sender) add(HostWindow(e.Sender));
    return {s.begin(), s.end()};
  }
  // Every program window is one the walk reached (walked while shown).
  void CheckReached(const std::string& Where) {
    std::string missing, reached;
    for (QWidget* w : ProgramWindows())
      if (!reached_.count(w))
        missing += " " + Path(w) + (w->isVisible() ? " (shown)" : " (hidden)");
    for (QWidget* w : reached_) reached += " " + Name(w);
    EXPECT_TRUE(missing.empty()) << Where << ": windows of the program the walk did not reach:"
                                 << missing << "\nreached:" << reached;
    std::printf("[real input %s] windows reached:%s\n", Where.c_str(), reached.c_str());
  }

  // A cell of Column clicked as the user does.
  void ClickCell(TCvGrid* G, const char* Column, int Row) {
    const int c = G->ColumnByName(Column)->Index();
    G->ScrollRowIntoView(Row);
    QApplication::processEvents();
    const TGxRect rc = G->GetCellRect(c, Row);
    focused::Click(G->viewport(), Qt::LeftButton, {},
                   QPoint((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2));
    Answer();
  }

  // Every window of the program opened through the control that opens it (OpenEveryWindow).
  void OpenWindows() { OpenEveryWindow(); }

  // The job run clean, then held on a fresh program, both with every window opened first; the
  // walk over every window beside the held job; the walk's checks; every window reached.
  void RunEveryWindow(const TJobKind& K) {
    const auto t0 = std::chrono::steady_clock::now();
    Fresh();
    OpenWindows();
    if (HasFatalFailure()) return;
    ShowObjects();
    if (HasFatalFailure()) return;
    K.Prepare();
    if (HasFatalFailure()) return;
    K.Press();
    Jobs().Wait();
    QApplication::processEvents();
    const std::string clean = K.Results();
    Settle();
    Fresh();
    OpenWindows();
    if (HasFatalFailure()) return;
    ShowObjects();
    if (HasFatalFailure()) return;
    K.Prepare();
    if (HasFatalFailure()) return;
    HoldNextJob();
    K.Press();
    ASSERT_TRUE(held_ && Jobs().Busy()) << K.Name << ": the job did not start\n"
                                        << mwtest::AllBoxes(*boxes);
    WaitHeld();
    everyWindow_ = true;
    Walked(K, clean, t0);
  }

  // Each tab whose controls act on an object shows one, so the walk's changes there are checked
  // on it: the demo quest run (the Models tab's lists over its variator), its variator on the
  // VARI tab, its first profile on the Unno tab, HSRA in the keeper on the VEMO tab.
  void ShowObjects() {
    NoReports();
    RunQuest("pair");
    ASSERT_EQ(LUNNO->Count(), 6) << mwtest::AllBoxes(*boxes);
    Corvesta->ShowPage("TabModels");
    Settle();
    Corvesta->ModelsTab().cbModNam->SetText("HSRA");
    Click(Corvesta->ModelsTab().btVeMoLoad);
    Settle();
    Corvesta->ShowPage("TabVARI");
    QApplication::processEvents();
    ASSERT_EQ(Corvesta->VARITab().cbVARI_Name->Text(), "pair 1");
    Corvesta->ShowPage("TabUnno");
    QApplication::processEvents();
    TCvGrid* g = Corvesta->UnnoTab().ngUnno;
    ASSERT_GT(g->RowCount(), 0);
    const TGxRect rc = g->GetCellRect(1, 0);
    focused::Click(g->viewport(), Qt::LeftButton, {},
                   QPoint((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2));
    Answer();
    Settle();
    ASSERT_FALSE(Corvesta->UnnoTab().lbCurKV->Caption().empty()) << "no profile shown";
    Corvesta->ShowPage("TabProj");
    Settle();
  }

  // ---- kept changes checked on the object they belong to

  // A control whose value belongs to an object its window shows, as the program declares it: the
  // main window's (jobgate::OwnedControls; a grid's rows are checked by their cells) and the
  // picture tool's (TPicTool::Owned). The object's kind tells how to read what it holds.
  enum class TOwnerKind { Variator, Map, Session, Profile, Curve };
  struct TOwned {
    QPointer<QWidget> Control;  // as the program registers it
    std::string Name;
    TOwnerKind Kind = TOwnerKind::Variator;
  };
  // The owned control W is or stands in (false: none).
  static bool OwnedOf(QWidget* W, TOwned& O) {
    for (QWidget* p = W; p; p = p->parentWidget()) {
      const std::string name = p->objectName().toStdString();
      if (Corvesta && p->window() == Corvesta && !dynamic_cast<TCvGrid*>(p)) {
        const auto it = jobgate::OwnedControls().find(name);
        if (it != jobgate::OwnedControls().end() && it->second.Shows &&
            Corvesta->Registry.Find(name) == p) {
          const std::string& what = it->second.What;
          O = {p, name,
               what.find("variator") != std::string::npos  ? TOwnerKind::Variator
               : what.find("map") != std::string::npos     ? TOwnerKind::Map
               : what.find("profile") != std::string::npos ? TOwnerKind::Profile
                                                            : TOwnerKind::Session};
          return true;
        }
      }
      // (a picture tool field without a handler keeps its value for a press that reads it)
      if (FPicTool && p->window() == FPicTool && TPicTool::Owned().count(name) &&
          FPicTool->Model.Handles(name) && FPicTool->Control(name) == p) {
        O = {p, name, TOwnerKind::Curve};
        return true;
      }
      if (p->isWindow()) break;
    }
    return false;
  }
  // The object's words as the program gives them for the control ("": none).
  static std::string OwnerNow(const TOwned& O) {
    const platform::TPlaceOwner f = O.Control ? platform::PlaceOwnerOf(O.Control) : nullptr;
    return f ? f().Words : std::string();
  }
  static std::string Utf8(const std::string& Cp) { return platform::QtStr(Cp).toStdString(); }
  static std::string Cp(const std::string& Utf8) {
    return platform::FromQtStr(QString::fromStdString(Utf8));
  }
  static TVARIATOR* VariatorNamed(const std::string& Shown) {
    std::string q;
    int32_t step = 1;
    VariNameSplit(Shown, q, step);
    return VariCtx().LVARI && !q.empty() ? VariCtx().LVARI->GetIQuestVARI(q, step) : nullptr;
  }
  // The variator a key names ("вариатор <quest> <step>", then maybe the working one in brackets).
  static TVARIATOR* VariatorOfKey(const std::string& Key) {
    const std::string head = "вариатор "_cp;
    if (Key.rfind(head, 0) != 0) return nullptr;
    std::string name = Key.substr(head.size());
    if (const size_t b = name.find(" ("); b != std::string::npos) name.resize(b);
    return VariatorNamed(name);
  }
  // The curve's own number a picture tool key names ("… (№ <serial>)"); false: none named.
  // A key as the program tells its object from others: a curve by its own number, not by its
  // place or the count of curves beside it ("кривая 2 из 8 (№ 9)" is "кривая № 9").
  static std::string IdOfKey(const std::string& Key) {
    static const std::regex place("кривая "_cp + "[0-9]+" + " из "_cp + "[0-9]+ \\((" + "№ "_cp +
                                  "[0-9]+)\\)");
    return std::regex_replace(Key, place, "кривая "_cp + "$1");
  }
  static bool SameObject(const std::string& A, const std::string& B) {
    return A == B || IdOfKey(A) == IdOfKey(B);
  }
  static bool SerialOfKey(const std::string& Key, uint32_t& Serial) {
    const size_t no = Key.find("№ "_cp);
    if (no == std::string::npos) return false;
    Serial = static_cast<uint32_t>(std::atoll(Key.c_str() + no + 2));
    return true;
  }
  // The curve a picture tool key names ("кривая <n> из <count>") and the count then.
  static int32_t CurveOfKey(const std::string& Key, int32_t& Count) {
    const std::string head = "кривая "_cp, of = " из "_cp;
    const size_t at = Key.find(head);
    if (at == std::string::npos) return 0;
    const std::string rest = Key.substr(at + head.size());
    const size_t o = rest.find(of);
    Count = o == std::string::npos ? 0 : std::atoi(rest.c_str() + o + of.size());
    return std::atoi(rest.c_str());
  }
  // Whether the key names an object (a tab that showed none has nothing to act on).
  static bool NamesAnObject(const TOwned& O, const std::string& Key) {
    switch (O.Kind) {
      case TOwnerKind::Variator: return VariatorOfKey(Key) != nullptr;
      case TOwnerKind::Curve: {
        int32_t count = 0;
        return CurveOfKey(Key, count) >= 1;
      }
      case TOwnerKind::Map: return Key.size() > 2 && Key.substr(Key.size() - 2) != " -";
      case TOwnerKind::Profile: {
        // (its wavelength in brackets: a number once a profile was chosen)
        const size_t b = Key.rfind('('), e = Key.rfind(')');
        return b != std::string::npos && e > b + 1 && IsNumber(Key.substr(b + 1, e - b - 1));
      }
      case TOwnerKind::Session: return Key.size() > "сеанс "_cp.size();
    }
    return false;
  }
  static bool IsNumber(const std::string& S) {
    char* end = nullptr;
    const std::string t = TrimSp(S);
    std::strtod(t.c_str(), &end);
    return !t.empty() && *end == 0;
  }
  // A curve of the picture by its own number (nullptr: gone) and its place in the list (0).
  static const TOneGraph* CurveBySerial(TPLOTTER* P, uint32_t Serial, int32_t* At = nullptr) {
    for (int32_t i = 1; P && i <= P->GraphCount(); ++i)
      if (const TOneGraph* g = P->Graph(i); g && g->Serial == Serial) {
        if (At) *At = i;
        return g;
      }
    return nullptr;
  }
  // The plot area a picture tool key names ("область <name> раскладки <n> (…)"): the tool's
  // handlers act on area n of the plotter's list.
  static const TArrPlot* AreaOfKey(TPLOTTER* P, const std::string& Key) {
    const std::string head = "область "_cp, lay = " раскладки "_cp;
    const size_t l = Key.find(lay);
    if (Key.rfind(head, 0) != 0 || l == std::string::npos || !P->LPlot) return nullptr;
    const int32_t n = std::atoi(Key.c_str() + l + lay.size());
    return n >= 1 && n <= static_cast<int32_t>(P->LPlot->size())
               ? (*P->LPlot)[static_cast<size_t>(n - 1)].get()
               : nullptr;
  }
  // The scale window a picture tool key names ("окно X <n> (…)").
  static const TWorldWin* WindowOfKey(TPLOTTER* P, const std::string& Key) {
    const std::string head = "окно "_cp;
    if (Key.rfind(head, 0) != 0 || Key.size() < head.size() + 3 || !P->LWorldWin) return nullptr;
    const int32_t n = std::atoi(Key.c_str() + head.size() + 2);
    return n >= 1 ? P->LWorldWin->GetWin(n) : nullptr;
  }
  // Two texts of numbers that say the same, word by word ("/" parts words too).
  static bool SameWords(const std::string& A, const std::string& B) {
    auto words = [](std::string S) {
      std::replace(S.begin(), S.end(), '/', ' ');
      std::istringstream in(S);
      std::vector<std::string> w;
      for (std::string x; in >> x;) w.push_back(x);
      return w;
    };
    const auto a = words(A), b = words(B);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!SameValue(a[i], b[i])) return false;
    return true;
  }
  // What the plotter holds for a picture tool field, read from its own records (the curve the
  // key names by its own number, the plot area and the scale window it names), never through the
  // tool, whose refresh would write the field; in the form the tool shows it. False: nothing to
  // read (Seen says why).
  static bool CurveStored(const std::string& Field, const std::string& Key, std::string& Seen) {
    TPLOTTER* P = FPicTool ? FPicTool->Model.P : nullptr;
    uint32_t serial = 0;
    const TOneGraph* g = P && SerialOfKey(Key, serial) ? CurveBySerial(P, serial) : nullptr;
    if (!g) {
      Seen = "(curve " + std::to_string(serial) + " is gone: " + IntStr(P ? P->GraphCount() : 0) +
             " curves now)";
      return false;
    }
    auto ch = [](char C) { return C == 0 ? std::string("#0") : std::string(1, C); };
    auto num = [](double X) { return ShortSt(15, X); };
    const DashLine& d = g->Dash;
    const std::map<std::string, std::string> curve = {
        {"cbGraVisible", g->QViz ? "1" : "0"},
        {"edPicTitle", g->Name},
        {"edsXTit", g->OXName},
        {"edsYTit", g->OYName},
        {"edLineStyle", g->CurvShowFormat},
        {"cbMark", ch(g->MarkCh)},
        {"cbLineStile", ch(d.Case)},
        {"cbForeColor", FirstColorLetter(g->CurvShowFormat)},
        {"edMarkSize", ShortSt(5, g->MarkSize)},
        {"edLineSize", ShortSt(5, d.Width)},
        {"edDashGap", IntStr(d.Gap)},
        {"edDashWide", IntStr(d.Bar)},
        {"edDashDot", IntStr(d.Dot)}};
    if (const auto it = curve.find(Field); it != curve.end()) {
      Seen = it->second;
      return true;
    }
    if (const TArrPlot* a = AreaOfKey(P, Key)) {
      const std::map<std::string, std::string> area = {
          {"edNX", IntStr(a->nx)},
          {"edNY", IntStr(a->ny)},
          {"edNT", IntStr(a->nt)},
          {"edMargX", num(a->margX) + " " + num(a->margX2)},
          {"edMargY", num(a->margY) + " " + num(a->margY2)},
          {"edTileX", num(a->tileX)},
          {"edTileY", num(a->tileY)}};
      if (const auto it = area.find(Field); it != area.end()) {
        Seen = it->second;
        return true;
      }
    }
    if (const TWorldWin* w = WindowOfKey(P, Key); w && Field.size() > 2) {
      // (the fields of the X and the Y window alike, the axis letter taken out of the name)
      std::string f = Field;
      for (const char* a : {"OXX", "OXY"})
        if (const size_t at = f.find(a); at != std::string::npos) f.replace(at, 3, "OX");
      if (f.rfind("edNMrk", 0) == 0) f = "edNMrk";
      auto side = [](int32_t Code, double Pos) -> std::string {
        if (Code == 0) return "0";
        return (Code < 0 && Pos <= 0.5) || (Code > 0 && Pos > 0.5) ? "ф"_cp : "х"_cp;
      };
      std::string pos = ShortSt(3, w->PosOX);
      if (w->Pos2 != 2 && w->Pos2 != w->PosOX) pos += " " + ShortSt(3, w->Pos2);
      const std::map<std::string, std::string> window = {
          {"cbOXDigitPos", side(w->PDOX, w->PosOX) + side(w->PDOX2, w->Pos2)},
          {"edOXPos", pos},
          {"edOXMSize", ShortSt(2, w->MrkSz)},
          {"edNMrk", IntStr(w->NMrk)}};
      if (const auto it = window.find(f); it != window.end()) {
        Seen = it->second;
        return true;
      }
    }
    Seen = "(nothing of the plotter read for " + Field + " under " + Utf8(Key) + ")";
    return false;
  }
  // The map a FITS tab key names ("сеанс <s>, карта <name|date_time>"), from the map registry by
  // that name (nullptr: not registered now).
  static TFIOut* MapOfKey(const std::string& Key) {
    const std::string mark = ", карта "_cp;
    const size_t at = Key.find(mark);
    TLFIOut* reg = LFIOOrNull();
    if (at == std::string::npos || !reg) return nullptr;
    const std::string name = Key.substr(at + mark.size());
    for (int32_t i = 0; i < reg->Count(); ++i)
      if (TFIOut* m = reg->Item(i); FIOutAssigned(m) && m->DisplayName() == name) return m;
    return nullptr;
  }
  // What a FITS tab field's map holds, read from the map itself (its focus pixel, its picture's
  // ranges); the fields whose value the tab keeps for whatever map it shows (the cut's first
  // point, the scale) from the tab's own records. False: nothing to read.
  static bool MapStored(const std::string& Field, const std::string& Key, std::string& Seen) {
    auto put = [&Seen](std::string V) {
      Seen = std::move(V);
      return true;
    };
    TTabFITS& F = Corvesta->FITSTab();
    if (Field == "udXCut" || Field == "ed_IX1") return put(IntStr(F.CutX1));
    if (Field == "udYCut" || Field == "ed_IY1") return put(IntStr(F.CutY1));
    if (Field == "cbMapScale") return put(ShortSt(15, FOZoom));
    const TFIOut* m = MapOfKey(Key);
    if (!m) {
      Seen = "(the map " + Utf8(Key) + " is not registered now)";
      return false;
    }
    if (Field == "edFITSiX" || Field == "udFITSiX") return put(IntStr(m->ixFocus));
    if (Field == "edFITSiY" || Field == "udFITSiY") return put(IntStr(m->iyFocus));
    const TR4Pict* p = m->Pict.get();
    if (!p) {
      Seen = "(the map has no picture)";
      return false;
    }
    if (Field == "cbMapMiMa") return put(ShortSt(5, p->LevLo) + " " + ShortSt(5, p->LevHi));
    if (Field == "cbHistMiMa") return put(ShortSt(5, p->PLow) + " " + ShortSt(5, p->PHigh));
    if (Field == "cbHistScale") return put(ShortSt(3, std::min(p->PLow, p->PHigh)));
    Seen = "(nothing of the map read for " + Field + ")";
    return false;
  }
  // Whether the object Key names holds Left for the control (Seen: what it holds), read from the
  // object itself, by its kind:
  // - a variator: a number box its combination (bounded by its count), a list the value in that
  //   combination of the parameter whose values the list offers;
  // - the picture tool's curve: the curve by its own number, its plot area or its scale window
  //   as the plotter holds them;
  // - a map: the map by its name in the map registry (the tab's own records for what the tab
  //   keeps for any map);
  // - a session or a profile a tab keeps showing (its view's values stay in the tab): the tab
  //   shows that object still and the control holds the value.
  static bool Holds(const TOwned& O, const std::string& Key, const std::string& Left,
                    std::string& Seen) {
    if (!O.Control) {
      Seen = "(the control is gone)";
      return false;
    }
    switch (O.Kind) {
      case TOwnerKind::Variator: {
        TVARIATOR* V = VariatorOfKey(Key);
        if (!V) {
          Seen = "(no variator)";
          return false;
        }
        if (qobject_cast<QAbstractSpinBox*>(O.Control.data())) {
          Seen = "K " + IntStr(V->KIdx) + " of " + IntStr(V->NK);
          return V->KIdx == std::clamp(ValIntOr0(Left), 1, std::max(1, V->NK));
        }
        if (auto* cb = qobject_cast<QComboBox*>(O.Control.data())) {
          for (int32_t j = 1; j <= V->Count(); ++j) {
            const TVariRec* r = V->Rec(j);
            if (!r || r->NVals() == 0 || r->NVals() != cb->count()) continue;
            bool same = true;
            for (int i = 0; i < cb->count() && same; ++i)
              same = TrimSp(platform::FromQtStr(cb->itemText(i))) == TrimSp(r->Vals[i]);
            if (!same) continue;
            const std::string v = V->PeekJKS(j, V->KIdx);
            Seen = Utf8(r->Key + " = " + v);
            return TrimSp(v) == TrimSp(Cp(Left));
          }
          Seen = "(no parameter of the variator with the list's values)";
          return false;
        }
        Seen = "(not a number box or a list)";
        return false;
      }
      case TOwnerKind::Curve: {
        if (!CurveStored(O.Name, Key, Seen)) return false;
        Seen = Utf8(Seen);
        // (a margin's one number stands for both sides)
        if (O.Name == "edMargX" || O.Name == "edMargY") {
          double a = 0, b = 0;
          std::string bad;
          return ParseMarginText(Cp(Left), a, b, bad) &&
                 SameWords(Seen, ShortSt(15, a) + " " + ShortSt(15, b));
        }
        return SameValue(Seen, Left) || SameWords(Seen, Left);
      }
      case TOwnerKind::Map: {
        if (!MapStored(O.Name, Key, Seen)) return false;
        return SameWords(Seen, Left);
      }
      case TOwnerKind::Session:
      case TOwnerKind::Profile: {
        const std::string now = OwnerNow(O);
        std::string v;
        ValueOwner(O.Control, v);
        Seen = now == Key ? "\"" + v + "\"" : "(the tab shows now " + Utf8(now) + ")";
        return now == Key && SameValue(v, Left);
      }
    }
    return false;
  }
  // The curve a picture tool key names (by its own number) stood at the held job's end and is
  // gone now.
  bool CurveGoneSinceTheJobsEnd(const std::string& Key) const {
    uint32_t serial = 0;
    if (!SerialOfKey(Key, serial) || !curvesAtEnd_.count(serial)) return false;
    TPLOTTER* P = FPicTool ? FPicTool->Model.P : nullptr;
    for (int32_t i = 1; P && i <= P->GraphCount(); ++i)
      if (P->Graph(i)->Serial == serial) return false;
    return true;
  }
  // After an input: the object the control's value belongs to, as its window shows it now.
  void NoteOwner(QWidget* W) {
    TOwned o;
    if (OwnedOf(W, o)) {
      const std::string key = OwnerNow(o);
      owners_[W] = NamesAnObject(o, key) ? key : std::string();
      // (what the object held then: its kept change has not acted yet; of a map's own field,
      // what every map of the registry held)
      std::string then;
      Holds(o, key, "", then);
      heldAtInput_[W] = then;
      mapsAtInput_[W].clear();
      if (o.Kind == TOwnerKind::Map && MapsOwnField(o.Name))
        if (TLFIOut* reg = LFIOOrNull())
          for (int32_t i = 0; i < reg->Count(); ++i)
            if (TFIOut* m = reg->Item(i); FIOutAssigned(m) && MapStored(o.Name, MapKey(*m), then))
              mapsAtInput_[W][m->DisplayName()] = then;
    }
  }
  // A field each map keeps for itself (the pixel, the picture's ranges), not the tab for all.
  static bool MapsOwnField(const std::string& Field) {
    return Field.rfind("edFITSi", 0) == 0 || Field.rfind("udFITSi", 0) == 0 ||
           Field == "cbMapMiMa" || Field == "cbHistMiMa" || Field == "cbHistScale";
  }
  static std::string MapKey(const TFIOut& M) { return ", карта "_cp + M.DisplayName(); }
  static bool EndsWith(const std::string& S, const std::string& End) {
    return S.size() >= End.size() && S.compare(S.size() - End.size(), End.size(), End) == 0;
  }
  // A vector of the keeper by its key (nullptr: gone).
  static TVEMO* VectorByKey(const std::string& Id) {
    for (int32_t i = 0; i < Keeper().Count(); ++i)
      if (TVEMO* v = Keeper().Items(i); v && v->sId == Id) return v;
    return nullptr;
  }
  // A report-format field of the VEMO table as the vector holds it ("" for another column).
  static std::string RepField(const TVEMO& V, const std::string& Column) {
    if (!V.RepSet) return "(no format)";
    const TModREP& r = *V.RepSet;
    if (Column == "GxKOut") return IntStr(r.KOut);
    if (Column == "GxKMul") return Num(r.Mul);
    if (Column == "GxNDig") return IntStr(r.Dig);
    if (Column == "GxNW") return IntStr(r.W0);
    return "";
  }
  // Each kept change on the object it belongs to: the value left in an owned control on the
  // object the tab showed then, a VEMO table's format cell on its row's vector (by its key); or
  // words naming the control. The object's value is waited for (a control's timer runs its
  // handler a little after the job).
  void CheckOwners(const std::string& Where) {
    int checked = 0;
    std::string names, writtenSince;
    for (const auto& [w, key] : owners_) {
      auto v = values_.find(w);
      if (v == values_.end() || !v->second.W || v->second.Last == v->second.Before) continue;
      TOwned o;
      // (a tab that showed no object has nothing to act on, with a job or without)
      if (!OwnedOf(v->second.W, o) || key.empty()) continue;
      // (a list of the picture tool takes its edit's text on Enter, a pick or the wheel: text
      // typed after the last of them was given to nothing, job or not)
      if (!v->second.Taken && FPicTool && v->second.W->window() == FPicTool &&
          qobject_cast<QComboBox*>(o.Control.data()))
        continue;
      // (a variator's list left with a text none of its values: no value to take, job or not)
      if (auto* cb = qobject_cast<QComboBox*>(o.Control.data());
          cb && o.Kind == TOwnerKind::Variator &&
          cb->findText(QString::fromStdString(v->second.Last)) < 0)
        continue;
      // (a session or a profile keeps its view's values in the tab: one the tab no longer shows,
      // after a later change of the user's, is not read through it; a map is read by its name)
      if ((o.Kind == TOwnerKind::Session || o.Kind == TOwnerKind::Profile) && OwnerNow(o) != key)
        continue;
      // (a curve that stood at the job's end and is gone now was taken by a later change of the
      // user's, or a job it started, as with no job: there is nothing left to read)
      if (o.Kind == TOwnerKind::Curve && CurveGoneSinceTheJobsEnd(key)) continue;
      ++checked;
      names += " " + o.Name;
      const std::string left = v->second.Last;
      std::string seen;
      const bool holds = QTest::qWaitFor([&] { return Holds(o, key, left, seen); }, 5000);
      // a control that shows another value than the user's shows the program's answer to it
      // (the value checks type it again with no job): its object holds that answer, which is not
      // what it held before the change (a field written again from an object the change never
      // reached shows that object's old value: the answer is then taken from a no-job typing)
      std::string shows, answer;
      ValueOwner(v->second.W, shows);
      const auto then = heldAtInput_.find(w);
      const bool answered = !holds && shows != left && Holds(o, key, shows, answer) &&
                            (then == heldAtInput_.end() || then->second != answer);
      // a later change of the user's on the same variator (another key's list, its step box)
      // acted after this one: the variator holds what that one made of it, as with no job
      // (so of a map's field and its up-down, or edit, on the same map, and of the fields that
      // set the map's levels: its value range, its histogram's range and that range's scale)
      auto sameOfMap = [](const std::string& A, const std::string& B) {
        static const std::set<std::string> levels = {"cbMapMiMa", "cbHistMiMa", "cbHistScale"};
        return A.substr(2) == B.substr(2) || (levels.count(A) && levels.count(B));
      };
      // (a change of the user's in another control, made after this one, whose owner's words
      // and control pass Same)
      auto laterChange = [&](const std::function<bool(const TValue&, const std::string&)>& Same) {
        return std::any_of(values_.begin(), values_.end(), [&](const auto& U) {
          const auto k = owners_.find(U.first);
          const TValue& u = U.second;
          return u.W && u.W != v->second.W && u.Seq > v->second.Seq && u.Last != u.Before &&
                 k != owners_.end() && Same(u, k->second);
        });
      };
      const bool laterPair = !holds && !answered && o.Kind == TOwnerKind::Map &&
                             laterChange([&](const TValue& U, const std::string& K) {
                               TOwned uo;
                               return K == key && OwnedOf(U.W, uo) && sameOfMap(uo.Name, o.Name);
                             });
      // a later pick of the FITS tab's matrix side N (cbArrPlotNN, a pick of the value it shows
      // too) set the picture's plot area to N x N tiles of one frame, as with no job: the area
      // holds what that pick made of it
      static const std::set<std::string> tiles = {"edNX", "edNY", "edNT"};
      const bool laterMatrix =
          !holds && !answered && o.Kind == TOwnerKind::Curve && tiles.count(o.Name) &&
          std::any_of(values_.begin(), values_.end(), [&](const auto& U) {
            const TValue& u = U.second;
            return u.W && ControlName(u.W) == "cbArrPlotNN" && u.Touched > v->second.Seq &&
                   seen == (o.Name == "edNT" ? std::string("1") : TrimSp(u.Last));
          });
      // a title the user typed later into the Graf tab's caption edit of the same curve: it
      // acted after this one, as with no job (the edit showed the curve's title then)
      static const std::map<std::string, std::string> captions = {
          {"edPicTitle", "RTFPicTitle"}, {"edsXTit", "RTFsXTit"}, {"edsYTit", "RTFsYTit"}};
      uint32_t curve = 0;
      const auto caption = captions.find(o.Name);
      const auto typedCaption =
          caption == captions.end() ? memoTyped_.end() : memoTyped_.find(caption->second);
      const bool laterCaption = !holds && !answered && o.Kind == TOwnerKind::Curve &&
                                typedCaption != memoTyped_.end() &&
                                typedCaption->second.first > v->second.Seq &&
                                SerialOfKey(key, curve) && typedCaption->second.second == curve;
      const bool later = laterPair || laterMatrix || laterCaption ||
                         (!holds && !answered && o.Kind == TOwnerKind::Variator &&
                          laterChange([&](const TValue&, const std::string& K) {
                            return VariatorOfKey(K) && VariatorOfKey(K) == VariatorOfKey(key);
                          }));
      // a later change of the user's to the same curve's style (another of its style fields)
      // acted after this one, and the curve holds it: the curve's style is what that one made of
      // it, as with no job
      std::string seenLater;
      const bool laterStyle = !holds && !answered && !later && o.Kind == TOwnerKind::Curve &&
                              StyleField(o.Name) &&
                              (laterChange([&](const TValue& U, const std::string& K) {
                                TOwned uo;
                                // (a style of the list, edLineStyle, replaces the whole style
                                // with the list's, whatever text its edit shows)
                                return SameObject(K, key) && OwnedOf(U.W, uo) &&
                                       StyleField(uo.Name) &&
                                       (uo.Name == "edLineStyle" ||
                                        Holds(uo, key, U.Last, seenLater));
                              }) ||
                              GridStyleAfter(v->second.Seq));
      // the field typed again with no job on the same object (a curve made current first, as
      // the tool's arrows make it): what the object holds then is the program's own answer to
      // the value (a style's text that names no style applies none; a range of one number)
      bool noJob = false;
      std::string noJobSaw = "(not typed again)";
      if (!holds && !answered && !later && !laterStyle && !Said(o.Name) && !JobRuns() &&
          o.Kind != TOwnerKind::Variator) {
        uint32_t serial = 0;
        int32_t at = 0;
        TPLOTTER* P = FPicTool ? FPicTool->Model.P : nullptr;
        // (the curve the tool showed, shown again afterwards: the later checks read the tool)
        const uint32_t shownBefore =
            P && P->k > 0 && P->k <= P->GraphCount() ? P->Graph(P->k)->Serial : 0;
        if (o.Kind == TOwnerKind::Curve && P && SerialOfKey(key, serial) &&
            CurveBySerial(P, serial, &at)) {
          P->k = at;
          P->ToolsRefresh();
          QApplication::processEvents();
        }
        struct TShowBack {
          TPLOTTER* P;
          uint32_t Serial;
          ~TShowBack() {
            int32_t back = 0;
            if (!P || !Serial || !CurveBySerial(P, Serial, &back) || back == P->k) return;
            P->k = back;
            P->ToolsRefresh();
            QApplication::processEvents();
          }
        } showBack{P, shownBefore};
        if (SameObject(OwnerNow(o), key)) {
          bool again = false;
          std::string how;
          Retype(v->second.W, left, 500, again, how);
          std::string seenAgain;
          Holds(o, key, left, seenAgain);
          noJob = again && seenAgain == seen;
          noJobSaw = seenAgain + how;
        } else {
          noJobSaw = "(not typed again: the window shows " + Utf8(OwnerNow(o)) + ")";
        }
      }
      // nor on another map: none took the value since the input, but one the user's own change
      // of that field named, and the map shown now (a map shown takes the tab's pixel and
      // ranges, as with no job)
      if (o.Kind == TOwnerKind::Map)
        for (const auto& [name, before] : mapsAtInput_[w]) {
          std::string now;
          const std::string other = ", карта "_cp + name;
          if (EndsWith(key, other) || EndsWith(OwnerNow(o), other) || CurFOName == name) continue;
          // (one the tab put on its panel since took the tab's fields then, as with no job)
          if (const TFIOut* m = MapOfKey(other); m && panelMaps_ && panelMaps_->Described.count(m->Name) &&
              panelMaps_->Described.at(m->Name) >= v->second.Seq)
            continue;
          if (!MapStored(o.Name, other, now) || now == before || !SameWords(now, left)) continue;
          const bool ownChange = std::any_of(owners_.begin(), owners_.end(), [&](const auto& U) {
            TOwned uo;
            const auto u = values_.find(U.first);
            return u != values_.end() && u->second.W && OwnedOf(u->second.W, uo) &&
                   uo.Name.substr(2) == o.Name.substr(2) && EndsWith(U.second, other);
          });
          EXPECT_TRUE(ownChange) << Where << ": " << v->second.Place << " left as \"" << left
                                 << "\" for " << Utf8(key) << "; the map " << Utf8(name)
                                 << " holds it now (held " << before << " then)\n" << SaidAfter();
        }
      // (a refusal that quotes the value the user left names it too; so does a warning the
      // program gave when the change ran, where the user sends its words)
      const bool refused =
          Said("<" + Cp(left) + ">") || jobgate::WarnedWhenRun().count(o.Name) > 0;
      // its change acted, then a later change of the user's in another control wrote the field
      // and the object, as with no job (a histogram's range over the value range): the gate says
      // which
      const bool laterWrite = LaterWrite(v->second);
      // the object holds neither the user's value nor what it held when the user changed the
      // control: a later road wrote it (a cell of the curves' grid, a field over the same levels),
      // as it may with no job. The change was neither dropped (the object would hold what it held
      // then) nor put on another object (read above): counted, not failed
      const bool since = !holds && !answered && !later && !laterStyle && !laterWrite && !noJob &&
                         !refused && then != heldAtInput_.end() && !then->second.empty() &&
                         then->second.front() != '(' && seen != then->second &&
                         !SameWords(seen, then->second);
      if (since) writtenSince += " " + o.Name + "=" + seen;
      EXPECT_TRUE(holds || answered || later || laterStyle || laterWrite || noJob || refused ||
                  since || Said(o.Name))
          << Where << ": " << v->second.Place << " left as \"" << left << "\" while its window "
          << "showed " << Utf8(key) << "; that object holds " << seen << " (held "
          << (then == heldAtInput_.end() ? "?" : then->second) << " then; the control shows \""
          << shows << "\"), and nothing named the control; typed again with no job it holds "
          << noJobSaw << "\n" << SaidAfter();
    }
    // (the last change of each vector's cell counts)
    std::map<std::string, const TChange*> last;
    for (const TChange& c : changes_)
      if (c.Kind == TChange::Cell && !c.RowKey.empty() &&
          c.Control.data() == Corvesta->VEMOTab().ngVEMO)
        last[c.RowKey + "|" + std::to_string(c.Col)] = &c;
    for (const auto& [k, pc] : last) {
      const TChange& c = *pc;
      auto* g = dynamic_cast<TCvGrid*>(c.Control.data());
      if (!g) continue;
      const std::string col = g->Columns().Column(c.Col)->Name;
      TVEMO* vec = VectorByKey(c.RowKey);
      if (vec && RepField(*vec, col).empty()) continue;
      ++checked;
      names += " " + Name(g) + "." + col;
      const std::string held = vec ? RepField(*vec, col) : "(vector gone)";
      EXPECT_TRUE((vec && SameValue(held, c.Shown)) || Said(Name(g)))
          << Where << ": " << col << " of the vector " << c.RowKey << " typed to " << c.Shown
          << "; the vector holds " << held << ", and nothing named the grid\n" << SaidAfter();
    }
    std::printf("[real input %s] kept changes checked on their objects: %d (%s); written since by "
                "another road: %s\n", Where.c_str(), checked, names.empty() ? "" : names.c_str() + 1,
                writtenSince.empty() ? "none" : writtenSince.c_str() + 1);
    if (everyWindow_) {
      EXPECT_GT(checked, 0) << Where << ": no kept change was checked on its object";
    }
  }

  bool everyWindow_ = false;       // the walk checks that it reached every program window
  std::set<QWidget*> reached_;     // windows walked
  std::map<QWidget*, std::string> owners_;  // an owned control: the object shown at its input
  std::map<QWidget*, uint32_t> curveAt_;    // a picture tool field: the tool's curve then
  // a memo the walk changed: its last change's place among the walk's changes, the tool's curve
  std::map<std::string, std::pair<int, uint32_t>> memoTyped_;
  std::map<QWidget*, std::string> heldAtInput_;  // and what that object held then
  std::map<QWidget*, std::map<std::string, std::string>> mapsAtInput_;  // every map, by its name

  uint32_t seed_ = 0;
  std::mt19937 rng_;
  double share_ = 0.35;  // how often a widget gets each further input
  int walkMs_ = 30000;   // after this a widget gets a click only
  int budgetMs_ = 0;
  QElapsedTimer clock_;
  TWalkCount count_;
  std::set<QWidget*> walked_;
  std::vector<TChange> changes_;
  struct TValue {
    QPointer<QWidget> W;
    std::string Place, Before, Last;
    int Seq = 0;      // the order of the user's last change of it
    int Touched = 0;  // of the user's last input to it (its value the same or not)
    bool Taken = true;  // its text given by Enter, a pick or the wheel, not typed after them
  };
  std::map<QWidget*, TValue> values_;
  int changeSeq_ = 0;
  // each control's last input from the walk (a button, a box, a grid; a field), by name
  std::map<std::string, int> givenAt_;
  // The gate says a later change of another control wrote V's field over the user's value, and
  // the walk gave that control input after V's last input: the user's order, as with no job.
  bool LaterWrite(const TValue& V) const {
    const auto w = jobgate::WrittenByLaterChange().find(ControlName(V.W));
    if (w == jobgate::WrittenByLaterChange().end()) return false;
    const auto g = givenAt_.find(w->second);
    return g != givenAt_.end() && g->second > V.Touched;
  }
  std::unique_ptr<TPanelMaps> panelMaps_;  // while a walk and its checks run
  std::set<QWidget*> entered_;  // value controls the walk pressed Enter (or Ctrl+Enter) on
  std::set<uint32_t> curvesAtEnd_;  // the picture's curves (their own numbers) at the job's end
  size_t lineMark_ = 0, boxMark_ = 0;
  int sinkMemoMark_ = 0;     // the sink's memo lines at the job's end
  std::string sinkLog_;      // its log file then
  size_t sinkLogMark_ = 0;   // and that file's size
  mutable std::string sinkState_, sinkSeen_;  // what SinkSince read last, and at which sizes
};

TEST_F(RealInput, ProjectRun) { Run(Kind("Project RUN")); }
TEST_F(RealInput, StartTabD0) { Run(Kind("d0")); }
TEST_F(RealInput, FITSStage) { Run(Kind("FITS stage CONT")); }
TEST_F(RealInput, MapJob) { Run(Kind("Load LFIO")); }
TEST_F(RealInput, KeeperJob) { Run(Kind("keeper load")); }
TEST_F(RealInput, UnnoB) { Run(Kind("Unno B")); }
TEST_F(RealInput, LineDatabase) { Run(Kind("Load VALD Line Short")); }

// The CORA tab's "Save GIF" draws its frames (the demo quest "pair" with H on the frames); a RUN
// of "pair" started meanwhile.
TEST_F(RealInput, InsideCoraFrames) {
  auto prepare = [this] {
    NoReports();
    RunQuest("pair");
    ASSERT_EQ(LUNNO->Count(), 6) << mwtest::AllBoxes(*boxes);
    Corvesta->ShowPage("TabCOPI");
    QApplication::processEvents();
    TTabCOPI& C = Corvesta->COPITab();
    TFormCvGrid* G = C.ngVARICORA;
    for (int r = 0; r < G->RowCount(); ++r)
      if (G->CellAt(0, r)->GetAsText() == "#H") {
        G->CellAt(3, r)->SetAsText("T");
        C.ngVARICORAAfterEdit({});
      }
    C.btCOPI_LEnter({});
    Click(C.btCOPI_L);
    Click(C.btCOPI_Made);
    Corvesta->ShowPage("TabCORA");
    QApplication::processEvents();
    Click(Corvesta->CORATab().btCORA);
    ASSERT_NE(Corvesta->CORATab().CurCORA, nullptr) << mwtest::AllBoxes(*boxes);
  };
  InsideALoop("CORA Save GIF", prepare, [this] { Click(Corvesta->CORATab().btSaveGIF); }, "pair");
}

// The Graf tab's "New Graf" plots a series of tables of the editor; a RUN of "fe6302" started
// meanwhile.

TEST_F(RealInput, InsideGrafSeries) {
  auto prepare = [this] {
    NoReports();
    mwtest::GrafSeriesTables();
  };
  InsideALoop("Graf New Graf", prepare, [this] { Click(Corvesta->GrafTab().btNewGraf); },
              "fe6302");
}

// Text typed during a job is what the field shows after the job's end and the refreshes it
// brings (the RUN's end writes its last step into the quest's step box and the VARI tab's step),
// a spin box's as its value after the typing; a field that a step of a series writes after the
// user's typing keeps the series' value, and a box names it.
TEST_F(RealInput, TypedTextComesBackUnlessTheJobsStepWroteIt) {
  auto type = [](QLineEdit* E, const char* Text) {
    focused::Focus(E);
    E->selectAll();
    focused::Keys(E, Text);
  };
  StartHeld(Kind("Project RUN"));
  if (HasFatalFailure()) return;
  Corvesta->ShowPage("TabProj");
  QApplication::processEvents();
  auto* step = Corvesta->findChild<QComboBox*>("cbQuestStep");
  ASSERT_TRUE(step && step->lineEdit());
  type(step->lineEdit(), "2");
  Corvesta->ShowPage("TabVARI");
  QApplication::processEvents();
  auto* k = Corvesta->findChild<QSpinBox*>("edVARI_K");
  ASSERT_TRUE(k);
  const QString kBefore = k->text();
  type(k->findChild<QLineEdit*>(), "3");
  const QString kTyped = k->text();
  ASSERT_NE(kTyped, kBefore) << "the spin box took no typing";
  held_->SetPaused(false);
  Settle();
  Answer();
  Settle();
  EXPECT_EQ(step->currentText().toStdString(), "2");
  // (the step box belongs to the variator the tab showed; the RUN's own, shown after it, refuses
  // the typed step with words)
  bool kSaid = false;
  for (const auto& b : boxes->Shown()) kSaid = kSaid || b.text.find("edVARI_K") != std::string::npos;
  EXPECT_TRUE(k->text() == kTyped || kSaid) << k->text().toStdString();

  // a series held after its first table; 7 typed into the active point's X, which its next
  // tables write
  Fresh();
  NoReports();
  mwtest::GrafSeriesTables();
  HoldNextJob();
  Click(Corvesta->GrafTab().btNewGraf);
  ASSERT_TRUE(held_) << "the series did not start";
  WaitHeld();
  auto* x = Corvesta->findChild<QLineEdit*>("edOneG_IX");
  ASSERT_TRUE(x && x->isVisible());
  const size_t box = boxes->Shown().size();
  type(x, "7");
  held_->SetPaused(false);
  Settle();
  EXPECT_NE(x->text().toStdString(), "7");
  bool named = false;
  for (size_t i = box; i < boxes->Shown().size(); ++i)
    named = named || boxes->Shown()[i].text.find("edOneG_IX") != std::string::npos;
  EXPECT_TRUE(named) << "no box named the field the series wrote over";
}

// Changes made during a held RUN on what the job's end or another kept change refills: the
// month "2019" chosen and then July's row clicked while still shown (the month's refill must not
// turn the click into June's); 777 typed over #H of the variator pair.1 shown on the VARI tab (a
// RUN of another quest shows its own variator after it). Each lands on what the user saw, or is
// refused with words naming the control; never applied to another object.
TEST_F(RealInput, KeptChangesLandOnWhatTheUserSaw) {
  NoReports();
  RunQuest("pair");
  ASSERT_EQ(LUNNO->Count(), 6) << mwtest::AllBoxes(*boxes);
  OpenFITS("2019_07");
  if (HasFatalFailure()) return;
  ClickSession(kJuly);
  ASSERT_EQ(Corvesta->FITSTab().CurSession, kJuly);
  auto variators = [] {
    std::string s;
    TLVARI* L = VariCtx().LVARI;
    for (int32_t i = 0; L && i < L->Count(); ++i)
      if (TVARIATOR* V = L->Items(i)) {
        s += V->QUEST + "." + IntStr(V->IQ);
        for (int32_t j = 1; j <= V->Count(); ++j) {
          s += " " + V->KeyOfPar(j) + "=";
          for (int32_t k = 1; k <= V->NValsOfPar(j); ++k) s += V->ValOfPar(j, k) + ",";
        }
        s += "\n";
      }
    return s;
  };
  // the VARI tab seen once: it shows pair.1
  Corvesta->ShowPage("TabVARI");
  QApplication::processEvents();
  ASSERT_EQ(Corvesta->VARITab().cbVARI_Name->Text(), "pair 1");
  ChooseQuest("fe6302");
  HoldNextJob();
  Click(Corvesta->ProjTab().btRUN);
  ASSERT_TRUE(held_ && Jobs().Busy());
  WaitHeld();
  Jobs().AfterJob("marks", [&] {
    lineMark_ = lines_.size();
    boxMark_ = boxes->Shown().size();
    MarkSink();
  });

  // the month "2019", then July's row, still shown, clicked
  Corvesta->ShowPage("TabFITS");
  QApplication::processEvents();
  TTabFITS& F = Corvesta->FITSTab();
  ChooseItem(F.cbFITS_YM, "2019");
  const int july = SessionRow(kJuly);
  ASSERT_GE(july, 0);
  {
    TCvGrid* g = F.ngFITS_YM;
    const TGxRect c = g->GetCellRect(g->ColumnByName("GxFITS_DaTi")->Index(), july);
    focused::Click(g->viewport(), Qt::LeftButton, {},
                   QPoint((c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2));
    Answer();
    TChange s;
    s.Kind = TChange::Session;
    s.Control = g;
    s.Control_ = Path(g);
    s.Shown = kJuly;
    changes_.push_back(s);
  }

  // 777 over #H of pair.1
  Corvesta->ShowPage("TabVARI");
  QApplication::processEvents();
  TTabVARI& V = Corvesta->VARITab();
  const std::string shown = V.cbVARI_Name->Text();
  int h = -1;
  for (int r = 0; r < V.ngParam->RowCount(); ++r)
    if (V.ngParam->CellAt(V.ngParam->ColumnByName("gxParKey")->Index(), r)->GetAsText() == "#H") h = r;
  ASSERT_GE(h, 0) << shown;
  TypeIntoCell(V.ngParam, "gxParVal", h, "777");
  const std::string typed = changes_.back().Shown;

  held_->SetPaused(false);
  Settle();
  Answer();
  Settle();
  CheckChanges("kept changes");
  // the variator the user saw holds 777 under #H, or the edit was refused with words; no other
  // variator holds it
  const std::string all = variators();
  std::string pair1, others;
  std::istringstream in(all);
  for (std::string l; std::getline(in, l);)
    (l.rfind(shown.substr(0, shown.find(' ')) + "." + shown.substr(shown.find(' ') + 1) + " ", 0) == 0
         ? pair1
         : others) += l + "\n";
  EXPECT_TRUE((pair1.find("#H=") != std::string::npos && pair1.find("777") != std::string::npos) ||
              Said("ngParam"))
      << "typed " << typed << " over #H of " << shown << "; its variator now: " << pair1
      << SaidAfter();
  EXPECT_EQ(others.find("777"), std::string::npos)
      << "777 typed over #H of " << shown << " landed on another variator:\n" << others;
}

// Every window of the program opened through its control (the map, picture, picture tool,
// calculator, temperature and filters windows beside the main one) and walked while a job is
// held; a window of the program the walk did not reach fails the walk.
TEST_F(RealInput, EveryWindowDuringARun) {
  RunEveryWindow(Kind("Project RUN"));
}
TEST_F(RealInput, EveryWindowDuringAMapJob) {
  RunEveryWindow(Kind("Load LFIO"));
}
TEST_F(RealInput, EveryWindowDuringAKeeperLoad) {
  RunEveryWindow(Kind("keeper load"));
}

// Changes on controls whose value belongs to the object the tab shows, made while a RUN of
// fe6302 is held (its end makes fe6302's objects current): 2 typed into the VARI tab's step box
// showing pair.1; 7 typed into "Dig" of HSRA's T in the VEMO table. After the RUN the object
// the user saw holds the value, or the change is refused with words naming the control; no other
// object takes it (as a RUN with no typing leaves them).
TEST_F(RealInput, KeptChangesActOnTheObjectShown) {
  auto steps = [] {
    std::map<std::string, int32_t> m;
    TLVARI* L = VariCtx().LVARI;
    for (int32_t i = 0; L && i < L->Count(); ++i)
      if (TVARIATOR* V = L->Items(i)) m[V->QUEST + " " + IntStr(V->IQ)] = V->KIdx;
    return m;
  };
  auto digs = [] {
    std::map<std::string, std::string> m;
    for (int32_t i = 0; i < Keeper().Count(); ++i)
      if (TVEMO* v = Keeper().Items(i)) m[v->sId] = RepField(*v, "GxNDig");
    return m;
  };
  auto pairThenHeldRun = [this](bool Hold) {
    NoReports();
    RunQuest("pair");
    ASSERT_EQ(LUNNO->Count(), 6) << mwtest::AllBoxes(*boxes);
    Corvesta->ShowPage("TabVARI");
    QApplication::processEvents();
    ASSERT_EQ(Corvesta->VARITab().cbVARI_Name->Text(), "pair 1");
    ChooseQuest("fe6302");
    if (Hold) HoldNextJob();
    Click(Corvesta->ProjTab().btRUN);
  };
  auto hsraThenHeldRun = [this](bool Hold) {
    NoReports();
    Corvesta->ShowPage("TabModels");
    Settle();
    Corvesta->ModelsTab().cbModNam->SetText("HSRA");
    Click(Corvesta->ModelsTab().btVeMoLoad);
    Settle();
    Corvesta->ShowPage("TabVEMO");
    QApplication::processEvents();
    TTabVEMO& V = Corvesta->VEMOTab();
    if (!V.btVEMORep->Down()) Click(V.btVEMORep);
    ASSERT_TRUE(V.ngVEMO->ColumnByName("GxNDig")->Visible());
    ChooseQuest("fe6302");
    if (Hold) HoldNextJob();
    Click(Corvesta->ProjTab().btRUN);
  };
  auto release = [this] {
    held_->SetPaused(false);
    Settle();
    Answer();
    Settle();
  };

  // the step box: the clean RUN's steps, then the typing on pair.1
  pairThenHeldRun(false);
  if (HasFatalFailure()) return;
  Settle();
  const auto cleanSteps = steps();
  Fresh();
  pairThenHeldRun(true);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(held_ && Jobs().Busy());
  WaitHeld();
  Jobs().AfterJob("marks", [&] {
    lineMark_ = lines_.size();
    boxMark_ = boxes->Shown().size();
    MarkSink();
  });
  Corvesta->ShowPage("TabVARI");
  QApplication::processEvents();
  const std::string shown = Corvesta->VARITab().cbVARI_Name->Text();
  auto* k = Corvesta->findChild<QSpinBox*>("edVARI_K");
  ASSERT_TRUE(k);
  QLineEdit* ke = k->findChild<QLineEdit*>();
  NoteValueBefore(ke);
  focused::Focus(ke);
  ke->selectAll();
  focused::Keys(ke, "2");
  NoteValue(ke);
  ASSERT_EQ(owners_.count(k), 1u) << "the step box took no typing";
  release();
  CheckOwners("step box");
  for (const auto& [v, kidx] : steps()) {
    if (v == shown || !cleanSteps.count(v)) continue;
    EXPECT_EQ(kidx, cleanSteps.at(v)) << "2 typed into the step box while it showed " << shown
                                      << " changed the step of " << v << "\n" << SaidAfter();
  }

  // Dig of HSRA's T, the clean RUN's formats first
  Fresh();
  hsraThenHeldRun(false);
  if (HasFatalFailure()) return;
  Settle();
  const auto cleanDigs = digs();
  Fresh();
  hsraThenHeldRun(true);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(held_ && Jobs().Busy());
  WaitHeld();
  Jobs().AfterJob("marks", [&] {
    lineMark_ = lines_.size();
    boxMark_ = boxes->Shown().size();
    MarkSink();
  });
  Corvesta->ShowPage("TabVEMO");
  QApplication::processEvents();
  TTabVEMO& V = Corvesta->VEMOTab();
  const int t = RowWith(V.ngVEMO, "GxVEMOName", "T", "GxVEMOsId", "HSRA");
  ASSERT_GE(t, 0);
  TypeIntoCell(V.ngVEMO, "GxNDig", t, "7");
  const std::string id = changes_.back().RowKey;
  ASSERT_FALSE(id.empty());
  release();
  CheckOwners("VEMO Dig");
  for (const auto& [v, dig] : digs()) {
    if (v == id || !cleanDigs.count(v)) continue;
    EXPECT_EQ(dig, cleanDigs.at(v)) << "7 typed into Dig of " << id << " changed Dig of " << v
                                    << "\n" << SaidAfter();
  }
}

}  // namespace

namespace {

// The picture tool's fields belong to the curve it shows (its style, its plot area, its scale
// windows). A value typed for one curve while a RUN runs, the tool then moved on to the next
// curve (a view control, free during the job): at the end the typed curve's Y window holds the
// value or the change is refused with words naming the field; no other window takes it.
TEST_F(RealInput, PictureToolValueActsOnTheCurveItWasTypedFor) {
  NoReports();
  Corvesta->ShowPage("TabModels");
  Settle();
  Corvesta->ModelsTab().cbModNam->SetText("HSRA");
  Click(Corvesta->ModelsTab().btVeMoLoad);
  Settle();
  Corvesta->ShowPage("TabVEMO");
  QApplication::processEvents();
  TTabVEMO& V = Corvesta->VEMOTab();
  // two curves: T and another row of HSRA drawn
  const int t = RowWith(V.ngVEMO, "GxVEMOName", "T", "GxVEMOsId", "HSRA");
  ASSERT_GE(t, 0) << mwtest::AllBoxes(*boxes);
  ClickCell(V.ngVEMO, "GxVEMOName", t);
  Click(V.btPicVEMO);
  ClickCell(V.ngVEMO, "GxVEMOName", t + 1);
  Click(V.btPicVEMO);
  ASSERT_TRUE(FPict && FPict->isVisible()) << mwtest::AllBoxes(*boxes);
  QAction* tools = FPict->Item("MShowTools");
  ASSERT_TRUE(tools);
  tools->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(FPicTool && FPicTool->isVisible());
  TPLOTTER* P = FPicTool->Model.P;
  ASSERT_TRUE(P && P->GraphCount() >= 2) << "curves: " << (P ? P->GraphCount() : 0);
  // the curve the tool shows and its Y window, as the tool has them
  auto shown = [] { return FPicTool->Model.Get("edKPic"); };
  auto window = [&]() -> TWorldWin* {
    const int32_t w = ValIntOr0(FPicTool->Model.Get("edKWY"));
    return w > 0 && P->LWorldWin ? P->LWorldWin->GetWin(w) : nullptr;
  };
  auto marks = [&] {
    std::map<TWorldWin*, int32_t> m;
    for (int32_t i = 1; P->LWorldWin && i < P->LWorldWin->Count(); ++i)
      if (TWorldWin* w = P->LWorldWin->GetWin(i)) m[w] = w->NMrk;
    return m;
  };

  ChooseQuest("fe6302");
  HoldNextJob();
  Click(Corvesta->ProjTab().btRUN);
  ASSERT_TRUE(held_ && Jobs().Busy());
  WaitHeld();
  Jobs().AfterJob("marks", [&] {
    lineMark_ = lines_.size();
    boxMark_ = boxes->Shown().size();
    MarkSink();
  });
  const std::string k = shown();
  TWorldWin* typedFor = window();
  ASSERT_TRUE(typedFor);
  const auto before = marks();
  auto* box = qobject_cast<QSpinBox*>(FPicTool->Control("edNMrkY"));
  ASSERT_TRUE(box && box->isVisible());
  const int typed = typedFor->NMrk == 9 ? 8 : 9;
  QLineEdit* e = box->findChild<QLineEdit*>();
  focused::Focus(e);
  e->selectAll();
  focused::Keys(e, QString::number(typed));
  ASSERT_EQ(box->value(), typed);
  QWidget* next = FPicTool->Control("btKGraInc");
  ASSERT_TRUE(next && next->isVisible());
  focused::Click(next, Qt::LeftButton, {}, next->rect().center());
  QApplication::processEvents();
  ASSERT_NE(shown(), k) << "the next curve was not made current during the job";
  ASSERT_NE(window(), typedFor) << "the two curves share their Y window";

  held_->SetPaused(false);
  Settle();
  EXPECT_TRUE(typedFor->NMrk == typed || Said("edNMrkY"))
      << "curve " << k << "'s Y window has " << typedFor->NMrk << " marks, " << typed
      << " typed, and no word\n" << SaidAfter();
  for (const auto& [w, n] : marks()) {
    if (w == typedFor || !before.count(w)) continue;
    EXPECT_EQ(n, before.at(w)) << typed << " typed for curve " << k << " landed on another window\n"
                               << SaidAfter();
  }
}

}  // namespace
