#include "mainwindow/JobGate.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "app/qt/QtJobRunner.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvWarnBox.h"
#include "grid/qt/cvGxEdits.h"
#include "grid/qt/cvGxGrid.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabUnno.h"
#include "mainwindow/TabVARI.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "platform/qt/UserPlace.h"
#include "scans/cvFIOut.h"

namespace jobgate {

const std::map<std::string, std::string>& JobFree() {
  static const std::map<std::string, std::string> m = {
      // the main window's own events
      {"FormCreate", "runs once at start, before any job"},
      {"FormClose",
       "the window closing: hides the other windows; the shut-down cancels the job and waits "
       "for it before anything is freed"},
      {"FormShow", "does nothing"},
      {"FormPaint", "draws the panel strip"},
      {"FormResize", "sizes the pictures of the CORA, GIF and Models tabs to the window"},
      {"FormMouseDown", "the panel strip's own fields and the GIF tab's cursor label"},
      {"FormMouseUp", "the panel strip's own fields and its menu"},
      {"FormMouseMove", "drags the GIF tab's picture, which no job reads"},
      {"MainTimerTimer", "the clock and memory labels of the panel"},
      // drawing of grid cells from the grids' own row and column
      {"ngFIODrawCellBackground", "colours a cell by the grid's current row and column"},
      {"ngFITS_YMDrawCellBackground", "colours a cell by the grid's current row and column"},
      {"gx_PicListDrawCellBackground", "colours a cell by the grid's own marks"},
      // the Texts tab: the editor's own text and files (a job's report reaches the editor on
      // the window's thread after the job)
      {"TabEdShow", "shows the editor, which no job reads"},
      {"TabEdHide", "the editor's own state"},
      {"btEdSearcDnClick", "searches the editor's text"},
      {"btEdSearcUpClick", "searches the editor's text"},
      {"btJmpClick", "moves the editor's caret"},
      {"btShowCalculatorClick", "shows the calculator window (its own actions pass the gate)"},
      {"btFiltClick", "shows the column-filter window, which has no handlers"},
      // the Project tab's saves: their records, the current project and its settings are
      // written when the job has ended (TQtJobRunner::AfterJob), never inside its transaction
      {"btProjSaveClick",
       "writes the settings sets to their files, which no job reads; the project's record, the "
       "current project and its settings are written when the job has ended"},
      {"btQuestSaveClick",
       "reads its own fields; the quest's record is written when the job has ended"},
      // the Debug tab's memo
      {"TabDebugShow", "shows the trace memo, which only the window's thread writes"},
      {"btClearMemoClick", "empties the trace memo"},
      // the map window's view of its picture
      {"Map.MaptoClipBoard.OnClick", "copies the picture the window shows"},
      // the picture window's view and the picture tool's side of it: the plotter's curves and
      // scales, which only the window's thread reads and writes (no job draws)
      {"Pict.MShowTools.OnClick", "shows the picture tool"},
      {"Pict.MGsavePic.OnClick", "copies the picture to the clipboard"},
      {"Pict.MGOxX.OnClick", "shows or hides the X axis of the picture"},
      {"Pict.MGOxY.OnClick", "shows or hides the Y axis of the picture"},
      {"Pict.MGZoomX.OnClick", "rescales the picture's X axis"},
      {"Pict.MGZoomY.OnClick", "rescales the picture's Y axis"},
      // the GIF and Graf tabs' keys and mouse: the GIF tab's spectrogram (no job reads or
      // writes it) and the Graf tab's Esc, which shows the Texts tab
      {"TabGIF.Key.OnKeyDown", "moves the GIF tab's picture"},
      {"TabGIF.Mouse.OnMouseMove", "drags the GIF tab's picture and shows the cursor's place"},
      {"TabGIF.Mouse.OnMouseDown", "picks levels on the GIF tab's picture and measures it"},
      {"TabGraf.Key.OnKeyDown", "Esc shows the Texts tab"},
      // the editor's own text: typing, the caret, the wheel and its files (its commands that
      // open links or read profiles are presses)
      {"Ed.Typing.OnKeyDown", "types or moves in the editor's text, which no job reads"},
      {"Ed.Lines.OnKeyDown",
       "starts, splits or inserts a line of the editor's text (Enter off a file name or link, "
       "Shift+Enter, F6), which no job reads"},
      {"Ed.Mouse.OnMouseDown", "places the editor's caret"},
      {"Ed.Wheel.OnWheel", "moves the editor's caret and scrolls its text"},
      {"btOpenClick", "opens the named file in the editor, which no job reads"},
      {"btSaveClick",
       "writes the editor's text to its file; a job reads its files when it starts and writes "
       "its own whole"},
      {"pmedSaveClick",
       "writes the editor's text to its file; a job reads its files when it starts and writes "
       "its own whole"},
      // the picture window's view: the plotter's curves and scales, which only the window's
      // thread reads and writes
      {"Pict.Wheel.OnWheel", "zooms the picture"},
      {"Pict.Mouse.OnMouseMove", "shows the values under the cursor and drags the view"},
      {"Pict.Mouse.OnMouseDown", "picks a curve or a point of the picture's own curves"},
      {"Pict.Mouse.OnMouseUp", "ends a drag on the picture"},
      {"Pict.BlinkTimer.OnTimer", "blinks the picture's current curve"},
      {"Pict.GIFTimer.OnTimer", "shows the picture's next frame"},
      {"Pict.MGGraInc.OnClick", "makes the next curve current"},
      {"Pict.MGGraDec.OnClick", "makes the previous curve current"},
      {"Pict.MGGraViz.OnClick", "shows or hides the current curve"},
      {"Pict.MGLineX.OnClick", "draws a vertical line at the cursor"},
      {"Pict.MGlineY.OnClick", "draws a horizontal line at the cursor"},
      // the picture tool's view buttons: the same plotter
      {"PicTool.btKGraInc.OnClick", "makes the next curve current"},
      {"PicTool.btKGraDec.OnClick", "makes the previous curve current"},
      {"PicTool.btOneGraph.OnClick", "shows only the current curve"},
      {"PicTool.btOneGR.OnClick", "shows the next curve alone"},
      {"PicTool.btOneGL.OnClick", "shows the previous curve alone"},
      {"PicTool.btT_prev.OnClick", "shows the previous frame"},
      {"PicTool.btT_next.OnClick", "shows the next frame"},
      {"PicTool.btHighLightCurPic.OnClick", "highlights the current curve"},
      {"PicTool.btHighLightPic0.OnClick", "highlights the compared curve"},
      {"PicTool.btZoom.OnClick", "fits the view to the current curve"},
      {"PicTool.btSetZoom.OnClick", "sets the view from the tool's fields"},
      {"PicTool.btFuzeWin.OnClick", "joins the views of the curves"},
      {"PicTool.btEqZoomWin.OnClick", "gives the curves the compared curve's scale"},
      {"PicTool.btXWidth.OnClick", "sets the view's width"},
      {"PicTool.btChangeXY.OnClick", "swaps the view's axes"},
      {"PicTool.btDivWX.OnClick", "divides the X axis"},
      {"PicTool.btDivWY.OnClick", "divides the Y axis"},
      {"PicTool.btOXXShow.OnClick", "shows or hides the X axis"},
      {"PicTool.btOXYShow.OnClick", "shows or hides the Y axis"},
      {"PicTool.btInvertX.OnClick", "inverts the X axis"},
      {"PicTool.btInvertY.OnClick", "inverts the Y axis"},
      {"PicTool.udX+.OnClick", "widens the X view"},
      {"PicTool.udX-.OnClick", "narrows the X view"},
      {"PicTool.udY+.OnClick", "widens the Y view"},
      {"PicTool.udY-.OnClick", "narrows the Y view"},
      // the map window's copy of its own picture
      {"Map.KeyCtrlC.OnKeyDown", "copies the picture the window shows"},
  };
  return m;
}

const std::map<std::string, std::string>& JobFreeWindows() {
  static const std::map<std::string, std::string> m = {
      {"Calc",
       "the calculator works on the editor's table and the picture window's curves, which only "
       "the window's thread reads and writes"},
  };
  return m;
}

namespace {
// The objects the tabs show, in words.
std::string ShownVariator() {
  if (!Corvesta) return {};
  const std::string shown = Corvesta->VARITab().lbVARI_Name->Caption();
  const TVARIATOR* V = VariCtx().VARI;
  const std::string working = V ? V->QUEST + " " + IntStr(V->IQ) : std::string("-");
  // (the handlers act on the working variator: a tab not refilled since shows another)
  return "вариатор "_cp + shown + (working == shown ? "" : " (рабочий "_cp + working + ")");
}
// the working variator, whose lists the Models tab shows and whose combination it steps
std::string WorkingVariator() {
  const TVARIATOR* V = VariCtx().VARI;
  return V ? "вариатор "_cp + V->QUEST + " " + IntStr(V->IQ) : std::string("-");
}
// the Unno tab's current profile, as its labels show it (its wavelength converts the blur)
std::string ShownProfile() {
  if (!Corvesta) return {};
  TTabUnno& U = Corvesta->UnnoTab();
  return "профиль "_cp + U.lbCurQUEST->Caption() + " " + U.lbCurKV->Caption() + " (" +
         TrimSp(U.lbLamCur->Caption()) + ")";
}
std::string ShownSession() {
  return Corvesta ? "сеанс "_cp + Corvesta->FITSTab().CurSession : std::string();
}
std::string ShownMap() {
  if (!Corvesta) return {};
  TTabFITS& F = Corvesta->FITSTab();
  const TFIOut* m = F.CurFIOut();
  return "сеанс "_cp + F.CurSession + ", карта "_cp + (m ? m->DisplayName() : std::string("-"));
}
}  // namespace

const std::map<std::string, TOwner>& OwnedControls() {
  static const std::map<std::string, TOwner> m = {
      // the VARI tab: the variator it shows (its handlers act on the working one)
      {"edVARI_K", {"the variator shown", ShownVariator}},
      {"ngParam", {"the variator shown; a parameter by its key", ShownVariator}},
      // the VEMO tab: a vector by its row's id
      {"ngVEMO", {"the vector of its row (its id)", {}}},
      // the Models tab: the working variator's "#LIN" and "#CTETA" (its combination stepped)
      {"cbVeLines", {"the working variator (its line)", WorkingVariator}},
      {"cbVeCTETA", {"the working variator (its cos theta)", WorkingVariator}},
      // the Unno tab: a profile by its row; the blur's unit by the profile shown (its wavelength)
      {"ngUnno", {"the profile of its row (the row's texts)", {}}},
      {"cbUnnoBlur", {"the profile shown (its wavelength converts the blur)", ShownProfile}},
      // the FITS tab: the session shown, its pixel and the map shown
      {"ngFITS_YM", {"the session of its row", {}}},
      {"ngFITS", {"the session shown; a scan by its row", ShownSession}},
      {"edFITSiX", {"the session and the map shown (the pixel's column)", ShownMap}},
      {"edFITSiY", {"the session and the map shown (the pixel's row)", ShownMap}},
      {"udFITSiX", {"the session and the map shown (the pixel's column)", ShownMap}},
      {"udFITSiY", {"the session and the map shown (the pixel's row)", ShownMap}},
      {"ngFIO", {"the map of its row", {}}},
      {"cbMapScale", {"the map shown (its scale)", ShownMap}},
      {"cbMapVal", {"the map shown (its range by values)", ShownMap}},
      {"cbMapHist", {"the map shown (its range by the histogram)", ShownMap}},
      {"cbHistScale", {"the map shown (its histogram's cut)", ShownMap}},
      {"cbMapMiMa", {"the map shown (its range)", ShownMap}},
      {"cbHistMiMa", {"the map shown (its histogram's range)", ShownMap}},
      {"udXCut", {"the map shown (its cut's column)", ShownMap}},
      {"udYCut", {"the map shown (its cut's row)", ShownMap}},
      {"ed_IX1", {"the map shown (its cut's column)", ShownMap}},
      {"ed_IY1", {"the map shown (its cut's row)", ShownMap}},
  };
  return m;
}

const std::map<std::string, std::string>& OwnerFreeControls() {
  static const std::string chooses = "chooses by name what the tab shows";
  static const std::string setting = "a setting a later press or fill reads";
  static const std::string filter = "a filter stored by the name in its row";
  static const std::map<std::string, std::string> m = {
      // the sheets' own show and hide: they refill the tab from the program
      {"TabVARI", "the sheet: shows the working variator"},
      {"TabVEMO", "the sheet: shows the keeper's vectors"},
      {"TabModels", "the sheet: shows the model files"},
      {"TabUnno", "the sheet: shows the profile list"},
      {"TabFITS", "the sheet: shows the sessions"},
      // the VARI tab
      {"cbVARI_Name", chooses},
      // the VEMO tab
      {"cbCalcVEMO", "shows or hides the derivatives' box"},
      {"ngFMOD", filter},
      {"ngKDER", filter},
      {"ngMod", filter},
      {"ngSID", filter},
      // the Models tab
      {"cbModNam", chooses},
      {"cbSMod", chooses},
      {"cbFMOD", chooses},
      {"cbName", chooses},
      {"cbSID", chooses},
      {"cbSMod2", chooses},
      {"cbFMOD2", chooses},
      {"cbName2", chooses},
      {"cbSID2", chooses},
      {"cbNameX", chooses},
      // the Unno tab
      {"edLam0_for_Pu", setting},
      {"edngUNNOpage", "the page of the table shown, a view of whatever list is shown"},
      {"ngQUEST", filter},
      {"ngULIN", filter},
      {"ngUPARAM", filter},
      // the FITS tab
      {"edFITSpath", chooses},
      {"cbFITS_YM", chooses},
      {"edLamShift", setting},
      {"ed_NCut", setting},
      {"cbArrPlotNN", "the number of curves the picture shows"},
      {"ngFO_Filt", "puts a map's name into the formula memo"},
      {"rbCV", chooses},
      {"rbME", chooses},
      {"cb_FiltSet", chooses},
      {"cbMaps", "puts a map's formula into the formula memo"},
      {"cbOper", "puts an operation into the formula memo"},
      {"cb_MemTrand", "the program's memory trend switch"},
      {"cbFilt1", setting},
      {"cbFilt2", setting},
      {"cbFilt3", setting},
      {"edFilt11", setting},
      {"edFilt21", setting},
      {"edFilt31", setting},
      {"cb_OpX", setting},
      {"cb_OpY", setting},
      {"cb_OpC", setting},
      {"edFOFiltCur", setting},
      {"udFilt", setting},
  };
  return m;
}

TWhile WhileAJobRuns(const platform::TGateEvent& E) {
  if (JobFree().count(E.Handler) || JobFreeWindows().count(E.Window)) return TWhile::Run;
  const std::string& ev = E.Event;
  const std::string& k = E.Kind;
  // what draws, follows the mouse or scrolls: nothing, and nothing said
  static const std::set<std::string> quiet = {"OnPaint",     "OnDrawCellBackground",
                                              "OnMouseMove", "OnResize",
                                              "OnWheel",     "OnVerticalScroll"};
  if (quiet.count(ev)) return TWhile::Quiet;
  // a change the control shows already: its step when the job has ended (a control entered too:
  // its entry fills its list or its suggestions from what the job may change)
  static const std::set<std::string> kept = {"OnChange",    "OnSelect",      "OnAfterEdit",
                                             "OnCellClick", "OnSelectCell",  "OnEnter",
                                             "OnExit",
                                             "OnShow",      "OnHide",        "OnTimer",
                                             "OnAfterRowMove"};
  if (kept.count(ev)) return TWhile::Keep;
  if (ev == "OnClick" && (k == "TCheckBox" || k == "TRadioButton")) return TWhile::Keep;
  return TWhile::Refuse;
}

namespace {

TQtJobRunner* g_jobs = nullptr;
// the named timers' work as the gate's actions of "Timers" (the last work of each name)
std::unique_ptr<platform::TActionSource> g_timers;

bool JobRuns();
// (the end of the kept events is queued for the running job's end)
bool g_flushQueued = false;

// Text the user typed while a job ran, by field (any field, bound to a handler or not), with the
// choices the user made in lists, each as the gate keeps a control's value: the value the field
// shows when that job ends (what the user's later presses wrote into it included) is put back
// once the job's end and the kept events have run (the tabs' refreshes and a job a kept event
// started included). A field a step of the job (a series drawing on the window) wrote after the
// user keeps the job's value, and a box says so.
struct TTypedField {
  bool Taken = false;            // the value is taken (its job has ended)
  QString Value;                 // the text (a list's choice) the field showed then
  int Number = 0;                // a spin box's value then
  const TJob* During = nullptr;  // the job that ran when the user typed (only compared)
  std::string WrittenBy;         // the job whose step wrote the field after the user ("": none)
  QString Before;                // what the field showed when a step began
  platform::TPlaceOwner Owner;   // the object the field's tab shows (none: empty)
  platform::TShownObject OwnerThen;  // that object when the user typed
  std::string Job;               // the job's name
  uint64_t Seq = 0;              // when the user last typed, in the order of the kept events
  bool HasOrig = false;          // what the field showed before the user's first change then:
  QString Orig;                  //   put back when the change is refused
  int OrigNumber = 0;
  bool Refused = false;          // its kept change was refused (it gets Orig back)
  bool Superseded = false;       // its change ran, then a later one of the user's wrote it
  bool Acted = false;            // its kept change ran (on the object it was made for)
};
// The order of the user's kept events and typing while a job runs.
uint64_t g_seq = 0;
std::map<QObject*, TTypedField>& Typed() {
  static std::map<QObject*, TTypedField> t;
  return t;
}
// What a field showed when the user first acted on it during a job (until the kept events ran).
struct TOrig {
  const TJob* During = nullptr;
  QString Text;
  int Number = 0;
};
std::map<QObject*, TOrig>& Origs() {
  static std::map<QObject*, TOrig> o;
  return o;
}
// A grid's cell the user typed into while a job ran (its editor's text edited), and when among
// the kept events. A kept event from before the typing (a tab's show, which fills the tab's
// grids anew) ran first with no job: what it writes over the cell goes back.
struct TTypedCell {
  QPointer<TGxCustomGrid> Grid;
  int Col = -1, Row = -1;
  uint64_t Seq = 0;
};
std::vector<TTypedCell>& TypedCells() {
  static std::vector<TTypedCell> c;
  return c;
}
// A row's texts but those of the columns the user typed into: the row as the cell's row.
std::vector<WideString> CellRow(TGxCustomGrid& G, int Row) {
  std::set<int> typed;
  for (const TTypedCell& c : TypedCells())
    if (c.Grid == &G) typed.insert(c.Col);
  std::vector<WideString> k;
  for (int i = 0; i < G.Columns().ColumnCount(); ++i)
    if (!typed.count(i)) G.GetCellText(i, Row, k.emplace_back());
  return k;
}
// The cells typed after the kept event of Seq, with their texts and rows before it runs.
struct TCellThen {
  TTypedCell Cell;
  WideString Text;
  std::vector<WideString> Row;
};
std::vector<TCellThen> CellsTypedAfter(uint64_t Seq) {
  std::vector<TCellThen> v;
  for (const TTypedCell& c : TypedCells())
    if (c.Grid && c.Seq > Seq && c.Row < c.Grid->RowCount()) {
      TCellThen t{c, {}, CellRow(*c.Grid, c.Row)};
      c.Grid->GetCellText(c.Col, c.Row, t.Text);
      v.push_back(std::move(t));
    }
  return v;
}
// Each such cell the event wrote gets the typed text back, on its row wherever the event put it.
void PutBackCells(const std::vector<TCellThen>& Cells) {
  for (const TCellThen& t : Cells) {
    TGxCustomGrid* g = t.Cell.Grid;
    for (int r = 0; g && r < g->RowCount(); ++r)
      if (CellRow(*g, r) == t.Row) {
        WideString now;
        g->GetCellText(t.Cell.Col, r, now);
        if (now != t.Text) g->SetCellText(t.Cell.Col, r, t.Text);
        break;
      }
  }
}
// The field a widget is the edit of (an editable list's or a spin box's line edit, a memo's
// page, a list's popup), else itself.
QObject* FieldOf(QObject* O) {
  if (auto* e = qobject_cast<QLineEdit*>(O)) {
    if (auto* c = qobject_cast<QComboBox*>(e->parent()); c && c->lineEdit() == e) return c;
    if (auto* n = qobject_cast<QSpinBox*>(e->parent())) return n;
  }
  if (auto* w = qobject_cast<QWidget*>(O); w && w->window() != w && w->window()->parent())
    if (auto* c = qobject_cast<QComboBox*>(w->window()->parent());
        c && c->view() && (c->view() == w || c->view()->viewport() == w))
      return c;
  if (auto* a = O ? qobject_cast<QAbstractScrollArea*>(O->parent()) : nullptr;
      a && a->viewport() == O && (qobject_cast<QPlainTextEdit*>(a) || qobject_cast<QTextEdit*>(a)))
    return a;
  return O;
}
// A memo's text (a plain or rich text edit's), nullptr for other widgets.
QTextDocument* MemoText(QObject* O) {
  if (auto* m = qobject_cast<QPlainTextEdit*>(O)) return m->document();
  if (auto* m = qobject_cast<QTextEdit*>(O)) return m->document();
  return nullptr;
}
// A check box or a radio button: a value the user sets by a click or a key.
QAbstractButton* BoxOf(QObject* O) {
  if (auto* c = qobject_cast<QCheckBox*>(O)) return c;
  return qobject_cast<QRadioButton*>(O);
}
QString Shows(QObject* O) {
  if (auto* c = qobject_cast<QComboBox*>(O)) return c->currentText();
  if (QAbstractButton* b = BoxOf(O)) return b->isChecked() ? "1" : "0";
  if (auto* e = qobject_cast<QLineEdit*>(O)) return e->text();
  if (auto* n = qobject_cast<QSpinBox*>(O)) return n->text();
  if (QTextDocument* d = MemoText(O)) return d->toPlainText();
  return {};
}
// How often each watched memo's text has changed, by the user or the program.
std::map<QObject*, uint64_t>& MemoChanges() {
  static std::map<QObject*, uint64_t> m;
  return m;
}
// What a field shows, to find a write between two looks: a memo by its count of changes, so
// that a key or a step copies no whole text.
QString Mark(QObject* O) {
  if (MemoText(O)) return QStringLiteral("\x01") + QString::number(MemoChanges()[O]);
  return Shows(O);
}
void WatchJobs() {
  TQtJobRunner::TWatch& w = TQtJobRunner::Watch();
  w.StepBegins = [](const TJob& J) {
    for (auto& [o, f] : Typed())
      if (f.During == &J) f.Before = Mark(o);
  };
  w.StepEnded = [](const TJob& J) {
    for (auto& [o, f] : Typed())
      if (f.During == &J && f.WrittenBy.empty() && Mark(o) != f.Before) f.WrittenBy = J.Name();
  };
  w.Ended = [](const TJob& J) {
    for (auto& [o, f] : Typed())
      if (f.During == &J) {
        if (f.WrittenBy.empty()) {
          f.Taken = true;
          f.Value = Shows(o);
          if (auto* n = qobject_cast<QSpinBox*>(o)) f.Number = n->value();
        }
        f.During = nullptr;
      }
  };
}
// Changes of the user's that were not made, in a box whatever the warnings' switches say: the
// answer to what the user did.
void SayRefused(const std::string& Job, const std::string& Lines) {
  WarnBox("Изменения, сделанные во время расчёта "_cp + Job + ", не выполнены:"_cp + Lines,
          "ПРЕДУПРЕЖДЕНИЕ ИЛИ НАПОМИНАНИЕ"_cp);
}
bool g_putBackQueued = false;
void PutBackTyped();
void QueuePutBack() {
  if (g_putBackQueued || Typed().empty()) return;
  g_putBackQueued = true;
  QTimer::singleShot(0, qApp, [] { PutBackTyped(); });
}
const TJob* RunningJob();

// The user's value back in the field (its handler does not run again: putting one field back
// must not write the others the user typed). A choice no longer offered stays as the program
// has it. Users: the value is the user's (a refill leaves it as it leaves the user's typing),
// else the program's.
void PutBack(QObject* O, const TTypedField& F, bool Users = true) {
  const QSignalBlocker hold(O);
  if (auto* c = qobject_cast<QComboBox*>(O)) {
    if (c->isEditable()) {
      platform::PutEditableChoice(*c, F.Value);
      if (c->lineEdit()) c->lineEdit()->setModified(Users);
    } else if (const int i = c->findText(F.Value); i >= 0 && i != c->currentIndex()) {
      c->setCurrentIndex(i);
    }
  } else if (auto* e = qobject_cast<QLineEdit*>(O)) {
    if (e->text() != F.Value) e->setText(F.Value);
    e->setModified(Users);
  } else if (auto* n = qobject_cast<QSpinBox*>(O)) {
    if (n->value() != F.Number) n->setValue(F.Number);
  } else if (QAbstractButton* b = BoxOf(O)) {
    // (a radio button is unticked by the tick of another of its group, never on its own)
    const bool on = F.Value == "1";
    if (b->isChecked() != on && (on || !b->autoExclusive())) b->setChecked(on);
  } else if (QTextDocument* d = MemoText(O); d && d->toPlainText() != F.Value) {
    // (the caret stays where it was, within the text)
    QTextCursor c(d);
    const int at = qobject_cast<QPlainTextEdit*>(O)
                       ? qobject_cast<QPlainTextEdit*>(O)->textCursor().position()
                       : qobject_cast<QTextEdit*>(O)->textCursor().position();
    c.select(QTextCursor::Document);
    c.insertText(F.Value);
    c.setPosition(std::min(at, d->characterCount() - 1));
    if (auto* p = qobject_cast<QPlainTextEdit*>(O)) p->setTextCursor(c);
    else if (auto* t = qobject_cast<QTextEdit*>(O)) t->setTextCursor(c);
  }
}

// A refused change's field back to what it showed before the user changed it, when it still
// shows the change (a refresh that wrote it since is the program's).
void PutBackOrig(QObject* O, const TTypedField& F) {
  if (!F.HasOrig || Shows(O) != F.Value) return;
  TTypedField o = F;
  o.Value = F.Orig;
  o.Number = F.OrigNumber;
  PutBack(O, o, false);
}

// The words of fields put back on their own (a key on them came first), said with the others.
std::string g_pendingWritten, g_pendingJob;

// One field's typed value back, as PutBackTyped puts it; a field that keeps the program's value
// or another object's adds its words to Written (and the job to Job).
void PutBackField(QObject* o, const TTypedField& f, std::string& written, std::string& job) {
  if (f.During) return;  // (its job is gone without an end: nothing is known of it)
  // (its change acted, and a change the user made after it wrote it, as it would have with no
  // job: an up-down and its edit, a list's entry and another list over the same object)
  if (f.Superseded) return;
  // a memo's text is the user's and the program's both (a job's report shown in the editor):
  // only a kept change's write over what was typed after it is undone (Flush)
  if (MemoText(o)) return;
  const std::string name = o->objectName().toStdString();
  if (!f.WrittenBy.empty()) {
    job = f.WrittenBy;
    written += "\r\n" + name + ": "_cp + f.WrittenBy + " записал в поле своё значение"_cp;
    return;
  }
  // typed for an object the tab no longer shows: not put back onto another one
  if (f.Owner) {
    const platform::TShownObject now = f.Owner();
    if (!(now == f.OwnerThen)) {
      // (its change acted on its object, which is no longer the one shown: the field shows what
      // the shown one holds)
      if (f.Acted) return;
      // (a field whose kept change was refused with words is not named again)
      if (!f.Refused) {
        if (job.empty()) job = f.Job;
        written += "\r\n" + name + ": показан теперь "_cp + now.Words + ", а не "_cp +
                   f.OwnerThen.Words;
      }
      if (f.Taken) PutBackOrig(o, f);
      return;
    }
  }
  if (!f.Taken) return;
  if (f.Refused)
    PutBackOrig(o, f);
  else
    PutBack(o, f);
}

// Puts the values back when no job runs and nothing kept waits (queued after what the kept
// events and the refreshes queued); a job still running is looked at again a little later.
void PutBackTyped() {
  g_putBackQueued = false;
  if (JobRuns() || g_flushQueued) {
    if (JobRuns())
      QTimer::singleShot(50, qApp, [] { QueuePutBack(); });
    return;
  }
  std::string written = std::exchange(g_pendingWritten, {});
  std::string job = std::exchange(g_pendingJob, {});
  for (auto& [o, f] : std::exchange(Typed(), {})) PutBackField(o, f, written, job);
  if (!written.empty()) SayRefused(job, written);
}

// The user acts on a field whose typing during the ended job waits to be put back (a key, a
// click, leaving it): it is put back now, before the act, which goes after it; then the field is
// the user's again.
void PutBackBeforeAct(QObject* Field) {
  const auto t = Typed().find(Field);
  if (t == Typed().end() || !t->second.Taken) return;
  // (while the kept work has not run, the put-back waits for it)
  if (g_flushQueued) return;
  const TTypedField f = std::move(t->second);
  Typed().erase(t);
  std::string job = g_pendingJob;
  PutBackField(Field, f, g_pendingWritten, job);
  if (!g_pendingWritten.empty()) {
    g_pendingJob = job;
    // (the words come with the others, or on their own)
    if (!g_putBackQueued) {
      g_putBackQueued = true;
      QTimer::singleShot(0, qApp, [] { PutBackTyped(); });
    }
  }
}

std::map<std::string, std::string> g_laterWrites;
std::set<std::string> g_warnedWhenRun;

// The events kept for the job's end, in order; one per control and event (a cell's edit each).
struct TKept {
  std::string Key, What, Job, Control;
  platform::TReplay Replay;
  QPointer<QObject> Sender;  // the control, when known
  QString Then;              // what it showed when the event was kept
  uint64_t Seq = 0;          // its place among the user's kept events and typing
  int Checked = -1;          // a box's tick when the event was kept (-1: no box)
  std::string Object;        // the object the control's value belonged to then ("": none)
  platform::TShownObject Owner;  // that object, with its words
  std::string Event;         // the event's name
};
std::deque<TKept>& Kept() {
  static std::deque<TKept> k;
  return k;
}

// Whether the user changed a control (kept or typed) since the kept show or hide E of a tab.
bool ChangedSince(const TKept& E) {
  if (E.Event != "OnShow" && E.Event != "OnHide") return false;
  const auto sheet = [](const TKept& k) { return k.Event == "OnShow" || k.Event == "OnHide"; };
  return std::any_of(Kept().begin(), Kept().end(),
                     [&](const TKept& k) { return k.Seq > E.Seq && !sheet(k); }) ||
         std::any_of(Typed().begin(), Typed().end(),
                     [&](const auto& t) { return t.second.Seq > E.Seq; }) ||
         std::any_of(TypedCells().begin(), TypedCells().end(),
                     [&](const TTypedCell& c) { return c.Seq > E.Seq; });
}

// The control whose kept change runs now (nullptr: none).
const QObject* g_replaying = nullptr;
// The place of the kept change that runs now among the user's acts (0: none): kept again when a
// job it starts holds it, it keeps that place.
uint64_t g_replaySeq = 0;

// Each kept event runs on what the user acted on; one that cannot says why, all in one box.
void Flush() {
  g_flushQueued = false;
  std::deque<TKept> k = std::exchange(Kept(), {});
  std::string refused;
  // the fields whose own kept change has run
  std::set<QObject*> acted;
  // fields a kept show found typed after it, with what they showed for it
  std::vector<std::pair<QObject*, QString>> shownBefore;
  // the fields with a kept change of their own; typed before E (a control's change, not a sheet
  // shown nor a timer), one with none is the user's earlier word that E may write over
  std::set<QObject*> changes;
  for (const TKept& n : k)
    if (n.Sender) changes.insert(n.Sender.data());
  const auto UsersAct = [](const TKept& E) {
    return E.Sender && E.Key.find("|OnShow") == std::string::npos &&
           E.Key.find("|OnHide") == std::string::npos && E.Key.rfind("Timers|", 0) != 0;
  };
  const auto Unhandled = [&](QObject* O, const TTypedField& F, const TKept& E) {
    return !changes.count(O) && !MemoText(O) && F.Seq < E.Seq && UsersAct(E);
  };
  for (auto at = k.begin(); at != k.end(); ++at) {
    TKept& e = *at;
    std::string why;
    if (!e.Replay) continue;
    // a field a show below put back to what it showed before the user's typing shows that
    // typing again from the first change the user made after it (the user's order)
    for (auto p = shownBefore.begin(); p != shownBefore.end();) {
      const auto t = Typed().find(p->first);
      if (t == Typed().end() || t->second.Seq < e.Seq) {
        if (t != Typed().end() && Shows(p->first) == p->second) PutBack(p->first, t->second);
        p = shownBefore.erase(p);
      } else {
        ++p;
      }
    }
    // a tab's show the user's typing came after fills the tab from what its fields showed before
    // that typing, as with no job, where the show came first
    if (const auto* tab = qobject_cast<QWidget*>(e.Sender.data()); tab && e.Event == "OnShow")
      for (auto& [o, f] : Typed())
        if (const auto* w = qobject_cast<QWidget*>(o);
            w && tab->isAncestorOf(w) && f.Seq > e.Seq && f.HasOrig && f.Taken &&
            f.WrittenBy.empty() && !f.Owner && !MemoText(o) && Shows(o) == f.Value) {
          TTypedField before = f;
          before.Value = f.Orig;
          before.Number = f.OrigNumber;
          PutBack(o, before, false);
          shownBefore.emplace_back(o, f.Orig);
        }
    // (a field typed for several objects has a change for each: the field is the last one's)
    const bool last = !e.Sender || std::none_of(std::next(at), k.end(), [&](const TKept& n) {
      return n.Sender == e.Sender && n.Object != e.Object;
    });
    // a field typed into whose handler runs on the value the user left: the field shows that
    // value while its handler runs (a window's own action carries the value, not the field), and
    // what the handler makes of it is what stays (a page number stepped, a value bounded)
    bool own = false;
    TTypedField was;  // what the field showed before (the program's value, a refresh's)
    QString user;     // the user's value
    if (e.Sender && last)
      if (const auto t = Typed().find(e.Sender.data());
          t != Typed().end() && t->second.Taken && t->second.WrittenBy.empty() &&
          t->second.Value == e.Then) {
        own = true;
        user = t->second.Value;
        was.Value = Shows(e.Sender);
        if (auto* n = qobject_cast<QSpinBox*>(e.Sender.data())) was.Number = n->value();
        PutBack(e.Sender, t->second);
      }
    // the memos the user typed into after this change: its handler must not write over them
    std::vector<std::pair<QObject*, QString>> later;
    for (const auto& [o, f] : Typed())
      if (MemoText(o) && f.Seq > e.Seq && f.Taken && f.WrittenBy.empty() && o != e.Sender.data())
        later.emplace_back(o, Shows(o));
    // a change of the user's: the typed fields it writes are noted. One whose own change ran
    // before, written now by this one (an up-down and its edit, two lists over one variator, a
    // selector whose refill another one's choice filters, a list's pick that sets an area the
    // tool's fields show, the list typed into after it too, a click in a grid typed before),
    // keeps what this wrote: the user's later word, as with no job (a refresh's write of a typed
    // field is put back, as the job's own refreshes are; the program's own writes are not kept
    // changes).
    // A field typed with no kept change of its own (no handler) before this change shows the
    // user's word when it runs (an earlier change may have written over it: the user typed after
    // that one), and keeps what this change writes into it: the user's order, as with no job
    for (auto& [o, f] : Typed())
      if (Unhandled(o, f, e) && f.Taken && f.WrittenBy.empty() && !f.Superseded && !f.Owner &&
          !MemoText(o) && Shows(o) != f.Value)
        PutBack(o, f);
    std::vector<std::pair<QObject*, QString>> typedNow;
    const bool field = e.Sender && Typed().count(e.Sender.data());
    // (a field whose own change ran, typed before this act of the user's on another control: a
    // grid's click, a press)
    const auto writtenAfter = [&](QObject* O, const TTypedField& F) {
      return acted.count(O) && F.Seq < e.Seq && UsersAct(e);
    };
    for (const auto& [o, f] : Typed())
      if (o != e.Sender.data() && (field || Unhandled(o, f, e) || writtenAfter(o, f)))
        typedNow.emplace_back(o, Shows(o));
    const std::vector<TCellThen> cells = CellsTypedAfter(e.Seq);
    const QObject* outer = std::exchange(g_replaying, e.Sender ? FieldOf(e.Sender) : nullptr);
    const uint64_t warned = WarnTick();
    const uint64_t outerSeq = std::exchange(g_replaySeq, e.Seq);
    const bool ran = e.Replay(why);
    g_replaySeq = outerSeq;
    if (ran && WarnTick() != warned) g_warnedWhenRun.insert(e.Control);
    g_replaying = outer;
    PutBackCells(cells);
    if (ran) {
      std::set<QObject*> wrote;
      for (const auto& [o, text] : typedNow)
        if (Typed().count(o) && Shows(o) != text) wrote.insert(o);
      for (QObject* o : wrote)
        if ((field && acted.count(o)) || Unhandled(o, Typed()[o], e) ||
            writtenAfter(o, Typed()[o])) {
          Typed()[o].Superseded = true;
          g_laterWrites[o->objectName().toStdString()] = e.Control;
        }
      if (own && e.Sender) acted.insert(e.Sender.data());
      if (own && e.Sender)
        if (const auto t = Typed().find(e.Sender.data()); t != Typed().end()) {
          t->second.Acted = true;
          // (acted on its object, brought back to be shown meanwhile: the field shows the one
          // shown again now, so the user's value stays the one put back should its object be
          // shown again)
          if (!t->second.Owner || t->second.Owner() == t->second.OwnerThen) {
            t->second.Value = Shows(e.Sender);
            if (auto* n = qobject_cast<QSpinBox*>(e.Sender.data())) t->second.Number = n->value();
          }
        }
      // one it wrote gets the user's text back, and the change is refused
      std::string over;
      for (const auto& [o, text] : later)
        if (Shows(o) != text) {
          TTypedField f;
          f.Value = text;
          PutBack(o, f);
          over += (over.empty() ? "" : ", ") + o->objectName().toStdString();
        }
      if (over.empty()) continue;
      why = "заменил бы текст, набранный после него в "_cp + over;
    }
    refused += "\r\n" + (e.What.empty() ? e.Control : e.What) + ": " + why;
    // the refused change leaves its control as the program has it: as it was before the user's
    // change, or as a refresh since wrote it
    if (!e.Sender || !last) continue;
    const auto t = Typed().find(e.Sender.data());
    if (t != Typed().end()) t->second.Refused = true;
    if (auto* b = qobject_cast<QAbstractButton*>(e.Sender.data()); b && b->isCheckable()) {
      // (a box's tick: untoggled where the refresh's tick differs, nothing put back later)
      if (e.Checked >= 0 && b->isChecked() == (e.Checked == 1)) {
        const QSignalBlocker hold(b);
        b->setChecked(e.Checked != 1);
      }
      if (t != Typed().end()) Typed().erase(t);
    } else if (own) {
      if (was.Value != user)
        PutBack(e.Sender, was, false);
      else if (t != Typed().end())
        PutBackOrig(e.Sender, t->second);
    } else if (const auto o = Origs().find(e.Sender.data());
               o != Origs().end() && Shows(e.Sender) == e.Then) {
      TTypedField f;
      f.Value = o->second.Text;
      f.Number = o->second.Number;
      PutBack(e.Sender, f, false);
    }
  }
  Origs().clear();
  TypedCells().clear();
  QueuePutBack();
  if (!refused.empty()) SayRefused(k.front().Job, refused);
}

// A refused click leaves a button or item that toggles as it was before the click.
void Untoggle(const platform::TGateEvent& E) {
  if (E.Event != "OnClick" || !E.Sender) return;
  if (auto* b = qobject_cast<QAbstractButton*>(E.Sender); b && b->isCheckable()) {
    const QSignalBlocker hold(b);
    b->setChecked(!b->isChecked());
  } else if (auto* a = qobject_cast<QAction*>(E.Sender); a && a->isCheckable()) {
    const QSignalBlocker hold(a);
    a->setChecked(!a->isChecked());
  }
}

const TJob* RunningJob() {
  const TQtJobRunner* a = TQtJobRunner::Active();
  if (a && a->Current()) return a->Current();
  return g_jobs ? g_jobs->Current() : nullptr;
}

bool JobRuns() {
  // (a runner ending its job is still the active one while it shows the report: not running)
  const TQtJobRunner* a = TQtJobRunner::Active();
  return (g_jobs && g_jobs->Busy()) || (a && a->Busy());
}

// How the panel names a kept event: by the control and its handler; a tab by its caption, as
// the user sees it (its hiding, which follows a press on another tab, is not named).
std::string KeptWhat(const platform::TGateEvent& E) {
  if ((E.Event == "OnShow" || E.Event == "OnHide") && Corvesta)
    if (const TCorvestaTab* t = Corvesta->Tab(E.Control))
      return E.Event == "OnHide" ? std::string()
                                 : "Вкладка "_cp + t->Caption() + " (заполнение)"_cp;
  std::string what = E.Control;
  what.append(" (").append(E.Handler).append(")");
  return what;
}

bool Gate(const platform::TGateEvent& E, const std::function<void()>& Run,
          platform::TKeep Keep) {
  // (only the window's thread has events; a job never raises one)
  if (!JobRuns() || QThread::currentThread() != qApp->thread()) {
    Run();
    return true;
  }
  switch (WhileAJobRuns(E)) {
    case TWhile::Run:
      Run();
      return true;
    case TWhile::Quiet:
      return false;
    case TWhile::Refuse:
      if (g_jobs) g_jobs->SayBusy();
      Untoggle(E);
      return false;
    case TWhile::Keep:
      break;
  }
  if (!Keep || !g_jobs) {
    if (g_jobs) g_jobs->SayBusy();
    return false;
  }
  // (every cell edit is kept, under a key of its own; of other events the last, for each object
  // a field's value belongs to; a tab's show or hide each in its place, when the user changed
  // something since the one before, which that change may have needed)
  static uint64_t edits = 0;
  std::string key = E.Window;
  key.append("|").append(E.Control).append("|").append(E.Event);
  if (E.Event == "OnAfterEdit") key.append("|").append(std::to_string(++edits));
  // (the object, with its words: what the typing this change made is for)
  platform::TShownObject owner;
  if (E.Sender)
    if (const platform::TPlaceOwner o = platform::PlaceOwnerOf(E.Sender)) owner = o();
  const std::string object = owner.Id;
  if (!object.empty()) key.append("|").append(object);
  auto& k = Kept();
  bool was = false;
  // (each pick of a plain list ran its handler with no job, on the partners as the one before
  // left them: each is kept in its place)
  const auto* list = qobject_cast<QComboBox*>(E.Sender);
  const bool eachPick = list && !list->isEditable();
  for (auto it = k.begin(); it != k.end(); ++it)
    if (it->Key == key) {
      was = true;
      if (!eachPick && !ChangedSince(*it)) k.erase(it);
      break;
    }
  const std::string what = KeptWhat(E);
  const TQtJobRunner* running = TQtJobRunner::Active();
  const TJob* job = running && running->Current() ? running->Current() : g_jobs->Current();
  const auto* box = qobject_cast<QAbstractButton*>(E.Sender);
  k.push_back({key, what, job ? job->Name() : std::string(), E.Control, Keep(), E.Sender,
               E.Sender ? Shows(E.Sender) : QString(), g_replaySeq ? g_replaySeq : ++g_seq,
               box && box->isCheckable() ? int(box->isChecked()) : -1, object, owner, E.Event});
  // (the panel says each kept control once)
  if (!g_flushQueued) {
    g_flushQueued = true;
    g_jobs->AfterJob(what, [] { Flush(); });
  } else if (!was) {
    g_jobs->AfterJob(what, [] {});
  }
  return false;
}

// A field whose kept change waits keeps the user's value on screen while the job runs: a
// refresh's write of it is not shown, but is what the field gets back should the change be
// refused.
bool KeepsUsersValue(QObject& Field, const QString& Value) {
  // (a job runs: the user's or inside one of its steps, whose redraws write from the curve)
  const TQtJobRunner* a = TQtJobRunner::Active();
  const bool runs = JobRuns() || (g_jobs && g_jobs->Stepping()) || (a && a->Stepping());
  if (!runs || QThread::currentThread() != qApp->thread()) return false;
  QObject* field = FieldOf(&Field);
  // a radio button the program would tick while the user's kept click of another of its group
  // waits: the tick would take the user's choice off the screen, so the user's stays
  if (auto* b = qobject_cast<QAbstractButton*>(&Field);
      b && b->isCheckable() && b->autoExclusive() && Value == "1")
    for (const TKept& k : Kept())
      if (auto* u = qobject_cast<QAbstractButton*>(k.Sender.data());
          u && u != b && u->autoExclusive() && u->isChecked() &&
          (b->group() ? u->group() == b->group()
                      : !u->group() && u->parentWidget() == b->parentWidget()))
        return true;
  const bool waits = std::any_of(Kept().begin(), Kept().end(), [&](const TKept& k) {
    return k.Sender && FieldOf(k.Sender) == field;
  });
  if (!waits) return false;
  // a box keeps the user's tick; refused, it is untoggled only where the refresh's tick differs
  if (auto* b = qobject_cast<QAbstractButton*>(&Field); b && b->isCheckable()) {
    const bool user = b->isChecked();
    for (TKept& k : Kept())
      if (k.Sender == b) k.Checked = (Value == "1") == user ? -1 : int(user);
    return true;
  }
  const TJob* j = RunningJob();
  Origs()[field] = {j, Value, Value.toInt()};
  if (const auto t = Typed().find(field); t != Typed().end() && t->second.During == j) {
    t->second.HasOrig = true;
    t->second.Orig = Value;
    t->second.OrigNumber = Value.toInt();
  }
  return true;
}

}  // namespace

namespace {
// Sees the user's typing and choices while a job runs (the fields' own signals of the user's
// edits: the program's writes are not among them; a memo's change while the user's key, paste or
// drop reaches it). A field typed into after the job has ended gets what was typed during the job
// back first; then it is the user's again and nothing more is put back into it.
class TTypingWatch : public QObject {
 public:
  bool eventFilter(QObject* O, QEvent* E) override {
    if (QThread::currentThread() != qApp->thread()) return false;
    const QEvent::Type t = E->type();
    const bool press = t == QEvent::KeyPress || t == QEvent::MouseButtonPress;
    // (the wheel steps a list or a spin box the user has not pressed)
    const bool act = press || t == QEvent::Wheel;
    // (a box ticks when the mouse or its key is released)
    const bool input = act || t == QEvent::InputMethod || t == QEvent::Drop ||
                       t == QEvent::MouseButtonRelease || t == QEvent::KeyRelease;
    // (the field the user's input goes to; a timer or a queued call writes as the program)
    if (input || t == QEvent::Timer || t == QEvent::MetaCall)
      inputTo_ = input && JobRuns() ? FieldOf(O) : nullptr;
    if (act && JobRuns()) {
      Watch(O);
      // what the field shows before the user's first change during this job
      QObject* field = FieldOf(O);
      if (const auto o = Origs().find(field);
          watched_.count(field) && (o == Origs().end() || o->second.During != RunningJob()))
        Origs()[field] = {RunningJob(), Shows(field), SpinValue(field)};
    } else if (!JobRuns() && !Typed().empty()) {
      // the user's own act on a field after its job has ended (a key, a click, leaving it by Tab
      // or the mouse): what they typed during the job goes back first, then the field is theirs
      const bool left = E->type() == QEvent::FocusOut && [&] {
        const Qt::FocusReason r = static_cast<QFocusEvent*>(E)->reason();
        return r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason;
      }();
      if (act || left) PutBackBeforeAct(FieldOf(O));
    }
    return false;
  }
  void Watch(QObject* O) {
    QObject* field = FieldOf(O);
    if (!qobject_cast<QLineEdit*>(O) && !qobject_cast<QComboBox*>(field) &&
        !qobject_cast<QSpinBox*>(field) && !MemoText(field) && !BoxOf(field))
      return;
    if (watched_.count(field)) return;
    watched_.insert(field);
    QObject::connect(field, &QObject::destroyed, this, [this, field] {
      watched_.erase(field);
      Origs().erase(field);
      if (inputTo_ == field) inputTo_ = nullptr;
      Typed().erase(field);
      MemoChanges().erase(field);
    });
    // the user's edit: the value as the field shows it (the gate's own keeping of a control's
    // value)
    auto note = [field] {
      if (!JobRuns()) {
        Typed().erase(field);
        return;
      }
      const TJob* j = RunningJob();
      platform::TPlaceOwner owner = platform::PlaceOwnerOf(field);
      platform::TShownObject then = owner ? owner() : platform::TShownObject();
      // (the change this key made is kept for what the field's typing is for, which the job's
      // steps do not move: the picture tool's curve)
      if (const TKept* k = Kept().empty() ? nullptr : &Kept().back();
          owner && k && k->Seq == g_seq && k->Sender && FieldOf(k->Sender) == field &&
          !k->Object.empty())
        then = k->Owner;
      TTypedField f;
      f.During = j;
      f.Before = Mark(field);
      f.Owner = std::move(owner);
      f.OwnerThen = then;
      f.Job = j ? j->Name() : std::string();
      f.Seq = ++g_seq;
      if (const auto o = Origs().find(field); o != Origs().end() && o->second.During == j) {
        f.HasOrig = true;
        f.Orig = o->second.Text;
        f.OrigNumber = o->second.Number;
      }
      Typed()[field] = std::move(f);
      if (!g_flushQueued && g_jobs) {
        g_flushQueued = true;
        // (a memo's typing is not a change the panel announces)
        g_jobs->AfterJob(MemoText(field) ? std::string() : field->objectName().toStdString(),
                         [] { Flush(); });
      }
    };
    // (a list's entry or a spin box's step by any road of the user's: a pick, a key, the wheel,
    // the box's buttons; the program's own writes come outside the user's input)
    auto stepped = [this, field, note] {
      if (inputTo_ == field) note();
    };
    if (auto* c = qobject_cast<QComboBox*>(field)) {
      if (c->lineEdit()) QObject::connect(c->lineEdit(), &QLineEdit::textEdited, this, note);
      QObject::connect(c, &QComboBox::textActivated, this, note);
      QObject::connect(c, &QComboBox::currentIndexChanged, this, stepped);
    } else if (auto* e = qobject_cast<QLineEdit*>(field)) {
      QObject::connect(e, &QLineEdit::textEdited, this, note);
      if (dynamic_cast<TGxCustomEdit*>(e)) {
        TGxCustomGrid* g = nullptr;
        for (QObject* p = e->parent(); p && !g; p = p->parent()) g = dynamic_cast<TGxCustomGrid*>(p);
        if (g)
          QObject::connect(e, &QLineEdit::textEdited, this, [grid = QPointer<TGxCustomGrid>(g)] {
            if (!JobRuns() || !grid) return;
            const auto [col, row] = grid->EditCell();
            if (col < 0) return;
            auto& cells = TypedCells();
            std::erase_if(cells, [&](const TTypedCell& c) {
              return !c.Grid || (c.Grid == grid && c.Col == col && c.Row == row);
            });
            cells.push_back({grid, col, row, ++g_seq});
          });
      }
    } else if (auto* n = qobject_cast<QSpinBox*>(field)) {
      if (auto* le = n->findChild<QLineEdit*>())
        QObject::connect(le, &QLineEdit::textEdited, this, note);
      QObject::connect(n, &QSpinBox::valueChanged, this, stepped);
    } else if (QAbstractButton* b = BoxOf(field)) {
      QObject::connect(b, &QAbstractButton::toggled, this, stepped);
    } else if (QTextDocument* d = MemoText(field)) {
      QObject::connect(d, &QTextDocument::contentsChanged, this, [this, field, note] {
        ++MemoChanges()[field];
        if (inputTo_ == field) note();
      });
    }
  }

 private:
  static int SpinValue(QObject* O) {
    auto* n = qobject_cast<QSpinBox*>(O);
    return n ? n->value() : 0;
  }
  std::set<QObject*> watched_;
  QPointer<QObject> inputTo_;
};
std::unique_ptr<TTypingWatch> g_typing;
}  // namespace

const std::map<std::string, std::string>& WrittenByLaterChange() { return g_laterWrites; }
const std::set<std::string>& WarnedWhenRun() { return g_warnedWhenRun; }

bool Pending() { return g_flushQueued || g_putBackQueued; }

bool UsersChange(const QObject* Control) {
  if (!Control) return false;
  // (while a kept change runs, the field the user left it for may have the focus: the writes of
  // that change into it are the program's)
  if (g_replaying) return g_replaying == FieldOf(const_cast<QObject*>(Control));
  auto* w = qobject_cast<const QWidget*>(Control);
  return w && w->hasFocus();
}

void Install(TQtJobRunner& Jobs) {
  g_jobs = &Jobs;
  g_laterWrites.clear();
  g_warnedWhenRun.clear();
  g_typing = std::make_unique<TTypingWatch>();
  qApp->installEventFilter(g_typing.get());
  WatchJobs();
  g_timers = std::make_unique<platform::TActionSource>("Timers");
  platform::SetPlaceOwners([](QObject* C) -> platform::TPlaceOwner {
    if (!Corvesta || !C) return {};
    const std::string name = C->objectName().toStdString();
    const auto it = OwnedControls().find(name);
    if (it == OwnedControls().end() || Corvesta->Registry.Find(name) != C) return {};
    return it->second.Shows;
  });
  platform::SetEventGate(Gate);
  platform::UserPlace().KeepValue = KeepsUsersValue;
}

void Uninstall() {
  if (g_typing) qApp->removeEventFilter(g_typing.get());
  g_typing.reset();
  Typed().clear();
  Origs().clear();
  TypedCells().clear();
  g_putBackQueued = false;
  g_pendingWritten.clear();
  g_pendingJob.clear();
  TQtJobRunner::Watch() = {};
  platform::SetEventGate(nullptr);
  platform::SetPlaceOwners(nullptr);
  platform::UserPlace().KeepValue = nullptr;
  g_jobs = nullptr;
  g_timers.reset();
  Kept().clear();
  g_flushQueued = false;
}

void PassTimer(const std::string& Name, std::function<void()> Work) {
  if (!g_timers) {
    Work();
    return;
  }
  g_timers->Add(Name, "OnTimer", "TTimer", std::move(Work));
  g_timers->Run(Name, "OnTimer");
}

}  // namespace jobgate
